#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

// Writes through a symbolic link to its target instead of replacing the link by a plain file.
std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        auto target = std::filesystem::weakly_canonical(path, error);
        if (!error) return target;
    }
    return path;
}

} // namespace

FileContent ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes) {
    FileContent content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        content.outcome = errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
        return content;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        content.outcome = ReadOutcome::Failed;
        return content;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        content.outcome = ReadOutcome::TooLarge;
        return content;
    }
    content.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t total = 0;
    // The file may grow while we read; one byte past the limit tells us it did.
    char probe = 0;
    while (true) {
        char* target = total < content.bytes.size() ? content.bytes.data() + total : &probe;
        const std::size_t room = total < content.bytes.size() ? content.bytes.size() - total : 1;
        const ssize_t got = ::read(fd, target, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            content.bytes.clear();
            content.outcome = ReadOutcome::Failed;
            return content;
        }
        if (got == 0) break;
        if (target == &probe) {
            ::close(fd);
            content.bytes.clear();
            content.outcome = ReadOutcome::TooLarge;
            return content;
        }
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    content.bytes.resize(total);
    content.outcome = ReadOutcome::Read;
    return content;
}

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = ResolveLinks(path);
    const std::filesystem::path temporary = TemporaryNameFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

bool CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) {
    std::error_code error;
    if (!replace && std::filesystem::exists(to, error)) return false;
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(source);
        return false;
    }
    const std::filesystem::path temporary = TemporaryNameFor(to);
    const int target = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (target < 0) {
        ::close(source);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = WriteAll(target, std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    ::close(source);
    ok = ok && ::fsync(target) == 0;
    ok = ::close(target) == 0 && ok;
    if (ok) {
        if (replace) {
            ok = std::rename(temporary.c_str(), to.c_str()) == 0;
        } else {
            // A hard link fails when the target exists, so a file that appeared meanwhile is kept.
            ok = ::link(temporary.c_str(), to.c_str()) == 0;
            if (!ok && errno != EEXIST && !std::filesystem::exists(to, error))
                ok = std::rename(temporary.c_str(), to.c_str()) == 0;
        }
    }
    ::unlink(temporary.c_str());
    return ok;
}

bool EnsureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}
