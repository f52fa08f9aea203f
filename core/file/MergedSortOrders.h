#pragma once
// Keeps one place of an item in a user's tree through a merge. An item's first place is a new
// entry under a new id: two copies that both placed an item for the first time hold two places of
// it, and the one of the lower id would be in force, however long before the other it was set.
#include <cstdint>
#include <set>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TSortOrdersOfMerge {
public:
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry);

    struct TDrop {
        uint64_t id = 0;
        bool mark = false; // with a deletion marker, so that the other copy lets it go as well
    };
    // After the merge, among `orders`: of two or more places of one item for one user, one of which
    // came in, all but the last one set. An import keeps this copy's place and only declines its
    // own.
    std::vector<TDrop> OrdersToDrop(const std::vector<TBaseEntry*>& orders, bool import) const;

private:
    std::set<uint64_t> incoming_; // the other copy's places
};

} // namespace tavix
