// The calendar grid's cells without a widget: whole weeks for any first day of the week, month
// captions, lines, group lines ordered by amount, the search, overdue rows, the running balance and
// cash flow of the foot strips, and the layout of rows, columns and lines.

#include "CalendarCells.h"
#include "DataBase.h"
#include "EntryIds.h"
#include "NewEntries.h"
#include "NewTransaction.h"
#include "ViewQueries.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tavix;
using namespace calendar;

// Checks how the calendar's cells are built and how its rows, columns and lines are measured.
// CalendarData holds a data base and a TCellRequest: a test adds rows and events and adjusts the
// request, then Build queries the requested days and passes the results to BuildCells, and CellOf
// finds a day's cell in what comes back. The range, overdue and layout tests need no data base and
// call their functions directly. Dates are written with months from 1 to 12 and shifted here to
// the zero-based months of FromYmd.
ADate Ymd(int year, int month, int day) {
    return ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month - 1),
                          static_cast<int16_t>(day));
}

// Euros, cash and a bank account, a small category tree, and today fixed on Saturday 15 June 2024.
class CalendarData : public ::testing::Test {
protected:
    CalendarData() {
        // Uncleared rows count differently before and after today, so the expected balances would
        // change with the real date. The middle of June leaves past and future days within the
        // requested month.
        SetFixedToday(Ymd(2024, 6, 15));
        db.BeginUndoStep(kUndoAdd);
        auto currency = std::make_unique<TCurrency>();
        currency->symbol = u"\u20AC";
        currency->name = u"Euro";
        eur = db.AddEntry(currency, NewEntryId());
        db.defaultCurrency = eur;
        // AddAccount hands eur on, so the currency has to be in the data base before the accounts
        // are made.
        cash = AddAccount(u"Cash");
        bank = AddAccount(u"Bank");
        food = AddCategory(kRootExpense, u"Food");
        // Lies below Food, so that a row booked here shows whether grouping climbs to the
        // top-level category.
        bread = AddCategory(food, u"Bread");
        salary = AddCategory(kRootIncome, u"Salary");
        gifts = AddCategory(kRootIncome, u"Gifts");
        request.firstDay = Ymd(2024, 6, 1);
        request.lastDay = Ymd(2024, 6, 30);
        request.currency = eur;
        request.monthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                              u"July",    u"August",   u"September", u"October", u"November", u"December"};
    }
    // The fixed day is not a member of the fixture and would otherwise outlast the test.
    ~CalendarData() override { ReleaseFixedToday(); }

    std::uint64_t AddAccount(const char16_t* name) { return AddAccountIn(db, name, eur); }
    std::uint64_t AddCategory(std::uint64_t parent, const char16_t* name) {
        return AddCategoryBelow(db, parent, name);
    }
    // A 0 for from or to leaves that side without an account: cash to 0 is an expense, 0 to cash
    // an income, and two accounts make a transfer. Rows are cleared unless a status is given, so
    // they count in the balance whatever their date.
    void Add(ADate date, std::uint64_t from, std::uint64_t to, double amount, std::uint64_t category = 0,
             const char16_t* description = u"", std::uint8_t status = kTransactionCleared) {
        TTransaction row = NewTransaction(date, from, to, amount);
        row.category = category;
        row.description = description;
        row.status = status;
        EXPECT_NE(db.AddTransaction(row), 0u);
    }
    void AddEvent(ADate date, std::uint64_t category, const char16_t* title) {
        TEvent event;
        event.date = date;
        event.category = category;
        event.title = title;
        EXPECT_NE(db.AddEvent(event), 0u);
    }
    // Reads the data base anew on each call, so a test can change request between two calls. The
    // queries take only the days and, for transactions, the accounts; search and grouping reach
    // BuildCells through the request alone. BuildCells also gets the data base, since a balance
    // depends on rows older than the queried days.
    std::vector<TCalendarCell> Build() {
        TTransactionQuery query;
        query.firstDay = request.firstDay;
        query.lastDay = request.lastDay;
        query.accounts = request.accounts;
        std::vector<TTransaction> transactions;
        db.QueryTransactions(transactions, eur, query);
        TEventQuery eventQuery;
        // Events are restricted by day only, as the account choice does not apply to them.
        eventQuery.firstDay = request.firstDay;
        eventQuery.lastDay = request.lastDay;
        std::vector<TEvent> events;
        db.QueryEvents(events, eventQuery);
        return BuildCells(db, request, transactions, events);
    }
    // Returns a reference into the given vector, so keep the result of Build in a variable of its
    // own while the cell is used. The date must be one of the grid's days, filler days included.
    const TCalendarCell& CellOf(const std::vector<TCalendarCell>& cells, ADate date) {
        const auto found =
            std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.date == date; });
        EXPECT_NE(found, cells.end());
        return *found;
    }

    TDataBase db;
    TCellRequest request;
    // In the rows and events of these tests 0 means no account or no category, so a real id has to
    // differ from it.
    std::uint64_t eur = 0, cash = 0, bank = 0, food = 0, bread = 0, salary = 0, gifts = 0;
};

