/*
 * Works out what each budget has spent or earned, period by period, and which budgets an asked
 * query keeps. CalculateBudgets loads the budgets, drops those the query does not want, and
 * fetches each remaining one's transactions with the include filters already applied. Each
 * transaction then has to pass the budget's switches and the exclude filters before PlaceInPeriods
 * adds it to history and forecast. SettleBudgetPeriods must run after the last transaction is
 * placed, because targets and remainders build on the finished sums. The test for completed or in
 * progress reads those remainders and so comes last.
 */
#include "BudgetFigures.h"

#include "QuerySupport.h"

namespace tavix {
namespace {

// Sums of doubles rarely end at exactly zero; a remainder smaller than this counts as nothing
// left.
constexpr double kStateTolerance = 0.0001;

// The base target has the sign of the money the budget watches: expenses are negative.
double BaseTarget(const TBudget& budget) { return IsSpendingBudget(budget) ? -budget.amount : budget.amount; }

// Stores a copy, since the same transaction may be taken by a history period and a forecast
// period.
void Take(TBudget::TBudgetHistory& period, const TTransaction& transaction) {
    period.actual += transaction.netAmount;
    period.transactions.push_back(transaction);
}

// The exclude side of a budget's filters, with the category walks remembered for the budget's run.
class ExcludeTest {
public:
    // Keeps a reference to the group, which must outlive this object.
    ExcludeTest(TTavixDB& db, const BudgetFilterGroup& group)
        : db_(db), group_(group), categories_(db, group.categories), familyMembers_(db, group.familyMembers),
          payees_(db, group.payees), projects_(db, group.projects), tags_(db, group.tags) {}

    // The transaction is not const because its tags may be loaded here. Accounts and single
    // references are tested first, so that this load happens only when nothing else has decided.
    bool Excludes(TTransaction& transaction) {
        if (group_.accounts.count(transaction.sourceAccount) || group_.accounts.count(transaction.targetAccount))
            return true;
        if (Hits(categories_, transaction.category) || Hits(familyMembers_, transaction.familyMember) ||
            Hits(payees_, transaction.payee) || Hits(projects_, transaction.project))
            return true;
        if (tags_.Empty()) return false;
        // Previews come with their schedule's tags and have none stored under their own id.
        if (!transaction.isOccurrence) transaction.LoadTags(db_);
        for (uint64_t tag : transaction.tags)
            if (tags_.Passes(tag)) return true;
        return false;
    }

private:
    // An empty exclude list must exclude nothing, so emptiness is asked before Passes.
    static bool Hits(CategoryListTest& test, uint64_t reference) { return !test.Empty() && test.Passes(reference); }

