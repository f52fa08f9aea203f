#pragma once

// The choices of the Transactions tool bar as they are kept in the settings file, read without a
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
