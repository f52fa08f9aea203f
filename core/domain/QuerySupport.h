#pragma once
// What the view queries share. The access and tree tests are remembered per account and per
// category for the length of one query, so a million rows cost one parent walk per category
// rather than one per row; the store does not change while a query reads it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "TavixDB.h"

namespace tavix {

// Asks the system to back [data, data + bytes) with huge pages where whole ones fit: a hint for
// fresh room of many megabytes, which is otherwise faulted in and cleared 4 KiB at a time.
void AdviseHugePages(const void* data, size_t bytes);

// Room for `count` items; room newly taken for a large list is advised into huge pages before it
// is written.
template <typename T> void ReserveLarge(std::vector<T>& items, size_t count) {
    if (count <= items.capacity()) return;
    items.reserve(count);
    AdviseHugePages(items.data(), items.capacity() * sizeof(T));
}

// A few ids other than 0, each with a value, found by one multiplication and a short probe: the
// queries and reports ask for two or more accounts of every row, and the division of a hash
// table's lookup cost more than the rest of the row's test. The table is at most half full.
template <typename V> class SmallIdMap {
public:
    SmallIdMap() : slots_(kFewest) {}

    // The first value given for an id stays; id 0 is never kept.
    void Insert(uint64_t id, V value) {
        if (id == 0 || Find(id) != nullptr) return;
        if (2 * (count_ + 1) > slots_.size()) Grow();
        Place(id, std::move(value));
        ++count_;
    }
    const V* Find(uint64_t id) const {
        if (id == 0) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = SlotOf(id);; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.id == id) return &slot.value;
            if (slot.id == 0) return nullptr;
        }
    }
    bool Contains(uint64_t id) const { return Find(id) != nullptr; }
    // The value of `id` other than 0, made by `make` the first time it is asked for and kept.
    template <typename Make> V Remembered(uint64_t id, Make make) {
        if (const V* known = Find(id)) return *known;
        V value = make();
        Insert(id, value);
        return value;
    }

