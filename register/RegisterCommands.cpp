// The register's commands that change the data base: Edit, "Apply now", Delete, the bulk actions
// of the actions panel and drops of dragged rows. Each change is one undo step; afterwards the
// owner is told to fill the register again, since the register never changes its rows itself.

#include "UnitTransactionsFrame.h"

#include "DataBase.h"
#include "DialogService.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "ScheduledTransaction.h"
#include "UndoStepScope.h"
#include "UnitFrameActions.h"

#include <algorithm>
#include <unordered_set>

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

// A stored copy of the transaction or scheduled transaction with its texts and tags, or null when
// the id names no entry of that kind.
std::unique_ptr<tavix::TTransaction> WorkingCopy(TDataBase& db, std::uint64_t id, bool scheduled) {
    const tavix::TBaseEntry* stored =
        db.FindEntry(id, scheduled ? tavix::kTableGeneral : tavix::kTableTransactions);
    const std::int32_t type = scheduled ? tavix::kTypeScheduledTransaction : tavix::kTypeTransaction;
    if (stored == nullptr || stored->header.typeCode != type) return nullptr;
    std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
    copy->GetStrings(db);
    return std::unique_ptr<tavix::TTransaction>(static_cast<tavix::TTransaction*>(copy.release()));
}

// What the store keeps of a user's header change: only the administrator changes owners, and a
// user changes the flags of his own entries only.
tavix::THeader HeaderAsStored(const TDataBase& db, const tavix::THeader& before, tavix::THeader after) {
    if (db.currentUser != 0) {
        after.owner = before.owner;
        if (before.owner != db.currentUser) {
            after.readOnly = before.readOnly;
            after.hidden = before.hidden;
        }
    }
    return after;
}

// The store takes a changed copy of the entry, or deletes it, for this user.
bool Writable(const TDataBase& db, const tavix::TBaseEntry& entry) {
    return !db.IsHiddenForCurrentUser(entry.header) && !db.IsReadOnlyForCurrentUser(entry.header);
}

bool SameHeaderAccess(const tavix::THeader& a, const tavix::THeader& b) {
    return a.owner == b.owner && a.readOnly == b.readOnly && a.hidden == b.hidden;
}

// The fields a command of the register may change.
bool SameChangeableFields(const TDataBase& db, const tavix::TTransaction& before,
                          const tavix::TTransaction& after) {
    return before.category == after.category && before.familyMember == after.familyMember &&
           before.payee == after.payee && before.project == after.project && before.tags == after.tags &&
           before.status == after.status && before.favourite == after.favourite &&
           before.description == after.description && before.comment == after.comment &&
           before.customText1 == after.customText1 && before.customText2 == after.customText2 &&
           before.date.count == after.date.count &&
           SameHeaderAccess(before.header, HeaderAsStored(db, before.header, after.header));
}

QString Tr(std::uint32_t id, std::u16string_view fallback) {
    return QString::fromStdU16String(Translate(id, fallback));
}

} // namespace

void TTransactionsFrame::ExecuteCommand(int code) {
    switch (static_cast<PanelCommand>(code)) {
    case PanelCommand::Add:
        BtAddClick();
        break;
    case PanelCommand::Copy:
        BtCopyClick();
        break;
    case PanelCommand::Edit:
        BtEditClick();
        break;
    case PanelCommand::Delete:
        BtDeleteClick();
        break;
    default:
        break;
    }
}

void TTransactionsFrame::BtEditClick() {
    const TVTNodeTree& nodes = TransactionsTreeView->Nodes();
    const TVTNode* focused = nodes.Focused();
    if (!HasEntryEditor() || nodes.SelectedCount() != 1 || focused == nullptr ||
        focused->Row.Kind != kRowEntry)
        return;
    TNewEntry entry;
    entry.edit = true;
    entry.scheduled = focused->Row.OwnerFlag;
    entry.sourceId = focused->Row.OwnerFlag ? focused->Row.OwnerId : focused->Row.Key;
    // The editor locks itself for an entry the user may only read.
    if (RunEntryEditor(entry) != 0) NotifyOwnerChanged();
}

