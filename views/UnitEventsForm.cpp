/*
 * Shows a modal window that lists events either for a period or from a vector handed to it.
 * ShowPeriod and ShowEventList prepare the list and queue a Reload that runs once the modal loop
 * has started; handedList_ decides which source Reload uses. Later reloads come through
 * HandleMessage. Closing goes through done to FormClose, which sets closed_ for good, so one
 * window object serves one showing.
 */
#include "UnitEventsForm.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "EventsList.h"
#include "EventsListHost.h"
#include "PanelLayout.h"
#include "UnitDateFrame.h"
#include "UnitEventsFilters.h"

#include <QAction>
#include <QFrame>
#include <QLayout>
#include <QTimer>

using panellayout::AddWindowShortcut;

TFormEvents::TFormEvents(QWidget* owner, const EventsListMaker& makeList) : QDialog(owner) {
    setObjectName(QStringLiteral("FormEvents"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ApplyFormFontName(*this);
    receiver_ = panellayout::NewReceiver(this, &TFormEvents::HandleMessage);
    resize(974, 667);
    const TEventsPlace place = LayOutEventsPlace(*this);
    EventsFilterFrame1 = place.filters;
    EventsFrame1 = place.host;
    eventsList_ = MakeEventsList(makeList, EventsFrame1);

    ActionAdd =
        AddWindowShortcut(*this, "ActionAdd", QKeySequence(Qt::Key_Insert), [this] { ListCommand(1); });
    ActionCopy = AddWindowShortcut(*this, "ActionCopy", QKeySequence(Qt::CTRL | Qt::Key_C),
                                   [this] { ListCommand(2); });
    ActionEdit =
        AddWindowShortcut(*this, "ActionEdit", QKeySequence(Qt::Key_Return), [this] { ListCommand(3); });
    ActionDelete =
        AddWindowShortcut(*this, "ActionDelete", QKeySequence(Qt::Key_Delete), [this] { ListCommand(4); });
    ActionNext = AddWindowShortcut(*this, "ActionNext", QKeySequence(Qt::ALT | Qt::Key_Right), [this] {
        EventsFilterFrame1->ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    });
    ActionPrev = AddWindowShortcut(*this, "ActionPrev", QKeySequence(Qt::ALT | Qt::Key_Left), [this] {
        EventsFilterFrame1->ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    });
    ActionSearch = AddWindowShortcut(*this, "ActionSearch", QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        EventsFilterFrame1->ExecuteCommand(static_cast<int>(PanelCommand::Search));
    });
    // Sets the first state of the commands: without a list from makeList, the four editing actions
    // start disabled while the two period steps stay usable.
    EnableListCommands();
}

TFormEvents::~TFormEvents() {
    // The receiver goes first, so that no message reaches HandleMessage while the window is being
    // taken down.
    receiver_->Detach();
    EventsFilterFrame1->Detach();
    // After a normal close this is the second Detach the list gets, so an implementation has to
    // bear that. The list must also still exist here, or have been taken out with
    // SetEventsList(nullptr).
    if (eventsList_ != nullptr) eventsList_->Detach();
}

WindowHandle TFormEvents::Handle() {
    return receiver_->Handle();
}

void TFormEvents::SetEventsList(IEventsList* list) {
    eventsList_ = list;
    EnableListCommands();
}

void TFormEvents::EnableListCommands() {
    const bool listThere = eventsList_ != nullptr;
    for (QAction* action : {ActionAdd, ActionCopy, ActionEdit, ActionDelete})
        action->setEnabled(listThere);
    EventsFilterFrame1->EnableListCommands(listThere);
}

void TFormEvents::ListCommand(int code) {
    if (eventsList_ != nullptr) eventsList_->ExecuteCommand(code);
}

void TFormEvents::RestoreWindow() {
    ApplyFormFontSizeOf(*this);
    setWindowTitle(DirText(1110, u"Events and tasks"));
    RestoreDialogGeometry(*this, section_, QSize(900, 550));
}

int TFormEvents::ShowPeriod(tavix::ADate firstDay, tavix::ADate lastDay) {
    RestoreWindow();
    if (eventsList_ != nullptr) eventsList_->Initialize(Handle(), section_, {.showClose = true});
    // The bar gets a section of its own, "EventsForm_Settings", while the window geometry and the
    // list use "EventsForm".
    EventsFilterFrame1->Attach(Handle(), section_ + "_Settings");
    EventsFilterFrame1->Localize();
    if (eventsList_ != nullptr) eventsList_->Localize();
    EventsFilterFrame1->ActivateWithPeriod(firstDay, lastDay);
    // ExecModal blocks until the window closes, so the first load is queued before it and runs
    // inside its event loop.
    QTimer::singleShot(0, this, [this] { Reload(); });
    return Dialogs().ExecModal(*this);
}

int TFormEvents::ShowEventList(std::vector<tavix::TEvent> events) {
    RestoreWindow();
    // Nothing sets this back. It makes Reload take the handed events and skip the bar, which this
    // path never attaches.
    handedList_ = true;
    events_ = std::move(events);
    if (eventsList_ != nullptr) eventsList_->Initialize(Handle(), section_, {.showClose = true});
    // The period and filters of the tool bar mean nothing for a list handed in.
    EventsFilterFrame1->hide();
    // Without the tool bar the list keeps the margin it had below it.
    layout()->setContentsMargins(0, 8, 0, 8);
    if (eventsList_ != nullptr) eventsList_->Localize();
    QTimer::singleShot(0, this, [this] { Reload(); });
    return Dialogs().ExecModal(*this);
}

namespace {

// The handed events as the data base holds them now: a stored event read again with its texts,
// one deleted or hidden meanwhile left out; an occurrence stays while its schedule does.
void ReadHandedEventsAgain(std::vector<tavix::TEvent>& events) {
    TDataBase* db = GetDataBase();
    // Without a data base the handed events stay as they are.
    if (db == nullptr) return;
    std::vector<tavix::TEvent> current;
    current.reserve(events.size());
    for (const tavix::TEvent& event : events) {
        if (event.occurrence) {
            // An occurrence is kept as it was handed in; only its schedule is looked up, and that
            // entry must still be a scheduled event.
            const tavix::TBaseEntry* schedule = db->FindEntry(event.scheduleId, tavix::kTableGeneral);
            if (schedule != nullptr && schedule->header.typeCode == tavix::kTypeScheduledEvent)
                current.push_back(event);
            continue;
        }
        const tavix::TBaseEntry* stored = db->FindEntry(event.header.id, tavix::kTableEvents);
        // The type test also guards the cast below, which is valid only for an entry that really
        // is an event.
        if (stored == nullptr || stored->header.typeCode != tavix::kTypeEvent ||
            db->IsHiddenForCurrentUser(stored->header))
            continue;
        current.push_back(static_cast<const tavix::TEvent&>(*stored));
        current.back().GetStrings(*db);
    }
    // The caller passes its own events_, so an entry left out is gone for later reloads too: of
    // three events with one deleted, two remain from then on.
    events.swap(current);
}

} // namespace

std::int64_t TFormEvents::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    HandleEventsListMessage(eventsList_, Handle(), message, lParam, [this] { Reload(); });
    return 0;
}

void TFormEvents::Reload() {
    // A reload queued before the window closed may still arrive afterwards; by then the list has
    // been detached.
    if (closed_ || eventsList_ == nullptr) return;
    if (handedList_) {
        ReadHandedEventsAgain(events_);
        eventsList_->SetKindGrouping(false, false);
        eventsList_->SetGroupBy({});
        eventsList_->SetDayNodeOptions(false, false);
        eventsList_->ShowEventList(events_);
        return;
    }
    // The bar is attached by ShowPeriod alone, so a Reload before that has no period to show.
    if (!EventsFilterFrame1->IsAttached()) return;
    ShowChosenEvents(*eventsList_, *EventsFilterFrame1);
}

void TFormEvents::FormClose() {
    if (closed_) return;
    closed_ = true;
    StoreDialogGeometry(*this, section_);
    EventsFilterFrame1->Detach();
    if (eventsList_ != nullptr) eventsList_->Detach();
}

void TFormEvents::done(int result) {
    // In QDialog accept, reject and the close button all end in done, so geometry is stored and
    // the children detached here whichever way the window is closed.
    FormClose();
    QDialog::done(result);
}
