/*
 * Works out the calendar's cells and measures without a widget. BuildCells widens the period to
 * whole weeks with GridRange, has the data base compute the balances of those days in one call,
 * sorts transactions and events into cells and groups, and then fills in balances, texts and group
 * lines day by day. The search narrows the rows and group lines but leaves balances and flows as
 * they are. The functions after it share out pixels among rows, columns and lines.
 */
#include "CalendarCells.h"

#include "DataBase.h"
#include "NumberFormatting.h"
#include "ShownAmounts.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace calendar {

namespace {

constexpr int kHeaderHeight = 22;
constexpr int kFirstLineTop = 25;

int Rounded(double value) {
    return static_cast<int>(value + 0.5);
}

std::uint64_t GroupReference(const tavix::TTaggedEntry& entry, TGrouping grouping) {
    switch (grouping) {
    case TGrouping::Category:
        return entry.category;
    case TGrouping::FamilyMember:
        return entry.familyMember;
    case TGrouping::Payee:
        return entry.payee;
    case TGrouping::Project:
        return entry.project;
    case TGrouping::None:
        break;
    }
    return 0;
}

// Only `text` is upper-cased here, so a `search` holding small letters would find nothing.
bool Matches(const std::u16string& search, const std::u16string& text) {
    return search.empty() || UpperCase(text).find(search) != std::u16string::npos;
}

} // namespace

std::pair<tavix::ADate, tavix::ADate> GridRange(tavix::ADate firstDay, tavix::ADate lastDay,
                                                int firstDayOfWeek) {
    if (firstDay > lastDay) std::swap(firstDay, lastDay);
    // In C++ the remainder of a negative number is not positive, so 7 is added before the second
    // remainder: -1 becomes 6.
    const int first = ((firstDayOfWeek % 7) + 7) % 7;
    // With weeks from Sunday (6) to Saturday (5), a period starting on Wednesday (2) goes back (2
    // - 6 + 7) % 7 = 3 days, and one ending on Thursday (3) goes forward 2.
    const int last = (first + 6) % 7;
    // Back at most six days to the week's first day, forward at most six to its last.
    firstDay.count -= (firstDay.DayOfWeek() - first + 7) % 7;
    lastDay.count += (last - lastDay.DayOfWeek() + 7) % 7;
    return {firstDay, lastDay};
}

std::u16string UpperCase(const std::u16string& text) {
    return QString::fromStdU16String(text).toUpper().toStdU16String();
}

bool IsOverdue(const tavix::TTransaction& row, tavix::ADate today) {
    return row.status == tavix::kTransactionUncleared && row.date <= today;
}

