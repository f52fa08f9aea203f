#include "RowSelection.h"

#include "CoreDB.h"
#include "VirtualTree.h"

#include <unordered_set>

std::vector<std::uint64_t> TRevertWatch::TouchedSinceLastLook(const tavix::TCoreDB& db) {
    std::vector<std::uint64_t> touched;
    // The first look at a data base only takes note: what ran before the list showed it is not news.
    if (db_ == &db && seen_ != db.RevertCount())
        for (const auto& [table, id] : db.LastRevertedEntries())
            touched.push_back(id);
    db_ = &db;
    seen_ = db.RevertCount();
    return touched;
}

std::vector<TVTNode*> EntryRowsOf(const TVTNodeTree& tree, const std::vector<std::uint64_t>& keys,
                                  bool withSplits) {
    std::vector<TVTNode*> found;
    if (keys.empty()) return found;
    const std::unordered_set<std::uint64_t> wanted(keys.begin(), keys.end());
    std::vector<TVTNode*> pending{const_cast<TVTNode*>(tree.Root())};
    while (!pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        const bool kind =
            node->Row.Kind == VTUtils::kRowEntry || (withSplits && node->Row.Kind == VTUtils::kRowSplit);
        if (node != tree.Root() && kind && wanted.contains(node->Row.Key)) found.push_back(node);
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            pending.push_back(child->get());
    }
    return found;
}

void SelectRows(TVirtualDrawTree& tree, const std::vector<TVTNode*>& rows) {
    if (rows.empty()) return;
    tree.FocusNode(rows.front());
    for (std::size_t i = 1; i < rows.size(); ++i)
        tree.selectionModel()->select(tree.IndexOf(rows[i], 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree.setFocus(Qt::OtherFocusReason);
}
