#include "RegisterCommands.h"

#include "DataBase.h"
#include "DialogService.h"
#include "Localizationkit.h"
#include "ScheduledTransaction.h"
#include "Settingsstorage.h"
#include "StoredEntryEditing.h"
#include "TransactionRows.h"
#include "UndoStepScope.h"
#include "UnitFrameActions.h"
#include "VirtualTree.h"

#include <algorithm>
#include <unordered_set>

using namespace VTUtils;

namespace {

// A stored copy of the entry or its scheduled kind with its texts and tags, or null when the id
// names no entry of that kind.
std::unique_ptr<tavix::TTransaction> WorkingCopy(TDataBase& db, std::uint64_t id, bool scheduled) {
    return StoredEntryEditing::Clone<tavix::TTransaction>(
        db, id, scheduled ? tavix::kTableGeneral : tavix::kTableTransactions,
        scheduled ? tavix::kTypeScheduledTransaction : tavix::kTypeTransaction);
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

// The actions that a split passes on to every part: its status and its access.
bool ChangesWholeSplit(int code) {
    return code == TFrameActions::kTransactionStatus || code == TFrameActions::kReadOnly ||
           code == TFrameActions::kHidden || code == TFrameActions::kOwner;
}

// The actions a split and a transaction both take, on the fields they share; the others do nothing.
template <class Entry>
void ApplySharedAction(int code, const TFrameActions& panel, const TDataBase& db, Entry& entry) {
    switch (code) {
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
        if (db.currentUser == 0) entry.header.owner = panel.ChosenOwnerId;
        break;
    default:
        break;
    }
}

QString Tr(std::uint32_t id, std::u16string_view fallback) {
    return QString::fromStdU16String(Translate(id, fallback));
}

} // namespace

TRegisterCommands::TRegisterCommands(QWidget& owner, TVirtualDrawTree& tree, const TTransactionRows& rows,
                                     TDataBase* const& db, const TRegisterServices& services,
                                     const std::uint64_t& firstAccountId, std::function<void()> changed)
    : owner_(owner), tree_(tree), rows_(rows), db_(db), services_(services), firstAccountId_(firstAccountId),
      changed_(std::move(changed)) {}

void TRegisterCommands::RunEditor(const TRegisterNewEntry& entry) {
    if (services_.entryEditor && services_.entryEditor(&owner_, entry) != 0) changed_();
}

// ---- Add, copy and edit ----

tavix::ADate TRegisterCommands::NewEntryDate() const {
    if (rows_.DateFrom == rows_.DateTo) return rows_.DateFrom;
    const DayCount stored = GetSettings()->LastEntryDate;
    return stored != 0 ? tavix::MakeDate(stored) : tavix::ADate::Today();
}

bool TRegisterCommands::IsUnder(const TVTNode* node, const TVTNode* section) const {
    if (section == nullptr) return false;
    for (const TVTNode* up = node; up != nullptr; up = up->Parent)
        if (up == section) return true;
    return false;
}

void TRegisterCommands::Add() {
    const TVTNodeTree& nodes = tree_.Nodes();
    const TVTNode* focused = nodes.Focused();
    if (nodes.SelectedCount() == 1 && focused != nullptr && focused->Row.GroupType != kGroupTotal &&
        (focused->Row.Kind == kRowSection || focused->Row.Kind == kRowGroup)) {
        Copy();
        return;
    }
    AddTransaction();
}

void TRegisterCommands::AddTransaction() {
    if (!HasEditor()) return;
    TRegisterNewEntry entry;
    entry.scheduled = rows_.ScheduledMode;
    entry.expense = true;
    entry.withdrawAccount = firstAccountId_;
    entry.date = NewEntryDate();
    RunEditor(entry);
}

std::uint64_t TRegisterCommands::SelectedSplitId() const {
    const TVTNodeTree& nodes = tree_.Nodes();
    const TVTNode* focused = nodes.Focused();
    if (db_ == nullptr || nodes.SelectedCount() != 1 || focused == nullptr) return 0;
    if (focused->Row.Kind == kRowSplit) return focused->Row.Key;
    // A part shows its split only when grouped by split; the stored entry knows it either way.
    if (focused->Row.Kind != kRowEntry || focused->Row.OwnerFlag) return 0;
    const tavix::TBaseEntry* stored = db_->FindEntry(focused->Row.Key, tavix::kTableTransactions);
    if (stored == nullptr || stored->header.typeCode != tavix::kTypeTransaction) return 0;
    return static_cast<const tavix::TTransaction*>(stored)->splitId;
}

void TRegisterCommands::AddSplit() {
    // Splits are never scheduled.
    if (!HasEditor() || rows_.ScheduledMode) return;
    TRegisterNewEntry entry;
    entry.split = true;
    entry.expense = true;
    entry.withdrawAccount = firstAccountId_;
    entry.date = NewEntryDate();
    entry.splitId = SelectedSplitId();
    RunEditor(entry);
}

void TRegisterCommands::Copy() {
    const TVTNodeTree& nodes = tree_.Nodes();
    const TVTNode* focused = nodes.Focused();
    if (!HasEditor() || nodes.SelectedCount() != 1 || focused == nullptr) return;
    const VTRow& row = focused->Row;
    TRegisterNewEntry entry;
    entry.copy = true;
    entry.date = NewEntryDate();
    switch (row.Kind) {
    case kRowEntry:
        entry.scheduled = row.OwnerFlag;
        entry.sourceId = row.OwnerFlag ? row.OwnerId : row.Key;
        break;
    case kRowGroup:
        if (rows_.Content.IncomeExpenseSections && IsUnder(focused, rows_.ExpensesNode))
            entry.withdrawAccount = firstAccountId_;
        if (rows_.Content.IncomeExpenseSections && IsUnder(focused, rows_.IncomeNode))
            entry.targetAccount = firstAccountId_;
        if (row.GroupType == kGroupCategory)
            entry.category = row.Key;
        else if (row.GroupType == kGroupFamilyMember)
            entry.familyMember = row.Key;
        else if (row.GroupType == kGroupPayee)
            entry.payee = row.Key;
        break;
    case kRowSection:
        if (row.GroupType == kGroupDate) entry.date = tavix::MakeDate(row.Order);
        if (row.GroupType == kGroupExpenses) entry.withdrawAccount = firstAccountId_;
        if (row.GroupType == kGroupIncome) entry.targetAccount = firstAccountId_;
        break;
    default:
        return;
    }
    RunEditor(entry);
}

void TRegisterCommands::Edit() {
    const TVTNodeTree& nodes = tree_.Nodes();
    const TVTNode* focused = nodes.Focused();
    if (!HasEditor() || nodes.SelectedCount() != 1 || focused == nullptr || focused->Row.Kind != kRowEntry)
        return;
    TRegisterNewEntry entry;
    entry.edit = true;
    entry.scheduled = focused->Row.OwnerFlag;
    entry.sourceId = focused->Row.OwnerFlag ? focused->Row.OwnerId : focused->Row.Key;
    // The editor locks itself for an entry the user may only read.
    RunEditor(entry);
}

// ---- Commands that change stored entries ----

void TRegisterCommands::Apply() {
    const TVTNodeTree& nodes = tree_.Nodes();
    const TVTNode* focused = nodes.Focused();
    if (db_ == nullptr || nodes.SelectedCount() != 1 || focused == nullptr ||
        focused->Row.Kind != kRowEntry || !focused->Row.OwnerFlag)
        return;
    if (db_->ApplyScheduledTransaction(focused->Row.OwnerId) == 0)
        ShowWarningBox(&owner_,
                       Tr(23090, u"The scheduled transaction was not applied: you may not change it, "
                                 u"or none of its accounts exists."));
    changed_();
}

bool TRegisterCommands::IsEntryLocked(const tavix::TTransaction& entry) const {
    return db_->IsAccountReadOnly(entry.sourceAccount) || db_->IsAccountReadOnly(entry.targetAccount) ||
           db_->IsAccountHidden(entry.sourceAccount) || db_->IsAccountHidden(entry.targetAccount) ||
           db_->IsEntryReadOnly(entry);
}

std::unique_ptr<tavix::TTransaction> TRegisterCommands::ChangeableCopy(const VTRow& row) const {
    if (db_ == nullptr || row.Kind != kRowEntry) return nullptr;
    const bool scheduled = row.OwnerFlag;
    std::unique_ptr<tavix::TTransaction> stored =
        WorkingCopy(*db_, scheduled ? row.OwnerId : row.Key, scheduled);
    if (!stored || IsEntryLocked(*stored) || !Writable(*db_, *stored)) return nullptr;
    return stored;
}

bool TRegisterCommands::StoreChecked(const tavix::TTransaction& stored, tavix::TTransaction& working) {
    // A new reference must not be a read-only category of another owner.
    if (db_->IsEntryReadOnly(working)) return false;
    return StoreIfChanged(stored, working);
}

void TRegisterCommands::Delete() {
    TVTNodeTree& nodes = tree_.Nodes();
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
    changed_();
}

// ---- Bulk actions ----

void TRegisterCommands::ApplyActionToTransaction(int code, const TFrameActions& panel,
                                                 tavix::TTransaction& entry) const {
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
    default:
        ApplySharedAction(code, panel, *db_, entry);
        break;
    }
}

