#pragma once

// What the calendar grid shows, worked out without a widget: the whole weeks around a period, one
// cell per day with its transactions, events, group lines, running balance and cash flow, and
// the heights and widths of the grid's rows and columns.

#include "Event.h"
#include "Transaction.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TDataBase;

namespace calendar {

// One group line of a day: the group's icon and name, the sum of its transactions' converted
// amounts, the number of its events.
struct TCategoryEntry {
    std::int32_t image = 0;
    std::u16string name;
    double amount = 0;
    std::int32_t count = 0;
};

struct TCalendarCell {
    tavix::ADate date;
    double balance = 0; // at the end of the day, display currency, as shown
    double flow = 0;    // net flow of the day: the change of the balance as shown
    bool moved = false; // at least one counted movement
    bool inPeriod = false;
    std::u16string flowText;
    std::u16string balanceText;
    std::u16string dayText;
    std::u16string monthCaption;
    std::vector<tavix::TTransaction> transactions;
    std::vector<tavix::TEvent> events;
    std::vector<TCategoryEntry> groupLines;
};

enum class TGrouping : std::uint8_t { None, Category, FamilyMember, Payee, Project };

struct TCellRequest {
    tavix::ADate firstDay;
    tavix::ADate lastDay;
    int firstDayOfWeek = 0;           // 0 Monday .. 6 Sunday
    std::set<std::uint64_t> accounts; // empty: every account
    std::uint64_t currency = 0;
    TGrouping grouping = TGrouping::None;
    std::u16string search; // already upper-cased; empty: no search
    std::array<std::u16string, 12> monthNames;
    std::u16string noGroupName = u"<none>";
    // A transfer with nothing to group it by gets a line of its own: "<none>" would hide what it is.
    std::u16string transferName = u"Transfer";
};

// The first and last day of the whole weeks that hold the period (days in either order). A first
// day of week outside 0..6 is taken modulo 7.
std::pair<tavix::ADate, tavix::ADate> GridRange(tavix::ADate firstDay, tavix::ADate lastDay,
                                                int firstDayOfWeek);

// The platform's locale-aware upper case, as the search compares texts.
std::u16string UpperCase(const std::u16string& text);

// One cell per day of the grid range, filled from the query results and one balance computation.
std::vector<TCalendarCell> BuildCells(TDataBase& db, const TCellRequest& request,
                                      const std::vector<tavix::TTransaction>& transactions,
                                      const std::vector<tavix::TEvent>& events);

// An uncleared transaction dated on or before today is overdue.
bool IsOverdue(const tavix::TTransaction& row, tavix::ADate today);

// Heights of the rows, the 22-pixel header first, so that the week rows fill the client height
// but none is lower than the minimum.
std::vector<int> RowHeights(int clientHeight, int rowCount, int minimumHeight);
// Widths of the seven columns, filling the client width.
std::array<int, 7> ColumnWidths(int clientWidth);

// How many lines of a height fit in a cell whose lines start 25 pixels below its top and must end
// above the limit (measured from the cell's top); whether the "more" mark takes the next place.
struct TFittingLines {
    int shown = 0;
    bool more = false;
};
TFittingLines FitLines(int limit, int lineHeight, int count);

// Where a group line's name and figure go in a line of a width: side by side after the icon where
// both fit, else the name over the whole upper half and the figure below it without the icon, so
// that a narrow cell cuts neither; the room left for the name, which is elided only where even the
// whole line is too narrow for it.
struct TGroupLineLayout {
    bool stacked = false;
    int nameLeft = 0;
    int nameRoom = 0;
};
inline constexpr int kGroupNameLeft = 32;
[[nodiscard]] TGroupLineLayout LayoutGroupLine(int lineWidth, int nameWidth, int amountWidth);

} // namespace calendar
