#pragma once
// Keeps an account through a merge while a transaction in it stays. One copy deletes an account
// with its transactions; the other one meanwhile enters a transaction in it. Merged record by
// record, the deletion would win over the account, whose last change is older, while the new
// transaction, which the deleting copy never saw, stays: money moved in an account that no list
// shows, and the balances no longer add up to the transactions.
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TAccountsOfMerge {
public:
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);
    // Before the records are taken in: an account of this copy that the other one deleted is
    // stamped above that deletion, and the deletion here of an account that the other copy
    // uses is let go, wherever a transaction in the account stays after the merge. Gives the
    // accounts so kept.
    std::vector<uint64_t> KeepUsedAccounts(TCoreDB& store,
                                           const std::vector<TBaseEntry*>& transactions) const;
    // After the records are taken in: an account kept above for a transaction whose version the
    // merge did not take (the deleting copy's, moved out of the account, was the later one, or
    // kept the money fields as that copy changed them) goes as its deletion asked, when no
    // transaction, schedule or loan names it after all.
    static void LetGoKeptAccountsLeftUnused(TCoreDB& store, const std::vector<uint64_t>& kept,
                                            const std::vector<TBaseEntry*>& namers);
    // After the records are taken in, with every account then: one copy deleted a group while the
    // other put an account into it. The account leaves the group, as the deletion left the others.
    static void UngroupAccountsOfGoneGroups(TCoreDB& store, const std::vector<TBaseEntry*>& accounts);

private:
    std::unordered_map<uint64_t, uint64_t> deletedAccounts_;     // the other copy's, id to stamp
    std::unordered_map<uint64_t, uint64_t> deletedTransactions_; // the other copy's, id to stamp
    std::unordered_map<uint64_t, uint64_t> accounts_;            // the other copy's, id to stamp
    std::set<uint64_t> usedThere_; // accounts deleted here in which a transaction of the other copy stays
};

} // namespace tavix
