// Making the transactions query's index from the store, and keeping it in step with the rows the
// store changed since.
#include "QueryIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "QuerySupport.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavix {

// A row is one cache line, and the figures said of the index's memory hold.
static_assert(sizeof(TQueryIndex::Row) == 64);
static_assert(sizeof(TQueryIndex::Earlier) == 48);

struct TQueryIndexPlaces {
    SmallIdMap<uint32_t> accounts;
    SmallIdMap<uint32_t> references;
};

namespace {

uint32_t PlaceOf(SmallIdMap<uint32_t>& places, std::vector<uint64_t>& ids, uint64_t id) {
    if (id == 0) return 0;
    return places.Remembered(id, [&] {
        ids.push_back(id);
        return static_cast<uint32_t>(ids.size() - 1);
    });
}

TQueryIndex::Row RowOf(TQueryIndex& index, const TTransaction& transaction) {
    TQueryIndexPlaces& places = *index.places;
    TQueryIndex::Row row;
    row.entry = &transaction;
    row.id = transaction.header.id;
    row.amountOut = transaction.amountOut;
    row.amountIn = transaction.amountIn;
    row.date = transaction.date.count;
    row.source = PlaceOf(places.accounts, index.accountIds, transaction.sourceAccount);
    row.target = PlaceOf(places.accounts, index.accountIds, transaction.targetAccount);
    row.references[0] = PlaceOf(places.references, index.referenceIds, transaction.category);
    row.references[1] = PlaceOf(places.references, index.referenceIds, transaction.familyMember);
    row.references[2] = PlaceOf(places.references, index.referenceIds, transaction.payee);
    row.references[3] = PlaceOf(places.references, index.referenceIds, transaction.project);
    row.status = transaction.status;
    row.favourite = transaction.favourite;
    row.withLoan = transaction.loanId != 0 ? 1 : 0;
    return row;
}

TQueryIndex::Earlier EarlierOf(const TQueryIndex::Row& row) {
    return row;
}

// From this many bytes of rows, more than the cache holds, the rows by date are written past it.
constexpr size_t kStreamRowsFrom = size_t{32} << 20;

// The first place in the rows not before (date, id).
size_t RowPlace(const std::vector<TQueryIndex::Row>& rows, int32_t date, uint64_t id) {
    return static_cast<size_t>(
        std::lower_bound(rows.begin(), rows.end(), std::pair{date, id},
                         [](const TQueryIndex::Row& row, const std::pair<int32_t, uint64_t>& key) {
                             return row.date != key.first ? row.date < key.first : row.id < key.second;
                         }) -
        rows.begin());
}

// Room for the rows added after the index was made: a little at a time, where a vector would take
// as much again.
template <typename T> void MakeRoomForOne(std::vector<T>& items) {
    if (items.size() == items.capacity()) ReserveLarge(items, items.size() + items.size() / 64 + 256);
}

// Puts `row` into the list in place of the one at `from` (the list's size: none) at the place
// the order gives it, moving the rows between; removes the one at `from` when `row` is null. The
// rows moved, added to `moved`.
template <typename T>
void MoveInto(std::vector<T>& items, size_t from, size_t to, const T* item, size_t& moved) {
    if (from == items.size()) {
        if (item == nullptr) return;
        moved += items.size() - to;
        MakeRoomForOne(items);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), *item);
        return;
    }
    if (item == nullptr) {
        moved += items.size() - from;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
        return;
    }
    // `to` was found with the old row still in the list: past it, the place is one less.
    if (to > from) {
        --to;
        std::move(items.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                  items.begin() + static_cast<std::ptrdiff_t>(to) + 1,
                  items.begin() + static_cast<std::ptrdiff_t>(from));
    } else if (to < from) {
        std::move_backward(items.begin() + static_cast<std::ptrdiff_t>(to),
                           items.begin() + static_cast<std::ptrdiff_t>(from),
                           items.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
    moved += to > from ? to - from : from - to;
    items[to] = *item;
}

} // namespace

bool TTavixDB::FollowQueryIndex(TQueryIndex& index, std::vector<uint64_t>& changed) {
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // Past as many rows moved as a list's size several times over, making it anew costs less.
    const size_t mostMoved = 4 * (index.rows.size() + 1024);
    size_t moved = 0;
    for (const uint64_t id : changed) {
        // Where the row stood, found by its id, and then by its date and id.
        const auto byIdAt =
            static_cast<size_t>(std::lower_bound(index.ids.begin(), index.ids.end(), id) - index.ids.begin());
        const bool was = byIdAt < index.ids.size() && index.ids[byIdAt] == id;
        size_t rowAt = index.rows.size();
        if (was) {
            rowAt = RowPlace(index.rows, index.byId[byIdAt].date, id);
            if (rowAt == index.rows.size() || index.rows[rowAt].id != id) return false;
        }
        // What stands there now.
        const TBaseEntry* entry = FindEntry(id, kTableTransactions);
        const bool listed = entry != nullptr && entry->header.typeCode == kTypeTransaction &&
                            !IsHiddenForCurrentUser(entry->header);
        if (!was && !listed) continue;
        TQueryIndex::Row row;
        TQueryIndex::Earlier earlier;
        size_t rowTo = rowAt;
        if (listed) {
            row = RowOf(index, static_cast<const TTransaction&>(*entry));
            if (!was || row.date != index.rows[rowAt].date) rowTo = RowPlace(index.rows, row.date, id);
            earlier = EarlierOf(row);
        }
        MoveInto(index.rows, rowAt, rowTo, listed ? &row : nullptr, moved);
        const size_t idFrom = was ? byIdAt : index.byId.size();
        MoveInto(index.byId, idFrom, byIdAt, listed ? &earlier : nullptr, moved);
        if (!was) {
            MakeRoomForOne(index.ids);
            index.ids.insert(index.ids.begin() + static_cast<std::ptrdiff_t>(byIdAt), id);
        } else if (!listed) {
            index.ids.erase(index.ids.begin() + static_cast<std::ptrdiff_t>(byIdAt));
        }
        if (moved > mostMoved) return false;
    }
    return true;
}