private:
    struct Slot {
        uint64_t id = 0;
        V value{};
    };
    static constexpr size_t kFewest = 16;

    size_t SlotOf(uint64_t id) const {
        // Ids are numbers from the clock: the high bits of the product spread them.
        return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    void Place(uint64_t id, V value) {
        const size_t mask = slots_.size() - 1;
        size_t i = SlotOf(id);
        while (slots_[i].id != 0)
            i = (i + 1) & mask;
        slots_[i] = {id, std::move(value)};
    }
    void Grow() {
        std::vector<Slot> old(2 * slots_.size());
        old.swap(slots_);
        ++bits_;
        for (Slot& slot : old)
            if (slot.id != 0) Place(slot.id, std::move(slot.value));
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    int bits_ = 4; // slots_.size() == 1 << bits_
};

// The hidden test of the queries: a row is passed over when all its accounts are hidden, or one
// of its references is.
class HiddenRowTest {
public:
    explicit HiddenRowTest(const TTavixDB& db) : db_(db), administrator_(db.currentUser == 0) {}

    bool Rejects(const TTransaction& transaction) {
        if (administrator_) return false;
        const bool sourceHidden = AccountHidden(transaction.sourceAccount);
        const bool targetHidden = AccountHidden(transaction.targetAccount);
        if (sourceHidden && (targetHidden || transaction.targetAccount == 0)) return true;
        if (targetHidden && transaction.sourceAccount == 0) return true;
        return ReferenceHidden(transaction);
    }

    bool ReferenceHidden(const TTaggedEntry& entry) {
        if (administrator_) return false;
        return CategoryHidden(entry.category) || CategoryHidden(entry.familyMember) ||
               CategoryHidden(entry.payee) || CategoryHidden(entry.project);
    }

private:
    bool AccountHidden(uint64_t id) {
        return id != 0 && accounts_.Remembered(id, [&] { return db_.IsAccountHidden(id); });
    }
    bool CategoryHidden(uint64_t id) {
        return id != 0 && categories_.Remembered(id, [&] { return db_.IsCategoryHidden(id); });
    }

    const TTavixDB& db_;
    bool administrator_;
    SmallIdMap<bool> accounts_;
    SmallIdMap<bool> categories_;
};

// One id list of the view filter: an empty list lets everything through; otherwise a reference
// passes when it is a listed id or lies below one.
class CategoryListTest {
public:
    CategoryListTest(const TTavixDB& db, const TIdList& ids) : db_(db), ids_(ids) {}

    bool Passes(uint64_t reference) {
        if (ids_.empty()) return true;
        auto [it, added] = known_.try_emplace(reference, false);
        if (added) it->second = db_.IsAnyCategoryWithin(ids_, reference);
        return it->second;
    }
    // For tag lists: at least one of the entry's tags passes.
    bool PassesAny(const std::vector<uint64_t>& references) {
        if (ids_.empty()) return true;
        for (uint64_t reference : references)
            if (Passes(reference)) return true;
        return false;
    }
    bool Empty() const { return ids_.empty(); }

private:
    const TTavixDB& db_;
    const TIdList& ids_;
    std::unordered_map<uint64_t, bool> known_;
};

// The four reference lists of a view filter together.
struct ReferenceFilter {
    CategoryListTest categories;
    CategoryListTest familyMembers;
    CategoryListTest payees;
    CategoryListTest projects;

    bool Passes(const TTaggedEntry& entry) {
        return categories.Passes(entry.category) && familyMembers.Passes(entry.familyMember) &&
               payees.Passes(entry.payee) && projects.Passes(entry.project);
    }
};

// The chosen accounts with each one's rate into the display currency, for net amounts.
class ChosenAccounts {
public:
    ChosenAccounts(const TTavixDB& db, const TIdSet& accounts, uint64_t displayCurrency) {
        for (uint64_t id : accounts)
            if (id != 0) rates_.Insert(id, db.GetExRate(db.GetAccountCurrency(id), displayCurrency));
    }

    bool Contains(uint64_t id) const { return rates_.Contains(id); }
    // The rate of a chosen account; null for any other id.
    const long double* RateOf(uint64_t id) const { return rates_.Find(id); }
    bool Touches(const TTransaction& transaction) const {
        return Contains(transaction.sourceAccount) || Contains(transaction.targetAccount);
    }
    // What the transaction adds to the chosen accounts' total, in the display currency.
    double NetAmount(const TTransaction& transaction) const {
        bool touches = false;
        return NetAmount(transaction, touches);
    }
    // The same, telling also whether it Touches them: each account is looked up once.
    double NetAmount(const TTransaction& transaction, bool& touches) const {
        const long double* sourceRate = rates_.Find(transaction.sourceAccount);
        const long double* targetRate = rates_.Find(transaction.targetAccount);
        long double net = 0;
        if (sourceRate != nullptr) net -= transaction.amountOut * *sourceRate;
        if (targetRate != nullptr) net += transaction.amountIn * *targetRate;
        touches = sourceRate != nullptr || targetRate != nullptr;
        return static_cast<double>(net);
    }

private:
    SmallIdMap<long double> rates_;
};

// The initial balances of the chosen accounts in the display currency; ids that name no account
// add nothing, hidden accounts count.
double OpeningBalance(const TTavixDB& db, const TIdSet& accounts, uint64_t displayCurrency);

// Orders items by date, then id, keeping the order of equal ones; date(item) gives a day count,
// id(item) a number. A counting sort by day, then each day's items by id: the items come in id
// order but for a few occurrences at the end, so a day's items are nearly always in order already
// and a million of them sort in linear time. Dates spread far wider than the items fall back to a
// merge sort.
template <typename T, typename DateOf, typename IdOf>
void SortByDateThenId(std::vector<T>& items, DateOf date, IdOf id) {
    const auto before = [&](const T& a, const T& b) {
        const int32_t left = date(a);
        const int32_t right = date(b);
        return left != right ? left < right : id(a) < id(b);
    };
    if (std::is_sorted(items.begin(), items.end(), before)) return;
    const auto [earliest, latest] = std::minmax_element(
        items.begin(), items.end(), [&](const T& a, const T& b) { return date(a) < date(b); });
    const int32_t first = date(*earliest);
    const auto span = static_cast<size_t>(static_cast<int64_t>(date(*latest)) - first) + 1;
    if (span > 4 * items.size() + 4096) {
        std::stable_sort(items.begin(), items.end(), before);
        return;
    }
    std::vector<size_t> starts(span + 1, 0);
    for (const T& item : items)
        ++starts[static_cast<size_t>(date(item) - first) + 1];
    for (size_t day = 1; day <= span; ++day)
        starts[day] += starts[day - 1];
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    std::vector<T> sorted(items.size());
    for (T& item : items)
        sorted[next[static_cast<size_t>(date(item) - first)]++] = std::move(item);
    for (size_t day = 0; day < span; ++day) {
        const auto from = sorted.begin() + static_cast<std::ptrdiff_t>(starts[day]);
        const auto to = sorted.begin() + static_cast<std::ptrdiff_t>(starts[day + 1]);
        if (to - from > 1 && !std::is_sorted(from, to, before)) std::stable_sort(from, to, before);
    }
    items = std::move(sorted);
}

// The order of a stable sort of `count` items by date, then id, as places from 0; date(place) gives
// an item's day count, id(place) its number. The ids rise strictly up to firstLate, as the store
// lists its rows by id before the occurrences come: their places keep that order when dealt into
// one bucket per day, and only the days that hold one of the later items are sorted by id. A
// million rows cost two passes over the dates and no comparison of items. Only places are dealt,
// not the items: the items come nearly in date order, while the writes of a deal go all over its
// result, which a large query then no longer fits in the cache when each write carries a whole
// item. Dates spread far wider than the items fall back to a stable sort of the places. `room` is
// kept by the caller and only grows: the order, then the day starts.
template <typename DateAt, typename IdAt>
std::span<const uint32_t> OrderByDateThenId(size_t count, std::vector<uint32_t>& room, size_t firstLate,
                                            DateAt date, IdAt id) {
    const auto idBefore = [&](uint32_t a, uint32_t b) { return id(a) < id(b); };
    if (count < 2) {
        room.resize(std::max(room.size(), count));
        if (count == 1) room[0] = 0;
        return {room.data(), count};
    }
    int32_t earliest = date(0);
    int32_t latest = earliest;
    bool ordered = true;
    for (size_t i = 1; i < count; ++i) {
        const int32_t day = date(i);
        ordered = ordered && day >= latest;
        earliest = std::min(earliest, day);
        latest = std::max(latest, day);
    }
    const auto span = static_cast<size_t>(static_cast<int64_t>(latest) - earliest) + 1;
    const bool dealing = !ordered && span <= 4 * count + 4096;
    if (const size_t needed = count + (dealing ? span : 0); room.size() < needed) {
        ReserveLarge(room, needed);
        room.resize(needed);
    }
    const std::span<uint32_t> order(room.data(), count);
    if (!dealing) {
        for (size_t i = 0; i < count; ++i)
            order[i] = static_cast<uint32_t>(i);
    }
    if (ordered) {
        // Each day is a run already; only a run that reaches the later items may be out of order.
        for (size_t from = 0; from < count;) {
            size_t to = from + 1;
            while (to < count && date(to) == date(from))
                ++to;
            if (to > firstLate && to - from > 1)
                std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(from),
                                 order.begin() + static_cast<std::ptrdiff_t>(to), idBefore);
            from = to;
        }
        return order;
    }
    if (!dealing) {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int32_t left = date(a);
            const int32_t right = date(b);
            return left != right ? left < right : id(a) < id(b);
        });
        return order;
    }
    const auto dayOf = [&](size_t place) { return static_cast<size_t>(date(place) - earliest); };
    const std::span<uint32_t> dayStarts(room.data() + count, span);
    std::fill(dayStarts.begin(), dayStarts.end(), 0);
    for (size_t i = 0; i < count; ++i)
        ++dayStarts[dayOf(i)];
    uint32_t start = 0;
    for (uint32_t& day : dayStarts)
        start += std::exchange(day, start);
    for (size_t i = 0; i < count; ++i)
        order[dayStarts[dayOf(i)]++] = static_cast<uint32_t>(i);
    // Each day's start has moved on to the next day's.
    std::vector<size_t> lateDays;
    for (size_t i = firstLate; i < count; ++i)
        lateDays.push_back(dayOf(i));
    std::sort(lateDays.begin(), lateDays.end());
    lateDays.erase(std::unique(lateDays.begin(), lateDays.end()), lateDays.end());
    for (const size_t day : lateDays) {
        const size_t from = day == 0 ? 0 : dayStarts[day - 1];
        const size_t to = dayStarts[day];
        if (to - from > 1)
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(from),
                             order.begin() + static_cast<std::ptrdiff_t>(to), idBefore);
    }
    return order;
}

