// What the accounts manager reads and works out at every rebuild: the accounts in the user's
// order, the groups, and the ordered, numbered tree with the group sums, for 1,000 to 100,000
// accounts in 50 groups of mixed currencies.
#include <benchmark/benchmark.h>

#include <memory>

#include "AccountTreeRules.h"
#include "DataBase.h"
#include "EntryIds.h"

namespace {

using namespace tavix;

struct Generated {
    std::unique_ptr<TDataBase> db = std::make_unique<TDataBase>();
};

std::unique_ptr<Generated> Generate(int64_t count) {
    auto generated = std::make_unique<Generated>();
    TDataBase& db = *generated->db;
    TCoreDB::UnrecordedChanges quiet(db);
    uint64_t currencies[3] = {};
    for (uint64_t& currency : currencies) {
        auto entry = std::make_unique<TCurrency>();
        entry->name = u"Money";
        currency = db.AddEntry(entry, NewEntryId());
    }
    (void)db.SetExRate(currencies[0], currencies[1],
                       1.1); // a fresh data base as its administrator: nothing is refused
    (void)db.SetExRate(currencies[0], currencies[2],
                       150); // a fresh data base as its administrator: nothing is refused
    uint64_t groups[50] = {};
    for (int i = 0; i < 50; ++i) {
        auto group = std::make_unique<TAccGroup>();
        group->name = u"Group";
        group->currencyId = currencies[i % 3];
        groups[i] = db.AddEntry(group, NewEntryId());
        db.SetSortOrder(groups[i], static_cast<uint32_t>(1000000 - i), true);
    }
    for (int64_t i = 0; i < count; ++i) {
        auto account = std::make_unique<TAccount>();
        account->name = u"Account";
        account->currencyId = currencies[i % 3];
        // Every tenth account stands alone; the others are spread over the groups.
        account->groupId = i % 10 == 0 ? 0 : groups[i % 50];
        account->initialBalance = static_cast<double>(i % 1000);
        const uint64_t id = db.AddEntry(account, NewEntryId());
        db.SetSortOrder(id, static_cast<uint32_t>(count - i), true);
    }
    return generated;
}

void BM_AccountTreeRows(benchmark::State& state) {
    const auto generated = Generate(state.range(0));
    TDataBase& db = *generated->db;
    for (auto _ : state) {
        std::vector<TAccount> accounts;
        db.QueryAccounts(accounts, 1, false, ADate::Today());
        const std::vector<accounts::AccountRow> rows = accounts::BuildAccountRows(
            accounts, accounts::ListAccountGroups(db),
            [&db](uint64_t from, uint64_t to) { return static_cast<double>(db.GetExRate(from, to)); });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AccountTreeRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The ordering, numbering and sums alone, over lists already read.
void BM_BuildAccountRowsOnly(benchmark::State& state) {
    const auto generated = Generate(state.range(0));
    TDataBase& db = *generated->db;
    std::vector<TAccount> accounts;
    db.QueryAccounts(accounts, 1, false, ADate::Today());
    const std::vector<TAccGroup> groups = accounts::ListAccountGroups(db);
    for (auto _ : state) {
        const std::vector<accounts::AccountRow> rows =
            accounts::BuildAccountRows(accounts, groups, [&db](uint64_t from, uint64_t to) {
                return static_cast<double>(db.GetExRate(from, to));
            });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildAccountRowsOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
