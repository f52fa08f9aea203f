#include <gtest/gtest.h>

#include "AmountParsing.h"
#include "InfraTestSupport.h"
#include "TextEncoding.h"
#include "Utils.h"

namespace {

TEST(ParseAmountTest, ReadsTypedAmounts) {
    struct Case {
        const char16_t* text;
        char16_t decimal, grouping;
        double value;
    };
    const Case cases[] = {
        {u"1,234.56", u'.', u',', 1234.56},
        {u"1.234,56", u',', u'.', 1234.56},
        {u"1 234.56", u',', u' ', 1234.56},
        {u"1 234,56", u'.', u'\'', 1234.56}, // a blank is always dropped
        {u"12,5", u'.', 0, 12.5},            // a comma is a point unless it groups
        {u"-7.25", u'.', u',', -7.25},
        {u"+3", u'.', u',', 3},
        {u"1e3", u'.', u',', 1000},
        {u".5", u'.', u',', 0.5},
        {u"", u'.', u',', 0},        // empty gives 0, not the fallback
        {u"12 EUR", u'.', u',', -1}, // anything else makes it unreadable
        {u"1.2.3", u'.', u',', -1},
        {u"1e999", u'.', u',', -1}, // beyond a double
        {u"inf", u'.', u',', -1},
        {u"-", u'.', u',', -1},
        {u"1e", u'.', u',', -1},
        {u"١٢", u'.', u',', -1}, // only ASCII digits count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(ParseAmountWith(c.text, -1, c.decimal, c.grouping), c.value);
    }
}

// The same typed texts under the C locale's marks and under German ones (decimal comma, "." for
// thousands). A grouping mark stands only between thousands; anywhere else the text is refused, so
// that "4.5" under a decimal comma never becomes 45.
TEST(ParseAmountTest, AGroupingMarkStandsOnlyBetweenThousands) {
    constexpr double refused = -1;
    struct Case {
        const char16_t* text;
        double underC, underGerman;
    };
    const Case cases[] = {
        {u"1,234.56", 1234.56, refused},
        {u"1.234,56", refused, 1234.56},
        {u"1234,56", refused, 1234.56},
        {u"1234.56", 1234.56, refused},
        {u"4.5", 4.5, refused},
        {u"4,5", refused, 4.5},
        {u"0.00", 0, refused},
        {u"0,00", refused, 0},
        {u"12.34", 12.34, refused},
        {u"1.2345", 1.2345, refused},
        {u"1234.567", 1234.567, refused}, // four digits before the first group
        {u"1.234", 1.234, 1234},          // both readings are sound: the marks in force decide
        {u"1,234", 1234, 1.234},
        {u"1.234.567,8", refused, 1234567.8},
        {u"1,234,567.8", 1234567.8, refused},
        {u"-1.234,5", refused, -1234.5},
        {u"12.345.6,7", refused, refused}, // a short last group
        {u"1,234.5678", 1234.5678, refused},
        {u"1,2345.6", refused, refused},
        {u".234", 0.234, refused}, // a grouping mark needs digits before it
        {u"4.", 4, refused},
        {u"1 234,5", refused, 1234.5}, // blanks are dropped, as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(ParseAmountWith(c.text, refused, u'.', u','), c.underC);
        EXPECT_EQ(ParseAmountWith(c.text, refused, u',', u'.'), c.underGerman);
    }
}

TEST(ParseAmountTest, ReadsTheFirstNumberOfAText) {
    struct Case {
        const char16_t* text;
        char16_t decimal, grouping;
        double value;
    };
    const Case cases[] = {
        {u"Rate 1.2345 USD", u'.', u',', 1.2345},
        {u"Rate 1.2345 USD", u',', u'.', 1}, // the point groups, so the number ends there
        {u"Rate 1,5 USD", u'.', 0, 1.5},
        {u"-5 units", u'.', u',', 5}, // the sign is skipped
        {u"no number", u'.', u',', 0},
        {u"", u'.', u',', 0},
        {u"1.2.3", u'.', u',', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(ParseAmountOrZeroWith(c.text, c.decimal, c.grouping), c.value);
    }
}

TEST(ParseAmountTest, ParseDecimalKeepsDigitsALeadingMinusAndItsPoint) {
    struct Case {
        const char16_t* text;
        char16_t decimal;
        double value;
    };
    const Case cases[] = {
        {u"-12.50", u'.', -12.5},         {u"1-2", u'.', 12}, {u"1,5", u'.', 15},  {u"1,5", u',', 1.5},
        {u"$ -3,000.25", u'.', -3000.25}, {u"abc", u'.', 0},  {u"1.2.3", u'.', 0}, {u"--1", u'.', -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(ParseDecimal(c.text, c.decimal), c.value);
    }
}

TEST_F(SettingsTest, ParseAmountUsesTheUsersSeparators) {
    Store().SetNumberFormats(u"dd.MM.yyyy", u',', u'.');
    EXPECT_EQ(ParseAmount(u"1.234,5", 0), 1234.5);
    EXPECT_EQ(ParseAmountOrZero(u"x 2,5 y"), 2.5);
    EXPECT_EQ(ParseAmount(Store().FormatNumber(-98765.43, 2), 0), -98765.43);
    EXPECT_EQ(ParseAmount(u"4.5", -1), -1);
    EXPECT_EQ(ParseAmount(Store().FormatNumber(4.5, 2), -1), 4.5);
}

TEST(ClampTest, BoundsInEitherOrder) {
    struct Case {
        int value, a, b, result;
    };
    const Case cases[] = {{5, 10, 1, 5}, {0, 10, 1, 1},        {20, 1, 10, 10},     {-3, -5, -1, -3},
                          {7, 7, 7, 7},  {INT32_MIN, 0, 6, 0}, {INT32_MAX, 0, 6, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Clamp(c.value, c.a, c.b), c.result);
    }
}

} // namespace
