/*
 * Turns a one-byte start mode into the program, data and settings folders. ReadStartMode keeps the
 * mode in a file-wide variable that the folder getters consult on each call, so it has to run
 * before them. A path given to SetExecutablePath must come earlier still, because mode.dat is
 * looked up from the executable's folder. The data and settings getters can touch the disk, as
 * they ensure the chosen folder before returning it.
 */
#include "StartModes.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "FileAccess.h"
#include "UserFolders.h"

namespace {

std::uint8_t g_startMode = kStartModeStandAlone;
std::filesystem::path g_executablePath;

// The folder of the program's own files in the portable package.
const std::filesystem::path kPortableProgramFolder = std::filesystem::path("App") / "TavixLedgrin";
// Our folder inside the "Tavix" folder of the user's settings.
constexpr const char* kOwnSettingsFolder = "Verodavo";

// "/a/b" becomes "/a/b/", while "/a/b/" has no file name and stays as it is. An empty path stays
// empty, as a slash added to it would name the root.
std::filesystem::path AsFolder(std::filesystem::path path) {
    if (!path.empty() && path.has_filename()) path += "/";
    return path;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// A folder that is missing and cannot be created gives way to the executable's folder.
std::filesystem::path CreatedOrExecutableFolder(const std::filesystem::path& folder) {
    return EnsureFolder(folder) ? folder : GetExecutableFolder();
}

} // namespace

void SetExecutablePath(const std::filesystem::path& path) {
    g_executablePath = path;
}

std::filesystem::path GetExecutableFolder() {
    std::filesystem::path executable = g_executablePath;
    if (executable.empty()) {
        std::error_code error;
        // The link names the running binary whatever the working directory is. If it can't be
        // read, the working directory is used, with a file name added because parent_path below
        // strips the last part.
        executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) executable = std::filesystem::current_path(error) / "verodavo";
    }
    return AsFolder(executable.parent_path());
}

void ReadStartMode() {
    // Resetting first means that a repeated call that finds no file, or an empty one, ends in
    // stand-alone mode instead of keeping the earlier mode.
    g_startMode = kStartModeStandAlone;
    const std::filesystem::path folder = GetExecutableFolder();
    std::filesystem::path path = folder / "mode.dat";
    std::error_code error;
    // In the portable package the file may lie with the program's own files, so that folder is
    // tried when none is beside the executable.
    if (!std::filesystem::exists(path, error)) path = folder / kPortableProgramFolder / "mode.dat";
    std::ifstream file(path, std::ios::binary);
    char mode = 0;
    if (file && file.read(&mode, 1)) g_startMode = static_cast<std::uint8_t>(mode);
}

std::uint8_t GetStartMode() {
    return g_startMode;
}

std::filesystem::path GetProgramFolder() {
    if (g_startMode == kStartModePortable) return AsFolder(GetExecutableFolder() / kPortableProgramFolder);
    return GetExecutableFolder();
}

std::filesystem::path GetDataFolder() {
    std::filesystem::path folder;
    switch (g_startMode) {
    case kStartModeDesktop:
        folder = GetMyDocumentsFolder().string() + "/Verodavo/";
        break;
    case kStartModeU3:
        folder = Environment("U3_DEVICE_DOCUMENT_PATH") + "/Verodavo Data/";
        break;
    default:
        folder = GetExecutableFolder() / "Data/";
        break;
    }
    folder = CreatedOrExecutableFolder(folder);
    // Done after the fallback, so the subfolder goes into whichever folder is returned.
    if (g_startMode == kStartModeU3) EnsureFolder(folder / "UserIcons");
    return folder;
}

std::filesystem::path GetSettingsFolder() {
    std::filesystem::path folder;
    switch (g_startMode) {
    case kStartModeDesktop:
        folder = GetAppDataFolder().string() + "/Tavix/" + kOwnSettingsFolder + "/";
        break;
    case kStartModeU3:
        folder = AsFolder(Environment("U3_APP_DATA_PATH"));
        break;
    case kStartModePortable:
        folder = GetExecutableFolder() / "Data" / "Settings/";
        break;
    default:
        // Returned directly, as this folder is itself what CreatedOrExecutableFolder falls back
        // to.
        return GetExecutableFolder();
    }
    return CreatedOrExecutableFolder(folder);
}
