/*
 * Writes dates by a pattern, reads them back, and builds captions for days and periods. Writing
 * walks the pattern part by part. Reading takes only the order of day, month and year and the
 * separator from it, then collects numbers from the text, so other punctuation than the pattern's
 * is accepted. A pattern with a month name goes through the named-month reader, which falls back
 * to the numeric one when the text names no month. Both readers end in FullYear and MakeDate,
 * which complete short years and reject impossible dates.
 */
#include "DatePatterns.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
// The no-break space (0xA0) counts as a blank too, so the readers do not turn it into a separator.
bool IsWhite(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

// The zeros go in before the sign, so the minimum counts digits only: 5 with two digits gives
// "05", and -5 gives "-05".
std::u16string Number(std::int64_t value, int minimumDigits) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    if (static_cast<int>(digits.size()) < minimumDigits)
        digits.insert(0, static_cast<std::size_t>(minimumDigits) - digits.size(), '0');
    std::u16string text(digits.begin(), digits.end());
    return negative ? u"-" + text : text;
}

// Only A to Z are folded; accented or non-Latin letters must match in case as well.
bool EqualsFolded(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// As the component library decides it: by the first of the day, month and year letters.
DateOrder OrderOf(std::u16string_view pattern) {
    for (char16_t c : pattern) {
        switch (Lower(c)) {
        case u'd':
            return DateOrder::DayMonthYear;
        case u'm':
            return DateOrder::MonthDayYear;
        case u'y':
            return DateOrder::YearMonthDay;
        default:
            break;
        }
    }
    // A pattern with none of the three letters counts as month first.
    return DateOrder::MonthDayYear;
}

struct NumberToken {
    std::int64_t value = 0;
    std::size_t length = 0;
};

// Completes a year written with one or two digits to the one year that fits the hundred years
// starting fifty before today. With today in 2026 the base is 1976: "80" becomes 1980, while "30"
// first becomes 1930, lies before the base and moves on to 2030.
std::optional<std::int64_t> FullYear(const NumberToken& year, DayCount today, YearDigits digits) {
    if (digits == YearDigits::TwoOrFour && year.length != 2 && year.length != 4) return std::nullopt;
    // The length counts written digits, leading zeros included, so "0026" stays the year 26 while
    // "26" is completed.
    if (year.length > 2) return year.value;
    // Fifty years either side of today, as two-digit years are read by the component library.
    const std::int64_t base = CivilFromDays(today).year - 50;
    std::int64_t full = year.value + base / 100 * 100;
    if (full < base) full += 100;
    return full;
}

// The month is checked before DaysInMonth is asked, so that call gets only 1 to 12. The years 1 to
// 9999 are accepted; 29 February passes only in a leap year.
std::optional<DayCount> MakeDate(std::int64_t year, std::int64_t month, std::int64_t day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, static_cast<int>(month)))
        return std::nullopt;
    return static_cast<DayCount>(DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)));
}

// Moves `at` past the digits it reads. With no digit at `at` it returns nullopt and leaves `at`
// where it was; a run of ten or more digits also gives nullopt, which keeps the value far from
// overflow.
std::optional<NumberToken> ReadNumber(std::u16string_view text, std::size_t& at) {
    NumberToken token;
    while (at < text.size() && IsDigit(text[at])) {
        if (token.length >= 9) return std::nullopt; // no date field is that long
        token.value = token.value * 10 + (text[at] - u'0');
        ++token.length;
        ++at;
    }
    if (token.length == 0) return std::nullopt;
    return token;
}

// What may follow a date: nothing, a trailing separator, or a time (numbers joined by the
// separator, which took the place of ":"), each with blanks around.
bool IsTimeOrNothing(std::u16string_view rest, char16_t separator) {
    // For "16.12.2026 10:30" the rest arrives here as " 10.30", because ParseDateWith has already
    // turned the colon into the separator. The trailing blanks go first, so that a separator
    // standing before them is seen as the last character.
    while (!rest.empty() && IsWhite(rest.back()))
        rest.remove_suffix(1);
    if (!rest.empty() && rest.back() == separator) rest.remove_suffix(1);
    if (rest.empty()) return true;
    std::size_t at = 0;
    // One separator is accepted, and only as the first character; blanks may follow it. ". 10"
    // passes, "..10" does not.
    while (at < rest.size() && (IsWhite(rest[at]) || (at == 0 && rest[at] == separator)))
        ++at;
    if (at == 0) return false;
    while (true) {
        if (at >= rest.size() || !IsDigit(rest[at])) return false;
        while (at < rest.size() && IsDigit(rest[at]))
            ++at;
        // The text must end right after a digit run. Any other character than the separator
        // between two runs, even a blank, makes it no time.
        if (at == rest.size()) return true;
        if (rest[at] != separator) return false;
        ++at;
    }
}