// Orders rows by date, then id. Sorting compact keys rather than the rows themselves keeps a
// million-row sort in the cache.
void SortByDateThenId(std::vector<const TTransaction*>& rows);

// Calls f(row) for every stored transaction the store shows the user, in id order, then for every
// occurrence; the stored ones are read as the table is walked, each once (see
// TCoreDB::ForEachListedEntry).
template <typename F>
void ForEachTransaction(const TTavixDB& db, const std::vector<TTransaction>& occurrences, F&& f) {
    db.ForEachListedEntry(kTypeTransaction, kTableTransactions,
                          [&](const TBaseEntry& entry) { f(static_cast<const TTransaction&>(entry)); });
    for (const TTransaction& occurrence : occurrences)
        f(occurrence);
}

// Asks for every cache line of a transaction that will be read shortly.
inline void PrefetchTransaction(const TTransaction* row) {
    const char* bytes = reinterpret_cast<const char*>(row);
    for (size_t offset = 0; offset < sizeof(TTransaction); offset += 64)
        __builtin_prefetch(bytes + offset);
    __builtin_prefetch(bytes + sizeof(TTransaction) - 1);
}

// Uncleared transactions dated today or earlier count in no balance.
inline bool IsCounted(const TTransaction& transaction, ADate today) {
    return transaction.status != kTransactionUncleared || transaction.date > today;
}

} // namespace tavix
