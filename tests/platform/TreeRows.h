#pragma once

// Finding a row of the list's tree by what it shows, and selecting rows as clicks would.

#include "VirtualNodes.h"
#include "VirtualTree.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

// The first row below `from`, depth first, of the kind and key; nullptr when there is none.
inline TVTNode* FindRowBelow(TVTNode* from, int kind, std::uint64_t key) {
    for (const auto& child : from->Children) {
        if (child->Row.Kind == kind && child->Row.Key == key) return child.get();
        if (TVTNode* found = FindRowBelow(child.get(), kind, key)) return found;
    }
    return nullptr;
}

// The first row below `from` of the kind, depth first, as the list shows them; nullptr when there
// is none.
inline TVTNode* FirstRowBelow(TVTNode* from, int kind) {
    for (const auto& child : from->Children) {
        if (child->Row.Kind == kind) return child.get();
        if (TVTNode* found = FirstRowBelow(child.get(), kind)) return found;
    }
    return nullptr;
}

// Every row below `from` of the kind, depth first, in the order the list shows them.
inline std::vector<TVTNode*> RowsBelow(TVTNode* from, int kind) {
    std::vector<TVTNode*> found;
    for (const auto& child : from->Children) {
        if (child->Row.Kind == kind) found.push_back(child.get());
        const std::vector<TVTNode*> below = RowsBelow(child.get(), kind);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The keys of every row below `from` of the kind.
inline std::set<std::uint64_t> KeysBelow(TVTNode* from, int kind) {
    std::set<std::uint64_t> keys;
    for (const TVTNode* row : RowsBelow(from, kind))
        keys.insert(row->Row.Key);
    return keys;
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
