// A header click on the register over generated data bases of 10,000, 100,000 and 1,000,000
// transactions: every transaction in one list under a Total row, sorted by its date, its amount
// or its description (ascending and descending), each from the order of another column or, for a
// second click on one header, from its own order the other way round or the same way again; and the
// Transactions panel's layout (sections, rows by category) sorted by date; the first sort after a
// rebuild; and the walk of a refill over a sorted list for the rows no entry marked. Beside them,
// what the machine itself gives for the memory a sort moves (the floors below).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "GeneratedRegister.h"
#include "Settingsstorage.h"
#include "SortBuffers.h"
#include "TransactionRows.h"
#include "Transactionstreeutils.h"
#include "ViewQueries.h"

namespace {

using namespace tavix;

using Register = benchfixture::TGeneratedRegister;

Register& Generated(int64_t transactions) {
    return benchfixture::GeneratedRegister("register_sort_bench", transactions);
}

// The visible columns, in this order: description, date, amount, category, account, balance.
constexpr int kByDescription = 0;
constexpr int kByDate = 1;
constexpr int kByAmount = 2;

void Configure(TTransactionRows& rows, TVTNodeTree& tree, Register& data, bool panelLayout) {
    std::vector<Settings::TColumn> columns;
    for (std::uint32_t tag = 0; tag < 15; ++tag) {
        Settings::TColumn column;
        column.Tag = tag;
        column.Visible = tag == 0 || (tag >= 2 && tag <= 4) || tag == 8 || tag == 13;
        column.Width = 110;
        column.RightAligned = tag == 3 || tag == 6 || tag == 7 || (tag >= 11 && tag <= 14);
        columns.push_back(column);
    }
    VTUtils::SetupHeaderColumns(tree, columns, 2);
    if (panelLayout) {
        rows.Content = {false, true, true, false, true, false};
        rows.Grouping.ByCategory = true;
    } else {
        rows.Content = {false, false, false, false, true, false};
    }
    rows.DisplayCurrencyId = data.db->defaultCurrency;
    rows.DateFrom = data.query.firstDay;
    rows.DateTo = data.query.lastDay;
    data.db->GetAccountIds(rows.AccountIds);
}

// Sorts by `column` in the direction, each time from the order of `from` (untimed).
void SortFrom(benchmark::State& state, bool panelLayout, int from, int column, bool ascending) {
    Register& data = Generated(state.range(0));
    TVTNodeTree tree;
    TTransactionRows rows;
    Configure(rows, tree, data, panelLayout);
    rows.RebuildTree(tree, *data.db, data.entries);
    const auto sortFrom = [&] {
        tree.SetSortColumn(from);
        tree.SetSortAscending(true);
        rows.SortTree(tree);
        tree.SetSortColumn(column);
        tree.SetSortAscending(ascending);
    };
    // One click of each before the timing: the first sort by a column reads every row and keeps
    // its keys (timed on its own below), and counted among a few dozen repeats at a million rows
    // it added a third to their mean.
    sortFrom();
    rows.SortTree(tree);
    for (auto _ : state) {
        state.PauseTiming();
        sortFrom();
        state.ResumeTiming();
        rows.SortTree(tree);
        benchmark::DoNotOptimize(tree.Root()->FirstChild());
    }
    state.counters["kept_bytes_per_row"] =
        static_cast<double>(tree.KeptSortBytes()) / static_cast<double>(tree.NodeCount());
    // The keys kept of the columns sorted by, for the next click.
    state.counters["kept_keys_bytes_per_row"] =
        static_cast<double>(tree.KeptSortStateBytes()) / static_cast<double>(tree.NodeCount());
    // What the lists keep of their children's places by slot: a node and an index each.
    std::size_t slotBytes = 0;
    std::vector<const TVTNode*> pending{tree.Root()};
    while (!pending.empty()) {
        const TVTNode* parent = pending.back();
        pending.pop_back();
        slotBytes += tree.SlotCount(parent) * (sizeof(TVTNode*) + sizeof(std::uint32_t));
        for (const auto& child : parent->Children)
            if (!child->Children.empty()) pending.push_back(child.get());
    }
    state.counters["slot_bytes_per_row"] =
        static_cast<double>(slotBytes) / static_cast<double>(tree.NodeCount());
    state.SetComplexityN(state.range(0));
}

void BM_SortByDate(benchmark::State& state) {
    SortFrom(state, false, kByAmount, kByDate, true);
}
void BM_SortByDateDescending(benchmark::State& state) {
    SortFrom(state, false, kByAmount, kByDate, false);
}
void BM_SortByAmount(benchmark::State& state) {
    SortFrom(state, false, kByDate, kByAmount, true);
}
void BM_SortByAmountDescending(benchmark::State& state) {
    SortFrom(state, false, kByDate, kByAmount, false);
}
void BM_SortByDescription(benchmark::State& state) {
    SortFrom(state, false, kByDate, kByDescription, true);
}
void BM_SortByDescriptionDescending(benchmark::State& state) {
    SortFrom(state, false, kByDate, kByDescription, false);
}
// A second click on the header just clicked: the other direction, from the order of the first.
void BM_SortByAmountTurnedRound(benchmark::State& state) {
    SortFrom(state, false, kByAmount, kByAmount, false);
}
void BM_SortByDescriptionTurnedRound(benchmark::State& state) {
    SortFrom(state, false, kByDescription, kByDescription, false);
}
// The same sort again, nothing changed in between.
void BM_SortByAmountAgain(benchmark::State& state) {
    SortFrom(state, false, kByAmount, kByAmount, true);
}
// Many lists of a few thousand rows each instead of one long one.
void BM_SortPanelByDate(benchmark::State& state) {
    SortFrom(state, true, kByAmount, kByDate, true);
}

// The first header click after a full rebuild (untimed) of the list sorted by date, as after a
// change of columns: the rows were just filled into the nodes the last list gave back to the tree
// and its arena (taken again in that list's order, not in memory order), and no sort read them
// since. The tree is the one the window keeps, with what its last sort kept of its buffers.
void FirstSortAfterRebuild(benchmark::State& state, int column, bool ascending) {
    Register& data = Generated(state.range(0));
    TVTNodeTree tree;
    TTransactionRows rows;
    Configure(rows, tree, data, false);
    for (auto _ : state) {
        state.PauseTiming();
        tree.SetSortColumn(kByDate);
        tree.SetSortAscending(true);
        // Emptied first: a rebuild over the same entries into the full tree finds nothing to change.
        tree.Clear();
        rows.RebuildTree(tree, *data.db, data.entries);
        tree.SetSortColumn(column);
        tree.SetSortAscending(ascending);
        state.ResumeTiming();
        rows.SortTree(tree);
        benchmark::DoNotOptimize(tree.Root()->FirstChild());
    }
    state.SetComplexityN(state.range(0));
}

void BM_FirstSortByAmount(benchmark::State& state) {
    FirstSortAfterRebuild(state, kByAmount, true);
}
void BM_FirstSortByDescription(benchmark::State& state) {
    FirstSortAfterRebuild(state, kByDescription, true);
}
void BM_FirstSortByDateDescending(benchmark::State& state) {
    FirstSortAfterRebuild(state, kByDate, false);
}

// A refill's walk for unmarked rows over a list sorted by amount, its rows out of their order in
// memory: every row marked, as when a refill finds every entry again.
void BM_RefillWalkKeepingEveryRow(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    TVTNodeTree tree;
    TTransactionRows rows;
    Configure(rows, tree, data, false);
    rows.RebuildTree(tree, *data.db, data.entries);
    tree.SetSortColumn(kByAmount);
    rows.SortTree(tree);
    for (auto _ : state) {
        VTUtils::DeleteUnmarkedRows(tree, tree.Root());
        benchmark::DoNotOptimize(tree.NodeCount());
    }
    state.SetComplexityN(state.range(0));
}

// The same walk with one row in ten unmarked, which it deletes.
void BM_RefillWalkDeletingEveryTenthRow(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<TVTNodeTree>();
        TTransactionRows rows;
        Configure(rows, *tree, data, false);
        rows.RebuildTree(*tree, *data.db, data.entries);
        tree->SetSortColumn(kByAmount);
        rows.SortTree(*tree);
        std::size_t seen = 0;
        for (const auto& child : tree->Root()->Children)
            for (const auto& row : child->Children)
                if (++seen % 10 == 0) row->Row.Present = false;
        state.ResumeTiming();
        VTUtils::DeleteUnmarkedRows(*tree, tree->Root());
        benchmark::DoNotOptimize(tree->NodeCount());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The floor of a sort by kept ranks: its two passes with none of the rows' keys, over arrays of the
// same sizes and pages. The first writes each row's slot to its place (given in sequence), the
// second takes each slot in the new order, as the tree moves its children: the child's pointer
// out in sequence, its new index into the slot. In the slots' own order every array streams; in a
// random one, as a sort by amount leaves them, each access is a line of its own, asked for ahead
// as the sort asks. Their growth from size to size is the memory's, not the sort's.
struct __attribute__((packed, aligned(4))) TFloorSlot {
    void* node;
    std::uint32_t place;
};
static_assert(sizeof(TFloorSlot) == 12, "a slot of the tree's size");

void PlaceAndMoveSlots(benchmark::State& state, bool shuffled) {
    const auto count = static_cast<std::size_t>(state.range(0));
    vtsort::TKeptArray<std::uint32_t> places(count);
    std::iota(places.begin(), places.end(), 0u);
    if (shuffled) std::shuffle(places.begin(), places.end(), std::mt19937(7));
    vtsort::TKeptArray<std::uint32_t> order(count);
    vtsort::TKeptArray<TFloorSlot> slots(count);
    std::vector<void*> children(count);
    constexpr std::size_t kAhead = 64;
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i)
            order[places[i]] = static_cast<std::uint32_t>(i);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) __builtin_prefetch(&slots[order[i + kAhead]], 1);
            TFloorSlot& slot = slots[order[i]];
            children[i] = slot.node;
            slot.place = static_cast<std::uint32_t>(i);
        }
        benchmark::DoNotOptimize(children.data());
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}

