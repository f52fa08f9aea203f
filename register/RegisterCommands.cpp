/*
 * Turns the register's selection into requests to the entry editor and into changes of the stored
 * entries. The adding, copying and editing commands read the focused row, fill a TRegisterNewEntry
 * and pass it through RunEditor; the others go to the data base, with the account lock of
 * IsEntryLocked laid over the lists' shared rules. A bulk action treats split rows first and
 * single entries after them, and keeps track of the splits it has done so that a part doesn't
 * start its split a second time. The data base pointer may be null between commands, so a public
 * command that needs it tests it before calling helpers such as ChangeSelected and IsEntryLocked,
 * which don't.
 */
#include "RegisterCommands.h"

#include "DataBase.h"
#include "DialogService.h"
#include "ListEntryRules.h"
#include "Localizationkit.h"
#include "RowSelection.h"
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
    // Table and type have to change together: a schedule is looked up in the general table under
    // its own type, a plain transaction in the transactions table.
    return StoredEntryEditing::Clone<tavix::TTransaction>(
        db, id, scheduled ? tavix::kTableGeneral : tavix::kTableTransactions,
        scheduled ? tavix::kTypeScheduledTransaction : tavix::kTypeTransaction);
}

// The fields a command of the register may change, with the access as the store keeps it.
bool SameChangeableFields(const TDataBase& db, const tavix::TTransaction& before,
                          const tavix::TTransaction& after) {
    // This comparison decides whether a changed copy is stored. An action that writes a further
    // field needs that field compared here or in SameCommonFields, or its change would count as
    // none and be dropped.
    return listrules::SameCommonFields(db.currentUser, before, after) && before.status == after.status &&
           before.favourite == after.favourite && before.description == after.description &&
           before.comment == after.comment && before.customText1 == after.customText1 &&
           before.customText2 == after.customText2 && before.date.count == after.date.count;
}

// Only the three access fields count; a difference elsewhere in the header is no reason to store.
bool SameHeaderAccess(const tavix::THeader& a, const tavix::THeader& b) {
    return a.owner == b.owner && a.readOnly == b.readOnly && a.hidden == b.hidden;
}

// The actions that a split passes on to every part: its status and its access.
bool ChangesWholeSplit(int code) {
    // With the remaining codes, such as a rename or the favourite mark, a split row changes its
    // own record only and its parts keep theirs.
    return code == listrules::kActionTransactionStatus || code == listrules::kActionReadOnly ||
           code == listrules::kActionHidden || code == listrules::kActionOwner;
}

// The actions a split and a transaction both take, on the fields they share; the others do nothing.
template <class Entry>
void ApplySharedAction(int code, const listrules::TActionValues& values, bool administrator, Entry& entry) {
    // Writes into a working copy and stores nothing itself; the callers compare the copy with the
    // original afterwards. A code that isn't listed leaves the copy as it was, so nothing gets
    // stored for it.
    switch (code) {
    case listrules::kActionFavourite:
        entry.favourite = values.favourite ? 1 : 0;
        break;
    case listrules::kActionTransactionStatus:
        entry.status = static_cast<std::uint8_t>(values.transactionStatus);
        break;
    case listrules::kActionRenameDescription:
        entry.description = values.text;
        break;
    case listrules::kActionRenameComment:
        entry.comment = values.text;
        break;
    case listrules::kActionRenameCustom1:
        entry.customText1 = values.text;
        break;
    case listrules::kActionRenameCustom2:
        entry.customText2 = values.text;
        break;
    case listrules::kActionReadOnly:
        entry.header.readOnly = values.readOnly ? 1 : 0;
        break;
    case listrules::kActionHidden:
        entry.header.hidden = values.hidden ? 1 : 0;
        break;
    case listrules::kActionOwner:
        // For anyone but the administrator the new owner is dropped silently, and the copy then
        // compares as unchanged.
        if (administrator) entry.header.owner = values.owner;
        break;
    default:
        break;
    }
}

// What the register's entry rows stand for: a transaction, or an occurrence's schedule.
constexpr listrules::TListTarget kEntryTarget{0, tavix::kTableTransactions, tavix::kTypeTransaction};
constexpr listrules::TListTarget kScheduleTarget{0, tavix::kTableGeneral, tavix::kTypeScheduledTransaction};

QString Tr(std::uint32_t id, std::u16string_view fallback) {
    return QString::fromStdU16String(Translate(id, fallback));
}

} // namespace

