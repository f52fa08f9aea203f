/*
 * Joins an events tool bar and an events list into one panel and passes activation, commands,
 * texts and messages on to both. The list is optional and not owned, so its uses are guarded by a
 * null test, and SetEventsList can exchange it while the panel is attached. Activate sets the
 * bar's period before Reload reads the bar and fills the list.
 */
#include "UnitEventsView.h"

#include "DataBase.h"
#include "EventsList.h"
#include "EventsListHost.h"
#include "UnitDateFrame.h"
#include "UnitEventsFilters.h"

#include <QAction>
#include <QFrame>

TEventsViewFrame::TEventsViewFrame(QWidget* parent, const EventsListMaker& makeList)
    : TPanelBase(parent, "EventsViewFrame1", "EventsView") {
    TakeHostSection();
    const TEventsPlace place = LayOutEventsPlace(*this);
    EventsFilterFrame1 = place.filters;
    EventsFrame1 = place.host;
    EventsFilterFrame1->EnableListCommands(false);
    SetEventsList(MakeEventsList(makeList, EventsFrame1));
}

TEventsViewFrame::~TEventsViewFrame() {
    // The events list is not ours and may be gone already.
    eventsList_ = nullptr;
    DetachChildren();
}

void TEventsViewFrame::SetEventsList(IEventsList* list) {
    // The old list was initialised only if the panel is attached, so only then is it detached.
    if (eventsList_ != nullptr && attached_) eventsList_->Detach();
    eventsList_ = list;
    if (eventsList_ != nullptr) eventsList_->SetCommandsChanged(CommandsChangedHandler());
    EventsFilterFrame1->EnableListCommands(eventsList_ != nullptr);
    // On a panel not yet attached this step is left to AttachChildren, so that the list is
    // initialised once it has a host to report to.
    if (eventsList_ != nullptr && attached_) eventsList_->Initialize(Handle(), section_, {});
}

void TEventsViewFrame::AttachChildren() {
    EventsFilterFrame1->Attach(Handle(), section_);
    if (eventsList_ != nullptr) eventsList_->Initialize(Handle(), section_, {});
}

void TEventsViewFrame::DetachChildren() {
    EventsFilterFrame1->Detach();
    if (eventsList_ != nullptr) eventsList_->Detach();
}

void TEventsViewFrame::Attached() {
    // The main window localises its panels before it first shows them; the children attached
    // since then take their texts here.
    Localize();
}

void TEventsViewFrame::Localize() {
    EventsFilterFrame1->Localize();
    if (eventsList_ != nullptr) eventsList_->Localize();
}

void TEventsViewFrame::Activate() {
    // Without an open data base the period, the list and the focus stay as they are.
    if (!BindToOpenDataBase()) return;
    EventsFilterFrame1->Activate();
    Reload();
    if (eventsList_ != nullptr) eventsList_->FocusList();
}

void TEventsViewFrame::ExecuteCommand(int code) {
    if (eventsList_ != nullptr) eventsList_->ExecuteCommand(code);
    EventsFilterFrame1->ExecuteCommand(code);
}

bool TEventsViewFrame::CommandAvailable(int code) const {
    // Without the events list only the period moves; Add, Copy, Edit and Delete as its rows allow.
    if (code >= static_cast<int>(PanelCommand::Add) && code <= static_cast<int>(PanelCommand::Delete))
        return eventsList_ != nullptr && eventsList_->CommandAvailable(code);
    // With no list, PreviousInterval gives true and Search gives false; with a list, codes outside
    // Add to Delete give true.
    return eventsList_ != nullptr || code == static_cast<int>(PanelCommand::PreviousInterval) ||
           code == static_cast<int>(PanelCommand::NextInterval);
}

std::int64_t TEventsViewFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    HandleEventsListMessage(eventsList_, Handle(), message, lParam, [this] { Reload(); });
    return 0;
}

void TEventsViewFrame::Reload() {
    // A Rebuild message can arrive while the panel is detached or its data base closed, and is
    // then ignored.
    if (!attached_ || db_ == nullptr || !db_->IsOpen() || eventsList_ == nullptr) return;
    ShowChosenEvents(*eventsList_, *EventsFilterFrame1);
}

void TEventsViewFrame::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    if (eventsList_ != nullptr) eventsList_->PrintList(page, y, unit);
}
