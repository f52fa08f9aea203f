#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ImportTestSupport.h"
#include "StatementValues.h"

using namespace ExportUtils;
using namespace importtest;

namespace {

// An amount as a bank writes it, the decimal mark it is read with and what it reads as.
struct AmountCase {
    const char* text; // UTF-8
    char16_t decimal;
    std::optional<double> value; // nullopt: no plain amount with this decimal mark
};

// Each amount read, and parsed as the import books it: 0 where it does not read.
void ExpectAmounts(std::span<const AmountCase> cases) {
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + static_cast<char>(c.decimal));
        EXPECT_EQ(ReadStatementAmount(U(c.text), c.decimal), c.value);
        EXPECT_DOUBLE_EQ(ParseStatementAmount(U(c.text), c.decimal), c.value.value_or(0));
    }
}

} // namespace

TEST(StatementAmountTest, ReadsThePlainAmountsBanksWriteAndNothingElse) {
    const std::string huge(400, '9');
    const AmountCase cases[] = {
        {"1,234.56", u'.', 1234.56},
        {"1.234,56", u',', 1234.56},
        {"-12.50", u'.', -12.5},
        {"12.50-", u'.', -12.5},
        {"(12.00)", u'.', -12},
        // The same as German and French banks write them.
        {"(12,00)", u',', -12},
        {"12,00-", u',', -12},
        {"(1.234,56)", u',', -1234.56},
        {"1.234,56-", u',', -1234.56},
        {"1 234,56-", u',', -1234.56},
        {"$ (1,000.25)", u'.', -1000.25},
        {"-$12", u'.', -12},
        {"12,50 €", u',', 12.5},
        {"EUR 7,25", u',', 7.25},
        {"1'234.50", u'.', 1234.5},
        {"12 345,67", u',', 12345.67},
        {"1,23,456.78", u'.', 123456.78}, // lakh grouping
        {"+00000000000115.8331", u'.', 115.8331},
        {"-00000000001500.0000", u'.', -1500},
        {"$120", u'.', 120},
        {".5", u'.', 0.5},
        {"0.00", u'.', 0},
        // Money in and out as British and card statements mark it; one sign only.
        {"45.99 DR", u'.', -45.99},
        {"1,234.56 CR", u'.', 1234.56},
        {"12.00cr", u'.', 12},
        {"\xc2\xa3"
         "45.99 Dr",
         u'.', -45.99},
        {"45,99 DR", u',', -45.99},
        {"-45.99 DR", u'.', std::nullopt},
        {"45.99- CR", u'.', std::nullopt},
        {"(45.99) CR", u'.', std::nullopt},
        {"45.99 DR CR", u'.', std::nullopt},
        {"45.99 XDR", u'.', 45.99}, // a currency's code, not the mark
        {"DR", u'.', std::nullopt},
        // Soll and Haben as German banks mark them after the amount.
        {"12,50 S", u',', -12.5},
        {"1.234,56 H", u',', 1234.56},
        {"12,50 h", u',', 12.5},
        {"-12,50 S", u',', std::nullopt},
        {"12,50 S H", u',', std::nullopt},
        {"12,50S", u',', std::nullopt},
        {"12,50 X", u',', std::nullopt},
        {" S", u',', std::nullopt},
        // Dashes in place of the cents are no minus: once -12 and -1234.
        {"12,-", u',', 12},
        {"1.234,--", u',', 1234},
        {"12,- €", u',', 12},
        {"-12,-", u',', -12},
        {"(12.-)", u'.', -12},
        {"12.-", u'.', 12},
        {"12.-", u',', std::nullopt}, // the point is no decimal mark here
        {",-", u',', std::nullopt},
        // A decimal comma read with the point: once 1.25, 3.46 and 435.00 without a word.
        {"1.250,00", u'.', std::nullopt},
        {"3.456,78", u'.', std::nullopt},
        {"4,35", u'.', std::nullopt},
        {"7,25", u'.', std::nullopt},
        {"1.234.56", u'.', std::nullopt},
        {"1.234.56", u',', std::nullopt},
        {"12abc34", u'.', std::nullopt},
        // Once read as their digits only: 1308, -1309, 12, 10.
        {"1e308", u'.', std::nullopt},
        {"-1e309", u'.', std::nullopt},
        {"1-2", u'.', std::nullopt},
        {"0x10", u'.', std::nullopt},
        {"NaN", u'.', std::nullopt},
        {"inf", u'.', std::nullopt},
        {"--12", u'.', std::nullopt},
        {"-(12)", u'.', std::nullopt},
        {"(12", u'.', std::nullopt},
        {"1,,234", u'.', std::nullopt},
        {huge.c_str(), u'.', std::nullopt}, // beyond a double
        {"", u'.', std::nullopt},
        {"n/a", u'.', std::nullopt},
        {"-", u'.', std::nullopt},
    };
    ExpectAmounts(cases);
}

