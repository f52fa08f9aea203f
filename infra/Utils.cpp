/*
 * Supplies the current settings to date and amount functions that take their formats as arguments,
 * and builds the version text. The settings are fetched at each call, so none of these functions
 * holds on to old formats. The two pattern functions use LocaleFormats(), while date ranges and
 * amounts use the FormatSettings member.
 */
#include "Utils.h"

#include <utility>

#include "Clock.h"
#include "DatePatterns.h"
#include "Settingsstorage.h"

ProgramVersion GetProgramVersion() {
    return {VERODAVO_VERSION_MAJOR, VERODAVO_VERSION_MINOR, VERODAVO_VERSION_RELEASE, VERODAVO_VERSION_BUILD};
}

std::u16string VersionText(const ProgramVersion& version, bool full) {
    // Decimal digits are ASCII, so widening them char by char gives valid UTF-16.
    auto number = [](std::uint16_t value) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    };
    std::u16string text = number(version.major) + u"." + number(version.minor);
    if (full) text += u"." + number(version.release) + u"." + number(version.build);
    return text;
}

std::u16string GetVersionText(bool full) {
    return VersionText(GetProgramVersion(), full);
}

std::optional<DayCount> ParseDateWithPattern(std::u16string_view text, std::u16string_view pattern) {
    return ParseDateWith(text, pattern, GetSettings()->LocaleFormats(), Today());
}

std::u16string FormatDateWithPattern(DayCount date, std::u16string_view pattern) {
    // A local copy, so the changes below don't reach the settings store.
    Settings::TFormatSettings formats = GetSettings()->LocaleFormats();
    formats.ShortDatePattern = pattern;
    // When FirstNonLetterIn returns 0, the locale's own separator stays in force.
    if (const char16_t separator = Settings::FirstNonLetterIn(pattern)) formats.DateSeparator = separator;
    return FormatDateWith(date, pattern, formats);
}

std::u16string FormatDateRange(DayCount from, DayCount to, const std::array<std::u16string, 12>& monthNames) {
    return FormatDateRangeWith(from, to, monthNames, GetSettings()->FormatSettings);
}

double ParseAmount(std::u16string_view text, double fallback) {
    const auto& formats = GetSettings()->FormatSettings;
    return ParseAmountWith(text, fallback, formats.DecimalSeparator, formats.ThousandSeparator);
}

double ParseAmountOrZero(std::u16string_view text) {
    const auto& formats = GetSettings()->FormatSettings;
    return ParseAmountOrZeroWith(text, formats.DecimalSeparator, formats.ThousandSeparator);
}

int Clamp(int value, int boundA, int boundB) {
    // The parameters are copies, so the swap stays local. Clamp(12, 10, 0) gets the bounds 0 and
    // 10 and returns 10.
    if (boundA > boundB) std::swap(boundA, boundB);
    return value < boundA ? boundA : value > boundB ? boundB : value;
}
