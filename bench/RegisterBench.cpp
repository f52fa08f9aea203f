// The register over generated data bases of 10,000, 100,000 and 1,000,000 transactions: a full
// rebuild into an empty tree, alone and with the query in front (with the memory its rows hold and the
// page faults it takes), the same as the first rebuild of a process over fresh memory, the tree of a
// rebuild going away, a rebuild after one change into the tree of the previous one, the same with the
// query in front and the query alone, rebuilds that drop and bring back half of the rows, a sort by
// another column, and a rebuild shown by the real tree view, with the number of rows the view measured;
// beside them the children of every category, as the register's category menu asks for them. The
// register frame reads the query's rows where the data base keeps them; the benchmarks that change an entry
// as an edit would change copies instead. Every list comes from the query, whose ids never repeat, and
// the rebuilds are told so as the register frame tells them.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <memory>

#include "GeneratedRegister.h"
#include "Settingsstorage.h"
#include "TransactionRows.h"
#include "ViewQueries.h"
#include "VirtualTree.h"

namespace {

using namespace tavix;

using Register = benchfixture::TGeneratedRegister;

Register& Generated(int64_t transactions) {
    return benchfixture::GeneratedRegister("register_bench", transactions);
}

// The Transactions panel's choice: income, expenses and transfers in sections, a Total row, by
// category, with the default columns and the balance.
void Configure(TTransactionRows& rows, TVTNodeTree& tree, Register& data) {
    // Every column of the register is in the header, the hidden ones too, as the frame sets it up.
    std::vector<Settings::TColumn> columns;
    for (std::uint32_t tag = 0; tag < 15; ++tag) {
        Settings::TColumn column;
        column.Tag = tag;
        column.Visible = tag == 0 || (tag >= 2 && tag <= 5) || tag == 13;
        column.Width = 110;
        column.RightAligned = tag == 3 || tag == 6 || tag == 7 || (tag >= 11 && tag <= 14);
        columns.push_back(column);
    }
    VTUtils::SetupHeaderColumns(tree, columns, 2);
    rows.Content = {false, true, true, false, true, false};
    rows.Grouping.ByCategory = true;
    rows.DisplayCurrencyId = data.db->defaultCurrency;
    rows.DateFrom = data.query.firstDay;
    rows.DateTo = data.query.lastDay;
    data.db->GetAccountIds(rows.AccountIds);
}

// The memory a rebuild leaves held by its rows: the tree's arena chunks (nodes and cells), the
// shared blocks of texts too long to lie in a cell, and what the heap grew by besides the chunks
// and the working room kept for the next rebuild (the rows' record for the next rebuild, shared
// texts such as descriptions). The working room kept is counted apart.
struct TRowMemory {
    double heapBefore = 0;
    double sharedBefore = 0;
    double arenaBytes = 0;
    double heapBytes = 0;
    double rows = 0;
    double keptRoom = 0;

    static double HeapBytes() {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd) -
               static_cast<double>(blockpool::TArena::HeapChunkBytes()) -
               static_cast<double>(blockpool::TWorkingRoom::KeptBytes());
    }
    static double SharedBytes() { return static_cast<double>(blockpool::TArena::SharedBytesInUse()); }
    void Before() {
        heapBefore = HeapBytes();
        sharedBefore = SharedBytes();
    }
    void After(TVTNodeTree& tree) {
        arenaBytes += static_cast<double>(tree.Arena().ChunkBytes());
        heapBytes += HeapBytes() - heapBefore + SharedBytes() - sharedBefore;
        rows += static_cast<double>(tree.NodeCount());
        keptRoom += static_cast<double>(blockpool::TWorkingRoom::KeptBytes());
    }
    void Report(benchmark::State& state) const {
        if (rows == 0) return;
        state.counters["arena_bytes_per_row"] = arenaBytes / rows;
        state.counters["bytes_per_row"] = (arenaBytes + heapBytes) / rows;
        state.counters["kept_room_bytes_per_row"] = keptRoom / rows;
    }
};

// The working room kept from rebuilds of another size would be counted as this size's: it goes
// when the size changes, and the first rebuild of a size takes fresh room.
void KeepRoomOfThisSizeOnly(std::int64_t size) {
    static std::int64_t last = 0;
    if (size != last) blockpool::TWorkingRoom::Release();
    last = size;
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oNLogN);
}

// How far apart in memory the transactions of consecutive rows lie: the share of rows whose
// transaction is within 1 MiB of the previous row's. Rows come by date and the data base keeps
// its transactions in the order they were entered, which decides how much a walk over the rows
// waits for memory.
double NearPreviousRowShare(const TTransactionRefs& refs) {
    if (refs.rows.size() < 2) return 1;
    std::size_t near = 0;
    for (std::size_t i = 1; i < refs.rows.size(); ++i) {
        const auto previous = reinterpret_cast<std::uintptr_t>(refs.rows[i - 1].entry);
        const auto current = reinterpret_cast<std::uintptr_t>(refs.rows[i].entry);
        if ((current > previous ? current - previous : previous - current) < (std::uintptr_t{1} << 20))
            ++near;
    }
    return static_cast<double>(near) / static_cast<double>(refs.rows.size() - 1);
}

