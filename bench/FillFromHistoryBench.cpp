// The transaction editor's fill-from list, built on every click of History: the newest 24
// descriptions of the kind among 10,000, 100,000 and 1,000,000 transactions, plus the templates.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "TavixDB.h"

namespace {

using namespace tavix;

struct History {
    std::unique_ptr<TTavixDB> db = std::make_unique<TTavixDB>();
    uint64_t account = 0;
};

std::unique_ptr<History> Generate(int64_t count) {
    auto generated = std::make_unique<History>();
    TTavixDB& db = *generated->db;
    TCoreDB::UnrecordedChanges quiet(db);
    auto account = std::make_unique<TAccount>();
    account->name = u"Cash";
    generated->account = db.AddEntry(account, NewEntryId());
    std::unique_ptr<TBaseEntry> other = std::make_unique<TAccount>();
    const uint64_t bank = db.AddEntry(other, NewEntryId());
    for (int64_t i = 0; i < count; ++i) {
        TTransaction transaction;
        transaction.date = ADate{static_cast<int32_t>(18000 + i % 2000)};
        // Expenses, incomes and transfers mixed; a few thousand distinct descriptions.
        transaction.sourceAccount = i % 3 == 1 ? 0 : generated->account;
        transaction.targetAccount = i % 3 == 0 ? 0 : bank;
        const std::string text = "Shop " + std::to_string(i % 3000);
        transaction.description = std::u16string(text.begin(), text.end());
        transaction.amountOut = 10;
        (void)db.AddTransaction(transaction); // a fresh data base as its administrator: nothing is refused
    }
    for (int i = 0; i < 50; ++i) {
        TScheduledTransaction schedule;
        schedule.sourceAccount = generated->account;
        schedule.description = u"Rent";
        (void)db.AddScheduledTransaction(schedule); // as above
    }
    return generated;
}

void BM_FillFromHistory(benchmark::State& state) {
    const std::unique_ptr<History> generated = Generate(state.range(0));
    std::vector<tavix::TransactionHistory> history;
    std::vector<tavix::TransactionHistory> templates;
    for (auto _ : state) {
        generated->db->GetTransactionHistory(history, templates, 24, generated->account, 0);
        benchmark::DoNotOptimize(history.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillFromHistory)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
