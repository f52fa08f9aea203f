// Each user's position and expanded state of the tree items, read through a cache of the user who
// is logged in. The orders are children of their item, so one item's orders are found by the
// store's parent index rather than by listing every order of every user.
#include "TavixDB.h"

namespace tavix {
namespace {

// The current user's orders of the item, ascending by id.
std::vector<TSortOrder> UserOrdersOf(const TCoreDB& db, uint64_t itemId) {
    std::vector<TBaseEntry*> children;
    db.ListChildren(itemId, kTypeSortOrder, children);
    std::vector<TSortOrder> orders;
    for (const TBaseEntry* child : children) {
        if (child->header.typeCode != kTypeSortOrder || db.IsHiddenForCurrentUser(child->header)) continue;
        const auto& order = static_cast<const TSortOrder&>(*child);
        if (order.userId == db.currentUser && order.itemId == itemId) orders.push_back(order);
    }
    return orders;
}

} // namespace

void TTavixDB::GetSortOrder(uint64_t itemId, uint32_t& position, bool& expanded) {
    if (auto cached = sortOrderCache_.find(itemId); cached != sortOrderCache_.end()) {
        position = cached->second.first;
        expanded = cached->second.second;
        return;
    }
    const std::vector<TSortOrder> orders = UserOrdersOf(*this, itemId);
    if (orders.empty()) return;
    position = orders.front().position;
    expanded = orders.front().expanded != 0;
    sortOrderCache_[itemId] = {position, expanded};
}

void TTavixDB::SetSortOrder(uint64_t itemId, uint32_t position, bool expanded) {
    const std::vector<TSortOrder> orders = UserOrdersOf(*this, itemId);
    if (orders.empty()) {
        auto order = std::make_unique<TSortOrder>();
        order->userId = currentUser;
        order->itemId = itemId;
        order->position = position;
        order->expanded = expanded ? 1 : 0;
        // Recorded in whatever step is current, as every add is.
        (void)AddEntry(order, NewEntryId()); // a refused position only leaves the tree as it was
    } else {
        // The trees store every row's place at each rebuild; one stored again as it was would take a
        // newer stamp, so that merely opening a window changed the file.
        const TSortOrder& kept = orders.front();
        if (kept.position != position || (kept.expanded != 0) != expanded) {
            // Moving and folding tree nodes is not the user's to undo: each step is dropped again.
            auto copy = std::make_unique<TSortOrder>(kept);
            copy->position = position;
            copy->expanded = expanded ? 1 : 0;
            BeginUndoStep(kUndoEdit);
            (void)StoreEntry(copy); // a refused position only leaves the tree as it was
            DropUndoStep();
        }
        for (size_t i = 1; i < orders.size(); ++i) {
            BeginUndoStep(kUndoDelete);
            (void)DeleteSortOrderEntry(
                *this, orders[i].header.id); // a refused duplicate is passed over again next time
            DropUndoStep();
        }
    }
    sortOrderCache_[itemId] = {position, expanded};
}

} // namespace tavix
