/*
 * Calendar arithmetic for periods given as a first and a last day, both included, with no state
 * kept between calls. IsWholeMonths makes the central decision: StepKindOf and StepPeriod count in
 * months when it holds and in days when it does not, so the kind reported and the step taken
 * agree.
 */
#include "PeriodSteps.h"

#include "DatePatterns.h"

#include <cstdlib>
#include <utility>

namespace {

DayCount Days(std::int64_t year, int month, int day) {
    return static_cast<DayCount>(DaysFromCivil(year, month, day));
}

// Moves a (year, month 1..12) pair by a number of months, carrying across years.
void MoveMonths(std::int64_t& year, int& month, std::int64_t months) {
    // Months are counted from year 0: three months back from January 2024 is 24288 - 3 = 24285,
    // which gives year 2023, remainder 9, so October.
    const std::int64_t index = year * 12 + (month - 1) + months;
    // Integer division rounds toward zero, so negative indexes are rounded down by hand: -1 gives
    // year -1, month 12.
    year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    month = static_cast<int>(index - year * 12) + 1;
}

} // namespace

TDayRange IntervalContaining(TPeriodInterval interval, DayCount today, int firstDayOfWeek) {
    const CivilDate date = CivilFromDays(today);
    switch (interval) {
    case TPeriodInterval::Day:
        return {today, today};
    case TPeriodInterval::Week: {
        // Brings any integer into 0 to 6, so -1 becomes 6.
        const int weekStart = ((firstDayOfWeek % 7) + 7) % 7;
        // Adding 7 keeps the difference from going negative: weekday 2 with a week start of 6 goes
        // back 3 days.
        const int back = (WeekdayOfDays(today) - weekStart + 7) % 7;
        return {today - back, today - back + 6};
    }
    case TPeriodInterval::Month:
        return {Days(date.year, date.month, 1),
                Days(date.year, date.month, DaysInMonth(date.year, date.month))};
    case TPeriodInterval::Quarter: {
        // Rounds down to the quarter's first month: August gives 7 / 3 * 3 + 1 = 7.
        const int firstMonth = (date.month - 1) / 3 * 3 + 1;
        return {Days(date.year, firstMonth, 1),
                Days(date.year, firstMonth + 2, DaysInMonth(date.year, firstMonth + 2))};
    }
    case TPeriodInterval::Year:
        return {Days(date.year, 1, 1), Days(date.year, 12, 31)};
    }
    // Reached only by a value outside the enumeration, which is treated as a single day.
    return {today, today};
}

// The ends may come in either order and may lie in different months: January 1 to February 29,
// 2024 qualifies.
bool IsWholeMonths(TDayRange range) {
    if (range.first > range.last) std::swap(range.first, range.last);
    const CivilDate first = CivilFromDays(range.first);
    const CivilDate last = CivilFromDays(range.last);
    return first.day == 1 && last.day == DaysInMonth(last.year, last.month);
}

TPeriodStepKind StepKindOf(TDayRange range) {
    if (range.first > range.last) std::swap(range.first, range.last);
    if (IsWholeMonths(range)) {
        const CivilDate first = CivilFromDays(range.first);
        const CivilDate last = CivilFromDays(range.last);
        // Only the number of months counts, not where they start: November 2023 to January 2024 is
        // 12 - 10 + 1 = 3, a Quarter.
        switch (12 * (last.year - first.year) + (last.month - first.month) + 1) {
        case 1:
            return TPeriodStepKind::Month;
        case 3:
            return TPeriodStepKind::Quarter;
        case 12:
            return TPeriodStepKind::Year;
        default:
            return TPeriodStepKind::Other;
        }
    }
    switch (range.last - range.first + 1) {
    case 1:
        return TPeriodStepKind::Day;
    case 7:
        return TPeriodStepKind::Week;
    default:
        return TPeriodStepKind::Other;
    }
}

// Moves by the period's own length times direction. January 2024 stepped by 1 becomes February 1
// to 29, because the last day is looked up again for the new month. Days 10 to 16 stepped by -1
// become 3 to 9. A reversed range comes back in order.
TDayRange StepPeriod(TDayRange range, int direction) {
    if (range.first > range.last) std::swap(range.first, range.last);
    if (IsWholeMonths(range)) {
        const CivilDate first = CivilFromDays(range.first);
        const CivilDate last = CivilFromDays(range.last);
        const std::int64_t months = 12 * (last.year - first.year) + (last.month - first.month) + 1;
        std::int64_t startYear = first.year;
        int startMonth = first.month;
        std::int64_t endYear = last.year;
        int endMonth = last.month;
        MoveMonths(startYear, startMonth, direction * months);
        MoveMonths(endYear, endMonth, direction * months);
        return {Days(startYear, startMonth, 1), Days(endYear, endMonth, DaysInMonth(endYear, endMonth))};
    }
    const DayCount length = std::abs(range.last - range.first) + 1;
    return {range.first + direction * length, range.last + direction * length};
}

std::u16string PeriodCaption(TDayRange range, const std::array<std::u16string, 12>& monthNames,
                             const Settings::TFormatSettings& settings) {
    // The ends are passed on in the order given, without the swap StepPeriod makes.
    return FormatDateRangeWith(range.first, range.last, monthNames, settings);
}
