#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "FileReplace.h"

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