// Page faults of the whole process so far, every thread's.
double MinorFaults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// Page faults of the calling thread so far: those the rows' own work waits for, not those taken on
// the arena's thread beside it.
double ThisThreadMinorFaults() {
    struct rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// A rebuild into an empty tree with the rows' memory reported; with `query`, the register's query
// runs first and is timed with it. With `first`, each rebuild is the first of a process: the chunks,
// working room and heap memory the rebuilds before gave back go back to the system untimed, so that
// the rebuild takes fresh memory the kernel must clear, as when the Transactions panel first opens.
void TimeFullRebuilds(benchmark::State& state, bool query, bool first = false) {
    Register& data = Generated(state.range(0));
    TTransactionRefs result;
    KeepRoomOfThisSizeOnly(state.range(0));
    TRowMemory memory;
    double faults = 0;
    double ownFaults = 0;
    if (!first) {
        // A rebuild of this size before the timed ones, as the register was built once already:
        // otherwise a size whose single timed rebuild takes the benchmark's whole time (a million
        // rows) would time the first rebuild's fresh memory, which the benchmarks below time apart.
        // The query's rows too: a million of them are 24 MB, which the register's first queries
        // take fresh from the kernel and the later ones get again from the heap.
        TVTNodeTree tree;
        TTransactionRows rows;
        Configure(rows, tree, data);
        if (query) {
            data.db->QueryTransactionRefs(result, rows.DisplayCurrencyId, data.query);
            rows.RebuildTree(tree, *data.db, result, true);
        } else {
            rows.RebuildTree(tree, *data.db, data.entries, true);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (first) {
            blockpool::TArena::ReleaseKeptChunks();
            blockpool::TWorkingRoom::Release();
            malloc_trim(0);
        }
        const double faultsBefore = MinorFaults();
        const double ownFaultsBefore = ThisThreadMinorFaults();
        auto tree = std::make_unique<TVTNodeTree>();
        TTransactionRows rows;
        Configure(rows, *tree, data);
        if (query) {
            state.ResumeTiming();
            data.db->QueryTransactionRefs(result, rows.DisplayCurrencyId, data.query);
            state.PauseTiming();
        }
        memory.Before();
        state.ResumeTiming();
        if (query)
            rows.RebuildTree(*tree, *data.db, result, true);
        else
            rows.RebuildTree(*tree, *data.db, data.entries, true);
        benchmark::DoNotOptimize(tree->NodeCount());
        state.PauseTiming();
        faults += MinorFaults() - faultsBefore;
        ownFaults += ThisThreadMinorFaults() - ownFaultsBefore;
        memory.After(*tree);
        tree.reset();
        state.ResumeTiming();
    }
    memory.Report(state);
    state.counters["minor_faults_per_rebuild"] = faults / static_cast<double>(state.iterations());
    state.counters["own_minor_faults_per_rebuild"] = ownFaults / static_cast<double>(state.iterations());
    if (query) state.counters["rows_near_previous"] = NearPreviousRowShare(result);
    state.SetComplexityN(state.range(0));
}

void BM_RegisterFullRebuild(benchmark::State& state) {
    TimeFullRebuilds(state, false);
}
// From copies that hold their texts, the rows' own cost: rows read by reference take their
// transactions and texts from all over the data base, which the query's copies paid for before.
BENCHMARK(BM_RegisterFullRebuild)->Apply(Sizes);

// What the register costs when it opens or its period or accounts change: the query and a rebuild
// into an empty tree.
void BM_RegisterQueryAndFullRebuild(benchmark::State& state) {
    TimeFullRebuilds(state, true);
}
BENCHMARK(BM_RegisterQueryAndFullRebuild)->Apply(Sizes);

// The same as the first rebuild of a process, over fresh memory. Timed by the clock, with the CPU
// time of every thread of the process: work done on another thread meanwhile is counted, and what
// the user waits for is the time that passed.
void BM_RegisterFirstFullRebuild(benchmark::State& state) {
    TimeFullRebuilds(state, false, true);
}
BENCHMARK(BM_RegisterFirstFullRebuild)->Apply(Sizes)->MeasureProcessCPUTime()->UseRealTime();

void BM_RegisterFirstQueryAndFullRebuild(benchmark::State& state) {
    TimeFullRebuilds(state, true, true);
}
BENCHMARK(BM_RegisterFirstQueryAndFullRebuild)->Apply(Sizes)->MeasureProcessCPUTime()->UseRealTime();

// What closing a register costs: the tree of a full rebuild goes away with its rows, their cells
// and texts. The rebuild before each one is not timed.
void BM_RegisterTreeTeardown(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    KeepRoomOfThisSizeOnly(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<TVTNodeTree>();
        TTransactionRows rows;
        Configure(rows, *tree, data);
        rows.RebuildTree(*tree, *data.db, data.entries, true);
        benchmark::DoNotOptimize(tree->NodeCount());
        state.ResumeTiming();
        tree.reset();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterTreeTeardown)->Apply(Sizes);

void BM_RegisterRebuildAfterOneChange(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    TVTNodeTree tree;
    TTransactionRows rows;
    Configure(rows, tree, data);
    rows.RebuildTree(tree, *data.db, data.entries, true);
    std::size_t changed = 0;
    for (auto _ : state) {
        // One entry's amount changes, as after an edit; every other row is found again.
        data.entries[changed % data.entries.size()].netAmount += 1;
        ++changed;
        rows.RebuildTree(tree, *data.db, data.entries, true);
        benchmark::DoNotOptimize(tree.NodeCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterRebuildAfterOneChange)->Apply(Sizes);

void BM_RegisterQueryAndRebuild(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    TVTNodeTree tree;
    TTransactionRows rows;
    Configure(rows, tree, data);
    TTransactionRefs result;
    data.db->QueryTransactionRefs(result, rows.DisplayCurrencyId, data.query);
    rows.RebuildTree(tree, *data.db, result, true);
    for (auto _ : state) {
        data.db->QueryTransactionRefs(result, rows.DisplayCurrencyId, data.query);
        rows.RebuildTree(tree, *data.db, result, true);
        benchmark::DoNotOptimize(tree.NodeCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterQueryAndRebuild)->Apply(Sizes);

// A rebuild that drops half of the rows and the next one that brings them back, as a quick filter
// switched on and off does: rows are deleted and added, not refilled in place.
void BM_RegisterRebuildHalfAndWhole(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    std::vector<TTransaction> half;
    for (std::size_t i = 0; i < data.entries.size(); i += 2)
        half.push_back(data.entries[i]);
    TVTNodeTree tree;
    TTransactionRows rows;
    Configure(rows, tree, data);
    rows.RebuildTree(tree, *data.db, data.entries, true);
    bool whole = false;
    for (auto _ : state) {
        rows.RebuildTree(tree, *data.db, whole ? data.entries : half, true);
        whole = !whole;
        benchmark::DoNotOptimize(tree.NodeCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterRebuildHalfAndWhole)->Apply(Sizes);

// The query alone, as the register runs it before each rebuild: the share of the two above.
void BM_RegisterQueryOnly(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    TTransactionRefs result;
    for (auto _ : state) {
        data.db->QueryTransactionRefs(result, data.db->defaultCurrency, data.query);
        benchmark::DoNotOptimize(result.rows.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterQueryOnly)->Apply(Sizes);

// The register's category menu: the children of every category, each asked once, as the menu is
// built. The categories are the same few dozen at every size.
void BM_RegisterCategoryMenuChildren(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    std::vector<tavix::TBaseEntry*> categories;
    data.db->ListEntries(tavix::kTypeCategory, tavix::kTableGeneral, categories);
    std::vector<std::uint64_t> parents{tavix::kRootTransactions, tavix::kRootPayees,
                                       tavix::kRootFamilyMembers, tavix::kRootProjects, tavix::kRootTags};
    for (const tavix::TBaseEntry* category : categories)
        parents.push_back(category->header.id);
    std::vector<tavix::TCategory> children;
    for (auto _ : state) {
        for (const std::uint64_t parent : parents)
            data.db->GetChildren(parent, children, false);
        benchmark::DoNotOptimize(children.data());
    }
    state.counters["categories"] = static_cast<double>(categories.size());
}
BENCHMARK(BM_RegisterCategoryMenuChildren)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_RegisterSortByAmount(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    TVTNodeTree tree;
    TTransactionRows rows;
    Configure(rows, tree, data);
    rows.RebuildTree(tree, *data.db, data.entries, true);
    tree.SetSortColumn(2);
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        tree.SetSortAscending(ascending);
        rows.SortTree(tree);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterSortByAmount)->Apply(Sizes);

// The rebuild as the window sees it: the tree view resets once and measures only what it shows.
void BM_RegisterRebuildInTheView(benchmark::State& state) {
    Register& data = Generated(state.range(0));
    TVirtualDrawTree view;
    view.resize(1000, 700);
    std::int64_t measured = 0;
    view.OnMeasureItem = [&measured](const TVTNode&) {
        ++measured;
        return 27;
    };
    view.show();
    TTransactionRows rows;
    Configure(rows, view.Nodes(), data);
    view.ApplyHeader();
    rows.RebuildTree(view.Nodes(), *data.db, data.entries, true);
    QApplication::processEvents();
    measured = 0;
    for (auto _ : state) {
        data.entries.front().netAmount += 1;
        rows.RebuildTree(view.Nodes(), *data.db, data.entries, true);
        view.viewport()->repaint();
    }
    state.counters["measured_rows_per_rebuild"] =
        benchmark::Counter(static_cast<double>(measured) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RegisterRebuildInTheView)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, {});
}
