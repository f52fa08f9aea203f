// Dates typed as figures into a date field: the order of the user's pattern, parts left out taken
// from the shown date, and keys that can never make a date refused while they are typed.
#include "TypedDates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using TypedDates::DateOrder;

// Only the sequence of day, month and year counts. Separators and letter counts make no
// difference: "d MMM yy", with spaces and a month name, gives the same order as "dd.MM.yyyy".
TEST(TypedDates, TheOrderFollowsTheDatePattern) {
    EXPECT_EQ(TypedDates::OrderOfPattern(u"dd.MM.yyyy"), DateOrder::DayMonthYear);
    EXPECT_EQ(TypedDates::OrderOfPattern(u"MM/dd/yy"), DateOrder::MonthDayYear);
    EXPECT_EQ(TypedDates::OrderOfPattern(u"yyyy-MM-dd"), DateOrder::YearMonthDay);
    EXPECT_EQ(TypedDates::OrderOfPattern(u"d MMM yy"), DateOrder::DayMonthYear);
}

TEST(TypedDates, ReadsWhatWasTypedAndTakesTheRestFromTheShownDate) {
    // Supplies whatever is left out. With November 16, 2026 shown, "3" keeps month and year and
    // gives November 3, while "16.12." keeps only the year and gives December 16, 2026.
    const CivilDate shown{2026, 11, 16};
    struct Case {
        const char* name;
        std::u16string typed;
        DateOrder order;
        std::optional<CivilDate> read;
    };
    // Without marks the number of figures decides the split. Four are two parts (1612 is 16 and
    // 12), six add a short year (010127 is 01, 01, 27) and eight a whole one (29022028 is 29, 02,
    // 2028). Seven would leave three for the year, 202 in 1612202, so nothing is read.
    const Case cases[] = {
        {"day only", u"3", DateOrder::DayMonthYear, CivilDate{2026, 11, 3}},
        {"day and month", u"16.12.", DateOrder::DayMonthYear, CivilDate{2026, 12, 16}},
        {"two-figure year in the shown century", u"16.12.25", DateOrder::DayMonthYear,
         CivilDate{2025, 12, 16}},
        {"whole year", u"1.2.1999", DateOrder::DayMonthYear, CivilDate{1999, 2, 1}},
        {"any mark parts", u"16 12-2025", DateOrder::DayMonthYear, CivilDate{2025, 12, 16}},
        {"day and month without marks", u"1612", DateOrder::DayMonthYear, CivilDate{2026, 12, 16}},
        {"with a short year, without marks", u"010127", DateOrder::DayMonthYear, CivilDate{2027, 1, 1}},
        {"with a whole year, without marks", u"29022028", DateOrder::DayMonthYear, CivilDate{2028, 2, 29}},
        {"month first without marks", u"1216", DateOrder::MonthDayYear, CivilDate{2026, 12, 16}},
        {"year first without marks", u"20250131", DateOrder::YearMonthDay, CivilDate{2025, 1, 31}},
        {"a year of three figures without marks", u"1612202", DateOrder::DayMonthYear, std::nullopt},
        {"month first", u"12/16", DateOrder::MonthDayYear, CivilDate{2026, 12, 16}},
        {"month first with year", u"2/29/28", DateOrder::MonthDayYear, CivilDate{2028, 2, 29}},
        {"year first", u"2025-1-31", DateOrder::YearMonthDay, CivilDate{2025, 1, 31}},
        {"a day the shown month lacks, before its month", u"31", DateOrder::DayMonthYear, std::nullopt},
        {"the same day with its month", u"31.10", DateOrder::DayMonthYear, CivilDate{2026, 10, 31}},
        {"29 February of a common year", u"29.2.2027", DateOrder::DayMonthYear, std::nullopt},
        {"a year of three figures", u"16.12.202", DateOrder::DayMonthYear, std::nullopt},
        {"a year still being typed", u"2", DateOrder::YearMonthDay, std::nullopt},
        {"day zero", u"0", DateOrder::DayMonthYear, std::nullopt},
        {"month zero", u"5.0", DateOrder::DayMonthYear, std::nullopt},
        {"nothing typed", u"", DateOrder::DayMonthYear, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optionals, so a row with nullopt also fails when some date is read, not
        // just when the wrong one is.
        EXPECT_EQ(TypedDates::ReadTypedDate(c.typed, c.order, shown), c.read);
    }
}

// MayBecomeDate gets no shown date and judges the text as a beginning. "31.1" passes because 31.1,
// 31.10 and 31.12 are all dates. "30.2" fails because February never has 30 days and no month from
// 20 on exists. "29.2." passes because a leap year may still follow.
TEST(TypedDates, RefusesAKeyThatCanNeverMakeADate) {
    struct Case {
        std::u16string typed;
        DateOrder order;
        // True does not promise a date yet: "0" is possible here because 05 may follow, while
        // ReadTypedDate reads nothing from it.
        bool possible;
    };
    // A mark closes its part for good. "0" can still grow, but "0." has settled on day zero, and
    // "202." has settled on a year of three figures.
    const Case cases[] = {
        {u"0", DateOrder::DayMonthYear, true},
        {u"05", DateOrder::DayMonthYear, true},
        {u"3", DateOrder::DayMonthYear, true},
        {u"31.", DateOrder::DayMonthYear, true},
        {u"31.1", DateOrder::DayMonthYear, true},
        {u"30.2", DateOrder::DayMonthYear, false},
        {u"29.2.", DateOrder::DayMonthYear, true},
        {u"32", DateOrder::DayMonthYear, false},
        {u"0.", DateOrder::DayMonthYear, false},
        {u"00", DateOrder::DayMonthYear, false},
        {u"16.13", DateOrder::DayMonthYear, false},
        {u"123", DateOrder::DayMonthYear, true}, // on the way to "1231"
        {u"1613", DateOrder::DayMonthYear, false},
        {u"3102", DateOrder::DayMonthYear, false},
        {u"161220261", DateOrder::DayMonthYear, false},
        {u"1612.", DateOrder::DayMonthYear, false},
        {u"1231", DateOrder::MonthDayYear, true},
        {u"1312", DateOrder::MonthDayYear, false},
        {u"202513", DateOrder::YearMonthDay, false},
        {u"16.12.20265", DateOrder::DayMonthYear, false},
        {u"16.12.2026.", DateOrder::DayMonthYear, false},
        {u"16.12.202.", DateOrder::DayMonthYear, false},
        {u".16", DateOrder::DayMonthYear, false},
        {u"16.D", DateOrder::DayMonthYear, false},
        {u"13", DateOrder::MonthDayYear, false},
        {u"12/31", DateOrder::MonthDayYear, true},
        {u"2026", DateOrder::YearMonthDay, true},
        {u"202.", DateOrder::YearMonthDay, false},
    };
    for (const Case& c : cases) {
        // Copying each UTF-16 unit into a char keeps the text readable because the table holds
        // ASCII only. The typed text labels the row, so no name column is needed.
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        EXPECT_EQ(TypedDates::MayBecomeDate(c.typed, c.order), c.possible);
    }
}

} // namespace