TEST(StatementAmountTest, TheDecimalMarkIsSuggestedByTheCellsThatReadOnlyOneWay) {
    struct Case {
        const char* name;
        std::vector<std::u16string_view> cells;
        char16_t decimal;
    };
    const Case cases[] = {
        {"decimal commas", {u"01.02.2024", u"Rent", u"-1.250,00", u"3.456,78", u"4,35", u"1.234"}, u','},
        {"decimal points", {u"2024-02-01", u"-1,250.00", u"12.50", u"1,234"}, u'.'},
        {"nothing tells", {u"Date", u"12", u"1.234", u"text"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SuggestDecimalMark(c.cells), c.decimal);
    }
}

namespace {

// A date as a bank writes it, the pattern the import offers and the day it reads as.
struct DateCase {
    const char* text; // UTF-8
    const char16_t* pattern;
    DayCount expected; // 0: unreadable
};

void ExpectDates(std::span<const DateCase> cases, const Settings::TFormatSettings& formats) {
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto day = ReadStatementDate(U(c.text), c.pattern, formats, Today());
        if (c.expected == 0)
            EXPECT_FALSE(day.has_value());
        else
            EXPECT_EQ(day, c.expected);
    }
}

// A user's formats with the weekdays named in German.
Settings::TFormatSettings GermanWeekdays() {
    Settings::TFormatSettings german;
    german.ShortDayNames = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
    german.LongDayNames = {u"Montag",  u"Dienstag", u"Mittwoch", u"Donnerstag",
                           u"Freitag", u"Samstag",  u"Sonntag"};
    return german;
}

} // namespace

TEST(StatementDateTest, ReadsPatternsTwoDigitYearsApostrophesAndIsoDates) {
    const DateCase cases[] = {
        {"01/15/03", u"MM/dd/yy", Ymd(2003, 1, 15)},
        {"6/22/95", u"MM/dd/yy", Ymd(1995, 6, 22)}, // fifty years either side of 2026
        {"8/ 1/97", u"MM/dd/yy", Ymd(1997, 8, 1)},
        {"1/15'03", u"MM/dd/yy", Ymd(2003, 1, 15)},
        {"8/31' 0", u"MM/dd/yy", Ymd(2000, 8, 31)},
        {"1/ 1'00", u"MM/dd/yy", Ymd(2000, 1, 1)},
        {"2/10'2020", u"MM/dd/yy", Ymd(2020, 2, 10)},
        {"30/12/2025", u"dd/MM/yyyy", Ymd(2025, 12, 30)},
        {"28/12/09", u"dd/MM/yy", Ymd(2009, 12, 28)},
        {"2024-01-25", u"MM/dd/yyyy", Ymd(2024, 1, 25)}, // year first whatever the pattern
        {"2022-09-08", u"dd/MM/yyyy", Ymd(2022, 9, 8)},
        {"2024-01-25T08:30:00", u"dd/MM/yyyy", Ymd(2024, 1, 25)}, // a time after the day is passed over
        {"2024-01-25 08:30", u"MM/dd/yyyy", Ymd(2024, 1, 25)},
        {"04 Nov 2009", u"dd MMM yyyy", Ymd(2009, 11, 4)},
        // A weekday's name before or after the date.
        {"Wed 16/12/2026", u"dd/MM/yyyy", Ymd(2026, 12, 16)},
        {"Wednesday, 12/16/2026", u"MM/dd/yyyy", Ymd(2026, 12, 16)},
        {"16.12.26 Wed.", u"dd.MM.yy", Ymd(2026, 12, 16)},
        {"Wed, 16 Dec 2026", u"dd MMM yyyy", Ymd(2026, 12, 16)},
        {"Balance 16.12.2026", u"dd.MM.yyyy", 0},
        {"Wed", u"dd.MM.yyyy", 0},
        // Digits alone, in the pattern's order.
        {"20261216", u"yyyyMMdd", Ymd(2026, 12, 16)},
        {"20261216", u"yyyy-MM-dd", Ymd(2026, 12, 16)},
        {"16122026", u"dd.MM.yyyy", Ymd(2026, 12, 16)},
        {"20261216", u"dd.MM.yyyy", Ymd(2026, 12, 16)}, // year first whatever the pattern
        {"121626", u"MMddyy", Ymd(2026, 12, 16)},
        {"261216", u"yyMMdd", Ymd(2026, 12, 16)},
        {"20261316", u"yyyyMMdd", 0},
        {"2026121", u"yyyyMMdd", 0},
        {"03/25/099Share Withdrawal", u"MM/dd/yy", 0},
        {"13/45/2020", u"MM/dd/yyyy", 0},
        {"2023-02-29", u"MM/dd/yyyy", 0},
        {"", u"MM/dd/yy", 0},
        {"'", u"MM/dd/yy", 0},
    };
    ExpectDates(cases, Settings::TFormatSettings{});
}

