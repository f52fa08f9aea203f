#include "StatementValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "AmountParsing.h"
#include "DatePatterns.h"
#include "StatementText.h"

namespace ExportUtils {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

namespace {

bool IsBlank(char16_t c) {
    return c <= u' ' || c == u'\u00A0' || c == u'\u2009' || c == u'\u202F';
}

std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Currency symbols and the written forms banks put beside an amount; three capital letters (an
// ISO code) are taken as well.
constexpr std::u16string_view kCurrencyWords[] = {u"US$", u"R$", u"C$",  u"A$", u"kr.", u"kr",  u"Kr",
                                                  u"Kč",  u"zł", u"Fr.", u"Ft", u"lei", u"Rs.", u"Rs"};
constexpr std::u16string_view kCurrencySymbols =
    u"$€£¥₹₽₩₺₪₫¢₴₦฿₱₲₡₵₸₼₾";

// The length of the currency token at the front (or the back) of the text, 0 when there is none.
std::size_t CurrencyAtFront(std::u16string_view text) {
    for (const std::u16string_view word : kCurrencyWords)
        if (text.starts_with(word) && (text.size() == word.size() || !IsAsciiLetter(text[word.size()])))
            return word.size();
    if (text.size() >= 3 && text[0] >= u'A' && text[0] <= u'Z' && text[1] >= u'A' && text[1] <= u'Z' &&
        text[2] >= u'A' && text[2] <= u'Z' && (text.size() == 3 || !IsAsciiLetter(text[3])))
        return 3;
    if (!text.empty() && kCurrencySymbols.find(text.front()) != std::u16string_view::npos) return 1;
    return 0;
}

std::size_t CurrencyAtBack(std::u16string_view text) {
    for (const std::u16string_view word : kCurrencyWords)
        if (text.ends_with(word) &&
            (text.size() == word.size() || !IsAsciiLetter(text[text.size() - word.size() - 1])))
            return word.size();
    const std::size_t n = text.size();
    if (n >= 3 && text[n - 1] >= u'A' && text[n - 1] <= u'Z' && text[n - 2] >= u'A' && text[n - 2] <= u'Z' &&
        text[n - 3] >= u'A' && text[n - 3] <= u'Z' && (n == 3 || !IsAsciiLetter(text[n - 4])))
        return 3;
    if (!text.empty() && kCurrencySymbols.find(text.back()) != std::u16string_view::npos) return 1;
    return 0;
}

// The hyphen, the typographic minus and the en dash some banks' exports write in its place.
bool IsMinus(char16_t c) {
    return c == u'-' || c == u'\u2212' || c == u'\u2013';
}

// "12,-" and "12,--" (the dash of a dash written in place of the cents) are twelve whole units,
// not a trailing minus: the length of the decimal mark and its dashes at the back, 0 when the
// text does not end so.
std::size_t NoCentsAtBack(std::u16string_view text, char16_t decimal) {
    const auto isDash = [](char16_t c) { return IsMinus(c) || c == u'\u2013' || c == u'\u2014'; };
    std::size_t dashes = 0;
    while (dashes < 2 && dashes < text.size() && isDash(text[text.size() - 1 - dashes]))
        ++dashes;
    if (dashes == 0 || text.size() < dashes + 2) return 0;
    const std::size_t mark = text.size() - 1 - dashes;
    return text[mark] == decimal && IsDigit(text[mark - 1]) ? dashes + 1 : 0;
}

// "CR" or "DR" after the amount, as British and card statements write money in and out, or "S"
// or "Soll" and "H" or "Haben" after a blank, as German banks do: the letter, 'C' or 'D', and the
// length of the mark; 0 when the text does not end so. The German mark stands after the digits or
// after the currency that follows them ("1.234,56 EUR S"), never after a word.
std::pair<char16_t, std::size_t> CreditOrDebitAtBack(std::u16string_view text) {
    const std::size_t n = text.size();
    if (n < 3) return {0, 0};
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    for (const auto& [word, letter] :
         {std::pair{std::u16string_view(u"SOLL"), u'D'}, {u"HABEN", u'C'}, {u"S", u'D'}, {u"H", u'C'}}) {
        if (n < word.size() + 2 || !IsBlank(text[n - word.size() - 1])) continue;
        if (!std::equal(word.begin(), word.end(), text.end() - static_cast<std::ptrdiff_t>(word.size()),
                        [&](char16_t w, char16_t c) { return w == upper(c); }))
            continue;
        std::u16string_view before = TrimBlanks(text.substr(0, n - word.size()));
        if (!before.empty() && !IsDigit(before.back()))
            before = TrimBlanks(before.substr(0, before.size() - CurrencyAtBack(before)));
        if (!before.empty() && IsDigit(before.back())) return {letter, word.size()};
    }
    const char16_t letter = upper(text[n - 2]);
    if ((letter != u'C' && letter != u'D') || upper(text[n - 1]) != u'R' || IsAsciiLetter(text[n - 3]))
        return {0, 0};
    return {letter, 2};
}

bool IsGroupingMark(char16_t c, char16_t decimal) {
    if (c == decimal) return false;
    return c == u'.' || c == u',' || c == u'\'' || c == u'\u2019' || IsBlank(c);
}

// Groups after the first are of three digits, or, in the lakh form (1,23,45,678), of two with a
// last group of three.
bool GroupsAreWellFormed(const std::vector<std::size_t>& groups) {
    if (groups.size() < 2) return true;
    if (groups.front() == 0 || groups.back() != 3) return false;
    bool threes = groups.front() <= 3;
    bool lakhs = groups.front() <= 2;
    for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
        threes = threes && groups[i] == 3;
        lakhs = lakhs && groups[i] == 2;
    }
    return threes || lakhs;
}

} // namespace

std::optional<double> ReadStatementAmount(std::u16string_view text, char16_t decimal) {
    text = TrimBlanks(text);
    // Sign, brackets and currency around the digits, from both ends; each may come once.
    bool leadingSign = false, trailingMinus = false, openBracket = false, closeBracket = false;
    bool negative = false, currency = false, noCents = false;
    char16_t creditOrDebit = 0;
    for (bool changed = true; changed && !text.empty();) {
        changed = false;
        if (const std::size_t length = CurrencyAtFront(text); length > 0 && !currency) {
            currency = changed = true;
            text = TrimBlanks(text.substr(length));
        } else if ((IsMinus(text.front()) || text.front() == u'+') && !leadingSign && !openBracket) {
            leadingSign = changed = true;
            negative = IsMinus(text.front());
            text = TrimBlanks(text.substr(1));
        } else if (text.front() == u'(' && !openBracket && !leadingSign) {
            openBracket = changed = true;
            text = TrimBlanks(text.substr(1));
        }
        if (text.empty()) break;
        if (const auto [letter, length] = CreditOrDebitAtBack(text); length > 0 && creditOrDebit == 0) {
            creditOrDebit = letter;
            changed = true;
            text = TrimBlanks(text.substr(0, text.size() - length));
        } else if (const std::size_t length = CurrencyAtBack(text); length > 0 && !currency) {
            currency = changed = true;
            text = TrimBlanks(text.substr(0, text.size() - length));
        } else if (const std::size_t cents = NoCentsAtBack(text, decimal); cents > 0 && !noCents) {
            noCents = changed = true;
            text = text.substr(0, text.size() - cents);
        } else if (IsMinus(text.back()) && !trailingMinus && !closeBracket) {
            trailingMinus = changed = true;
            text = TrimBlanks(text.substr(0, text.size() - 1));
        } else if (text.back() == u')' && !closeBracket && !trailingMinus) {
            closeBracket = changed = true;
            text = TrimBlanks(text.substr(0, text.size() - 1));
        }
    }
    if (openBracket != closeBracket) return std::nullopt;
    if (static_cast<int>(leadingSign) + static_cast<int>(trailingMinus) + static_cast<int>(openBracket) +
            static_cast<int>(creditOrDebit != 0) >
        1)
        return std::nullopt;
    if (trailingMinus || openBracket || creditOrDebit == u'D') negative = true;

    // What is left: digits in groups, at most one decimal mark, digits after it.
    std::string number;
    number.reserve(text.size() + 1);
    std::vector<std::size_t> groups{0};
    char16_t grouping = 0;
    bool inFraction = false;
    bool digits = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            number.push_back(static_cast<char>(c));
            digits = true;
            if (!inFraction) ++groups.back();
        } else if (c == decimal && !inFraction) {
            inFraction = true;
            number.push_back('.');
        } else if (!inFraction && IsGroupingMark(c, decimal) && (grouping == 0 || grouping == c) &&
                   groups.back() > 0 && i + 1 < text.size() && IsDigit(text[i + 1])) {
            grouping = c;
            groups.push_back(0);
        } else {
            return std::nullopt;
        }
    }
    if (!digits || !GroupsAreWellFormed(groups)) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