std::vector<TCalendarCell> BuildCells(TDataBase& db, const TCellRequest& request,
                                      const std::vector<tavix::TTransaction>& transactions,
                                      const std::vector<tavix::TEvent>& events) {
    tavix::ADate periodFirst = request.firstDay;
    tavix::ADate periodLast = request.lastDay;
    // GridRange orders only its own copies; the inPeriod test below needs these two in order as
    // well.
    if (periodFirst > periodLast) std::swap(periodFirst, periodLast);
    const auto [gridFirst, gridLast] = GridRange(periodFirst, periodLast, request.firstDayOfWeek);

    std::vector<TCalendarCell> cells;
    // Both ends count, hence the + 1: five weeks make 35 cells, and a cell's index is its distance
    // in days from gridFirst.
    cells.resize(static_cast<std::size_t>(gridLast.count - gridFirst.count + 1));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TCalendarCell& cell = cells[i];
        cell.date = tavix::ADate{gridFirst.count + static_cast<std::int32_t>(i)};
        cell.inPeriod = cell.date >= periodFirst && cell.date <= periodLast;
        if (i == 0 || cell.date.Day() == 1) cell.monthCaption = request.monthNames[cell.date.Month() % 12];
    }

    tavix::TDayBalances days;
    tavix::TBalancesRequest balances;
    balances.accounts = request.accounts;
    balances.useAccounts = request.accounts.empty() ? 0 : 1;
    balances.displayCurrency = &request.currency;
    // From the day before the grid: the first day's flow is the change from that day's balance.
    balances.periodStart = tavix::ADate{gridFirst.count - 1};
    balances.periodEnd = gridLast;
    balances.result = &days;
    db.ComputeBalances(balances);
    const int shownDecimals = ShownDecimals(db, request.currency);

    std::vector<std::map<std::uint64_t, TCategoryEntry>> groups(cells.size());
    // A date outside the grid gives -1, and the loops below drop its row. The difference is taken
    // in 64 bits so that dates far apart cannot overflow it. The init-capture is needed where
    // lambdas cannot capture a structured binding by name, as in C++17.
    const auto cellIndex = [&, gridFirst = gridFirst](tavix::ADate date) -> std::ptrdiff_t {
        const std::int64_t index = static_cast<std::int64_t>(date.count) - gridFirst.count;
        return index >= 0 && index < static_cast<std::int64_t>(cells.size())
                   ? static_cast<std::ptrdiff_t>(index)
                   : -1;
    };
    const auto groupOf = [&](const tavix::TTaggedEntry& entry) -> std::uint64_t {
        if (request.grouping == TGrouping::None) return 0;
        return db.GetAncestorBelow(GroupReference(entry, request.grouping), 0);
    };
    // Above every entry id, so the transfers' line comes last among lines of equal amount.
    constexpr std::uint64_t kTransferGroup = ~std::uint64_t{0};
    for (const tavix::TTransaction& row : transactions) {
        if (!Matches(request.search, row.description)) continue;
        const std::ptrdiff_t index = cellIndex(row.date);
        if (index < 0) continue;
        cells[static_cast<std::size_t>(index)].transactions.push_back(row);
        std::uint64_t group = groupOf(row);
        // A transfer that has a group stays in it, and without grouping transfers share the day's
        // one line under key 0.
        if (group == 0 && request.grouping != TGrouping::None && row.IsTransfer()) group = kTransferGroup;
        // A group's line adds its transactions as the register's rows show them, to the cent.
        groups[static_cast<std::size_t>(index)][group].amount +=
            AmountAsShown(db, row.netAmount, request.currency);
    }
    for (const tavix::TEvent& row : events) {
        if (!Matches(request.search, row.title)) continue;
        const std::ptrdiff_t index = cellIndex(row.date);
        if (index < 0) continue;
        cells[static_cast<std::size_t>(index)].events.push_back(row);
        // Events use the same map as transactions, so both of one group end in one line. A group
        // with events alone keeps amount 0 and sorts behind lines that have an amount.
        groups[static_cast<std::size_t>(index)][groupOf(row)].count += 1;
    }

    const auto shownBalance = [&](std::int32_t day) {
        const auto found = days.find(day);
        return Settings::RoundAsWritten(found != days.end() ? found->second.balance : 0.0, shownDecimals);
    };
    // Starts the chain of differences: with 100.00 before the grid and 80.00 at the end of its
    // first day, that day's flow is -20.00.
    double balanceBefore = shownBalance(gridFirst.count - 1);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TCalendarCell& cell = cells[i];
        const auto day = days.find(cell.date.count);
        const tavix::TDayBalanceData figures = day != days.end() ? day->second : tavix::TDayBalanceData{};
        // The flow is the change of the balances as shown, so that a day's balance plus the next
        // day's flow is the next day's balance to the cent, also where converted rows leave parts
        // of a cent that the accounts' balances add up. As written: a day whose rows net to
        // nothing holds a trace of binary noise, which must neither read "+0.00" nor colour the
        // strip as a loss.
        cell.balance = shownBalance(cell.date.count);
        cell.flow = Settings::RoundAsWritten(cell.balance - balanceBefore, shownDecimals);
        balanceBefore = cell.balance;
        cell.moved = figures.moved != 0;
        // A day without movement keeps an empty flow text; a moved day with a flow of 0 gets its
        // text without a plus.
        if (cell.moved) {
            const std::u16string flow = db.FormatAmount(cell.flow, request.currency, false);
            cell.flowText = cell.flow > 0.0 ? u"+" + flow : flow;
        }
        cell.balanceText = db.FormatAmount(cell.balance, request.currency, true);
        cell.dayText = QString::number(cell.date.Day()).toStdU16String();
        // The map gives ascending group ids; the stable sort keeps them among equal amounts.
        for (auto& [id, entry] : groups[i]) {
            // The transfers' key is no entry's id, so it is not looked up. An id with no entry, or
            // with one of another type, takes the no-group name.
            const tavix::TBaseEntry* stored =
                id != kTransferGroup ? db.FindEntry(id, tavix::kTableGeneral) : nullptr;
            if (id == kTransferGroup) {
                entry.name = request.transferName;
            } else if (stored != nullptr && stored->header.typeCode == tavix::kTypeCategory) {
                entry.image = db.GetCategoryIcon(id);
                entry.name = db.GetCategoryName(id);
            } else {
                entry.name = request.noGroupName;
            }
            cell.groupLines.push_back(std::move(entry));
        }
        // Ordered by size whatever the sign: -50 comes before 20.
        std::stable_sort(cell.groupLines.begin(), cell.groupLines.end(),
                         [](const TCategoryEntry& a, const TCategoryEntry& b) {
                             return std::fabs(a.amount) > std::fabs(b.amount);
                         });
    }
    return cells;
}

