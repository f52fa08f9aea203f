/*
 * Turns a POSIX locale name into a 16-bit language id, and the id into the path of a text file.
 * GetUILanguageId takes the name from the environment, LanguageIdFromLocaleName builds the id from
 * kLanguages and kRegions, and LanguageFileForId searches kLanguageFiles for it. The tables depend
 * on each other: a language or region added to the first two reaches a file of its own only if the
 * resulting id is also listed in kLanguageFiles. Id 0 stands for an unknown language and leads to
 * the English file.
 */
#include "LanguageChoice.h"

#include <cstdlib>
#include <string>

#include "TextEncoding.h"

namespace {

// Ids left out of an initializer are zero, so 0 is padding here and not an id. A row holds at most
// 20 ids.
struct LanguageFile {
    const char* name;
    std::uint16_t ids[20];
};

// The language table: every id listed here has a file; all others use English.
constexpr LanguageFile kLanguageFiles[] = {
    {"Albanian", {0x041C}},
    {"Arabic",
     {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001, 0x3401,
      0x3801, 0x3C01, 0x4001}},
    {"Azeri", {0x042C, 0x082C}},
    {"Bulgarian", {0x0402}},
    {"Chinese (simplified)", {0x0404, 0x0804, 0x0C04, 0x1004, 0x1404}},
    {"Croatian", {0x041A}},
    {"Czech", {0x0405}},
    {"Danish", {0x0406}},
    {"Dutch", {0x0413, 0x0813}},
    {"Estonian", {0x0425}},
    {"French", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}},
    {"Georgian", {0x0437}},
    {"German", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    {"Hebrew", {0x040D}},
    {"Hungarian", {0x040E}},
    {"Icelandic", {0x040F}},
    {"Indonesian", {0x0421}},
    {"Italian", {0x0410, 0x0810}},
    {"Latvian", {0x0426}},
    {"Lithuanian", {0x0427}},
    {"Polish", {0x0415}},
    {"Portuguese", {0x0416, 0x0816}},
    {"Romanian", {0x0418}},
    {"Russian", {0x0419}},
    {"Serbian", {0x081A, 0x0C1A}},
    {"Slovak", {0x041B}},
    {"Slovenian", {0x0424}},
    {"Spanish",
     {0x040A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x280A, 0x340A, 0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A,
      0x4C0A, 0x500A}},
    {"Spanish (Mexico)", {0x080A}},
    {"Spanish (Venezuela)", {0x200A}},
    {"Spanish (Colombia)", {0x240A}},
    {"Spanish (Argentina)", {0x2C0A}},
    {"Spanish (Ecuador)", {0x300A}},
    {"Swedish", {0x041D, 0x081D}},
    {"Tamil", {0x0449}},
    {"Thai", {0x041E}},
    {"Turkish", {0x041F}},
    {"Ukrainian", {0x0422}},
    {"Vietnamese", {0x042A}},
};

// Codes may share a primary value: hr and sr are both 0x1A and differ only in the sub-language,
// while iw and he give the same id.
struct Language {
    const char* code;
    std::uint16_t primary;
};

// The en entry has no row in kLanguageFiles; its nonzero id falls through to English.txt.
constexpr Language kLanguages[] = {
    {"sq", 0x1C}, {"ar", 0x01}, {"az", 0x2C}, {"bg", 0x02}, {"zh", 0x04}, {"hr", 0x1A}, {"cs", 0x05},
    {"da", 0x06}, {"nl", 0x13}, {"et", 0x25}, {"fr", 0x0C}, {"ka", 0x37}, {"de", 0x07}, {"he", 0x0D},
    {"iw", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"id", 0x21}, {"in", 0x21}, {"it", 0x10}, {"lv", 0x26},
    {"lt", 0x27}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"sr", 0x1A}, {"sk", 0x1B},
    {"sl", 0x24}, {"es", 0x0A}, {"sv", 0x1D}, {"ta", 0x49}, {"th", 0x1E}, {"tr", 0x1F}, {"uk", 0x22},
    {"vi", 0x2A}, {"en", 0x09},
};

// Both strings are compared exactly, so the language must be stored in lower case and the country
// in upper case.
struct Region {
    const char* language;
    const char* country;
    std::uint16_t sublanguage;
};

