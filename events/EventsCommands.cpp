// The events list's commands that change the data base: Add, Copy and Edit through the editor,
// Delete, "Apply now", the bulk actions of the actions panel and drops of dragged rows. Each change
// is one undo step; afterwards the host is told to fill the list again, since the list never
// changes its rows itself.

#include "UnitEventsFrame.h"

#include "DataBase.h"
#include "DialogService.h"
#include "EventChanges.h"
#include "ListEntryRules.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "StoredEntryEditing.h"
#include "UnitEditEvent.h"
#include "UnitFrameActions.h"

#include <algorithm>
#include <utility>

using namespace VTUtils;

void TEventsFrame::ExecuteCommand(int code) {
    (void)buttons_.Run(code);
}

bool TEventsFrame::CommandAvailable(int code) const {
    return buttons_.Available(code);
}

void TEventsFrame::SetCommandsChanged(std::function<void()> changed) {
    commandsChanged_ = std::move(changed);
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
        const std::uint64_t id = scheduled ? row.OwnerId : row.Key.get();
        RunEditor([=](TFormEditEvent& editor) {
            return editor.ExecuteCopy({.scheduled = scheduled, .sourceId = id, .date = date});
        });
        break;
    }
    case kRowGroup: {
        // The new entry starts in the group it was asked for on.
        TEventCopy copy{.date = date};
        std::uint64_t* references[4] = {&copy.category, &copy.familyMember, &copy.payee, &copy.project};
        const int index = row.GroupType - kGroupCategory;
        if (index >= 0 && index < 4) *references[index] = row.Key;
        RunEditor([copy](TFormEditEvent& editor) { return editor.ExecuteCopy(copy); });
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
    const std::uint64_t id = scheduled ? focused->Row.OwnerId : focused->Row.Key.get();
    RunEditor([=](TFormEditEvent& editor) { return editor.ExecuteEdit(scheduled, id); });
}

std::vector<listrules::TListTarget> TEventsFrame::SelectedEvents() {
    // An occurrence stands for its scheduled event.
    return SelectedListTargets(EventsTree->Nodes().Root(), {0, tavix::kTableEvents, tavix::kTypeEvent},
                               {0, tavix::kTableGeneral, tavix::kTypeScheduledEvent});
}

bool TEventsFrame::AnySelectedEventChangeable() {
    if (!initialized_ || db_ == nullptr) return false;
    const std::vector<listrules::TListTarget> targets = SelectedEvents();
    return std::any_of(targets.begin(), targets.end(), [this](const listrules::TListTarget& target) {
        const tavix::TBaseEntry* stored = db_->FindEntry(target.id, target.table);
        return stored != nullptr && stored->header.typeCode == target.typeCode &&
               listrules::MayChangeEntry(*db_, static_cast<const tavix::TEvent&>(*stored));
    });
}

void TEventsFrame::BtMenuDeleteClick() {
    if (!initialized_ || db_ == nullptr || EventsTree->Nodes().SelectedCount() == 0) return;
    // The refill puts the keys on the row after the deleted ones, or keeps them where they were
    // when none could go.
    const TVTNode* next = EntryRowAfterSelection(EventsTree->Nodes());
    const int deleted =
        listrules::DeleteEntries<tavix::TEvent>(*db_, SelectedEvents(), listrules::kNoOwnLock);
    if (const std::uint64_t key = KeyAfterDelete(EventsTree->Nodes(), next, deleted != 0); key != 0)
        pendingSelection_ = key;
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

// ---- Bulk actions ----

void TEventsFrame::ApplyAction(int code) {
    if (initialized_ && db_ != nullptr) {
        const listrules::TActionValues values = FrameActions1->ChosenValues();
        const std::uint64_t user = db_->currentUser;
        (void)listrules::ChangeEntries<tavix::TEvent>(
            *db_, SelectedEvents(), listrules::kNoOwnLock,
            [&](tavix::TEvent& event) { ApplyEventAction(code, values, event, user); },
            [user](const tavix::TEvent& stored, const tavix::TEvent& working) {
                return !EventChanged(stored, working, user);
            });
    }
    PostRefresh();
    EventsTree->setFocus();
}

// ---- Drag and drop ----

bool TEventsFrame::DragAllowed() const {
    return AnyEntrySelected(EventsTree->Nodes());
}

bool TEventsFrame::DropAllowed(const TVTNode* target) const {
    if (db_ == nullptr) return true;
    const TEventDrop drop = ResolveEventDrop(target, rows_.Grouping);
    for (std::size_t index = 0; index < drop.reference.size(); ++index)
        if (drop.valid && drop.setReference[index] && drop.reference[index] != 0 &&
            db_->IsCategoryReadOnly(drop.reference[index]))
            return false;
    return true;
}

void TEventsFrame::DropOnNode(TVTNode* target) {
    TVTNodeTree& nodes = EventsTree->Nodes();
    if (!initialized_ || db_ == nullptr) return;
    const TEventDrop drop = ResolveEventDrop(target, rows_.Grouping);
    if (!drop.valid) return;
    const std::uint64_t user = db_->currentUser;
    // A schedule the user may not change keeps its occurrences where they are.
    (void)listrules::ChangeEntries<tavix::TEvent>(
        *db_, SelectedEvents(), listrules::kNoOwnLock,
        [&drop](tavix::TEvent& event) {
            ApplyEventDrop(drop, event, event.header.typeCode == tavix::kTypeScheduledEvent);
        },
        [user](const tavix::TEvent& stored, const tavix::TEvent& working) {
            return !EventChanged(stored, working, user);
        });
    nodes.SetExpanded(target, true);
    EventsTree->ApplyExpansion();
    PostRefresh();
}