void TTransactionsFrame::BtApplyClick() {
    const TVTNodeTree& nodes = TransactionsTreeView->Nodes();
    const TVTNode* focused = nodes.Focused();
    if (db_ == nullptr || nodes.SelectedCount() != 1 || focused == nullptr ||
        focused->Row.Kind != kRowEntry || !focused->Row.OwnerFlag)
        return;
    if (db_->ApplyScheduledTransaction(focused->Row.OwnerId) == 0)
        ShowWarningBox(this, Tr(23090, u"The scheduled transaction was not applied: you may not change it, "
                                       u"or none of its accounts exists."));
    NotifyOwnerChanged();
}

bool TTransactionsFrame::IsEntryLocked(const tavix::TTransaction& entry) const {
    return db_->IsAccountReadOnly(entry.sourceAccount) || db_->IsAccountReadOnly(entry.targetAccount) ||
           db_->IsAccountHidden(entry.sourceAccount) || db_->IsAccountHidden(entry.targetAccount) ||
           db_->IsEntryReadOnly(entry);
}

void TTransactionsFrame::BtDeleteClick() {
    TVTNodeTree& nodes = TransactionsTreeView->Nodes();
    if (db_ == nullptr || nodes.SelectedCount() == 0) return;
    std::vector<TVTNode*> selected;
    CollectSelectedNodes(nodes.Root(), selected);
    tavix::UndoStepScope step(*db_, tavix::kUndoDelete);
    for (const TVTNode* node : selected) {
        const VTRow& row = node->Row;
        if (row.Kind != kRowEntry) continue;
        const bool scheduled = row.OwnerFlag;
        const std::uint64_t id = scheduled ? row.OwnerId : row.Key;
        // An entry already gone (a second occurrence of one schedule) has nothing to check.
        if (const std::unique_ptr<tavix::TTransaction> entry = WorkingCopy(*db_, id, scheduled))
            if (IsEntryLocked(*entry) || !Writable(*db_, *entry)) continue;
        // The rights were checked above, so the store refuses nothing here.
        (void)db_->DeleteEntry(scheduled ? tavix::kTableGeneral : tavix::kTableTransactions, id, true);
    }
    NotifyOwnerChanged();
}

// ---- Bulk actions ----

void TTransactionsFrame::ApplyActionToTransaction(int code, tavix::TTransaction& entry) const {
    const TFrameActions& panel = *FrameActions1;
    switch (code) {
    case TFrameActions::kCategory:
        entry.category = panel.ChosenCategoryId;
        break;
    case TFrameActions::kFamilyMember:
        entry.familyMember = panel.ChosenFamilyMemberId;
        break;
    case TFrameActions::kPayee:
        entry.payee = panel.ChosenPayeeId;
        break;
    case TFrameActions::kProject:
        entry.project = panel.ChosenProjectId;
        break;
    case TFrameActions::kTags:
        // An empty choice removes every tag; otherwise only tags the entry lacks are added.
        if (panel.ChosenTagIds.empty()) entry.tags.clear();
        for (std::uint64_t tag : panel.ChosenTagIds)
            entry.AddTag(tag);
        break;
    case TFrameActions::kFavourite:
        entry.favourite = panel.FavouriteChecked() ? 1 : 0;
        break;
    case TFrameActions::kTransactionStatus:
        entry.status = static_cast<std::uint8_t>(panel.TransactionStatus());
        break;
    case TFrameActions::kRenameDescription:
        entry.description = panel.ChosenText;
        break;
    case TFrameActions::kRenameComment:
        entry.comment = panel.ChosenText;
        break;
    case TFrameActions::kRenameCustom1:
        entry.customText1 = panel.ChosenText;
        break;
    case TFrameActions::kRenameCustom2:
        entry.customText2 = panel.ChosenText;
        break;
    case TFrameActions::kReadOnly:
        entry.header.readOnly = panel.ChosenReadOnly ? 1 : 0;
        break;
    case TFrameActions::kHidden:
        entry.header.hidden = panel.ChosenHidden ? 1 : 0;
        break;
    case TFrameActions::kOwner:
        if (db_->currentUser == 0) entry.header.owner = panel.ChosenOwnerId;
        break;
    default:
        break;
    }
}

