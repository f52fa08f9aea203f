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

TFileIdentity IdentityOf(const struct stat& st) {
    TFileIdentity identity;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.inode = static_cast<uint64_t>(st.st_ino);
    identity.size = static_cast<int64_t>(st.st_size);
    identity.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return identity;
}

// Whether the path itself (not what a link there points to) is the file described.
bool NamesFile(const std::filesystem::path& path, const struct stat& file) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// A new, empty file that nobody else has open: never a link followed, never a file that was
// there before. What lies at the path was left by a saver that died, or was planted; no saver of
// this file is at work (the caller holds the save lock), so it is removed (a link itself, not
// what it points to).
int CreateTemporary(const std::filesystem::path& temporary) {
    for (int round = 0; round < 2; ++round) {
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
        struct stat st {};
        if (::lstat(temporary.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -1;
        if (::unlink(temporary.c_str()) != 0) return -1;
    }
    return -1;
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

std::filesystem::path ReplacementTarget(const std::filesystem::path& path) {
    // A symbolic link is written through to its target rather than replaced by a plain file.
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        auto target = std::filesystem::weakly_canonical(path, error);
        if (!error) return target;
    }
    return path;
}

bool ReadFileIdentity(const std::filesystem::path& path, TFileIdentity& identity) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    identity = IdentityOf(st);
    return true;
}

TSaveLock::TSaveLock(const std::filesystem::path& file) {
    std::filesystem::path folder = ReplacementTarget(file).parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (!LockWithinWait(fd)) {
        ::close(fd);
        busy_ = true;
        return;
    }
    fd_ = fd;
}

TSaveLock::~TSaveLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReplaceFileAtomically(const TSaveLock& lock, const std::filesystem::path& path,
                           const std::function<bool(IOutputStream&)>& write, TFileIdentity* written) {
    if (!lock.Held()) return false;
    const std::filesystem::path target = ReplacementTarget(path);
    const std::filesystem::path temporary = AppendToFileName(target, ".tmp");
    if (Faulted(TFileStep::CreateTemporary)) return false;

    const int fd = CreateTemporary(temporary);
    if (fd < 0) return false;
    TTemporaryFile file(fd);
    struct stat made {};
    bool ok = ::fstat(fd, &made) == 0 && !Faulted(TFileStep::TemporaryCreated);
    // The data base is private: the new file keeps the permissions of the one it replaces.
    struct stat existing {};
    if (ok && ::stat(target.c_str(), &existing) == 0) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && write(file);
    ok = file.Sync() && ok;
    // Only the file made here goes over the target; whatever else now lies at the temporary path is
    // neither renamed nor removed.
    const bool stillOurs = NamesFile(temporary, made);
    ok = ok && stillOurs;
    if (ok) ok = !Faulted(TFileStep::Rename) && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        if (stillOurs && NamesFile(temporary, made)) ::unlink(temporary.c_str());
        return false;
    }
    if (written) {
        struct stat now {};
        if (::fstat(fd, &now) == 0) *written = IdentityOf(now);
    }
    return SyncFolderOf(target);
}

bool ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<bool(IOutputStream&)>& write) {
    const TSaveLock lock(target);
    return ReplaceFileAtomically(lock, target, write);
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
