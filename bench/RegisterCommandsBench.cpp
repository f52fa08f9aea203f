// The register's bulk action and delete over every entry row of generated data bases of 10,000 and
// 100,000 transactions, as the Transactions panel shows them: the time of one command over the
// whole selection (its undo is taken back outside the timing).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <map>

#include "GeneratedDataBase.h"
#include "Settingsstorage.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsFrame.h"

namespace {

using namespace tavix;

// The one data base of the holder, refilled when another size is asked for.
TDataBase& Generated(int64_t transactions) {
    static int64_t made = -1;
    TDataBase* db = GetDataBase();
    if (db == nullptr || made != transactions) {
        db = &benchfixture::NewGeneratedHolder("register_commands_bench", transactions);
        made = transactions;
    }
    return *db;
}

struct Shown {
    explicit Shown(TDataBase& db) {
        frame.Attach({}, "RegisterCommandsBench");
        frame.SetContentFlags({.IncomeExpenseSections = true, .TransfersSection = true, .TotalRow = true});
        frame.SetGrouping({.ByCategory = true});
        frame.ShowAccounts({}, false, db.GetFirstTransactionDate(), ADate::Today(), db.defaultCurrency, 0);
        SelectEntries(frame.Tree().Nodes().Root());
    }
    ~Shown() { frame.Detach(); }
    void SelectEntries(TVTNode* node) {
        for (const auto& child : node->Children) {
            if (child->Row.Kind == VTUtils::kRowEntry) {
                frame.Tree().Nodes().SetSelected(child.get(), true);
                ++selected;
            }
            SelectEntries(child.get());
        }
    }
    TTransactionsFrame frame;
    TFrameActions& actions = *frame.findChild<TFrameActions*>(QStringLiteral("FrameActions1"));
    int64_t selected = 0;
};

// Times one command over the whole selection; its undo step is taken back outside the timing.
template <typename Command> void TimeCommandOverSelection(benchmark::State& state, Command command) {
    TDataBase& db = Generated(state.range(0));
    Shown shown(db);
    for (auto _ : state) {
        command(shown);
        state.PauseTiming();
        db.Undo();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(shown.selected);
    state.SetComplexityN(state.range(0));
}

void CommandSizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void BM_BulkRenameEverySelectedEntry(benchmark::State& state) {
    bool flip = false;
    TimeCommandOverSelection(state, [&flip](Shown& shown) {
        flip = !flip;
        shown.actions.ChosenText = flip ? u"bulk comment" : u"another comment";
        shown.frame.ApplyBatchAction(TFrameActions::kRenameComment);
    });
}
BENCHMARK(BM_BulkRenameEverySelectedEntry)->Apply(CommandSizes);

void BM_DeleteEverySelectedEntry(benchmark::State& state) {
    TimeCommandOverSelection(state, [](Shown& shown) { shown.frame.BtDeleteClick(); });
}
BENCHMARK(BM_DeleteEverySelectedEntry)->Apply(CommandSizes);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, [] { ReleaseDataBaseHolder(); });
}
