/*
 * Checks a date held as a signed count of days from 1 January 1970. Calendar fields are turned
 * into a count and read back, impossible dates must throw, and further tests compare the DateTime
 * offset, weekday, week number and leap years with known values. The last test replaces today's
 * date, so it has to release it again before it ends.
 */
#include <gtest/gtest.h>

#include "ADate.h"

using tavix::ADate;

namespace {

struct YmdCase {
    int year, month, day; // month zero-based
    int32_t count;
};

TEST(ADate, FromYmdAndFieldsAgree) {
    // Days 24855 and 24856 lie on either side of the signed 32-bit seconds limit: 24856 * 86400 =
    // 2147558400, above 2147483647.
    const YmdCase cases[] = {
        {1970, 0, 1, 0},       {2000, 1, 29, 11016},    {2017, 0, 1, 17167},  {2018, 0, 1, 17532},
        {2012, 11, 31, 15705}, {2016, 11, 31, 17166},   {2038, 0, 19, 24855}, {2038, 0, 20, 24856},
        {2106, 1, 7, 49710},   {2100, 1, 28, 47540},    {2100, 2, 1, 47541},  {1969, 11, 31, -1},
        {2400, 1, 29, 157113}, {9999, 11, 31, 2932896},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month + 1 << "-" << c.day);
        const ADate d = ADate::FromYmd(static_cast<int16_t>(c.year), static_cast<int16_t>(c.month),
                                       static_cast<int16_t>(c.day));
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.Year(), c.year);
        EXPECT_EQ(d.Month(), c.month);
        EXPECT_EQ(d.Day(), c.day);
    }
}

TEST(ADate, ImpossibleDatesAreRefused) {
    // Months are zero-based, so {2000, 3, 31} means 31 April and month 12 is out of range. Year
    // 10000 is refused although 9999 converts above.
    const int cases[][3] = {{2001, 1, 29}, {2000, 12, 1}, {2000, -1, 1}, {2000, 3, 31}, {2100, 1, 29},
                            {0, 0, 1},     {10000, 0, 1}, {2000, 0, 0},  {2000, 0, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "/" << c[1] << "/" << c[2]);
        EXPECT_THROW(ADate::FromYmd(static_cast<int16_t>(c[0]), static_cast<int16_t>(c[1]),
                                    static_cast<int16_t>(c[2])),
                     tavix::EDateError);
    }
}

TEST(ADate, DateTimeConversions) {
    EXPECT_DOUBLE_EQ(ADate{0}.ToDateTime(), 25569.0);
    // The time of day is dropped: 25569.75 is 18:00 on day 0.
    EXPECT_EQ(ADate::FromDateTime(25569.75).count, 0);
    EXPECT_EQ(ADate::FromDateTime(25570.0).count, 1);
    EXPECT_EQ(ADate::FromDateTime(ADate{-20000}.ToDateTime()).count, -20000);
}

TEST(ADate, DayOfWeekAndWeekOfYear) {
    struct Case {
        int32_t count;
        int dayOfWeek;
        int week;
    };
    // 1 January is in week 0 and the number goes up on each later Monday. In 2012 the 1st was a
    // Sunday, so 2 January opened week 1 and 31 December, 52 weeks later, is in week 53.
    const Case cases[] = {
        {0, 3, 0},      // 1970-01-01, Thursday
        {17167, 6, 0},  // 2017-01-01, Sunday
        {17168, 0, 1},  // 2017-01-02, Monday starts week 1
        {17532, 0, 0},  // 2018-01-01, Monday
        {17538, 6, 0},  // 2018-01-07
        {17539, 0, 1},  // 2018-01-08
        {15705, 0, 53}, // 2012-12-31
        {17166, 5, 52}, // 2016-12-31
        {-1, 2, 52},    // 1969-12-31, before the epoch
        {49711, 0, 6},  // 2106-02-08, past the 32-bit seconds limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ADate{c.count}.DayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(ADate{c.count}.WeekOfYear(), c.week);
    }
}

TEST(ADate, GregorianLeapYears) {
    EXPECT_EQ(ADate::IsLeapYear(2000), 1);
    EXPECT_EQ(ADate::IsLeapYear(2001), 0);
    EXPECT_EQ(ADate::IsLeapYear(2024), 1);
    EXPECT_EQ(ADate::IsLeapYear(1900), 0);
    EXPECT_EQ(ADate::IsLeapYear(2100), 0);
    // Month ends agree with FromYmd: the day after 28 February 2100 is 1 March.
    EXPECT_EQ(ADate::DaysInMonth(2100, 1), 28);
}

TEST(ADate, TodayCanBeFixed) {
    tavix::SetFixedToday(ADate{20000});
    EXPECT_EQ(ADate::Today().count, 20000);
    // Without the release Today would still give 20000 and the next check would fail.
    tavix::ReleaseFixedToday();
    EXPECT_GT(ADate::Today().count, 20000); // the machine's clock is past 2024
}

} // namespace
