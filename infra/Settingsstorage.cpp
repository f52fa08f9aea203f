/*
 * Turns INI text into typed settings and back, and owns the process-wide instance behind
 * CreateSettings, GetSettings and FreeSettings. The constructor lays the stored formats over the
 * locale's; the formatting calls then use the public FormatSettings, while a private copy of the
 * locale's formats stays as the fallback. Window, path and column values are read from ini_ at
 * call time and written to it at once, but AccountsPanelWidth lives in a field and is written back
 * by the destructor. The bitmap loader is kept outside the instance, so it can be installed before
 * or after the store is made.
 */
#include "Settingsstorage.h"

#include <algorithm>
#include <system_error>

#include "ADate.h"
#include "DatePatterns.h"
#include "LanguageChoice.h"
#include "Logger.h"
#include "StartModes.h"
#include "StoredPaths.h"
#include "TextEncoding.h"
#include "Utils.h"

namespace Settings {

namespace {

constexpr std::string_view kMain = "Main";
constexpr std::string_view kSettings = "Settings";

std::string RecentFileKey(int index) {
    return "LastOpened_" + std::to_string(index);
}

// Zero stands for no separator and becomes an empty text, which the constructor turns back into 0.
std::u16string OneCharacterText(char16_t c) {
    return c == 0 ? std::u16string() : std::u16string(1, c);
}

// A separator that would make amounts unreadable (a digit, or a minus that swallows the sign)
// counts as not given.
bool IsUsableSeparator(char16_t c) {
    // A separator is held as one UTF-16 unit, so half of a surrogate pair cannot stand for a
    // character here.
    return c != 0 && !(c >= u'0' && c <= u'9') && c != u'-' && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

// The first date offered for a new entry is today as the data core sees it, the day tests fix.
CSettingsStorage::CSettingsStorage(const std::filesystem::path& iniPath, const TFormatSettings& localeFormats)
    : LastEntryDate(tavix::ADate::Today().count), FormatSettings(localeFormats), ini_(iniPath),
      localeFormats_(localeFormats) {
    AccountsPanelWidth = ReadInteger(kMain, "AccountsPanelWidth", 250);
    FontSize = Clamp(ReadInteger(kMain, "FontSize", 10), 6, 18);
    // FormatSettings already holds a full copy of the locale's formats, so whatever is not
    // overwritten from here on keeps the locale's value.
    FormatSettings.ShortDatePattern = ReadString(kSettings, "DateFormat", localeFormats_.ShortDatePattern);
    const std::u16string decimal =
        ReadString(kSettings, "DecimalSeparator", OneCharacterText(localeFormats_.DecimalSeparator));
    const std::u16string grouping =
        ReadString(kSettings, "ThousandSeparator", OneCharacterText(localeFormats_.ThousandSeparator));
    // Only the first UTF-16 unit of a stored text counts, and an empty text is passed on as 0,
    // which ApplyNumberCharacters treats as not given.
    ApplyNumberCharacters(decimal.empty() ? 0 : decimal.front(), grouping.empty() ? 0 : grouping.front());
    // A zero result means the pattern offers no separator, and the locale's stays.
    if (const char16_t separator = FirstNonLetterIn(FormatSettings.ShortDatePattern))
        FormatSettings.DateSeparator = separator;
    LogInfo(u"SettingsStorage v1.0 initialized");
}

// The panel width is changed in memory while the program runs, so it reaches the INI store only if
// this destructor runs. Resetting the bitmaps drops just the store's references; a caller still
// holding one keeps it alive.
CSettingsStorage::~CSettingsStorage() {
    WriteInteger(kMain, "AccountsPanelWidth", AccountsPanelWidth);
    skinBitmap_.reset();
    progressBarBitmap_.reset();
    LogInfo(u"SettingsStorage uninitialized");
}

// Leaves a usable decimal sign and a grouping sign that differs from it or is 0, meaning no
// grouping. With a locale of '.' and ',', a given decimal ',' and grouping 0 first take the
// locale's ',' for grouping; it equals the decimal sign, so grouping ends as 0.
void CSettingsStorage::ApplyNumberCharacters(char16_t decimal, char16_t grouping) {
    if (!IsUsableSeparator(decimal)) decimal = localeFormats_.DecimalSeparator;
    if (!IsUsableSeparator(grouping))
        grouping = IsUsableSeparator(localeFormats_.ThousandSeparator) ? localeFormats_.ThousandSeparator : 0;
    if (grouping == decimal) grouping = 0;
    // Reached with an unusable decimal only when the locale's own sign is unusable too; the choice
    // then avoids the grouping sign already settled.
    if (!IsUsableSeparator(decimal)) decimal = grouping == u'.' ? u',' : u'.';
    FormatSettings.DecimalSeparator = decimal;
    FormatSettings.ThousandSeparator = grouping;
}

std::int32_t CSettingsStorage::ReadInteger(std::string_view section, std::string_view key,
                                           std::int32_t fallback) const {
    return ini_.ReadInteger(section, key, fallback);
}

bool CSettingsStorage::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return ini_.WriteInteger(section, key, value);
}

std::u16string CSettingsStorage::ReadString(std::string_view section, std::string_view key,
                                            std::u16string_view fallback) const {
    // The fallback is for a missing value only: one that is present but empty comes back as an
    // empty text.
    const auto value = ini_.ReadValue(section, key);
    return value ? Utf8ToUtf16(*value) : std::u16string(fallback);
}

bool CSettingsStorage::WriteString(std::string_view section, std::string_view key,
                                   std::u16string_view value) {
    return ini_.WriteString(section, key, Utf16ToUtf8(value));
}

std::u16string CSettingsStorage::ReadMainString(std::string_view key, std::u16string_view fallback) const {
    return ReadString(kMain, key, fallback);
}

std::int32_t CSettingsStorage::GetWindowWidth(std::int32_t fallback) const {
    return ReadInteger(kMain, "WindowWidth", fallback);
}
void CSettingsStorage::SetWindowWidth(std::int32_t width) {
    WriteInteger(kMain, "WindowWidth", width);
}
std::int32_t CSettingsStorage::GetWindowHeight(std::int32_t fallback) const {
    return ReadInteger(kMain, "WindowHeight", fallback);
}
void CSettingsStorage::SetWindowHeight(std::int32_t height) {
    WriteInteger(kMain, "WindowHeight", height);
}

bool CSettingsStorage::GetWindowMaximized(bool fallback) const {
    return ReadInteger(kMain, "WindowMaximized", fallback ? 1 : 0) != 0;
}

void CSettingsStorage::SetWindowMaximized(bool maximized) {
    WriteInteger(kMain, "WindowMaximized", maximized ? 1 : 0);
}

std::filesystem::path CSettingsStorage::GetLastOpened(const std::filesystem::path& fallback) const {
    // Paths skip the UTF-16 conversion of ReadString and WriteString: the native text is handed
    // over as it is.
    const auto value = ini_.ReadValue(kMain, "LastOpened");
    return value ? std::filesystem::path(*value) : fallback;
}

void CSettingsStorage::SetLastOpened(const std::filesystem::path& path) {
    ini_.WriteString(kMain, "LastOpened", path.native());
}

std::optional<DayCount> CSettingsStorage::GetLastUpdatesCheck() const {
    const std::int32_t stored = ReadInteger(kMain, "LastUpdatesCheck", 0);
    // Since 0 is taken for never, a date that converts to 0 cannot be told from no check at all.
    if (stored == 0) return std::nullopt;
    return static_cast<DayCount>(DayCountFromDateTimeDays(stored));
}

void CSettingsStorage::SetLastUpdatesCheck(DayCount date) {
    WriteInteger(kMain, "LastUpdatesCheck", static_cast<std::int32_t>(DateTimeDaysFromDayCount(date)));
}

std::vector<std::filesystem::path> CSettingsStorage::GetRecentFiles() const {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::string text = ini_.ReadString(kMain, RecentFileKey(i), "");
        // AddRecentFile fills the slots from 0 upwards, so the first empty one ends the list;
        // entries behind a gap are not seen.
        if (text.empty()) break;
        if (std::find(files.begin(), files.end(), std::filesystem::path(text)) == files.end())
            files.emplace_back(text);
    }
    return files;
}

// Moves the path to the front: A, B, C with C added becomes C, A, B. When five are stored and a
// new one comes, the last gets index 5 and is not written.
void CSettingsStorage::AddRecentFile(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> files = GetRecentFiles();
    if (const auto found = std::find(files.begin(), files.end(), path); found != files.end())
        files.erase(found);
    files.insert(files.begin(), path);
    int index = 0;
    for (const auto& file : files) {
        if (!file.empty() && index < kRecentFileCount)
            ini_.WriteString(kMain, RecentFileKey(index), file.native());
        ++index;
    }
}

void CSettingsStorage::ClearRecentFiles() {
    for (int i = 0; i < kRecentFileCount; ++i)
        ini_.WriteString(kMain, RecentFileKey(i), "");
}

int CSettingsStorage::GetFirstDayOfWeek() const {
    return Clamp(ReadInteger(kMain, "FirstDayOfWeek", localeFormats_.FirstDayOfWeek), 0, 6);
}

void CSettingsStorage::SetFirstDayOfWeek(int day) {
    WriteInteger(kMain, "FirstDayOfWeek", day);
}

// The characters are stored as given but checked before use in memory; the constructor runs the
// same check on what it reads, so an unusable one does no harm at the next start.
void CSettingsStorage::SetNumberFormats(std::u16string_view datePattern, char16_t decimal,
                                        char16_t grouping) {
    WriteString(kSettings, "DateFormat", datePattern);
    WriteString(kSettings, "DecimalSeparator", OneCharacterText(decimal));
    WriteString(kSettings, "ThousandSeparator", OneCharacterText(grouping));
    FormatSettings.ShortDatePattern = datePattern;
    ApplyNumberCharacters(decimal, grouping);
    if (const char16_t separator = FirstNonLetterIn(datePattern)) FormatSettings.DateSeparator = separator;
}

std::u16string CSettingsStorage::FormatNumber(double value, int decimals) const {
    return FormatNumberWith(value, decimals, FormatSettings);
}

void CSettingsStorage::FormatNumberInto(std::u16string& out, double value, int decimals) const {
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    Settings::FormatNumberInto(out, value, decimals, FormatSettings);
}

std::u16string CSettingsStorage::FormatFloat(double value, TFloatFormat format, int precision,
                                             int digits) const {
    return FormatFloatWith(value, format, precision, digits, FormatSettings);
}

std::u16string CSettingsStorage::DateToText(DayCount date) const {
    return FormatDateWith(date, FormatSettings.ShortDatePattern, FormatSettings);
}

int CSettingsStorage::GetFormFontSize() const {
    return Clamp(FontSize, 8, 10);
}

// Each column's keys end in its tag, which stays its identity after sorting, when its index may
// differ. Caption, RightAligned and ForcedHidden keep their defaults.
void CSettingsStorage::LoadColumns(std::string_view section, std::vector<TColumn>& columns, int count) const {
    columns.clear();
    for (int tag = 0; tag < count; ++tag) {
        const std::string suffix = std::to_string(tag);
        TColumn column;
        column.Tag = static_cast<std::uint32_t>(tag);
        // Without stored values, tags 0 and 2 to 5 are shown, and tag 1 and those from 6 up are
        // hidden.
        const int shownByDefault = tag == 1 || tag > 5 ? 0 : 1;
        column.Visible = ReadInteger(section, "ShowColumns_" + suffix, shownByDefault) == 1;
        column.Position = ReadInteger(section, "ColumnsOrder_" + suffix, tag);
        column.Width = ReadInteger(section, "ColumnWidth_" + suffix, tag == 0 ? 150 : 110);
        columns.push_back(std::move(column));
    }
    // Stable, so equal positions keep tag order: if tag 3 is stored at position 0 and the rest
    // have defaults, the order starts 0, 3, 1, 2.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const TColumn& a, const TColumn& b) { return a.Position < b.Position; });
}

void CSettingsStorage::WriteColumnWidth(std::string_view section, std::uint32_t tag, std::int32_t width) {
    WriteInteger(section, "ColumnWidth_" + std::to_string(tag), width);
}

namespace {

BitmapLoader& CurrentBitmapLoader() {
    static BitmapLoader loader;
    return loader;
}

} // namespace

std::shared_ptr<void> CSettingsStorage::LoadBitmap(std::shared_ptr<void>& slot, std::string_view name) {
    // Calling an empty std::function would throw, so without a loader the result is null. A null
    // slot is not remembered as a failure: the next call tries again.
    if (!slot && CurrentBitmapLoader()) slot = CurrentBitmapLoader()(name);
    return slot;
}

std::shared_ptr<void> CSettingsStorage::GetSkinBitmap() {
    return LoadBitmap(skinBitmap_, "MAIN_SKIN");
}
std::shared_ptr<void> CSettingsStorage::GetProgressBarBitmap() {
    return LoadBitmap(progressBarBitmap_, "PROGRESS_BAR");
}

std::filesystem::path CSettingsStorage::GetLanguageFileName() {
    std::filesystem::path name = LanguageFileForId(GetUILanguageId());
    // With the error code a failed lookup counts as not found instead of throwing, and English is
    // taken. Only this proposed name is checked for existence, not one already stored.
    std::error_code error;
    if (!std::filesystem::exists(GetProgramFolder() / name, error))
        name = std::filesystem::path("Lang") / "English.txt";
    // An empty stored name counts as none, so the choice is made again and saved.
    if (ReadString(kMain, "LocaleFileName", u"").empty())
        WriteString(kMain, "LocaleFileName", TextFromPath(name));
    return PathFromStoredText(ReadString(kMain, "LocaleFileName", TextFromPath(name)));
}

void CSettingsStorage::SetLanguageFileName(const std::filesystem::path& path) {
    WriteString(kMain, "LocaleFileName", TextFromPath(path));
}

std::string CSettingsStorage::GetAnsiCodePage() const {
    const std::string codePage = ini_.ReadString(kSettings, "AnsiCodePage", "");
    return codePage.empty() ? "windows-1252" : codePage;
}

} // namespace Settings

