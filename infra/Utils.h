#pragma once
// Small functions shared by many windows: the version text, dates in patterns, period captions,
// amounts typed by the user, and an integer clamp. Formats come from the settings store.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "AmountParsing.h"
#include "CivilDate.h"

struct ProgramVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// The version this program was built as.
ProgramVersion GetProgramVersion();
// "major.minor", or with full "major.minor.release.build".
std::u16string VersionText(const ProgramVersion& version, bool full);
std::u16string GetVersionText(bool full);

// Nullopt when the text holds no date in the pattern: the caller decides what stands in for it.
std::optional<DayCount> ParseDateWithPattern(std::u16string_view text, std::u16string_view pattern);
std::u16string FormatDateWithPattern(DayCount date, std::u16string_view pattern);
std::u16string FormatDateRange(DayCount from, DayCount to, const std::array<std::u16string, 12>& monthNames);

// An empty text gives 0; a text that is no number gives the fallback.
double ParseAmount(std::u16string_view text, double fallback);
// The first number in a text; 0 when there is none.
double ParseAmountOrZero(std::u16string_view text);

// The bounds may come in either order.
int Clamp(int value, int boundA, int boundB);