TEST(CalendarGridRange, WholeWeeksForEveryFirstDayOfWeek) {
    // June 2024 runs from a Saturday to a Sunday.
    struct Case {
        const char* name;
        ADate first, last;
        // 0 is Monday and 6 is Sunday.
        int firstDayOfWeek;
        ADate gridFirst, gridLast;
    };
    // With Monday first, Saturday 1 June is preceded by five filler days from 27 May, and Sunday
    // 30 June already ends its week: 35 days. With Saturday first nothing is added in front, but
    // the last week runs on to Friday 5 July, again 35 days. Sunday first needs filler at both
    // ends and gives 42. The 9 in the last case is 2 modulo 7, hence the same range as Wednesday.
    const Case cases[] = {
        {"Monday", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 0, Ymd(2024, 5, 27), Ymd(2024, 6, 30)},
        {"Tuesday", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 1, Ymd(2024, 5, 28), Ymd(2024, 7, 1)},
        {"Wednesday", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 2, Ymd(2024, 5, 29), Ymd(2024, 7, 2)},
        {"Thursday", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 3, Ymd(2024, 5, 30), Ymd(2024, 7, 3)},
        {"Friday", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 4, Ymd(2024, 5, 31), Ymd(2024, 7, 4)},
        {"Saturday starts the period", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 5, Ymd(2024, 6, 1),
         Ymd(2024, 7, 5)},
        {"Sunday", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 6, Ymd(2024, 5, 26), Ymd(2024, 7, 6)},
        {"one day gives its week", Ymd(2024, 6, 15), Ymd(2024, 6, 15), 0, Ymd(2024, 6, 10), Ymd(2024, 6, 16)},
        {"reversed days", Ymd(2024, 6, 30), Ymd(2024, 6, 1), 0, Ymd(2024, 5, 27), Ymd(2024, 6, 30)},
        {"whole weeks stay", Ymd(2024, 6, 3), Ymd(2024, 6, 16), 0, Ymd(2024, 6, 3), Ymd(2024, 6, 16)},
        {"across a year", Ymd(2024, 12, 30), Ymd(2025, 1, 2), 6, Ymd(2024, 12, 29), Ymd(2025, 1, 4)},
        {"a day outside 0..6 counts modulo 7", Ymd(2024, 6, 1), Ymd(2024, 6, 30), 9, Ymd(2024, 5, 29),
         Ymd(2024, 7, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [first, last] = GridRange(c.first, c.last, c.firstDayOfWeek);
        EXPECT_EQ(first, c.gridFirst);
        EXPECT_EQ(last, c.gridLast);
        // Both ends belong to the grid, hence the + 1: 27 May and 30 June are 34 days apart but
        // span 35 days.
        EXPECT_EQ((last.count - first.count + 1) % 7, 0);
    }
}

TEST_F(CalendarData, CellsCoverWholeWeeksWithMonthCaptions) {
    request.firstDayOfWeek = 6;
    const std::vector<TCalendarCell> cells = Build();
    ASSERT_EQ(cells.size(), 42u); // 26 May to 6 July
    EXPECT_EQ(cells.front().date, Ymd(2024, 5, 26));
    // The first cell names its month even though it is not the first day of one; elsewhere the
    // caption marks the 1st.
    EXPECT_EQ(cells.front().monthCaption, u"May");
    EXPECT_EQ(CellOf(cells, Ymd(2024, 6, 1)).monthCaption, u"June");
    EXPECT_EQ(CellOf(cells, Ymd(2024, 7, 1)).monthCaption, u"July");
    EXPECT_TRUE(CellOf(cells, Ymd(2024, 6, 2)).monthCaption.empty());
    EXPECT_EQ(CellOf(cells, Ymd(2024, 6, 2)).dayText, u"2");
    // Of the 42 cells, 6 are days of May and 6 are days of July, which leaves the 30 days of June.
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c.inPeriod; }), 30);
    EXPECT_FALSE(CellOf(cells, Ymd(2024, 5, 31)).inPeriod);
    EXPECT_FALSE(CellOf(cells, Ymd(2024, 7, 1)).inPeriod);

    // The days swapped give the same grid.
    std::swap(request.firstDay, request.lastDay);
    const std::vector<TCalendarCell> swapped = Build();
    // Must stop the test on a difference, because the loop uses one index for both vectors.
    ASSERT_EQ(swapped.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(swapped[i].inPeriod, cells[i].inPeriod);
}