bool TRegisterCommands::StoreIfChanged(const tavix::TTransaction& stored, tavix::TTransaction& working) {
    // Storing an unchanged entry would give it a new stamp, and a merge would then prefer it.
    if (SameChangeableFields(*db_, stored, working)) return false;
    std::unique_ptr<tavix::TBaseEntry> copy = working.Clone();
    return db_->StoreEntry(copy);
}

void TRegisterCommands::ApplyActionToSplit(int code, const TFrameActions& panel, std::uint64_t splitId) {
    // A change of the whole split needs every part: a split with one part the user may not change
    // is left alone.
    if (!db_->MayChangeSplit(splitId)) return;
    const tavix::TBaseEntry* stored = db_->FindEntry(splitId, tavix::kTableGeneral);
    if (stored == nullptr || stored->header.typeCode != tavix::kTypeSplit) return;
    tavix::TSplit before = static_cast<const tavix::TSplit&>(*stored);
    before.GetStrings(*db_);
    tavix::TSplit split = before;
    ApplySharedAction(code, panel, *db_, split);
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
    if (!ChangesWholeSplit(code)) return;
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

void TRegisterCommands::ApplyBatchAction(int code, const TFrameActions& choices) {
    if (db_ != nullptr) {
        std::vector<TVTNode*> selected;
        CollectSelectedNodes(tree_.Nodes().Root(), selected);
        tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
        std::unordered_set<std::uint64_t> schedules;
        std::unordered_set<std::uint64_t> splits;
        const bool wholeSplit = ChangesWholeSplit(code);
        for (const TVTNode* node : selected) {
            const VTRow& row = node->Row;
            if (row.Kind != kRowEntry && row.Kind != kRowSplit) continue;
            if (row.Kind == kRowSplit) {
                if (splits.insert(row.Key).second) ApplyActionToSplit(code, choices, row.Key);
                continue;
            }
            const bool scheduled = row.OwnerFlag;
            const std::uint64_t id = scheduled ? row.OwnerId : row.Key;
            // The occurrences of one schedule stand for one entry.
            if (scheduled && !schedules.insert(id).second) continue;
            const std::unique_ptr<tavix::TTransaction> stored = WorkingCopy(*db_, id, scheduled);
            if (!stored) continue;
            if (!scheduled && stored->splitId != 0 && wholeSplit) {
                if (splits.insert(stored->splitId).second) ApplyActionToSplit(code, choices, stored->splitId);
                continue;
            }
            if (IsEntryLocked(*stored) || !Writable(*db_, *stored)) continue;
            std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
            auto& working = static_cast<tavix::TTransaction&>(*copy);
            ApplyActionToTransaction(code, choices, working);
            StoreChecked(*stored, working);
        }
    }
    changed_();
    tree_.setFocus();
}
