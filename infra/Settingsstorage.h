#pragma once
// The one settings store of the process: typed values over the INI settings file, the user's
// number and date formats, list column layouts, the recent-files list, and a few values that the
// windows hand to each other in memory only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CivilDate.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "NumberFormatting.h"

namespace Settings {

struct TColumn {
    std::uint32_t Tag = 0;
    std::int32_t Position = 0;
    bool Visible = false;
    std::int32_t Width = 0;
    bool RightAligned = false;
    std::u16string Caption;
    bool ForcedHidden = false;
};

// Image lists and bitmaps belong to the user interface; the store only holds them.
using ImageListHandle = void*;
// Loads a named bitmap of the program's resources; the GUI installs it.
using BitmapLoader = std::function<std::shared_ptr<void>(std::string_view name)>;

class CSettingsStorage {
public:
    inline static constexpr int kRecentFileCount = 5;

    // The file need not exist: the first write creates it. An empty path keeps everything in memory.
    CSettingsStorage(const std::filesystem::path& iniPath, const TFormatSettings& localeFormats);
    ~CSettingsStorage();
    CSettingsStorage(const CSettingsStorage&) = delete;
    CSettingsStorage& operator=(const CSettingsStorage&) = delete;

    // Sections and keys are ASCII names of the program; values are texts of the user.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    std::u16string ReadString(std::string_view section, std::string_view key,
                              std::u16string_view fallback) const;
    bool WriteString(std::string_view section, std::string_view key, std::u16string_view value);
    std::u16string ReadMainString(std::string_view key, std::u16string_view fallback) const;

    std::int32_t GetWindowWidth(std::int32_t fallback) const;
    void SetWindowWidth(std::int32_t width);
    std::int32_t GetWindowHeight(std::int32_t fallback) const;
    void SetWindowHeight(std::int32_t height);
    bool GetWindowMaximized(bool fallback) const;
    void SetWindowMaximized(bool maximized);
    std::filesystem::path GetLastOpened(const std::filesystem::path& fallback) const;
    void SetLastOpened(const std::filesystem::path& path);
    // Stored as date-time days (since 1899-12-30), 0 meaning never.
    std::optional<DayCount> GetLastUpdatesCheck() const;
    void SetLastUpdatesCheck(DayCount date);

    std::vector<std::filesystem::path> GetRecentFiles() const;
    void AddRecentFile(const std::filesystem::path& path);
    void ClearRecentFiles();

    int GetFirstDayOfWeek() const;
    void SetFirstDayOfWeek(int day);
    void SetNumberFormats(std::u16string_view datePattern, char16_t decimal, char16_t grouping);
    std::u16string FormatNumber(double value, int decimals) const;
    void FormatNumberInto(std::u16string& out, double value, int decimals) const;
    std::u16string FormatFloat(double value, TFloatFormat format, int precision, int digits) const;
    std::u16string DateToText(DayCount date) const;
    int GetFormFontSize() const;

    void LoadColumns(std::string_view section, std::vector<TColumn>& columns, int count) const;
    void WriteColumnWidth(std::string_view section, std::uint32_t tag, std::int32_t width);

    std::shared_ptr<void> GetSkinBitmap();
    std::shared_ptr<void> GetProgressBarBitmap();

    // The language file, relative to the program folder; chosen from the system's language on the
    // first start and kept from then on.
    std::filesystem::path GetLanguageFileName();
    void SetLanguageFileName(const std::filesystem::path& path);
    // The code page of language files without a byte-order mark.
    std::string GetAnsiCodePage() const;

    const IniFile& File() const { return ini_; }
    const TFormatSettings& LocaleFormats() const { return localeFormats_; }

    // Values handed between windows in memory only.
    DayCount LastEntryDate = 0;
    std::uint8_t LastTransactionStatus = 1;
    ImageListHandle CategoriesIcons24 = nullptr;
    ImageListHandle CategoriesIcons32 = nullptr;
    std::int32_t AccountsPanelWidth = 250;
    TFormatSettings FormatSettings;
    std::set<std::uint64_t> AccountIds;
    std::int32_t FontSize = 10;

private:
    void ApplyNumberCharacters(char16_t decimal, char16_t grouping);
    std::shared_ptr<void> LoadBitmap(std::shared_ptr<void>& slot, std::string_view name);

    IniFile ini_;
    TFormatSettings localeFormats_;
    std::shared_ptr<void> skinBitmap_;
    std::shared_ptr<void> progressBarBitmap_;
};

} // namespace Settings

void CreateSettings(const std::filesystem::path& iniPath,
                    const Settings::TFormatSettings& localeFormats = Settings::ReadLocaleFormatSettings());
// Creates a store that lives in memory when none was created first (and logs that).
Settings::CSettingsStorage* GetSettings();
void FreeSettings();

void SetBitmapLoader(Settings::BitmapLoader loader);

// The font family of forms; empty means the user interface's own default font.
std::u16string GetDefaultFontName();
void SetDefaultFontName(std::u16string name);
