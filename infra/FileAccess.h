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

// Writes "<file>.tmp", flushes it to disk and renames it over the file; on any failure the file
// keeps its old content and the temporary file is removed.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Copies through a temporary file beside the target, so an interrupted copy never leaves a
// truncated file under the target's name. With replace false an existing target is kept.
bool CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);

// Creates the folder with all its parents; true when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& folder);
