#pragma once
// Keeps a currency through a merge while an account, a loan or a budget is kept in it, an account
// group totals in it, or a transaction or schedule has its amount entered in it. A currency may be
// deleted only while nothing is kept in it; the other copy may meanwhile have opened an account in
// it. Merged record by record, the deletion would win over the currency, whose last change is
// older, while the new account stays, in a currency no list shows and no amount can be written in.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TCurrenciesOfMerge {
public:
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry);
    // Before the records are taken in, after the accounts kept for their transactions: a currency
    // of this copy that the other deleted is stamped above that deletion, and the deletion here of
    // one the other copy holds is let go, wherever an account, a loan or a budget the merge keeps
    // is in it. `users` are this copy's accounts, account groups, loans and budgets.
    void KeepCurrenciesInUse(TCoreDB& store, const std::vector<TBaseEntry*>& users,
                             bool applyDeletions) const;

private:
    struct Use {
        uint64_t stamp = 0;
        uint64_t currency = 0;
    };
    std::unordered_map<uint64_t, uint64_t> currencies_;   // the other copy's, id to stamp
    std::unordered_map<uint64_t, uint64_t> deletedThere_; // its deletions of currencies, id to stamp
    std::unordered_map<uint64_t, Use> users_;             // its accounts, loans and budgets
    std::unordered_map<uint64_t, uint64_t> deletedUsersThere_;
};

} // namespace tavix
