#pragma once
// Keeps once a category that both copies added under the same name. Categories, payees, tags,
// family members and projects are all nodes of one tree kind each; a payee "Bakery" added on the
// laptop and again on the desktop (by hand, or by a statement import that created its path on
// both) would stand twice in the payee list after a merge, the transactions of each copy filed
// under a name of their own. Two categories that both copies added since the version both
// shared, below the same parent and under the same name, become one: whatever names the other
// (transactions, schedules, loans, budgets and their filters, events, tag links, child
// categories) names the kept one, in the same merge and its undo step.
//
// Accounts and currencies are not joined: an account holds money and a currency its rates, and
// two of one name may stand for two accounts or for rates kept apart on purpose; keeping both
// loses nothing and the user sees them side by side.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "TavixDB.h"

namespace tavix {

class TNamesakesOfMerge {
public:
    // Before the merge: the categories of this copy.
    void NoteLocal(const std::vector<TBaseEntry*>& categories);
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);
    // After the records are taken in: joins each pair, the one of the lower id staying, and
    // points everything that named the other at it. One pair per parent and name, and only where
    // both have the same access marks or are open to every user; a plain user's merge joins none
    // closed to him or named by an entry closed to him. Returns how many went.
    // `all` lists every stored entry of a kind, hidden ones included.
    using TListAll = std::function<std::vector<TBaseEntry*>(int32_t typeCode, int table)>;
    size_t Join(TTavixDB& db, const TListAll& all) const;

private:
    std::vector<uint64_t> local_;    // this copy's categories, ascending
    std::vector<bool> knownThere_;   // beside local_: the other copy holds it too, or deleted it
    std::vector<uint64_t> incoming_; // the other copy's categories new here
};

} // namespace tavix
