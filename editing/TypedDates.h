#pragma once
// A date typed into a date field as figures: day, month and year in the order of the user's date
// pattern, parted by any mark but a letter ("16.12.2026", "12/16/26", "16 12") or typed without one at the
// widths of the parts ("1612", "16122026"); a part left out is taken from the date the field showed
// before the typing began.
#include "CivilDate.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace TypedDates {

enum class DateOrder : std::uint8_t { DayMonthYear, MonthDayYear, YearMonthDay };

// The order of the day, month and year letters of a date pattern ("MM/dd/yy", "dd.MM.yyyy").
DateOrder OrderOfPattern(std::u16string_view pattern);

// Whether more keys can still make the text a day of the calendar: figures and marks only, at
// most three parts, none out of its range.
bool MayBecomeDate(std::u16string_view typed, DateOrder order);

// The day the text names, completed from `shown`; nothing while it names none: a part of zero, a
// year of one or three figures, or a day the month does not have (31 November).
std::optional<CivilDate> ReadTypedDate(std::u16string_view typed, DateOrder order, const CivilDate& shown);

} // namespace TypedDates
