#pragma once
// How the program was installed decides where its own files, the user's data and the settings
// live. The start mode comes from the first byte of "mode.dat" beside the executable.
#include <cstdint>
#include <filesystem>

enum : std::uint8_t {
    kStartModeDesktop = 0,   // installed; the user's own folders
    kStartModeU3 = 1,        // folders named by the U3 environment variables
    kStartModePortable = 2,  // everything below the executable, program files in App/TavixLedgrin/
    kStartModeStandAlone = 3 // everything in or below the executable's folder; also any other byte
};

// The executable's path: read from the system unless set (tests, or a launcher that knows better).
void SetExecutablePath(const std::filesystem::path& path);
// With a trailing separator.
std::filesystem::path GetExecutableFolder();

void ReadStartMode();
std::uint8_t GetStartMode();

// Every folder ends with a separator. The data and settings folders are created with their
// parents when missing; the executable's folder stands in when that fails.
std::filesystem::path GetProgramFolder();
std::filesystem::path GetDataFolder();
std::filesystem::path GetSettingsFolder();
