// The order of the transactions query against a plain stable sort: the dealing by day with its
// fix-ups for occurrences, and the whole query over random stores compared with the query done the
// plain way, row by row and bit by bit.
#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "DomainFixture.h"
#include "QuerySupport.h"

namespace tavix::testing {
namespace {

struct Item {
    int32_t date = 0;
    uint64_t id = 0;
    size_t place = 0; // where it was given: ties must keep this order
    bool operator==(const Item&) const = default;
};

std::vector<Item> StableSorted(std::vector<Item> items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    return items;
}

std::vector<Item> Ordered(const std::vector<Item>& items, size_t firstLate, std::vector<uint32_t>& room) {
    const std::span<const uint32_t> order = OrderByDateThenId(
        items.size(), room, firstLate, [&](size_t place) { return items.at(place).date; },
        [&](size_t place) { return items.at(place).id; });
    std::vector<Item> result;
    for (const uint32_t place : order)
        result.push_back(items.at(place));
    return result;
}

// Items whose ids rise up to firstLate, then later ones with any id, the ones before included.
std::vector<Item> RandomItems(std::mt19937& random, size_t count, size_t firstLate, int32_t firstDay,
                              int32_t days, bool datesInOrder) {
    std::uniform_int_distribution<int32_t> day(firstDay, firstDay + days - 1);
    std::vector<int32_t> dates(count);
    for (int32_t& date : dates)
        date = day(random);
    if (datesInOrder) std::sort(dates.begin(), dates.end());
    std::vector<Item> items;
    uint64_t id = 100;
    for (size_t i = 0; i < count; ++i) {
        id += 1 + random() % 3;
        items.push_back({dates[i], id, i});
    }
    for (size_t i = firstLate; i < count; ++i)
        items[i].id = random() % 2 == 0 ? items[random() % count].id : 1 + random() % (id + 10);
    return items;
}

// The queries' id table answers as a hash map does: over a few ids and over thousands (it grows),
// over ids from the clock that share their low or their high bits, with ids given twice (the first
// value stays) and with 0, which it never keeps.
TEST(SmallIdMapTest, AnswersAsAHashMapDoes) {
    const struct {
        const char* name;
        uint64_t base;
        uint64_t step;
        size_t count;
    } cases[] = {
        {"none", 1, 1, 0},
        {"one", 1, 1, 1},
        {"a few from the clock", 0x0005'F3A1'0000'0000ull, 1, 9},
        {"low bits shared", 0x0005'F3A1'0000'0000ull, 1ull << 32, 40},
        {"high bits shared", 0x0005'F3A1'0000'0000ull, 64, 3000},
        {"small numbers", 1, 1, 700},
    };
    std::mt19937_64 random(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallIdMap<int> ids;
        std::unordered_map<uint64_t, int> plain;
        for (size_t i = 0; i < c.count; ++i) {
            const uint64_t id = random() % 5 == 0 ? 0 : c.base + c.step * (random() % (2 * c.count));
            const int value = static_cast<int>(random() % 1000);
            ids.Insert(id, value);
            if (id != 0) plain.try_emplace(id, value);
        }
        for (uint64_t k = 0; k < 4 * c.count + 2; ++k) {
            const uint64_t id = k == 0 ? 0 : c.base + c.step * (k - 1);
            const auto it = plain.find(id);
            const int* found = ids.Find(id);
            ASSERT_EQ(found != nullptr, it != plain.end()) << id;
            EXPECT_EQ(ids.Contains(id), it != plain.end());
            if (found != nullptr) {
                EXPECT_EQ(*found, it->second) << id;
            }
        }
    }
}

TEST(OrderByDateThenIdTest, GivesTheOrderOfAStableSortByDateThenId) {
    const struct {
        const char* name;
        size_t count;
        size_t lateCount; // how many items at the end may break the rise of the ids
        int32_t days;
        bool datesInOrder;
    } cases[] = {
        {"no item", 0, 0, 1, false},
        {"one item", 1, 0, 1, false},
        {"one late item alone", 1, 1, 1, false},
        {"all on one day", 200, 0, 1, false},
        {"all on one day with late ones", 200, 20, 1, false},
        {"a few days, many items each", 500, 0, 4, false},
        {"a few days with late ones", 500, 60, 4, false},
        {"a year, ids rising", 2000, 0, 365, false},
        {"a year with late ones", 2000, 150, 365, false},
        {"dates in order", 800, 0, 50, true},
        {"dates in order with late ones", 800, 80, 50, true},
        {"every item late", 300, 300, 30, false},
        {"spread far wider than the items", 100, 10, 1'000'000, false},
        {"spread far wider, dates in order", 100, 10, 1'000'000, true},
    };
    std::vector<uint32_t> room;
    for (const auto& c : cases) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
            std::mt19937 random(seed);
            const size_t firstLate = c.count - c.lateCount;
            const std::vector<Item> items =
                RandomItems(random, c.count, firstLate, -5000, c.days, c.datesInOrder);
            // The room comes from the case before: what it holds must not matter.
            EXPECT_EQ(Ordered(items, firstLate, room), StableSorted(items));
            // Telling every item late is always allowed.
            EXPECT_EQ(Ordered(items, 0, room), StableSorted(items));
        }
    }
}

TEST(OrderByDateThenIdTest, DatesAtTheEndsOfTheirRangeDoNotOverflow) {
    const std::vector<Item> items = {{INT32_MAX, 5, 0}, {INT32_MIN, 6, 1}, {INT32_MAX, 1, 2}, {0, 2, 3}};
    std::vector<uint32_t> room;
    EXPECT_EQ(Ordered(items, 2, room), StableSorted(items));
}

// The query done the plain way, as it was first written: the store listed, each row's key gathered
// in the store's order, std::stable_sort by date and id, then the balances in that order.
struct PlainRow {
    const TTransaction* entry = nullptr;
    double net = 0;
    double balance = 0;
};

std::vector<PlainRow> PlainQuery(TTavixDB& db, uint64_t currency, TTransactionQuery query,
                                 const std::vector<TTransaction>& occurrences) {
    if (query.lastDay < query.firstDay) std::swap(query.firstDay, query.lastDay);
    if (query.accounts.empty()) db.GetAccountIds(query.accounts);
    const ADate today = ADate::Today();
    const ChosenAccounts chosen(db, query.accounts, currency);
    double balance = OpeningBalance(db, query.accounts, currency);
    HiddenRowTest hidden(db);
    ReferenceFilter references{
        {db, query.categories}, {db, query.familyMembers}, {db, query.payees}, {db, query.projects}};
    CategoryListTest tagTest(db, query.tags);
    TTaggedEntry storedTags;
    const auto passes = [&](const TTransaction& row) {
        if (query.favouritesFilterOn && (row.favourite != 0) != query.favouritesWanted) return false;
        if (query.statusFilterOn && row.status != query.statusWanted) return false;
        if (!chosen.Touches(row)) return false;
        if (!references.Passes(row)) return false;
        if (tagTest.Empty()) return true;
        if (row.isOccurrence) return tagTest.PassesAny(row.tags);
        storedTags.LoadTags(row.header.id, db);
        return tagTest.PassesAny(storedTags.tags);
    };
    struct Key {
        int32_t date;
        bool counted;
        bool kept;
        uint64_t id;
        const TTransaction* row;
        double net;
    };
    std::vector<Key> keys;
    const auto visit = [&](const TTransaction& row) {
        if (query.loansOnly && row.loanId == 0) return;
        if (row.date > query.lastDay || hidden.Rejects(row)) return;
        const bool counted = IsCounted(row, today);
        if (row.date < query.firstDay) {
            if (counted) {
                balance += chosen.NetAmount(row);
                return;
            }
            if (!query.keepEarlyUncleared) return;
        }
        const double net = chosen.NetAmount(row);
        const bool kept = passes(row) && (!query.alsoKeeps || query.alsoKeeps(row, net));
        keys.push_back({row.date.count, counted, kept, row.header.id, &row, net});
    };
    // The store listed first, then read.
    std::vector<TBaseEntry*> stored;
    db.ListEntries(kTypeTransaction, kTableTransactions, stored);
    for (const TBaseEntry* entry : stored)
        visit(static_cast<const TTransaction&>(*entry));
    for (const TTransaction& occurrence : occurrences)
        visit(occurrence);
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    std::vector<PlainRow> rows;
    for (const Key& key : keys) {
        if (key.counted) balance += key.net;
        if (key.kept) rows.push_back({key.row, key.net, balance});
    }
    return rows;
}

// How the days of the rows follow the order they are entered in, which is the order of their ids.
enum class Entered { ByDate, AgainstDate, Shuffled };

struct Store {
    int days = 1;
    int rows = 0;
    Entered entered = Entered::Shuffled;
    int splits = 0;
    int occurrences = 0;
};

class DomainQueryOrderTest : public DomainFixture {
protected:
    void Fill(std::mt19937& random, const Store& store) {
        // Bob's own hidden transactions and those filed under his hidden category stay closed to Ann.
        const uint64_t accounts[] = {cash, bank, card, 0};
        const uint64_t categories[] = {0, food, groceries, fruit, salary, gifts, secretChild};
        const uint8_t statuses[] = {kTransactionCleared, kTransactionUncleared, kTransactionReconciled};
        const auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
        std::vector<int> days(static_cast<size_t>(store.rows));
        for (int& day : days)
            day = -static_cast<int>(random() % static_cast<uint32_t>(store.days)) + store.days / 3;
        if (store.entered == Entered::ByDate) std::sort(days.begin(), days.end());
        if (store.entered == Entered::AgainstDate) std::sort(days.rbegin(), days.rend());
        std::uniform_real_distribution<double> amount(0.01, 900);
        for (int day : days) {
            uint64_t source = pick(accounts);
            uint64_t target = pick(accounts);
            if (source == 0 && target == 0) source = cash;
            if (source == target) target = 0;
            TTransaction transaction = Movement(day, source, target, amount(random), pick(statuses));
            transaction.amountIn = target != 0 ? amount(random) : 0; // transfers across currencies
            transaction.category = pick(categories);
            transaction.payee = random() % 3 == 0 ? shop : market;
            if (random() % 11 == 0) transaction.SetAccess(0, 1, bob);
            stored.push_back(Add(transaction));
        }
        for (int i = 0; i < store.splits; ++i) {
            TSplit split;
            split.date = Day(-static_cast<int>(random() % static_cast<uint32_t>(store.days)));
            split.status = pick(statuses);
            for (int part = 0; part < 3; ++part) {
                TTransaction piece = Expense(0, pick(accounts), amount(random));
                if (piece.sourceAccount == 0) piece = Income(0, bank, amount(random));
                piece.category = pick(categories);
                split.parts.push_back(piece);
            }
            ASSERT_TRUE(db.AddSplit(split));
        }
        // Occurrences come after the stored rows whatever their ids: new ones, ids of stored rows,
        // small ones, and the same id twice.
        for (int i = 0; i < store.occurrences; ++i) {
            TTransaction occurrence =
                Movement(static_cast<int>(random() % static_cast<uint32_t>(store.days)) - store.days / 2,
                         pick(accounts), 0, amount(random), pick(statuses));
            if (occurrence.sourceAccount == 0) occurrence = Income(occurrence.date.count - kToday, bank, 4);
            occurrence.isOccurrence = 1;
            occurrence.category = pick(categories);
            switch (random() % 4) {
            case 0:
                occurrence.header.id = NewEntryId();
                break;
            case 1:
                occurrence.header.id = stored.empty() ? 1 : stored[random() % stored.size()];
                break;
            case 2:
                occurrence.header.id = 1 + random() % 1000;
                break;
            default:
                occurrence.header.id =
                    db.futureTransactions.empty() ? 7 : db.futureTransactions.back().header.id;
                break;
            }
            db.futureTransactions.push_back(occurrence);
        }
    }

    void ExpectAsThePlainWay(const TTransactionQuery& query, uint64_t currency) {
        TTransactionRefs refs;
        ASSERT_GE(db.QueryTransactionRefs(refs, currency, query), 0);
        const std::vector<PlainRow> expected = PlainQuery(db, currency, query, refs.occurrences);
        ASSERT_EQ(refs.rows.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "row " << i);
            ASSERT_EQ(refs.rows[i].entry, expected[i].entry);
            // Bit for bit: the balances add the same numbers in the same order.
            EXPECT_EQ(refs.rows[i].netAmount, expected[i].net);
            EXPECT_EQ(refs.rows[i].runningBalance, expected[i].balance);
        }
        // A caller that takes its fields as the store lists the rows finds each row by the number
        // the query gives it, and gets the same rows.
        TTransactionQuery listing = query;
        std::vector<const TTransaction*> listed;
        listing.onListed = [&](const TTransaction& row) { listed.push_back(&row); };
        TTransactionRefs numbered;
        ASSERT_EQ(db.QueryTransactionRefs(numbered, currency, listing),
                  static_cast<int32_t>(expected.size()));
        EXPECT_TRUE(refs.listedAt.empty());
        ASSERT_EQ(listed.size(), expected.size());
        ASSERT_EQ(numbered.listedAt.size(), expected.size());
        std::vector<bool> seen(listed.size(), false);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "numbered row " << i);
            const uint32_t at = numbered.listedAt[i];
            ASSERT_LT(at, listed.size());
            EXPECT_FALSE(seen[at]);
            seen[at] = true;
            // Occurrences live in each query's own list: the same one by place.
            const TTransaction* entry = numbered.rows[i].entry;
            EXPECT_EQ(listed[at], entry);
            EXPECT_EQ(entry->header.id, expected[i].entry->header.id);
            EXPECT_EQ(entry->isOccurrence, expected[i].entry->isOccurrence);
            EXPECT_EQ(numbered.rows[i].runningBalance, expected[i].balance);
        }
        // Stored rows are listed by rising id, the occurrences after them.
        for (size_t at = 1; at < listed.size(); ++at)
            if (listed[at]->isOccurrence == 0) {
                EXPECT_EQ(listed[at - 1]->isOccurrence, 0) << at;
                EXPECT_LT(listed[at - 1]->header.id, listed[at]->header.id) << at;
            }
        // The copies come in the same order, with the same figures.
        std::vector<TTransaction> copies;
        ASSERT_EQ(db.QueryTransactions(copies, currency, query), static_cast<int32_t>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(copies[i].header.id, expected[i].entry->header.id) << i;
            EXPECT_EQ(copies[i].runningBalance, expected[i].balance) << i;
        }
    }

