// The Budget panel over generated data bases of 10,000, 100,000 and 1,000,000 transactions with
// 100 monthly budgets, every budget selected so that the history pane merges them all at a depth
// of 12: the whole rebuild, the rebuild after one changed transaction, a period step that reuses
// the calculation, and the forecast pane.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "Budget.h"
#include "BudgetFigures.h"
#include "Category.h"
#include "EntryIds.h"
#include "GeneratedDataBase.h"
#include "Transaction.h"
#include "UndoStepScope.h"
#include "UnitBudgetViewFrame.h"
#include "VirtualTree.h"

namespace {

using namespace tavix;

// Times operations of one budget view that stays alive between benchmarks, over the process's one
// data base. Generated rebuilds data base, budgets and view when the asked size differs from the
// last one and otherwise hands the page back as it was left, so shown pane and selection carry
// over from one benchmark to the next. The view is attached with a pointer to the data base and
// therefore has to be destroyed before the data base is replaced or released. BM_CalculateBudgets
// needs only the data base and leaves the view out of its timing.
constexpr int kBudgets = 100;

struct Page {
    int64_t transactions = 0;
    std::unique_ptr<TFrameBudgetView> view;
    uint64_t changed = 0; // a transaction that the budgets count
};

// A function-local static would outlive main, so main empties it itself while the application
// object still exists.
Page& Current() {
    static Page page;
    return page;
}

using benchfixture::Settle;

// Each budget filters on one expense category, wrapping round when there are fewer categories than
// budgets: with 30 categories, budgets 0, 30, 60 and 90 share the first.
void AddBudgets(TDataBase& db) {
    std::vector<TBaseEntry*> listed;
    db.ListEntries(kTypeCategory, kTableGeneral, listed);
    std::vector<uint64_t> categories;
    // Only direct children of the expense root count; deeper categories are left out.
    for (const TBaseEntry* entry : listed)
        if (static_cast<const TCategory*>(entry)->parentId == kRootExpense)
            categories.push_back(entry->header.id);
    // Also keeps the modulo by categories.size() below from dividing by zero.
    if (categories.empty()) return;
    for (int i = 0; i < kBudgets; ++i) {
        auto budget = std::make_unique<TBudget>();
        // Names repeat after 26: budgets 0, 26, 52 and 78 are all "Budget A", so only the ids tell
        // them apart.
        budget->name = u"Budget " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        budget->interval = kBudgetIntervalMonth;
        budget->hasStartDate = 0;
        budget->hasEndDate = 0;
        budget->amount = 500;
        budget->currencyId = db.defaultCurrency;
        // Odd budgets accumulate and even ones do not, 50 of each.
        budget->accumulate = i % 2;
        budget->category = categories[static_cast<size_t>(i) % categories.size()];
        TBudgetFilter filter;
        filter.kind = kBudgetFilterCategory;
        filter.refId = budget->category;
        budget->filters.push_back(filter);
        (void)db.AddEntry(budget, NewEntryId()); // the administrator of a fresh data base
    }
}

// Takes the first listed transaction with a category, an outgoing amount and a date within the
// last 20 days, today included: for day 1000 that is 981 to 1000. Returns 0 when none fits.
uint64_t CountedTransaction(TDataBase& db) {
    std::vector<TBaseEntry*> listed;
    db.ListEntries(kTypeTransaction, kTableTransactions, listed);
    const ADate today = ADate::Today();
    for (const TBaseEntry* entry : listed) {
        const auto* transaction = static_cast<const TTransaction*>(entry);
        if (transaction->category != 0 && transaction->date <= today &&
            transaction->date.count > today.count - 20 && transaction->amountOut > 0)
            return entry->header.id;
    }
    return 0;
}

// Selects the top-level nodes only, as they stand at the time of the call.
void SelectAll(TVTNodeTree& nodes) {
    nodes.ClearSelection();
    for (const auto& interval : nodes.Root()->Children)
        nodes.SetSelected(interval.get(), true);
}

Page& Generated(int64_t transactions) {
    Page& page = Current();
    if (page.transactions != transactions) {
        // The old view still points to the old data base, so it goes before the holder is
        // replaced.
        page.view.reset();
        TDataBase& db = benchfixture::NewGeneratedHolder("budget_bench", transactions);
        AddBudgets(db);
        page.transactions = transactions;
        page.changed = CountedTransaction(db);
        page.view = std::make_unique<TFrameBudgetView>();
        page.view->resize(1280, 720);
        page.view->Attach({}, &db, "BudgetFrame");
        page.view->Localize();
        page.view->show();
        page.view->Activate();
        Settle();
        page.view->BtHistoryDepthClick(12);
        page.view->BtForecastDepthClick(12);
        // Comes after the view is attached, activated and settled, because only nodes already in
        // the tree can be selected.
        SelectAll(page.view->BudgetTree->Nodes());
    }
    return page;
}

// Called after the timed loop, so reading the sizes costs no measured time.
void Counters(benchmark::State& state, const TFrameBudgetView& view) {
    state.counters["budgets"] = static_cast<double>(view.CalculatedBudgets().size());
    state.counters["periods"] = static_cast<double>(view.ChartPeriods().periods.size());
}

void BM_BudgetPageRefresh(benchmark::State& state) {
    TFrameBudgetView& view = *Generated(state.range(0)).view;
    // Selects the history pane outside the timing, whichever pane an earlier benchmark left
    // showing.
    view.BtHistoryClick();
    for (auto _ : state) {
        view.Refresh(false);
        benchmark::DoNotOptimize(view.ChartPeriods().periods.data());
    }
    Counters(state, view);
}

void BM_BudgetPageAfterOneChange(benchmark::State& state) {
    Page& page = Generated(state.range(0));
    TFrameBudgetView& view = *page.view;
    view.BtHistoryClick();
    TDataBase& db = *GetDataBase();
    // Alternates 10, 20, 10 and so on, so that from the second iteration on each stored amount
    // differs from the one before and the refresh has a real change to take in.
    double amount = 10;
    for (auto _ : state) {
        // Copying and storing the transaction stay out of the measured time; only the refresh
        // counts.
        state.PauseTiming();
        const TBaseEntry* stored = db.FindEntry(page.changed, kTableTransactions);
        if (stored != nullptr) {
            auto copy = std::make_unique<TTransaction>(*static_cast<const TTransaction*>(stored));
            copy->GetStrings(db);
            copy->amountOut = amount;
            amount = amount == 10 ? 20 : 10;
            // Lives to the end of this block, so the undo step is closed before timing resumes.
            UndoStepScope step(db, kUndoEdit);
            (void)db.StoreEntry(copy);
        }
        state.ResumeTiming();
        view.Refresh(false);
        benchmark::DoNotOptimize(view.ChartPeriods().periods.data());
    }
    Counters(state, view);
}

void BM_BudgetPeriodStep(benchmark::State& state) {
    TFrameBudgetView& view = *Generated(state.range(0)).view;
    for (auto _ : state) {
        // The argument true keeps the calculation already made for this page, where the other
        // benchmarks pass false to have it done again.
        view.Refresh(true);
        benchmark::DoNotOptimize(view.ChartPeriods().periods.data());
    }
    Counters(state, view);
}

void BM_BudgetForecastPane(benchmark::State& state) {
    TFrameBudgetView& view = *Generated(state.range(0)).view;
    for (auto _ : state) {
        view.BtForecastClick();
        // Switching back lets the next iteration open the forecast pane afresh, so the reported
        // time covers both clicks. It also leaves the shared view on the history pane.
        view.BtHistoryClick();
    }
    Counters(state, view);
}

// The calculation alone, with and without the copies of each period's transactions.
void BM_CalculateBudgets(benchmark::State& state) {
    // Called for its effect on the shared data base; the argument of this benchmark is the flag
    // for transactions, not a size.
    Generated(100'000);
    TDataBase& db = *GetDataBase();
    for (auto _ : state) {
        // Made anew in each iteration, so the time includes allocating and freeing the results.
        std::vector<TBudget> budgets;
        TBudgetQuery query;
        query.dataBase = &db;
        query.result = &budgets;
        query.withTransactions = state.range(0) != 0;
        db.CalculateBudgets(query);
        benchmark::DoNotOptimize(budgets.data());
    }
}

// Registered ahead of the page benchmarks, so in a full run the page of 100,000 is made here,
// replaced by the one of 10,000 and later made again.
BENCHMARK(BM_CalculateBudgets)
    ->ArgName("withTransactions")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
// The page is made once per size: the benchmarks of one size run one after the other.
#define BUDGET_PAGE_BENCH(size, iterations)                                                                  \
    BENCHMARK_AT_SIZE(BM_BudgetPageRefresh, size, iterations);                                               \
    BENCHMARK_AT_SIZE(BM_BudgetPageAfterOneChange, size, iterations);                                        \
    BENCHMARK_AT_SIZE(BM_BudgetPeriodStep, size, iterations);                                                \
    BENCHMARK_AT_SIZE(BM_BudgetForecastPane, size, iterations)

BUDGET_PAGE_BENCH(10'000, 10);
BUDGET_PAGE_BENCH(100'000, 10);
BUDGET_PAGE_BENCH(1'000'000, 3);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, [] {
        // The page and its data base go before the application object does.
        Current() = {};
        // Must follow the reset of the page, whose view holds a pointer to this data base.
        ReleaseDataBaseHolder();
    });
}
