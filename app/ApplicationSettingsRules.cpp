#include "ApplicationSettingsRules.h"

#include "StoredPaths.h"
#include "TextEncoding.h"
#include "Utils.h"

#include <algorithm>
#include <system_error>

int FontSizeIndex(int storedSize) {
    return Clamp(storedSize, 7, 13) - 7;
}

int FontSizeOfIndex(int index) {
    return Clamp(index, 0, 6) + 7;
}

int BackupTimeIndex(int storedValue) {
    return Clamp(storedValue, 0, 2);
}

char16_t SeparatorOrDefault(std::u16string_view text, char16_t fallback) {
    return text.empty() ? fallback : text.front();
}

std::u16string StoredBackupFolder(std::u16string_view chosen, const std::filesystem::path& dataFolder) {
    if (chosen.empty()) return {};
    return StoredTextOfPath(PathFromText(chosen), dataFolder);
}

std::filesystem::path BackupFolderToBrowse(std::u16string_view edited,
                                           const std::filesystem::path& dataFolder) {
    std::filesystem::path folder =
        edited.empty() ? dataFolder / "Backup" : ResolveStoredPath(edited, dataFolder);
    // A relative path would be read against whatever folder the process happens to be in.
    if (!folder.is_absolute()) folder = dataFolder / "Backup";
    if (!folder.is_absolute()) return {};
    folder = folder.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path(); // "Backup/"
    std::error_code error;
    while (!std::filesystem::is_directory(folder, error)) {
        if (!folder.has_relative_path()) return {};
        folder = folder.parent_path();
    }
    return folder;
}

LanguageFileChoice ListLanguageFiles(const std::filesystem::path& langFolder,
                                     const std::filesystem::path& current) {
    LanguageFileChoice choice;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(langFolder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".txt")
            files.push_back(it->path().filename());
    }
    std::sort(files.begin(), files.end());
    const std::string currentName = current.string();
    for (const auto& file : files) {
        choice.names.push_back(TextFromPath(file.stem()));
        if (currentName.find(file.string()) != std::string::npos)
            choice.selected = static_cast<int>(choice.names.size()) - 1;
    }
    return choice;
}
