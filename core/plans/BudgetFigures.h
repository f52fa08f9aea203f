#pragma once
// The figures of budgets and saving targets per period: which transactions count, the sum they
// reach, the target (carried over from period to period when the budget accumulates) and what
// remains, for the periods of the history and of the forecast.
#include <cstdint>
#include <functional>
#include <vector>

#include "ADate.h"
#include "Budget.h"
#include "TavixDB.h"
#include "Transaction.h"

namespace tavix {

// What the budget page asks of CalculateBudgets.
struct TTavixDB::TBudgetQuery {
    TTavixDB* dataBase = nullptr; // the caller's data base; the calculation reads the one it runs on
    std::vector<TBudget>* result = nullptr; // refilled with the budgets that pass, with their periods
    uint32_t interval = 0;                  // not 0: only budgets of this interval
    // Each list, when not empty, keeps the budgets whose reference (for tags: one of whose tags)
    // is a listed id or lies below one.
    TIdList categories{};
    TIdList familyMembers{};
    TIdList payees{};
    TIdList projects{};
    TIdList tags{};
    bool statusFilterOn = false; // judged by the remainder of the current period
    bool completedWanted = false;
    bool kindFilterOn = false;
    bool budgetsWanted = true; // spending budgets rather than saving targets
    uint64_t budgetId = 0;     // not 0: only this budget
    // Off: the periods get their sums but keep no copies of their transactions, which a list of
    // many budgets over years of transactions spends most of its time making.
    bool withTransactions = true;
    // The current period's remainder as the rows show it, which judges the state: converted
    // spending and large sums leave parts of a cent that a row showing 0.00 left must not count as
    // in progress. None: the remainder as worked out.
    std::function<double(const TBudget& budget)> shownRemainder{};
    // A counted row's amount in the budget's currency as its transactions window shows it, so a
    // period's actual figure is that window's total to the cent where converted rows leave parts
    // of a cent. None: each row as converted.
    std::function<double(double amount, uint64_t currencyId)> rowAsShown{};
};
using TBudgetQuery = TTavixDB::TBudgetQuery;

// The accounts and categories that one side (include or exclude) of a budget's filters names.
struct BudgetFilterGroup {
    TIdSet accounts{};
    TIdList categories{};
    TIdList familyMembers{};
    TIdList payees{};
    TIdList projects{};
    TIdList tags{};
};

// A spending budget counts expenses and not income; every other budget is a saving target.
bool IsSpendingBudget(const TBudget& budget);

// Sorts the filters into the include and the exclude group by kind; unknown kinds are ignored.
void SortBudgetFilters(const std::vector<TBudgetFilter>& filters, BudgetFilterGroup& include,
                       BudgetFilterGroup& exclude);

// The budget's switches let the transaction count: its clearing state (by default an uncleared
// one counts only in the future), transfers, loan payments, expenses and income.
bool BudgetSwitchesAdmit(const TBudget& budget, const TTransaction& transaction, ADate today);
// What the switches read of a transaction.
struct BudgetSwitchFacts {
    ADate date;
    bool uncleared = false;
    bool loan = false;
    bool hasSource = false;
    bool hasTarget = false;
};
bool BudgetSwitchesAdmit(const TBudget& budget, const BudgetSwitchFacts& facts, ADate today);

// The history period that holds the transaction's date takes it when it is dated today or earlier;
// the forecast period that holds the date takes it in any case. A period that takes it adds its
// net amount to the actual figure and keeps a copy.
void PlaceInPeriods(TBudget& budget, const TTransaction& transaction, ADate today);

// Remainders of every period; when the budget accumulates, each target is the base target plus the
// previous period's remainder, the current period keeping in the forecast the target it has in the
// history.
void SettleBudgetPeriods(TBudget& budget);

// Judged by the current period's remainder; completed is exactly what is not in progress.
bool IsBudgetInProgress(bool spending, double remainder);
bool PassesBudgetState(const TBudget& budget, bool completedWanted);
bool PassesBudgetState(const TBudget& budget, bool completedWanted, double remainder);

} // namespace tavix
