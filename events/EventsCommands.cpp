// The events list's commands that change the data base: Add, Copy and Edit through the editor,
// Delete, "Apply now", the bulk actions of the actions panel and drops of dragged rows. Each change
// is one undo step; afterwards the host is told to fill the list again, since the list never
// changes its rows itself.

#include "UnitEventsFrame.h"

#include "DataBase.h"
#include "DialogService.h"
#include "EventChanges.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "StoredEntryEditing.h"
#include "UndoStepScope.h"
#include "UnitEditEvent.h"
#include "UnitFrameActions.h"

#include <unordered_set>

using namespace VTUtils;

namespace {

// A stored copy of the entry or its scheduled kind with its texts and tags, or null when the id
// names no entry of that kind.
std::unique_ptr<tavix::TEvent> WorkingCopy(TDataBase& db, std::uint64_t id, bool scheduled) {
    return StoredEntryEditing::Clone<tavix::TEvent>(
        db, id, scheduled ? tavix::kTableGeneral : tavix::kTableEvents,
        scheduled ? tavix::kTypeScheduledEvent : tavix::kTypeEvent);
}

} // namespace

void TEventsFrame::ExecuteCommand(int code) {
    (void)buttons_.Run(code);
}

std::uint64_t TEventsFrame::RunEditor(const std::function<std::uint64_t(TFormEditEvent&)>& run) {
    if (!initialized_ || db_ == nullptr) return 0;
    TFormEditEvent editor(this);
    const std::uint64_t id = run(editor);
    if (id != 0) {
        // The keyboard goes on from the entry just saved, once the host has filled the list again.
        pendingSelection_ = id;
        PostRefresh();
    }
    return id;
}

void TEventsFrame::BtMenuAddClick() {
    const bool scheduled = rows_.ScheduledList;
    const tavix::ADate date = NewEntryDate();
    RunEditor([scheduled, date](TFormEditEvent& editor) { return editor.ExecuteNew(scheduled, date); });
}

void TEventsFrame::BtMenuCopyClick() {
    const TVTNodeTree& nodes = EventsTree->Nodes();
    const TVTNode* focused = nodes.Focused();
    if (nodes.SelectedCount() != 1 || focused == nullptr) return;
    const VTRow& row = focused->Row;
    const tavix::ADate date = NewEntryDate();
    switch (row.Kind) {
    case kRowEntry: {
        const bool scheduled = row.OwnerFlag;
        const std::uint64_t id = scheduled ? row.OwnerId : row.Key;
        RunEditor(
            [=](TFormEditEvent& editor) { return editor.ExecuteCopy(scheduled, id, date, 0, 0, 0, 0); });
        break;
    }
    case kRowGroup: {
        // The new entry starts in the group it was asked for on.
        std::uint64_t references[4] = {};
        const int index = row.GroupType - kGroupCategory;
        if (index >= 0 && index < 4) references[index] = row.Key;
        RunEditor([=](TFormEditEvent& editor) {
            return editor.ExecuteCopy(false, 0, date, references[0], references[1], references[2],
                                      references[3]);
        });
        break;
    }
    case kRowSection:
        RunEditor([date](TFormEditEvent& editor) { return editor.ExecuteNew(false, date); });
        break;
    default:
        break;
    }
}

void TEventsFrame::BtMenuEditClick() {
    const TVTNodeTree& nodes = EventsTree->Nodes();
    const TVTNode* focused = nodes.Focused();
    if (nodes.SelectedCount() != 1 || focused == nullptr || focused->Row.Kind != kRowEntry) return;
    // An occurrence stands for its scheduled event, which is what is edited.
    const bool scheduled = focused->Row.OwnerFlag;
    const std::uint64_t id = scheduled ? focused->Row.OwnerId : focused->Row.Key;
    RunEditor([=](TFormEditEvent& editor) { return editor.ExecuteEdit(scheduled, id); });
}

bool TEventsFrame::IsEventLocked(const tavix::TEvent& event) const {
    return db_->IsHiddenForCurrentUser(event.header) || db_->IsReadOnlyForCurrentUser(event.header) ||
           db_->IsEntryReadOnly(event);
}

void TEventsFrame::BtMenuDeleteClick() {
    TVTNodeTree& nodes = EventsTree->Nodes();
    if (!initialized_ || db_ == nullptr || nodes.SelectedCount() == 0) return;
    std::vector<TVTNode*> selected;
    CollectSelectedNodes(nodes.Root(), selected);
    {
        tavix::UndoStepScope step(*db_, tavix::kUndoDelete);
        for (const TVTNode* node : selected) {
            const VTRow& row = node->Row;
            if (row.Kind != kRowEntry) continue;
            // An occurrence deletes its whole scheduled event.
            const bool scheduled = row.OwnerFlag;
            const std::uint64_t id = scheduled ? row.OwnerId : row.Key;
            // An entry already gone (a second occurrence of one schedule) has nothing to check.
            const std::unique_ptr<tavix::TEvent> stored = WorkingCopy(*db_, id, scheduled);
            if (!stored || IsEventLocked(*stored)) continue;
            // The rights were checked above, so the store refuses nothing here.
            (void)db_->DeleteEntry(scheduled ? tavix::kTableGeneral : tavix::kTableEvents, id, true);
        }
    }
    PostRefresh();
}

