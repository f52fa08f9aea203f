/*
 * Makes dated backup copies of a data-base file and finds the demo, template, help and web pages
 * that suit the interface language. BackupOnOpen reads the settings, asks IsBackupDue, copies the
 * file under a dated name and then stores the day under the file's own key. The language side
 * starts from the language file's name in the settings, which LanguageOfFileName turns into a code
 * and two flags; the file and address functions choose by these. The functions that open something
 * hand the result to ShellOpen and return its answer.
 */
#include "Basicutils.h"

#include <cstdio>
#include <system_error>

#include "Clock.h"
#include "FileAccess.h"
#include "Settingsstorage.h"
#include "ShellHooks.h"
#include "StartModes.h"
#include "StoredPaths.h"
#include "TextEncoding.h"
#include "Utils.h"

namespace {

constexpr std::string_view kSettings = "Settings";
// The maker's two web sites, and the product word of the update query.
constexpr std::string_view kMainSite = "https://www.verodavo.example/";
constexpr std::string_view kSecondSite = "https://ru.verodavo.example/";
constexpr std::string_view kProductWord = "verodavo";

// Worked out anew on each call; no result is cached here.
InterfaceLanguage CurrentLanguage() {
    return LanguageOfFileName(GetSettings()->GetLanguageFileName());
}

// Sites per language: the second site for Russian and Ukrainian, a folder of the main site for
// the languages it has pages in.
std::string SitePage(const InterfaceLanguage& language, std::string_view page) {
    // Both site constants end in a slash, so pages are simply appended. For the code "de",
    // "support.html" becomes "de/support.html" under the main site.
    if (language.secondSite) return std::string(kSecondSite) + std::string(page);
    if (language.code == "en") return std::string(kMainSite) + std::string(page);
    return std::string(kMainSite) + language.code + "/" + std::string(page);
}

} // namespace

InterfaceLanguage LanguageOfFileName(const std::filesystem::path& languageFile) {
    // Upper case makes the search ignore the case of ASCII letters: "German.txt" matches GERMAN
    // and gives "de".
    const std::string name = AsciiUpper(languageFile.string());
    const auto has = [&name](std::string_view word) { return name.find(word) != std::string::npos; };
    // Ukrainian shares the code, files and site of Russian. A name that matches no word at all
    // ends up as English.
    if (has("RUSSIAN") || has("UKRAINIAN")) return {"ru", true, true};
    static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
        {"GERMAN", "de"}, {"FRENCH", "fr"},  {"ITALIAN", "it"}, {"PORTUGUESE", "pt"},
        {"POLISH", "pl"}, {"SPANISH", "es"}, {"TURKISH", "tr"},
    };
    for (const auto& [word, code] : kWords)
        if (has(word)) return {std::string(code), false, false};
    return {"en", false, false};
}

std::string BackupKeyOf(const std::filesystem::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string name = file.filename().string();
    std::string key = "BackupFile_";
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, because a negative char from a non-ASCII name would pass the test below 0x20
        // and then index kHex out of bounds.
        const auto c = static_cast<unsigned char>(name[i]);
        const bool atEnd = i + 1 == name.size();
        // The percent sign is encoded too, otherwise the names "a=b" and "a%3Db" would give the
        // same key. A space needs it only at the end of the name. Thus "a=b.lgd" becomes
        // "BackupFile_a%3Db.lgd", while bytes from 0x80 up stay as they are.
        const bool unsafe = c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' ||
                            c == ';' || c == '"' || (c == ' ' && atEnd);
        if (unsafe) {
            key.push_back('%');
            key.push_back(kHex[c >> 4]);
            key.push_back(kHex[c & 0x0F]);
        } else {
            key.push_back(static_cast<char>(c));
        }
    }
    return key;
}

// Zero padding keeps the copies of one file in date order when sorted by name: 5 March 2024 gives
// "2024_03_05_" before the file name.
std::string BackupFileName(DayCount day, const std::filesystem::path& file) {
    const CivilDate date = CivilFromDays(day);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%04lld_%02d_%02d_", static_cast<long long>(date.year), date.month,
                  date.day);
    return prefix + file.filename().string();
}

bool IsBackupDue(std::int64_t lastBackupDay, std::int32_t backupTime, DayCount today) {
    // 0 means daily and 2 every 30 days; any other value, the default 1 included, means weekly. A
    // copy recorded on day 45000 with backupTime 1 is due again from day 45007.
    const std::int64_t period = backupTime == 0 ? 1 : backupTime == 2 ? 30 : 7;
    // Both sides must be in date-time days, so today's count is converted before the comparison.
    return DateTimeDaysFromDayCount(today) >= lastBackupDay + period;
}

std::filesystem::path GetBackupFolder() {
    const std::u16string stored = GetSettings()->ReadString(kSettings, "BackupFolder", u"");
    const std::filesystem::path dataFolder = GetDataFolder();
    if (stored.empty()) return dataFolder / "Backup/";
    std::filesystem::path folder = ResolveStoredPath(stored, dataFolder);
    // has_filename is false for a path that already ends in a separator, so a second slash isn't
    // added.
    if (folder.has_filename()) folder += "/";
    return folder;
}

