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