namespace {

std::unique_ptr<Settings::CSettingsStorage>& CurrentSettings() {
    static std::unique_ptr<Settings::CSettingsStorage> settings;
    return settings;
}

std::u16string& DefaultFontName() {
    static std::u16string name;
    return name;
}

} // namespace

void CreateSettings(const std::filesystem::path& iniPath, const Settings::TFormatSettings& localeFormats) {
    // The old store must go first: its destructor writes the panel width, which the new one has to
    // read if both use the same file. Pointers obtained from GetSettings earlier are invalid
    // afterwards.
    CurrentSettings().reset();
    CurrentSettings() = std::make_unique<Settings::CSettingsStorage>(iniPath, localeFormats);
}

Settings::CSettingsStorage* GetSettings() {
    auto& settings = CurrentSettings();
    if (!settings) {
        // The empty path gives a store without a file, also when this is called after
        // FreeSettings; a later CreateSettings replaces it.
        settings = std::make_unique<Settings::CSettingsStorage>(std::filesystem::path(),
                                                                Settings::ReadLocaleFormatSettings());
        LogError(u"Settings not initialized!");
    }
    return settings.get();
}

void FreeSettings() {
    CurrentSettings().reset();
}

void SetBitmapLoader(Settings::BitmapLoader loader) {
    Settings::CurrentBitmapLoader() = std::move(loader);
}

std::u16string GetDefaultFontName() {
    return DefaultFontName();
}

void SetDefaultFontName(std::u16string name) {
    DefaultFontName() = std::move(name);
}