// A bank writes its years with two or four digits. One cut short to three ("16.12.202") or one
// ("16.12.6") is no date: read as it stands it would book the line in the year 202 or 2006.
TEST(StatementDateTest, AYearOfOneOrThreeDigitsIsNoDate) {
    Settings::TFormatSettings german = GermanWeekdays();
    german.ShortMonthNames[11] = u"Dez";
    const DateCase cases[] = {
        {"16.12.202", u"dd.MM.yyyy", 0},
        {"16.12.202", u"dd.MM.yy", 0},
        {"16.12.6", u"dd.MM.yy", 0},
        {"12/16/202", u"MM/dd/yyyy", 0},
        {"202-12-16", u"yyyy-MM-dd", 0},
        {"12/16'202", u"MM/dd/yy", 0},
        {"16 Dec 202", u"dd MMM yyyy", 0},
        {"16. Dez 202", u"dd.MM.yy", 0},
        {"16 Dec 6", u"dd/MM/yy", 0},
        {"Mi, 16.12.202", u"dd.MM.yyyy", 0},
        {"16.12.202 10:30", u"dd.MM.yyyy", 0},
        // Two and four digits, a Quicken year after an apostrophe, and no year at all still read.
        {"16.12.2026", u"dd.MM.yyyy", Ymd(2026, 12, 16)},
        {"16.12.26", u"dd.MM.yyyy", Ymd(2026, 12, 16)},
        {"12/16' 6", u"MM/dd/yy", Ymd(2006, 12, 16)},
        {"16 Dec 26", u"dd MMM yyyy", Ymd(2026, 12, 16)},
        {"16.12.2026 10:30", u"dd.MM.yyyy", Ymd(2026, 12, 16)},
        {"16.12.", u"dd.MM.yyyy", Ymd(CivilFromDays(Today()).year, 12, 16)},
    };
    ExpectDates(cases, german);
}

