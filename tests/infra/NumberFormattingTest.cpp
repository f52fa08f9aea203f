#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "AmountParsing.h"
#include "FormatSettings.h"
#include "NumberFormatting.h"
#include "TextEncoding.h"

namespace {

using namespace Settings;

TFormatSettings Formats(char16_t decimal, char16_t grouping) {
    TFormatSettings formats;
    formats.DecimalSeparator = decimal;
    formats.ThousandSeparator = grouping;
    return formats;
}

TEST(FormatNumberTest, GroupsAndRounds) {
    struct Case {
        double value;
        int decimals;
        char16_t decimal, grouping;
        const char16_t* text;
    };
    const Case cases[] = {
        {1234567.891, 2, u'.', u',', u"1,234,567.89"},
        {-1234.5, 2, u',', u'.', u"-1.234,50"},
        {999.999, 2, u'.', u',', u"1,000.00"},
        {1.005, 2, u'.', 0, u"1.01"},     // rounded as the value reads, half away from zero
        {-0.004, 2, u'.', u',', u"0.00"}, // no minus on a zero
        {0.5, 0, u'.', u',', u"1"},
        {123, 0, u'.', u',', u"123"},
        {1000, 3, u'\'', u' ', u"1 000'000"},
        {123456789012345.0, 0, u'.', u',', u"123,456,789,012,345"},
        {123456789012345678.0, 0, u'.', u',', u"123,456,789,012,345,680"}, // the double's own digits
        {2.675, 2, u'.', u',', u"2.68"}, // as the user reads the value, not its binary neighbour
        // Sums of converted figures hold noise past the fifteenth digit: a balance of -3.705 worked
        // out row by row and 10 x 1.2345 are figures on a half cent and read as such.
        {-3.7049999999999983, 2, u',', u'.', u"-3,71"},
        {10 * 1.2345, 2, u'.', u',', u"12.35"},
        {0.000001, 5, u'.', u',', u"0.00000"},
        {12.5, -1, u'.', u',', u"13"}, // fewer than no decimals means none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatNumberWith(c.value, c.decimals, Formats(c.decimal, c.grouping)), c.text);
    }
}

// A figure above 1e13 keeps every digit it has; only the decimals round.
TEST(FormatNumberTest, LargeAmountsShowEveryDigit) {
    struct Case {
        double value;
        int decimals;
        const char16_t* text;
    };
    const Case cases[] = {
        {12345678901234.56, 2, u"12,345,678,901,234.56"},
        {-12345678901234.56, 2, u"-12,345,678,901,234.56"},
        {123456789012345.67, 2, u"123,456,789,012,345.67"},
        {-9999999999999.99, 2, u"-9,999,999,999,999.99"},
        {-99999999999999.99, 2, u"-99,999,999,999,999.98"}, // the double holds ...999.984375
        {1e15 + 0.25, 2, u"1,000,000,000,000,000.25"},
        {1e15 + 0.125, 2, u"1,000,000,000,000,000.12"}, // an exact half: the even neighbour
        {1e15 + 0.375, 2, u"1,000,000,000,000,000.38"},
        {1e14 + 0.1875, 3, u"100,000,000,000,000.188"},       // the digits held, not the shortest .19
        {9007199254740993.0, 2, u"9,007,199,254,740,992.00"}, // 2^53 + 1 has no double of its own
        {1e20, 2, u"100,000,000,000,000,000,000.00"},
        {-1.7976931348623157e308, 0, nullptr},             // the largest double still fits
        {10000000000000.005, 2, u"10,000,000,000,000.01"}, // held as ...0.005859375
        {0.005, 2, u"0.01"},
        {-0.005, 2, u"-0.01"},
        {1.015, 2, u"1.02"},
        {1.045, 2, u"1.05"},
        {-2.675, 2, u"-2.68"},
        {0.0049, 2, u"0.00"},
        {99999.995, 2, u"100,000.00"},
        {0.1 + 0.2, 2, u"0.30"},
        {1234567.12345, 5, u"1,234,567.12345"},
        {-0.00001, 5, u"-0.00001"},
    };
    const TFormatSettings formats = Formats(u'.', u',');
    std::u16string reused = u"a longer text left from the previous row";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::u16string text = FormatNumberWith(c.value, c.decimals, formats);
        FormatNumberInto(reused, c.value, c.decimals, formats);
        EXPECT_EQ(reused, text);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_EQ(text.size(), 1 + 309 + 102u);
            EXPECT_EQ(text.substr(0, 8), u"-179,769");
        }
    }
}

TEST(FormatFloatTest, TheFormatKinds) {
    struct Case {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char16_t* text;
    };
    const Case cases[] = {
        {0.1 + 0.2, ffGeneral, 10, 10, u"0.3"},
        {1234.5, ffGeneral, 10, 10, u"1234.5"},
        {-2.0 / 3.0, ffGeneral, 10, 18, u"-0.6666666667"},
        {0.0001, ffGeneral, 10, 0, u"0.0001"},
        {0.00001, ffGeneral, 10, 0, u"1E-5"},
        {12345678901.0, ffGeneral, 10, 0, u"1.23456789E10"},
        {12345678901.0, ffGeneral, 10, 10, u"1.23456789E0010"},
        {0, ffGeneral, 10, 10, u"0"},
        {1234.5, ffExponent, 4, 2, u"1.235E+03"},
        {-0.00012, ffExponent, 3, 0, u"-1.20E-4"},
        {1234.567, ffFixed, 15, 2, u"1234.57"},
        {1234.567, ffNumber, 15, 1, u"1,234.6"},
        {1e20, ffFixed, 15, 2, u"1E20"},
        {std::nan(""), ffFixed, 15, 2, u"0.00"},
        {-INFINITY, ffGeneral, 10, 10, u"0"},
    };
    const TFormatSettings formats = Formats(u'.', u',');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatFloatWith(c.value, c.format, c.precision, c.digits, formats), c.text);
    }
    TFormatSettings euro = Formats(u',', u'.');
    euro.CurrencyString.assign(1, u'€');
    euro.CurrencyAfterAmount = true;
    EXPECT_EQ(FormatFloatWith(-1234.5, ffCurrency, 15, 2, euro), u"-1.234,50€");
    EXPECT_EQ(FormatFloatWith(0.25, ffGeneral, 10, 10, euro), u"0,25");
}