void TEventsFrame::BtApplyClick() {
    const TVTNodeTree& nodes = EventsTree->Nodes();
    const TVTNode* focused = nodes.Focused();
    if (!initialized_ || db_ == nullptr || nodes.SelectedCount() != 1 || focused == nullptr ||
        focused->Row.Kind != kRowEntry || !focused->Row.OwnerFlag)
        return;
    if (db_->ApplyScheduledEvent(focused->Row.OwnerId) == 0)
        ShowWarningBox(this,
                       QStringLiteral("The scheduled event was not applied: you may not change it, or it "
                                      "has no occurrence left."));
    PostRefresh();
}

void TEventsFrame::StoreIfChanged(const tavix::TEvent& stored, const tavix::TEvent& working) {
    if (!EventChanged(stored, working, db_->currentUser)) return;
    std::unique_ptr<tavix::TBaseEntry> copy = working.Clone();
    // Refused writes (an entry of another user) leave the entry as it was.
    (void)db_->StoreEntry(copy);
}

// ---- Bulk actions ----

void TEventsFrame::ApplyAction(int code) {
    if (initialized_ && db_ != nullptr) {
        const TFrameActions& panel = *FrameActions1;
        TEventAction action;
        action.code = code;
        switch (code) {
        case TFrameActions::kCategory:
            action.id = panel.ChosenCategoryId;
            break;
        case TFrameActions::kFamilyMember:
            action.id = panel.ChosenFamilyMemberId;
            break;
        case TFrameActions::kPayee:
            action.id = panel.ChosenPayeeId;
            break;
        case TFrameActions::kProject:
            action.id = panel.ChosenProjectId;
            break;
        case TFrameActions::kOwner:
            action.id = panel.ChosenOwnerId;
            break;
        case TFrameActions::kTags:
            action.tagIds = panel.ChosenTagIds;
            break;
        case TFrameActions::kRenameDescription:
        case TFrameActions::kRenameComment:
            action.text = panel.ChosenText;
            break;
        case TFrameActions::kReadOnly:
            action.flag = panel.ChosenReadOnly;
            break;
        case TFrameActions::kHidden:
            action.flag = panel.ChosenHidden;
            break;
        case TFrameActions::kPriority:
            action.value = panel.GetPriority();
            break;
        case TFrameActions::kEventStatus:
            action.value = panel.EventStatus();
            break;
        default:
            break;
        }
        std::vector<TVTNode*> selected;
        CollectSelectedNodes(EventsTree->Nodes().Root(), selected);
        tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
        std::unordered_set<std::uint64_t> schedules;
        for (const TVTNode* node : selected) {
            const VTRow& row = node->Row;
            if (row.Kind != kRowEntry) continue;
            const bool scheduled = row.OwnerFlag;
            const std::uint64_t id = scheduled ? row.OwnerId : row.Key;
            // The occurrences of one scheduled event stand for one entry.
            if (scheduled && !schedules.insert(id).second) continue;
            const std::unique_ptr<tavix::TEvent> stored = WorkingCopy(*db_, id, scheduled);
            if (!stored || IsEventLocked(*stored)) continue;
            std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
            auto& working = static_cast<tavix::TEvent&>(*copy);
            ApplyEventAction(action, working, db_->currentUser);
            // A new reference must not be a read-only category of another owner.
            if (db_->IsEntryReadOnly(working)) continue;
            StoreIfChanged(*stored, working);
        }
    }
    PostRefresh();
    EventsTree->setFocus();
}

// ---- Drag and drop ----

bool TEventsFrame::DragAllowed() const {
    return AnyEntrySelected(EventsTree->Nodes());
}

void TEventsFrame::DropOnNode(TVTNode* target) {
    TVTNodeTree& nodes = EventsTree->Nodes();
    if (!initialized_ || db_ == nullptr) return;
    const TEventDrop drop = ResolveEventDrop(target, rows_.Grouping);
    if (!drop.valid) return;
    {
        tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
        std::vector<TVTNode*> selected;
        CollectSelectedNodes(nodes.Root(), selected);
        for (const TVTNode* node : selected) {
            const VTRow& row = node->Row;
            if (row.Kind != kRowEntry) continue;
            const bool scheduled = row.OwnerFlag;
            const std::unique_ptr<tavix::TEvent> stored =
                WorkingCopy(*db_, scheduled ? row.OwnerId : row.Key, scheduled);
            // A schedule the user may not change keeps its occurrences where they are.
            if (!stored || IsEventLocked(*stored)) continue;
            std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
            auto& working = static_cast<tavix::TEvent&>(*copy);
            ApplyEventDrop(drop, working, scheduled);
            if (db_->IsEntryReadOnly(working)) continue;
            StoreIfChanged(*stored, working);
        }
    }
    nodes.SetExpanded(target, true);
    EventsTree->ApplyExpansion();
    PostRefresh();
}