bool TTransactionsFrame::StoreIfChanged(const tavix::TTransaction& stored, tavix::TTransaction& working) {
    // Storing an unchanged entry would give it a new stamp, and a merge would then prefer it.
    if (SameChangeableFields(*db_, stored, working)) return false;
    std::unique_ptr<tavix::TBaseEntry> copy = working.Clone();
    return db_->StoreEntry(copy);
}

void TTransactionsFrame::ApplyActionToSplit(int code, std::uint64_t splitId) {
    // A change of the whole split needs every part: a split with one part the user may not change
    // is left alone.
    if (!db_->MayChangeSplit(splitId)) return;
    const tavix::TBaseEntry* stored = db_->FindEntry(splitId, tavix::kTableGeneral);
    if (stored == nullptr || stored->header.typeCode != tavix::kTypeSplit) return;
    tavix::TSplit before = static_cast<const tavix::TSplit&>(*stored);
    before.GetStrings(*db_);
    tavix::TSplit split = before;
    const TFrameActions& panel = *FrameActions1;
    switch (code) {
    case TFrameActions::kFavourite:
        split.favourite = panel.FavouriteChecked() ? 1 : 0;
        break;
    case TFrameActions::kTransactionStatus:
        split.status = static_cast<std::uint8_t>(panel.TransactionStatus());
        break;
    case TFrameActions::kRenameDescription:
        split.description = panel.ChosenText;
        break;
    case TFrameActions::kRenameComment:
        split.comment = panel.ChosenText;
        break;
    case TFrameActions::kRenameCustom1:
        split.customText1 = panel.ChosenText;
        break;
    case TFrameActions::kRenameCustom2:
        split.customText2 = panel.ChosenText;
        break;
    case TFrameActions::kReadOnly:
        split.header.readOnly = panel.ChosenReadOnly ? 1 : 0;
        break;
    case TFrameActions::kHidden:
        split.header.hidden = panel.ChosenHidden ? 1 : 0;
        break;
    case TFrameActions::kOwner:
        if (db_->currentUser == 0) split.header.owner = panel.ChosenOwnerId;
        break;
    default:
        break;
    }
    split.header = HeaderAsStored(*db_, before.header, split.header);
    const bool changed = split.favourite != before.favourite || split.status != before.status ||
                         split.description != before.description || split.comment != before.comment ||
                         split.customText1 != before.customText1 || split.customText2 != before.customText2 ||
                         !SameHeaderAccess(split.header, before.header);
    if (changed) {
        auto copy = std::make_unique<tavix::TSplit>(split);
        copy->parts.clear();
        // The split and every part passed the rights check before any action was applied.
        (void)db_->StoreEntry(copy);
    }
    const bool wholeSplit = code == TFrameActions::kTransactionStatus || code == TFrameActions::kReadOnly ||
                            code == TFrameActions::kHidden || code == TFrameActions::kOwner;
    if (!wholeSplit) return;
    // The parts keep their ids: each takes the split's status and access where it differs.
    std::vector<tavix::TBaseEntry*> listed;
    db_->ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, listed);
    std::vector<std::uint64_t> partIds;
    for (const tavix::TBaseEntry* entry : listed)
        if (static_cast<const tavix::TTransaction*>(entry)->splitId == splitId)
            partIds.push_back(entry->header.id);
    for (std::uint64_t id : partIds) {
        const std::unique_ptr<tavix::TTransaction> part = WorkingCopy(*db_, id, false);
        if (!part) continue;
        tavix::TTransaction working = *part;
        working.status = split.status;
        working.SetAccess(split.header.readOnly, split.header.hidden, split.header.owner);
        StoreIfChanged(*part, working);
    }
}