    // Stores a changed copy of a stored row; false when the store refuses it.
    template <typename Change> static bool Changed(TTavixDB& in, uint64_t id, Change change) {
        auto copy = std::make_unique<TTransaction>(
            static_cast<const TTransaction&>(*in.FindEntry(id, kTableTransactions)));
        copy->GetStrings(in);
        change(*copy);
        return in.StoreEntry(copy);
    }
    template <typename Change> bool Changed(uint64_t id, Change change) { return Changed(db, id, change); }
    static std::vector<uint8_t> Written(TTavixDB& from) {
        OutputStream out;
        EXPECT_TRUE(out.CreateInMemory());
        EXPECT_TRUE(from.WriteRecords(out));
        return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
    }
    // Loads the records into an empty store, or merges them into what it holds.
    static void ReadInto(TTavixDB& into, const std::vector<uint8_t>& bytes, bool load) {
        TMemoryStream stream(bytes);
        InputStream in;
        EXPECT_TRUE(in.Attach(stream));
        EXPECT_TRUE(into.ReadRecords(in, load));
    }

    std::vector<uint64_t> stored;
};

struct StoreCase {
    const char* name;
    Store store;
};

void PrintTo(const StoreCase& store, std::ostream* out) {
    *out << store.name;
}

const StoreCase kStores[] = {
    {"many rows on one day", {.days = 1, .rows = 300, .splits = 3, .occurrences = 20}},
    {"a few days", {.days = 4, .rows = 400, .splits = 5, .occurrences = 30}},
    {"entered by date", {.days = 60, .rows = 400, .entered = Entered::ByDate, .occurrences = 25}},
    {"entered against the date",
     {.days = 60, .rows = 400, .entered = Entered::AgainstDate, .occurrences = 25}},
    {"two years", {.days = 730, .rows = 500, .splits = 10, .occurrences = 40}},
    {"occurrences only", {.days = 30, .rows = 0, .occurrences = 60}},
    {"nothing at all", {.days = 30}},
};