// Banks that write the month's name do so in their own order ("16-Dec-2026", "Dec 16, 2026"); the
// name says the month as a year-first date says its order, so the date reads under the patterns
// of numbers the import offers. Only a date that can be read one way is: a word that names no
// month or weekday, two months or a time after it leave it unread.
TEST(StatementDateTest, AMonthsNameIsReadWhateverThePattern) {
    Settings::TFormatSettings german;
    german.LongMonthNames[11] = u"Dezember";
    german.ShortMonthNames[11] = u"Dez";
    const DateCase cases[] = {
        {"16-Dec-2026", u"dd/MM/yy", Ymd(2026, 12, 16)},
        {"16-DEC-26", u"dd.MM.yy", Ymd(2026, 12, 16)},
        {"Dec 16, 2026", u"MM/dd/yy", Ymd(2026, 12, 16)},
        {"Dec 16, 2026", u"dd/MM/yy", Ymd(2026, 12, 16)},
        {"December 16, 2026", u"dd.MM.yy", Ymd(2026, 12, 16)},
        {"16 Sept 2026", u"dd/MM/yy", Ymd(2026, 9, 16)},
        {"Wed 16 Dec 26", u"dd/MM/yy", Ymd(2026, 12, 16)},
        {"2026-Dec-16", u"dd/MM/yy", Ymd(2026, 12, 16)},
        {"26 Dec 16", u"yy/MM/dd", Ymd(2026, 12, 16)},
        {"16. Dezember 2026", u"dd.MM.yy", Ymd(2026, 12, 16)},
        {"16. Dez. 26", u"dd.MM.yy", Ymd(2026, 12, 16)},
        {"31-Feb-2026", u"dd/MM/yy", 0},
        {"16 Dec 2026 10:30", u"dd/MM/yy", 0},
        {"16 Dec", u"dd/MM/yy", 0},
        {"Balance 16 Dec 2026", u"dd/MM/yy", 0},
        {"mar 16 Dec 2026", u"dd/MM/yy", 0}, // the French Tuesday is spelt like March
        {"16 Foo 2026", u"dd/MM/yy", 0},
        {"Dec 123 2026", u"dd/MM/yy", 0},
    };
    ExpectDates(cases, german);
}

TEST(StatementDateTest, WeekdaysAreNamedInTheUsersLanguage) {
    Settings::TFormatSettings german = GermanWeekdays();
    german.ShortMonthNames[2] = u"Mär";
    const DateCase cases[] = {
        {"Mi, 16.12.2026", u"dd.MM.yyyy", Ymd(2026, 12, 16)},
        {"Mi., 16.12.26", u"dd.MM.yy", Ymd(2026, 12, 16)},
        {"16.12.2026 Mittwoch", u"dd.MM.yyyy", Ymd(2026, 12, 16)},
        {"Di 15.12.26", u"dd.MM.yy", Ymd(2026, 12, 15)},
        {"Wed 16.12.26", u"dd.MM.yy", Ymd(2026, 12, 16)}, // English as well
        {"Di 16. Mär 2026", u"dd. MMM yyyy", Ymd(2026, 3, 16)},
    };
    ExpectDates(cases, german);
}

// A bank writes its weekdays in its own language, whatever the user's: the names of the languages
// of the banks' files are passed over under any locale, and only ever passed over. The date is
// what the digits say, also where the name is the wrong day; a month's name is read in the user's
// language or English only, as a name read wrongly would move the date.
TEST(StatementDateTest, WeekdaysOfTheBanksLanguagesArePassedOverUnderAnyLocale) {
    const Settings::TFormatSettings german = GermanWeekdays();
    const DateCase cases[] = {
        {"mer. 16/12/2026", u"dd/MM/yyyy", Ymd(2026, 12, 16)},
        {"Mercredi 16/12/2026", u"dd/MM/yyyy", Ymd(2026, 12, 16)},
        {"16/12/2026 jeu.", u"dd/MM/yyyy", Ymd(2026, 12, 16)},
        {"woensdag 16-12-2026", u"dd-MM-yyyy", Ymd(2026, 12, 16)},
        {"wo 16-12-2026", u"dd-MM-yyyy", Ymd(2026, 12, 16)},
        {"mié, 16/12/2026", u"dd/MM/yyyy", Ymd(2026, 12, 16)},
        {"MIÉRCOLES 16/12/2026", u"dd/MM/yyyy", Ymd(2026, 12, 16)},
        {"16/12/2026 mercoledì", u"dd/MM/yyyy", Ymd(2026, 12, 16)},
        {"gio 17/12/2026", u"dd/MM/yyyy", Ymd(2026, 12, 17)},
        {"Mi, 16.12.26", u"dd.MM.yy", Ymd(2026, 12, 16)},
        {"16.12.2026 Mittwoch", u"dd.MM.yyyy", Ymd(2026, 12, 16)},
        {"Tues 15/12/2026", u"dd/MM/yyyy", Ymd(2026, 12, 15)},
        {"Thurs, 12/17/2026", u"MM/dd/yyyy", Ymd(2026, 12, 17)},
        {"Do 16.12.2026", u"dd.MM.yyyy", Ymd(2026, 12, 16)}, // a Wednesday named Thursday
        {"Mittwoch", u"dd.MM.yyyy", 0},
        {"mer. 16 déc. 2026", u"dd MMM yyyy", 0},
        {"Saldo 16.12.2026", u"dd.MM.yyyy", 0},
        {"Mittwochs 16.12.2026", u"dd.MM.yyyy", 0},
    };
    const Settings::TFormatSettings english;
    for (const Settings::TFormatSettings* formats :
         {static_cast<const Settings::TFormatSettings*>(&german), &english}) {
        SCOPED_TRACE(formats == &german ? "German names" : "English names");
        ExpectDates(cases, *formats);
    }
}