double ParseStatementAmount(std::u16string_view text, char16_t decimal) {
    return ReadStatementAmount(text, decimal).value_or(0);
}

void CountDecimalMark(std::u16string_view amount, std::size_t& pointOnly, std::size_t& commaOnly) {
    const bool byPoint = ReadStatementAmount(amount, u'.').has_value();
    const bool byComma = ReadStatementAmount(amount, u',').has_value();
    pointOnly += byPoint && !byComma;
    commaOnly += byComma && !byPoint;
}

char16_t SuggestDecimalMark(const std::vector<std::u16string_view>& cells) {
    std::size_t point = 0, comma = 0;
    for (const std::u16string_view cell : cells)
        CountDecimalMark(cell, point, comma);
    if (point == comma) return 0;
    return point > comma ? u'.' : u',';
}

namespace {

// The first two numbers of a date that may say which of them is the day; false for a date with
// fewer, a zero among them, or the year first, which says nothing of the order of day and month.
bool DayAndMonthNumbers(std::u16string_view date, int (&numbers)[2]) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < date.size() && found < 2;) {
        if (!IsDigit(date[i])) {
            ++i;
            continue;
        }
        std::size_t digits = 0;
        int value = 0;
        for (; i < date.size() && IsDigit(date[i]); ++i, ++digits)
            value = digits < 4 ? value * 10 + (date[i] - u'0') : value;
        if (found == 0 && digits > 2) return false;
        numbers[found++] = value;
    }
    return found == 2 && numbers[0] != 0 && numbers[1] != 0;
}

