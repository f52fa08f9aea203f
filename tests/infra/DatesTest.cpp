/*
 * Checks how dates are written and read by pattern, how periods are captioned, and how the clock
 * and the version are reported. The DatePatternTest cases hand over the pattern, names, separators
 * and current day as arguments, so they do not depend on settings. The SettingsTest cases cover
 * the functions that take these from the store and the clock, which the fixture holds at 17 May
 * 2024. Text that cannot be read as a date gives nullopt, not a substitute day.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Clock.h"
#include "DatePatterns.h"
#include "InfraTestSupport.h"
#include "TextEncoding.h"
#include "Utils.h"

namespace {

using Settings::TFormatSettings;

TEST(DatePatternTest, FormatsPatterns) {
    TFormatSettings formats;
    // A separator other than "/" makes the replacement visible: "dd/MM/yyyy" gives "05-01-2024",
    // while points and underscores in a pattern are copied as they stand.
    formats.DateSeparator = u'-';
    struct Case {
        const char16_t* pattern;
        DayCount date;
        const char16_t* text;
    };
    // The number of letters picks the form: "d" gives 5, "dd" 05, "ddd" Sun and "dddd" Friday.
    // "yy" keeps the last two digits, so 2005 gives "05", and "yyyy" pads 123 to "0123". Since "m"
    // means the month in either case, it cannot stand for minutes.
    const Case cases[] = {
        {u"dd/MM/yyyy", Ymd(2024, 1, 5), u"05-01-2024"},
        {u"d.M.yy", Ymd(2024, 1, 5), u"5.1.24"},
        {u"yyyy_MM_dd_", Ymd(2024, 5, 17), u"2024_05_17_"},
        {u"d-MMM-yyyy", Ymd(2024, 9, 30), u"30-Sep-2024"},
        {u"dddd, MMMM d", Ymd(2024, 5, 17), u"Friday, May 17"},
        {u"ddd dd", Ymd(2024, 5, 19), u"Sun 19"},
        {u"dd.mm.YYYY", Ymd(2009, 12, 31), u"31.12.2009"}, // letters in either case
        {u"yy", Ymd(2005, 1, 1), u"05"},
        {u"yyyy", Ymd(123, 1, 1), u"0123"},
        {u"d 'de' MMMM", Ymd(2024, 3, 1), u"1 de March"}, // quoted text stands as written
        {u"hh:nn d", Ymd(2024, 3, 1), u"hh:nn 1"},        // other letters are copied
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.pattern));
        EXPECT_EQ(FormatDateWith(c.date, c.pattern, formats), c.text);
    }
}

TEST(DatePatternTest, ParsesPatterns) {
    TFormatSettings formats;
    // Only this name differs from the defaults. That "Januar" is read shows that month names come
    // from the formats passed in.
    formats.LongMonthNames[0] = u"Januar";
    const DayCount today = Ymd(2024, 5, 17);
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        std::optional<DayCount> date;
    };
    // With today in 2024, two-digit years fall between 1974 and 2073: 73 lies 49 years ahead and
    // is taken, while 74 would lie 50 ahead and goes back to 1974. "sept" is neither the short
    // name nor a full one, so the beginning of a name is enough. A time after the date is ignored,
    // but another word there ("noon") refuses the text, and so do digits without separators.
    const Case cases[] = {
        {u"05.01.2024", u"dd/MM/yy", Ymd(2024, 1, 5)}, // every other character is the separator
        {u"01/05/2024", u"MM/dd/yyyy", Ymd(2024, 1, 5)},
        {u"2024-01-05", u"yyyy-MM-dd", Ymd(2024, 1, 5)},
        {u" 5 / 1 / 24 ", u"d/M/yy", Ymd(2024, 1, 5)},
        {u"5/1/73", u"d/M/yy", Ymd(2073, 1, 5)}, // fifty years either side of today
        {u"5/1/74", u"d/M/yy", Ymd(1974, 1, 5)},
        {u"5/1/0024", u"d/M/yy", Ymd(24, 1, 5)},  // four digits are taken as written
        {u"5.1", u"dd.MM.yyyy", Ymd(2024, 1, 5)}, // no year: this year
        {u"05.01.2024 13:45", u"dd.MM.yyyy", Ymd(2024, 1, 5)},
        {u"2024-01-05T13:45:00", u"yyyy-MM-dd", Ymd(2024, 1, 5)},
        {u"29.02.2024", u"dd.MM.yyyy", Ymd(2024, 2, 29)},
        {u"5-Jan-2024", u"d-MMM-yyyy", Ymd(2024, 1, 5)},
        {u"Januar 5, 2024", u"MMMM d, yyyy", Ymd(2024, 1, 5)},
        {u"5 sept 2024", u"d MMM yyyy", Ymd(2024, 9, 5)},
        {u"2024 Dec 24", u"yyyy MMM dd", Ymd(2024, 12, 24)},
        {u"05.01.2024", u"d-MMM-yyyy", Ymd(2024, 1, 5)}, // no month name: numbers in the pattern's order
        {u"29.02.2023", u"dd.MM.yyyy", std::nullopt},    // not a day of that year
        {u"31/04/2024", u"dd/MM/yyyy", std::nullopt},
        {u"13/13/2024", u"dd/MM/yyyy", std::nullopt},
        {u"0/1/2024", u"dd/MM/yyyy", std::nullopt},
        {u"", u"dd/MM/yyyy", std::nullopt},
        {u"tomorrow", u"dd/MM/yyyy", std::nullopt},
        {u"20240105", u"yyyyMMdd", std::nullopt},
        {u"5/1/2024 noon", u"dd/MM/yyyy", std::nullopt},
        {u"99999999999/1/1", u"dd/MM/yyyy", std::nullopt},
        {u"5 Foo 2024", u"d MMM yyyy", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text) + " as " + Utf16ToUtf8(c.pattern));
        EXPECT_EQ(ParseDateWith(c.text, c.pattern, formats, today), c.date);
    }
}

TEST(DatePatternTest, CaptionsOfPeriods) {
    // The names are passed apart from the formats: day and month captions use this array, while a
    // range that needs two dates is written with the ShortDatePattern.
    const std::array<std::u16string, 12> months{u"Jan.", u"Feb.", u"Mar.", u"Apr.", u"May",  u"Jun.",
                                                u"Jul.", u"Aug.", u"Sep.", u"Oct.", u"Nov.", u"Dec."};
    TFormatSettings formats;
    formats.ShortDatePattern = u"dd.MM.yyyy";
    struct Case {
        DayCount from, to;
        const char16_t* caption;
    };
    // A single day, a whole month, a calendar quarter and a whole year have their own captions;
    // other ranges show both dates. The month's real length counts: 1 to 28 February is a month in
    // 2023 but not in 2024. A quarter must start in January, April, July or October, so February
    // to April is none. Bounds in reverse order are swapped first, and two full years are again a
    // plain range.
    const Case cases[] = {
        {Ymd(2024, 1, 5), Ymd(2024, 1, 5), u"5. Jan. 2024"},
        {Ymd(2024, 3, 1), Ymd(2024, 3, 31), u"Mar. 2024"},
        {Ymd(2024, 2, 1), Ymd(2024, 2, 29), u"Feb. 2024"},
        {Ymd(2023, 2, 1), Ymd(2023, 2, 28), u"Feb. 2023"},
        {Ymd(2024, 2, 1), Ymd(2024, 2, 28), u"01.02.2024 - 28.02.2024"},
        {Ymd(2024, 4, 1), Ymd(2024, 6, 30), u"Q2 2024"},
        {Ymd(2024, 10, 1), Ymd(2024, 12, 31), u"Q4 2024"},
        {Ymd(2024, 4, 1), Ymd(2024, 5, 31), u"01.04.2024 - 31.05.2024"},
        {Ymd(2024, 2, 1), Ymd(2024, 4, 30), u"01.02.2024 - 30.04.2024"}, // three months, but no quarter
        {Ymd(2024, 1, 1), Ymd(2024, 12, 31), u"2024"},
        {Ymd(2024, 12, 31), Ymd(2024, 1, 1), u"2024"},
        {Ymd(2023, 12, 1), Ymd(2024, 1, 31), u"01.12.2023 - 31.01.2024"},
        {Ymd(2023, 1, 1), Ymd(2024, 12, 31), u"01.01.2023 - 31.12.2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.caption));
        EXPECT_EQ(FormatDateRangeWith(c.from, c.to, months, formats), c.caption);
    }
}

// A day's caption, and the caption of a day's row in the lists, name the month in the order the user
// reads his dates in, never a German month name in an English order ("Dezember 17, 2026",
// "Dezember, 17").
TEST(DatePatternTest, ADaysCaptionFollowsTheOrderOfTheShortDatePattern) {
    const std::array<std::u16string, 12> german{u"Januar",    u"Februar", u"März",     u"April",
                                                u"Mai",       u"Juni",    u"Juli",     u"August",
                                                u"September", u"Oktober", u"November", u"Dezember"};
    const std::array<std::u16string, 12> english{u"January",   u"February", u"March",    u"April",
                                                 u"May",       u"June",     u"July",     u"August",
                                                 u"September", u"October",  u"November", u"December"};
    struct Case {
        const char16_t* pattern;
        char16_t separator; // the settings' date separator, which "/" in a pattern stands for
        const std::array<std::u16string, 12>* months;
        const char16_t* caption;
        const char16_t* dayRow;
    };
    // The month comes first only where the pattern starts with it; "yyyy-MM-dd" still puts the day
    // in front. The order follows the pattern and not the language of the names, as the German row
    // with "M/d/yyyy" shows. The pattern "dd/MM/yy" gives a point after the day where "/" stands
    // for "." and none where it stands for itself.
    const Case cases[] = {
        {u"dd.MM.yyyy", u'.', &german, u"17. Dezember 2026", u"17. Dezember"},
        {u"d.M.yy", u'.', &german, u"17. Dezember 2026", u"17. Dezember"},
        {u"dd/MM/yy", u'.', &german, u"17. Dezember 2026", u"17. Dezember"},
        {u"MM/dd/yy", u'/', &english, u"December 17, 2026", u"December, 17"},
        {u"M/d/yyyy", u'/', &german, u"Dezember 17, 2026", u"Dezember, 17"},
        {u"dd/MM/yy", u'/', &english, u"17 December 2026", u"17 December"},
        {u"d-MMM-yyyy", u'/', &english, u"17 December 2026", u"17 December"},
        {u"yyyy-MM-dd", u'/', &english, u"17 December 2026", u"17 December"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.pattern));
        TFormatSettings formats;
        formats.ShortDatePattern = c.pattern;
        formats.DateSeparator = c.separator;
        EXPECT_EQ(FormatDateRangeWith(Ymd(2026, 12, 17), Ymd(2026, 12, 17), *c.months, formats), c.caption);
        // Only the single day changes its order; a month stays "Dezember 2026".
        EXPECT_EQ(FormatDateRangeWith(Ymd(2026, 12, 1), Ymd(2026, 12, 31), *c.months, formats),
                  (*c.months)[11] + u" 2026");
        // Gets the month's name ready made and takes only the order and the point from the
        // formats. There is no year here, so the comma of the month-first form moves between month
        // and day.
        EXPECT_EQ(DayMonthCaption(17, (*c.months)[11], formats), c.dayRow);
    }
}

TEST(DatePatternTest, TheDayAndMonthOfAPatternLeaveOutTheYearAndItsSeparator) {
    // A year in front takes the separator after it along, so "yyyy. MM. dd." loses the point and
    // the blank, and a year at the end takes the one before it. In the middle one separator must
    // stay: "dd.yyyy.MM" gives "dd.MM", not "ddMM" or "dd..MM". A pattern without a year is
    // unchanged.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"dd.MM.yyyy", u"dd.MM"}, {u"MM/dd/yy", u"MM/dd"},        {u"yyyy-MM-dd", u"MM-dd"},
        {u"d-MMM-yyyy", u"d-MMM"}, {u"yyyy. MM. dd.", u"MM. dd."}, {u"dd.yyyy.MM", u"dd.MM"},
        {u"dd.MM", u"dd.MM"},      {u"yyyyMMdd", u"MMdd"},
    };
    for (const auto& [pattern, dayMonth] : cases) {
        SCOPED_TRACE(Utf16ToUtf8(pattern));
        EXPECT_EQ(DayMonthPattern(pattern), dayMonth);
    }
}

TEST_F(SettingsTest, DateFunctionsUseTheStoreAndTheClock) {
    // Sets the short pattern but not the date separator: "/" is still written as "/" below,
    // although this pattern uses points.
    Store().SetNumberFormats(u"dd.MM.yyyy", u',', u'.');
    EXPECT_EQ(FormatDateWithPattern(today, u"yyyy-MM-dd"), u"2024-05-17");
    EXPECT_EQ(FormatDateWithPattern(today, u"dd/MM/yyyy"), u"17/05/2024");
    // The missing year is taken from the fixed clock, so the result is the same in whichever year
    // the test runs.
    EXPECT_EQ(ParseDateWithPattern(u"3.4", u"dd.MM.yyyy"), Ymd(2024, 4, 3));
    EXPECT_EQ(ParseDateWithPattern(u"not a date", u"dd.MM.yyyy"), std::nullopt);
    // Empty names are enough, because 2 to 9 January is neither a single day nor a whole period
    // and is written as two dates.
    const std::array<std::u16string, 12> months{};
    EXPECT_EQ(FormatDateRange(Ymd(2024, 1, 2), Ymd(2024, 1, 9), months), u"02.01.2024 - 09.01.2024");
}

// A fixed day reads as its midnight, so a printed page's date and time come from the fixed clock;
// the system clock gives the day Today() gives.
TEST_F(SettingsTest, NowReadsTheSameClockAsToday) {
    const ClockReading fixed = Now();
    EXPECT_EQ(fixed.day, today);
    EXPECT_EQ(fixed.secondsOfDay, 0);
    // An empty function takes the fixed day away, so Now() and Today() both read the system clock
    // from here on.
    SetTodayFunction({});
    const ClockReading system = Now();
    EXPECT_GE(system.secondsOfDay, 0);
    EXPECT_LT(system.secondsOfDay, 86400);
    EXPECT_LE(std::abs(system.day - Today()), 1); // midnight may pass between the two
}

TEST(VersionTest, ShortAndFullVersionTexts) {
    EXPECT_EQ(VersionText({2, 1, 0, 7}, false), u"2.1");
    EXPECT_EQ(VersionText({2, 1, 0, 7}, true), u"2.1.0.7");
    // The program's own version is 1.0. Only the start of its full text is compared, so a change
    // in the third or fourth number leaves this test passing.
    EXPECT_EQ(GetVersionText(false), u"1.0");
    EXPECT_EQ(GetVersionText(true).substr(0, 4), u"1.0.");
}

} // namespace