// The fixed formats show the value's digits up to the precision's integer digits, the currency
// string on its side and the minus before it.
TEST(FormatFloatTest, FixedFormatsKeepEveryDigitWithinThePrecision) {
    struct Case {
        double value;
        TFloatFormat format;
        const char16_t* currency;
        bool after;
        const char16_t* text;
    };
    const Case cases[] = {
        {12345678901234.56, ffCurrency, u"USD", false, u"USD12 345 678 901 234,56"},
        {-12345678901234.56, ffCurrency, u"USD", false, u"-USD12 345 678 901 234,56"},
        {123456789012345.67, ffCurrency, u" €", true, u"123 456 789 012 345,67 €"},
        {-0.005, ffCurrency, u" €", true, u"-0,01 €"},
        {-0.004, ffCurrency, u"$", false, u"$0,00"},
        {1.005, ffCurrency, u"", false, u"1,01"},
        {12345678901234.56, ffNumber, u"", false, u"12 345 678 901 234,56"},
        {-12345678901234.56, ffFixed, u"", false, u"-12345678901234,56"},
        {1234567890123456.7, ffCurrency, u"$", false, u"1,23456789012346E15"}, // more than 15 integer digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TFormatSettings formats = Formats(u',', u' ');
        formats.CurrencyString = c.currency;
        formats.CurrencyAfterAmount = c.after;
        EXPECT_EQ(FormatFloatWith(c.value, c.format, 15, 2, formats), c.text);
    }
}

// Every amount the settings can show reads back as the same amount.
TEST(FormatNumberTest, ParseAmountReadsBackWhatFormatNumberWrote) {
    const std::pair<char16_t, char16_t> separators[] = {
        {u'.', u','},  {u',', u'.'},  {u'.', 0},      {u',', 0},      {u'.', u' '},  {u',', u' '},
        {u'.', u'\''}, {u',', u'\''}, {u'.', 0x00A0}, {u',', 0x202F}, {u'\'', u'.'}, {u'.', u'e'},
    };
    const double amounts[] = {0,    1,        -1,        0.5,         -0.01,           12.34, 999.99,
                              1000, -1234.56, 1234567.8, 99999999.99, -123456789012.5, 0.001, 42.00042};
    for (const auto& [decimal, grouping] : separators) {
        const TFormatSettings formats = Formats(decimal, grouping);
        for (int decimals = 0; decimals <= 5; ++decimals) {
            for (double amount : amounts) {
                const double scale = std::pow(10.0, decimals);
                const double shown = std::round(amount * scale) / scale;
                const std::u16string text = FormatNumberWith(amount, decimals, formats);
                SCOPED_TRACE(Utf16ToUtf8(text));
                EXPECT_EQ(ParseAmountWith(text, -999, decimal, grouping), shown + 0.0);
            }
        }
    }
}

// Rounded figures are what sums add up, so each must be the figure the user reads and would write.
TEST(RoundAsWrittenTest, RoundsTheFigureTheValueStandsFor) {
    struct Case {
        const char* name;
        double value;
        int decimals;
        double rounded;
    };
    const Case cases[] = {
        {"ten francs at 1.2345 (12.3449999...)", 10 * 1.2345, 2, 12.35},
        {"a third of 10.00", 10.0 / 3, 2, 3.33},
        {"two thirds of 10.00", 20.0 / 3, 2, 6.67},
        {"half a cent goes away from zero", -0.125, 2, -0.13},
        {"1.005 as typed", 1.005, 2, 1.01},
        {"below half a cent", 2.344999, 2, 2.34},
        {"noise below zero is zero, without a sign", -1e-12, 2, 0.0},
        {"no decimals", 2.5, 0, 3},
        {"yen", 1234.5, 0, 1235},
        {"five decimals", 1.234565, 5, 1.23457},
        {"above 999,999.99", 1234567.895, 2, 1234567.9},
        {"every digit of a large figure stays", 12345678901234.56, 2, 12345678901234.56},
        {"a figure beyond a double's cents", 123456789012345678.0, 2, 123456789012345678.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double rounded = RoundAsWritten(c.value, c.decimals);
        EXPECT_EQ(rounded, c.rounded);
        EXPECT_FALSE(std::signbit(rounded) && rounded == 0) << "a zero without a minus";
    }
    EXPECT_TRUE(std::isnan(RoundAsWritten(std::nan(""), 2)));
}

} // namespace

namespace {

// The C locale groups no digits; the program still shows its large figures grouped.
TEST(LocaleFormatsTest, TheCLocaleGetsAThousandsSeparator) {
    const char* kept = std::getenv("LC_ALL");
    const std::string keptValue = kept != nullptr ? kept : "";
    setenv("LC_ALL", "C", 1);
    const Settings::TFormatSettings formats = Settings::ReadLocaleFormatSettings();
    if (kept != nullptr)
        setenv("LC_ALL", keptValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(formats.DecimalSeparator, u'.');
    EXPECT_EQ(formats.ThousandSeparator, u',');
}

} // namespace