void CountOrder(const int (&numbers)[2], std::size_t& dayFirst, std::size_t& monthFirst) {
    dayFirst += numbers[0] > 12 && numbers[1] <= 12;
    monthFirst += numbers[1] > 12 && numbers[0] <= 12;
}

} // namespace

void CountDateOrder(std::u16string_view date, std::size_t& dayFirst, std::size_t& monthFirst) {
    int numbers[2] = {0, 0};
    if (DayAndMonthNumbers(date, numbers)) CountOrder(numbers, dayFirst, monthFirst);
}

void TDateOrder::Count(std::u16string_view date) {
    int numbers[2] = {0, 0};
    if (!DayAndMonthNumbers(date, numbers)) return;
    CountOrder(numbers, dayFirst, monthFirst);
    if (!eitherWay.empty() || numbers[0] > 12 || numbers[1] > 12 || numbers[0] == numbers[1]) return;
    // Dates written with dots put the day first wherever they are written ("03.04.2026"); the
    // order is open for those with slashes or dashes, as the United States and Britain write both.
    const std::size_t first = date.find_first_of(u"0123456789");
    const std::size_t after = date.find_first_not_of(u"0123456789", first);
    if (after != std::u16string_view::npos && date[after] == u'.') return;
    eitherWay = date;
}

