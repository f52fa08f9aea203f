#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "FileReplace.h"

namespace {

// The pieces a file is read in: small enough to stay in the cache between the read and the copy
// into the string, large enough that the calls cost nothing beside the copying.
constexpr std::size_t kReadPiece = std::size_t{256} << 10;

FileContent ReadFailure(int fd, ReadOutcome outcome) {
    ::close(fd);
    FileContent content;
    content.outcome = outcome;
    return content;
}

} // namespace

FileContent ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FileContent content;
        content.outcome = errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
        return content;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return ReadFailure(fd, ReadOutcome::Failed);
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return ReadFailure(fd, ReadOutcome::TooLarge);
    const auto size = static_cast<std::size_t>(info.st_size);
    // Read in pieces and appended to room reserved for the whole: a string sized first would be
    // written over with zeros before the file's bytes are, a second pass over a large file.
    FileContent content;
    content.bytes.reserve(size);
    const auto piece = std::make_unique_for_overwrite<char[]>(std::min(size, kReadPiece) + 1);
    // The file may grow while we read; one byte past its size tells us it did.
    bool probing = size == 0;
    while (true) {
        const std::size_t room = probing ? 1 : std::min(size - content.bytes.size(), kReadPiece);
        const ssize_t got = ::read(fd, piece.get(), room);
        if (got < 0) {
            if (errno == EINTR) continue;
            return ReadFailure(fd, ReadOutcome::Failed);
        }
        if (got == 0) break;
        if (probing) return ReadFailure(fd, ReadOutcome::TooLarge);
        content.bytes.append(piece.get(), static_cast<std::size_t>(got));
        probing = content.bytes.size() == size;
    }
    ::close(fd);
    content.outcome = ReadOutcome::Read;
    return content;
}

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    tavix::TReplaceOptions options;
    options.createMode = 0666;
    return tavix::ReplaceFileAtomically(
               path,
               [bytes](tavix::IOutputStream& out) {
                   for (std::string_view rest = bytes; !rest.empty();) {
                       const auto chunk =
                           static_cast<std::int32_t>(std::min<std::size_t>(rest.size(), 1u << 20));
                       if (out.Write(rest.data(), chunk) != chunk) return false;
                       rest.remove_prefix(static_cast<std::size_t>(chunk));
                   }
                   return true;
               },
               options)
        .done;
}

bool CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) {
    return tavix::CopyFileOver(from, to, !replace).done;
}

bool EnsureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}
