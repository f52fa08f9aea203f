#pragma once
// Writing a file so that a failure at any moment leaves either the old content or the new one
// under its name, never a mixture: the new content goes to "<file>.tmp", is synced to the disk,
// and only then renamed over the file.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "ByteStreams.h"

namespace tavix {

// The steps of a replacement, in their order.
enum class TFileStep : uint8_t { CreateTemporary, Write, Flush, Rename, SyncFolder, TemporaryCreated };

// Asked before every step of every replacement (TemporaryCreated: just after the temporary file
// was made); true makes that step fail as the system would (a full disk, a folder without
// rights). Lets tests reach the failures a healthy disk never shows, and races at chosen moments.
using TFileFaultHook = std::function<bool(TFileStep)>;
// Installs the hook (an empty one removes it) and returns the one installed before.
TFileFaultHook SetFileFaultHook(TFileFaultHook hook);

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

// Serialises the savers of one file across threads and processes: an exclusive lock on the folder
// that holds it, since the file itself is replaced by every save and a lock on it would go with it.
// Waits up to the lock wait for another saver to finish.
class TSaveLock {
public:
    explicit TSaveLock(const std::filesystem::path& file);
    ~TSaveLock();
    TSaveLock(const TSaveLock&) = delete;
    TSaveLock& operator=(const TSaveLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Not held because another saver kept the lock for the whole wait.
    bool Busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

// Writes the new content of `target` with `write` into "<target>.tmp", which it creates itself
// (never through a link, never one that already existed; the target's permissions applied),
// flushes and syncs it, renames it over the target and syncs the folder. The caller holds the
// save lock of the target. False when `write` returns false or any step fails; the target is then
// left as it was and the temporary file is removed. `written`, when given, receives the identity
// of the new file.
bool ReplaceFileAtomically(const TSaveLock& lock, const std::filesystem::path& target,
                           const std::function<bool(IOutputStream&)>& write,
                           TFileIdentity* written = nullptr);
// The same, taking the save lock for the time of the replacement.
bool ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<bool(IOutputStream&)>& write);

// The file a replacement of `path` writes: the target of a symbolic link, so that a data base kept
// behind a link stays behind it.
std::filesystem::path ReplacementTarget(const std::filesystem::path& path);

// Copies every byte of an open file, from its start, over `target` as above; the stream's
// position is restored afterwards. Reading through the open stream keeps the file locked meanwhile.
bool CopyStreamToFile(InputStream& source, const std::filesystem::path& target);

} // namespace tavix
