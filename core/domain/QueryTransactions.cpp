// The transactions query behind the registers, the calendar, the reports, the import preview and
// the budget and loan figures.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "QuerySupport.h"

namespace tavix {

template <typename Reserve, typename Keep>
void TTavixDB::QueryIndexedRows(TTransactionQuery& query, QueryRoom& room,
                                const std::vector<TTransaction>& occurrences, const ChosenAccounts& chosen,
                                double balance, bool readsRows, Reserve&& reserve, Keep&& keep) {
    const ADate start = query.firstDay;
    const ADate end = query.lastDay;
    const ADate today = ADate::Today();
    const TQueryIndex& index = CurrentQueryIndex();
    const std::vector<TQueryIndex::Row>& rows = index.rows;
    const bool administrator = currentUser == 0;

    // What this query makes of each account and reference, worked out once for each.
    std::vector<const long double*> rates(index.accountIds.size(), nullptr);
    std::vector<uint8_t> accountHidden(index.accountIds.size(), 0);
    for (size_t place = 1; place < index.accountIds.size(); ++place) {
        const uint64_t id = index.accountIds[place];
        rates[place] = chosen.RateOf(id);
        if (!administrator) accountHidden[place] = IsAccountHidden(id) ? 1 : 0;
    }
    constexpr uint8_t kHidden = 1;
    // Then one bit for each of the four lists that lets the reference through.
    ReferenceFilter references{{*this, query.categories},
                               {*this, query.familyMembers},
                               {*this, query.payees},
                               {*this, query.projects}};
    std::vector<uint8_t> referenceBits(index.referenceIds.size(), 0);
    for (size_t place = 0; place < index.referenceIds.size(); ++place) {
        const uint64_t id = index.referenceIds[place];
        uint8_t bits = 0;
        if (!administrator && id != 0 && IsCategoryHidden(id)) bits |= kHidden;
        if (references.categories.Passes(id)) bits |= 2;
        if (references.familyMembers.Passes(id)) bits |= 4;
        if (references.payees.Passes(id)) bits |= 8;
        if (references.projects.Passes(id)) bits |= 16;
        referenceBits[place] = bits;
    }

    // The tests of QueryKeptTransactions, over index rows.
    const auto rejected = [&](const auto& row) {
        if (row.date > end.count) return true;
        if (query.loansOnly && row.withLoan == 0) return true;
        if (administrator) return false;
        const bool sourceHidden = accountHidden[row.source] != 0;
        const bool targetHidden = accountHidden[row.target] != 0;
        if (sourceHidden && (targetHidden || row.target == 0)) return true;
        if (targetHidden && row.source == 0) return true;
        return ((referenceBits[row.references[0]] | referenceBits[row.references[1]] |
                 referenceBits[row.references[2]] | referenceBits[row.references[3]]) &
                kHidden) != 0;
    };
    const auto netOf = [&](const auto& row, bool& touches) {
        const long double* sourceRate = rates[row.source];
        const long double* targetRate = rates[row.target];
        long double net = 0;
        if (sourceRate != nullptr) net -= row.amountOut * *sourceRate;
        if (targetRate != nullptr) net += row.amountIn * *targetRate;
        touches = sourceRate != nullptr || targetRate != nullptr;
        return static_cast<double>(net);
    };
    const auto counts = [&](const auto& row) {
        return row.status != kTransactionUncleared || row.date > today.count;
    };
    const auto passes = [&](const TQueryIndex::Row& row, bool touches) {
        if (query.favouritesFilterOn && (row.favourite != 0) != query.favouritesWanted) return false;
        if (query.statusFilterOn && row.status != query.statusWanted) return false;
        if (!touches) return false;
        return (referenceBits[row.references[0]] & 2) != 0 && (referenceBits[row.references[1]] & 4) != 0 &&
               (referenceBits[row.references[2]] & 8) != 0 && (referenceBits[row.references[3]] & 16) != 0;
    };
    // A row that counts or stays, as its key; false for one that changes nothing.
    const auto keyOf = [&](const TQueryIndex::Row& row, bool counted, QueryKey& key) {
        bool touches = false;
        const double net = netOf(row, touches);
        const bool kept = passes(row, touches);
        if (!counted && !kept) return false;
        key.rowAndFlags = reinterpret_cast<uintptr_t>(row.entry) | (counted ? QueryKey::kCounted : 0) |
                          (kept ? QueryKey::kKept : 0);
        key.net = net;
        return true;
    };

    // The rows before the period add to the opening balance in id order, as the walk of the store
    // added them.
    const size_t count = rows.size();
    const auto firstInPeriod = static_cast<size_t>(
        std::lower_bound(rows.begin(), rows.end(), start.count,
                         [](const TQueryIndex::Row& row, int32_t day) { return row.date < day; }) -
        rows.begin());
    if (firstInPeriod > 0) {
        for (const TQueryIndex::Earlier& row : index.byId) {
            if (row.date >= start.count || rejected(row) || !counts(row)) continue;
            bool touches = false;
            balance += netOf(row, touches);
        }
    }

    // The occurrences as QueryKeptTransactions reads them, after every stored row.
    struct Late {
        int32_t date;
        uint64_t id;
        QueryKey key;
    };
    std::vector<Late> late;
    {
        HiddenRowTest hidden(*this);
        for (const TTransaction& row : occurrences) {
            if (query.loansOnly && row.loanId == 0) continue;
            if (row.date > end || hidden.Rejects(row)) continue;
            const bool counted = IsCounted(row, today);
            if (row.date < start) {
                if (counted) {
                    balance += chosen.NetAmount(row);
                    continue;
                }
                if (!query.keepEarlyUncleared) continue;
            }
            bool touches = false;
            const double net = chosen.NetAmount(row, touches);
            bool kept = touches && references.Passes(row);
            kept = kept && !(query.favouritesFilterOn && (row.favourite != 0) != query.favouritesWanted);
            kept = kept && !(query.statusFilterOn && row.status != query.statusWanted);
            if (!counted && !kept) continue;
            Late& added = late.emplace_back();
            added.date = row.date.count;
            added.id = row.header.id;
            added.key.rowAndFlags = reinterpret_cast<uintptr_t>(&row) | (counted ? QueryKey::kCounted : 0) |
                                    (kept ? QueryKey::kKept : 0);
            added.key.net = net;
        }
        std::stable_sort(late.begin(), late.end(), [](const Late& a, const Late& b) {
            return a.date != b.date ? a.date < b.date : a.id < b.id;
        });
    }

    // The keys in date order: the early rows, then the period's in the index's order, each
    // occurrence before the first stored row that would follow it in a stable sort.
    std::vector<QueryKey>& keys = room.keys;
    keys.clear();
    size_t keptCount = 0;
    size_t nextLate = 0;
    const auto push = [&](const QueryKey& key) {
        keys.push_back(key);
        if ((key.rowAndFlags & QueryKey::kKept) != 0) ++keptCount;
    };
    const auto lateBefore = [&](const TQueryIndex::Row& row) {
        while (nextLate < late.size() && (late[nextLate].date < row.date ||
                                          (late[nextLate].date == row.date && late[nextLate].id < row.id)))
            push(late[nextLate++].key);
    };
    // Uncleared rows before the period that stay come first, in date order already.
    if (query.keepEarlyUncleared) {
        for (size_t place = 0; place < firstInPeriod; ++place) {
            const TQueryIndex::Row& row = rows[place];
            if (rejected(row) || counts(row)) continue;
            QueryKey key;
            if (!keyOf(row, false, key)) continue;
            lateBefore(row);
            push(key);
        }
    }
    const size_t inPeriod = count - firstInPeriod;
    if (keys.capacity() < keys.size() + inPeriod + late.size())
        ReserveLarge(keys, keys.size() + inPeriod + late.size());
    for (size_t place = firstInPeriod; place < count; ++place) {
        const TQueryIndex::Row& row = rows[place];
        if (row.date > end.count) break;
        if (rejected(row)) continue;
        QueryKey key;
        if (!keyOf(row, counts(row), key)) continue;
        lateBefore(row);
        push(key);
    }
    while (nextLate < late.size())
        push(late[nextLate++].key);

    reserve(keptCount);
    constexpr size_t kAhead = 6;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (readsRows && i + kAhead < keys.size()) PrefetchTransaction(keys[i + kAhead].Row());
        const QueryKey& key = keys[i];
        if ((key.rowAndFlags & QueryKey::kCounted) != 0) balance += key.net;
        if ((key.rowAndFlags & QueryKey::kKept) != 0) keep(*key.Row(), key.net, balance, 0);
    }
}