std::optional<std::u16string> DatePatternForOrder(std::u16string_view pattern, std::size_t dayFirst,
                                                  std::size_t monthFirst) {
    if ((dayFirst == 0) == (monthFirst == 0)) return std::nullopt;
    const std::size_t day = pattern.find(u'd'), month = pattern.find(u'M');
    if (day == std::u16string_view::npos || month == std::u16string_view::npos) return std::nullopt;
    if ((day < month) == (dayFirst > 0)) return std::nullopt;
    // Each run of d's takes the place of the run of M's and the other way round.
    const auto run = [&](std::size_t at) {
        std::size_t end = at;
        while (end < pattern.size() && pattern[end] == pattern[at])
            ++end;
        return pattern.substr(at, end - at);
    };
    const std::u16string_view days = run(day), months = run(month);
    std::u16string swapped;
    for (std::size_t i = 0; i < pattern.size();) {
        if (i == day || i == month) {
            swapped += i == day ? months : days;
            i += (i == day ? days : months).size();
        } else {
            swapped += pattern[i++];
        }
    }
    return swapped;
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

bool IsLetter(char16_t c) {
    return IsAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && !IsBlank(c) && c != u'\u2019');
}

bool SameWord(std::u16string_view word, std::u16string_view name) {
    // ASCII and Latin-1 letters fold to lower case: "MIÉ" is "mié".
    const auto fold = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)
                   ? static_cast<char16_t>(c + 32)
                   : c;
    };
    if (name.ends_with(u'.')) name.remove_suffix(1); // "Mi." as some locales abbreviate
    return !name.empty() && word.size() == name.size() &&
           std::equal(word.begin(), word.end(), name.begin(),
                      [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
}

// The weekdays as the banks of other languages name them in their files, long and short, with
// and without their accents. A weekday's name is only ever passed over, never read: the date is
// what the digits (or a month's name) say, so a name from any of these languages is safe to skip.
constexpr std::u16string_view kForeignDayNames[] = {
    // German
    u"montag", u"dienstag", u"mittwoch", u"donnerstag", u"freitag", u"samstag", u"sonnabend", u"sonntag",
    u"mo", u"di", u"mi", u"do", u"fr", u"sa", u"so",
    // French
    u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi", u"dimanche", u"lun", u"mar", u"mer",
    u"jeu", u"ven", u"sam", u"dim",
    // Dutch
    u"maandag", u"dinsdag", u"woensdag", u"donderdag", u"vrijdag", u"zaterdag", u"zondag", u"ma", u"wo",
    u"vr", u"za", u"zo",
    // Spanish
    u"lunes", u"martes", u"miércoles", u"miercoles", u"jueves", u"viernes", u"sábado", u"sabado", u"domingo",
    u"mié", u"mie", u"jue", u"vie", u"sáb", u"sab", u"dom", u"lu", u"ju", u"vi", u"sá",
    // Italian
    u"lunedì", u"lunedi", u"martedì", u"martedi", u"mercoledì", u"mercoledi", u"giovedì", u"giovedi",
    u"venerdì", u"venerdi", u"sabato", u"domenica", u"gio",
    // English beside the three-letter names
    u"tues", u"thur", u"thurs"};

bool IsDayName(std::u16string_view word, const Settings::TFormatSettings& formats) {
    static const Settings::TFormatSettings english;
    for (const auto* names :
         {&formats.ShortDayNames, &formats.LongDayNames, &english.ShortDayNames, &english.LongDayNames})
        for (const std::u16string& name : *names)
            if (SameWord(word, name)) return true;
    return std::any_of(std::begin(kForeignDayNames), std::end(kForeignDayNames),
                       [&](std::u16string_view name) { return SameWord(word, name); });
}

// The date without the name of its weekday before or after it ("Mi, 16.12.2026", "Wed 12/16/2026",
// "16.12.2026 Mittwoch", "mer. 16/12/2026"), in the user's language, English or another language
// of the banks' files; the text as it was when it names none.
std::u16string_view WithoutDayName(std::u16string_view text, const Settings::TFormatSettings& formats) {
    const auto isGlue = [](char16_t c) { return IsBlank(c) || c == u',' || c == u'.'; };
    std::size_t end = 0;
    while (end < text.size() && IsLetter(text[end]))
        ++end;
    if (end > 0 && IsDayName(text.substr(0, end), formats)) {
        while (end < text.size() && isGlue(text[end]))
            ++end;
        return text.substr(end);
    }
    std::size_t last = text.size();
    if (last > 0 && text[last - 1] == u'.') --last; // "Mi."
    std::size_t start = last;
    while (start > 0 && IsLetter(text[start - 1]))
        --start;
    if (start < last && start > 0 && IsDayName(text.substr(start, last - start), formats)) {
        while (start > 0 && isGlue(text[start - 1]))
            --start;
        return text.substr(0, start);
    }
    return text;
}

// A date written as its digits alone ("20261216", "161226"), as banks write them for machines:
// six or eight digits in the order of the pattern, the year of two or four digits.
std::optional<DayCount> ReadCompactDate(std::u16string_view text, std::u16string_view pattern,
                                        DayCount today) {
    if ((text.size() != 6 && text.size() != 8) || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    char16_t first = u'M';
    for (const char16_t c : pattern)
        if (c == u'd' || c == u'D' || c == u'M' || c == u'm' || c == u'y' || c == u'Y') {
            first = c == u'D' ? u'd' : c == u'm' ? u'M' : c == u'Y' ? u'y' : c;
            break;
        }
    const std::size_t yearLength = text.size() - 4;
    const auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i)
            value = value * 10 + (text[i] - u'0');
        return value;
    };
    const auto fullYear = [&](int year) -> std::int64_t {
        if (yearLength > 2) return year;
        // Fifty years either side of today, as the pattern's two-digit years are read.
        const std::int64_t base = CivilFromDays(today).year - 50;
        const std::int64_t full = year + base / 100 * 100;
        return full < base ? full + 100 : full;
    };
    const auto yearFirst = [&] {
        return MakeDay(fullYear(number(0, yearLength)), number(yearLength, 2), number(yearLength + 2, 2));
    };
    if (first == u'y') return yearFirst();
    const int a = number(0, 2), b = number(2, 2);
    if (auto day = MakeDay(fullYear(number(4, yearLength)), first == u'd' ? b : a, first == u'd' ? a : b))
        return day;
    // Eight digits year first are the ISO date, read so whatever the pattern, as "2026-12-16" is.
    return yearLength == 4 ? yearFirst() : std::nullopt;
}

