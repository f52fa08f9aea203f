/*
 * Works out the actual, target and remainder of each budget's periods and keeps the budgets that
 * match a query. A first pass marks the budgets that need figures and finds the last day they
 * cover, so that one transaction index serves them all. Each marked budget then goes through its
 * filters, its switches, the placing of amounts in periods and the settling. Settling has to come
 * after the last amount is placed, because it carries finished remainders from period to period.
 * Signs matter throughout: a spending budget has a negative target.
 */
#include "BudgetFigures.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "BudgetTransactions.h"
#include "QuerySupport.h"

namespace tavix {
namespace {

constexpr double kStateTolerance = 0.0001;

// The base target has the sign of the money the budget watches: expenses are negative.
double BaseTarget(const TBudget& budget) {
    // A spending budget of 500 gets the target -500; with expenses of -420 the remainder is -500 +
    // 420 = -80, so 80 is left to spend.
    return IsSpendingBudget(budget) ? -budget.amount : budget.amount;
}

// The exclude side of a budget's filters, with the category walks remembered for the budget's run.
class ExcludeTest {
public:
    // Keeps a reference to the group, which must therefore outlive the test and stay unchanged
    // while it is used.
    ExcludeTest(TTavixDB& db, const BudgetFilterGroup& group)
        : db_(db), group_(group), categories_(db, group.categories), familyMembers_(db, group.familyMembers),
          payees_(db, group.payees), projects_(db, group.projects), tags_(db, group.tags) {}

    // Whether the budget excludes anything at all.
    bool Any() const {
        return !group_.accounts.empty() || !categories_.Empty() || !familyMembers_.Empty() ||
               !payees_.Empty() || !projects_.Empty() || !tags_.Empty();
    }

    // One match on any side is enough. The tests that need only the transaction itself come first,
    // and the tags, which may have to be loaded, come last.
    bool Excludes(const TTransaction& transaction) {
        if (group_.accounts.count(transaction.sourceAccount) ||
            group_.accounts.count(transaction.targetAccount))
            return true;
        if (Hits(categories_, transaction.category) || Hits(familyMembers_, transaction.familyMember) ||
            Hits(payees_, transaction.payee) || Hits(projects_, transaction.project))
            return true;
        if (tags_.Empty()) return false;
        // Previews come with their schedule's tags and have none stored under their own id.
        const std::vector<uint64_t>* tags = &transaction.tags;
        if (!transaction.isOccurrence) {
            // The loaded tags live in a member that the next call overwrites, so the pointer taken
            // here holds for this call only.
            storedTags_.LoadTags(transaction.header.id, db_);
            tags = &storedTags_.tags;
        }
        for (uint64_t tag : *tags)
            if (tags_.Passes(tag)) return true;
        return false;
    }

private:
    static bool Hits(CategoryListTest& test, uint64_t reference) {
        // Without the check for an empty list, a kind that the budget's filters do not name would
        // depend on what Passes answers for no ids at all, and could exclude transactions.
        return !test.Empty() && test.Passes(reference);
    }