void BM_FloorInOrder(benchmark::State& state) {
    PlaceAndMoveSlots(state, false);
}
void BM_FloorRandomOrder(benchmark::State& state) {
    PlaceAndMoveSlots(state, true);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

BENCHMARK(BM_SortByDate)->Apply(Sizes);
BENCHMARK(BM_SortByDateDescending)->Apply(Sizes);
BENCHMARK(BM_SortByAmount)->Apply(Sizes);
BENCHMARK(BM_SortByAmountDescending)->Apply(Sizes);
BENCHMARK(BM_SortByDescription)->Apply(Sizes);
BENCHMARK(BM_SortByDescriptionDescending)->Apply(Sizes);
BENCHMARK(BM_SortByAmountTurnedRound)->Apply(Sizes);
BENCHMARK(BM_SortByDescriptionTurnedRound)->Apply(Sizes);
BENCHMARK(BM_SortByAmountAgain)->Apply(Sizes);
BENCHMARK(BM_SortPanelByDate)->Apply(Sizes);
BENCHMARK(BM_FirstSortByAmount)->Apply(Sizes);
BENCHMARK(BM_FirstSortByDescription)->Apply(Sizes);
BENCHMARK(BM_FirstSortByDateDescending)->Apply(Sizes);
BENCHMARK(BM_RefillWalkKeepingEveryRow)->Apply(Sizes);
BENCHMARK(BM_RefillWalkDeletingEveryTenthRow)->Apply(Sizes);
BENCHMARK(BM_FloorInOrder)->Apply(Sizes);
BENCHMARK(BM_FloorRandomOrder)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, {});
}