// False covers a switched-off backup, one not yet due and a failed copy alike, so callers can't
// tell them apart.
bool BackupOnOpen(const std::filesystem::path& path) {
    auto* settings = GetSettings();
    if (settings->ReadInteger(kSettings, "AutomaticBackup", 1) != 1) return false;
    const std::int32_t backupTime = settings->ReadInteger(kSettings, "BackupTime", 1);
    const std::string key = BackupKeyOf(path);
    const std::int32_t lastBackup = settings->ReadInteger(kSettings, key, 0);
    // Read once, so that the due test, the copy's name and the recorded day agree even if midnight
    // passes during the copy.
    const DayCount today = Today();
    if (!IsBackupDue(lastBackup, backupTime, today)) return false;
    const std::filesystem::path folder = GetBackupFolder();
    // Comes after the due test, so an open that needs no backup doesn't touch the folder.
    if (!EnsureFolder(folder)) return false;
    if (!CopyFileSafely(path, folder / BackupFileName(today, path), true)) return false;
    settings->WriteInteger(kSettings, key, static_cast<std::int32_t>(DateTimeDaysFromDayCount(today)));
    return true;
}

std::filesystem::path GetDemoFolder() {
    if (GetStartMode() == kStartModePortable) return GetExecutableFolder() / "App" / "DefaultData/";
    return GetExecutableFolder() / "Demo/";
}

bool InstallDemoBase() {
    const std::filesystem::path target = GetDataFolder() / "Demo.lgd";
    std::error_code error;
    // An existing demo base is left alone, with whatever the user has changed in it. The
    // error_code overload reports trouble as "not there" instead of throwing, and the copy is then
    // tried.
    if (std::filesystem::exists(target, error)) return false;
    const char* source = CurrentLanguage().russianFiles ? "demo_russian.lgd" : "demo_english.lgd";
    return CopyFileSafely(GetDemoFolder() / source, target, false);
}

// Only builds the path; whether the file exists is left to the caller.
std::filesystem::path GetTemplateFileName() {
    return GetDemoFolder() / (CurrentLanguage().russianFiles ? "template_ru.lgd" : "template_en.lgd");
}

std::filesystem::path GetHelpFileName() {
    std::filesystem::path folder = GetProgramFolder();
    if (GetStartMode() == kStartModePortable) folder /= "Help/";
    std::filesystem::path file = folder / ("help_" + CurrentLanguage().code + ".html");
    std::error_code error;
    // A language without its own help file falls back to the English one, whose existence isn't
    // checked.
    if (!std::filesystem::exists(file, error)) file = folder / "help_en.html";
    return file;
}

bool OpenHelpFile() {
    return ShellOpen(ShellTarget::File, GetHelpFileName().string());
}

std::string HomePageAddress(const InterfaceLanguage& language) {
    // These two cases use the bare root of their site; other languages name the page in their
    // folder, such as "fr/index.html".
    if (language.secondSite || language.code == "en") return SitePage(language, "");
    return SitePage(language, "index.html");
}

std::string SupportPageAddress(const InterfaceLanguage& language) {
    return SitePage(language, "support.html");
}

std::string UpdatePageAddress(const InterfaceLanguage& language, std::u16string_view version,
                              std::u16string_view build, std::uint8_t startMode) {
    // The update query sits at the root of either site, without a language folder, so SitePage
    // isn't used.
    std::string address = std::string(language.secondSite ? kSecondSite : kMainSite) +
                          "update.php?version=" + Utf16ToUtf8(version) + "&build=" + Utf16ToUtf8(build);
    static constexpr const char* kPlatforms[] = {"desktop", "u3", "paf", "usb"};
    // The start mode is the index into kPlatforms: 0 gives "desktop", 3 gives "usb". The bound
    // must match the table's length; a mode beyond it leaves the parameter out.
    if (startMode < 4) address += std::string("&platform=") + kPlatforms[startMode];
    return address + "&product=" + std::string(kProductWord);
}

bool OpenHomePage() {
    return ShellOpen(ShellTarget::WebAddress, HomePageAddress(CurrentLanguage()));
}

bool OpenSupportPage() {
    return ShellOpen(ShellTarget::WebAddress, SupportPageAddress(CurrentLanguage()));
}

bool OpenUpdatePage() {
    return ShellOpen(ShellTarget::WebAddress, UpdatePageAddress(CurrentLanguage(), GetVersionText(false),
                                                                GetBuildNumber(), GetStartMode()));
}

std::u16string GetBuildNumber() {
    const std::string digits = std::to_string(GetProgramVersion().build);
    // Decimal digits are ASCII, so widening them one by one gives valid UTF-16.
    return std::u16string(digits.begin(), digits.end());
}