// A file whose dates all read as days either way round (03/04/2026 and 12/11/2026) is undecided:
// the pattern alone decides, and the first such date is kept to show the user how it reads.
TEST(StatementDateTest, TheOrderOfDayAndMonthIsSuggestedByDatesThatReadOnlyOneWay) {
    struct Case {
        const char* name;
        std::vector<std::u16string_view> dates;
        std::u16string_view pattern;
        std::optional<std::u16string> suggested;
        std::u16string_view undecided; // the date shown when nothing decides, else empty
    };
    const Case cases[] = {
        {"month first", {u"03/04/2026", u"03/15/2026"}, u"dd/MM/yy", u"MM/dd/yy", u""},
        {"day first", {u"04.03.26", u"15.3.26"}, u"MM.dd.yyyy", u"dd.MM.yyyy", u""},
        {"runs of other lengths", {u"31/1'26"}, u"M/d/yy", u"d/M/yy", u""},
        {"the pattern fits", {u"03/15/2026"}, u"MM/dd/yyyy", std::nullopt, u""},
        {"nothing above 12", {u"03/04/2026", u"12/11/2026"}, u"dd/MM/yy", std::nullopt, u"03/04/2026"},
        {"the same day either way first", {u"04/04'26", u"1/2'26"}, u"MM/dd/yy", std::nullopt, u"1/2'26"},
        {"every day the same either way", {u"04/04/2026", u"11/11/26"}, u"dd/MM/yy", std::nullopt, u""},
        {"dots, written day first", {u"03.04.2026", u"4.3.26"}, u"dd.MM.yyyy", std::nullopt, u""},
        {"dashes", {u"03.04.2026", u"03-04-2026"}, u"dd-MM-yyyy", std::nullopt, u"03-04-2026"},
        {"year first", {u"2026-03-15", u"2026/15/03", u"2026-03-04"}, u"dd/MM/yy", std::nullopt, u""},
        {"dates that disagree",
         {u"03/15/2026", u"15/03/2026", u"03/04/2026"},
         u"dd/MM/yy",
         std::nullopt,
         u""},
        {"a pattern without a day", {u"03/15/2026"}, u"MM/yyyy", std::nullopt, u""},
        {"no second number", {u"15", u"15/", u"3"}, u"MM/dd/yy", std::nullopt, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t dayFirst = 0, monthFirst = 0;
        TDateOrder order;
        for (const std::u16string_view date : c.dates) {
            CountDateOrder(date, dayFirst, monthFirst);
            order.Count(date);
        }
        EXPECT_EQ(DatePatternForOrder(c.pattern, dayFirst, monthFirst), c.suggested);
        EXPECT_EQ(order.dayFirst, dayFirst);
        EXPECT_EQ(order.monthFirst, monthFirst);
        EXPECT_EQ(order.Undecided(), !c.undecided.empty());
        if (order.Undecided()) {
            EXPECT_EQ(order.eitherWay, c.undecided);
        }
    }
}

TEST(StatementDateTest, OfxDatesTakeTheFirstEightDigits) {
    EXPECT_EQ(ParseOfxDate(u"20240131120000.000[-5:EST]"), Ymd(2024, 1, 31));
    EXPECT_EQ(ParseOfxDate(u"20131215"), Ymd(2013, 12, 15));
    EXPECT_FALSE(ParseOfxDate(u"").has_value());
    EXPECT_FALSE(ParseOfxDate(u"20120231").has_value());     // 31 February
    EXPECT_FALSE(ParseOfxDate(u"201120000000").has_value()); // month 20
    EXPECT_FALSE(ParseOfxDate(u"2024013").has_value());
    EXPECT_EQ(DayOfDateTime(DateTimeOfDay(Ymd(1899, 12, 30))), Ymd(1899, 12, 30));
}

// The Soll/Haben mark after the currency as well as after the digits, in the orders banks write,
// and the Swiss apostrophe as thousands mark; a letter after a word stays unread.
TEST(StatementAmountTest, TheCreditMarkAfterTheCurrencyAndTheSwissApostrophe) {
    const AmountCase cases[] = {
        {"1.234,56 EUR S", u',', -1234.56},
        {"1.234,56 EUR H", u',', 1234.56},
        {"12,50 \xe2\x82\xac S", u',', -12.5},
        {"EUR 1.234,56 S", u',', -1234.56},
        {"1.234,56 S EUR", u',', -1234.56},
        {"1.234,56 EUR CR", u',', 1234.56},
        {"45.99 GBP DR", u'.', -45.99},
        {"-1.234,56 EUR S", u',', std::nullopt},
        {"1.234,56 EUR S H", u',', std::nullopt},
        {"EUR S", u',', std::nullopt},
        {"1.234,56 EURO S", u',', std::nullopt},
        {"1.234,56 EUR X", u',', std::nullopt},
        {"1'234.56", u'.', 1234.56},
        {"-1'234'567.80", u'.', -1234567.8},
        {"1\xe2\x80\x99"
         "234.56 CHF",
         u'.', 1234.56},
        {"CHF -1'234.56", u'.', -1234.56},
        {"1'23.45", u'.', std::nullopt},
        {"1'234,56", u'.', std::nullopt},
    };
    ExpectAmounts(cases);
}

// German banks write the whole word after the amount as well as its letter, and some exports write
// the minus as the typographic minus or an en dash; each still says money out (or in) once.
TEST(StatementAmountTest, SollHabenWordsAndTypographicMinusesGiveTheSign) {
    const AmountCase cases[] = {
        {"1.234,56 Soll", u',', -1234.56},
        {"1.234,56 Haben", u',', 1234.56},
        {"1.234,56 SOLL", u',', -1234.56},
        {"1.234,56 haben", u',', 1234.56},
        {"1.234,56 EUR Soll", u',', -1234.56},
        {"1.234,56 S", u',', -1234.56},
        {"1.234,56 H", u',', 1234.56},
        {"-1.234,56 Soll", u',', std::nullopt},
        {"1.234,56 Soll Haben", u',', std::nullopt},
        {"1.234,56Soll", u',', std::nullopt},
        {"1.234,56 Sollte", u',', std::nullopt},
        {"Soll", u',', std::nullopt},
        {"\xe2\x88\x92"
         "1.234,56",
         u',', -1234.56},
        {"1.234,56\xe2\x88\x92", u',', -1234.56},
        {"\xe2\x80\x93"
         "1.234,56",
         u',', -1234.56},
        {"\xe2\x80\x93 12.50", u'.', -12.5},
        {"12,50\xe2\x80\x93", u',', -12.5},
        {"\xe2\x80\x93"
         "12,50 \xe2\x82\xac",
         u',', -12.5},
        {"12,\xe2\x80\x93", u',', 12}, // the dash in place of the cents
        {"\xe2\x80\x93"
         "12,50 Soll",
         u',', std::nullopt},
        {"\xe2\x80\x93\xe2\x80\x93"
         "12,50",
         u',', std::nullopt},
        {"\xe2\x80\x93", u',', std::nullopt},
        {"\xe2\x80\x94"
         "12,50",
         u',', std::nullopt}, // an em dash is no minus
    };
    ExpectAmounts(cases);
}
