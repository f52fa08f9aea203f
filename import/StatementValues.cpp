#include "StatementValues.h"

#include <cmath>
#include <string>

#include "AmountParsing.h"
#include "DatePatterns.h"

namespace ExportUtils {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

double ParseStatementAmount(std::u16string_view text, char16_t decimal) {
    std::u16string number;
    bool negative = false;
    bool openBracket = false;
    bool closeBracket = false;
    bool seenDigit = false;
    char16_t lastVisible = 0;
    for (char16_t c : text) {
        if (IsDigit(c)) {
            number.push_back(c);
            seenDigit = true;
        } else if (c == decimal) {
            number.push_back(u'.');
        } else if (!seenDigit && c == u'-') {
            negative = true;
        } else if (!seenDigit && c == u'(') {
            openBracket = true;
        } else if (seenDigit && c == u')') {
            closeBracket = true;
        }
        if (c > u' ') lastVisible = c;
    }
    if (!seenDigit) return 0;
    if (lastVisible == u'-' || (openBracket && closeBracket)) negative = true;
    const double value = ReadPlainNumber(number).value_or(0);
    return negative ? -value : value;
}

namespace {

// Reads up to `limit` digits from `at`; the count read is returned in `length`.
int ReadDigits(std::u16string_view text, std::size_t& at, std::size_t limit, std::size_t& length) {
    int value = 0;
    length = 0;
    while (at < text.size() && IsDigit(text[at]) && length < limit) {
        value = value * 10 + (text[at] - u'0');
        ++at;
        ++length;
    }
    return value;
}

std::optional<DayCount> MakeDay(std::int64_t year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<DayCount>(DaysFromCivil(year, month, day));
}

// "2024-01-25", "2024/1/5", "2024.01.25", with nothing but a time after it.
std::optional<DayCount> ReadYearFirst(std::u16string_view text) {
    std::size_t at = 0;
    std::size_t length = 0;
    const int year = ReadDigits(text, at, 5, length);
    if (length != 4 || at >= text.size() || IsDigit(text[at])) return std::nullopt;
    const char16_t separator = text[at++];
    if (separator != u'-' && separator != u'/' && separator != u'.') return std::nullopt;
    const int month = ReadDigits(text, at, 3, length);
    if (length == 0 || length > 2 || at >= text.size() || text[at] != separator) return std::nullopt;
    ++at;
    const int day = ReadDigits(text, at, 3, length);
    if (length == 0 || length > 2) return std::nullopt;
    if (at < text.size() && text[at] != u' ' && text[at] != u'T') return std::nullopt;
    return MakeDay(year, month, day);
}

} // namespace

std::optional<DayCount> ReadStatementDate(std::u16string_view text, std::u16string_view pattern,
                                          const Settings::TFormatSettings& formats, DayCount today) {
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (auto yearFirst = ReadYearFirst(text)) return yearFirst;
    std::u16string adjusted(text);
    if (const auto apostrophe = adjusted.find(u'\''); apostrophe != std::u16string::npos) {
        // Quicken writes the years from 2000 on after an apostrophe, blank-padded: "' 0" is 2000.
        std::size_t at = apostrophe + 1;
        while (at < adjusted.size() && adjusted[at] == u' ')
            ++at;
        std::size_t length = 0;
        const int year = ReadDigits(adjusted, at, 5, length);
        if (length == 0) return std::nullopt;
        std::u16string yearText;
        for (char c : std::to_string(length <= 2 ? 2000 + year : year))
            yearText.push_back(static_cast<char16_t>(c));
        adjusted = adjusted.substr(0, apostrophe) + u"/" + yearText + adjusted.substr(at);
    }
    return ParseDateWith(adjusted, pattern, formats, today);
}

std::optional<DayCount> ParseOfxDate(std::u16string_view text) {
    if (text.size() < 8) return std::nullopt;
    for (std::size_t i = 0; i < 8; ++i)
        if (!IsDigit(text[i])) return std::nullopt;
    const auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i)
            value = value * 10 + (text[i] - u'0');
        return value;
    };
    return MakeDay(number(0, 4), number(4, 2), number(6, 2));
}

DayCount DayOfDateTime(double dateTime) {
    if (!std::isfinite(dateTime)) return 0;
    return static_cast<DayCount>(DayCountFromDateTimeDays(static_cast<std::int64_t>(std::floor(dateTime))));
}

} // namespace ExportUtils
