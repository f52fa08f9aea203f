#pragma once
// Dates written and read in the patterns of the program: d and dd the day, ddd and dddd the day's
// name, M and MM the month, MMM and MMMM its name, yy and yyyy the year, "/" the date separator,
// text in quotes as it stands; other characters are copied.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "CivilDate.h"
#include "FormatSettings.h"

std::u16string FormatDateWith(DayCount date, std::u16string_view pattern,
                              const Settings::TFormatSettings& settings);

// Walks a pattern in order, as every reader of it takes it apart: `quoted` gets the text between
// quotes (an unclosed quote runs to the end), `run` each run of one of the letters d, M and y in
// either case, as the letter in lower case and the run's length, and `other` every other character.
template <typename Quoted, typename Run, typename Other>
void ForEachDatePatternPart(std::u16string_view pattern, Quoted&& quoted, Run&& run, Other&& other) {
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const auto close = pattern.find(c, i + 1);
            const auto end = close == std::u16string_view::npos ? pattern.size() : close;
            quoted(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const char16_t letter = lower(c);
        if (letter != u'd' && letter != u'm' && letter != u'y') {
            other(c);
            ++i;
            continue;
        }
        std::size_t length = 1;
        while (i + length < pattern.size() && lower(pattern[i + length]) == letter)
            ++length;
        i += length;
        run(letter, length);
    }
}

// How many digits a written year may have: any number, as a user types it, or two or four, as
// files write it ("16.12.202" in a file is a year cut short, not the year 202).
enum class YearDigits { Any, TwoOrFour };

// Nullopt when the text holds no valid date in the pattern's order. Two-digit years fall within
// fifty years before and after today; a missing year is today's year.
std::optional<DayCount> ParseDateWith(std::u16string_view text, std::u16string_view pattern,
                                      const Settings::TFormatSettings& settings, DayCount today,
                                      YearDigits digits = YearDigits::Any);

// The caption of a period: a day, a whole month, a quarter, a year, or both dates. A day follows
// the order of the day and the month in the settings' short date pattern.
std::u16string FormatDateRangeWith(DayCount from, DayCount to,
                                   const std::array<std::u16string, 12>& monthNames,
                                   const Settings::TFormatSettings& settings);

// A day and its month without the year, as the lists caption the rows of their days, in the order of
// the settings' short date pattern: "December, 17" where the month comes first, "17. Dezember" after
// "dd.MM.yyyy", "17 December" after "dd/MM/yyyy" or "yyyy-MM-dd".
std::u16string DayMonthCaption(int day, const std::u16string& monthName,
                               const Settings::TFormatSettings& settings);

// The short date pattern without its year, for dates that stand beside their year or close to
// today: "dd.MM.yyyy" gives "dd.MM", "MM/dd/yy" gives "MM/dd", "yyyy-MM-dd" gives "MM-dd".
std::u16string DayMonthPattern(std::u16string_view pattern);