const TQueryIndex& TTavixDB::CurrentQueryIndex() {
    TQueryIndex& index = queryIndex_;
    const uint64_t version = TableVersion(kTableTransactions);
    if (index.made && index.tableVersion == version && index.user == currentUser) return index;

    // The rows changed since are taken out and put in again, unless the user changed, the store
    // was loaded or cleared, or too many changed.
    std::vector<uint64_t>& changed = queryChanges_;
    const bool follows = TakeChangedIds(kTableTransactions, changed);
    if (index.made && index.user == currentUser && follows && FollowQueryIndex(index, changed)) {
        index.tableVersion = version;
        return index;
    }
    if (changed.capacity() > 4096) changed = {};

    const size_t most = EntryCount(kTableTransactions);
    // Room left by a far larger data base goes back; room of the one before is used again, as
    // fresh pages cost their clearing.
    if (index.rows.capacity() > 2 * most + 4096) index = {};
    index.made = false;
    // The rows by date keep their size: every place is written again below, and a list as long
    // as the last is not cleared first.
    index.byId.clear();
    index.ids.clear();
    index.accountIds.assign(1, 0);
    index.referenceIds.assign(1, 0);
    index.places = std::make_shared<TQueryIndexPlaces>();
    // The store lists by id: the lists by id are written as it is walked, the rows by date from them.
    const size_t room = most + most / 64 + 256;
    ReserveLarge(index.byId, room);
    ReserveLarge(index.ids, room);
    std::vector<const TTransaction*> entries;
    ReserveLarge(entries, most);
    int32_t firstDay = INT32_MAX;
    int32_t lastDay = INT32_MIN;
    ForEachListedEntry(kTypeTransaction, kTableTransactions, [&](const TBaseEntry& entry) {
        const auto& transaction = static_cast<const TTransaction&>(entry);
        const TQueryIndex::Row row = RowOf(index, transaction);
        index.byId.push_back(EarlierOf(row));
        index.ids.push_back(row.id);
        entries.push_back(&transaction);
        firstDay = std::min(firstDay, row.date);
        lastDay = std::max(lastDay, row.date);
    });
    const size_t count = index.ids.size();
    const auto rowAt = [&](size_t place) {
        TQueryIndex::Row row;
        static_cast<TQueryIndex::Earlier&>(row) = index.byId[place];
        row.entry = entries[place];
        row.id = index.ids[place];
        return row;
    };

    // Rows by date, then id: each day's rows keep the order of the walk. Over the days they span,
    // each row is written at its place in one pass; over a far wider span their places are sorted.
    ReserveLarge(index.rows, room);
    const uint64_t span = count == 0 ? 0 : static_cast<uint64_t>(int64_t{lastDay} - firstDay) + 1;
    if (span <= 4 * count + 4096) {
        std::vector<uint32_t> starts(span + 1, 0);
        for (const TQueryIndex::Earlier& earlier : index.byId)
            ++starts[static_cast<size_t>(earlier.date - firstDay) + 1];
        for (size_t day = 1; day <= span; ++day)
            starts[day] += starts[day - 1];
        index.rows.resize(count);
        TQueryIndex::Row* const rows = index.rows.data();
        const auto dayOf = [&](size_t place) {
            return static_cast<size_t>(index.byId[place].date - firstDay);
        };
#if defined(__SSE2__)
        // The rows go to as many places at once as there are days, each a whole cache line: past
        // what the cache holds, they are written past it, without reading the lines first.
        if (count * sizeof(TQueryIndex::Row) >= kStreamRowsFrom) {
            for (size_t place = 0; place < count; ++place) {
                const TQueryIndex::Row row = rowAt(place);
                const auto* from = reinterpret_cast<const __m128i*>(&row);
                auto* to = reinterpret_cast<__m128i*>(rows + starts[dayOf(place)]++);
                for (int part = 0; part < 4; ++part)
                    _mm_stream_si128(to + part, _mm_load_si128(from + part));
            }
            _mm_sfence();
        } else
#endif
        {
            for (size_t place = 0; place < count; ++place)
                rows[starts[dayOf(place)]++] = rowAt(place);
        }
    } else {
        index.rows.clear();
        std::vector<uint32_t> places;
        const std::span<const uint32_t> ordered = OrderByDateThenId(
            count, places, SIZE_MAX, [&](size_t place) { return index.byId[place].date; },
            [&](size_t place) { return index.ids[place]; });
        for (const uint32_t place : ordered)
            index.rows.push_back(rowAt(place));
    }

    index.tableVersion = version;
    index.user = currentUser;
    index.made = true;
    return index;
}

size_t TTavixDB::QueryIndexBytes() const {
    const TQueryIndex& index = queryIndex_;
    return index.rows.capacity() * sizeof(TQueryIndex::Row) +
           index.byId.capacity() * sizeof(TQueryIndex::Earlier) + index.ids.capacity() * sizeof(uint64_t) +
           (index.accountIds.capacity() + index.referenceIds.capacity()) * sizeof(uint64_t);
}

} // namespace tavix
