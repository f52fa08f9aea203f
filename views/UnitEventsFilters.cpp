/*
 * Lays out a row of menus, a period selector and action buttons, and turns changes in them into
 * stored choices and a message to the host. Attach comes first: it takes the host and its settings
 * section, restores the stored choices into the menus and stores grouping and status filter from
 * them. One of the two Activate methods then sets the period, and Detach writes the tasks check
 * and lets go of the host. The attached_ flag makes a repeated Attach or Detach do nothing.
 */
#include "UnitEventsFilters.h"

#include "DataBase.h"
#include "PanelLayout.h"
#include "Settingsstorage.h"
#include "ToolBarSettings.h"
#include "UnitDateFrame.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using toolbar::AddItem;
using toolbar::Text;

TEventsFilterFrame::TEventsFilterFrame(QWidget* parent)
    : TToolBarBase(parent, "EventsFilterFrame1", "EventsFilterFrame") {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    BuildMenus(*this);
    BtEventsTasks = AddItem(*ViewMenu, "BtEventsTasks", "view-list-symbolic", true);
    BtEventsTasks->setChecked(true);
    ViewMenu->addSeparator();
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);

    BuildEventStatusMenu(*this);

    // One handler serves the three menus, so a change of view, grouping or status takes the same
    // path through BtUpdateDataClick.
    toolbar::ConnectCheckableItems({ViewMenu, GroupMenu, EventFiltersMenu}, *this,
                                   [this] { BtUpdateDataClick(); });
    SetCustomizeColumnsItem(BtCustomizeColumns);

    BuildViewToolBar(*this);
    const TPeriodRow row = AddPeriodRow(*layout, *ViewToolBar, "FiltersPanel");
    DateFrame1 = row.dateFrame;
    FiltersPanel = row.panel;
    row.panelLayout->addStretch(1);
    const toolbar::TActionsButtons actions = AddActionsToolBar(row, "BtEventFilters", *EventFiltersMenu);
    ActionsToolBar = actions.toolBar;
    BtEventFilters = actions.filters;
    BtActions = actions.actions;

    // Needs BtEventFilters, which is set from the actions tool bar just above.
    SetQuickFilterButton(BtEventFilters, {BtEventFilterNone, BtFailed, BtInProgress, BtCompleted},
                         "EventFilterMode");
    SetGroupItems(BtGroup, {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects}, "ViewMode");
}

TEventsFilterFrame::~TEventsFilterFrame() = default;

void TEventsFilterFrame::Attach(const WindowHandle& owner, const std::string& section) {
    if (attached_) return;
    BeginAttach(owner, section);
    const TEventsToolBarChoices choices = ReadEventsToolBarChoices(SectionReader());
    CheckStoredChoices(choices.viewMode, choices.eventFilterMode);
    BtEventsTasks->setChecked(choices.showEventsTasks);
    Localize();
    StoreGrouping();
    StoreStatusFilter();
    attached_ = true;
}

void TEventsFilterFrame::Activate() {
    ShowSharedPeriod();
    FiltersPanelResize();
    BtActionsClick();
}

void TEventsFilterFrame::ActivateWithPeriod(tavix::ADate firstDay, tavix::ADate lastDay) {
    ShowOwnPeriod(firstDay, lastDay);
    BtActionsClick();
}

void TEventsFilterFrame::Localize() {
    BtEventsTasks->setText(Text(1110, u"Events and tasks"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    toolbar::LocalizeGroupItems({nullptr, BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    LocalizeEventStatuses();
    LocalizePeriodBar(*BtView, *BtGroup);
}

void TEventsFilterFrame::Detach() {
    // TFormEvents detaches on closing and again in its destructor; the second call ends here.
    if (!attached_) return;
    toolbar::WriteChecks(section_, {{"ShowEventsTasks", BtEventsTasks}});
    DetachPeriod();
    ReleaseOwner();
    attached_ = false;
}

void TEventsFilterFrame::ExecuteCommand(int code) {
    DateFrame1->ExecuteCommand(code);
    // The toggle waits for the event loop, and having this frame as context drops it if the frame
    // is destroyed first.
    if (code == static_cast<int>(PanelCommand::Search) && listCommands_)
        QTimer::singleShot(0, this, [this] { ToggleQuickFilters(); });
}

void TEventsFilterFrame::EnableListCommands(bool on) {
    listCommands_ = on;
    BtCustomizeColumns->setEnabled(on);
    BtEventFilters->setEnabled(on);
    BtActions->setEnabled(on);
}

void TEventsFilterFrame::BtUpdateDataClick() {
    // Both choices are stored before the host hears of the change, so the reload it starts finds
    // the new ones.
    StoreGrouping();
    StoreStatusFilter();
    NotifyOwner();
}
