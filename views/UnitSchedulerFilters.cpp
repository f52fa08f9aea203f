/*
 * Builds the scheduler's tool bar and keeps its choices in the settings section given to Attach.
 * Attach restores the stored choices into the buttons, and from then on a change of a checkable
 * menu item runs BtUpdateDataClick, which stores the choices before it notifies the owner. The
 * owner reads the buttons when it rebuilds, so their checked states are the shared state. The
 * attached_ flag makes a second Attach, or a Detach without an Attach, do nothing.
 */
#include "UnitSchedulerFilters.h"

#include "PanelLayout.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "ToolBarParts.h"
#include "ToolBarSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using toolbar::AddButton;
using toolbar::AddItem;
using toolbar::Text;

TSchedulerFiltersFrame::TSchedulerFiltersFrame(QWidget* parent)
    : TToolBarBase(parent, "SchedulerFiltersFrame1", "SchedulerFiltersFrame") {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BuildMenus(*this);
    const toolbar::TListChoice lists = toolbar::AddListChoice(*ViewMenu);
    BtTransactions = lists.transactions;
    BtEvents = lists.events;
    BtIncomeExpense = AddItem(*ViewMenu, "BtIncomeExpense", "view-list-symbolic", true);
    BtIncomeExpense->setChecked(true);
    BtTransfers = AddItem(*ViewMenu, "BtTransfers", "media-playlist-repeat-symbolic", true);
    BtLoans = AddItem(*ViewMenu, "BtLoans", "emblem-documents-symbolic", true);
    ViewMenu->addSeparator();
    // Not checkable, unlike the items above it, so it goes separately to SetCustomizeColumnsItem.
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);

    FiltersMenu = toolbar::NewMenu(*this, "FiltersMenu");
    const toolbar::TStatusItems statuses = toolbar::AddStatusNone(*FiltersMenu, "BtFilterNone");
    BtFilterNone = statuses.none;
    BtActive = AddItem(*FiltersMenu, "BtActive", "media-playback-start-symbolic", true, statuses.group);
    BtStopped = AddItem(*FiltersMenu, "BtStopped", "media-playback-stop-symbolic", true, statuses.group);

    toolbar::ConnectCheckableItems({ViewMenu, GroupMenu, FiltersMenu}, *this,
                                   [this] { BtUpdateDataClick(); });
    SetCustomizeColumnsItem(BtCustomizeColumns);

    BuildViewToolBar(*this);
    layout->addWidget(ViewToolBar);

    LbTotalAmount = toolbar::NewTotalLabel(*this);
    // The stretch of 1 gives the label the spare width, which keeps the actions tool bar at the
    // far end.
    layout->addWidget(LbTotalAmount, 1);

    const toolbar::TActionsButtons actions = toolbar::NewActionsToolBar(*this, "BtFilters", *FiltersMenu);
    ActionsToolBar = actions.toolBar;
    BtFilters = actions.filters;
    SetTag(*BtFilters, 1);
    BtActions = actions.actions;
    layout->addWidget(ActionsToolBar);

    SetQuickFilterButton(BtFilters, {BtFilterNone, BtActive, BtStopped}, "FilterMode");
    SetGroupItems(BtGroup, {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects}, "GroupMode");
    SetActionsButton(BtActions);
    SetTotalLabel(LbTotalAmount);
}

TSchedulerFiltersFrame::~TSchedulerFiltersFrame() = default;

void TSchedulerFiltersFrame::Attach(const WindowHandle& owner, const std::string& section) {
    if (attached_) return;
    BeginAttach(owner, section);
    BtActions->setChecked(true);
    // A stored view mode of 0 checks BtTransactions, any other number BtEvents; StoreViewMode
    // writes just 0 and 1.
    const TSchedulerToolBarChoices choices = ReadSchedulerToolBarChoices(SectionReader());
    (choices.viewMode == 0 ? BtTransactions : BtEvents)->setChecked(true);
    CheckStoredChoices(choices.groupMode, choices.filterMode);
    BtIncomeExpense->setChecked(choices.showIncomeExpense);
    BtTransfers->setChecked(choices.showTransfers);
    BtLoans->setChecked(choices.showLoans);
    Localize();
    // Besides writing the setting, this sets the enabled state of the three section items, so a
    // bar restored to the events view starts with them greyed. NotifyOwner is not called here,
    // unlike in BtUpdateDataClick.
    StoreViewMode();
    StoreGrouping();
    StoreStatusFilter();
    attached_ = true;
}

void TSchedulerFiltersFrame::Localize() {
    BtTransactions->setText(Text(1011, u"Transactions"));
    BtEvents->setText(Text(1110, u"Events and tasks"));
    BtIncomeExpense->setText(Text(23003, u"Income and expenses"));
    BtTransfers->setText(Text(1090, u"Transfers"));
    BtLoans->setText(Text(1102, u"Loans"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    toolbar::LocalizeGroupItems({nullptr, BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    BtFilterNone->setText(Text(2030, u"<none>"));
    BtActive->setText(Text(23040, u"Active"));
    BtStopped->setText(Text(23041, u"Stopped"));
    toolbar::LocalizeViewButtons(*BtView, *BtGroup);
    toolbar::LocalizeFiltersButton(*BtFilters);
    BtActions->setToolTip(Text(51, u"Actions"));
}

void TSchedulerFiltersFrame::Detach() {
    if (!attached_) return;
    // The three section checks are written here and not on each change, so they must be saved
    // before the owner is released.
    toolbar::WriteChecks(section_, {
                                       {"ShowIncomeExpense", BtIncomeExpense},
                                       {"ShowTransfers", BtTransfers},
                                       {"ShowLoans", BtLoans},
                                   });
    ReleaseOwner();
    attached_ = false;
}

void TSchedulerFiltersFrame::ExecuteCommand(int code) {
    // The zero timer lets the current command finish before the toggle runs from the event loop;
    // with this as context, Qt drops the call if the frame is destroyed first.
    if (code == static_cast<int>(PanelCommand::Search))
        QTimer::singleShot(0, this, [this] { ToggleQuickFilters(); });
}

// False also when BtFilterNone is checked, so the answer counts only together with
// StatusFilterActive.
bool TSchedulerFiltersFrame::ActiveWanted() const {
    return BtActive->isChecked();
}

void TSchedulerFiltersFrame::BtUpdateDataClick() {
    StoreViewMode();
    StoreGrouping();
    StoreStatusFilter();
    NotifyOwner();
}

void TSchedulerFiltersFrame::StoreViewMode() {
    const bool transactions = BtTransactions->isChecked();
    GetSettings()->WriteInteger(section_, "ViewMode", transactions ? 0 : 1);
    // The sections exist only in the transactions view. Disabling leaves the checks alone:
    // switching to events stores 1 and greys the items, and switching back finds them as they
    // were.
    for (QAction* item : {BtIncomeExpense, BtTransfers, BtLoans})
        item->setEnabled(transactions);
}
