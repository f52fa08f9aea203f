/*
 * Shows either the register of scheduled transactions or the list of scheduled events under one
 * tool bar. The bar's buttons hold the choice; a rebuild message reaches HandleMessage, which
 * hands Reload on as the callback, and Reload swaps the two lists and passes the bar's settings to
 * the visible one. The events list comes from a maker or from SetEventsList and may be null, so
 * each use of it is guarded. Children are attached and detached together, and Reload does nothing
 * until the panel is attached and its data base open.
 */
#include "UnitSchedulerView.h"

#include "DataBase.h"
#include "EventsList.h"
#include "EventsListHost.h"
#include "ListPanelMessages.h"
#include "PanelLayout.h"
#include "RegisterQuickFilter.h"
#include "RowSelection.h"
#include "Settingsstorage.h"
#include "UnitFrameFilters.h"
#include "UnitSchedulerFilters.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QFrame>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TSchedulerViewFrame::TSchedulerViewFrame(QWidget* parent, const EventsListMaker& makeList)
    : TPanelBase(parent, "SchedulerViewFrame1", "SchedulerView") {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    SchedulerFiltersFrame1 = new TSchedulerFiltersFrame(this);
    SchedulerFiltersFrame1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(SchedulerFiltersFrame1);
    TransactionsFrame1 = new TTransactionsFrame(this);
    TransactionsFrame1->setObjectName(QStringLiteral("TransactionsFrame1"));
    layout->addWidget(TransactionsFrame1, 1);
    EventsFrame1 = NewEventsListHost(this);
    EventsFrame1->hide();
    layout->addWidget(EventsFrame1, 1);
    // The filter bar is placed inside the register, so the register has to be built first;
    // likewise the events host before the list made for it.
    FrameFilters1 = AddRegisterFilterBar(*TransactionsFrame1);
    SetEventsList(MakeEventsList(makeList, EventsFrame1));
}

TSchedulerViewFrame::~TSchedulerViewFrame() {
    // The events list is not ours and may be gone already.
    eventsList_ = nullptr;
    // The child widgets are still alive here, because QWidget deletes its children only after this
    // body. Detaching the tool bar is also what saves its section checks; if it is detached
    // already, the call does nothing.
    DetachChildren();
}

std::string TSchedulerViewFrame::EventsSection() const {
    // The register beside it keeps its columns under the panel's own section.
    return "SchedulerEvents";
}

// Swaps the events list at any time. While attached, the old list is detached and the new one
// initialized at once; before that the pointer is only kept and AttachChildren initializes it
// later. Null leaves the panel without an events list.
void TSchedulerViewFrame::SetEventsList(IEventsList* list) {
    if (eventsList_ != nullptr && attached_) eventsList_->Detach();
    eventsList_ = list;
    if (eventsList_ != nullptr) eventsList_->SetCommandsChanged(CommandsChangedHandler());
    if (eventsList_ != nullptr && attached_)
        eventsList_->Initialize(Handle(), EventsSection(), {.scheduledEvents = true});
}

void TSchedulerViewFrame::AttachChildren() {
    // The tool bar goes first: it restores the stored view mode that ShowsTransactions reads.
    SchedulerFiltersFrame1->Attach(Handle(), section_);
    TransactionsFrame1->Attach(Handle(), section_, {.scheduled = true});
    AttachRegisterFilterBar(*FrameFilters1, *TransactionsFrame1, section_);
    if (eventsList_ != nullptr) eventsList_->Initialize(Handle(), EventsSection(), {.scheduledEvents = true});
}

void TSchedulerViewFrame::DetachChildren() {
    SchedulerFiltersFrame1->Detach();
    FrameFilters1->Detach();
    TransactionsFrame1->Detach();
    if (eventsList_ != nullptr) eventsList_->Detach();
}

void TSchedulerViewFrame::Attached() {
    // The main window localises its panels before it first shows them; the children attached
    // since then take their texts here.
    Localize();
}

void TSchedulerViewFrame::Localize() {
    SchedulerFiltersFrame1->Localize();
    TransactionsFrame1->Localize();
    FrameFilters1->Localize();
    if (eventsList_ != nullptr) eventsList_->Localize();
}

// Reload comes before the focus is set, so the first row is picked from a filled register and the
// keys go to the list that was just made visible.
void TSchedulerViewFrame::Activate() {
    if (!BindToOpenDataBase()) return;
    // Filled at once, so that a command given right after showing the panel finds the list filled.
    Reload();
    if (ShowsTransactions()) {
        TransactionsFrame1->Tree().setFocus();
        // Enter and Delete act at once: with no row picked yet they act on the first entry.
        PickFirstEntryRowIfNone(TransactionsFrame1->Tree());
    } else if (eventsList_ != nullptr) {
        eventsList_->FocusList();
    }
}

