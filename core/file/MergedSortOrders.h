#pragma once
// Keeps one place of an item in a user's tree through a merge: the one set last.
#include <cstdint>
#include <utility>
#include <vector>

#include "MergedLastSet.h"
#include "User.h"

namespace tavix {

// The user and the item a place is set for.
inline std::pair<uint64_t, uint64_t> PlaceOf(const TSortOrder& order) {
    return {order.userId, order.itemId};
}

class TSortOrdersOfMerge : public TLastSetOfMerge<TSortOrder, PlaceOf> {
public:
    // After the merge, among `orders`: of two or more places of one item for one user, one of which
    // came in, all but the last one set.
    std::vector<TDrop> OrdersToDrop(const std::vector<TBaseEntry*>& orders, bool import) const {
        return ToDrop(orders, import);
    }
};

} // namespace tavix
