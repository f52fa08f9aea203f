// The description suggestions over a generated history of 100,000 transactions: the snapshot the
// user-interface thread takes, the load a worker builds from it, and the search that answers one
// keystroke.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "SuggestionLists.h"
#include "TavixDB.h"

namespace {

using namespace tavix;

constexpr int64_t kTransactions = 100000;

// Descriptions of a household: a few thousand distinct texts, each used many times, under a
// category tree of 200 entries and a few hundred payees.
std::unique_ptr<TTavixDB> Generate(int64_t transactions) {
    auto db = std::make_unique<TTavixDB>();
    TCoreDB::UnrecordedChanges quiet(*db);
    std::mt19937 random(7);
    auto add = [&](std::unique_ptr<TBaseEntry> entry) { return db->AddEntry(entry, NewEntryId()); };
    std::vector<uint64_t> accounts;
    for (int i = 0; i < 6; ++i) {
        auto account = std::make_unique<TAccount>();
        account->name = u"Account " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        accounts.push_back(add(std::move(account)));
    }
    static const char16_t* const words[] = {
        u"Coffee", u"Shop", u"Market", u"Bakery", u"Fuel",   u"Rent",     u"Lunch",     u"Dinner",
        u"Train",  u"Bus",  u"Cinema", u"Books",  u"Garden", u"Pharmacy", u"Insurance", u"Phone"};
    auto text = [&](int seed) {
        std::u16string result = words[seed % 16];
        result += u' ';
        result += words[(seed / 16) % 16];
        result += u' ';
        result += std::u16string(1, static_cast<char16_t>(u'a' + seed % 26)) +
                  std::u16string(1, static_cast<char16_t>(u'a' + seed / 26 % 26));
        return result;
    };
    std::vector<uint64_t> categories;
    for (int i = 0; i < 200; ++i) {
        auto category = std::make_unique<TCategory>();
        category->parentId =
            i < 20 ? (i % 2 ? kRootExpense : kRootIncome) : categories[static_cast<size_t>(i % 20)];
        category->name = text(i * 13);
        categories.push_back(add(std::move(category)));
    }
    for (int i = 0; i < 300; ++i) {
        auto payee = std::make_unique<TCategory>();
        payee->parentId = i % 3 ? kRootPayees : kRootProjects;
        payee->name = text(i * 7 + 3);
        add(std::move(payee));
    }
    for (int64_t i = 0; i < transactions; ++i) {
        auto transaction = std::make_unique<TTransaction>();
        const int kind = static_cast<int>(random() % 10);
        transaction->sourceAccount = kind == 0 ? 0 : accounts[random() % accounts.size()];
        transaction->targetAccount = kind <= 1 ? accounts[random() % accounts.size()] : 0;
        transaction->category = categories[random() % categories.size()];
        transaction->description = text(static_cast<int>(random() % 6000));
        transaction->date = ADate{19000 + static_cast<int32_t>(i / 50)};
        transaction->amountOut = 10;
        add(std::move(transaction));
    }
    return db;
}

TTavixDB& DataBase() {
    static std::unique_ptr<TTavixDB> db = Generate(kTransactions);
    return *db;
}

const SuggestionLists& Lists() {
    static SuggestionLists lists = [] {
        SuggestionLists built;
        BuildSuggestionLists(TakeHistorySnapshot(DataBase()), built);
        return built;
    }();
    return lists;
}

// What the user-interface thread does before the load starts.
void BM_TakeSnapshot(benchmark::State& state) {
    TTavixDB& db = DataBase();
    for (auto _ : state)
        benchmark::DoNotOptimize(TakeHistorySnapshot(db));
    state.counters["transactions"] = static_cast<double>(kTransactions);
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMillisecond);

// The load thread's work: histories, upper-casing, words and collation keys.
void BM_BuildSuggestionLists(benchmark::State& state) {
    const HistorySnapshot snapshot = TakeHistorySnapshot(DataBase());
    for (auto _ : state) {
        SuggestionLists lists;
        BuildSuggestionLists(snapshot, lists);
        benchmark::DoNotOptimize(lists.descriptions.data());
    }
    state.counters["descriptions"] = static_cast<double>(Lists().descriptions.size());
}
BENCHMARK(BM_BuildSuggestionLists)->Unit(benchmark::kMillisecond);

// One keystroke's search as the description field asks it: enough lines for its menu (0 for the
// "..." request of every line). The empty text is the whole list of the Down key.
void BM_SearchKeystroke(benchmark::State& state, const char16_t* typed, size_t maxLines) {
    const SuggestionLists& lists = Lists();
    SuggestionRequest request;
    request.text = typed;
    request.account = 1;
    request.maxLines = maxLines;
    size_t lines = 0;
    for (auto _ : state) {
        std::vector<SuggestionItem> results = SearchSuggestions(lists, request);
        lines = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, one_letter, u"c", 22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, word, u"coffee", 22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, two_words, u"coffee sh", 22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, no_match, u"zzz", 22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, whole_list, u"", 22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, every_line_of_one_letter, u"c", 0)->Unit(benchmark::kMillisecond);

} // namespace
