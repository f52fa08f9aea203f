// Each memory and sorting kit of the program beside the plain way it stands in for, on the work it
// was made for: the entry pool against one heap block per entry, the text arena against one owned
// copy per text, the row arena against the heap, the cell text against std::u16string, and the
// prefetching merge of the list sort against the same merge without prefetching. A kit earns its
// place only where its side is clearly faster; run it on an idle machine and again with the other
// cores busy (say `for i in $(seq 8); do (while :; do :; done) & done`), as the program shares the
// machine with the rest of the desktop.
//
// The heap sides run twice: "fresh" gives the freed memory back to the system before each run
// (malloc_trim), as a freshly opened data base or a heap that trimmed itself finds it, and "warm"
// works in the memory the run before faulted in. Under load, the CPU column is the steadier one.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BlockPool.h"
#include "CellText.h"
#include "EntryPool.h"
#include "MergeRuns.h"
#include "StoredText.h"
#include "Transaction.h"
#include "VirtualNodes.h"

namespace {

constexpr size_t kEntries = 1'000'000;
constexpr size_t kRows = 200'000;

void GiveHeapBack(benchmark::State& state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

// ---- Entries: the blocks of a million transactions, taken as a load does and freed again ----

enum class TSide { Kit, HeapFresh, HeapWarm };

void BM_EntryBlocks(benchmark::State& state, TSide side) {
    const bool pooled = side == TSide::Kit;
    constexpr size_t size = sizeof(tavix::TTransaction);
    std::vector<void*> blocks(kEntries);
    for (auto _ : state) {
        if (side == TSide::HeapFresh) GiveHeapBack(state);
        tavix::TBlockPool pool;
        for (void*& block : blocks) {
            block = pooled ? pool.Allocate(size) : ::operator new(size);
            static_cast<volatile char*>(block)[0] = 1; // an entry's constructor writes it
        }
        for (void* block : blocks) {
            if (pooled)
                pool.Free(block, size);
            else
                ::operator delete(block);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kEntries));
}
BENCHMARK_CAPTURE(BM_EntryBlocks, pool, TSide::Kit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EntryBlocks, heap_fresh, TSide::HeapFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EntryBlocks, heap_warm, TSide::HeapWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Texts of a loaded data base: a million descriptions and comments read from the stream ----

std::vector<std::u16string> SampleTexts(size_t count) {
    std::mt19937 random(42);
    std::uniform_int_distribution<size_t> length(6, 40);
    std::vector<std::u16string> texts(count);
    for (std::u16string& text : texts) {
        text.resize(length(random));
        for (char16_t& c : text)
            c = static_cast<char16_t>(u'a' + random() % 26);
    }
    return texts;
}

void BM_LoadedTexts(benchmark::State& state, TSide side) {
    const bool inArena = side == TSide::Kit;
    const std::vector<std::u16string> source = SampleTexts(kEntries);
    std::vector<tavix::TStoredText> texts;
    texts.reserve(source.size());
    tavix::TTextArena arena;
    for (auto _ : state) {
        if (side == TSide::HeapFresh) GiveHeapBack(state);
        for (const std::u16string& text : source) {
            if (inArena) {
                char16_t* room = arena.Room(text.size());
                std::copy(text.begin(), text.end(), room); // the stream's bytes land here
                arena.Take(text.size());
                texts.push_back(tavix::TStoredText::InArena(room, static_cast<uint32_t>(text.size())));
            } else {
                texts.emplace_back(text);
            }
        }
        texts.clear();
        arena.Clear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kEntries));
}
BENCHMARK_CAPTURE(BM_LoadedTexts, arena, TSide::Kit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadedTexts, owned_fresh, TSide::HeapFresh)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadedTexts, owned_warm, TSide::HeapWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Rows of a list rebuilt from scratch: a node and a cell array per row ----

void BM_ListRows(benchmark::State& state, TSide side) {
    const bool inArena = side == TSide::Kit;
    constexpr size_t nodeBytes = sizeof(TVTNode);
    constexpr size_t cellBytes = 8 * sizeof(VTUtils::VTColumn);
    std::vector<std::pair<void*, void*>> rows(kRows);
    for (auto _ : state) {
        if (side == TSide::HeapFresh) GiveHeapBack(state);
        blockpool::TArena arena;
        for (auto& [node, cells] : rows) {
            node = inArena ? arena.Allocate(nodeBytes) : ::operator new(nodeBytes);
            cells = inArena ? arena.Allocate(cellBytes) : ::operator new(cellBytes);
            static_cast<volatile char*>(node)[0] = 1;
            static_cast<volatile char*>(cells)[0] = 1;
        }
        for (auto& [node, cells] : rows) {
            if (inArena) {
                arena.Free(node, nodeBytes);
                arena.Free(cells, cellBytes);
            } else {
                ::operator delete(node);
                ::operator delete(cells);
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK_CAPTURE(BM_ListRows, arena, TSide::Kit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ListRows, heap_fresh, TSide::HeapFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ListRows, heap_warm, TSide::HeapWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Cell texts: five cells a row, a date and an amount that are short, a description and a
// category taken from what the list caches, and a comment; filled, copied once (as a rebuild keeps
// the old rows while it makes the new) and dropped ----

template <typename Text> void BM_CellTexts(benchmark::State& state, bool fresh) {
    const std::vector<std::u16string> descriptions = SampleTexts(500);
    const std::vector<std::u16string> categories = SampleTexts(50);
    std::vector<Text> cachedDescriptions(descriptions.begin(), descriptions.end());
    std::vector<Text> cachedCategories(categories.begin(), categories.end());
    constexpr size_t kCells = 5;
    for (auto _ : state) {
        if (fresh) GiveHeapBack(state); // both sides take the heap for what does not fit in place
        std::vector<Text> cells(kRows * kCells);
        for (size_t row = 0; row < kRows; ++row) {
            Text* cell = &cells[row * kCells];
            cell[0] = Text(std::u16string_view(u"2024-01-25"));
            cell[1] = Text(std::u16string_view(u"1,234.56"));
            cell[2] = cachedDescriptions[row % cachedDescriptions.size()];
            cell[3] = cachedCategories[row % cachedCategories.size()];
            cell[4] = Text(std::u16string_view(descriptions[(row * 7) % descriptions.size()]));
        }
        std::vector<Text> copy = cells;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
void BM_CellTexts_cell(benchmark::State& state, bool fresh) {
    BM_CellTexts<VTUtils::TCellText>(state, fresh);
}
void BM_CellTexts_u16string(benchmark::State& state, bool fresh) {
    BM_CellTexts<std::u16string>(state, fresh);
}
BENCHMARK_CAPTURE(BM_CellTexts_cell, fresh, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CellTexts_u16string, fresh, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CellTexts_cell, warm, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CellTexts_u16string, warm, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Sorting a long list: rows added in one order, sorted by an amount in their cells ----

// The natural merge of TVTNodeTree::SortChildren, with or without asking for the rows ahead.
template <bool kPrefetch>
void MergeSort(std::vector<std::unique_ptr<TVTNode>>& children, const TVTCompare& compare, int column) {
    const auto inOrder = [&](const std::unique_ptr<TVTNode>& left, const std::unique_ptr<TVTNode>& right) {
        return compare(*left, *right, column) <= 0;
    };
    const auto prefetch = [](const std::unique_ptr<TVTNode>& node) {
        if constexpr (kPrefetch) {
            __builtin_prefetch(&node->Row.Kind);
            __builtin_prefetch(node->Row.Cells.data());
        }
    };
    vtsort::MergeRuns(children, inOrder, prefetch, 6, [] {});
}

template <bool kPrefetch> void BM_SortRows(benchmark::State& state) {
    const auto rows = static_cast<size_t>(state.range(0));
    TVTNodeTree tree;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> amount(-1000, 1000);
    for (size_t i = 0; i < rows; ++i) {
        TVTNode* node = tree.AddChild(tree.Root(), i + 1);
        node->Row.Cells.resize(6);
        node->Row.Cells[3].Value = amount(random);
    }
    const TVTCompare byAmount = [](const TVTNode& left, const TVTNode& right, int column) {
        const double a = left.Row.Cells[static_cast<size_t>(column)].Value;
        const double b = right.Row.Cells[static_cast<size_t>(column)].Value;
        return a < b ? -1 : a > b ? 1 : 0;
    };
    auto& children = tree.Root()->Children;
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(children.begin(), children.end(), random); // the rows far from their order
        state.ResumeTiming();
        MergeSort<kPrefetch>(children, byAmount, 3);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rows));
}
void BM_SortRows_prefetch(benchmark::State& state) {
    BM_SortRows<true>(state);
}
void BM_SortRows_plain(benchmark::State& state) {
    BM_SortRows<false>(state);
}
BENCHMARK(BM_SortRows_prefetch)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortRows_plain)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
