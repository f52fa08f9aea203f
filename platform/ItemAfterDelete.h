#pragma once

// Where the keys go in a tree of items once some of its items are deleted: lists put them on the
// row that took the deleted ones' place, so a second Delete or an arrow key goes on from there.

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// The first shown item below the going ones that is not one of them or inside one of them, else
// the nearest such item above the last of them; null when none is left or none goes.
QTreeWidgetItem* ItemAfterDelete(const QTreeWidget& tree, const std::vector<QTreeWidgetItem*>& going);
