#pragma once

// The choices of the panel tool bars as they are kept in the settings file, read without a
// widget: numbers out of a key's range are clamped, a check mark is set only by the value 1.

#include <functional>
#include <string_view>

// Reads an integer key of the tool bar's section, with its default.
using ToolBarKeyReader = std::function<int(std::string_view key, int fallback)>;

struct TTransactionsToolBarChoices {
    int viewMode = 1;   // Group by: 0 none, 1 categories, 2 family members, 3 payee, 4 projects, 5 splits
    int filterMode = 0; // status: 0 none, 1 uncleared, 2 cleared, 3 reconciled
    bool showIncomeExpense = true;
    bool showTransfers = false;
    bool showLoans = false;
    bool showTotal = true;
    bool showFutureTransactions = true;
    bool groupNames = false;
    friend bool operator==(const TTransactionsToolBarChoices&, const TTransactionsToolBarChoices&) = default;
};

inline constexpr int kLastViewMode = 5;
inline constexpr int kLastFilterMode = 3;

TTransactionsToolBarChoices ReadTransactionsToolBarChoices(const ToolBarKeyReader& read);

// The Today and Calendar tool bars: the list shown (0 transactions, 1 events), the grouping
// (0 none, 1 categories, 2 family members, 3 payee, 4 projects) and the two status filters
// (transactions: 0 none, 1 uncleared, 2 cleared, 3 reconciled; events: 0 none, 1 failed,
// 2 in progress, 3 completed).
inline constexpr int kLastPanelViewMode = 1;
inline constexpr int kLastGroupMode = 4;
inline constexpr int kLastEventFilterMode = 3;

struct TTodayToolBarChoices {
    int viewMode = 0;
    int groupMode = 1;
    bool allDays = false;
    bool ascending = true; // `DateSorting`: 0 ascending, 1 descending
    int filterMode = 0;
    int eventFilterMode = 0;
    friend bool operator==(const TTodayToolBarChoices&, const TTodayToolBarChoices&) = default;
};

TTodayToolBarChoices ReadTodayToolBarChoices(const ToolBarKeyReader& read);

// `CellHeight` keeps the index of the chosen height: 0 for 80 pixels, then 200, 300 and 500.
inline constexpr int kLastCellHeight = 3;

struct TCalendarToolBarChoices {
    int viewMode = 0;
    int groupMode = 1;
    bool showCashFlow = true;
    bool showBalance = true;
    int cellHeight = 0;
    int filterMode = 0;
    int eventFilterMode = 0;
    friend bool operator==(const TCalendarToolBarChoices&, const TCalendarToolBarChoices&) = default;
};

TCalendarToolBarChoices ReadCalendarToolBarChoices(const ToolBarKeyReader& read);

// The calendar's minimum row height in pixels for a cell-height index; 80 for any other index.
int CellHeightPixels(int index);

// The Scheduler tool bar (no period): the list shown, the grouping and the schedules' status.
struct TSchedulerToolBarChoices {
    int viewMode = 0;   // 0 transactions, 1 events
    int groupMode = 1;  // 0 none, 1 categories, 2 family members, 3 payee, 4 projects
    int filterMode = 0; // 0 none, 1 active, 2 stopped
    bool showIncomeExpense = true;
    bool showTransfers = false;
    bool showLoans = false;
    friend bool operator==(const TSchedulerToolBarChoices&, const TSchedulerToolBarChoices&) = default;
};

inline constexpr int kLastSchedulerFilterMode = 2;

TSchedulerToolBarChoices ReadSchedulerToolBarChoices(const ToolBarKeyReader& read);

// The Events tool bar: grouping, the "Events and tasks" groups and the events' status.
struct TEventsToolBarChoices {
    int viewMode = 1;        // 0 none, 1 categories, 2 family members, 3 payee, 4 projects
    int eventFilterMode = 0; // 0 none, 1 failed, 2 in progress, 3 completed
    bool showEventsTasks = true;
    friend bool operator==(const TEventsToolBarChoices&, const TEventsToolBarChoices&) = default;
};

TEventsToolBarChoices ReadEventsToolBarChoices(const ToolBarKeyReader& read);
