#pragma once
// Bounded reading and crash-safe writing of whole files.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class ReadOutcome { Read, Missing, TooLarge, Failed };

struct FileContent {
    ReadOutcome outcome = ReadOutcome::Failed;
    std::string bytes;
};

// Checks the size before allocating, so a huge or endless file never fills memory.
FileContent ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes);

// Writes the file as the core writes data bases: a temporary file of its own beside it (never
// through a link or a file planted there), flushed to disk and renamed over the file, which keeps
// its owner, group and permissions; on any failure the file keeps its old content and the
// temporary file is removed.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Copies the same way, so an interrupted copy never leaves a truncated file under the target's
// name; the copy takes the source's owner, group and permissions where it may, so a private data
// base never gets a readable copy. With replace false an existing target is kept.
bool CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);

// Creates the folder with all its parents; true when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& folder);
