#include "Reconciliation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "UndoStepScope.h"

namespace tavix {

namespace {

// Past the decimals an amount is shown with, a difference is rounding.
constexpr int kMostReconciledDecimals = 5;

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

// What the user's register shows of the account: the store leaves out entries hidden by their own
// flags, the references hide the rest. The other account of a transfer hides nothing while the
// reconciled one is shown.
bool Seen(const TTavixDB& db, const TTransaction& transaction) {
    return !db.IsEntryHidden(transaction);
}

// What the register lets the user change: the entry, both its accounts and its references.
bool Changeable(const TTavixDB& db, const TTransaction& transaction) {
    return !db.IsReadOnlyForCurrentUser(transaction.header) && db.MayEnterInAccounts(transaction) &&
           !db.IsEntryReadOnly(transaction);
}

bool ToReconcile(const TTavixDB& db, const TTransaction& transaction, uint64_t accountId, ADate upTo) {
    return Touches(transaction, accountId) && transaction.date <= upTo &&
           transaction.status == kTransactionCleared && Seen(db, transaction);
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

bool MayReconcileAccount(const TTavixDB& db, uint64_t accountId) {
    const TBaseEntry* entry = db.FindEntry(accountId, kTableGeneral);
    return entry != nullptr && entry->header.typeCode == kTypeAccount && !db.IsAccountHidden(accountId) &&
           !db.IsAccountReadOnly(accountId);
}

double ClearedBalance(const TTavixDB& db, uint64_t accountId, ADate upTo) {
    const TBaseEntry* entry = db.FindEntry(accountId, kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != kTypeAccount) return 0;
    double balance = static_cast<const TAccount&>(*entry).initialBalance;
    for (const TTransaction* transaction : StoredTransactions(db))
        if (transaction->status != kTransactionUncleared && transaction->date <= upTo &&
            Touches(*transaction, accountId) && Seen(db, *transaction))
            balance += AccountMovement(*transaction, accountId);
    return balance;
}

int CountToReconcile(const TTavixDB& db, uint64_t accountId, ADate upTo) {
    int count = 0;
    for (const TTransaction* transaction : StoredTransactions(db))
        if (ToReconcile(db, *transaction, accountId, upTo)) ++count;
    return count;
}

bool StatementAgrees(const TTavixDB& db, uint64_t accountId, double difference) {
    int decimals = 2; // as an unknown currency is shown
    if (const TBaseEntry* currency = db.FindEntry(db.GetAccountCurrency(accountId), kTableGeneral);
        currency != nullptr && currency->header.typeCode == kTypeCurrency)
        decimals = std::min<int>(static_cast<const TCurrency&>(*currency).decimals, kMostReconciledDecimals);
    return std::fabs(difference) < 0.5 * std::pow(10.0, -decimals);
}

TReconcileResult ReconcileAccount(TTavixDB& db, uint64_t accountId, ADate upTo) {
    TReconcileResult result;
    if (!MayReconcileAccount(db, accountId)) return result;
    // Ids first: storing replaces the entries the list points to.
    std::vector<uint64_t> single;
    std::set<uint64_t> splits;
    for (const TTransaction* transaction : StoredTransactions(db)) {
        if (!ToReconcile(db, *transaction, accountId, upTo)) continue;
        if (!Changeable(db, *transaction) ||
            (transaction->splitId != 0 && !db.MayChangeSplit(transaction->splitId)))
            ++result.leftAlone;
        else if (transaction->splitId != 0)
            splits.insert(transaction->splitId);
        else
            single.push_back(transaction->header.id);
    }
    // The split's other parts come along, but not one the user marked uncleared in the editor: no
    // statement has shown it, and the cleared balance just agreed with would move by its amount.
    std::vector<uint64_t> parts;
    std::set<uint64_t> partlyUncleared;
    if (!splits.empty())
        for (const TTransaction* transaction : StoredTransactions(db)) {
            if (!splits.contains(transaction->splitId)) continue;
            if (transaction->status == kTransactionUncleared)
                partlyUncleared.insert(transaction->splitId);
            else if (transaction->status != kTransactionReconciled)
                parts.push_back(transaction->header.id);
        }

    UndoStepScope step(db, kUndoReconciliation);
    for (const uint64_t id : splits)
        if (const TBaseEntry* split = db.FindEntry(id, kTableGeneral);
            split != nullptr && split->header.typeCode == kTypeSplit && !partlyUncleared.contains(id))
            (void)StoreWithStatus(db, static_cast<const TSplit&>(*split), kTransactionReconciled);
    for (const auto& ids : {single, parts})
        for (const uint64_t id : ids) {
            const TBaseEntry* stored = db.FindEntry(id, kTableTransactions);
            if (stored == nullptr) continue;
            const auto& transaction = static_cast<const TTransaction&>(*stored);
            const bool counted = ToReconcile(db, transaction, accountId, upTo);
            if (StoreWithStatus(db, transaction, kTransactionReconciled)) {
                if (counted) ++result.marked;
            } else if (counted) {
                ++result.leftAlone;
            }
        }
    return result;
}

} // namespace tavix