class RandomStoreTest : public DomainQueryOrderTest,
                        public ::testing::WithParamInterface<std::tuple<StoreCase, uint32_t>> {};

TEST_P(RandomStoreTest, ComesOutAsFromAPlainStableSort) {
    const auto& [storeCase, seed] = GetParam();
    const Store& store = storeCase.store;
    std::mt19937 random(seed);
    Fill(random, store);
    for (const uint64_t user : {uint64_t{0}, ann}) {
        SCOPED_TRACE(user == 0 ? "administrator" : "plain user");
        LogIn(user);
        // Each query once for the whole stretch and once for a part of it, so that rows before the
        // period only add to the opening balance.
        for (const int from : {-store.days, -store.days / 4}) {
            SCOPED_TRACE(::testing::Message() << "from day " << from);
            TTransactionQuery all{.firstDay = Day(from), .lastDay = Day(store.days)};
            ExpectAsThePlainWay(all, eur);
            TTransactionQuery some = all;
            some.accounts = {bank, card};
            some.keepEarlyUncleared = true;
            ExpectAsThePlainWay(some, usd);
            TTransactionQuery filtered = all;
            filtered.categories = {food};
            filtered.statusFilterOn = true;
            filtered.statusWanted = kTransactionCleared;
            ExpectAsThePlainWay(filtered, eur);
            // The caller's own test: what it refuses still moves the balance.
            TTransactionQuery tested = all;
            tested.keepEarlyUncleared = true;
            tested.alsoKeeps = [](const TTransaction& row, double net) {
                return net < 0 || row.header.id % 3 == 0;
            };
            ExpectAsThePlainWay(tested, eur);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RandomStoreTest,
                         ::testing::Combine(::testing::ValuesIn(kStores), ::testing::Values(1u, 2u, 3u)),
                         [](const ::testing::TestParamInfo<std::tuple<StoreCase, uint32_t>>& info) {
                             std::string name = std::get<0>(info.param).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_seed" + std::to_string(std::get<1>(info.param));
                         });

// An index of more rows than the cache holds (32 MB of them) is made by another way: its rows by
// date, and their running balances, must be those of the plain way too, for a plain user as well.
TEST_F(DomainQueryOrderTest, AStoreLargerThanTheCacheComesOutAsFromAPlainStableSort) {
    std::mt19937 random(7);
    const Store store{.days = 3000, .rows = 640'000};
    Fill(random, store);
    for (const uint64_t user : {uint64_t{0}, ann}) {
        SCOPED_TRACE(user == 0 ? "administrator" : "plain user");
        LogIn(user);
        ExpectAsThePlainWay({.firstDay = Day(-store.days / 2), .lastDay = Day(store.days)}, eur);
    }
}

// A caller's test may change the store while the query walks it (a query asked from it enters the
// due dates of schedules), which may move the table's slots: the walk goes on where it was and
// visits each stored row once, in ascending id, every row that was there from the start and is
// still stored among them.
TEST_F(DomainQueryOrderTest, TheWalkOfTheStoreGoesOnWhenTheStoreChangesUnderIt) {
    const struct {
        const char* name;
        int added;       // after the first row read, with new ids
        int addedBelow;  // with ids below every stored one
        bool deleteNext; // the row after the first one read
    } cases[] = {
        {"unchanged", 0, 0, false},
        {"a few added", 3, 0, false},
        {"thousands added, the slots move", 5000, 0, false},
        {"added below", 0, 300, false},
        {"the next row deleted", 0, 0, true},
    };
    std::mt19937 random(7);
    Fill(random, {.days = 40, .rows = 200});
    // Each case walks the store as the cases before left it.
    uint64_t below = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TBaseEntry*> listed;
        db.ListEntries(kTypeTransaction, kTableTransactions, listed);
        ASSERT_GT(listed.size(), 2u);
        std::vector<uint64_t> expected;
        for (const TBaseEntry* entry : listed)
            expected.push_back(entry->header.id);
        const uint64_t next = expected[1];
        if (c.deleteNext) expected.erase(expected.begin() + 1);
        std::vector<uint64_t> seen;
        const std::vector<TTransaction> noOccurrences;
        ForEachTransaction(db, noOccurrences, [&](const TTransaction& row) {
            seen.push_back(row.header.id);
            if (seen.size() != 1) return;
            for (int i = 0; i < c.added; ++i)
                ASSERT_NE(Add(Expense(-1, cash, 1)), 0u);
            for (int i = 0; i < c.addedBelow; ++i) {
                auto entry = std::make_unique<TTransaction>(Expense(-1, cash, 1));
                ASSERT_NE(db.AddEntry(entry, below++), 0u);
            }
            if (c.deleteNext) {
                ASSERT_TRUE(db.DeleteEntry(kTableTransactions, next, false));
            }
        });
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
        for (const uint64_t id : expected)
            EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), id)) << id;
        EXPECT_EQ(seen.size(), expected.size() + static_cast<size_t>(c.added));
    }
}

