// Building the rows of a category tree (the work of every reload) over generated trees of 1,000
// and 10,000 categories, with and without a search text, and the renumbering that follows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CategoryRows.h"
#include "EntryIds.h"

namespace {

using namespace tavix;

// Ten top-level categories per root of the transaction tree, each with its share of children and
// grandchildren; every fifth name carries "car".
std::unique_ptr<TTavixDB> Generate(int64_t count, bool flat = false) {
    auto db = std::make_unique<TTavixDB>();
    TCoreDB::UnrecordedChanges quiet(*db);
    std::vector<uint64_t> parents;
    for (int64_t i = 0; i < count; ++i) {
        auto category = std::make_unique<TCategory>();
        category->name =
            (i % 5 == 0 ? u"Car " : u"Item ") + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        if (flat)
            category->parentId = kRootPayees;
        else if (parents.size() < 30)
            category->parentId = i % 3 == 0 ? kRootTransactions : i % 3 == 1 ? kRootIncome : kRootExpense;
        else
            category->parentId = parents[static_cast<size_t>(i / 4)]; // about four children each
        parents.push_back(db->AddEntry(category, NewEntryId()));
    }
    return db;
}

void BuildRows(benchmark::State& state, std::u16string_view search) {
    std::unique_ptr<TTavixDB> db = Generate(state.range(0));
    for (auto _ : state) {
        std::vector<CatRow> rows = BuildCategoryRows(*db, kRootTransactions, true, search, u"none");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildRows(benchmark::State& state) {
    BuildRows(state, u"");
}
BENCHMARK(BM_BuildRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BuildRowsWithSearch(benchmark::State& state) {
    BuildRows(state, u"car");
}
BENCHMARK(BM_BuildRowsWithSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One level of many siblings, as a long payee list is.
void BM_BuildFlatRows(benchmark::State& state) {
    std::unique_ptr<TTavixDB> db = Generate(state.range(0), true);
    for (auto _ : state) {
        std::vector<CatRow> rows = BuildCategoryRows(*db, kRootPayees, true, u"", u"none");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildFlatRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortAndRenumber(benchmark::State& state) {
    std::unique_ptr<TTavixDB> db = Generate(state.range(0));
    const std::vector<CatRow> built = BuildCategoryRows(*db, kRootTransactions, false, u"", u"none");
    for (auto _ : state) {
        std::vector<CatRow> rows = built;
        SortCategoryRows(rows, true);
        uint32_t counter = 1;
        RenumberCategoryRows(rows, counter, true, {});
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortAndRenumber)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
