#pragma once
// Keeps one rate of a currency pair for a day through a merge. A rate set where the pair had none
// is a new entry under a new id: two copies that both set the pair's rate on one day hold two
// entries of that day, and the one of the higher id would be in force, however long before the
// other it was set.
#include <cstdint>
#include <set>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TExRatesOfMerge {
public:
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry);

    struct TDrop {
        uint64_t id = 0;
        bool mark = false; // with a deletion marker, so that the other copy lets it go as well
    };
    // After the merge, among the rates: of two or more of one pair and day, one of which came in,
    // all but the last one set. An import keeps this copy's rate of the day and only declines its
    // own.
    std::vector<TDrop> RatesToDrop(const std::vector<TBaseEntry*>& rates, bool import) const;

private:
    std::set<uint64_t> incoming_; // the other copy's rates
};

} // namespace tavix
