/*
 * Picks the next current item by listing the shown items in tree order and searching outwards from
 * the last one that goes; it only reads the tree, so call it before deleting.
 */
#include "ItemAfterDelete.h"

#include <QTreeWidget>

#include <algorithm>

namespace {

// An item's own expansion does not matter, only that of its ancestors.
bool IsShown(const QTreeWidgetItem& item) {
    if (item.isHidden()) return false;
    for (const QTreeWidgetItem* up = item.parent(); up != nullptr; up = up->parent())
        if (up->isHidden() || !up->isExpanded()) return false;
    return true;
}

} // namespace

QTreeWidgetItem* ItemAfterDelete(const QTreeWidget& tree, const std::vector<QTreeWidgetItem*>& going) {
    const auto goes = [&going](const QTreeWidgetItem* item) {
        for (; item != nullptr; item = item->parent())
            if (std::find(going.begin(), going.end(), item) != going.end()) return true;
        return false;
    };
    std::vector<QTreeWidgetItem*> shown;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it)
        if (IsShown(**it)) shown.push_back(*it);
    // With A, B, C, D shown and B and D going, this finds D; nothing follows it, so the upward
    // search returns C.
    const auto last = std::find_if(shown.rbegin(), shown.rend(), goes);
    if (last == shown.rend()) return nullptr;
    for (auto it = last.base(); it != shown.end(); ++it)
        if (!goes(*it)) return *it;
    // Items left between the going ones come before those above them all.
    for (auto it = last; it != shown.rend(); ++it)
        if (!goes(*it)) return *it;
    return nullptr;
}
