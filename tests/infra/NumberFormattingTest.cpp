#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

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
        {1e15 + 0.125, 2, u"1,000,000,000,000,000.13"}, // an exact half goes away from zero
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

// The last decimal of a figure of any size: the value the double holds decides, a half goes away
// from zero, and only noise of a few parts in 10^15 below a half counts as the half.
TEST(RoundAsWrittenTest, RoundsAtEveryMagnitude) {
    struct Case {
        const char* name;
        double value;
        int decimals;
        const char* text; // as shown for the positive value, without grouping
    };
    const Case cases[] = {
        {"half a cent", 0.005, 2, "0.01"},
        {"below half a cent", 0.0049, 2, "0.00"},
        {"half a unit", 0.5, 0, "1"},
        {"a typed half at four decimals", 1.00005, 4, "1.0001"},
        {"a typed half at three decimals", 2.0005, 3, "2.001"},
        {"a typed half", 12.345, 2, "12.35"},
        {"a typed half in the millions", 1234567.895, 2, "1234567.90"},
        {"a typed half in the billions", 9876543210.005, 2, "9876543210.01"},
        {"an exact binary half", 987654321.125, 2, "987654321.13"},
        {"just below an exact binary half", 987654321.124, 2, "987654321.12"},
        {"a large figure below half a unit", 33988097504402.461, 0, "33988097504402"},
        {"a large figure above half a unit", 33988097504402.54, 0, "33988097504403"},
        {"a large figure below half a tenth", 1234567890123.4496, 1, "1234567890123.4"},
        {"a large figure below half a cent", 999999999999.9949, 2, "999999999999.99"},
        {"a large figure on half a cent", 999999999999.995, 2, "1000000000000.00"},
        {"fourteen digits and cents", 12345678901234.56, 2, "12345678901234.56"},
        {"a figure beyond a double's cents, exactly on a half", 500000000000000.625, 2, "500000000000000.63"},
        {"a figure beyond a double's cents", 500000000000000.5625, 2, "500000000000000.56"},
        {"the largest figures", 999999999999999.0, 0, "999999999999999"},
        {"the largest figures and a tenth", 987654321098765.375, 1, "987654321098765.4"},
        {"the largest figures and cents", 999999999999999.875, 2, "999999999999999.88"},
    };
    const TFormatSettings formats = Formats(u'.', 0);
    for (const Case& c : cases) {
        for (double sign : {1.0, -1.0}) {
            SCOPED_TRACE(std::string(c.name) + (sign < 0 ? ", negative" : ""));
            const std::string text = c.text;
            const bool zero = text.find_first_not_of("0.") == std::string::npos;
            const std::string expected = (sign < 0 && !zero ? "-" : "") + text;
            double value = 0;
            std::from_chars(expected.data(), expected.data() + expected.size(), value);
            EXPECT_EQ(RoundAsWritten(sign * c.value, c.decimals), value);
            EXPECT_EQ(Utf16ToUtf8(FormatNumberWith(sign * c.value, c.decimals, formats)), expected);
        }
    }
}

// A count of units of the last decimal as plain text with that many decimals.
std::string UnitsText(std::uint64_t units, int decimals) {
    std::string text = std::to_string(units);
    if (decimals > 0) {
        const auto places = static_cast<std::size_t>(decimals);
        if (text.size() <= places) text.insert(0, places + 1 - text.size(), '0');
        text.insert(text.size() - places, ".");
    }
    return text;
}

// Away from a half, the figure shown is the value the double holds rounded at the decimals: the
// value times the power of ten is exact in a long double, so the reference needs no digits of its
// own. Left out are the values that read as the half itself (the half typed) and those less than a
// thousandth of a unit below it (the noise of sums). Drawn from a fixed seed across 0.01 ... 9.99e14,
// both signs and 0 to 4 decimals.
TEST(RoundAsWrittenTest, AgreesWithTheExactValueAwayFromAHalf) {
    static_assert(std::numeric_limits<long double>::digits >= 64, "the reference needs 64 bits");
    constexpr long double kScales[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
    std::mt19937_64 draw(20261216);
    const TFormatSettings formats = Formats(u'.', 0);
    for (int decimals = 0; decimals <= 4; ++decimals) {
        for (int exponent = -2; exponent <= 14; ++exponent) {
            for (int i = 0; i < 300; ++i) {
                const double fraction = static_cast<double>(draw() >> 11) * 0x1p-53;
                const double value = std::pow(10.0, exponent) * (1 + 8.99 * fraction);
                const long double scaled = static_cast<long double>(value) * kScales[decimals];
                const long double whole = std::floor(scaled);
                const long double part = scaled - whole;
                const std::string half =
                    UnitsText(static_cast<std::uint64_t>(whole), decimals) + (decimals > 0 ? "5" : ".5");
                double halfRead = 0;
                std::from_chars(half.data(), half.data() + half.size(), halfRead);
                if (halfRead == value || (part >= 0.499L && part < 0.5L)) continue;
                const auto units = static_cast<std::uint64_t>(whole) + (part >= 0.5L ? 1 : 0);
                const std::string expected = UnitsText(units, decimals);
                double rounded = 0;
                std::from_chars(expected.data(), expected.data() + expected.size(), rounded);
                for (double sign : {1.0, -1.0}) {
                    SCOPED_TRACE(testing::Message() << (sign < 0 ? "-" : "") << expected << " from "
                                                    << std::hexfloat << value << " at " << decimals);
                    const std::string shown = units == 0 || sign > 0 ? expected : "-" + expected;
                    ASSERT_EQ(RoundAsWritten(sign * value, decimals), units == 0 ? 0.0 : sign * rounded);
                    ASSERT_EQ(Utf16ToUtf8(FormatNumberWith(sign * value, decimals, formats)), shown);
                }
            }
        }
    }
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

// The C library's date formats turn into our patterns: each field, its padding flag, and the
// parts a date pattern cannot show.
TEST(LocaleFormatsTest, DatePatternsFromTheCLibraryFormats) {
    struct Case {
        std::u16string_view format;
        std::u16string_view pattern;
    };
    const Case cases[] = {
        {u"%d.%m.%Y", u"dd.MM.yyyy"},
        {u"%-d.%-m.%y", u"d.M.yy"},
        {u"%e/%m/%G", u"d/MM/yyyy"},
        {u"%Ed %Om %EY", u"dd MM yyyy"},
        {u"%_d %0m %^b %#h", u"dd MM MMM MMM"},
        {u"%B %a %A", u"MMMM ddd dddd"},
        {u"%D", u"MM/dd/yy"},
        {u"%-D", u"MM/dd/yy"},
        {u"%F", u"yyyy-MM-dd"},
        {u"100%% %d", u"100% dd"},
        {u"%d %H:%M", u"dd :"},
        {u"%", u"%"},
        {u"%-", u""},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.format));
        EXPECT_EQ(Settings::DatePatternFromStrftime(c.format), c.pattern);
    }
}

} // namespace