    TTavixDB& db_;
    const BudgetFilterGroup& group_;
    CategoryListTest categories_;
    CategoryListTest familyMembers_;
    CategoryListTest payees_;
    CategoryListTest projects_;
    CategoryListTest tags_;
};

} // namespace

// A budget that counts both directions, or neither, is not a spending budget and keeps its target
// positive.
bool IsSpendingBudget(const TBudget& budget) { return budget.countsExpenses && !budget.countsIncome; }

// Adds to the groups without clearing them, so the caller passes empty ones.
void SortBudgetFilters(const std::vector<TBudgetFilter>& filters, BudgetFilterGroup& include,
                       BudgetFilterGroup& exclude) {
    for (const TBudgetFilter& filter : filters) {
        BudgetFilterGroup& group = filter.exclude ? exclude : include;
        switch (filter.kind) {
        case kBudgetFilterAccount: group.accounts.insert(filter.refId); break;
        case kBudgetFilterCategory: group.categories.push_back(filter.refId); break;
        case kBudgetFilterFamilyMember: group.familyMembers.push_back(filter.refId); break;
        case kBudgetFilterPayee: group.payees.push_back(filter.refId); break;
        case kBudgetFilterTag: group.tags.push_back(filter.refId); break;
        case kBudgetFilterProject: group.projects.push_back(filter.refId); break;
        // A filter of an unknown kind is ignored and narrows nothing.
        default: break;
        }
    }
}

// Each switch can only reject, so the order of the tests does not change the result.
bool BudgetSwitchesAdmit(const TBudget& budget, const TTransaction& transaction, ADate today) {
    const bool uncleared = transaction.status == kTransactionUncleared;
    if (budget.excludeUncleared && uncleared) return false;
    if (budget.includeUncleared && !uncleared) return false;
    // With neither uncleared switch set, an uncleared transaction counts only if it is dated after
    // today; one due today or earlier is left out until its status changes.
    if (!budget.excludeUncleared && !budget.includeUncleared && uncleared && transaction.date <= today) return false;
    const bool transfer = transaction.IsTransfer();
    if (!budget.includeTransfers && transfer) return false;
    if (!budget.includeLoans && transaction.loanId != 0) return false;
    // Transfers are spared here and below: they touch accounts on both sides and are governed by
    // includeTransfers alone, not by the direction of the money.
    if (!budget.countsExpenses && !transfer && transaction.sourceAccount != 0) return false;
    if (!budget.countsIncome && !transfer && transaction.targetAccount != 0) return false;
    return true;
}

// Both lists must be in date order, since the first period whose last day is not before the date
// takes the transaction. With periods ending on 31 January and 28 February, 10 February skips the
// first and stops at the second.
void PlaceInPeriods(TBudget& budget, const TTransaction& transaction, ADate today) {
    const ADate date = transaction.date;
    if (!budget.history.empty() && date <= budget.history.back().lastDay) {
        for (TBudget::TBudgetHistory& period : budget.history) {
            if (period.lastDay < date) continue;
            // History holds what has happened up to today; a later date in the current period is
            // left to the forecast.
            if (date <= today) Take(period, transaction);
            break;
        }
    }
    // The loop compares last days only, so without this test every older transaction would fall
    // into the first forecast period.
    if (!budget.forecast.empty() && date >= budget.forecast.front().firstDay) {
        for (TBudget::TBudgetHistory& period : budget.forecast) {
            if (period.lastDay < date) continue;
            Take(period, transaction);
            break;
        }
    }
}

// With accumulation, each target is the base plus the previous remainder. For a spending budget of
// 100 the base is -100: an actual of -80 leaves -20, so the next target is -120. Without
// accumulation the targets stay as they were loaded and only the remainders are computed.
void SettleBudgetPeriods(TBudget& budget) {
    const double base = BaseTarget(budget);
    const bool accumulate = budget.accumulate != 0;
    double running = base;
    double carried = base;
    for (TBudget::TBudgetHistory& period : budget.history) {
        if (accumulate) period.target = running;
        period.remainder = period.target - period.actual;
        // Keeps the last history period's own target, not the one after it, so the first forecast
        // period starts from the same amount. With history targets -100 and -120, the forecast
        // begins at -120.
        carried = running;
        running = base + period.remainder;
    }
    for (TBudget::TBudgetHistory& period : budget.forecast) {
        if (accumulate) period.target = carried;
        period.remainder = period.target - period.actual;
        carried = base + period.remainder;
    }
}

// Spending remainders are negative while money is left: target -100 and actual -80 give -20, in
// progress. At 0, or at +5 after overspending, the budget is completed. A saving target mirrors
// this with positive remainders.
bool IsBudgetInProgress(bool spending, double remainder) {
    return spending ? remainder <= -kStateTolerance : remainder >= kStateTolerance;
}

// The last history period decides; a budget without history matches neither state.
bool PassesBudgetState(const TBudget& budget, bool completedWanted) {
    if (budget.history.empty()) return false;
    const bool inProgress = IsBudgetInProgress(IsSpendingBudget(budget), budget.history.back().remainder);
    return inProgress != completedWanted;
}

bool TTavixDB::CalculateBudgets(TBudgetQuery query) {
    if (!query.result) return false;
    std::vector<TBudget>& budgets = *query.result;
    // Read once, so that a run across midnight judges all budgets by the same day.
    const ADate today = ADate::Today();
    GetBudgets(budgets, false);

    // Built once outside the loop and shared by all budgets.
    ReferenceFilter references{{*this, query.categories},
                               {*this, query.familyMembers},
                               {*this, query.payees},
                               {*this, query.projects}};
    CategoryListTest tagTest(*this, query.tags);
    size_t kept = 0;
    for (TBudget& budget : budgets) {
        if (query.budgetId != 0 && budget.header.id != query.budgetId) continue;
        if (query.kindFilterOn && IsSpendingBudget(budget) != query.budgetsWanted) continue;
        if (query.interval != 0 && static_cast<int64_t>(budget.interval) != static_cast<int64_t>(query.interval))
            continue;
        if (IsEntryHidden(budget)) continue;
        budget.GetStrings(*this);
        if (budget.history.empty() || budget.forecast.empty()) continue;
        if (!references.Passes(budget) || !tagTest.PassesAny(budget.tags)) continue;

        BudgetFilterGroup include, exclude;
        SortBudgetFilters(budget.filters, include, exclude);
        // With both custom switches set, the includeCustom value is the one handed to the query.
        const bool favouritesOn = budget.includeCustom || budget.excludeCustom;
        std::vector<TTransaction> transactions;
        QueryTransactions(&transactions, &budget.currencyId, budget.coveredFrom, budget.coveredTo, include.accounts,
                          include.categories, include.familyMembers, include.payees, include.projects, include.tags,
                          favouritesOn, budget.includeCustom != 0, 0, 0, 0, 1, 0);

        ExcludeTest excluded(*this, exclude);
        for (TTransaction& transaction : transactions) {
            if (!BudgetSwitchesAdmit(budget, transaction, today) || excluded.Excludes(transaction)) continue;
            PlaceInPeriods(budget, transaction, today);
        }
        SettleBudgetPeriods(budget);
        if (query.statusFilterOn && !PassesBudgetState(budget, query.completedWanted)) continue;

        // Kept budgets move forward over dropped ones within the same vector; the check avoids
        // moving a budget onto itself. If the first of three is dropped, the second moves to index
        // 0, the third to 1, and resize cuts the rest.
        if (&budgets[kept] != &budget) budgets[kept] = std::move(budget);
        ++kept;
    }
    budgets.resize(kept);
    return true;
}

} // namespace tavix
