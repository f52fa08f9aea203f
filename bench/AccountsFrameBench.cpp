// The account tree of the Transactions and Calendar panels over generated data bases of 100,000
// and 1,000,000 transactions: the whole rebuild the panel runs after each of its own rebuilds
// (account query with the balance cache recomputed, groups, rows updated in place, sorted and
// numbered, shown by the real tree view), the account query alone for comparison, and the
// calendar grid's fill of one month.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <map>

#include "GeneratedDataBase.h"
#include "Messages.h"
#include "UnitAccountsFrame.h"
#include "UnitCalendarFrame.h"

namespace {

using namespace tavix;

// The program's one data base, filled once per size; a larger size replaces a smaller one.
TDataBase& Generated(int64_t transactions) {
    static int64_t filled = -1;
    if (filled != transactions) {
        benchfixture::NewGeneratedHolder("accounts_frame_bench", transactions);
        filled = transactions;
    }
    return *GetDataBase();
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

void BM_AccountTreeRebuild(benchmark::State& state) {
    TDataBase& db = Generated(state.range(0));
    TAccountsFrame frame;
    frame.resize(260, 600);
    frame.Attach(WindowHandle());
    frame.show();
    frame.Activate(false);
    for (auto _ : state) {
        frame.SetBalanceDate(false, ADate::Today());
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(frame.AccountsTree->Nodes().NodeCount());
    std::vector<TTransaction> all;
    db.GetTransactions(all, false);
    state.counters["transactions"] = static_cast<double>(all.size());
}
BENCHMARK(BM_AccountTreeRebuild)->Apply(Sizes);

void BM_AccountQueryRecomputed(benchmark::State& state) {
    TDataBase& db = Generated(state.range(0));
    std::vector<TAccount> accounts;
    for (auto _ : state) {
        db.QueryAccounts(accounts, 1, true, ADate::Today());
        benchmark::DoNotOptimize(accounts.data());
    }
}
BENCHMARK(BM_AccountQueryRecomputed)->Apply(Sizes);

// The Calendar panel's fill of the current month with every account: both queries, the balance
// computation over the grid's weeks, the cells and the layout, then the painting.
void BM_CalendarMonthFill(benchmark::State& state) {
    TDataBase& db = Generated(state.range(0));
    TCalendarFrame frame;
    frame.resize(1000, 700);
    frame.Attach(WindowHandle(), false);
    frame.Localize();
    frame.show();
    frame.SetViewOptions(
        {.showTransactions = true, .runningBalance = true, .cashFlow = true, .minimumCellHeight = 100});
    frame.SetGrouping(calendar::TGrouping::Category);
    const ADate today = ADate::Today();
    const ADate first = ADate::FromYmd(today.Year(), static_cast<int16_t>(today.Month()), 1);
    const ADate last{first.count + ADate::DaysInMonth(today.Year(), today.Month()) - 1};
    for (auto _ : state) {
        frame.Fill({}, false, first, last, db.defaultCurrency, 0, false, 0);
        frame.repaint();
    }
    std::size_t lines = 0;
    for (const auto& cell : frame.Cells())
        lines += cell.transactions.size();
    state.counters["month_transactions"] = static_cast<double>(lines);
}
BENCHMARK(BM_CalendarMonthFill)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, [] { ReleaseDataBaseHolder(); });
}
