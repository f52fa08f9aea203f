#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "StatementValues.h"

using namespace ExportUtils;
using namespace importtest;

TEST(StatementAmountTest, ReadsTheFormsBanksWrite) {
    struct Case {
        const char* text;
        char16_t decimal;
        double value;
    };
    const Case cases[] = {
        {"1,234.56", u'.', 1234.56},
        {"1.234,56", u',', 1234.56},
        {"-12.50", u'.', -12.5},
        {"12.50-", u'.', -12.5},
        {"(12.00)", u'.', -12},
        {"$ (1,000.25)", u'.', -1000.25},
        {"+00000000000115.8331", u'.', 115.8331},
        {"-00000000001500.0000", u'.', -1500},
        {"EUR 7,25", u',', 7.25},
        {"7,25", u'.', 725},
        {"", u'.', 0},
        {"n/a", u'.', 0},
        {"-", u'.', 0},
        {"1-2", u'.', 12},
        {"(12", u'.', 12},
        {"$120", u'.', 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseStatementAmount(U(c.text), c.decimal), c.value);
    }
}

TEST(StatementDateTest, ReadsPatternsTwoDigitYearsApostrophesAndIsoDates) {
    struct Case {
        const char* text;
        const char16_t* pattern;
        DayCount expected; // 0: unreadable
    };
    const Case cases[] = {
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
        {"03/25/099Share Withdrawal", u"MM/dd/yy", 0},
        {"13/45/2020", u"MM/dd/yyyy", 0},
        {"2023-02-29", u"MM/dd/yyyy", 0},
        {"", u"MM/dd/yy", 0},
        {"'", u"MM/dd/yy", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto day = ReadStatementDate(U(c.text), c.pattern, Settings::TFormatSettings{}, Today());
        if (c.expected == 0)
            EXPECT_FALSE(day.has_value());
        else
            EXPECT_EQ(day, c.expected);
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