// The data base pointer, the services and the first account are held by reference, so their
// variables must outlive this object. The callback must not be empty, because it is called without
// a test.
TRegisterCommands::TRegisterCommands(QWidget& owner, TVirtualDrawTree& tree, const TTransactionRows& rows,
                                     TDataBase* const& db, const TRegisterServices& services,
                                     const std::uint64_t& firstAccountId, std::function<void()> changed)
    : owner_(owner), tree_(tree), rows_(rows), db_(db), services_(services), firstAccountId_(firstAccountId),
      changed_(std::move(changed)) {}

// A result of 0 from the editor means there is nothing new to show, so the register is filled
// again only for another value.
void TRegisterCommands::RunEditor(const TRegisterNewEntry& entry) {
    if (services_.entryEditor && services_.entryEditor(&owner_, entry) != 0) changed_();
}

// ---- Add, copy and edit ----

tavix::ADate TRegisterCommands::NewEntryDate() const {
    // A register narrowed to one day offers that day. Otherwise the day of the last entry is
    // offered, where a stored 0 stands for none and gives today: a range from the 1st to the 31st
    // with 0 stored opens the editor on today's date.
    if (rows_.DateFrom == rows_.DateTo) return rows_.DateFrom;
    const DayCount stored = GetSettings()->LastEntryDate;
    return stored != 0 ? tavix::MakeDate(stored) : tavix::ADate::Today();
}

// The climb starts at the node itself, so a section row counts as being under itself.
bool TRegisterCommands::IsUnder(const TVTNode* node, const TVTNode* section) const {
    if (section == nullptr) return false;
    for (const TVTNode* up = node; up != nullptr; up = up->Parent)
        if (up == section) return true;
    return false;
}

