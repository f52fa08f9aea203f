// The view queries over generated data bases of 10,000, 100,000 and 1,000,000 transactions.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "TavixDB.h"

namespace {

using namespace tavix;

// Times the queries of TTavixDB directly, without any window. DataBaseOf generates a data base the
// first time a size is asked for and keeps it until the process ends, so generation stays outside
// the timed loops and benchmarks of one size share one object. A pinned today and a fixed random
// seed keep dates and amounts the same from run to run. Because of the sharing, a benchmark that
// switches the user or adds a transaction has to undo that before it returns; amounts and dates
// changed by BM_QueryTransactionRefsAfterOneChange stay changed for whatever runs later.
constexpr int32_t kToday = 19889; // 2024-06-15
// Generation counts a year as 365 days and the wide queries as 366: transactions start at most
// 1825 days before kToday and the queries 1830 days before, so no transaction falls outside their
// range.
constexpr int kYears = 5;

// The ids are kept in the order of creation, which lets a benchmark pick a filter value by its
// index.
struct GeneratedDataBase {
    std::unique_ptr<TTavixDB> db = std::make_unique<TTavixDB>();
    std::vector<uint64_t> accounts;
    std::vector<uint64_t> categories; // leaves and inner nodes of a three-level tree
    std::vector<uint64_t> tags;
    uint64_t topCategory = 0;
    uint64_t currency = 0;
};

// Takes the entry as its base type, so one helper serves currencies, accounts and categories, and
// returns the id by which later entries refer to it.
uint64_t AddNamed(TTavixDB& db, std::unique_ptr<TBaseEntry> entry) {
    return db.AddEntry(entry, NewEntryId());
}

// Works in order of dependence: currencies before the accounts that use them, parents before child
// categories, and transactions last because they refer to accounts, categories and tags.
std::unique_ptr<GeneratedDataBase> Generate(int64_t transactions) {
    auto generated = std::make_unique<GeneratedDataBase>();
    TTavixDB& db = *generated->db;
    TCoreDB::UnrecordedChanges quiet(db); // nothing to undo: keeps the setup lean

    std::vector<uint64_t> currencies;
    for (const char16_t* name : {u"Euro", u"Dollar"}) {
        auto currency = std::make_unique<TCurrency>();
        currency->name = name;
        currencies.push_back(AddNamed(db, std::move(currency)));
    }
    generated->currency = currencies[0];
    (void)db.SetExRate(currencies[1], currencies[0],
                       0.9); // a fresh data base as its administrator: nothing is refused
    for (int i = 0; i < 8; ++i) {
        auto account = std::make_unique<TAccount>();
        account->name = u"Account";
        // Accounts alternate between the two currencies, four each, so a query in the first one
        // also meets amounts in the other.
        account->currencyId = currencies[i % 2];
        account->initialBalance = 1000;
        generated->accounts.push_back(AddNamed(db, std::move(account)));
    }
    auto category = [&](uint64_t parent) {
        auto entry = std::make_unique<TCategory>();
        entry->parentId = parent;
        entry->name = u"Category";
        return AddNamed(db, std::move(entry));
    };
    generated->topCategory = category(kRootExpense);
    for (int i = 0; i < 10; ++i) {
        // Five middle categories hang under topCategory and five directly under the expense root,
        // each with five leaves. That puts 60 ids in the list, 30 of them below topCategory, which
        // is not in the list itself.
        const uint64_t middle = category(i < 5 ? generated->topCategory : kRootExpense);
        generated->categories.push_back(middle);
        for (int j = 0; j < 5; ++j)
            generated->categories.push_back(category(middle));
    }
    for (int i = 0; i < 20; ++i)
        generated->tags.push_back(category(kRootTags));

    std::mt19937 random(42);
    const int32_t firstDay = kToday - kYears * 365;
    // Both ends are included, so days spread evenly over 1825 + 1 + 30 = 1856 values, the last 30
    // of them after today.
    std::uniform_int_distribution<int32_t> day(firstDay, kToday + 30);
    std::uniform_int_distribution<size_t> account(0, generated->accounts.size() - 1);
    std::uniform_int_distribution<size_t> categoryIndex(0, generated->categories.size() - 1);
    std::uniform_real_distribution<double> amount(1, 500);
    for (int64_t i = 0; i < transactions; ++i) {
        TTransaction transaction;
        transaction.date = ADate{day(random)};
        // Of every ten transactions, kind 0 has only a target account, kind 1 has both accounts
        // and the other eight have only a source.
        const int kind = static_cast<int>(i % 10);
        if (kind != 0) transaction.sourceAccount = generated->accounts[account(random)];
        if (kind == 0 || kind == 1) transaction.targetAccount = generated->accounts[account(random)];
        // A side without an account gets amount 0 and draws no random number. Changing which kinds
        // have which side therefore shifts every value drawn afterwards.
        transaction.amountOut = transaction.sourceAccount ? amount(random) : 0;
        transaction.amountIn = transaction.targetAccount ? amount(random) : 0;
        transaction.category = generated->categories[categoryIndex(random)];
        transaction.status = i % 7 == 0 ? kTransactionUncleared : kTransactionCleared;
        if (i % 4 == 0) transaction.description = u"Groceries at the corner shop";
        // Here i ends in 3, so i % 20 is either 3 or 13: only tags[3] and tags[13] are ever used,
        // each by one transaction in 20.
        if (i % 10 == 3) transaction.tags = {generated->tags[i % generated->tags.size()]};
        (void)db.AddTransaction(transaction); // a fresh data base as its administrator: nothing is refused
    }
    return generated;
}

// The map owns each data base through a pointer, so returned references stay valid when other
// sizes are added. The data bases of all sizes used so far are in memory together.
GeneratedDataBase& DataBaseOf(int64_t transactions) {
    static std::map<int64_t, std::unique_ptr<GeneratedDataBase>> made;
    // Makes code that asks for the current day agree with the generated dates, however late the
    // benchmark runs.
    SetFixedToday(ADate{kToday});
    auto& slot = made[transactions];
    if (!slot) slot = Generate(transactions);
    return *slot;
}

void QueryMonth(benchmark::State& state, bool skipTexts) {
    GeneratedDataBase& data = DataBaseOf(state.range(0));
    std::vector<TTransaction> result;
    for (auto _ : state) {
        const int32_t count = data.db->QueryTransactions(
            result, data.currency,
            {.firstDay = ADate{kToday - 30}, .lastDay = ADate{kToday}, .skipTexts = skipTexts});
        benchmark::DoNotOptimize(count);
    }
    // The vector outlives the loop, so this is the row count of the last query, read outside the
    // timing.
    state.counters["rows"] = static_cast<double>(result.size());
}

// The register's month view, with texts.
void BM_QueryTransactionsMonth(benchmark::State& state) {
    QueryMonth(state, false);
}

// Every transaction of five years without texts, as the budget figures ask.
void BM_QueryTransactionsAllWithoutTexts(benchmark::State& state) {
    GeneratedDataBase& data = DataBaseOf(state.range(0));
    std::vector<TTransaction> result;
    for (auto _ : state) {
        data.db->QueryTransactions(
            result, data.currency,
            {.firstDay = ADate{kToday - kYears * 366}, .lastDay = ADate{kToday + 30}, .skipTexts = true});
    }
    state.counters["rows"] = static_cast<double>(result.size());
}

// Every transaction of five years as references, as the reports and the register read them: the
// query's own work without copies.
void BM_QueryTransactionRefsAll(benchmark::State& state) {
    GeneratedDataBase& data = DataBaseOf(state.range(0));
    TTransactionRefs result;
    for (auto _ : state) {
        data.db->QueryTransactionRefs(
            result, data.currency, {.firstDay = ADate{kToday - kYears * 366}, .lastDay = ADate{kToday + 30}});
        benchmark::DoNotOptimize(result.rows.data());
    }
    state.counters["rows"] = static_cast<double>(result.rows.size());
}

// The register after an edit, then the query of all transactions over the changed store. The
// second argument is the edit: 0 one transaction's amount, 1 its date (to a day anywhere in the
// five years), 2 a transaction added on a day anywhere in them, and deleted again in the next round;
// 3 no edit, but another user logs in, as after opening a data base.
void BM_QueryTransactionRefsAfterOneChange(benchmark::State& state) {
    GeneratedDataBase& data = DataBaseOf(state.range(0));
    const int64_t edit = state.range(1);
    TTransactionRefs result;
    std::vector<TBaseEntry*> stored;
    // The ids are gathered once, before any edit, so a transaction added in the loop is never
    // chosen as the one to copy.
    data.db->ListEntries(kTypeTransaction, kTableTransactions, stored);
    std::vector<uint64_t> ids;
    for (const TBaseEntry* entry : stored)
        ids.push_back(entry->header.id);
    const TTransactionQuery all{.firstDay = ADate{kToday - kYears * 366}, .lastDay = ADate{kToday + 30}};
    // An untimed first query, so that whatever the data base keeps for later queries exists before
    // the first edit.
    data.db->QueryTransactionRefs(result, data.currency, all);
    size_t changed = 0;
    uint64_t added = 0;
    for (auto _ : state) {
        // 7919 is prime and shares no factor with 10,000, 100,000 or 1,000,000, so the steps reach
        // every id before one repeats: with 10,000 ids they go 0, 7919, 5838.
        const uint64_t id = ids[(changed++ * 7919) % ids.size()];
        // Uses the counter after its increment and jumps about the five years: 104729 % 1825 is
        // 704, so the first rounds go back 704, 1408 and 287 days.
        const int32_t day = kToday - static_cast<int32_t>((changed * 104729) % (kYears * 365));
        if (edit == 3) {
            data.db->currentUser = data.db->currentUser == 0 ? 1 : 0;
        } else {
            // Timing is not paused here, so the edit itself is part of the measured round along
            // with the query.
            TCoreDB::UnrecordedChanges quiet(*data.db);
            if (edit == 2 && added != 0) {
                if (!data.db->DeleteEntry(kTableTransactions, added, false))
                    state.SkipWithError("not deleted");
                // Zero marks that nothing is waiting to be deleted, so the next round adds again
                // and the clean-up after the loop has nothing to do.
                added = 0;
            } else {
                // The change is made on a copy, so the stored transaction keeps its old values
                // until StoreEntry gets the new ones.
                auto copy = std::make_unique<TTransaction>(
                    static_cast<const TTransaction&>(*data.db->FindEntry(id, kTableTransactions)));
                copy->GetStrings(*data.db);
                if (edit == 0) copy->amountOut += 1;
                if (edit != 0) copy->date = ADate{day};
                if (edit == 2) {
                    // The returned id is both the check for success and the note of what the next
                    // round has to delete.
                    added = data.db->AddTransaction(*copy);
                    if (added == 0) state.SkipWithError("not added");
                } else if (!data.db->StoreEntry(copy)) {
                    state.SkipWithError("the change was refused");
                }
            }
        }
        data.db->QueryTransactionRefs(result, data.currency, all);
        benchmark::DoNotOptimize(result.rows.data());
    }
    // An odd number of rounds with edit 3 ends on user 1, so the administrator is restored for the
    // benchmarks that follow.
    data.db->currentUser = 0;
    // A loop that stops right after an addition leaves one transaction too many; removing it gives
    // the shared data base its old count back.
    if (added != 0) {
        TCoreDB::UnrecordedChanges quiet(*data.db);
        (void)data.db->DeleteEntry(kTableTransactions, added, false);
    }
    state.counters["rows"] = static_cast<double>(result.rows.size());
    state.counters["index_bytes_per_transaction"] =
        static_cast<double>(data.db->QueryIndexBytes()) / static_cast<double>(ids.size());
}

// A user other than the administrator, one account and a category subtree over a year: the access
// and tree tests run for every row.
void BM_QueryTransactionsFilteredAsUser(benchmark::State& state) {
    GeneratedDataBase& data = DataBaseOf(state.range(0));
    data.db->currentUser = 77;
    std::vector<TTransaction> result;
    for (auto _ : state) {
        // The tag has to be one that Generate hands out: tags[3] is, whereas tags[4] belongs to no
        // transaction.
        data.db->QueryTransactions(result, data.currency,
                                   {.firstDay = ADate{kToday - 365},
                                    .lastDay = ADate{kToday},
                                    .accounts = {data.accounts[0]},
                                    .categories = {data.topCategory},
                                    .tags = {data.tags[3]}});
    }
    // The user belongs to the shared data base, so later benchmarks would otherwise query as user
    // 77.
    data.db->currentUser = 0;
    state.counters["rows"] = static_cast<double>(result.size());
}

// Asks for the last day that Generate can draw, kToday + 30, so no generated transaction lies
// beyond the date of the query.
void BM_QueryAccounts(benchmark::State& state) {
    GeneratedDataBase& data = DataBaseOf(state.range(0));
    std::vector<TAccount> accounts;
    for (auto _ : state)
        data.db->QueryAccounts(accounts, 1, true, ADate{kToday + 30});
    state.counters["accounts"] = static_cast<double>(accounts.size());
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_QueryTransactionsMonth)->Apply(Sizes);
BENCHMARK(BM_QueryTransactionsAllWithoutTexts)->Apply(Sizes);
BENCHMARK(BM_QueryTransactionRefsAll)->Apply(Sizes);
// Gives 3 × 4 = 12 runs. The three benchmarks registered above come before it in a full run and so
// read the data as generated.
BENCHMARK(BM_QueryTransactionRefsAfterOneChange)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryTransactionsFilteredAsUser)->Apply(Sizes);
BENCHMARK(BM_QueryAccounts)->Apply(Sizes);

} // namespace
