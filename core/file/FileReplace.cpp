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
        if (error_ != 0) return 0;
        if (FileStepFails(TFileStep::Write)) {
            error_ = ErrorOfFailedStep(TFileStep::Write);
            return 0;
        }
        int32_t done = 0;
        const auto* bytes = static_cast<const char*>(buffer);
        while (done < count) {
            const ssize_t n =
                ::pwrite(fd_, bytes + done, static_cast<size_t>(count - done), position_ + done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error_ = errno;
            if (n <= 0) break;
            done += static_cast<int32_t>(n);
        }
        if (done != count && error_ == 0) error_ = EIO;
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
        if (error_ != 0) return false;
        if (FileStepFails(TFileStep::Flush))
            error_ = ErrorOfFailedStep(TFileStep::Flush);
        else if (::fsync(fd_) != 0)
            error_ = errno;
        return error_ == 0;
    }
    // The system's error of the first write or flush that failed; 0 while none did.
    int Error() const { return error_; }

private:
    int fd_;
    int64_t position_ = 0;
    int error_ = 0;
};

// Makes a rename durable; the system's error when it cannot. Folders that cannot be synced (some
// network and FUSE file systems say EINVAL) are no failure: there is nothing more to be done for
// them.
int SyncFolderOf(const std::filesystem::path& file) {
    if (FileStepFails(TFileStep::SyncFolder)) return ErrorOfFailedStep(TFileStep::SyncFolder);
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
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

TFileRights RightsOf(const struct stat& st) {
    return {static_cast<uint32_t>(st.st_uid), static_cast<uint32_t>(st.st_gid),
            static_cast<uint32_t>(st.st_mode & 07777)};
}

// Whether the path itself (not what a link there points to) is the file described.
bool NamesFile(const std::filesystem::path& path, const struct stat& file) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// A new, empty file that nobody else has open: never a link followed, never a file that was
// there before. What lies at the path was left by a saver that died, or was planted; no saver of
// this file is at work (the caller holds the save lock), so it is removed (a link itself, not
// what it points to). Sets errno when it fails.
int CreateTemporary(const std::filesystem::path& temporary, uint32_t mode) {
    for (int round = 0; round < 2; ++round) {
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) return fd;
        struct stat st {};
        if (::lstat(temporary.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (::unlink(temporary.c_str()) != 0) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Gives the new file the owner, group and permissions it is to take, as far as the saver may.
// Only the system's errors beyond a refused owner or group fail it.
int TakeRights(int fd, const struct stat& made, const TFileRights& rights, bool copy,
               TReplaceResult& result) {
    const auto owner = static_cast<uid_t>(rights.owner);
    const auto group = static_cast<gid_t>(rights.group);
    bool ownerKept = made.st_uid == owner;
    bool groupKept = made.st_gid == group;
    // Another user's file: only a privileged saver may give it back to its owner.
    if (!ownerKept && ::fchown(fd, owner, group) == 0) ownerKept = groupKept = true;
    // A member of the file's group may give the new file that group, which its members need.
    if (!groupKept) groupKept = ::fchown(fd, static_cast<uid_t>(-1), group) == 0;
    uint32_t mode = rights.mode;
    // The saver's own group gets no more than everybody else.
    if (copy && !groupKept) mode = (mode & ~static_cast<uint32_t>(070)) | ((mode & 07) << 3);
    if (!copy) {
        result.ownerChanged = !ownerKept;
        result.groupChanged = !groupKept;
    }
    // After the owner: changing it clears the set-id bits.
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

// Puts the written temporary file under the target's name: over it, or, to keep an existing
// target, beside it as a second link that fails when the target exists.
int MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  bool keepExisting) {
    if (FileStepFails(TFileStep::Rename)) return ErrorOfFailedStep(TFileStep::Rename);
    if (!keepExisting) return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (::link(temporary.c_str(), target.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    const int error = errno;
    if (error == EEXIST) return error;
    // A file system without hard links: the target is checked, then the file renamed.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) return EEXIST;
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

} // namespace

TFileFaultHook SetFileFaultHook(TFileFaultHook hook) {
    return std::exchange(FaultHook(), std::move(hook));
}

bool FileStepFails(TFileStep step) {
    const TFileFaultHook& hook = FaultHook();
    return hook && hook(step);
}

int ErrorOfFailedStep(TFileStep step) {
    switch (step) {
    case TFileStep::Write:
        return ENOSPC;
    case TFileStep::Flush:
    case TFileStep::SyncFolder:
    case TFileStep::Read:
        return EIO;
    case TFileStep::CreateTemporary:
    case TFileStep::TemporaryCreated:
    case TFileStep::Rename:
        break;
    }
    return EACCES;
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

bool ReadFileIdentity(InputStream& file, TFileIdentity& identity) {
    const auto* stream = dynamic_cast<const TFileStream*>(file.GetStream());
    struct stat st {};
    if (stream == nullptr || ::fstat(stream->Descriptor(), &st) != 0) return false;
    identity = IdentityOf(st);
    return true;
}

int RegularFileError(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

bool ReadFileRights(const std::filesystem::path& path, TFileRights& rights) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    rights = RightsOf(st);
    return true;
}

TSaveLock::TSaveLock(const std::filesystem::path& file, bool throughLink) {
    std::filesystem::path folder = (throughLink ? ReplacementTarget(file) : file).parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    if (const int error = LockWithinWait(fd); error != 0) {
        ::close(fd);
        busy_ = error == EWOULDBLOCK;
        if (!busy_) error_ = error;
        return;
    }
    fd_ = fd;
}

TSaveLock::~TSaveLock() {
    if (fd_ >= 0) ::close(fd_);
}

TReplaceResult ReplaceFileAtomically(const TSaveLock& lock, const std::filesystem::path& path,
                                     const std::function<bool(IOutputStream&)>& write,
                                     const TReplaceOptions& options) {
    TReplaceResult result;
    if (!lock.Held()) {
        result.error = lock.Error();
        return result;
    }
    const std::filesystem::path target = options.throughLink ? ReplacementTarget(path) : path;
    const std::filesystem::path temporary = AppendToFileName(target, ".tmp");
    if (FileStepFails(TFileStep::CreateTemporary)) {
        result.error = ErrorOfFailedStep(TFileStep::CreateTemporary);
        return result;
    }
    // The data base may be private or shared with a group: the new file keeps the owner, group
    // and permissions of the one it replaces, or takes those it is given.
    std::optional<TFileRights> rights = options.rights;
    if (!rights) {
        TFileRights existing;
        if (ReadFileRights(target, existing)) rights = existing;
        // A file that nobody may write is meant to stay as it is; the rename would replace it
        // all the same, and the new file would come out read-only again.
        if (rights && (rights->mode & 0222) == 0) {
            result.error = EACCES;
            return result;
        }
    }
    // Readable by nobody else until it has its rights; a file that replaces nothing is made as
    // the umask says.
    const int fd = CreateTemporary(temporary, rights ? 0600 : options.createMode);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    TTemporaryFile file(fd);
    struct stat made {};
    int error = ::fstat(fd, &made) == 0 ? 0 : errno;
    if (error == 0 && FileStepFails(TFileStep::TemporaryCreated))
        error = ErrorOfFailedStep(TFileStep::TemporaryCreated);
    if (error == 0 && rights) error = TakeRights(fd, made, *rights, options.copy, result);
    const bool written = error == 0 && write(file);
    if (error == 0) error = file.Error();
    if (written && !file.Sync()) error = file.Error();
    // Only the file made here goes over the target; whatever else now lies at the temporary path is
    // neither renamed nor removed.
    const bool stillOurs = NamesFile(temporary, made);
    if (error == 0 && written && !stillOurs) error = EEXIST;
    if (error == 0 && written && options.beforeRename && !options.beforeRename()) {
        ::unlink(temporary.c_str());
        result.raced = true;
        return result;
    }
    if (error == 0 && written) error = MoveIntoPlace(temporary, target, options.keepExisting);
    if (error != 0 || !written) {
        if (stillOurs && NamesFile(temporary, made)) ::unlink(temporary.c_str());
        result.error = error;
        result.ownerChanged = result.groupChanged = false;
        return result;
    }
    struct stat now {};
    if (::fstat(fd, &now) == 0) result.written = IdentityOf(now);
    result.error = SyncFolderOf(target);
    result.done = result.error == 0;
    return result;
}

TReplaceResult ReplaceFileAtomically(const std::filesystem::path& target,
                                     const std::function<bool(IOutputStream&)>& write,
                                     const TReplaceOptions& options) {
    const TSaveLock lock(target, options.throughLink);
    return ReplaceFileAtomically(lock, target, write, options);
}

TReplaceResult CopyStreamToFile(InputStream& source, const std::filesystem::path& target) {
    TReplaceOptions options;
    options.copy = true;
    options.throughLink = false;
    const auto* file = dynamic_cast<const TFileStream*>(source.GetStream());
    struct stat st {};
    if (file != nullptr && ::fstat(file->Descriptor(), &st) == 0) options.rights = RightsOf(st);
    const int64_t restore = source.GetPosition();
    const TReplaceResult copied = ReplaceFileAtomically(
        target,
        [&](IOutputStream& out) {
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
        },
        options);
    source.Seek(restore);
    return copied;
}

TReplaceResult CopyFileOver(const std::filesystem::path& source, const std::filesystem::path& target,
                            bool keepExisting, const std::optional<TFileRights>& rights) {
    TReplaceResult result;
    // Read without the file's lock: every writer replaces it whole, so this sees the old content
    // or the new one.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    struct stat st {};
    const int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (statError != 0 || !S_ISREG(st.st_mode)) {
        // Only a plain file is copied: a pipe or a device would never end.
        result.error = statError != 0 ? statError : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return result;
    }
    TReplaceOptions options;
    options.rights = rights ? *rights : RightsOf(st);
    options.copy = true;
    options.keepExisting = keepExisting;
    options.throughLink = false;
    int readError = 0;
    result = ReplaceFileAtomically(
        target,
        [&](IOutputStream& out) {
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) readError = errno;
                if (got <= 0) return got == 0;
                if (out.Write(buffer.data(), static_cast<int32_t>(got)) != got) return false;
            }
        },
        options);
    ::close(fd);
    if (!result.done && result.error == 0) result.error = readError;
    return result;
}

void TKeptFile::Keep(const std::filesystem::path& path, const TFileIdentity& identity) {
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(IdentityOf(st) == identity)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    identity_ = identity;
}

void TKeptFile::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TKeptFile::ReadAll(std::vector<uint8_t>& bytes) const {
    bytes.clear();
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !(IdentityOf(st) == identity_) || st.st_size < 0) return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    // Written to while it was read: what was read may be half of each.
    return ::fstat(fd_, &st) == 0 && IdentityOf(st) == identity_;
}

} // namespace tavix
