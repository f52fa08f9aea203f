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
enum class TFileStep : uint8_t { CreateTemporary, Write, Flush, Rename, SyncFolder };

// Asked before every step of every replacement; true makes that step fail as the system would
// (a full disk, a folder without rights). Lets tests reach the failures a healthy disk never shows.
using TFileFaultHook = std::function<bool(TFileStep)>;
// Installs the hook (an empty one removes it) and returns the one installed before.
TFileFaultHook SetFileFaultHook(TFileFaultHook hook);

// The path with a suffix appended to its last part: "Home.lgd" + ".tmp" gives "Home.lgd.tmp".
std::filesystem::path AppendToFileName(const std::filesystem::path& path, const char* suffix);

// Writes the new content of `target` with `write` into "<target>.tmp" (held exclusively, with the
// target's permissions when it exists), flushes and syncs it, renames it over the target and syncs
// the folder. False when `write` returns false or any step fails; the target is then left as it
// was and the temporary file is removed, unless another writer holds it.
bool ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<bool(IOutputStream&)>& write);

// Copies every byte of an open file, from its start, over `target` as above; the stream's
// position is restored afterwards. Reading through the open stream keeps the file locked meanwhile.
bool CopyStreamToFile(InputStream& source, const std::filesystem::path& target);

} // namespace tavix
