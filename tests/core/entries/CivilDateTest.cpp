// The one calendar: day counts and calendar dates, far into the past and the future.
#include <gtest/gtest.h>

#include <utility>

#include "CivilDate.h"

namespace {

TEST(CivilDateTest, DayCountsAndCalendarDatesAgree) {
    // Weekdays count from Monday as 0, so day 0, Thursday 1 January 1970, is 3.
    struct Case {
        std::int64_t year;
        int month, day;
        std::int64_t days;
        int weekday;
    };
    // Both signs of the count are covered: 30 December 1899 lies 25569 days before day 0, and year
    // -4713 reaches dates before year 1.
    const Case cases[] = {
        {1970, 1, 1, 0, 3},        {2000, 2, 29, 11016, 1},      {2024, 5, 17, 19860, 4},
        {1899, 12, 30, -25569, 5}, {2100, 3, 1, 47541, 0},       {2038, 1, 19, 24855, 1},
        {1, 1, 1, -719162, 0},     {-4713, 11, 24, -2440588, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days);
        EXPECT_EQ(CivilFromDays(c.days), (CivilDate{c.year, c.month, c.day}));
        EXPECT_EQ(WeekdayOfDays(c.days), c.weekday);
    }
    // The user interface's day number of 1 January 2024.
    EXPECT_EQ(DateTimeDaysFromDayCount(DaysFromCivil(2024, 1, 1)), 45292);
    // A century year is a leap year only when 400 divides it, hence 2000 but neither 1900 nor
    // 2100.
    for (const auto& [year, leap] :
         {std::pair{2024, true}, {2023, false}, {1900, false}, {2000, true}, {2100, false}})
        EXPECT_EQ(DaysInMonth(year, 2), leap ? 29 : 28) << year;
    // 997 is no multiple of 7, so the samples move through the weekdays while running from before
    // year 1 to past year 9999.
    for (std::int64_t day = -800000; day < 3000000; day += 997)
        ASSERT_EQ(DaysFromCivil(CivilFromDays(day).year, CivilFromDays(day).month, CivilFromDays(day).day),
                  day);
}

} // namespace