// Sub-languages that pick a different file, or that the table lists by country.
constexpr Region kRegions[] = {
    {"ar", "SA", 1},  {"ar", "IQ", 2},  {"ar", "EG", 3},  {"ar", "LY", 4},  {"ar", "DZ", 5},
    {"ar", "MA", 6},  {"ar", "TN", 7},  {"ar", "OM", 8},  {"ar", "YE", 9},  {"ar", "SY", 10},
    {"ar", "JO", 11}, {"ar", "LB", 12}, {"ar", "KW", 13}, {"ar", "AE", 14}, {"ar", "BH", 15},
    {"ar", "QA", 16}, {"zh", "TW", 1},  {"zh", "CN", 2},  {"zh", "HK", 3},  {"zh", "SG", 4},
    {"zh", "MO", 5},  {"de", "DE", 1},  {"de", "CH", 2},  {"de", "AT", 3},  {"de", "LU", 4},
    {"de", "LI", 5},  {"fr", "FR", 1},  {"fr", "BE", 2},  {"fr", "CA", 3},  {"fr", "CH", 4},
    {"fr", "LU", 5},  {"fr", "MC", 6},  {"nl", "NL", 1},  {"nl", "BE", 2},  {"it", "IT", 1},
    {"it", "CH", 2},  {"pt", "BR", 1},  {"pt", "PT", 2},  {"sv", "SE", 1},  {"sv", "FI", 2},
    {"es", "ES", 3},  {"es", "MX", 2},  {"es", "GT", 4},  {"es", "CR", 5},  {"es", "PA", 6},
    {"es", "DO", 7},  {"es", "VE", 8},  {"es", "CO", 9},  {"es", "PE", 10}, {"es", "AR", 11},
    {"es", "EC", 12}, {"es", "CL", 13}, {"es", "UY", 14}, {"es", "PY", 15}, {"es", "BO", 16},
    {"es", "SV", 17}, {"es", "HN", 18}, {"es", "NI", 19}, {"es", "PR", 20}, {"es", "US", 21},
};

// Changes ASCII letters only, so the result does not depend on the process's locale.
std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::uint16_t LanguageIdFromLocaleName(std::string_view localeName) {
    std::string_view modifier;
    // The modifier comes off first because it stands last, as in sr_RS.UTF-8@latin; cutting at the
    // dot first would discard it.
    if (const auto at = localeName.find('@'); at != std::string_view::npos) {
        modifier = localeName.substr(at + 1);
        localeName = localeName.substr(0, at);
    }
    if (const auto dot = localeName.find('.'); dot != std::string_view::npos)
        localeName = localeName.substr(0, dot);
    std::string_view country;
    // Either separator is accepted, so pt_BR and pt-BR give the same id.
    if (const auto underscore = localeName.find_first_of("_-"); underscore != std::string_view::npos) {
        country = localeName.substr(underscore + 1);
        localeName = localeName.substr(0, underscore);
    }
    const std::string language = Lowercase(localeName);
    const std::string region = AsciiUpper(country);

    std::uint16_t primary = 0;
    for (const auto& entry : kLanguages)
        if (language == entry.code) primary = entry.primary;
    // C and POSIX end here, since neither is in kLanguages.
    if (primary == 0) return 0;

    // Sub-language 1 is the default, kept when neither the special cases nor kRegions replace it.
    // Bare zh takes 2, the value zh_CN has in the table.
    std::uint16_t sublanguage = 1;
    if (language == "sr")
        sublanguage = modifier == "latin" ? 2 : 3; // Cyrillic unless the locale says Latin
    else if (language == "az" && modifier == "cyrillic")
        sublanguage = 2;
    else if (language == "zh" && region.empty())
        sublanguage = 2;
    for (const auto& entry : kRegions)
        if (language == entry.language && region == entry.country) sublanguage = entry.sublanguage;
    // For de_AT, 3 is shifted to 0x0C00 and joined with 0x07 to give 0x0C07, which
    // LanguageFileForId finds in the German row.
    return static_cast<std::uint16_t>((sublanguage << 10) | primary);
}

std::uint16_t GetUILanguageId() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides, even when its name gives 0: with
        // LC_ALL=C and LANG=de_DE the result is 0, not German.
        if (value != nullptr && *value != '\0') return LanguageIdFromLocaleName(value);
    }
    return 0;
}

std::filesystem::path LanguageFileForId(std::uint16_t languageId) {
    // Zero must stay out of the search: it would match the padding in the first row and choose
    // Albanian.
    if (languageId != 0)
        for (const auto& file : kLanguageFiles)
            for (std::uint16_t id : file.ids)
                if (id == languageId)
                    return std::filesystem::path("Lang") / (std::string(file.name) + ".txt");
    return std::filesystem::path("Lang") / "English.txt";
}