// The month (1 to 12) a word names in the user's language or in English, written out, short, or
// cut after its third letter ("Sept"); 0 when it names none.
int MonthNamed(std::u16string_view word, const Settings::TFormatSettings& formats) {
    static const Settings::TFormatSettings english;
    for (const auto* names : {&formats.LongMonthNames, &formats.ShortMonthNames, &english.LongMonthNames,
                              &english.ShortMonthNames})
        for (std::size_t i = 0; i < names->size(); ++i) {
            const std::u16string_view name = (*names)[i];
            if (SameWord(word, name) || (word.size() >= 3 && word.size() < name.size() &&
                                         SameWord(word, name.substr(0, word.size()))))
                return static_cast<int>(i) + 1;
        }
    return 0;
}

// A date that names its month ("16-Dec-2026", "Dec 16, 2026", "Wed 16 Dec 26") read by a pattern
// of numbers: the name says the month whatever the pattern, as a year-first date says its order,
// and the two numbers are day and year, the year first when it has four digits or the pattern puts
// it first. Nothing is guessed: a word that is neither a month's nor a weekday's name, two months,
// or other than two numbers (a time after it) leave the date unread.
std::optional<DayCount> ReadNamedMonth(std::u16string_view text, std::u16string_view pattern,
                                       const Settings::TFormatSettings& formats, DayCount today) {
    int month = 0;
    std::vector<std::u16string_view> numbers;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (IsDigit(text[at])) {
            while (at < text.size() && IsDigit(text[at]))
                ++at;
            if (numbers.size() == 2 || at - start > 4) return std::nullopt;
            numbers.push_back(text.substr(start, at - start));
        } else if (IsLetter(text[at])) {
            while (at < text.size() && IsLetter(text[at]))
                ++at;
            const std::u16string_view word = text.substr(start, at - start);
            if (const int named = MonthNamed(word, formats); named != 0) {
                if (month != 0 && month != named) return std::nullopt;
                month = named;
            } else if (!IsDayName(word, formats)) {
                return std::nullopt;
            }
        } else {
            ++at;
        }
    }
    if (month == 0 || numbers.size() != 2) return std::nullopt;
    const auto firstLetter = std::find_if(pattern.begin(), pattern.end(), [](char16_t c) {
        return c == u'd' || c == u'D' || c == u'M' || c == u'm' || c == u'y' || c == u'Y';
    });
    const bool patternYearFirst =
        firstLetter != pattern.end() && (*firstLetter == u'y' || *firstLetter == u'Y');
    const bool yearFirst = numbers[0].size() > 2 || (numbers[1].size() <= 2 && patternYearFirst);
    const std::u16string_view dayText = yearFirst ? numbers[1] : numbers[0];
    const std::u16string_view yearText = yearFirst ? numbers[0] : numbers[1];
    if (dayText.size() > 2 || (yearText.size() != 2 && yearText.size() != 4)) return std::nullopt;
    const auto number = [](std::u16string_view digits) {
        int value = 0;
        for (const char16_t c : digits)
            value = value * 10 + (c - u'0');
        return value;
    };
    std::int64_t year = number(yearText);
    if (yearText.size() <= 2) {
        // Fifty years either side of today, as the patterns read two-digit years.
        const std::int64_t base = CivilFromDays(today).year - 50;
        year += base / 100 * 100;
        if (year < base) year += 100;
    }
    return MakeDay(year, month, number(dayText));
}