void TRegisterCommands::Add() {
    const TVTNodeTree& nodes = tree_.Nodes();
    const TVTNode* focused = nodes.Focused();
    // A total row offers no defaults to copy, so it ends in a blank entry. A selected entry row
    // does too: Add doesn't duplicate an entry, that is left to Copy.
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
    // In a register of schedules the new entry is a schedule as well. It starts as an expense out
    // of the register's first account.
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
    // The type is tested before the cast below, since the lookup returns only the base type. An
    // entry that belongs to no split gives 0 through its own splitId.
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
    // With 0 here the request is for a new split, so the command works whatever is selected.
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
    // This default stays unless a date row replaces it below; the copy of an entry therefore gets
    // the date for new entries and not the one of its source.
    entry.date = NewEntryDate();
    switch (row.Kind) {
    case kRowEntry:
        entry.scheduled = row.OwnerFlag;
        // On an occurrence row the schedule to copy is named by OwnerId; Key names the entry only
        // on a plain row.
        entry.sourceId = row.OwnerFlag ? row.OwnerId : row.Key.get();
        break;
    case kRowGroup:
        // The section above the group decides which side the first account takes. A category group
        // below the expenses gives the first account as withdraw account and its own key as
        // category; the same group below the income gives it as target account.
        if (rows_.Content.IncomeExpenseSections && IsUnder(focused, rows_.ExpensesNode))
            entry.withdrawAccount = firstAccountId_;
        if (rows_.Content.IncomeExpenseSections && IsUnder(focused, rows_.IncomeNode))
            entry.targetAccount = firstAccountId_;
        // Just the focused group's own reference is taken over; the groups above it add none.
        if (row.GroupType == kGroupCategory)
            entry.category = row.Key;
        else if (row.GroupType == kGroupFamilyMember)
            entry.familyMember = row.Key;
        else if (row.GroupType == kGroupPayee)
            entry.payee = row.Key;
        break;
    case kRowSection:
        // A date row keeps its day count in Order, so a copy made from it falls on that day.
        if (row.GroupType == kGroupDate) entry.date = tavix::MakeDate(row.Order);
        if (row.GroupType == kGroupExpenses) entry.withdrawAccount = firstAccountId_;
        if (row.GroupType == kGroupIncome) entry.targetAccount = firstAccountId_;
        break;
    default:
        // Other kinds of row, split rows among them, have nothing to copy and open no editor.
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
    // Editing an occurrence opens its schedule, so the change concerns the schedule and not this
    // one day.
    entry.scheduled = focused->Row.OwnerFlag;
    entry.sourceId = focused->Row.OwnerFlag ? focused->Row.OwnerId : focused->Row.Key.get();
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
    // A result of 0 means nothing was applied. The warning comes first, and the register is filled
    // again in either case.
    if (db_->ApplyScheduledTransaction(focused->Row.OwnerId) == 0)
        ShowWarningBox(&owner_,
                       Tr(23090, u"The scheduled transaction was not applied: you may not change it, "
                                 u"or none of its accounts exists."));
    changed_();
}

bool TRegisterCommands::IsEntryLocked(const tavix::TTransaction& entry) const {
    // One locked side is enough: a transfer from an open account into a read-only one stays as it
    // is.
    return db_->IsAccountReadOnly(entry.sourceAccount) || db_->IsAccountReadOnly(entry.targetAccount) ||
           db_->IsAccountHidden(entry.sourceAccount) || db_->IsAccountHidden(entry.targetAccount);
}

std::vector<listrules::TListTarget> TRegisterCommands::SelectedEntries() const {
    return SelectedListTargets(tree_.Nodes().Root(), kEntryTarget, kScheduleTarget);
}

int TRegisterCommands::ChangeSelected(const std::vector<listrules::TListTarget>& targets,
                                      const std::function<void(tavix::TTransaction&)>& change) {
    TDataBase& db = *db_;
    return listrules::ChangeEntries<tavix::TTransaction>(
        db, targets, [this](const tavix::TTransaction& entry) { return IsEntryLocked(entry); }, change,
        [&db](const tavix::TTransaction& before, const tavix::TTransaction& after) {
            // The same comparison serves the parts of a split in ApplyActionToSplit, so both ways
            // agree on what counts as a change.
            return SameChangeableFields(db, before, after);
        });
}

std::uint64_t TRegisterCommands::Delete() {
    if (db_ == nullptr || tree_.Nodes().SelectedCount() == 0) return 0;
    // The row to go to is looked up while the selection still shows what is about to be deleted.
    const TVTNode* next = EntryRowAfterSelection(tree_.Nodes(), true);
    const int deleted = listrules::DeleteEntries<tavix::TTransaction>(
        *db_, SelectedEntries(), [this](const tavix::TTransaction& entry) { return IsEntryLocked(entry); });
    // The key is read before `changed_`, which has the rows built anew and may leave `next`
    // pointing at a row that is gone. The caller gets a key and not a node, because a key can be
    // found again in the new rows.
    const std::uint64_t key = KeyAfterDelete(tree_.Nodes(), next, deleted != 0, true);
    changed_();
    return key;
}

bool TRegisterCommands::AnySelectedDeletable() const {
    if (db_ == nullptr) return false;
    const auto locked = [this](const tavix::TTransaction& entry) { return IsEntryLocked(entry); };
    // The selection itself, not a walk of every row: asked at each move of the keys.
    const auto& selected = tree_.Nodes().SelectedNodes();
    return std::any_of(selected.begin(), selected.end(), [&](const TVTNode* node) {
        // Uses the same targets and the same lock as Delete, so the answer matches what Delete
        // would do. The search stops at the first row that passes.
        return node->Row.Kind == kRowEntry &&
               listrules::MayDeleteTarget<tavix::TTransaction>(
                   *db_, ListTargetOf(node->Row, kEntryTarget, kScheduleTarget), locked);
    });
}

bool TRegisterCommands::AnySelectedChangeable() const {
    if (db_ == nullptr) return false;
    const auto& selected = tree_.Nodes().SelectedNodes();
    // Split rows need their own test, because the deletion check accepts entry rows only. A
    // selected split may thus be changeable while nothing in the selection can be deleted.
    return AnySelectedDeletable() || std::any_of(selected.begin(), selected.end(), [&](const TVTNode* node) {
               return node->Row.Kind == kRowSplit && db_->MayChangeSplit(node->Row.Key);
           });
}

// ---- Bulk actions ----

void TRegisterCommands::ApplyActionToSplit(int code, const listrules::TActionValues& values,
                                           std::uint64_t splitId) {
    // A change of the whole split needs every part: a split with one part the user may not change
    // is left alone.
    if (!db_->MayChangeSplit(splitId)) return;
    const tavix::TBaseEntry* stored = db_->FindEntry(splitId, tavix::kTableGeneral);
    if (stored == nullptr || stored->header.typeCode != tavix::kTypeSplit) return;
    tavix::TSplit before = static_cast<const tavix::TSplit&>(*stored);
    // The texts are read before the second copy is made, so both copies start from the same ones
    // and a difference can come only from the action.
    before.GetStrings(*db_);
    tavix::TSplit split = before;
    ApplySharedAction(code, values, db_->currentUser == 0, split);
    // The header is brought to its stored form before the comparison, so an access change that the
    // store wouldn't keep doesn't count as one.
    split.header = listrules::HeaderAsStored(db_->currentUser, before.header, split.header);
    const bool changed = split.favourite != before.favourite || split.status != before.status ||
                         split.description != before.description || split.comment != before.comment ||
                         split.customText1 != before.customText1 || split.customText2 != before.customText2 ||
                         !SameHeaderAccess(split.header, before.header);
    if (changed) {
        auto copy = std::make_unique<tavix::TSplit>(split);
        // The copy is stored without its parts; those are entries of their own and are stored one
        // by one below.
        copy->parts.clear();
        // The split and every part passed the rights check before any action was applied.
        (void)db_->StoreEntry(copy);
    }
    // Doesn't depend on `changed`: when the split already has the chosen status, parts that differ
    // from it still have to take it.
    if (!ChangesWholeSplit(code)) return;
    // The parts keep their ids: each takes the split's status and access where it differs.
    std::vector<tavix::TBaseEntry*> listed;
    db_->ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, listed);
    // The ids are gathered before the first part is stored, so none of the listed pointers is used
    // after the store has changed.
    std::vector<std::uint64_t> partIds;
    for (const tavix::TBaseEntry* entry : listed)
        if (static_cast<const tavix::TTransaction*>(entry)->splitId == splitId)
            partIds.push_back(entry->header.id);
    for (std::uint64_t id : partIds) {
        const std::unique_ptr<tavix::TTransaction> part = WorkingCopy(*db_, id, false);
        if (!part) continue;
        // `part` stays untouched as the state to compare with; only the clone is changed, and it
        // is stored only if it differs.
        std::unique_ptr<tavix::TBaseEntry> copy = part->Clone();
        auto& working = static_cast<tavix::TTransaction&>(*copy);
        working.status = split.status;
        working.SetAccess(split.header.readOnly, split.header.hidden, split.header.owner);
        if (!SameChangeableFields(*db_, *part, working)) (void)db_->StoreEntry(copy);
    }
}

