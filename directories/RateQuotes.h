#pragma once

// The two quote services as plain text: which codes may be asked for, the addresses of the
// requests, and the numbers read out of their replies. No Qt, no widgets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace RateQuotes {

// A rate outside these bounds, or not finite, is no rate at all: it counts as an empty answer.
inline constexpr double kMaximumRate = 1e9;
// Above this a value is stored; below the lower one it counts as a failed answer.
inline constexpr double kStoreThreshold = 0.99999999;
inline constexpr double kFailThreshold = 1e-7;

// Only three ASCII letters may go into a request: a code is typed by the user.
bool IsDownloadCode(std::u16string_view code);
// The code as ASCII bytes; only meaningful for a code that IsDownloadCode accepts.
std::string AsciiCode(std::u16string_view code);

// Every byte but the unreserved ones as %XX, so a value can never add or end a query key.
std::string PercentEncode(std::string_view value);

// The base address without the slashes at its end, then the path and the encoded query.
std::string ConverterAddress(std::string_view base, std::string_view from, std::string_view to);
std::string QuoteSymbol(std::string_view from, std::string_view to);
std::string QuotesAddress(std::string_view base, std::string_view symbolList);

// The first number of the text, whatever the user's own number settings. "." is a decimal
// point. A comma groups thousands only before exactly three digits, in a number that also has a
// point after its groups or more than one group ("1,234.5", "1,234,567"); any other comma is a
// decimal mark ("1,5" is 1.5, a lone "1,234" is 1.234: a rate is far more often below 10 than
// above 1000). A second decimal mark ends the number. 0 when there is none.
double ReadDownloadedNumber(std::string_view text);
// The value itself when it is a usable rate (finite, above 0, at most kMaximumRate), else 0.
double SaneRate(double value);

// The converter page: the number between the last mention of the from code and the first
// following mention of the to code. 0 when there is none.
double ConverterValue(std::string_view page, std::string_view from, std::string_view to);

// One line of the CSV quote service: its symbol (quotes removed) and its number.
struct QuoteLine {
    std::string symbol;
    double value = 0;
};
// Lines split at CR, LF or CR LF; empty lines are left out.
std::vector<QuoteLine> ParseQuoteLines(std::string_view csv);

} // namespace RateQuotes