// Reads two or three numbers joined by the separator, checks that at most a time follows, and then
// gives the numbers their meaning by the order. The text must already have its punctuation
// replaced by `separator`.
std::optional<DayCount> ParseNumericDate(std::u16string_view text, DateOrder order, char16_t separator,
                                         DayCount today, YearDigits digits) {
    std::size_t at = 0;
    const auto skipWhite = [&] {
        while (at < text.size() && IsWhite(text[at]))
            ++at;
    };
    skipWhite();
    std::vector<NumberToken> numbers;
    while (true) {
        const auto number = ReadNumber(text, at);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (numbers.size() == 3) break;
        // Blanks around a separator are allowed, as the component library allows them.
        const std::size_t afterNumber = at;
        skipWhite();
        if (at < text.size() && text[at] == separator) {
            ++at;
            skipWhite();
            // The next number is read only if a digit follows the separator. Otherwise `at` goes
            // back to just after the last number, so that in "17.12." the final point is left for
            // IsTimeOrNothing to accept. In "17.12 10:30" the blank alone ends the date and the 10
            // is not taken for a year.
            if (at < text.size() && IsDigit(text[at])) continue;
        }
        at = afterNumber;
        break;
    }
    if (!IsTimeOrNothing(text.substr(at), separator)) return std::nullopt;
    if (numbers.size() < 2) return std::nullopt;
    // The length of 4 makes FullYear take this year as it is, also under YearDigits::TwoOrFour.
    const NumberToken thisYear{CivilFromDays(today).year, 4};
    NumberToken day, month, year;
    // Without a year, a year-first order reads like a month-first one: "12-17" is 17 December
    // under both.
    if (numbers.size() == 2) {
        year = thisYear;
        if (order == DateOrder::DayMonthYear)
            day = numbers[0], month = numbers[1];
        else
            month = numbers[0], day = numbers[1];
    } else if (order == DateOrder::DayMonthYear) {
        day = numbers[0], month = numbers[1], year = numbers[2];
    } else if (order == DateOrder::MonthDayYear) {
        month = numbers[0], day = numbers[1], year = numbers[2];
    } else {
        year = numbers[0], month = numbers[1], day = numbers[2];
    }
    const auto fullYear = FullYear(year, today, digits);
    if (!fullYear) return std::nullopt;
    return MakeDate(*fullYear, month.value, day.value);
}

// Tries the user's full and short names, then those of default-constructed settings, and returns 1
// to 12. Complete names are tried before abbreviations, so an exact match wins over a longer name
// that merely begins with the word.
std::optional<int> MonthOfName(std::u16string_view word, const Settings::TFormatSettings& settings) {
    static const Settings::TFormatSettings english;
    for (const auto* names : {&settings.LongMonthNames, &settings.ShortMonthNames, &english.LongMonthNames,
                              &english.ShortMonthNames}) {
        for (int i = 0; i < 12; ++i)
            if (EqualsFolded(word, (*names)[static_cast<std::size_t>(i)])) return i + 1;
    }
    // A longer abbreviation such as "Sept".
    if (word.size() >= 3)
        for (const auto* names : {&settings.LongMonthNames, &english.LongMonthNames})
            for (int i = 0; i < 12; ++i) {
                // Only words of three or more characters get here, as "Ma" would fit both March
                // and May. If several names begin with the word, the earliest month in the user's
                // language wins.
                const auto& name = (*names)[static_cast<std::size_t>(i)];
                if (word.size() < name.size() &&
                    EqualsFolded(word, std::u16string_view(name).substr(0, word.size())))
                    return i + 1;
            }
    return std::nullopt;
}

