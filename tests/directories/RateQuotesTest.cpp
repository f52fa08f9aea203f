// The quote services' requests and replies as plain text: what may go into an address and how
// numbers are read out of what comes back.

#include "RateQuotes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace RateQuotes;

// Letter case does not matter, but the length must be exactly three and the letters plain A to Z:
// Ä is refused although it is a letter.
TEST(RateQuotes, OnlyThreeAsciiLettersMayBeAskedFor) {
    struct Case {
        std::u16string code;
        bool usable;
    };
    const Case cases[] = {
        {u"USD", true},  {u"eur", true},  {u"", false},    {u"US", false},  {u"USDX", false},
        {u"U$D", false}, {u"U&S", false}, {u"U S", false}, {u"ÄBC", false}, {u"12A", false},
    };
    for (const Case& c : cases) {
        // Narrowing each UTF-16 unit to a char is good enough for a label in the test output; the
        // check below uses the original code.
        SCOPED_TRACE(std::string(c.code.begin(), c.code.end()));
        EXPECT_EQ(IsDownloadCode(c.code), c.usable);
    }
}

TEST(RateQuotes, QueryValuesAreEncodedSoTheyCannotAddKeys) {
    EXPECT_EQ(PercentEncode("USDEUR=X,EURUSD=X"), "USDEUR%3DX%2CEURUSD%3DX");
    // A raw & or = could add a key and # would cut the query off. A blank becomes %20 rather than
    // a plus sign, and é is encoded as its two UTF-8 bytes.
    EXPECT_EQ(PercentEncode("a&to=b#c d/é"), "a%26to%3Db%23c%20d%2F%C3%A9");
    // Slashes at the end of the base are dropped, so two of them still give a single one before
    // the path.
    EXPECT_EQ(ConverterAddress("http://127.0.0.1:8080//", "USD", "E&a"),
              "http://127.0.0.1:8080/finance/converter?from=USD&to=E%26a&a=1");
    EXPECT_EQ(QuotesAddress("https://quotes.test", "USDEUR=X"),
              "https://quotes.test/d/quotes.csv?s=USDEUR%3DX&f=sl1&e=.csv");
    EXPECT_EQ(QuotesAddress("https://quotes.test", ""), "https://quotes.test/d/quotes.csv?s=&f=sl1&e=.csv");
    EXPECT_EQ(QuoteSymbol("USD", "EUR"), "USDEUR=X");
}

TEST(RateQuotes, NumbersAreReadWithAPointWhateverTheUsersSettings) {
    struct Case {
        const char* text;
        double value;
    };
    // Traced by example: 1,234,567 has two full groups and is grouped, while in 1,234,56 the last
    // group is short, so the first comma becomes the decimal one and reading stops at the second,
    // giving 1.234. Text without a number and negative numbers give 0, and a bare e after a number
    // is ignored.
    const Case cases[] = {
        {"0.9123", 0.9123},
        {" rate: 1,234.5 EUR", 1234.5},
        // A comma groups thousands only before three digits in a number that shows grouping.
        {"1,5", 1.5},
        {"12,5", 12.5},
        {"0,8765", 0.8765},
        {"1,234.5", 1234.5},
        {"1,234,567", 1234567},
        {"1,234,567.89", 1234567.89},
        {"1,234", 1.234}, // one group and no point: read as a decimal comma
        {"1,23.5", 1.23},
        {"1,234,56", 1.234},
        {"1,2,3", 1.2},
        {"1,234.5,6", 1234.5},
        {"1.234,5", 1.234},
        {"1,5e-3", 0.0015},
        {" 1.25 ", 1.25},
        {"1,", 1},
        {".5", 0.5},
        {"-.5", 0},
        {"1.", 1},
        {"abc", 0},
        {"", 0},
        {"-2.5", 0},
        {"1e-8", 1e-8},
        {"2.5E+3 units", 2500},
        {"3e", 3},
        {"1.2.3", 1.2},
        {"N/A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadDownloadedNumber(c.text), c.value);
    }
}

TEST(RateQuotes, OnlySaneRatesSurvive) {
    EXPECT_DOUBLE_EQ(SaneRate(1.5), 1.5);
    // The maximum itself is still accepted; above it the result is 0, meaning no rate, and not the
    // maximum.
    EXPECT_DOUBLE_EQ(SaneRate(kMaximumRate), kMaximumRate);
    EXPECT_EQ(SaneRate(kMaximumRate * 10), 0);
    EXPECT_EQ(SaneRate(-1), 0);
    EXPECT_EQ(SaneRate(std::numeric_limits<double>::infinity()), 0);
    // NaN compares false with any bound, so a test written as below or above the limits would let
    // it through.
    EXPECT_EQ(SaneRate(std::numeric_limits<double>::quiet_NaN()), 0);
    // Beyond a double's range the reader gives no number at all.
    EXPECT_EQ(SaneRate(ReadDownloadedNumber("1e999")), 0);
}

TEST(RateQuotes, ConverterValueLiesBetweenTheTwoCodes) {
    struct Case {
        const char* name;
        const char* page;
        double value;
    };
    // The number is looked for between the last from code and the to code after it. In the second
    // page the stretch after the first USD holds just the word to, and the 5 after the final EUR
    // lies outside.
    const Case cases[] = {
        {"plain", "<p>1 USD = 0.9182 EUR</p>", 0.9182},
        {"the last mention of the from code counts", "USD to EUR: 1 USD = <b>0.92</b> EUR; EUR 5", 0.92},
        {"no to code", "1 USD = 0.92", 0},
        {"no number", "1 USD = ? EUR", 0},
        {"no from code: the whole text up to the to code", "rate 1.5 EUR", 1.5},
        {"a grouped large rate", "1 EUR = 1,234,567.5 IDR", 1234567.5},
        {"an absurd rate", "1 EUR = 99999999999 IDR", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Picks the codes from the page itself: a page with 1 EUR is read as EUR to IDR, any other
        // as USD to EUR. A new row has to fit one of these two pairs.
        const bool euro = std::string_view(c.page).find("1 EUR") != std::string_view::npos;
        EXPECT_DOUBLE_EQ(ConverterValue(c.page, euro ? "EUR" : "USD", euro ? "IDR" : "EUR"), c.value);
    }
}

TEST(RateQuotes, QuoteLinesKeepSymbolAndValue) {
    const std::vector<QuoteLine> lines =
        ParseQuoteLines("\"USDEUR=X\",0.91\r\nEURUSD=X,1.0989\n\r\nGBPUSD=X\rJPYUSD=X,N/A\n");
    // CR LF, a lone LF and a lone CR each end a line, and the blank line gives no entry, which
    // leaves four. The indexing below relies on that number.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].symbol, "USDEUR=X");
    EXPECT_DOUBLE_EQ(lines[0].value, 0.91);
    EXPECT_EQ(lines[1].symbol, "EURUSD=X");
    EXPECT_DOUBLE_EQ(lines[1].value, 1.0989);
    EXPECT_EQ(lines[2].symbol, "GBPUSD=X");
    // A symbol without a value, or with N/A, is kept with the value 0 instead of being dropped.
    EXPECT_EQ(lines[2].value, 0);
    EXPECT_EQ(lines[3].symbol, "JPYUSD=X");
    EXPECT_EQ(lines[3].value, 0);
}

} // namespace