template <typename Reserve, typename Keep>
void TTavixDB::QueryKeptTransactions(uint64_t displayCurrency, TTransactionQuery& query,
                                     std::vector<TTransaction>& occurrences, bool readsRows,
                                     Reserve&& reserve, Keep&& keep) {
    if (query.lastDay < query.firstDay) std::swap(query.firstDay, query.lastDay);
    const ADate start = query.firstDay;
    const ADate end = query.lastDay;
    TIdSet& accounts = query.accounts;
    if (accounts.empty()) GetAccountIds(accounts);
    const ADate today = ADate::Today();

    occurrences.clear();
    ProcessScheduledTransactions(end, occurrences);

    const ChosenAccounts chosen(*this, accounts, displayCurrency);
    double balance = OpeningBalance(*this, accounts, displayCurrency);

    // One pass in storage order reads every row once: what lies before the period only adds to
    // the opening balance, in whatever order; each row that stays leaves a compact key with its
    // net amount and whether the filter keeps it, for the filter does not depend on the order.
    // Only the keys are sorted, so rows scattered over a large store are not read again in date
    // order until the kept ones are handed out.
    HiddenRowTest hidden(*this);
    ReferenceFilter references{{*this, query.categories},
                               {*this, query.familyMembers},
                               {*this, query.payees},
                               {*this, query.projects}};
    CategoryListTest tagTest(*this, query.tags);
    TTaggedEntry storedTags;
    // `touches`: the row touches the chosen accounts, found with its net amount.
    const auto passes = [&](const TTransaction& row, bool touches) {
        if (query.favouritesFilterOn && (row.favourite != 0) != query.favouritesWanted) return false;
        if (query.statusFilterOn && row.status != query.statusWanted) return false;
        if (!touches) return false;
        if (!references.Passes(row)) return false;
        if (tagTest.Empty()) return true;
        // Occurrences carry their schedule's tags; stored rows keep theirs as tag links.
        if (row.isOccurrence) return tagTest.PassesAny(row.tags);
        storedTags.LoadTags(row.header.id, *this);
        return tagTest.PassesAny(storedTags.tags);
    };
    // The working lists of the last query: a large store's query spent a fifth of its time on the
    // kernel clearing fresh pages for them. Taken for the length of this query, so that a query
    // asked from inside a caller's test works in lists of its own. They grow to the largest query,
    // 28 bytes a row (32 for a query with onListed), and are given back when the store holds far
    // fewer rows than they have room for.
    QueryRoom room = std::move(queryRoom_);
    queryRoom_ = {};
    const size_t most = EntryCount(kTableTransactions) + occurrences.size();
    if (room.keys.capacity() > 2 * most + 4096) room = {};
    // Without a caller's code to run on the rows, nothing can change the store while it is read,
    // and without tags nothing outside the index is asked of a stored row.
    if (!query.alsoKeeps && !query.onListed && query.tags.empty()) {
        QueryIndexedRows(query, room, occurrences, chosen, balance, readsRows, reserve, keep);
        queryRoom_ = std::move(room);
        return;
    }
    std::vector<QueryKey>& keys = room.keys;
    std::vector<int32_t>& dates = room.dates;
    std::vector<uint32_t>& listedAt = room.listed;
    const bool numbered = static_cast<bool>(query.onListed);
    keys.clear();
    dates.clear();
    listedAt.clear();
    ReserveLarge(keys, most);
    ReserveLarge(dates, most);
    if (numbered) ReserveLarge(listedAt, most);
    size_t keptCount = 0;
    // Up to firstLate the keys' ids rise, as the store lists its rows; the occurrences come after.
    size_t firstLate = SIZE_MAX;
    uint64_t lastId = 0;
    ForEachTransaction(*this, occurrences, [&](const TTransaction& row) {
        // The loan figures want a loan's own rows of all time: sorting every other row of the data
        // base for them made the Overview slow on a large file.
        if (query.loansOnly && row.loanId == 0) return;
        if (row.date > end || hidden.Rejects(row)) return;
        const bool counted = IsCounted(row, today);
        if (row.date < start) {
            if (counted) {
                balance += chosen.NetAmount(row);
                return;
            }
            if (!query.keepEarlyUncleared) return;
        }
        bool touches = false;
        const double net = chosen.NetAmount(row, touches);
        const bool kept = passes(row, touches) && (!query.alsoKeeps || query.alsoKeeps(row, net));
        // A row that neither counts nor shows changes nothing for the rows around it.
        if (!counted && !kept) return;
        const auto listed = static_cast<uint32_t>(keptCount);
        if (kept) {
            ++keptCount;
            if (query.onListed) query.onListed(row);
        }
        if (firstLate == SIZE_MAX && !keys.empty() && row.header.id <= lastId) firstLate = keys.size();
        lastId = row.header.id;
        // Made in place: a key first made apart and then copied was read back in wider pieces
        // than it was written, and the processor waited for each such copy.
        auto& key = keys.emplace_back();
        key.rowAndFlags = reinterpret_cast<uintptr_t>(&row) | (counted ? QueryKey::kCounted : 0) |
                          (kept ? QueryKey::kKept : 0);
        key.net = net;
        dates.push_back(row.date.count);
        if (numbered) listedAt.push_back(listed);
    });
    // Only the keys' places are dealt (see OrderByDateThenId), in 32 bits as the listed places are:
    // room.dayStarts holds them and the day starts.
    const std::span<const uint32_t> ordered = OrderByDateThenId(
        keys.size(), room.dayStarts, firstLate, [&](size_t place) { return dates[place]; },
        [&](size_t place) { return keys[place].Row()->header.id; });

    // In date order: running balances, then the kept rows. A row the filter drops still moves the
    // balance of the rows after it.
    reserve(keptCount);
    // Rows come in date order from all over the store: a row read by keep is asked for a few keys
    // ahead, so that the waits for memory overlap instead of following one another.
    // The keys themselves are read in date order too, from all over their list: each is asked for
    // further ahead still.
    constexpr size_t kAhead = 6;
    constexpr size_t kKeyAhead = 16;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (i + kKeyAhead < ordered.size()) __builtin_prefetch(&keys[ordered[i + kKeyAhead]]);
        if (readsRows && i + kAhead < ordered.size()) PrefetchTransaction(keys[ordered[i + kAhead]].Row());
        const uint32_t place = ordered[i];
        const QueryKey& key = keys[place];
        if ((key.rowAndFlags & QueryKey::kCounted) != 0) balance += key.net;
        if ((key.rowAndFlags & QueryKey::kKept) != 0)
            keep(*key.Row(), key.net, balance, numbered ? listedAt[place] : 0);
    }
    queryRoom_ = std::move(room);
}