// The button is the only record of the chosen list. After a click it can be ahead of what is
// visible until Reload has swapped the widgets.
bool TSchedulerViewFrame::ShowsTransactions() const {
    return SchedulerFiltersFrame1->BtTransactions->isChecked();
}

void TSchedulerViewFrame::ExecuteCommand(int code) {
    // Both the bar and the visible list get the code. The bar acts on Search alone and defers it,
    // so the list has handled the command before the quick filter toggles.
    SchedulerFiltersFrame1->ExecuteCommand(code);
    if (ShowsTransactions()) {
        TransactionsFrame1->ExecuteCommand(code);
    } else if (eventsList_ != nullptr) {
        eventsList_->ExecuteCommand(code);
    }
}

bool TSchedulerViewFrame::CommandAvailable(int code) const {
    switch (static_cast<PanelCommand>(code)) {
    case PanelCommand::PreviousInterval:
    case PanelCommand::NextInterval:
        // The schedules have no period.
        return false;
    case PanelCommand::Copy:
    case PanelCommand::Edit:
    case PanelCommand::Delete:
        // These depend on the row or selection, so the visible list decides; with events chosen
        // and no events list the answer is false.
        return ShowsTransactions() ? TransactionsFrame1->CommandAvailable(code)
                                   : eventsList_ != nullptr && eventsList_->CommandAvailable(code);
    default:
        return ShowsTransactions() || eventsList_ != nullptr;
    }
}

std::int64_t TSchedulerViewFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // The message is handled before CommandsChanged, so the commands are judged by the state it
    // leaves behind.
    HandleListPanelMessage({*TransactionsFrame1, eventsList_, ShowsTransactions(), *SchedulerFiltersFrame1},
                           message, lParam, *this, [this] { Reload(); });
    // Edit and Delete follow the register's row; a rebuild may also switch between the register
    // and the events list.
    if (message == FrameMessage::SelectionChanged || message == FrameMessage::Rebuild) CommandsChanged();
    return 0;
}

void TSchedulerViewFrame::Reload() {
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return;
    TSchedulerFiltersFrame& bar = *SchedulerFiltersFrame1;
    const bool transactions = ShowsTransactions();
    // Without an events list the commands that act on it have nothing to reach.
    const bool listThere = transactions || eventsList_ != nullptr;
    bar.BtCustomizeColumns->setEnabled(listThere);
    bar.BtFilters->setEnabled(listThere);
    if (transactions) {
        // The keys go with the list shown in place of the one that had them.
        const bool keys = panellayout::HoldsKeys(*EventsFrame1);
        // Qt takes the focus off a widget that is hidden, so who holds the keys is asked before
        // this line; the other branch keeps the same order.
        EventsFrame1->hide();
        TransactionsFrame1->show();
        if (TransactionsFrame1->FilterPanelShown()) FrameFilters1->Refresh();
        TransactionsFrame1->SetContentFlags({.IncomeExpenseSections = bar.BtIncomeExpense->isChecked(),
                                             .TransfersSection = bar.BtTransfers->isChecked(),
                                             .LoansSection = bar.BtLoans->isChecked(),
                                             .FutureEntries = true});
        // BtFlat has no field here: with none of the other four checked, all the flags are false
        // and the register is ungrouped.
        TransactionsFrame1->SetGrouping({.ByCategory = bar.BtCategories->isChecked(),
                                         .ByFamilyMember = bar.BtFamily->isChecked(),
                                         .ByPayee = bar.BtPayee->isChecked(),
                                         .ByProject = bar.BtProjects->isChecked()});
        // Comes after the flags and the grouping, so the schedules are shown with the new
        // settings. With the filter on and BtStopped checked it passes true and false, which asks
        // for the stopped schedules.
        TransactionsFrame1->ShowScheduled(bar.StatusFilterActive(), bar.ActiveWanted());
        if (keys) {
            TransactionsFrame1->Tree().setFocus();
            PickFirstEntryRowIfNone(TransactionsFrame1->Tree());
        }
        return;
    }
    const bool keys = panellayout::HoldsKeys(*TransactionsFrame1);
    TransactionsFrame1->hide();
    EventsFrame1->show();
    // The register is already hidden by now, so without an events list the bare host stays in
    // view.
    if (eventsList_ == nullptr) return;
    eventsList_->SetKindGrouping(true, false);
    // The events list takes the grouping as a single value, where the register takes four flags.
    eventsList_->SetGroupBy(bar.CheckedGroupBy());
    eventsList_->ShowScheduledEvents(bar.StatusFilterActive(), bar.ActiveWanted());
    if (keys) eventsList_->FocusList();
}

bool TSchedulerViewFrame::HasPrintableList() const {
    return RegisterOrEventsPrintable(*TransactionsFrame1, eventsList_);
}

// The position y is passed on by reference, so printing can advance it for the caller.
void TSchedulerViewFrame::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    PrintRegisterOrEvents(*TransactionsFrame1, eventsList_, page, y, unit);
}
