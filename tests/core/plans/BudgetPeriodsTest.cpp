// Budget periods: the period that holds a day for every interval, and the history and forecast
// laid out around today.
#include <gtest/gtest.h>

#include "BudgetPeriods.h"
#include "PlanTestKit.h"

namespace tavix {
namespace {

using testing::Ymd;

// Pins the period arithmetic with tables of hand-worked dates. FindBudgetPeriod turns a rule, a
// day and today into one period with both ends inclusive; LayOutBudgetPeriods builds a history
// that ends with today's period and a forecast that starts with it. The tests start from a rule
// made here, which leaves dates and accumulation at their defaults, and then set what the case
// needs. Today is passed in as a fixed day, so no result depends on the clock. The table rows give
// single answers, the day-by-day walk shows that neighbouring periods fit together, and the last
// test feeds extreme values.
BudgetPeriodRule Every(int32_t interval, int firstDayOfWeek = 0) {
    BudgetPeriodRule rule;
    rule.interval = interval;
    rule.firstDayOfWeek = firstDayOfWeek;
    return rule;
}

// A Thursday in a leap year: its week from Monday is 12-18 February and its month ends on the
// 29th. The expected dates and counts below are worked out from this day, so moving it means
// working them out again.
const ADate kToday = Ymd(2024, 2, 15);

TEST(BudgetPeriods, PeriodHoldingADay) {
    struct Case {
        const char* name;
        BudgetPeriodRule rule;
        ADate day;
        ADate first, last;
    };
    // With no interval the rule's own dates are the period. The row that uses this rule asks for a
    // day in 2030, well outside them, and still gets the whole range back.
    BudgetPeriodRule dated = Every(kBudgetIntervalNone);
    dated.hasStartDate = dated.hasEndDate = true;
    dated.startDate = Ymd(2023, 6, 1);
    dated.endDate = Ymd(2024, 5, 31);
    // First days of the week count from Monday as 0, so 6 is Sunday and 13 gives 13 % 7 = 6,
    // Sunday again. For 3 January 2024 the odd pair starts on 1 January, while the even pair
    // starts a week earlier, on 25 December, and so crosses the year end.
    const Case cases[] = {
        {"day", Every(kBudgetIntervalDay), Ymd(2024, 2, 29), Ymd(2024, 2, 29), Ymd(2024, 2, 29)},
        {"week from Monday, on a Wednesday", Every(kBudgetIntervalWeek, 0), Ymd(2024, 2, 14),
         Ymd(2024, 2, 12), Ymd(2024, 2, 18)},
        {"week from Monday, on its Monday", Every(kBudgetIntervalWeek, 0), Ymd(2024, 2, 12), Ymd(2024, 2, 12),
         Ymd(2024, 2, 18)},
        {"week from Sunday, on a Sunday", Every(kBudgetIntervalWeek, 6), Ymd(2024, 2, 18), Ymd(2024, 2, 18),
         Ymd(2024, 2, 24)},
        {"week from Sunday across a year end", Every(kBudgetIntervalWeek, 6), Ymd(2025, 1, 2),
         Ymd(2024, 12, 29), Ymd(2025, 1, 4)},
        {"week from a bad first day counts it modulo 7", Every(kBudgetIntervalWeek, 13), Ymd(2024, 2, 18),
         Ymd(2024, 2, 18), Ymd(2024, 2, 24)},
        {"month, leap February", Every(kBudgetIntervalMonth), Ymd(2024, 2, 15), Ymd(2024, 2, 1),
         Ymd(2024, 2, 29)},
        {"month, common February", Every(kBudgetIntervalMonth), Ymd(2023, 2, 28), Ymd(2023, 2, 1),
         Ymd(2023, 2, 28)},
        {"month, 2000 is leap", Every(kBudgetIntervalMonth), Ymd(2000, 2, 1), Ymd(2000, 2, 1),
         Ymd(2000, 2, 29)},
        {"month, 2100 is not", Every(kBudgetIntervalMonth), Ymd(2100, 2, 10), Ymd(2100, 2, 1),
         Ymd(2100, 2, 28)},
        {"month, last day of a 30-day month", Every(kBudgetIntervalMonth), Ymd(2024, 4, 30), Ymd(2024, 4, 1),
         Ymd(2024, 4, 30)},
        {"quarter, May", Every(kBudgetIntervalQuarter), Ymd(2024, 5, 15), Ymd(2024, 4, 1), Ymd(2024, 6, 30)},
        {"quarter, first day of January", Every(kBudgetIntervalQuarter), Ymd(2024, 1, 1), Ymd(2024, 1, 1),
         Ymd(2024, 3, 31)},
        {"quarter, New Year's Eve", Every(kBudgetIntervalQuarter), Ymd(2024, 12, 31), Ymd(2024, 10, 1),
         Ymd(2024, 12, 31)},
        {"year", Every(kBudgetIntervalYear), Ymd(2024, 7, 4), Ymd(2024, 1, 1), Ymd(2024, 12, 31)},
        // 2024 starts on a Monday, so its weeks 0, 2, ... open the "odd" pairs.
        {"two weeks odd, opening week", Every(kBudgetIntervalTwoWeeksOdd), Ymd(2024, 1, 3), Ymd(2024, 1, 1),
         Ymd(2024, 1, 14)},
        {"two weeks odd, closing week", Every(kBudgetIntervalTwoWeeksOdd), Ymd(2024, 1, 10), Ymd(2024, 1, 1),
         Ymd(2024, 1, 14)},
        {"two weeks even", Every(kBudgetIntervalTwoWeeksEven), Ymd(2024, 1, 3), Ymd(2023, 12, 25),
         Ymd(2024, 1, 7)},
        {"two weeks even from Sunday", Every(kBudgetIntervalTwoWeeksEven, 6), Ymd(2024, 1, 3),
         Ymd(2023, 12, 24), Ymd(2024, 1, 6)},
        {"none, whole date range", dated, Ymd(2030, 1, 1), Ymd(2023, 6, 1), Ymd(2024, 5, 31)},
        {"none without dates: day 0 to today", Every(kBudgetIntervalNone), Ymd(2020, 1, 1), ADate{0}, kToday},
        {"unknown interval as none", Every(9), Ymd(2020, 1, 1), ADate{0}, kToday},
        {"month outside the calendar is one day", Every(kBudgetIntervalMonth), ADate{INT32_MAX},
         ADate{INT32_MAX}, ADate{INT32_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Today shows up in the expected dates just where a rule has neither a usable interval nor
        // dates; there it closes the period that day 0 opens.
        const BudgetPeriod p = FindBudgetPeriod(c.rule, c.day, kToday);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.last, c.last);
    }
}

// Every day lies in its period, and the next day lies in the same period or in the one that starts
// right after it: periods tile, whatever the first day of the week, across month and year ends.
TEST(BudgetPeriods, PeriodsTileAcrossMonthAndYearEnds) {
    // The stretch crosses three year ends and holds 29 February 2020, so weeks and pairs of weeks
    // are followed through a leap year as well as common ones.
    const ADate from = Ymd(2019, 12, 1);
    const ADate to = Ymd(2022, 1, 31);
    // The loop counts through the interval constants as numbers, so they have to stay consecutive
    // from the day to the even two weeks. The rule without an interval is left out, as it has one
    // period and nothing to tile.
    for (int32_t interval = kBudgetIntervalDay; interval <= kBudgetIntervalTwoWeeksEven; ++interval) {
        for (int firstDayOfWeek = 0; firstDayOfWeek < 7; ++firstDayOfWeek) {
            SCOPED_TRACE(::testing::Message() << "interval " << interval << ", first day " << firstDayOfWeek);
            const BudgetPeriodRule rule = Every(interval, firstDayOfWeek);
            // This relies on the two kinds of two-week interval having the highest numbers in the
            // loop.
            const bool weekly = interval == kBudgetIntervalWeek || interval >= kBudgetIntervalTwoWeeksOdd;
            // Starting with the first day's own period sends the first pass into the branch for an
            // unchanged period, where it agrees with itself.
            BudgetPeriod previous = FindBudgetPeriod(rule, from, kToday);
            for (int32_t d = from.count; d <= to.count; ++d) {
                const BudgetPeriod p = FindBudgetPeriod(rule, ADate{d}, kToday);
                // These are assertions that end the test at once, because one wrong rule would
                // otherwise report a failure for hundreds of days.
                ASSERT_LE(p.first.count, d);
                ASSERT_GE(p.last.count, d);
                // A new first day must follow the old last day directly, which rules out gaps and
                // overlaps. With the same first day the last day must not move either, or two days
                // of one period would disagree about its length.
                if (p.first != previous.first) {
                    ASSERT_EQ(p.first.count, previous.last.count + 1) << "day " << d;
                } else {
                    ASSERT_EQ(p.last, previous.last) << "day " << d;
                }
                if (weekly) {
                    ASSERT_EQ(p.first.DayOfWeek(), firstDayOfWeek);
                    // Both ends belong to the period, so 7 days give a difference of 6 and 14 days
                    // one of 13.
                    ASSERT_EQ(p.last.count - p.first.count, interval == kBudgetIntervalWeek ? 6 : 13);
                }
                previous = p;
            }
        }
    }
}

// Today's period is counted in both lists. Without dates each list holds 30 periods: September
// 2021 to February 2024 behind, and February 2024 to July 2026 ahead.
TEST(BudgetPeriods, HistoryAndForecastAroundToday) {
    struct Case {
        const char* name;
        BudgetPeriodRule rule;
        size_t history, forecast;
        // The covered days follow the rule's own dates where it has them, even when these fall
        // inside a period; otherwise they are the outer ends of the lists.
        ADate coveredFrom, coveredTo;
        BudgetPeriod current;
    };
    // The depth is left at the rule's default, which the case expects to be 5: five earlier months
    // and the current one make 6, from September 2023.
    BudgetPeriodRule accumulating = Every(kBudgetIntervalMonth);
    accumulating.accumulate = true;
    BudgetPeriodRule accumulatingNone = Every(kBudgetIntervalNone);
    accumulatingNone.accumulate = true;
    accumulatingNone.historyDepth = 9;
    // A date replaces the usual 30 periods, also when it asks for more: 40 earlier days and today
    // make 41, and 15 to 29 February with all of March make 15 + 31 = 46.
    BudgetPeriodRule daysFromStart = Every(kBudgetIntervalDay);
    daysFromStart.hasStartDate = true;
    daysFromStart.startDate = Ymd(2024, 1, 6); // 40 days before today
    daysFromStart.hasEndDate = true;
    daysFromStart.endDate = Ymd(2024, 3, 31);
    // A month that a date cuts still counts as one period: November to February are 4, and
    // February to April are 3.
    BudgetPeriodRule midPeriodDates = Every(kBudgetIntervalMonth);
    midPeriodDates.hasStartDate = midPeriodDates.hasEndDate = true;
    midPeriodDates.startDate = Ymd(2023, 11, 20);
    midPeriodDates.endDate = Ymd(2024, 4, 10);
    BudgetPeriodRule single = Every(kBudgetIntervalNone);
    single.hasStartDate = single.hasEndDate = true;
    single.startDate = Ymd(2023, 6, 1);
    single.endDate = Ymd(2024, 5, 31);
    BudgetPeriodRule yearsAcrossEnds = Every(kBudgetIntervalYear);
    yearsAcrossEnds.hasStartDate = true;
    // One day of 2021 is enough to bring in that year, so 2021 to 2024 make 4 periods.
    yearsAcrossEnds.startDate = Ymd(2021, 12, 31);

    const BudgetPeriod february{Ymd(2024, 2, 1), Ymd(2024, 2, 29), true};
    const Case cases[] = {
        {"month without dates", Every(kBudgetIntervalMonth), 30, 30, Ymd(2021, 9, 1), Ymd(2026, 7, 31),
         february},
        {"accumulating, depth 5", accumulating, 6, 30, Ymd(2023, 9, 1), Ymd(2026, 7, 31), february},
        {"depth means nothing without an interval",
         accumulatingNone,
         1,
         1,
         ADate{0},
         kToday,
         {ADate{0}, kToday, true}},
        {"days back to the start date and on to the end date",
         daysFromStart,
         41,
         46,
         Ymd(2024, 1, 6),
         Ymd(2024, 3, 31),
         {kToday, kToday, true}},
        {"dates inside periods", midPeriodDates, 4, 3, Ymd(2023, 11, 20), Ymd(2024, 4, 10), february},
        {"one period for the date range",
         single,
         1,
         1,
         Ymd(2023, 6, 1),
         Ymd(2024, 5, 31),
         {Ymd(2023, 6, 1), Ymd(2024, 5, 31), true}},
        {"without dates: day 0 to today",
         Every(kBudgetIntervalNone),
         1,
         1,
         ADate{0},
         kToday,
         {ADate{0}, kToday, true}},
        {"unknown interval is not repeated", Every(-3), 1, 1, ADate{0}, kToday, {ADate{0}, kToday, true}},
        {"years from a New Year's Eve",
         yearsAcrossEnds,
         4,
         30,
         Ymd(2021, 12, 31),
         Ymd(2053, 12, 31),
         {Ymd(2024, 1, 1), Ymd(2024, 12, 31), true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BudgetPeriodList list = LayOutBudgetPeriods(c.rule, kToday);
        // The sizes are asserted first because back() and front() below need lists that are not
        // empty.
        ASSERT_EQ(list.history.size(), c.history);
        ASSERT_EQ(list.forecast.size(), c.forecast);
        EXPECT_EQ(list.history.back(), c.current);
        EXPECT_EQ(list.forecast.front(), c.current);
        EXPECT_EQ(list.coveredFrom, c.coveredFrom);
        EXPECT_EQ(list.coveredTo, c.coveredTo);
        if (c.rule.interval == kBudgetIntervalNone || c.rule.interval < 0) continue;
        for (size_t i = 1; i < list.history.size(); ++i)
            EXPECT_EQ(list.history[i].first.count, list.history[i - 1].last.count + 1);
        for (size_t i = 1; i < list.forecast.size(); ++i)
            EXPECT_EQ(list.forecast[i].first.count, list.forecast[i - 1].last.count + 1);
    }
}

TEST(BudgetPeriods, PeriodsOutsideTheDateRangeAreMarked) {
    BudgetPeriodRule rule = Every(kBudgetIntervalWeek);
    rule.hasStartDate = true;
    rule.startDate = Ymd(2024, 2, 26); // a Monday after today's week
    rule.hasEndDate = true;
    rule.endDate = Ymd(2024, 3, 6);
    const BudgetPeriodList list = LayOutBudgetPeriods(rule, kToday);
    // Today's period is kept although it ends before the start date, so the history still has its
    // one entry; the walk back adds nothing to it.
    ASSERT_EQ(list.history.size(), 1u);
    EXPECT_FALSE(list.history[0].inRange);
    ASSERT_EQ(list.forecast.size(), 4u);
    EXPECT_FALSE(list.forecast[0].inRange); // 12-18 February
    EXPECT_FALSE(list.forecast[1].inRange); // 19-25 February: ends the day before the start
    EXPECT_TRUE(list.forecast[2].inRange);
    EXPECT_TRUE(list.forecast[3].inRange); // 4-10 March holds the end date
    // The covered stretch starts at the rule's date and not at 12 February, where the first listed
    // period starts.
    EXPECT_EQ(list.coveredFrom, Ymd(2024, 2, 26));
    EXPECT_EQ(list.coveredTo, Ymd(2024, 3, 6));
}

// Dates and depths from a damaged file neither overflow nor grow the lists without bound.
TEST(BudgetPeriods, DamagedValuesStayBounded) {
    // The current period comes on top of the depth, and INT32_MAX + 1 does not fit in 32 bits. The
    // expected size is the cap itself, so the current period counts towards it.
    BudgetPeriodRule deep = Every(kBudgetIntervalDay);
    deep.accumulate = true;
    deep.historyDepth = INT32_MAX;
    EXPECT_EQ(LayOutBudgetPeriods(deep, kToday).history.size(), static_cast<size_t>(kMaxBudgetPeriods));

    // From February 2024 back to January of year 1 the walk takes 2023 * 12 + 2 = 24278 months,
    // and it must end there although the start date lies far earlier.
    BudgetPeriodRule farStart = Every(kBudgetIntervalMonth);
    farStart.hasStartDate = true;
    farStart.startDate = ADate{INT32_MIN};
    farStart.hasEndDate = true;
    farStart.endDate = ADate{INT32_MAX};
    const BudgetPeriodList far = LayOutBudgetPeriods(farStart, kToday);
    EXPECT_EQ(far.history.front().first, Ymd(1, 1, 1)) << "the walk stops where the calendar does";
    EXPECT_EQ(far.forecast.back().last, Ymd(9999, 12, 31));
    // The covered start keeps the rule's raw date, even though no listed period reaches back that
    // far.
    EXPECT_EQ(far.coveredFrom, ADate{INT32_MIN});

    // One period spans the whole range here; its length in days would not fit in 32 bits.
    BudgetPeriodRule extremeNone = Every(kBudgetIntervalNone);
    extremeNone.hasStartDate = extremeNone.hasEndDate = true;
    extremeNone.startDate = ADate{INT32_MIN};
    extremeNone.endDate = ADate{INT32_MAX};
    const BudgetPeriodList none = LayOutBudgetPeriods(extremeNone, kToday);
    EXPECT_EQ(none.history.size(), 1u);
    EXPECT_EQ(none.forecast.size(), 1u);
}

} // namespace
} // namespace tavix
