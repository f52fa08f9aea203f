#include "RegisterDragDrop.h"

#include "DataBase.h"
#include "ListButtons.h"
#include "RegisterCommands.h"
#include "TransactionRows.h"
#include "UndoStepScope.h"
#include "VirtualTree.h"

using namespace VTUtils;

namespace {

constexpr std::uint64_t kReferenceKinds[4] = {kGroupCategory, kGroupFamilyMember, kGroupPayee, kGroupProject};

std::uint64_t& Reference(tavix::TTransaction& entry, int index) {
    switch (index) {
    case 0:
        return entry.category;
    case 1:
        return entry.familyMember;
    case 2:
        return entry.payee;
    default:
        return entry.project;
    }
}

} // namespace

TRegisterDragDrop::TRegisterDragDrop(TVirtualDrawTree& tree, const TTransactionRows& rows,
                                     TDataBase* const& db, TRegisterCommands& commands,
                                     std::function<void()> changed)
    : tree_(tree), rows_(rows), db_(db), commands_(commands), changed_(std::move(changed)) {}

bool TRegisterDragDrop::DragAllowed() const {
    return AnyEntrySelected(tree_.Nodes());
}

void TRegisterDragDrop::Drop(TVTNode* target) {
    TVTNodeTree& nodes = tree_.Nodes();
    if (db_ == nullptr || target == nullptr) return;
    // Entry, split and description group rows stand for the row that holds them; a drop inside a
    // description group so files the entries under the reference group above it.
    const TVTNode* holder = target;
    while (holder != nullptr && holder->Parent != nullptr && IsValueRow(holder->Row))
        holder = holder->Parent;
    if (holder == nullptr || holder->Parent == nullptr) return;
    const VTRow& into = holder->Row;

    // Each grouped reference comes from the nearest group row of its kind at or above the target;
    // without one (a top row or a date row) it is cleared.
    std::uint64_t references[4] = {};
    for (int index = 0; index < 4; ++index)
        for (const TVTNode* up = holder; up != nullptr && up->Parent != nullptr; up = up->Parent)
            if (up->Row.Kind == kRowGroup &&
                up->Row.GroupType == static_cast<std::int32_t>(kReferenceKinds[index])) {
                references[index] = up->Row.Key;
                break;
            }
    const bool grouped[4] = {rows_.Grouping.ByCategory, rows_.Grouping.ByFamilyMember, rows_.Grouping.ByPayee,
                             rows_.Grouping.ByProject};
    const bool dateTarget =
        rows_.Content.DateRows && into.Kind == kRowSection && into.GroupType == kGroupDate && into.Order > 0;

    // A split part dropped onto another day takes its split and the other parts along, in the same
    // undo step; one whose split the user may not change as a whole keeps its day, as it keeps its
    // status.
    tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
    std::vector<std::uint64_t> redatedParts;
    (void)commands_.ChangeSelected(commands_.SelectedEntries(), [&](tavix::TTransaction& working) {
        for (int index = 0; index < 4; ++index)
            if (grouped[index]) Reference(working, index) = references[index];
        // A schedule keeps its date: its occurrences stand for it.
        if (!dateTarget || working.header.typeCode != tavix::kTypeTransaction ||
            working.date == tavix::ADate{into.Order})
            return;
        if (working.splitId != 0) {
            if (!db_->MayChangeSplit(working.splitId)) return;
            redatedParts.push_back(working.header.id);
        }
        working.date = tavix::ADate{into.Order};
    });
    for (const std::uint64_t part : redatedParts)
        (void)db_->MoveSplitToPartDate(part);
    nodes.SetExpanded(target, true);
    tree_.ApplyExpansion();
    changed_();
}
