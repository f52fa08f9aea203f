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

const TVTNode* TRegisterDragDrop::DropHolder(const TVTNode* target) const {
    if (target == nullptr) return nullptr;
    // Entry, split and description group rows stand for the row that holds them; a drop inside a
    // description group so files the entries under the reference group above it.
    const TVTNode* holder = target;
    while (holder != nullptr && holder->Parent != nullptr && IsValueRow(holder->Row))
        holder = holder->Parent;
    return holder == nullptr || holder->Parent == nullptr ? nullptr : holder;
}

void TRegisterDragDrop::DropReferences(const TVTNode* holder, std::uint64_t (&references)[4]) const {
    // Each grouped reference comes from the nearest group row of its kind at or above the target;
    // without one (a top row or a date row) it is cleared.
    for (int index = 0; index < 4; ++index) {
        references[index] = 0;
        for (const TVTNode* up = holder; up != nullptr && up->Parent != nullptr; up = up->Parent)
            if (up->Row.Kind == kRowGroup &&
                up->Row.GroupType == static_cast<std::int32_t>(kReferenceKinds[index])) {
                references[index] = up->Row.Key;
                break;
            }
    }
}

bool TRegisterDragDrop::DropAllowed(const TVTNode* target) const {
    const TVTNode* holder = DropHolder(target);
    if (db_ == nullptr || holder == nullptr) return true;
    std::uint64_t references[4];
    DropReferences(holder, references);
    const bool grouped[4] = {rows_.Grouping.ByCategory, rows_.Grouping.ByFamilyMember, rows_.Grouping.ByPayee,
                             rows_.Grouping.ByProject};
    for (int index = 0; index < 4; ++index)
        if (grouped[index] && references[index] != 0 && db_->IsCategoryReadOnly(references[index]))
            return false;
    return true;
}

void TRegisterDragDrop::Drop(TVTNode* target) {
    TVTNodeTree& nodes = tree_.Nodes();
    const TVTNode* holder = DropHolder(target);
    if (db_ == nullptr || holder == nullptr) return;
    const VTRow& into = holder->Row;
    std::uint64_t references[4];
    DropReferences(holder, references);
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
