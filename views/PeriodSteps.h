#pragma once

// The period selector's arithmetic, without a widget: the range of an interval that contains a
// day, one step back or forward, and the range's caption. A range is a pair of whole days; the
// interval kind is never kept, it is implied by the range itself.

#include "CivilDate.h"
#include "FormatSettings.h"

#include <array>
#include <string>

struct TDayRange {
    DayCount first = 0;
    DayCount last = 0;
    friend bool operator==(const TDayRange&, const TDayRange&) = default;
};

enum class TPeriodInterval { Day, Week, Month, Quarter, Year };

// The interval of the kind that holds `today`; a week starts on `firstDayOfWeek` (0 Monday ..
// 6 Sunday).
TDayRange IntervalContaining(TPeriodInterval interval, DayCount today, int firstDayOfWeek);

// True when the range runs from the first day of a month to the last day of a month.
bool IsWholeMonths(TDayRange range);

// What one step of the range is, for the texts of the step commands: a day, a week (seven days),
// one month, a quarter (three whole months), a year (twelve whole months), or any other length.
enum class TPeriodStepKind { Day, Week, Month, Quarter, Year, Other };
TPeriodStepKind StepKindOf(TDayRange range);

// One step back (direction -1) or forward (+1): a range of whole months moves by its number of
// months, any other range by its own length in days. A reversed range is put in order first.
TDayRange StepPeriod(TDayRange range, int direction);

// The caption: a day, a month, a quarter, a year, or both days in the short date pattern.
std::u16string PeriodCaption(TDayRange range, const std::array<std::u16string, 12>& monthNames,
                             const Settings::TFormatSettings& settings);
