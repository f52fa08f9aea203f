#include "Reconciliation.h"

#include <set>
#include <vector>

#include "UndoStepScope.h"

namespace tavix {

namespace {

std::vector<const TTransaction*> StoredTransactions(const TTavixDB& db) {
    std::vector<TBaseEntry*> entries;
    db.ListEntries(kTypeTransaction, kTableTransactions, entries);
    std::vector<const TTransaction*> transactions;
    transactions.reserve(entries.size());
    for (const TBaseEntry* entry : entries)
        transactions.push_back(static_cast<const TTransaction*>(entry));
    return transactions;
}

bool Touches(const TTransaction& transaction, uint64_t accountId) {
    return transaction.sourceAccount == accountId || transaction.targetAccount == accountId;
}

bool ToReconcile(const TTransaction& transaction, uint64_t accountId, ADate upTo) {
    return Touches(transaction, accountId) && transaction.date <= upTo &&
           transaction.status == kTransactionCleared;
}

template <typename T> bool StoreWithStatus(TTavixDB& db, const T& stored, uint8_t status) {
    T copy(stored);
    copy.GetStrings(db); // storing writes the texts and tags back, so they must be there
    copy.status = status;
    std::unique_ptr<TBaseEntry> entry = copy.Clone();
    return db.StoreEntry(entry);
}

} // namespace

double AccountMovement(const TTransaction& transaction, uint64_t accountId) {
    double movement = 0;
    if (transaction.sourceAccount == accountId) movement -= transaction.amountOut;
    if (transaction.targetAccount == accountId) movement += transaction.amountIn;
    return movement;
}

double ClearedBalance(const TTavixDB& db, uint64_t accountId, ADate upTo) {
    const TBaseEntry* entry = db.FindEntry(accountId, kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != kTypeAccount) return 0;
    double balance = static_cast<const TAccount&>(*entry).initialBalance;
    for (const TTransaction* transaction : StoredTransactions(db))
        if (transaction->status != kTransactionUncleared && transaction->date <= upTo)
            balance += AccountMovement(*transaction, accountId);
    return balance;
}

int CountToReconcile(const TTavixDB& db, uint64_t accountId, ADate upTo) {
    int count = 0;
    for (const TTransaction* transaction : StoredTransactions(db))
        if (ToReconcile(*transaction, accountId, upTo)) ++count;
    return count;
}

int ReconcileAccount(TTavixDB& db, uint64_t accountId, ADate upTo) {
    // Ids first: storing replaces the entries the list points to.
    std::vector<uint64_t> single;
    std::set<uint64_t> splits;
    for (const TTransaction* transaction : StoredTransactions(db)) {
        if (!ToReconcile(*transaction, accountId, upTo)) continue;
        if (transaction->splitId != 0)
            splits.insert(transaction->splitId);
        else
            single.push_back(transaction->header.id);
    }
    std::vector<uint64_t> parts;
    if (!splits.empty())
        for (const TTransaction* transaction : StoredTransactions(db))
            if (splits.contains(transaction->splitId)) parts.push_back(transaction->header.id);

    UndoStepScope step(db, kUndoReconciliation);
    int marked = 0;
    for (const uint64_t id : splits)
        if (const TBaseEntry* split = db.FindEntry(id, kTableGeneral);
            split != nullptr && split->header.typeCode == kTypeSplit)
            (void)StoreWithStatus(db, static_cast<const TSplit&>(*split), kTransactionReconciled);
    for (const auto& ids : {single, parts})
        for (const uint64_t id : ids) {
            const TBaseEntry* stored = db.FindEntry(id, kTableTransactions);
            if (stored == nullptr) continue;
            const auto& transaction = static_cast<const TTransaction&>(*stored);
            const bool counted = ToReconcile(transaction, accountId, upTo);
            if (StoreWithStatus(db, transaction, kTransactionReconciled) && counted) ++marked;
        }
    return marked;
}

} // namespace tavix
