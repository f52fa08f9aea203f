// The editor's three operations: a new entry, a stored one changed, a copy. Each shows the form
// once and, on OK, adds or replaces one entry in one undo step; what cannot be done is told.

#include "UnitEditEvent.h"

#include "CollapsiblePanel.h"
#include "DataBase.h"
#include "DialogService.h"
#include "FrameAccessRestrictions.h"
#include "Settingsstorage.h"
#include "StoredEntryEditing.h"
#include "UndoStepScope.h"

#include <QDateEdit>
#include <QLabel>

namespace {

QString Vanished() {
    return QStringLiteral("The event no longer exists; it may have been deleted meanwhile.");
}

} // namespace

std::uint64_t TFormEditEvent::AddNew(bool asSchedule) {
    GetSettings()->LastEntryDate = event_.date.count;
    tavix::UndoStepScope step(*db_, tavix::kUndoAdd);
    std::uint64_t added = 0;
    if (asSchedule) {
        schedule_.CopyDataFrom(event_);
        added = db_->AddScheduledEvent(schedule_);
    } else {
        added = db_->AddEvent(event_);
    }
    // What the data base refused is not there: the user must not believe it was entered.
    if (added == 0) ShowErrorBox(this, QStringLiteral("The event could not be added to the data base."));
    return added;
}

std::uint64_t TFormEditEvent::ExecuteNew(bool scheduled, tavix::ADate date) {
    scheduledMode_ = scheduled;
    Localize();
    event_.SetAccess(0, 0, db_->currentUser);
    event_.date = event_.secondDate = date;
    LoadFromEvent();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    StoreToEvent();
    return AddNew(scheduledMode_ || schedule_.recurrence.kind != tavix::TRecurrence::kNotSet);
}

std::uint64_t TFormEditEvent::ExecuteEdit(bool scheduled, std::uint64_t id) {
    scheduledMode_ = scheduled;
    Localize();
    if (!scheduled) SchedulePanel->hide();
    if (!LoadStored(scheduled, id)) return 0;
    const tavix::ADate openedStart = schedule_.recurrence.startDate;
    if (scheduled) {
        LbDate->hide();
        EdDate->hide();
    }
    LoadFromEvent();
    if (IsEntryLocked()) FrameAccessRestrictions1->Lock();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    StoreToEvent();
    GetSettings()->LastEntryDate = event_.date.count;
    const int table = scheduled ? tavix::kTableGeneral : tavix::kTableEvents;
    if (db_->FindEntry(id, table) == nullptr) {
        ShowWarningBox(this, Vanished());
        return 0;
    }
    if (scheduled) {
        schedule_.CopyDataFrom(event_);
        StoredEntryEditing::KeepMovedStart(*db_, openedStart, schedule_);
    }
    const bool stored = scheduled ? StoredEntryEditing::StoreEdited(*db_, schedule_)
                                  : StoredEntryEditing::StoreEdited(*db_, event_);
    if (!stored) {
        ShowErrorBox(this,
                     QStringLiteral("The change could not be stored: the event may not be changed by the "
                                    "current user."));
        return 0;
    }
    return id;
}

std::uint64_t TFormEditEvent::ExecuteCopy(const TEventCopy& copy) {
    const bool scheduled = copy.scheduled;
    const std::uint64_t id = copy.sourceId;
    Localize();
    scheduledMode_ = false;
    if (id != 0) {
        if (!LoadStored(scheduled, id)) return 0;
        if (scheduled) {
            event_.scheduleId = 0;
            // A copy starts as a plain event; the copied days apply once the user picks a kind.
            schedule_.recurrence.kind = tavix::TRecurrence::kNotSet;
        }
        // The copy's texts become text records of its own.
        event_.titleTextId = event_.commentTextId = event_.attachedFilesTextId = 0;
        // The copy is the user's new event: a tag hidden from him would go on it unseen, and he
        // could not take it off.
        std::erase_if(event_.tags, [this](std::uint64_t tag) { return db_->IsCategoryHidden(tag); });
    } else {
        event_.category = copy.category;
        event_.familyMember = copy.familyMember;
        event_.payee = copy.payee;
        event_.project = copy.project;
    }
    event_.date = event_.secondDate = copy.date;
    event_.SetAccess(0, 0, db_->currentUser);
    // A copy is a new entry: without the source's id nothing can replace the source.
    event_.header.id = 0;
    schedule_.header.id = 0;
    LoadFromEvent();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    StoreToEvent();
    return AddNew(schedule_.recurrence.kind != tavix::TRecurrence::kNotSet);
}

bool TFormEditEvent::LoadStored(bool scheduled, std::uint64_t id) {
    const bool found = scheduled ? StoredEntryEditing::Find(*db_, id, schedule_)
                                 : StoredEntryEditing::Find(*db_, id, event_);
    if (!found) {
        ShowWarningBox(this, Vanished());
        return false;
    }
    if (scheduled) tavix::TEvent::CopyDataTo(schedule_, event_);
    return true;
}
