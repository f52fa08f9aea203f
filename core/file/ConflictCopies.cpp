#include "ConflictCopies.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileReplace.h"

namespace tavix {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
    for (char c : text)
        if (!allowed(c)) return false;
    return true;
}

bool DeviceChar(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z');
}

// The text inside the brackets of a Nextcloud or Dropbox name: letters, digits and a few marks,
// never a bracket or a path separator. Dropbox puts the user's own name there, so the bytes of
// letters beyond ASCII (Jürgen, José) count as letters; none of them is a separator or a control.
bool PlainChar(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '-' ||
           c == '_' || c == '.' || c == ':' || c == '\'' || static_cast<unsigned char>(c) >= 0x80;
}

bool ContainsDigit(std::string_view text) {
    for (char c : text)
        if (IsDigit(c)) return true;
    return false;
}

// "<yyyymmdd>-<hhmmss>-<device>", the device a short id of capitals and digits.
bool SyncthingTail(std::string_view tail) {
    if (tail.size() < 8 + 1 + 6 + 1 + 1 || tail.size() > 8 + 1 + 6 + 1 + 16) return false;
    return AllOf(tail.substr(0, 8), IsDigit) && tail[8] == '-' && AllOf(tail.substr(9, 6), IsDigit) &&
           tail[15] == '-' && AllOf(tail.substr(16), DeviceChar);
}

// "conflicted copy <date ...>", or "<device>'s conflicted copy <date ...>". Some services write the
// words without a date, and a second copy of one day takes a counter: "... 2024-01-10 (1)".
bool ConflictedCopyTail(std::string_view inside) {
    constexpr std::string_view kWords = "conflicted copy";
    const size_t at = inside.find(kWords);
    if (at == std::string_view::npos) return false;
    const std::string_view before = inside.substr(0, at);
    std::string_view rest = inside.substr(at + kWords.size());
    if (const size_t open = rest.rfind(" ("); open != std::string_view::npos && rest.back() == ')') {
        const std::string_view counter = rest.substr(open + 2, rest.size() - open - 3);
        if (counter.empty() || counter.size() > 4 || !AllOf(counter, IsDigit)) return false;
        rest = rest.substr(0, open);
    }
    if (!before.empty()) {
        // Dropbox: the device that lost, then "'s ".
        constexpr std::string_view kOwner = "'s ";
        if (before.size() <= kOwner.size() || before.substr(before.size() - kOwner.size()) != kOwner)
            return false;
        const std::string_view device = before.substr(0, before.size() - kOwner.size());
        if (device.size() > 64 || !AllOf(device, PlainChar)) return false;
    }
    if (rest.empty()) return true;
    if (rest.front() != ' ') return false;
    const std::string_view date = rest.substr(1);
    return !date.empty() && date.size() <= 64 && AllOf(date, PlainChar) && ContainsDigit(date);
}

} // namespace

bool IsConflictCopyName(std::string_view name, std::string_view candidate) {
    const size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos) return false;
    const std::string_view stem = name.substr(0, dot);
    const std::string_view extension = name.substr(dot);
    if (candidate.size() <= name.size() || candidate.substr(0, stem.size()) != stem ||
        candidate.substr(candidate.size() - extension.size()) != extension)
        return false;
    const std::string_view middle =
        candidate.substr(stem.size(), candidate.size() - stem.size() - extension.size());
    constexpr std::string_view kSyncthing = ".sync-conflict-";
    if (middle.substr(0, kSyncthing.size()) == kSyncthing)
        return SyncthingTail(middle.substr(kSyncthing.size()));
    if (middle.size() > 3 && middle.substr(0, 2) == " (" && middle.back() == ')')
        return ConflictedCopyTail(middle.substr(2, middle.size() - 3));
    return false;
}

std::vector<std::filesystem::path> FindConflictCopies(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> copies;
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const std::string name = file.filename().string();
    struct stat own {};
    const bool ownKnown = ::stat(file.c_str(), &own) == 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (!IsConflictCopyName(name, candidate)) continue;
        const std::filesystem::path path = folder / candidate;
        struct stat st {};
        // A link could lead anywhere; a second name of the file itself is no copy.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (ownKnown && st.st_dev == own.st_dev && st.st_ino == own.st_ino) continue;
        copies.push_back(path);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

int MoveIntoFolder(const std::filesystem::path& copy, const std::filesystem::path& folder,
                   std::filesystem::path& movedTo) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.value();
    const std::string stem = copy.stem().string();
    const std::string extension = copy.extension().string();
    for (int number = 1; number < 1000; ++number) {
        const std::filesystem::path target =
            folder /
            (number == 1 ? copy.filename().string() : stem + " (" + std::to_string(number) + ")" + extension);
        // A second name first: it fails when the target exists, so nothing there is replaced.
        if (::link(copy.c_str(), target.c_str()) == 0) {
            if (::unlink(copy.c_str()) != 0) {
                const int failed = errno;
                ::unlink(target.c_str());
                return failed;
            }
            movedTo = target;
            return 0;
        }
        if (errno == EEXIST) continue;
        if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP) return errno;
        // Another file system, or one without hard links: copied over whole, then removed here.
        const TReplaceResult copied = CopyFileOver(copy, target, /*keepExisting=*/true);
        if (!copied && copied.error == EEXIST) continue;
        if (!copied) return copied.error != 0 ? copied.error : EIO;
        if (::unlink(copy.c_str()) != 0) return errno;
        movedTo = target;
        return 0;
    }
    return EEXIST;
}

} // namespace tavix
