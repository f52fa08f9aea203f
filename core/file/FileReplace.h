#pragma once
// Writing a file so that a failure at any moment leaves either the old content or the new one
// under its name, never a mixture: the new content goes to "<file>.tmp", is synced to the disk,
// and only then renamed over the file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "ByteStreams.h"

namespace tavix {

// The steps of a replacement, in their order; Read is the reading of a data-base file being
// opened, done while the file is still held.
enum class TFileStep : uint8_t { CreateTemporary, Write, Flush, Rename, SyncFolder, TemporaryCreated, Read };

// Asked before every step of every replacement (TemporaryCreated: just after the temporary file
// was made; Read: just after the body was read); true makes that step fail as the system would
// (a full disk, a folder without rights). Lets tests reach the failures a healthy disk never
// shows, and races at chosen moments.
using TFileFaultHook = std::function<bool(TFileStep)>;
// Installs the hook (an empty one removes it) and returns the one installed before.
TFileFaultHook SetFileFaultHook(TFileFaultHook hook);
// Whether the installed hook fails the step.
bool FileStepFails(TFileStep step);
// The system's error a failed step reports (the full disk of a failed write, ...).
int ErrorOfFailedStep(TFileStep step);

// The path with a suffix appended to its last part: "Home.lgd" + ".tmp" gives "Home.lgd.tmp".
std::filesystem::path AppendToFileName(const std::filesystem::path& path, const char* suffix);

// Which file a path names, and the state it was last written in: another writer that replaced or
// rewrote it changes at least one of these.
struct TFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const TFileIdentity&) const = default;
};
// False when the path names nothing (links are followed).
bool ReadFileIdentity(const std::filesystem::path& path, TFileIdentity& identity);
// The identity of the file an open stream reads, whatever its path names by now; false for a
// stream over memory.
bool ReadFileIdentity(InputStream& file, TFileIdentity& identity);

// 0 when the path names a plain file (links followed); otherwise the system's reason why it is
// none: a folder, a pipe or a device would open and then fail or block while being read.
int RegularFileError(const std::filesystem::path& path);

// Whose a file is and who may read and write it.
struct TFileRights {
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0; // the permission bits, 07777 at most
};
// False when the path names nothing (links are followed).
bool ReadFileRights(const std::filesystem::path& path, TFileRights& rights);

// How a replacement makes its new file.
struct TReplaceOptions {
    // The owner, group and permissions the new file takes. Not given: those of the file it
    // replaces, and a file that nobody may write is not replaced (EACCES); a file that replaces
    // nothing is made with `createMode` less the umask.
    std::optional<TFileRights> rights;
    // The new file is a copy of the file whose rights are given: where it cannot take that
    // file's group, its own group gets no more than everybody else, so that it opens to nobody
    // the original did not open to.
    bool copy = false;
    // An existing target stays and the replacement fails (EEXIST).
    bool keepExisting = false;
    // A symbolic link at the target is written through to the file it points to, so that a data
    // base kept behind a link stays behind it; a copy replaces the link itself, so that a link
    // planted in a shared folder never points it at another file.
    bool throughLink = true;
    uint32_t createMode = 0644;
    // Asked once the new file is written and synced, just before it is renamed over the target:
    // false leaves the target as it is and removes the new file (the result then says raced).
    std::function<bool()> beforeRename;
};

// What a replacement did.
struct TReplaceResult {
    bool done = false;
    // The errno of the step that failed; 0 when the replacement was done or its writer gave up
    // for a reason of its own.
    int error = 0;
    // The new file could not be given the owner (the group) of the rights it was to take: it is
    // the saver's own now. Set only when the file was replaced.
    bool ownerChanged = false;
    bool groupChanged = false;
    // Not done because beforeRename said no.
    bool raced = false;
    // The new file, once it is in place.
    TFileIdentity written;
    explicit operator bool() const { return done; }
};

// Serialises the savers of one file across threads and processes: an exclusive lock on the folder
// that holds it, since the file itself is replaced by every save and a lock on it would go with it.
// Waits up to the lock wait for another saver to finish.
class TSaveLock {
public:
    // The folder of the file a link there points to, unless told to take the link's own.
    explicit TSaveLock(const std::filesystem::path& file, bool throughLink = true);
    ~TSaveLock();
    TSaveLock(const TSaveLock&) = delete;
    TSaveLock& operator=(const TSaveLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Not held because another saver kept the lock for the whole wait.
    bool Busy() const { return busy_; }
    // Why the folder could not be locked, when it could not be opened.
    int Error() const { return error_; }

private:
    int fd_ = -1;
    bool busy_ = false;
    int error_ = 0;
};

// Writes the new content of `target` with `write` into "<target>.tmp", which it creates itself
// (never through a link, never one that already existed), gives it the owner, group and
// permissions of the options, flushes and syncs it, renames it over the target and syncs the
// folder. The caller holds the save lock of the target. Not done when `write` returns false or
// any step fails; the target is then left as it was and the temporary file is removed.
TReplaceResult ReplaceFileAtomically(const TSaveLock& lock, const std::filesystem::path& target,
                                     const std::function<bool(IOutputStream&)>& write,
                                     const TReplaceOptions& options = {});
// The same, taking the save lock of the folder written for the time of the replacement.
TReplaceResult ReplaceFileAtomically(const std::filesystem::path& target,
                                     const std::function<bool(IOutputStream&)>& write,
                                     const TReplaceOptions& options = {});

// The file a replacement of `path` writes: the target of a symbolic link, so that a data base kept
// behind a link stays behind it.
std::filesystem::path ReplacementTarget(const std::filesystem::path& path);

// Copies every byte of an open file, from its start, over `target` as above (over a link there,
// not through it), the copy taking the file's owner, group and permissions where it may; the
// stream's position is restored
// afterwards. Reading through the open stream keeps the file locked meanwhile.
TReplaceResult CopyStreamToFile(InputStream& source, const std::filesystem::path& target);
// The same from a file named by its path; with keepExisting a target that exists stays. Given
// `rights`, the copy takes those of another file (the data base it is a copy of) instead.
TReplaceResult CopyFileOver(const std::filesystem::path& source, const std::filesystem::path& target,
                            bool keepExisting, const std::optional<TFileRights>& rights = std::nullopt);

// A file held open, unlocked, as it was when it was kept: a saver that renames a new file over
// its path leaves the kept one readable. What was kept is given back only while it is still the
// same file unchanged, not one rewritten in place.
class TKeptFile {
public:
    TKeptFile() = default;
    ~TKeptFile() { Release(); }
    TKeptFile(const TKeptFile&) = delete;
    TKeptFile& operator=(const TKeptFile&) = delete;

    // Keeps the file the path names when it is the one of that identity; otherwise keeps nothing.
    void Keep(const std::filesystem::path& path, const TFileIdentity& identity);
    void Release();
    // The bytes of the kept file; false when nothing is kept or it changed since.
    [[nodiscard]] bool ReadAll(std::vector<uint8_t>& bytes) const;

private:
    int fd_ = -1;
    TFileIdentity identity_;
};

} // namespace tavix