void TTransactionsFrame::ApplyBatchAction(int code) {
    if (db_ != nullptr) {
        std::vector<TVTNode*> selected;
        CollectSelectedNodes(TransactionsTreeView->Nodes().Root(), selected);
        tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
        std::unordered_set<std::uint64_t> schedules;
        std::unordered_set<std::uint64_t> splits;
        const bool wholeSplit = code == TFrameActions::kTransactionStatus ||
                                code == TFrameActions::kReadOnly || code == TFrameActions::kHidden ||
                                code == TFrameActions::kOwner;
        for (const TVTNode* node : selected) {
            const VTRow& row = node->Row;
            if (row.Kind != kRowEntry && row.Kind != kRowSplit) continue;
            if (row.Kind == kRowSplit) {
                if (splits.insert(row.Key).second) ApplyActionToSplit(code, row.Key);
                continue;
            }
            const bool scheduled = row.OwnerFlag;
            const std::uint64_t id = scheduled ? row.OwnerId : row.Key;
            // The occurrences of one schedule stand for one entry.
            if (scheduled && !schedules.insert(id).second) continue;
            const std::unique_ptr<tavix::TTransaction> stored = WorkingCopy(*db_, id, scheduled);
            if (!stored) continue;
            if (!scheduled && stored->splitId != 0 && wholeSplit) {
                if (splits.insert(stored->splitId).second) ApplyActionToSplit(code, stored->splitId);
                continue;
            }
            if (IsEntryLocked(*stored) || !Writable(*db_, *stored)) continue;
            std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
            auto& working = static_cast<tavix::TTransaction&>(*copy);
            ApplyActionToTransaction(code, working);
            // A new reference must not be a read-only category of another owner.
            if (db_->IsEntryReadOnly(working)) continue;
            StoreIfChanged(*stored, working);
        }
    }
    NotifyOwnerChanged();
    TransactionsTreeView->setFocus();
}

// ---- Drag and drop ----

bool TTransactionsFrame::DragAllowed() const {
    for (const TVTNode* node : TransactionsTreeView->Nodes().SelectedNodes())
        if (node->Row.Kind == kRowEntry) return true;
    return false;
}

void TTransactionsFrame::DropOnNode(TVTNode* target) {
    TVTNodeTree& nodes = TransactionsTreeView->Nodes();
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

    tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
    std::vector<TVTNode*> selected;
    CollectSelectedNodes(nodes.Root(), selected);
    for (const TVTNode* node : selected) {
        const VTRow& row = node->Row;
        if (row.Kind != kRowEntry) continue;
        const bool scheduled = row.OwnerFlag;
        const std::unique_ptr<tavix::TTransaction> stored =
            WorkingCopy(*db_, scheduled ? row.OwnerId : row.Key, scheduled);
        if (!stored || IsEntryLocked(*stored) || !Writable(*db_, *stored)) continue;
        std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
        auto& working = static_cast<tavix::TTransaction&>(*copy);
        for (int index = 0; index < 4; ++index)
            if (grouped[index]) Reference(working, index) = references[index];
        if (!scheduled && dateTarget) working.date = tavix::ADate{into.Order};
        if (db_->IsEntryReadOnly(working)) continue;
        StoreIfChanged(*stored, working);
    }
    nodes.SetExpanded(target, true);
    TransactionsTreeView->ApplyExpansion();
    NotifyOwnerChanged();
}

// ---- Incremental search ----

int TTransactionsFrame::CompareSearchText(const VTRow& row, const QString& text) {
    if (row.Cells.empty()) return 0;
    const QString cell = ToQString(row.Cells.front().Text);
    const qsizetype length = std::min(cell.size(), text.size());
    return QString::compare(cell.left(length), text.left(length), Qt::CaseInsensitive);
}
