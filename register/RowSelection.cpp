#include "RowSelection.h"

#include "CoreDB.h"
#include "VirtualTree.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

std::vector<std::uint64_t> TRevertWatch::TouchedSinceLastLook(const tavix::TCoreDB& db) {
    std::vector<std::uint64_t> touched;
    // The first look at a data base only takes note: what ran before the list showed it is not news.
    // Nor is an Undo or Redo that the user's later changes followed: a list shown again after them
    // would pick rows he no longer has in mind, out of sight, for Delete to take with his own.
    if (db_ == &db && seen_ != db.RevertCount() && db.CurrentUndoStep() == db.StepAfterLastRevert())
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

std::vector<TVTNode*> OccurrenceRowsOf(const TVTNodeTree& tree, const std::vector<std::uint64_t>& keys) {
    std::vector<TVTNode*> found;
    if (keys.empty()) return found;
    std::unordered_set<std::uint64_t> wanted(keys.begin(), keys.end());
    std::vector<TVTNode*> pending{const_cast<TVTNode*>(tree.Root())};
    while (!pending.empty() && !wanted.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        // Erasing leaves the later occurrences of a schedule already found out.
        if (node != tree.Root() && node->Row.Kind == VTUtils::kRowEntry && node->Row.OwnerFlag &&
            wanted.erase(node->Row.OwnerId) != 0)
            found.push_back(node);
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            pending.push_back(child->get());
    }
    return found;
}

namespace {

void PickRows(TVirtualDrawTree& tree, const std::vector<TVTNode*>& rows) {
    tree.FocusNode(rows.front());
    for (std::size_t i = 1; i < rows.size(); ++i)
        tree.selectionModel()->select(tree.IndexOf(rows[i], 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

void SelectRows(TVirtualDrawTree& tree, const std::vector<TVTNode*>& rows) {
    if (rows.empty()) return;
    PickRows(tree, rows);
    tree.setFocus(Qt::OtherFocusReason);
}

std::vector<std::uint64_t> PickedSchedules(const TVTNodeTree& tree) {
    std::vector<std::uint64_t> schedules;
    const auto isOccurrence = [](const TVTNode* node) {
        return node != nullptr && node->Row.Kind == VTUtils::kRowEntry && node->Row.OwnerFlag;
    };
    const TVTNode* focused = tree.Focused();
    if (isOccurrence(focused) && focused->Selected) schedules.push_back(focused->Row.OwnerId);
    if (tree.SelectedCount() <= schedules.size()) return schedules;
    std::vector<const TVTNode*> pending{tree.Root()};
    while (!pending.empty()) {
        const TVTNode* node = pending.back();
        pending.pop_back();
        if (node != focused && node->Selected && isOccurrence(node) &&
            std::find(schedules.begin(), schedules.end(), node->Row.OwnerId) == schedules.end())
            schedules.push_back(node->Row.OwnerId);
        for (const auto& child : node->Children)
            pending.push_back(child.get());
    }
    return schedules;
}

void PickSchedulesAgain(TVirtualDrawTree& tree, const std::vector<std::uint64_t>& schedules) {
    if (schedules.empty() || tree.Nodes().SelectedCount() != 0) return;
    // The focused schedule's row first, so that it takes the keys again.
    std::vector<TVTNode*> rows = OccurrenceRowsOf(tree.Nodes(), {schedules.front()});
    for (TVTNode* row : OccurrenceRowsOf(tree.Nodes(), schedules))
        if (rows.empty() || row != rows.front()) rows.push_back(row);
    if (!rows.empty()) PickRows(tree, rows);
}

TVTNode* FirstEntryRow(const TVTNodeTree& tree) {
    std::vector<TVTNode*> pending;
    for (auto child = tree.Root()->Children.rbegin(); child != tree.Root()->Children.rend(); ++child)
        pending.push_back(child->get());
    while (!pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        if (node->Row.Kind == VTUtils::kRowEntry) return node;
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            pending.push_back(child->get());
    }
    return nullptr;
}

void PickFirstEntryRowIfNone(TVirtualDrawTree& tree) {
    if (tree.Nodes().SelectedCount() != 0) return;
    if (TVTNode* first = FirstEntryRow(tree.Nodes())) tree.FocusNode(first);
}

TVTNode* RowAfterSelection(const TVTNodeTree& tree, const std::function<bool(const TVTNode&)>& takes) {
    // The shown rows in the order of the list, each with whether it goes with the selection.
    std::vector<std::pair<TVTNode*, bool>> shown;
    std::vector<std::pair<TVTNode*, bool>> pending;
    for (auto child = tree.Root()->Children.rbegin(); child != tree.Root()->Children.rend(); ++child)
        pending.emplace_back(child->get(), false);
    std::size_t last = SIZE_MAX;
    while (!pending.empty()) {
        auto [node, inGone] = pending.back();
        pending.pop_back();
        // A selected section or group row deletes nothing: only the rows that take the keys go.
        const bool gone = inGone || (node->Selected && takes(*node));
        if (gone) last = shown.size();
        shown.emplace_back(node, gone);
        if (node->Expanded)
            for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
                pending.emplace_back(child->get(), gone);
    }
    if (last == SIZE_MAX) return nullptr;
    for (std::size_t i = last + 1; i < shown.size(); ++i)
        if (!shown[i].second && takes(*shown[i].first)) return shown[i].first;
    // Rows left between the selected ones come before those above them all.
    for (std::size_t i = last; i-- > 0;)
        if (!shown[i].second && takes(*shown[i].first)) return shown[i].first;
    return nullptr;
}

TVTNode* EntryRowAfterSelection(const TVTNodeTree& tree, bool withSplits) {
    // An entry may stand in several rows (a budget under two groups): all of them go.
    std::unordered_set<std::uint64_t> entries;
    std::unordered_set<std::uint64_t> schedules;
    std::vector<const TVTNode*> pending{tree.Root()};
    while (!pending.empty()) {
        const TVTNode* node = pending.back();
        pending.pop_back();
        if (node->Selected && node->Row.Kind == VTUtils::kRowEntry) {
            entries.insert(node->Row.Key);
            if (node->Row.OwnerFlag) schedules.insert(node->Row.OwnerId);
        }
        for (const auto& child : node->Children)
            pending.push_back(child.get());
    }
    return RowAfterSelection(tree, [&](const TVTNode& node) {
        const VTUtils::VTRow& row = node.Row;
        if (row.Kind == VTUtils::kRowSplit) return withSplits;
        if (row.Kind != VTUtils::kRowEntry) return false;
        // A selected row always counts, so that the rows around it are found.
        return node.Selected ||
               (!entries.contains(row.Key) && !(row.OwnerFlag && schedules.contains(row.OwnerId)));
    });
}

std::uint64_t KeyAfterDelete(const TVTNodeTree& tree, const TVTNode* after, bool anyDeleted,
                             bool withSplits) {
    const TVTNode* next = anyDeleted && after != nullptr ? after : tree.Focused();
    if (next == nullptr) return 0;
    const bool takes =
        next->Row.Kind == VTUtils::kRowEntry || (withSplits && next->Row.Kind == VTUtils::kRowSplit);
    return takes ? std::uint64_t{next->Row.Key} : 0;
}
