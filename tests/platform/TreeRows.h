#pragma once

// Finding a row of the list's tree by what it shows, and selecting rows as clicks would.

#include "VirtualNodes.h"
#include "VirtualTree.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The first row below `from`, depth first, of the kind and key; nullptr when there is none.
inline TVTNode* FindRowBelow(TVTNode* from, int kind, std::uint64_t key) {
    for (const auto& child : from->Children) {
        if (child->Row.Kind == kind && child->Row.Key == key) return child.get();
        if (TVTNode* found = FindRowBelow(child.get(), kind, key)) return found;
    }
    return nullptr;
}

// Selects exactly `rows` (none: clears the selection), the first of them current, and lets the
// tree answer the selection. Unlike the lists' own SelectRows it neither moves the focus nor keeps
// a selection when given no rows.
inline void SelectOnlyRows(TVirtualDrawTree& tree, const std::vector<TVTNode*>& rows) {
    tree.selectionModel()->clearSelection();
    for (TVTNode* node : rows) {
        ASSERT_NE(node, nullptr);
        tree.selectionModel()->select(tree.IndexOf(node, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!rows.empty())
        tree.selectionModel()->setCurrentIndex(tree.IndexOf(rows.front(), 0), QItemSelectionModel::NoUpdate);
    QCoreApplication::processEvents();
}
