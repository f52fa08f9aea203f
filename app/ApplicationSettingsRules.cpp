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
