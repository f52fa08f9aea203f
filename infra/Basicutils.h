#pragma once
// Backup copies on open, the demo and template data bases, the help file and the maker's web
// pages, each in the language of the user interface.
#include <filesystem>
#include <string>
#include <string_view>

#include "CivilDate.h"

// What the language file's name says about the language of the user interface.
struct InterfaceLanguage {
    std::string code;          // "en", "ru", "de", ...
    bool russianFiles = false; // demo data base and template in Russian
    bool secondSite = false;   // the site that serves the Russian and Ukrainian interface
};
InterfaceLanguage LanguageOfFileName(const std::filesystem::path& languageFile);

// The settings key of a file's last backup day. The name is encoded so that no file name can
// break the line or name another key.
std::string BackupKeyOf(const std::filesystem::path& file);
// "yyyy_MM_dd_" and the file name.
std::string BackupFileName(DayCount day, const std::filesystem::path& file);
// Whether a file last backed up on that date-time day (0: never) is due today.
bool IsBackupDue(std::int64_t lastBackupDay, std::int32_t backupTime, DayCount today);
std::filesystem::path GetBackupFolder();

// Copies the data-base file to the backup folder when a backup is due; true when a copy was made.
// The day is recorded only for a copy that succeeded, so a failed one is tried at the next open.
bool BackupOnOpen(const std::filesystem::path& path);
// Installs "Demo.lgd" into the data folder when it is missing; true when it was copied.
bool InstallDemoBase();
std::filesystem::path GetDemoFolder();
std::filesystem::path GetTemplateFileName();

std::filesystem::path GetHelpFileName();
bool OpenHelpFile();
std::string HomePageAddress(const InterfaceLanguage& language);
std::string SupportPageAddress(const InterfaceLanguage& language);
std::string UpdatePageAddress(const InterfaceLanguage& language, std::u16string_view version,
                              std::u16string_view build, std::uint8_t startMode);
bool OpenHomePage();
bool OpenSupportPage();
bool OpenUpdatePage();
std::u16string GetBuildNumber();
