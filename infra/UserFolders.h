#pragma once
// The user's own folders, as the desktop names them (XDG base and user directories).
#include <filesystem>

// XDG_DOCUMENTS_DIR (from the environment or ~/.config/user-dirs.dirs), else ~/Documents.
// No trailing separator; empty when there is no home folder to go by.
std::filesystem::path GetMyDocumentsFolder();
// Where programs keep their settings: XDG_CONFIG_HOME, else ~/.config; empty as above.
std::filesystem::path GetAppDataFolder();
