#include "TypedDates.h"

#include <array>
#include <string>
#include <vector>

namespace TypedDates {

namespace {

enum class Part : std::uint8_t { Day, Month, Year };

std::array<Part, 3> PartsOf(DateOrder order) {
    switch (order) {
    case DateOrder::MonthDayYear:
        return {Part::Month, Part::Day, Part::Year};
    case DateOrder::YearMonthDay:
        return {Part::Year, Part::Month, Part::Day};
    case DateOrder::DayMonthYear:
        break;
    }
    return {Part::Day, Part::Month, Part::Year};
}

bool IsFigure(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A letter would read as a month's name, which typed figures do not take.
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

struct TPiece {
    std::u16string figures;
    bool closed = false; // a mark followed it
};

// The runs of figures; nothing when the text begins with a mark or holds more than three runs.
std::optional<std::vector<TPiece>> PiecesOf(std::u16string_view typed) {
    std::vector<TPiece> pieces;
    for (const char16_t c : typed) {
        if (IsFigure(c)) {
            if (pieces.empty() || pieces.back().closed) pieces.emplace_back();
            if (pieces.size() > 3) return std::nullopt;
            pieces.back().figures += c;
        } else if (pieces.empty() || IsLetter(c)) {
            return std::nullopt;
        } else {
            pieces.back().closed = true;
        }
    }
    return pieces;
}

size_t WidthOf(Part part) {
    return part == Part::Year ? 4 : 2;
}

// The parts of the date as typed. Figures typed without a mark between them ("1612", "161226",
// "16122026") part at the widths of the pattern's parts: two figures a day or a month, four a
// year first; so the short form a typist uses elsewhere names the date rather than no date.
std::optional<std::vector<TPiece>> PartsTyped(std::u16string_view typed, DateOrder order) {
    auto pieces = PiecesOf(typed);
    if (!pieces || pieces->size() != 1 || pieces->front().closed) return pieces;
    const std::array<Part, 3> parts = PartsOf(order);
    const std::u16string run = pieces->front().figures;
    if (run.size() <= WidthOf(parts[0])) return pieces;
    pieces->clear();
    size_t at = 0;
    for (size_t i = 0; i < parts.size() && at < run.size(); ++i) {
        // The last part takes all that is left, so too many figures are refused there.
        const size_t width = i + 1 < parts.size() ? WidthOf(parts[i]) : run.size() - at;
        pieces->push_back({run.substr(at, width), false});
        at += width;
    }
    for (size_t i = 0; i + 1 < pieces->size(); ++i)
        (*pieces)[i].closed = true;
    return pieces;
}

int ValueOf(const std::u16string& figures) {
    int value = 0;
    for (const char16_t c : figures)
        value = value * 10 + (c - u'0');
    return value;
}

} // namespace

DateOrder OrderOfPattern(std::u16string_view pattern) {
    const size_t day = pattern.find(u'd');
    const size_t month = pattern.find(u'M');
    const size_t year = pattern.find(u'y');
    if (year != std::u16string_view::npos && (day == std::u16string_view::npos || year < day) &&
        (month == std::u16string_view::npos || year < month))
        return DateOrder::YearMonthDay;
    if (month != std::u16string_view::npos && day != std::u16string_view::npos && month < day)
        return DateOrder::MonthDayYear;
    return DateOrder::DayMonthYear;
}

bool MayBecomeDate(std::u16string_view typed, DateOrder order) {
    const auto pieces = PartsTyped(typed, order);
    if (!pieces) return false;
    // A mark after the year ends nothing more.
    if (pieces->size() == 3 && pieces->back().closed) return false;
    const std::array<Part, 3> parts = PartsOf(order);
    int day = 0;
    int month = 0;
    for (size_t i = 0; i < pieces->size(); ++i) {
        const TPiece& piece = (*pieces)[i];
        const int value = ValueOf(piece.figures);
        const size_t width = WidthOf(parts[i]);
        if (piece.figures.size() > width) return false;
        // "0" may still become "05"; a closed or full part of zero never does.
        const bool finished = piece.closed || piece.figures.size() == width;
        if (parts[i] == Part::Day) {
            if (value > 31 || (value == 0 && finished)) return false;
            day = value;
        } else if (parts[i] == Part::Month) {
            if (value > 12 || (value == 0 && finished)) return false;
            month = value;
        } else if (piece.closed && piece.figures.size() != 2 && piece.figures.size() != 4) {
            return false;
        }
    }
    // Any year may still be a leap year: 29 February stays possible until the year is typed.
    return day == 0 || month == 0 || day <= DaysInMonth(2000, month);
}

std::optional<CivilDate> ReadTypedDate(std::u16string_view typed, DateOrder order, const CivilDate& shown) {
    if (!MayBecomeDate(typed, order)) return std::nullopt;
    const auto pieces = PartsTyped(typed, order);
    if (!pieces || pieces->empty()) return std::nullopt;
    const std::array<Part, 3> parts = PartsOf(order);
    CivilDate date = shown;
    for (size_t i = 0; i < pieces->size(); ++i) {
        const std::u16string& figures = (*pieces)[i].figures;
        const int value = ValueOf(figures);
        switch (parts[i]) {
        case Part::Day:
            if (value == 0) return std::nullopt;
            date.day = value;
            break;
        case Part::Month:
            if (value == 0) return std::nullopt;
            date.month = value;
            break;
        case Part::Year:
            // Two figures name a year of the shown year's century.
            if (figures.size() == 2)
                date.year = shown.year - shown.year % 100 + value;
            else if (figures.size() == 4)
                date.year = value;
            else
                return std::nullopt;
            break;
        }
    }
    if (date.day > DaysInMonth(date.year, date.month)) return std::nullopt;
    return date;
}

} // namespace TypedDates