void TRegisterCommands::ApplyBatchAction(int code, const TFrameActions& choices) {
    // The undo scope ends with this block, before the register is filled again.
    if (db_ != nullptr) {
        const listrules::TActionValues values = choices.ChosenValues();
        const bool administrator = db_->currentUser == 0;
        // The splits and the single entries of one action are one undo step.
        tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
        std::vector<TVTNode*> selected;
        CollectSelectedNodes(tree_.Nodes().Root(), selected);
        // Holds the ids of the splits already treated; insert reports true only the first time.
        // Say split 7 and two of its parts are selected for a status change: the split row enters
        // 7 and changes the whole split, then both parts find 7 present and are passed over.
        std::unordered_set<std::uint64_t> splits;
        for (const TVTNode* node : selected)
            if (node->Row.Kind == kRowSplit && splits.insert(node->Row.Key).second)
                ApplyActionToSplit(code, values, node->Row.Key);
        // A part of a split takes a change of the whole split with its split.
        std::vector<listrules::TListTarget> entries;
        for (const listrules::TListTarget& target : SelectedEntries()) {
            if (ChangesWholeSplit(code) && target.typeCode == tavix::kTypeTransaction) {
                // A target carries only id, table and type, so the stored entry has to be read to
                // learn its split.
                const std::unique_ptr<tavix::TTransaction> stored = WorkingCopy(*db_, target.id, false);
                if (stored && stored->splitId != 0) {
                    if (splits.insert(stored->splitId).second)
                        ApplyActionToSplit(code, values, stored->splitId);
                    // Skipped even if the split could not be changed: a part never takes a new
                    // status or access on its own here.
                    continue;
                }
            }
            entries.push_back(target);
        }
        (void)ChangeSelected(entries, [&](tavix::TTransaction& entry) {
            // The common rule gets the code first; only a code it doesn't take goes on to the
            // fields shared with splits.
            if (!listrules::ApplyCommonAction(code, values, entry, administrator))
                ApplySharedAction(code, values, administrator, entry);
        });
    }
    changed_();
    tree_.setFocus();
}