// A query asked from inside a caller's test works in room of its own and leaves the outer one's
// rows intact.
TEST_F(DomainQueryOrderTest, AQueryInsideTheCallersTestKeepsTheOuterRows) {
    std::mt19937 random(5);
    Fill(random, {.days = 40, .rows = 300, .occurrences = 10});
    const TTransactionQuery plain{.firstDay = Day(-40), .lastDay = Day(40)};
    TTransactionQuery nested = plain;
    size_t innerRows = 0;
    nested.alsoKeeps = [&](const TTransaction&, double) {
        TTransactionRefs inner;
        innerRows = static_cast<size_t>(
            db.QueryTransactionRefs(inner, eur, {.firstDay = Day(-2), .lastDay = Day(2)}));
        return true;
    };
    TTransactionRefs outer;
    TTransactionRefs expected;
    ASSERT_GT(db.QueryTransactionRefs(outer, eur, nested), 0);
    ASSERT_EQ(db.QueryTransactionRefs(expected, eur, plain), static_cast<int32_t>(outer.rows.size()));
    EXPECT_GT(innerRows, 0u);
    for (size_t i = 0; i < outer.rows.size(); ++i) {
        EXPECT_EQ(outer.rows[i].entry->header.id, expected.rows[i].entry->header.id) << i;
        EXPECT_EQ(outer.rows[i].runningBalance, expected.rows[i].runningBalance) << i;
    }
}

