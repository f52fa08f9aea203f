#pragma once
// The attached-files text of an entry: each file's stored path followed by ";". A path below the
// data-base folder is kept as "." and the rest, so a data base moved together with its files still
// finds them; a path on the file system that holds the program as ":" and the path below that file
// system's root, so a program carried on a removable disk finds them wherever the disk is mounted.
// Widget-free, so the rules are tested without a window.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace AttachedFiles {

// Where stored paths are anchored. Each folder ends with "/" or is empty (then its form is not used).
struct Places {
    std::u16string dataBaseFolder;
    std::u16string programRoot;
};

// The stored paths of the text in order; empty entries (";;", a leading ";") are skipped, nothing
// is trimmed.
std::vector<std::u16string> SplitFilesText(std::u16string_view text);

// The full path of a stored path.
std::u16string ResolveStoredPath(std::u16string_view stored, const Places& places);

// The stored form of a full path: the "." form first, then the ":" form, else the path itself.
// Folder prefixes compare exactly, letter case included.
std::u16string StoredFormOfPath(std::u16string_view path, const Places& places);

// The text of the full paths, empty paths skipped; every stored path ends with ";".
std::u16string JoinFilesText(const std::vector<std::u16string>& paths, const Places& places);

// A path that holds the separator of the text cannot be stored: it would come back as two files.
bool CanBeStored(std::u16string_view path);

// The file-name part and the folder part (with its trailing separator) of a path; "/" and "\"
// both separate, since older data bases hold paths written the Windows way.
std::u16string FileNamePart(std::u16string_view path);
std::u16string FolderPart(std::u16string_view path);

// Only local absolute paths are looked at on disk; a network path ("//host/...", "\\host\...") or
// an address would make the window wait on the network or tell a server what the user keeps.
bool IsLocalPath(std::u16string_view path);

// The mount point (ending with "/") of the file system that holds the path: the folder where the
// device changes while walking up to "/".
std::u16string FileSystemRootOf(const std::filesystem::path& path);

// Files the desktop would run rather than show: those with an execute bit and scripts and
// launchers by their suffix. Opening one needs the user's confirmation.
bool RunsWhenOpened(const std::filesystem::path& file);

// What may be opened at all: the canonical path of an existing regular file; empty otherwise.
std::filesystem::path OpenableFile(const std::filesystem::path& path);

} // namespace AttachedFiles
