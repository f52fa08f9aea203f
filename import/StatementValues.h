#pragma once
// Amounts and dates as bank statements write them.
#include <optional>
#include <string_view>

#include "CivilDate.h"
#include "FormatSettings.h"

namespace ExportUtils {

// Digits and the decimal character make the number; every other character (grouping, currency
// signs, blanks) is dropped. A minus before the first digit, a minus at the end ("12.50-") and
// brackets around the number ("(12.00)") all make it negative: banks use all three for money
// out. Text without a digit gives 0.
double ParseStatementAmount(std::u16string_view text, char16_t decimal);

// A date in the pattern's order, with what statement files add to it: a year written year-first
// with four digits ("2024-01-25") is read so whatever the pattern, and a year after an apostrophe
// ("8/31' 0", "1/ 1'00", "2/10'2020") with fewer than three digits means 2000 and after.
// Nullopt when no date can be read.
std::optional<DayCount> ReadStatementDate(std::u16string_view text, std::u16string_view pattern,
                                          const Settings::TFormatSettings& formats, DayCount today);

// The calendar date of an OFX date-time: its first eight characters, yyyyMMdd; the time and the
// zone after them are ignored. Nullopt when they are no valid date.
std::optional<DayCount> ParseOfxDate(std::u16string_view text);

// The desktop date-time value (days since 1899-12-30) of a day count, and back.
inline double DateTimeOfDay(DayCount day) {
    return static_cast<double>(DateTimeDaysFromDayCount(day));
}
DayCount DayOfDateTime(double dateTime);

} // namespace ExportUtils