// The query keeps what it reads of the stored rows from one query to the next: after each kind of
// change of the store, as the administrator and as a plain user, it gives what the plain way
// gives over the store as it now is.
TEST_F(DomainQueryOrderTest, TheQueryFollowsEveryChangeOfTheStore) {
    std::mt19937 random(11);
    Fill(random, {.days = 60, .rows = 300, .splits = 3, .occurrences = 12});
    // The changes are the administrator's: he queries first, as he did last, then the plain user,
    // then he again.
    const auto expectAsThePlainWay = [&] {
        for (const uint64_t user : {uint64_t{0}, ann, uint64_t{0}}) {
            SCOPED_TRACE(user == 0 ? "administrator" : "plain user");
            LogIn(user);
            TTransactionQuery all{.firstDay = Day(-60), .lastDay = Day(60)};
            ExpectAsThePlainWay(all, eur);
            TTransactionQuery some{.firstDay = Day(-15), .lastDay = Day(30)};
            some.accounts = {bank, card};
            some.keepEarlyUncleared = true;
            ExpectAsThePlainWay(some, usd);
        }
    };
    // Undo and redo take the current step back and forth; every other change opens a step of its own.
    const struct {
        const char* name;
        std::function<void()> change;
        bool newStep = true;
    } steps[] = {
        {"a row moved to another day, account and amount",
         [&] {
             EXPECT_TRUE(Changed(stored[5], [&](TTransaction& row) {
                 row.date = Day(-59);
                 row.sourceAccount = card;
                 row.targetAccount = 0;
                 row.amountOut = 7.25;
             }));
         }},
        {"a row's status, favourite and category changed",
         [&] {
             EXPECT_TRUE(Changed(stored[6], [&](TTransaction& row) {
                 row.status = kTransactionUncleared;
                 row.favourite = 1;
                 row.category = secretChild;
             }));
         }},
        {"a row hidden from the others",
         [&] { EXPECT_TRUE(Changed(stored[7], [&](TTransaction& row) { row.SetAccess(0, 1, bob); })); }},
        {"more changes than the store lists one by one",
         [&] {
             for (int round = 0; round < 15; ++round)
                 for (size_t i = 10; i < stored.size(); ++i)
                     EXPECT_TRUE(Changed(stored[i], [](TTransaction& row) { row.amountOut += 1; }));
         }},
        {"rows added",
         [&] {
             EXPECT_NE(Add(Expense(-40, bank, 3.5, kTransactionUncleared)), 0u);
             EXPECT_NE(Add(Income(20, card, 11)), 0u);
         }},
        {"a row deleted", [&] { EXPECT_TRUE(db.DeleteEntry(kTableTransactions, stored[8], true)); }},
        {"the deletion undone",
         [&] {
             db.Undo();
             EXPECT_NE(db.FindEntry(stored[8], kTableTransactions), nullptr);
         },
         false},
        {"and redone",
         [&] {
             db.Redo();
             EXPECT_EQ(db.FindEntry(stored[8], kTableTransactions), nullptr);
         },
         false},
        {"merged with a copy that changed a row and added one",
         [&] {
             TTavixDB copy;
             ReadInto(copy, Written(db), true);
             copy.BeginUndoStep(kUndoEdit);
             auto row = std::make_unique<TTransaction>(
                 static_cast<const TTransaction&>(*copy.FindEntry(stored[9], kTableTransactions)));
             row->GetStrings(copy);
             row->date = Day(-1);
             row->amountOut += 100;
             EXPECT_TRUE(copy.StoreEntry(row));
             EXPECT_NE(copy.AddTransaction(Expense(-30, cash, 2)), 0u);
             ReadInto(db, Written(copy), false);
             EXPECT_EQ(Stored(stored[9]).date, Day(-1));
         }},
        {"opened again",
         [&] {
             const auto bytes = Written(db);
             db.Clear();
             ReadInto(db, bytes, true);
         }},
    };
    expectAsThePlainWay();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.newStep) db.BeginUndoStep(kUndoEdit);
        step.change();
        expectAsThePlainWay();
    }
}