// Dates with month names: the month is the word that names one; the numbers are day and year in
// the pattern's order, anything after them (a time) is ignored.
std::optional<DayCount> ParseNamedMonthDate(std::u16string_view text, std::u16string_view pattern,
                                            const Settings::TFormatSettings& settings, DayCount today,
                                            YearDigits digits) {
    // Numbers and words are collected independently of each other, so punctuation and blanks
    // between them do not matter.
    std::vector<NumberToken> numbers;
    std::optional<int> month;
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsDigit(text[at])) {
            const auto number = ReadNumber(text, at);
            // A digit is known to stand here, so this fails only for a run of more than nine
            // digits.
            if (!number) return std::nullopt;
            numbers.push_back(*number);
        } else if (Settings::IsPatternLetter(text[at])) {
            const std::size_t start = at;
            while (at < text.size() && Settings::IsPatternLetter(text[at]))
                ++at;
            // Once a month is found later words are skipped; words that name no month, such as a
            // weekday, are passed over.
            if (!month) month = MonthOfName(text.substr(start, at - start), settings);
        } else {
            ++at;
        }
    }
    // Text such as "17.12.2026" is still read under a named-month pattern. Each character that is
    // neither digit nor blank becomes "/", the separator then handed to the numeric reader.
    if (!month) {
        std::u16string numeric(text);
        for (char16_t& c : numeric)
            if (!IsDigit(c) && !IsWhite(c)) c = u'/';
        return ParseNumericDate(numeric, OrderOf(pattern), u'/', today, digits);
    }
    if (numbers.empty()) return std::nullopt;
    // Day-first and month-first patterns need no distinction: "17 December 2026" and "December 17,
    // 2026" both yield 17, then 2026. Only a year-first pattern swaps the two numbers.
    const bool yearFirst = OrderOf(pattern) == DateOrder::YearMonthDay;
    NumberToken day = numbers[0];
    NumberToken year{CivilFromDays(today).year, 4};
    if (numbers.size() >= 2) {
        day = yearFirst ? numbers[1] : numbers[0];
        year = yearFirst ? numbers[0] : numbers[1];
    }
    const auto fullYear = FullYear(year, today, digits);
    if (!fullYear) return std::nullopt;
    return MakeDate(*fullYear, *month, day.value);
}

// The day before its month's name, for patterns that do not put the month first: "17. Dezember"
// after "dd.MM.yyyy" (the point marks the day as an ordinal where the numbers are joined by points),
// "17 December" after "dd/MM/yyyy".
std::u16string DayBeforeMonth(int day, const std::u16string& monthName, std::u16string_view pattern,
                              const Settings::TFormatSettings& settings) {
    // A "/" in a pattern stands for the user's date separator, so "dd/MM/yyyy" with a point as
    // DateSeparator also gives the day its point.
    char16_t separator = Settings::FirstSeparatorIn(pattern);
    if (separator == 0 || separator == u'/') separator = settings.DateSeparator;
    return Number(day, 0) + (separator == u'.' ? u". " : u" ") + monthName;
}

// One day in the order of the user's short date pattern, so that the month's name never stands
// where the user reads the day: "December 17, 2026" after a month-first pattern, "17. Dezember 2026"
// after "dd.MM.yyyy".
std::u16string DayCaption(int day, const std::u16string& monthName, const std::u16string& year,
                          std::u16string_view pattern, const Settings::TFormatSettings& settings) {
    if (OrderOf(pattern) == DateOrder::MonthDayYear) return monthName + u" " + Number(day, 0) + u", " + year;
    return DayBeforeMonth(day, monthName, pattern, settings) + u" " + year;
}

bool HasPatternLetter(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), Settings::IsPatternLetter);
}

std::u16string_view WithoutLeadingSeparators(std::u16string_view text) {
    while (!text.empty() && !Settings::IsPatternLetter(text.front()))
        text.remove_prefix(1);
    return text;
}

} // namespace

// Builds the text in the pattern's order. With "ddd, d.M.yy" the run of three d takes the short
// day name and the comma and blank are copied; the single letters give unpadded numbers and "yy"
// the last two digits of the year.
std::u16string FormatDateWith(DayCount date, std::u16string_view pattern,
                              const Settings::TFormatSettings& settings) {
    const CivilDate civil = CivilFromDays(date);
    const auto weekday = static_cast<std::size_t>(WeekdayOfDays(date));
    const auto month = static_cast<std::size_t>(civil.month - 1);
    std::u16string text;
    ForEachDatePatternPart(
        pattern, [&text](std::u16string_view quoted) { text += quoted; },
        [&](char16_t letter, std::size_t run) {
            if (letter == u'd') {
                // The run's length doubles as the minimum of digits: "d" writes 5, "dd" writes 05.
                if (run <= 2)
                    text += Number(civil.day, static_cast<int>(run));
                else
                    text += run == 3 ? settings.ShortDayNames[weekday] : settings.LongDayNames[weekday];
            } else if (letter == u'm') {
                if (run <= 2)
                    text += Number(civil.month, static_cast<int>(run));
                else
                    text += run == 3 ? settings.ShortMonthNames[month] : settings.LongMonthNames[month];
            } else {
                // The second remainder keeps the two digits positive for a negative year: -5 gives
                // 95. A single "y" is written like "yy".
                text += run <= 2 ? Number((civil.year % 100 + 100) % 100, 2) : Number(civil.year, 4);
            }
        },
        [&](char16_t c) { text.push_back(c == u'/' ? settings.DateSeparator : c); });
    return text;
}

