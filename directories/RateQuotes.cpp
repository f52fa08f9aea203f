/*
 * Builds the request addresses for two quote services and turns their replies into rates, with
 * functions that keep no state between calls. A converter page or a CSV line is cut down to the
 * text that should hold the number, ReadDownloadedNumber reads it, and SaneRate drops what cannot
 * be a rate. From there on 0 means "no rate", which is below kFailThreshold, so the caller counts
 * it as a failed answer.
 */
#include "RateQuotes.h"

#include <charconv>
#include <cmath>

namespace RateQuotes {

namespace {

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimmedBase(std::string_view base) {
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    return base;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Letters outside ASCII are refused too, so AsciiCode has nothing to replace in a code that passed
// here.
bool IsDownloadCode(std::u16string_view code) {
    if (code.size() != 3) return false;
    for (char16_t c : code)
        if (!IsAsciiLetter(c)) return false;
    return true;
}

std::string AsciiCode(std::u16string_view code) {
    std::string ascii;
    for (char16_t c : code)
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return ascii;
}

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : value) {
        // Without the unsigned cast a byte from 0x80 up could be negative, and kHex would be
        // indexed outside its digits. A comma, 0x2C, becomes "%2C".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 15]);
        }
    }
    return encoded;
}

std::string ConverterAddress(std::string_view base, std::string_view from, std::string_view to) {
    std::string address(TrimmedBase(base));
    address += "/finance/converter?from=";
    address += PercentEncode(from);
    address += "&to=";
    address += PercentEncode(to);
    address += "&a=1";
    return address;
}

// "EUR" and "USD" give "EURUSD=X". DownloadRates finds the line of a pair in the reply by this
// same text.
std::string QuoteSymbol(std::string_view from, std::string_view to) {
    std::string symbol(from);
    symbol += to;
    symbol += "=X";
    return symbol;
}

std::string QuotesAddress(std::string_view base, std::string_view symbolList) {
    std::string address(TrimmedBase(base));
    address += "/d/quotes.csv?s=";
    address += PercentEncode(symbolList);
    address += "&f=sl1&e=.csv";
    return address;
}

// Works in two passes: the first looks ahead to learn whether commas group thousands, the second
// copies the digits into a plain form that from_chars accepts. "1,234.5" has one comma, a group of
// three and a point, so it is grouped and is copied as "1234.5".
double ReadDownloadedNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !IsDigit(text[i]))
        ++i;
    // ".5" is a half, not five.
    const bool leadingPoint = i > 0 && i < text.size() && text[i - 1] == '.';
    // Where a sign would stand just after: in ".5" the number begins at the point, so for "-.5"
    // the minus is looked for before the point, not before the 5.
    const std::size_t sign = leadingPoint ? i - 1 : i;
    // A negative number is no rate; reading past its sign would turn it into one.
    const bool negative = sign > 0 && i < text.size() && text[sign - 1] == '-';
    const std::size_t start = i;
    // A mark counts only with a digit behind it, so the full stop in "1.5." ends the number.
    const auto separatorAt = [text](std::size_t at) {
        return at + 1 < text.size() && (text[at] == ',' || text[at] == '.') && IsDigit(text[at + 1]);
    };

    // First the shape of the number up to its point: commas group thousands only where every
    // group after one has three digits and the number shows it is grouped, by a point after the
    // groups or by more than one group. "1,5" and a lone "1,234" have a decimal comma.
    int commas = 0;
    bool threeDigitGroups = true;
    bool point = false;
    for (std::size_t j = start;;) {
        const std::size_t group = j;
        while (j < text.size() && IsDigit(text[j]))
            ++j;
        // The digits before the first comma may be of any length. "1,23,456" fails on the group
        // "23", so its first comma is a decimal mark, the second ends the number, and 1.23 is
        // read.
        if (commas > 0 && j - group != 3) threeDigitGroups = false;
        if (!separatorAt(j)) break;
        if (text[j] == '.') {
            point = true;
            break;
        }
        ++commas;
        ++j;
    }
    const bool grouped = commas > 0 && threeDigitGroups && (point || commas > 1);

    std::string number = leadingPoint ? "0." : "";
    bool decimal = leadingPoint;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            number.push_back(c);
        } else if (!separatorAt(i) || decimal) {
            break;
        } else if (c == ',' && grouped) {
            continue;
        } else {
            number.push_back('.');
            decimal = true;
        }
    }
    // An exponent belongs to the number: "1e-8" read as 1 would store a rate a hundred million
    // times too large.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with its own index, so that an "e" without digits after it adds nothing:
        // "1.1EUR" stays 1.1.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                exponent.push_back(text[j++]);
            number += exponent;
        }
    }
    if (number.empty() || negative) return 0;
    double value = 0;
    // from_chars ignores the process locale, which the GUI toolkit may have changed.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too large for a double, such as "1e999", ends here as 0.
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    return value;
}

double SaneRate(double value) {
    if (!std::isfinite(value) || value <= 0 || value > kMaximumRate) return 0;
    return value;
}

// In "1 EUR = 1.08 USD" the text after EUR is " = 1.08 USD", and the part up to USD gives 1.08.
// When the from code is not on the page, the search runs from its beginning.
double ConverterValue(std::string_view page, std::string_view from, std::string_view to) {
    if (from.empty() || to.empty()) return 0;
    // What follows the last mention of the from code...
    const std::size_t last = page.rfind(from);
    if (last != std::string_view::npos) page.remove_prefix(last + from.size());
    // ...up to the to code; without the to code nothing is left.
    const std::size_t end = page.find(to);
    if (end == std::string_view::npos) return 0;
    // The range takes in the first letter of the to code. An E there, as in EUR, is not read as an
    // exponent, because no digit follows it.
    return SaneRate(ReadDownloadedNumber(page.substr(0, end + 1)));
}

std::vector<QuoteLine> ParseQuoteLines(std::string_view csv) {
    std::vector<QuoteLine> lines;
    std::size_t start = 0;
    while (start < csv.size()) {
        std::size_t end = csv.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = csv.size();
        const std::string_view line = csv.substr(start, end - start);
        // CR LF is stepped over as one line end. Further line ends give blank lines, which are
        // skipped below.
        start = end;
        if (start < csv.size() && csv[start] == '\r') ++start;
        if (start < csv.size() && csv[start] == '\n') ++start;
        if (Trimmed(line).empty()) continue;
        QuoteLine quote;
        // Without a comma the whole line becomes the symbol and the value stays 0; the line is
        // still returned, and the caller judges it as an answer without a rate.
        const std::size_t comma = line.find(',');
        std::string_view symbol = Trimmed(line.substr(0, comma));
        if (symbol.size() >= 2 && symbol.front() == '"' && symbol.back() == '"')
            symbol = symbol.substr(1, symbol.size() - 2);
        quote.symbol = std::string(symbol);
        if (comma != std::string_view::npos)
            quote.value = SaneRate(ReadDownloadedNumber(line.substr(comma + 1)));
        lines.push_back(std::move(quote));
    }
    return lines;
}

} // namespace RateQuotes
