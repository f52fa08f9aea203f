/*
 * Turns typed or imported text into a double in two stages. Three tolerant readers first rewrite
 * the text as plain ASCII digits with a point for the decimal mark, each dropping or refusing
 * foreign characters in its own way. ReadPlainNumber then accepts or rejects the whole result.
 * None of them keeps state, and the separators come in with each call.
 */
#include "AmountParsing.h"

#include <charconv>
#include <string>

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Whether the character stands for the decimal point under these separators.
bool IsDecimalMark(char16_t c, char16_t decimal, char16_t grouping) {
    // Comma and point both count as decimal marks unless one of them is the grouping mark, so with
    // grouping 0 both "4.5" and "4,5" read as 4.5.
    return c == decimal || (c == u',' && grouping != u',') || (c == u'.' && grouping != u'.');
}

// A grouping mark only separates thousands: one to three digits before the first, exactly three
// after each, none after the decimal mark. Anything else is a slip (often the keypad's point under
// a decimal comma), and dropping the mark would read "4.5" as 45.
bool IsWellPlacedGroupMark(std::u16string_view text, std::size_t at, std::size_t run, bool grouped,
                           bool fraction) {
    // A run of 0 means that no digit precedes the mark, as in ".123".
    if (fraction || run == 0 || run > 3 || (grouped && run != 3)) return false;
    std::size_t digits = 0;
    for (std::size_t i = at + 1; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    return digits == 3;
}

} // namespace

// The text is copied to ASCII while its form is checked. "5." and ".5" pass because one digit on
// either side of the point is enough.
std::optional<double> ReadPlainNumber(std::u16string_view text) {
    std::string ascii;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        // from_chars takes no leading plus, so only a minus is copied.
        if (text[i] == u'-') ascii.push_back('-');
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ascii.push_back(static_cast<char>(text[i++]));
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ascii.push_back(static_cast<char>(text[i++]));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ascii.push_back(static_cast<char>(text[i++]));
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            ascii.push_back(static_cast<char>(text[i++]));
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    // from_chars ignores the process locale, which the GUI toolkit may have changed.
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

// Empty text gives 0, while text that can't be read gives the fallback. With a decimal comma and
// grouping point, "1.234,56" becomes "1234.56", but "4.5" returns the fallback.
double ParseAmountWith(std::u16string_view text, double fallback, char16_t decimal, char16_t grouping) {
    if (text.empty()) return 0;
    std::u16string clean;
    std::size_t run = 0; // digits since the start or the last grouping mark
    bool grouped = false, fraction = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            clean.push_back(c);
            ++run;
        } else if (IsDecimalMark(c, decimal, grouping)) {
            clean.push_back(u'.');
            fraction = true;
        } else if (c == u' ') {
            continue;
        } else if (grouping != 0 && c == grouping) {
            if (!IsWellPlacedGroupMark(text, i, run, grouped, fraction)) return fallback;
            grouped = true;
            run = 0;
        } else {
            // Signs and exponents get through here; ReadPlainNumber rejects other strays, and a
            // second decimal mark too.
            clean.push_back(c);
        }
    }
    return ReadPlainNumber(clean).value_or(fallback);
}

// Skips what stands before the first digit or decimal mark and stops at the next foreign
// character: "EUR 12,50 x" with a decimal comma gives 12.5.
double ParseAmountOrZeroWith(std::u16string_view text, char16_t decimal, char16_t grouping) {
    std::u16string copied;
    for (char16_t c : text) {
        if (IsDigit(c))
            copied.push_back(c);
        else if (IsDecimalMark(c, decimal, grouping))
            copied.push_back(u'.');
        else if (copied.empty())
            continue;
        else
            break;
    }
    return ReadPlainNumber(copied).value_or(0);
}

// Drops foreign characters wherever they stand, so "-1.234,50" with a decimal comma gives -1234.5.
// A minus counts only ahead of everything copied.
double ParseDecimal(std::u16string_view text, char16_t decimal) {
    std::u16string copied;
    for (char16_t c : text) {
        if (IsDigit(c))
            copied.push_back(c);
        else if (c == u'-' && copied.empty())
            copied.push_back(c);
        else if (c == decimal)
            copied.push_back(u'.');
    }
    return ReadPlainNumber(copied).value_or(0);
}
