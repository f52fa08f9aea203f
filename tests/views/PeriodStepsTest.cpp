// The period selector's arithmetic: the interval around a day, stepping, and captions.

#include "PeriodSteps.h"

#include <gtest/gtest.h>

namespace {

// Builds a day count from a civil date, so the tables below read as dates while ranges are
// compared as plain day numbers. The cast brings the result of DaysFromCivil to the type that
// TDayRange is filled with.
DayCount D(int year, int month, int day) {
    return static_cast<DayCount>(DaysFromCivil(year, month, day));
}

// Each row gives a day and the whole interval that must contain it. The day may be the first, the
// last or in the middle, so the result must depend on the interval and not on where in it the day
// falls.
TEST(PeriodSteps, IntervalAroundADay) {
    const struct {
        const char* name;
        TPeriodInterval interval;
        DayCount today;
        // Counts from Monday as 0, so 3 is Thursday and 6 is Sunday. With 3, Wednesday 12 June
        // 2024 is the last day of its week: the latest Thursday is six days back, giving 6 to 12
        // June. The day, month, quarter and year rows all pass 0.
        int firstDayOfWeek;
        // Both ends are inclusive: a single day has equal ends, and a week ends six days after it
        // starts.
        TDayRange expected;
    } cases[] = {
        {"day", TPeriodInterval::Day, D(2024, 6, 12), 0, {D(2024, 6, 12), D(2024, 6, 12)}},
        {"week from Monday, on a Monday",
         TPeriodInterval::Week,
         D(2024, 6, 10),
         0,
         {D(2024, 6, 10), D(2024, 6, 16)}},
        {"week from Monday, on a Sunday",
         TPeriodInterval::Week,
         D(2024, 6, 16),
         0,
         {D(2024, 6, 10), D(2024, 6, 16)}},
        {"week from Sunday, on a Sunday",
         TPeriodInterval::Week,
         D(2024, 6, 16),
         6,
         {D(2024, 6, 16), D(2024, 6, 22)}},
        {"week from Sunday, on a Wednesday",
         TPeriodInterval::Week,
         D(2024, 6, 12),
         6,
         {D(2024, 6, 9), D(2024, 6, 15)}},
        {"week from Thursday, on a Wednesday",
         TPeriodInterval::Week,
         D(2024, 6, 12),
         3,
         {D(2024, 6, 6), D(2024, 6, 12)}},
        {"week across a year", TPeriodInterval::Week, D(2025, 1, 1), 0, {D(2024, 12, 30), D(2025, 1, 5)}},
        {"month of a leap February",
         TPeriodInterval::Month,
         D(2008, 2, 10),
         0,
         {D(2008, 2, 1), D(2008, 2, 29)}},
        {"month of a common February",
         TPeriodInterval::Month,
         D(2009, 2, 28),
         0,
         {D(2009, 2, 1), D(2009, 2, 28)}},
        {"quarter in November",
         TPeriodInterval::Quarter,
         D(2007, 11, 15),
         0,
         {D(2007, 10, 1), D(2007, 12, 31)}},
        {"quarter on its first day",
         TPeriodInterval::Quarter,
         D(2007, 4, 1),
         0,
         {D(2007, 4, 1), D(2007, 6, 30)}},
        {"year", TPeriodInterval::Year, D(2007, 7, 7), 0, {D(2007, 1, 1), D(2007, 12, 31)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntervalContaining(c.interval, c.today, c.firstDayOfWeek), c.expected);
    }
}

// A range made of whole calendar months moves by its number of months; any other range moves by
// its length in days. November 2007 to January 2008 is three months, so one step back gives August
// to October. 31 January to 29 February 2008 starts on no first of a month, so it counts as 30
// days and moves on to 1 to 30 March.
TEST(PeriodSteps, StepsByMonthsOrByDays) {
    const struct {
        const char* name;
        TDayRange range;
        int direction;
        // The stepped range adjoins the old one with no gap or overlap. A reversed range is put in
        // order first: 20 to 10 March becomes 10 to 20, eleven days, and steps forward to 21 to 31
        // March.
        TDayRange expected;
    } cases[] = {
        {"leap February back", {D(2008, 2, 1), D(2008, 2, 29)}, -1, {D(2008, 1, 1), D(2008, 1, 31)}},
        {"leap February forward", {D(2008, 2, 1), D(2008, 2, 29)}, +1, {D(2008, 3, 1), D(2008, 3, 31)}},
        {"January into a common February",
         {D(2009, 1, 1), D(2009, 1, 31)},
         +1,
         {D(2009, 2, 1), D(2009, 2, 28)}},
        {"December into January", {D(2007, 12, 1), D(2007, 12, 31)}, +1, {D(2008, 1, 1), D(2008, 1, 31)}},
        {"January into December", {D(2008, 1, 1), D(2008, 1, 31)}, -1, {D(2007, 12, 1), D(2007, 12, 31)}},
        {"quarter forward", {D(2007, 10, 1), D(2007, 12, 31)}, +1, {D(2008, 1, 1), D(2008, 3, 31)}},
        // The new end is the last day of its month, however long the old end's month was.
        {"quarter back from the third", {D(2007, 7, 1), D(2007, 9, 30)}, -1, {D(2007, 4, 1), D(2007, 6, 30)}},
        {"February and March forward", {D(2007, 2, 1), D(2007, 3, 31)}, +1, {D(2007, 4, 1), D(2007, 5, 31)}},
        {"leap February and March back",
         {D(2008, 2, 1), D(2008, 3, 31)},
         -1,
         {D(2007, 12, 1), D(2008, 1, 31)}},
        {"year back", {D(2007, 1, 1), D(2007, 12, 31)}, -1, {D(2006, 1, 1), D(2006, 12, 31)}},
        {"three whole months back", {D(2007, 11, 1), D(2008, 1, 31)}, -1, {D(2007, 8, 1), D(2007, 10, 31)}},
        {"eleven days forward", {D(2007, 3, 10), D(2007, 3, 20)}, +1, {D(2007, 3, 21), D(2007, 3, 31)}},
        {"a week back", {D(2024, 6, 10), D(2024, 6, 16)}, -1, {D(2024, 6, 3), D(2024, 6, 9)}},
        {"a day forward", {D(2024, 6, 30), D(2024, 6, 30)}, +1, {D(2024, 7, 1), D(2024, 7, 1)}},
        {"month end to month end is days",
         {D(2008, 1, 31), D(2008, 2, 29)},
         +1,
         {D(2008, 3, 1), D(2008, 3, 30)}},
        {"reversed range", {D(2007, 3, 20), D(2007, 3, 10)}, +1, {D(2007, 3, 21), D(2007, 3, 31)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepPeriod(c.range, c.direction), c.expected);
    }
}

// The kind comes from the length, not from calendar alignment: seven days from a Wednesday are a
// week, and twelve whole months from July are a year. Month kinds need a first of the month at the
// start and a month's last day at the end, so 2 to 30 June is Other.
TEST(PeriodSteps, StepKindFollowsTheRange) {
    const struct {
        const char* name;
        TDayRange range;
        TPeriodStepKind expected;
    } cases[] = {
        {"one day", {D(2024, 6, 12), D(2024, 6, 12)}, TPeriodStepKind::Day},
        {"seven days from a Wednesday", {D(2024, 6, 12), D(2024, 6, 18)}, TPeriodStepKind::Week},
        {"February of a leap year", {D(2024, 2, 1), D(2024, 2, 29)}, TPeriodStepKind::Month},
        {"a month given backwards", {D(2024, 6, 30), D(2024, 6, 1)}, TPeriodStepKind::Month},
        {"three months across a year's end", {D(2024, 11, 1), D(2025, 1, 31)}, TPeriodStepKind::Quarter},
        {"a calendar year", {D(2024, 1, 1), D(2024, 12, 31)}, TPeriodStepKind::Year},
        {"twelve months from July", {D(2024, 7, 1), D(2025, 6, 30)}, TPeriodStepKind::Year},
        {"two months", {D(2024, 3, 1), D(2024, 4, 30)}, TPeriodStepKind::Other},
        {"ten days", {D(2024, 6, 3), D(2024, 6, 12)}, TPeriodStepKind::Other},
        {"a month less a day", {D(2024, 6, 2), D(2024, 6, 30)}, TPeriodStepKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepKindOf(c.range), c.expected) << c.name;
}

// Captions are stricter than step kinds: November to January steps as a quarter but is no calendar
// quarter, so it is captioned by its two dates. July to September 2007 becomes Q3 2007.
TEST(PeriodSteps, CaptionsOfRanges) {
    Settings::TFormatSettings formats;
    // Set here because the expected date pairs are spelled with it; the one-day caption writes the
    // month's name instead.
    formats.ShortDatePattern = u"MM/dd/yyyy";
    const struct {
        const char* name;
        TDayRange range;
        std::u16string caption;
    } cases[] = {
        {"day", {D(2007, 9, 5), D(2007, 9, 5)}, u"September 5, 2007"},
        {"month", {D(2007, 9, 1), D(2007, 9, 30)}, u"September 2007"},
        {"quarter", {D(2007, 7, 1), D(2007, 9, 30)}, u"Q3 2007"},
        {"year", {D(2007, 1, 1), D(2007, 12, 31)}, u"2007"},
        {"week", {D(2024, 6, 10), D(2024, 6, 16)}, u"06/10/2024 - 06/16/2024"},
        {"three months over a new year", {D(2007, 11, 1), D(2008, 1, 31)}, u"11/01/2007 - 01/31/2008"},
        {"two months are no quarter", {D(2007, 7, 1), D(2007, 8, 31)}, u"07/01/2007 - 08/31/2007"},
        {"reversed", {D(2007, 9, 30), D(2007, 9, 1)}, u"September 2007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeriodCaption(c.range, formats.LongMonthNames, formats), c.caption);
    }
}

} // namespace
