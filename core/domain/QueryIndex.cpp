// Making the transactions query's index from the store.
#include "QueryIndex.h"

#include <cstdint>

#include "QuerySupport.h"

namespace tavix {

const TQueryIndex& TTavixDB::CurrentQueryIndex() {
    TQueryIndex& index = queryIndex_;
    const uint64_t version = TableVersion(kTableTransactions);
    if (index.made && index.tableVersion == version && index.user == currentUser) return index;

    const size_t most = EntryCount(kTableTransactions);
    // Room left by a far larger data base goes back.
    if (index.rows.capacity() > 2 * most + 4096) index = {};
    index.made = false;
    index.rows.clear();
    index.byId.clear();
    index.accountIds.assign(1, 0);
    index.referenceIds.assign(1, 0);
    ReserveLarge(index.rows, most);
    SmallIdMap<uint32_t> accounts;
    SmallIdMap<uint32_t> references;
    const auto placeOf = [](SmallIdMap<uint32_t>& places, std::vector<uint64_t>& ids,
                            uint64_t id) -> uint32_t {
        if (id == 0) return 0;
        return places.Remembered(id, [&] {
            ids.push_back(id);
            return static_cast<uint32_t>(ids.size() - 1);
        });
    };
    ForEachListedEntry(kTypeTransaction, kTableTransactions, [&](const TBaseEntry& entry) {
        const auto& transaction = static_cast<const TTransaction&>(entry);
        TQueryIndex::Row& row = index.rows.emplace_back();
        row.entry = &transaction;
        row.amountOut = transaction.amountOut;
        row.amountIn = transaction.amountIn;
        row.date = transaction.date.count;
        row.source = placeOf(accounts, index.accountIds, transaction.sourceAccount);
        row.target = placeOf(accounts, index.accountIds, transaction.targetAccount);
        row.references[0] = placeOf(references, index.referenceIds, transaction.category);
        row.references[1] = placeOf(references, index.referenceIds, transaction.familyMember);
        row.references[2] = placeOf(references, index.referenceIds, transaction.payee);
        row.references[3] = placeOf(references, index.referenceIds, transaction.project);
        row.status = transaction.status;
        row.favourite = transaction.favourite;
        row.withLoan = transaction.loanId != 0 ? 1 : 0;
    });

    // The rows lie in id order: a stable order by date is the order by date, then id.
    const size_t count = index.rows.size();
    index.byId.clear();
    ReserveLarge(index.byId, count);
    for (const TQueryIndex::Row& row : index.rows) {
        TQueryIndex::Earlier& earlier = index.byId.emplace_back();
        earlier.amountOut = row.amountOut;
        earlier.amountIn = row.amountIn;
        earlier.date = row.date;
        earlier.source = row.source;
        earlier.target = row.target;
        for (size_t i = 0; i < 4; ++i)
            earlier.references[i] = row.references[i];
        earlier.status = row.status;
        earlier.withLoan = row.withLoan;
    }
    std::vector<uint32_t> room;
    const std::span<const uint32_t> ordered = OrderByDateThenId(
        count, room, SIZE_MAX, [&](size_t place) { return index.rows[place].date; },
        [&](size_t place) { return index.rows[place].entry->header.id; });
    std::vector<TQueryIndex::Row> byDate;
    ReserveLarge(byDate, count);
    for (const uint32_t place : ordered)
        byDate.push_back(index.rows[place]);
    index.rows = std::move(byDate);

    index.tableVersion = version;
    index.user = currentUser;
    index.made = true;
    return index;
}

} // namespace tavix