// The date with what Quicken adds to its years, in the pattern's order.
std::optional<DayCount> ReadDateAsWritten(std::u16string_view text, std::u16string_view pattern,
                                          const Settings::TFormatSettings& formats, DayCount today);

} // namespace

std::optional<DayCount> ReadStatementDate(std::u16string_view text, std::u16string_view pattern,
                                          const Settings::TFormatSettings& formats, DayCount today) {
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const auto read = [&](std::u16string_view date) -> std::optional<DayCount> {
        if (auto yearFirst = ReadYearFirst(date)) return yearFirst;
        if (auto compact = ReadCompactDate(date, pattern, today)) return compact;
        return ReadDateAsWritten(date, pattern, formats, today);
    };
    if (auto day = read(text)) return day;
    if (auto day = ReadNamedMonth(text, pattern, formats, today)) return day;
    // Only a date that does not read as it stands loses a weekday's name: a month's name may be
    // spelt like one.
    const std::u16string_view dated = WithoutDayName(text, formats);
    if (dated.size() == text.size() || dated.empty()) return std::nullopt;
    return read(dated);
}

namespace {

std::optional<DayCount> ReadDateAsWritten(std::u16string_view text, std::u16string_view pattern,
                                          const Settings::TFormatSettings& formats, DayCount today) {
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
    return ParseDateWith(adjusted, pattern, formats, today, YearDigits::TwoOrFour);
}

} // namespace

std::optional<DebitCreditMark> ReadDebitCreditMark(std::u16string_view text) {
    // The accents as written in either case: only ASCII letters are raised.
    static constexpr std::u16string_view kDebits[] = {u"S",  u"SOLL",       u"D",          u"DR", u"DEBIT",
                                                      u"AF", u"D\u00E9BIT", u"D\u00C9BIT", u"-",  u"\u2212"};
    static constexpr std::u16string_view kCredits[] = {
        u"H", u"HABEN", u"C", u"CR", u"CREDIT", u"BIJ", u"CR\u00E9DIT", u"CR\u00C9DIT", u"+"};
    const std::u16string upper = UpperAscii(TrimBlanks(text));
    if (std::find(std::begin(kDebits), std::end(kDebits), upper) != std::end(kDebits))
        return DebitCreditMark::Debit;
    if (std::find(std::begin(kCredits), std::end(kCredits), upper) != std::end(kCredits))
        return DebitCreditMark::Credit;
    return std::nullopt;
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