std::vector<int> RowHeights(int clientHeight, int rowCount, int minimumHeight) {
    std::vector<int> heights;
    if (rowCount < 2) return heights;
    heights.push_back(kHeaderHeight);
    // Rounding the running target instead of each height keeps the sum exact: a client height of
    // 123 with four rows leaves 101 pixels for three weeks, which become 34, 33 and 34. Rows
    // raised to the minimum can push the sum past the client height.
    const double step = static_cast<double>(clientHeight - kHeaderHeight) / (rowCount - 1);
    double target = 0;
    int sum = 0;
    for (int row = 1; row < rowCount; ++row) {
        target += step;
        const int height = std::max(minimumHeight, Rounded(target) - sum);
        heights.push_back(height);
        sum += height;
    }
    return heights;
}

// Uses the same running target as RowHeights, without a minimum: 100 pixels become 14, 15, 14, 14,
// 14, 15 and 14.
std::array<int, 7> ColumnWidths(int clientWidth) {
    std::array<int, 7> widths{};
    const double width = static_cast<double>(clientWidth) / 7;
    double target = 0;
    int sum = 0;
    for (int& column : widths) {
        target += width;
        column = Rounded(target) - sum;
        sum += column;
    }
    return widths;
}

TFittingLines FitLines(int limit, int lineHeight, int count) {
    TFittingLines fit;
    for (int top = kFirstLineTop; fit.shown < count; top += lineHeight) {
        // A line ending exactly on the limit does not fit. With limit 100 and height 20, lines
        // start at 25, 45 and 65, and one at 85 would end at 105: a count of five gives 3 shown
        // and `more`, a count of three gives 3 without it.
        if (top + lineHeight >= limit) {
            fit.more = true;
            break;
        }
        ++fit.shown;
    }
    return fit;
}

TGroupLineLayout LayoutGroupLine(int lineWidth, int nameWidth, int amountWidth) {
    constexpr int kGap = 8;
    constexpr int kRightMargin = 4;
    constexpr int kStackedNameLeft = 4;
    TGroupLineLayout layout;
    // In a line of 200 with an amount of 60, 96 pixels remain: a name of 96 goes beside the
    // amount, while one of 97 is stacked and has room for 192.
    const int sideBySide = lineWidth - kGroupNameLeft - kGap - amountWidth - kRightMargin;
    if (nameWidth <= sideBySide) {
        layout.nameLeft = kGroupNameLeft;
        layout.nameRoom = std::max(0, sideBySide);
        return layout;
    }
    layout.stacked = true;
    layout.nameLeft = kStackedNameLeft;
    layout.nameRoom = std::max(0, lineWidth - kStackedNameLeft - kRightMargin);
    return layout;
}

} // namespace calendar
