#include "FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavix {

namespace {

TFileFaultHook& FaultHook() {
    static TFileFaultHook hook;
    return hook;
}

bool Faulted(TFileStep step) {
    const TFileFaultHook& hook = FaultHook();
    return hook && hook(step);
}

// A symbolic link is written through to its target rather than replaced by a plain file.
std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        auto target = std::filesystem::weakly_canonical(path, error);
        if (!error) return target;
    }
    return path;
}

// The temporary file, written at explicit positions so that seeking past the end leaves zeros.
class TTemporaryFile final : public IOutputStream {
public:
    explicit TTemporaryFile(int fd) : fd_(fd) {}
    ~TTemporaryFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    int32_t Write(const void* buffer, int32_t count) override {
        if (count <= 0) return 0;
        if (failed_ || Faulted(TFileStep::Write)) {
            failed_ = true;
            return 0;
        }
        int32_t done = 0;
        const auto* bytes = static_cast<const char*>(buffer);
        while (done < count) {
            const ssize_t n =
                ::pwrite(fd_, bytes + done, static_cast<size_t>(count - done), position_ + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<int32_t>(n);
        }
        if (done != count) failed_ = true;
        position_ += done;
        return done;
    }
    int64_t GetPosition() override { return position_; }
    bool Seek(int64_t position) override {
        if (position < 0) return false;
        position_ = position;
        return true;
    }

    // Every byte on the disk; false when anything went wrong on the way.
    bool Sync() {
        if (failed_) return false;
        if (Faulted(TFileStep::Flush) || ::fsync(fd_) != 0) failed_ = true;
        return !failed_;
    }

private:
    int fd_;
    int64_t position_ = 0;
    bool failed_ = false;
};

// Makes a rename durable. Folders that cannot be synced (some network and FUSE file systems say
// EINVAL) are no failure: there is nothing more to be done for them.
bool SyncFolderOf(const std::filesystem::path& file) {
    if (Faulted(TFileStep::SyncFolder)) return false;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

TFileFaultHook SetFileFaultHook(TFileFaultHook hook) {
    return std::exchange(FaultHook(), std::move(hook));
}

std::filesystem::path AppendToFileName(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

bool ReplaceFileAtomically(const std::filesystem::path& path,
                           const std::function<bool(IOutputStream&)>& write) {
    const std::filesystem::path target = ResolveLinks(path);
    const std::filesystem::path temporary = AppendToFileName(target, ".tmp");
    if (Faulted(TFileStep::CreateTemporary)) return false;

    // The data base is private: the new file keeps the permissions of the one it replaces.
    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Another writer holding the temporary file owns it: neither write into it nor remove it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The lock is held until the file is renamed or removed, so no other writer slips in between.
    TTemporaryFile file(fd);
    bool ok = ::ftruncate(fd, 0) == 0;
    if (ok && targetExists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && write(file);
    ok = file.Sync() && ok;
    if (ok) ok = !Faulted(TFileStep::Rename) && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    return SyncFolderOf(target);
}

bool CopyStreamToFile(InputStream& source, const std::filesystem::path& target) {
    const int64_t restore = source.GetPosition();
    const bool copied = ReplaceFileAtomically(target, [&](IOutputStream& out) {
        if (!source.Seek(0)) return false;
        const int64_t size = source.GetSize();
        std::vector<uint8_t> buffer(1 << 16);
        int64_t total = 0;
        for (;;) {
            const int32_t got = source.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
            if (got <= 0) break;
            if (out.Write(buffer.data(), got) != got) return false;
            total += got;
        }
        // A read error looks like the end of the file; the size tells them apart.
        return total == size;
    });
    source.Seek(restore);
    return copied;
}

} // namespace tavix
