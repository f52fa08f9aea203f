/*
 * Chooses among several places stored for one item of one user once a merge has brought them
 * together. NoteIncoming gathers the ids of the other copy's sort orders, and OrdersToDrop groups
 * the merged list by user and item to find the losers. It only returns them: the caller has to do
 * the deleting.
 */
#include "MergedSortOrders.h"

#include <algorithm>
#include <map>
#include <utility>

#include "User.h"

namespace tavix {

void TSortOrdersOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry) {
    if (dynamic_cast<const TSortOrder*>(entry) != nullptr) incoming_.insert(header.id);
}

std::vector<TSortOrdersOfMerge::TDrop>
TSortOrdersOfMerge::OrdersToDrop(const std::vector<TBaseEntry*>& orders, bool import) const {
    std::vector<TDrop> drops;
    if (incoming_.empty()) return drops;
    std::map<std::pair<uint64_t, uint64_t>, std::vector<const TBaseEntry*>> places; // user and item
    for (const TBaseEntry* entry : orders)
        if (const auto* order = dynamic_cast<const TSortOrder*>(entry))
            places[{order->userId, order->itemId}].push_back(entry);
    for (const auto& [place, ofItem] : places) {
        // A group without an incoming order is left as it is, even when it holds duplicates.
        if (ofItem.size() < 2 || std::none_of(ofItem.begin(), ofItem.end(), [&](const TBaseEntry* e) {
                return incoming_.count(e->header.id) != 0;
            }))
            continue;
        // The last one set, by its stamp; the id only parts two of one stamp, the same on every copy.
        const auto later = [](const TBaseEntry* a, const TBaseEntry* b) {
            return std::pair(a->header.stamp, a->header.id) < std::pair(b->header.stamp, b->header.id);
        };
        const TBaseEntry* kept = *std::max_element(ofItem.begin(), ofItem.end(), later);
        // In an import the newest order not noted as incoming wins, even over a later stamp: with
        // 10 here and 20 coming in, 10 stays and 20 is returned unmarked. If the whole group came
        // in, the latest still wins.
        if (import) {
            const TBaseEntry* mine = nullptr;
            for (const TBaseEntry* entry : ofItem)
                if (!incoming_.count(entry->header.id) && (mine == nullptr || later(mine, entry)))
                    mine = entry;
            if (mine != nullptr) kept = mine;
        }
        for (const TBaseEntry* entry : ofItem)
            if (entry != kept && (!import || incoming_.count(entry->header.id)))
                drops.push_back({entry->header.id, !import});
    }
    return drops;
}

} // namespace tavix