int32_t TTavixDB::QueryTransactions(std::vector<TTransaction>& result, uint64_t displayCurrency,
                                    TTransactionQuery query) {
    result.clear();
    std::vector<TTransaction> occurrences;
    const bool loadTags = !query.tags.empty();
    const bool skipTexts = query.skipTexts;
    QueryKeptTransactions(
        displayCurrency, query, occurrences, true, [&](size_t count) { ReserveLarge(result, count); },
        [&](const TTransaction& row, double net, double balance, uint32_t) {
            result.push_back(row);
            TTransaction& copy = result.back();
            copy.netAmount = net;
            copy.runningBalance = balance;
            if (copy.isOccurrence) return;
            if (!skipTexts)
                copy.GetStrings(*this);
            else if (loadTags)
                copy.LoadTags(*this);
        });
    return static_cast<int32_t>(result.size());
}

int32_t TTavixDB::QueryTransactionRefs(TTransactionRefs& result, uint64_t displayCurrency,
                                       TTransactionQuery query) {
    result.rows.clear();
    result.listedAt.clear();
    result.textsLoaded = false;
    const bool numbered = static_cast<bool>(query.onListed);
    QueryKeptTransactions(
        displayCurrency, query, result.occurrences, false,
        [&](size_t count) {
            result.rows.reserve(count);
            if (numbered) result.listedAt.reserve(count);
        },
        [&](const TTransaction& row, double net, double balance, uint32_t listed) {
            auto& added = result.rows.emplace_back();
            added.entry = &row;
            added.netAmount = net;
            added.runningBalance = balance;
            if (numbered) result.listedAt.push_back(listed);
        });
    return static_cast<int32_t>(result.rows.size());
}

TTransactionRefs TTransactionRefs::Of(const std::vector<TTransaction>& transactions) {
    TTransactionRefs refs;
    refs.textsLoaded = true;
    refs.rows.reserve(transactions.size());
    for (const TTransaction& transaction : transactions)
        refs.rows.push_back({&transaction, transaction.netAmount, transaction.runningBalance});
    return refs;
}

} // namespace tavix
