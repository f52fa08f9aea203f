/*
 * Collects, from the other copy's records, the stamps of its accounts and of its deletions of
 * accounts and transactions, and uses them to stop a merge from removing an account that a
 * remaining transaction still names. NoteIncoming must have seen all the records before
 * KeepUsedAccounts runs, since that one compares the collected stamps with the store as it stands
 * before the merge. The ids it returns go to LetGoKeptAccountsLeftUnused once the records are in,
 * which deletes those that turned out unused. Ungrouping accounts needs none of the collected
 * state, only the merged store.
 */
#include "MergedAccounts.h"

#include "Account.h"
#include "EntryIds.h"
#include "Loan.h"
#include "Transaction.h"

namespace tavix {

namespace {

// Whether a deletion marker of the store, newer than the record, removes it in the merge.
bool DeletedHere(const TCoreDB& store, uint64_t id, uint64_t stamp) {
    const THeader* marker = store.FindDeletionMarker(id);
    return marker && marker->stamp > stamp;
}

} // namespace

void TAccountsOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    if (header.typeCode == kTypeDeletionMarker) {
        // A deletion marker carries the type of the entry it deleted in layoutVersion, since its
        // own typeCode only says that it is a marker.
        if (header.layoutVersion == kTypeAccount) deletedAccounts_[header.id] = header.stamp;
        if (header.layoutVersion == kTypeTransaction) deletedTransactions_[header.id] = header.stamp;
        return;
    }
    if (dynamic_cast<const TAccount*>(entry)) {
        accounts_[header.id] = header.stamp;
        return;
    }
    const auto* transaction = dynamic_cast<const TTransaction*>(entry);
    if (!transaction || DeletedHere(store, header.id, header.stamp)) return;
    // An account with neither an entry nor a marker here is not noted: no deletion of this copy
    // stands in its way.
    for (uint64_t account : {transaction->sourceAccount, transaction->targetAccount})
        if (account != 0 && !store.FindEntry(account, kTableGeneral) && store.FindDeletionMarker(account))
            usedThere_.insert(account);
}

std::vector<uint64_t> TAccountsOfMerge::KeepUsedAccounts(TCoreDB& store,
                                                         const std::vector<TBaseEntry*>& transactions) const {
    // Deleted there, used here.
    std::unordered_map<uint64_t, uint64_t> threatened; // account to the stamp of its deletion
    for (const auto& [id, stamp] : deletedAccounts_) {
        const TBaseEntry* account = store.FindEntry(id, kTableGeneral);
        // Only a deletion newer than the account threatens it: with the account at 10 and its
        // deletion at 30 it is threatened, with the account at 30 or 40 it is not.
        if (account && account->header.typeCode == kTypeAccount && account->header.stamp < stamp)
            threatened.emplace(id, stamp);
    }
    std::set<uint64_t> kept;
    if (!threatened.empty()) {
        for (const TBaseEntry* entry : transactions) {
            const auto& transaction = static_cast<const TTransaction&>(*entry);
            const auto deleted = deletedTransactions_.find(entry->header.id);
            // A transaction that its own deletion there outdates will go too, so it keeps no
            // account. One at 40 with a deletion at 30 stays and holds its account.
            if (deleted != deletedTransactions_.end() && deleted->second > entry->header.stamp) continue;
            for (uint64_t account : {transaction.sourceAccount, transaction.targetAccount})
                if (threatened.count(account)) kept.insert(account);
        }
    }
    for (uint64_t id : kept) {
        std::unique_ptr<TBaseEntry> copy = store.FindEntry(id, kTableGeneral)->Clone();
        copy->GetStrings(store);
        // Above the deletion, in this copy and in every copy it is merged into.
        copy->header.stamp = NextStampAfter(threatened.at(id));
        (void)store.StoreEntryKeepingAccess(copy);
    }
    // Deleted here, used there: the other copy's account comes in, whatever its stamp.
    std::vector<uint64_t> all(kept.begin(), kept.end());
    for (uint64_t id : usedThere_) {
        // Looked up only now because a transaction's record may have been noted before its
        // account's.
        const auto account = accounts_.find(id);
        if (account != accounts_.end() && DeletedHere(store, id, account->second)) {
            store.EraseDeletionMarkerOfMerge(id);
            all.push_back(id);
        }
    }
    return all;
}

void TAccountsOfMerge::LetGoKeptAccountsLeftUnused(TCoreDB& store, const std::vector<uint64_t>& kept,
                                                   const std::vector<TBaseEntry*>& namers) {
    if (kept.empty()) return;
    // An account id of 0 may land in here harmlessly, as only kept ids are looked up.
    std::set<uint64_t> named;
    for (const TBaseEntry* entry : namers) {
        if (const auto* transaction = dynamic_cast<const TTransaction*>(entry)) {
            named.insert(transaction->sourceAccount);
            named.insert(transaction->targetAccount);
        } else if (const auto* loan = dynamic_cast<const TLoan*>(entry)) {
            named.insert(loan->accountId);
        }
    }
    for (uint64_t id : kept) {
        const TBaseEntry* account = store.FindEntry(id, kTableGeneral);
        if (account && account->header.typeCode == kTypeAccount && !named.count(id))
            (void)store.DeleteEntryOfMerge(kTableGeneral, id, true); // found just above
    }
}

void TAccountsOfMerge::UngroupAccountsOfGoneGroups(TCoreDB& store, const std::vector<TBaseEntry*>& accounts) {
    // The ids are gathered first, so that no pointer in accounts is read after a store has
    // replaced an entry.
    std::vector<uint64_t> orphans;
    for (const TBaseEntry* entry : accounts) {
        const uint64_t group = static_cast<const TAccount&>(*entry).groupId;
        if (group == 0) continue;
        const TBaseEntry* found = store.FindEntry(group, kTableGeneral);
        if (!found || found->header.typeCode != kTypeAccGroup) orphans.push_back(entry->header.id);
    }
    for (uint64_t id : orphans) {
        const TBaseEntry* stored = store.FindEntry(id, kTableGeneral);
        std::unique_ptr<TBaseEntry> copy = stored->Clone();
        copy->GetStrings(store);
        static_cast<TAccount&>(*copy).groupId = 0;
        copy->header.stamp = NextStampAfter(stored->header.stamp);
        (void)store.StoreEntryKeepingAccess(copy); // found just above
    }
}

} // namespace tavix