// Random runs of changes, one to a few between two queries, as the administrator and as a plain
// user: the rows the query keeps from one query to the next follow adds, changes of every field it
// reads and of the access marks, deletions, undo and redo, merges and opening again.
TEST_F(DomainQueryOrderTest, TheQueryFollowsRandomRunsOfChanges) {
    std::mt19937 random(29);
    Fill(random, {.days = 90, .rows = 400, .splits = 2, .occurrences = 8});
    const uint64_t accounts[] = {cash, bank, card, 0};
    const uint64_t categories[] = {0, food, fruit, salary, secret, secretChild};
    const uint8_t statuses[] = {kTransactionCleared, kTransactionUncleared, kTransactionReconciled};
    const auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
    std::uniform_real_distribution<double> amount(0.01, 900);
    std::vector<uint64_t> known = stored;
    const auto someRow = [&](TTavixDB& in) -> uint64_t {
        for (int tries = 0; tries < 20; ++tries) {
            const uint64_t id = known[random() % known.size()];
            if (in.FindEntry(id, kTableTransactions) != nullptr) return id;
        }
        return 0;
    };
    // A change of one field the query reads, or of the marks that hide a row; on the same day
    // most of the time, as an edit of the amount or the status is.
    const auto change = [&](TTransaction& row) {
        switch (random() % 7) {
        case 0:
        case 1:
            row.date = Day(row.date.count - kToday + static_cast<int>(random() % 41) - 20);
            break;
        case 2:
            row.amountOut = row.sourceAccount != 0 ? amount(random) : 0;
            row.amountIn = row.targetAccount != 0 ? amount(random) : 0;
            break;
        case 3:
            row.sourceAccount = pick(accounts);
            row.targetAccount = pick(accounts);
            if (row.sourceAccount == 0) row.sourceAccount = bank;
            if (row.sourceAccount == row.targetAccount) row.targetAccount = 0;
            break;
        case 4:
            row.status = pick(statuses);
            row.favourite = random() % 2;
            break;
        case 5:
            row.category = pick(categories);
            row.payee = random() % 2 == 0 ? shop : market;
            break;
        default:
            row.SetAccess(0, random() % 2, random() % 2 == 0 ? bob : ann);
            break;
        }
    };
    const auto addRow = [&](TTavixDB& in) {
        TTransaction row = Movement(static_cast<int>(random() % 120) - 90, pick(accounts), 0, amount(random),
                                    pick(statuses));
        if (row.sourceAccount == 0) row = Income(row.date.count - kToday, bank, amount(random));
        row.category = pick(categories);
        if (const uint64_t id = in.AddTransaction(row)) known.push_back(id);
    };
    const auto step = [&](uint64_t user) {
        const unsigned kind = random() % 20;
        if (kind < 14) db.BeginUndoStep(kUndoEdit);
        if (kind < 8) {
            if (const uint64_t id = someRow(db)) (void)Changed(id, change);
        } else if (kind < 10) {
            addRow(db);
        } else if (kind < 12) {
            if (const uint64_t id = someRow(db)) (void)db.DeleteEntry(kTableTransactions, id, true);
        } else if (kind < 13) {
            // Many rows in one step, some of them twice.
            for (int i = 0; i < 30; ++i)
                if (const uint64_t id = someRow(db)) (void)Changed(id, change);
        } else if (kind < 14) {
            // Another computer's copy changed rows, their marks among them, added one and deleted one.
            TTavixDB copy;
            ReadInto(copy, Written(db), true);
            copy.BeginUndoStep(kUndoEdit);
            for (int i = 0; i < 3; ++i)
                if (const uint64_t id = someRow(copy)) {
                    EXPECT_TRUE(Changed(copy, id, change));
                }
            addRow(copy);
            if (const uint64_t id = someRow(copy)) {
                EXPECT_TRUE(copy.DeleteEntry(kTableTransactions, id, true));
            }
            ReadInto(db, Written(copy), false);
        } else if (kind < 17) {
            db.Undo();
        } else if (kind < 19) {
            db.Redo();
        } else {
            const auto bytes = Written(db);
            db.Clear();
            ReadInto(db, bytes, true);
            LogIn(user);
        }
    };
    for (const uint64_t user : {uint64_t{0}, ann}) {
        SCOPED_TRACE(user == 0 ? "administrator" : "plain user");
        LogIn(user);
        for (int run = 0; run < 150; ++run) {
            SCOPED_TRACE(::testing::Message() << "run " << run);
            for (unsigned steps = 1 + random() % 3; steps > 0; --steps)
                step(user);
            // From the middle of the run on, one row lies far before all others, so that the rows
            // the index is made from span far more days than there are rows.
            if (user == 0 && run == 75) {
                const uint64_t far = Add(Movement(-40000, bank, 0, 5, kTransactionUncleared));
                ASSERT_NE(far, 0u);
                known.push_back(far);
            }
            TTransactionQuery all{.firstDay = Day(-90), .lastDay = Day(60)};
            ExpectAsThePlainWay(all, eur);
            TTransactionQuery some{.firstDay = Day(-20), .lastDay = Day(20)};
            some.accounts = {bank, card};
            some.keepEarlyUncleared = true;
            ExpectAsThePlainWay(some, usd);
            if (HasFailure()) return;
        }
    }
}

} // namespace
} // namespace tavix::testing