TEST_F(CalendarData, GroupLinesByAbsoluteAmountThenId) {
    const ADate day = Ymd(2024, 6, 10);
    // Rent adds up to 50 from two rows and so ties with Bonus in absolute amount. Rent is made
    // first, and the tie goes to the lower id.
    const std::uint64_t first = AddCategory(kRootExpense, u"Rent");   // -50
    const std::uint64_t second = AddCategory(kRootIncome, u"Refund"); // +20
    const std::uint64_t third = AddCategory(kRootIncome, u"Bonus");   // +50
    Add(day, cash, 0, 30, first);
    Add(day, cash, 0, 20, first);
    Add(day, 0, cash, 20, second);
    Add(day, 0, cash, 50, third);
    Add(day, cash, 0, 4, bread); // counted under its top-level category Food
    Add(day, cash, 0, 1, 0);     // no category

    struct Case {
        const char* name;
        TGrouping grouping;
        std::vector<std::u16string> names;
        std::vector<double> amounts;
    };
    // By category the sign plays no part in the order, and the line without a category is last
    // only because 1 is the smallest amount. The other two groupings net everything into one line:
    // -50 + 20 + 50 - 4 - 1 = 15.
    const Case cases[] = {
        {"by category",
         TGrouping::Category,
         {u"Rent", u"Bonus", u"Refund", u"Food", u"<none>"},
         {-50, 50, 20, -4, -1}},
        {"by payee: everything in the no-group line", TGrouping::Payee, {u"<none>"}, {15}},
        {"no grouping: one line of everything", TGrouping::None, {u"<none>"}, {15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.grouping = c.grouping;
        const std::vector<TCalendarCell> cells = Build();
        const TCalendarCell& cell = CellOf(cells, day);
        // Grouping adds lines to the cell but takes no rows out of it, so all six stay in each
        // case.
        EXPECT_EQ(cell.transactions.size(), 6u);
        std::vector<std::u16string> names;
        std::vector<double> amounts;
        for (const TCategoryEntry& line : cell.groupLines) {
            names.push_back(line.name);
            amounts.push_back(line.amount);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(amounts, c.amounts);
    }
}

// Three payments of 10 francs at 1.2345 are 12.345 euros each; the register shows each as 12.35.
// The day's line of their category adds them as shown: 37.05, not the unrounded 37.035.
TEST_F(CalendarData, GroupLinesAddTheConvertedFiguresAsShown) {
    auto francs = std::make_unique<TCurrency>();
    francs->symbol = u"CHF";
    const std::uint64_t chf = db.AddEntry(francs, NewEntryId());
    // One franc counts as 1.2345 euros. The rows are booked in francs, while Build asks for its
    // figures in eur.
    ASSERT_TRUE(db.SetExRate(chf, eur, 1.2345));
    const std::uint64_t zurich = AddAccountIn(db, u"Zurich", chf);
    const ADate day = Ymd(2024, 6, 12);
    for (int i = 0; i < 3; ++i)
        Add(day, zurich, 0, 10, bread);
    request.grouping = TGrouping::Category;
    const std::vector<TCalendarCell> cells = Build();
    const TCalendarCell& cell = CellOf(cells, day);
    // The three rows share one category and so meet in one line, negative because the money leaves
    // the account.
    ASSERT_EQ(cell.groupLines.size(), 1u);
    EXPECT_DOUBLE_EQ(cell.groupLines[0].amount, -37.05);
}

TEST_F(CalendarData, TransfersWithoutAGroupGetALineOfTheirOwn) {
    const ADate day = Ymd(2024, 6, 11);
    Add(day, cash, bank, 40);       // between two shown accounts: nets to nothing
    Add(day, cash, 0, 6, food);     // an expense
    Add(day, cash, 0, 2);           // an expense without a category
    Add(day, bank, cash, 10, food); // a transfer with a category stays under it

    struct Case {
        const char* name;
        TGrouping grouping;
        // An empty set stands for every account.
        std::set<std::uint64_t> accounts;
        std::vector<std::u16string> names;
        std::vector<double> amounts;
    };
    // Over every account both transfers net to 0, so Food keeps only its expense of 6. Seen from
    // cash alone, the plain transfer is -40, and the one filed under Food brings in 10, so Food
    // becomes -6 + 10 = 4. By payee the category no longer holds a transfer back: both go to the
    // Transfer line, and the two expenses make -8.
    const Case cases[] = {
        {"every account", TGrouping::Category, {}, {u"Food", u"<none>", u"Transfer"}, {-6, -2, 0}},
        {"the cash account only: the transfer's side",
         TGrouping::Category,
         {cash},
         {u"Transfer", u"Food", u"<none>"},
         {-40, 4, -2}},
        {"by payee: every transfer has no payee", TGrouping::Payee, {}, {u"<none>", u"Transfer"}, {-8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.grouping = c.grouping;
        request.accounts = c.accounts;
        const std::vector<TCalendarCell> cells = Build();
        std::vector<std::u16string> names;
        std::vector<double> amounts;
        for (const TCategoryEntry& line : CellOf(cells, day).groupLines) {
            names.push_back(line.name);
            amounts.push_back(line.amount);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(amounts, c.amounts);
    }
}

TEST_F(CalendarData, EventGroupLinesKeepAscendingIds) {
    const ADate day = Ymd(2024, 6, 12);
    // Salary is added before Food, and Food has the most events, yet neither decides the order of
    // the lines: they follow the category ids, with 0 for no category in front.
    AddEvent(day, salary, u"Pay day");
    AddEvent(day, food, u"Market");
    AddEvent(day, food, u"Bakery");
    AddEvent(day, 0, u"Call home");
    request.grouping = TGrouping::Category;
    const std::vector<TCalendarCell> cells = Build();
    const TCalendarCell& cell = CellOf(cells, day);
    ASSERT_EQ(cell.events.size(), 4u);
    ASSERT_EQ(cell.groupLines.size(), 3u);
    // Food was made before Salary; entries without a category come first.
    EXPECT_EQ(cell.groupLines[0].name, u"<none>");
    EXPECT_EQ(cell.groupLines[0].count, 1);
    EXPECT_EQ(cell.groupLines[1].name, u"Food");
    EXPECT_EQ(cell.groupLines[1].count, 2);
    EXPECT_EQ(cell.groupLines[2].name, u"Salary");
}

TEST_F(CalendarData, SearchDropsLinesAndTotalsButNotTheFlow) {
    const ADate day = Ymd(2024, 6, 11);
    Add(day, cash, 0, 3, food, u"Morning coffee");
    Add(day, cash, 0, 40, food, u"Groceries");
    AddEvent(day, 0, u"Coffee with Anna");
    AddEvent(day, 0, u"Dentist");
    request.grouping = TGrouping::Category;
    // The request takes its search text in upper case. The mixed case typed here and the different
    // spellings in the rows show that the match ignores case.
    request.search = UpperCase(u"COFFee");
    const std::vector<TCalendarCell> cells = Build();
    const TCalendarCell& cell = CellOf(cells, day);
    ASSERT_EQ(cell.transactions.size(), 1u);
    EXPECT_EQ(cell.transactions[0].description, u"Morning coffee");
    ASSERT_EQ(cell.events.size(), 1u);
    EXPECT_EQ(cell.events[0].title, u"Coffee with Anna");
    // One line is Food with the coffee's -3, the other belongs to the matching event, which has
    // neither a category nor an amount.
    ASSERT_EQ(cell.groupLines.size(), 2u);
    EXPECT_DOUBLE_EQ(cell.groupLines[0].amount, -3);
    // The foot strips come from the balance computation, which ignores the quick filters.
    EXPECT_DOUBLE_EQ(cell.flow, -43);
}

TEST_F(CalendarData, RunningBalanceAndCashFlow) {
    // Both accounts have to be chosen for the transfer between them to cancel out in the balance.
    request.accounts = {cash, bank};
    Add(Ymd(2024, 5, 1), 0, cash, 100);        // before the grid: only the opening balance
    Add(Ymd(2024, 6, 3), cash, 0, 30, food);   // out
    Add(Ymd(2024, 6, 4), 0, bank, 20, salary); // in
    Add(Ymd(2024, 6, 5), cash, bank, 50);      // between two chosen accounts: moved, no flow
    Add(Ymd(2024, 6, 7), cash, 0, 9, food, u"", kTransactionUncleared);  // not counted yet
    Add(Ymd(2024, 6, 20), cash, 0, 5, food, u"", kTransactionUncleared); // future: counted
    const std::vector<TCalendarCell> cells = Build();
    struct Case {
        ADate day;
        double balance;
        double flow;
        // Tells a day whose movements cancel out from a day without any. Both have a flow of 0,
        // but the first shows 0.00 and the second shows nothing.
        bool moved;
        std::u16string flowText;
        std::u16string balanceText;
    };
    // The balance opens at 100 from the row in May, falls by 30 to 70 and rises by 20 to 90. The
    // transfer on the 5th leaves 90 but marks the day as moved. The uncleared 9 on the 7th lies
    // before the fixed today and changes nothing, while the uncleared 5 on the 20th lies after it
    // and brings the balance to 85.
    const Case cases[] = {
        {Ymd(2024, 5, 27), 100, 0, false, u"", u"\u20AC100.00"},
        {Ymd(2024, 6, 3), 70, -30, true, u"-30.00", u"\u20AC70.00"},
        {Ymd(2024, 6, 4), 90, 20, true, u"+20.00", u"\u20AC90.00"},
        {Ymd(2024, 6, 5), 90, 0, true, u"0.00", u"\u20AC90.00"},
        {Ymd(2024, 6, 7), 90, 0, false, u"", u"\u20AC90.00"},
        {Ymd(2024, 6, 20), 85, -5, true, u"-5.00", u"\u20AC85.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.Day());
        const TCalendarCell& cell = CellOf(cells, c.day);
        EXPECT_DOUBLE_EQ(cell.balance, c.balance);
        EXPECT_DOUBLE_EQ(cell.flow, c.flow);
        EXPECT_EQ(cell.moved, c.moved);
        EXPECT_EQ(cell.flowText, c.flowText);
        EXPECT_EQ(cell.balanceText, c.balanceText);
    }
    // The transfer's converted amount is 0 over both of its accounts.
    ASSERT_EQ(CellOf(cells, Ymd(2024, 6, 5)).transactions.size(), 1u);
    EXPECT_DOUBLE_EQ(CellOf(cells, Ymd(2024, 6, 5)).transactions[0].netAmount, 0);
}

// Today itself already counts as overdue and tomorrow does not; cleared and reconciled rows are
// not overdue even when past. The day is an argument of IsOverdue, so this test needs no fixed
// today.
TEST(CalendarOverdue, UnclearedUpToToday) {
    const ADate today = Ymd(2024, 6, 15);
    struct Case {
        const char* name;
        std::uint8_t status;
        int offset;
        bool overdue;
    };
    const Case cases[] = {
        {"uncleared yesterday", kTransactionUncleared, -1, true},
        {"uncleared today", kTransactionUncleared, 0, true},
        {"uncleared tomorrow", kTransactionUncleared, 1, false},
        {"cleared yesterday", kTransactionCleared, -1, false},
        {"reconciled yesterday", kTransactionReconciled, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTransaction row;
        row.status = c.status;
        // Dates are day counts, so an offset can be added without regard to months.
        row.date = ADate{today.count + c.offset};
        EXPECT_EQ(IsOverdue(row, today), c.overdue);
    }
}

TEST(CalendarLayout, RowsFillTheHeightAboveTheMinimum) {
    struct Case {
        const char* name;
        int clientHeight, rowCount, minimum;
        std::vector<int> heights;
    };
    // The row count includes the header, which keeps 22 pixels. At a height of 300 the five weeks
    // share 278, or 55.6 each; rounding the running edges to 56, 111, 167, 222 and 278 gives the
    // alternating heights and loses no pixel. A minimum of 80 makes the rows taller than the
    // client area. With the header as the only row the result is empty, not a single 22.
    const Case cases[] = {
        {"even rows", 522, 6, 100, {22, 100, 100, 100, 100, 100}},
        {"rounding spread over the rows", 300, 6, 40, {22, 56, 55, 56, 55, 56}},
        {"minimum wins", 300, 6, 80, {22, 80, 80, 80, 80, 80}},
        {"header only", 300, 1, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowHeights(c.clientHeight, c.rowCount, c.minimum), c.heights);
    }
    // A year of weeks keeps every row at the minimum, far beyond the client height.
    const std::vector<int> year = RowHeights(600, 54, 100);
    EXPECT_EQ(year.size(), 54u);
    // Starts after the header, whose 22 pixels would otherwise be the smallest value.
    EXPECT_EQ(*std::min_element(year.begin() + 1, year.end()), 100);
}

TEST(CalendarLayout, ColumnsFillTheWidth) {
    EXPECT_EQ(ColumnWidths(700), (std::array<int, 7>{100, 100, 100, 100, 100, 100, 100}));
    // 703 / 7 is about 100.43. The column edges are rounded, not the widths, so they fall at 100,
    // 201, 301, 402, 502, 603 and 703, and the 3 spare pixels are spread over the week.
    EXPECT_EQ(ColumnWidths(703), (std::array<int, 7>{100, 101, 100, 101, 100, 101, 100}));
}

TEST(CalendarLayout, LinesThatFitAndTheMoreMark) {
    struct Case {
        const char* name;
        int limit, lineHeight, count;
        int shown;
        bool more;
    };
    // Not all of the limit is open to lines: 80 / 24 would hold three, yet two of three are shown.
    // The mark is set whenever some line is left out, even if none fits, as with a limit of 40;
    // with exactly two lines, or none, it stays off.
    const Case cases[] = {
        {"80 pixels: two lines and the mark", 80, 24, 3, 2, true},
        {"80 pixels, two lines: no mark", 80, 24, 2, 2, false},
        {"a strip above the bottom", 56, 24, 3, 1, true},
        {"group lines", 100, 29, 5, 2, true},
        {"nothing to show", 80, 24, 0, 0, false},
        {"too low for one line", 40, 24, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFittingLines fit = FitLines(c.limit, c.lineHeight, c.count);
        EXPECT_EQ(fit.shown, c.shown);
        EXPECT_EQ(fit.more, c.more);
    }
}

TEST(CalendarLayout, GroupLineNamesAreNotCutByTheirFigure) {
    struct Case {
        const char* name;
        int lineWidth, nameWidth, amountWidth;
        bool stacked;
        // The width open to the name, not the width it takes: a name of 60 pixels has 106 in the
        // first case.
        int nameLeft, nameRoom;
    };
    // Side by side the name starts after the icon, 32 pixels in, 8 pixels before the figure, which
    // ends 4 pixels before the edge; stacked it starts 4 pixels in, without the icon.
    const Case cases[] = {
        {"both fit side by side", 200, 60, 50, false, 32, 106},
        {"just fits", 104, 10, 50, false, 32, 10},
        {"one pixel short: stacked", 104, 11, 50, true, 4, 96},
        {"stacked, the name wider than the line: elided", 60, 80, 40, true, 4, 52},
        {"no room at all", 6, 10, 10, true, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGroupLineLayout layout = LayoutGroupLine(c.lineWidth, c.nameWidth, c.amountWidth);
        EXPECT_EQ(layout.stacked, c.stacked);
        EXPECT_EQ(layout.nameLeft, c.nameLeft);
        EXPECT_EQ(layout.nameRoom, c.nameRoom);
    }
}

} // namespace
