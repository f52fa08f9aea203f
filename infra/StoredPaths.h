#pragma once
// Paths as the settings file keeps them: this system's separators, and a file inside the data
// folder as "../" followed by the rest. Older files wrote "..\" and backslashes; both still read.
#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path PathFromStoredText(std::u16string_view text);
// A text that begins with "../" or "..\" lies in the data folder.
std::filesystem::path ResolveStoredPath(std::u16string_view text, const std::filesystem::path& dataFolder);
// The "../" form for a path inside the data folder (exact, case-sensitive prefix), else the path.
std::u16string StoredTextOfPath(const std::filesystem::path& path, const std::filesystem::path& dataFolder);