    TTavixDB& db_;
    const BudgetFilterGroup& group_;
    CategoryListTest categories_;
    CategoryListTest familyMembers_;
    CategoryListTest payees_;
    CategoryListTest projects_;
    CategoryListTest tags_;
    TTaggedEntry storedTags_;
};

} // namespace

bool IsSpendingBudget(const TBudget& budget) {
    // A budget that counts both expenses and income is not a spending budget, so its base target
    // is positive.
    return budget.countsExpenses && !budget.countsIncome;
}

// The groups are added to and not cleared, so the caller hands in empty ones.
void SortBudgetFilters(const std::vector<TBudgetFilter>& filters, BudgetFilterGroup& include,
                       BudgetFilterGroup& exclude) {
    for (const TBudgetFilter& filter : filters) {
        BudgetFilterGroup& group = filter.exclude ? exclude : include;
        switch (filter.kind) {
        case kBudgetFilterAccount:
            group.accounts.insert(filter.refId);
            break;
        case kBudgetFilterCategory:
            group.categories.push_back(filter.refId);
            break;
        case kBudgetFilterFamilyMember:
            group.familyMembers.push_back(filter.refId);
            break;
        case kBudgetFilterPayee:
            group.payees.push_back(filter.refId);
            break;
        case kBudgetFilterTag:
            group.tags.push_back(filter.refId);
            break;
        case kBudgetFilterProject:
            group.projects.push_back(filter.refId);
            break;
        default:
            break;
        }
    }
}

// Reduces the transaction to the facts the switches read, so that full rows and index matches are
// judged by the same rules.
bool BudgetSwitchesAdmit(const TBudget& budget, const TTransaction& transaction, ADate today) {
    return BudgetSwitchesAdmit(budget,
                               BudgetSwitchFacts{transaction.date,
                                                 transaction.status == kTransactionUncleared,
                                                 transaction.loanId != 0, transaction.sourceAccount != 0,
                                                 transaction.targetAccount != 0},
                               today);
}

bool BudgetSwitchesAdmit(const TBudget& budget, const BudgetSwitchFacts& facts, ADate today) {
    const bool uncleared = facts.uncleared;
    if (budget.excludeUncleared && uncleared) return false;
    if (budget.includeUncleared && !uncleared) return false;
    // With neither switch set and today the 10th, an uncleared transaction dated the 10th is
    // dropped and one dated the 11th counts.
    if (!budget.excludeUncleared && !budget.includeUncleared && uncleared && facts.date <= today)
        return false;
    // A transfer has both accounts and is judged by includeTransfers alone. The expense and income
    // tests below must pass it over, or a spending budget that includes transfers would lose them
    // all for having a target account.
    const bool transfer = facts.hasSource && facts.hasTarget;
    if (!budget.includeTransfers && transfer) return false;
    if (!budget.includeLoans && facts.loan) return false;
    if (!budget.countsExpenses && !transfer && facts.hasSource) return false;
    if (!budget.countsIncome && !transfer && facts.hasTarget) return false;
    return true;
}

namespace {

// Null means that no period on that side takes the transaction. The pointers lead into the
// budget's own vectors and hold only until those are resized.
struct TakingPeriods {
    TBudget::TBudgetHistory* history = nullptr;
    TBudget::TBudgetHistory* forecast = nullptr;
};

// Relies on the periods being in date order: the first whose lastDay is not before the date takes
// it. With periods ending on 31 January, 28 February and 31 March, 10 February skips the first and
// stops at the second. The start of the history is not tested here; CalculateBudgets asks only for
// transactions from coveredFrom on.
TakingPeriods FindTakingPeriods(TBudget& budget, ADate date, ADate today) {
    TakingPeriods taking;
    if (!budget.history.empty() && date <= budget.history.back().lastDay) {
        for (TBudget::TBudgetHistory& period : budget.history) {
            if (period.lastDay < date) continue;
            // With monthly periods and today 15 June, a transaction of 10 June goes into June of
            // both the history and the forecast, while one of 20 June goes into the forecast only.
            if (date <= today) taking.history = &period;
            break;
        }
    }
    if (!budget.forecast.empty() && date >= budget.forecast.front().firstDay) {
        for (TBudget::TBudgetHistory& period : budget.forecast) {
            if (period.lastDay < date) continue;
            taking.forecast = &period;
            break;
        }
    }
    return taking;
}

// The periods that take the transaction get a copy each, except the last, which may take it over.
template <typename Transaction> void Place(TBudget& budget, Transaction&& transaction, ADate today) {
    const TakingPeriods taking = FindTakingPeriods(budget, transaction.date, today);
    if (taking.history) {
        taking.history->actual += transaction.netAmount;
        // The history may take the transaction over only when no forecast period needs it
        // afterwards; otherwise it gets a copy.
        if (taking.forecast)
            taking.history->transactions.push_back(transaction);
        else
            taking.history->transactions.push_back(std::forward<Transaction>(transaction));
    }
    if (taking.forecast) {
        taking.forecast->actual += transaction.netAmount;
        taking.forecast->transactions.push_back(std::forward<Transaction>(transaction));
    }
}

// Each period's list is sized once: a budget over years of transactions holds many copies.
void ReservePeriods(TBudget& budget, const std::vector<TTransaction>& transactions, ADate today) {
    std::vector<size_t> history(budget.history.size()), forecast(budget.forecast.size());
    for (const TTransaction& transaction : transactions) {
        const TakingPeriods taking = FindTakingPeriods(budget, transaction.date, today);
        // The distance from the start of the vector is the period's index: a pointer to the third
        // period gives 2.
        if (taking.history) ++history[static_cast<size_t>(taking.history - budget.history.data())];
        if (taking.forecast) ++forecast[static_cast<size_t>(taking.forecast - budget.forecast.data())];
    }
    for (size_t i = 0; i < history.size(); ++i)
        budget.history[i].transactions.reserve(history[i]);
    for (size_t i = 0; i < forecast.size(); ++i)
        budget.forecast[i].transactions.reserve(forecast[i]);
}

} // namespace

void PlaceInPeriods(TBudget& budget, const TTransaction& transaction, ADate today) {
    // Passed as a const reference, the transaction is copied into each period that takes it and
    // the caller's stays whole.
    Place(budget, transaction, today);
}

// Example with accumulation and base -100: a first period with actual -80 leaves -20, so the
// second has the target -120. With actual -130 that one leaves +10. The forecast opens with the
// same current period, so it starts from -120 again, not from -90; if its actual is -150, it
// leaves +30 and the next target is -70.
void SettleBudgetPeriods(TBudget& budget) {
    const double base = BaseTarget(budget);
    const bool accumulate = budget.accumulate != 0;
    double running = base;
    double carried = base;
    for (TBudget::TBudgetHistory& period : budget.history) {
        // Without accumulation the target already set in the period stands, and only the remainder
        // is worked out.
        if (accumulate) period.target = running;
        period.remainder = period.target - period.actual;
        // Holds the target of the period just settled. After the loop that is the current
        // period's, which the forecast has to start with.
        carried = running;
        running = base + period.remainder;
    }
    for (TBudget::TBudgetHistory& period : budget.forecast) {
        if (accumulate) period.target = carried;
        period.remainder = period.target - period.actual;
        carried = base + period.remainder;
    }
}

bool IsBudgetInProgress(bool spending, double remainder) {
    // A spending remainder of -20 is in progress, while +10, overspent, is completed; for a saving
    // target it is the other way round. A remainder of 0.00005 either way counts as zero, so
    // rounding in the sums does not keep a finished budget open.
    return spending ? remainder <= -kStateTolerance : remainder >= kStateTolerance;
}

bool PassesBudgetState(const TBudget& budget, bool completedWanted) {
    // The current period is the last of the history. A budget without one passes neither as
    // completed nor as in progress.
    if (budget.history.empty()) return false;
    return PassesBudgetState(budget, completedWanted, budget.history.back().remainder);
}

bool PassesBudgetState(const TBudget& budget, bool completedWanted, double remainder) {
    if (budget.history.empty()) return false;
    // The two flags are opposites, so the budget passes when they differ: in progress with
    // completedWanted false, or not in progress with it true.
    return IsBudgetInProgress(IsSpendingBudget(budget), remainder) != completedWanted;
}

bool TTavixDB::CalculateBudgets(TBudgetQuery query) {
    if (!query.result) return false;
    std::vector<TBudget>& budgets = *query.result;
    const ADate today = ADate::Today();
    GetBudgets(budgets, false);

    // First the budgets that get figures, so that the transactions are gathered once for all of
    // them, up to the last day any of them covers.
    ReferenceFilter references{{*this, query.categories},
                               {*this, query.familyMembers},
                               {*this, query.payees},
                               {*this, query.projects}};
    CategoryListTest tagTest(*this, query.tags);
    // Flags by position in budgets, so no budget may change place until the second loop reaches
    // it.
    std::vector<uint8_t> figured(budgets.size(), 0);
    bool any = false;
    ADate limit{0};
    for (size_t i = 0; i < budgets.size(); ++i) {
        TBudget& budget = budgets[i];
        if (query.budgetId != 0 && budget.header.id != query.budgetId) continue;
        if (query.kindFilterOn && IsSpendingBudget(budget) != query.budgetsWanted) continue;
        if (query.interval != 0 &&
            static_cast<int64_t>(budget.interval) != static_cast<int64_t>(query.interval))
            continue;
        if (IsEntryHidden(budget)) continue;
        budget.GetStrings(*this);
        // A budget without periods on either side stays unmarked and so drops out of the result.
        if (budget.history.empty() || budget.forecast.empty()) continue;
        if (!references.Passes(budget) || !tagTest.PassesAny(budget.tags)) continue;
        figured[i] = 1;
        const ADate end = std::max(budget.coveredFrom, budget.coveredTo);
        // The first budget sets the limit outright. Taking the larger from day 0 on would hold the
        // limit at 1 January 1970 when all the budgets end before it.
        limit = any ? std::max(limit, end) : end;
        any = true;
    }

    std::unique_ptr<BudgetTransactionIndex> index;
    // Without a marked budget no index is built; the loop below then skips every budget before it
    // would use it.
    if (any) index = std::make_unique<BudgetTransactionIndex>(*this, limit);
    std::vector<TTransaction> transactions; // one buffer for all the budgets
    std::vector<BudgetTransactionIndex::Match> matches;
    // Budgets that pass are moved to the front of the same vector: if 0, 2 and 3 pass, they end up
    // at 0, 1 and 2. The count never runs ahead of i, so no budget still to be read is
    // overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < budgets.size(); ++i) {
        if (!figured[i]) continue;
        TBudget& budget = budgets[i];
        BudgetFilterGroup include, exclude;
        SortBudgetFilters(budget.filters, include, exclude);
        // Favourites: with includeCustom only marked rows count, with excludeCustom alone only
        // unmarked ones.
        const TTransactionQuery covered{.firstDay = budget.coveredFrom,
                                        .lastDay = budget.coveredTo,
                                        .accounts = std::move(include.accounts),
                                        .categories = std::move(include.categories),
                                        .familyMembers = std::move(include.familyMembers),
                                        .payees = std::move(include.payees),
                                        .projects = std::move(include.projects),
                                        .tags = std::move(include.tags),
                                        .favouritesFilterOn = budget.includeCustom || budget.excludeCustom,
                                        .favouritesWanted = budget.includeCustom != 0,
                                        .skipTexts = true};
        // The include lists have been moved into the query by now, but the exclude group must stay
        // whole, as the test refers to it.
        ExcludeTest excluded(*this, exclude);
        if (query.withTransactions) {
            index->Query(transactions, budget.currencyId, covered);
            size_t admitted = 0;
            for (TTransaction& transaction : transactions) {
                if (!BudgetSwitchesAdmit(budget, transaction, today) || excluded.Excludes(transaction))
                    continue;
                // Closes the gaps left by rejected rows. The address check avoids moving a row
                // onto itself while nothing has been rejected yet.
                if (&transactions[admitted] != &transaction) transactions[admitted] = std::move(transaction);
                ++admitted;
            }
            transactions.resize(admitted);
            // Done before placing, so the periods add up the shown amounts. If the function rounds
            // to cents, two rows of 1.004 give 1.00 + 1.00 = 2.00, where the raw sum 2.008 would
            // show as 2.01.
            if (query.rowAsShown)
                for (TTransaction& transaction : transactions)
                    transaction.netAmount = query.rowAsShown(transaction.netAmount, budget.currencyId);
            ReservePeriods(budget, transactions, today);
            for (TTransaction& transaction : transactions)
                Place(budget, std::move(transaction), today);
        } else {
            // Sums only, without copies of rows. Switches, exclusions, shown amounts and periods
            // must follow the same rules as in the branch above, or a budget's figures would
            // change with withTransactions.
            index->QueryMatches(matches, budget.currencyId, covered);
            // Asked once per budget, so that without exclude filters the entry behind a match is
            // not touched.
            const bool excludes = excluded.Any();
            for (const BudgetTransactionIndex::Match& match : matches) {
                // The facts travel with the match: most budgets never read the entry itself.
                if (!BudgetSwitchesAdmit(budget, match.facts, today)) continue;
                if (excludes && excluded.Excludes(*match.entry)) continue;
                const TakingPeriods taking = FindTakingPeriods(budget, match.facts.date, today);
                const double net =
                    query.rowAsShown ? query.rowAsShown(match.netAmount, budget.currencyId) : match.netAmount;
                if (taking.history) taking.history->actual += net;
                if (taking.forecast) taking.forecast->actual += net;
            }
        }
        SettleBudgetPeriods(budget);
        // Can be judged only after settling, which sets the remainder. A budget that fails is not
        // counted in kept, so a later one takes its place or the resize removes it.
        if (query.statusFilterOn &&
            !(query.shownRemainder && !budget.history.empty()
                  ? PassesBudgetState(budget, query.completedWanted, query.shownRemainder(budget))
                  : PassesBudgetState(budget, query.completedWanted)))
            continue;

        if (&budgets[kept] != &budget) budgets[kept] = std::move(budget);
        ++kept;
    }
    // Cuts off what lies behind the kept budgets: those skipped, those rejected and the emptied
    // places of those moved forward.
    budgets.resize(kept);
    return true;
}

} // namespace tavix
