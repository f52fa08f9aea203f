#pragma once

// How the settings dialog turns stored values into choices and back, without widgets.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The font-size list holds 7 to 13 points; the index of a stored size, kept within the list.
int FontSizeIndex(int storedSize);
int FontSizeOfIndex(int index);
// The backup period list holds day, week and month.
int BackupTimeIndex(int storedValue);
// The first character of the text, or the fallback for an empty text.
char16_t SeparatorOrDefault(std::u16string_view text, char16_t fallback);
// A folder inside the data folder is kept relative to it ("../" and the rest).
std::u16string StoredBackupFolder(std::u16string_view chosen, const std::filesystem::path& dataFolder);
// The folder the backup folder's chooser opens on: the folder the edit names ("../" for the data
// folder), or Backup in the data folder when it names none; as neither need exist yet (a first
// start), the nearest folder on the way to it that does. Empty when there is none.
std::filesystem::path BackupFolderToBrowse(std::u16string_view edited,
                                           const std::filesystem::path& dataFolder);

struct LanguageFileChoice {
    std::vector<std::u16string> names; // file names without ".txt", in name order
    int selected = -1;                 // the one the current language file names, else -1
};
// The language files in `langFolder`; `current` is the current language file ("Lang/English.txt").
LanguageFileChoice ListLanguageFiles(const std::filesystem::path& langFolder,
                                     const std::filesystem::path& current);