std::optional<DayCount> ParseDateWith(std::u16string_view text, std::u16string_view pattern,
                                      const Settings::TFormatSettings& settings, DayCount today,
                                      YearDigits digits) {
    std::u16string upper(pattern);
    for (char16_t& c : upper)
        c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    // Searched in the upper-case copy, so "mmm" selects the named-month reader as well. "MMMM"
    // contains "MMM" and needs no test of its own.
    if (upper.find(u"MMM") != std::u16string::npos)
        return ParseNamedMonthDate(text, pattern, settings, today, digits);

    char16_t separator = Settings::FirstSeparatorIn(pattern);
    if (separator == 0) separator = settings.DateSeparator;
    std::u16string cleaned(text);
    // With "dd.MM.yyyy" the text "17/12/2026" becomes "17.12.2026" and is read all the same. A
    // letter becomes a separator too, which makes most text with words fail in the numeric reader.
    for (char16_t& c : cleaned)
        if (!IsDigit(c) && !IsWhite(c)) c = separator;
    return ParseNumericDate(cleaned, OrderOf(pattern), separator, today, digits);
}

std::u16string FormatDateRangeWith(DayCount from, DayCount to,
                                   const std::array<std::u16string, 12>& monthNames,
                                   const Settings::TFormatSettings& settings) {
    // The dates may come in either order; all tests below rely on `from` being the earlier one.
    if (from > to) std::swap(from, to);
    const CivilDate first = CivilFromDays(from);
    const CivilDate last = CivilFromDays(to);
    const std::u16string& monthName = monthNames[static_cast<std::size_t>(first.month - 1)];
    const std::u16string year = Number(first.year, 0);
    // A single day is settled first, and the whole-period captions then apply only within one
    // year. Whatever matches none of them is written as two dates.
    if (from == to) return DayCaption(first.day, monthName, year, settings.ShortDatePattern, settings);
    if (first.year == last.year) {
        const bool fromMonthStart = first.day == 1;
        const bool toMonthEnd = last.day == DaysInMonth(last.year, last.month);
        if (first.month == last.month && fromMonthStart && toMonthEnd) return monthName + u" " + year;
        // A quarter starts in month 1, 4, 7 or 10 and ends two months later: 1 April to 30 June
        // has (4 - 1) % 3 = 0 and gives 3 / 3 + 1, so "Q2". February to April fails the remainder
        // test.
        if (fromMonthStart && toMonthEnd && (first.month - 1) % 3 == 0 && last.month == first.month + 2)
            return u"Q" + Number((first.month - 1) / 3 + 1, 0) + u" " + year;
        if (first.month == 1 && fromMonthStart && last.month == 12 && toMonthEnd) return year;
    }
    return FormatDateWith(from, settings.ShortDatePattern, settings) + u" - " +
           FormatDateWith(to, settings.ShortDatePattern, settings);
}

std::u16string DayMonthCaption(int day, const std::u16string& monthName,
                               const Settings::TFormatSettings& settings) {
    if (OrderOf(settings.ShortDatePattern) == DateOrder::MonthDayYear)
        return monthName + u", " + Number(day, 0);
    return DayBeforeMonth(day, monthName, settings.ShortDatePattern, settings);
}

// Cuts out the first run of "y" and closes the gap. A pattern without a year comes back unchanged,
// and one that holds only a year comes back empty.
std::u16string DayMonthPattern(std::u16string_view pattern) {
    const auto start = pattern.find_first_of(u"yY");
    if (start == std::u16string_view::npos) return std::u16string(pattern);
    auto end = start;
    while (end < pattern.size() && Lower(pattern[end]) == u'y')
        ++end;
    std::u16string_view before = pattern.substr(0, start);
    const std::u16string_view after = pattern.substr(end);
    // The year goes with the separators that join it to the day and the month.
    if (!HasPatternLetter(after)) {
        while (!before.empty() && !Settings::IsPatternLetter(before.back()))
            before.remove_suffix(1);
        return std::u16string(before);
    }
    // With the year first or in the middle, the separators after it go and those before it stay:
    // "dd.yyyy.MM" becomes "dd.MM".
    return std::u16string(before) + std::u16string(WithoutLeadingSeparators(after));
}
