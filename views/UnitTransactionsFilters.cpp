/*
 * Builds the View, Group by and Filters menus with their period row, keeps the ticks in a settings
 * section, and passes changes on to an owner window. The order of use is Attach, which reads the
 * stored choices, then one of the two activations, then Detach, which writes the ticks back. In
 * between, a changed item runs BtUpdateDataClick, which stores the choices and notifies the owner;
 * the owner then reads the items and the date frame directly. Attach and Detach are guarded by
 * attached_, so a repeated call does nothing.
 */
#include "UnitTransactionsFilters.h"

#include "DataBase.h"
#include "Localizationkit.h"
#include "PanelLayout.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "ToolBarParts.h"
#include "ToolBarSettings.h"
#include "UnitDateFrame.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using toolbar::AddItem;
using toolbar::Text;

// The menus are filled first, then connected, then placed in the tool bars; the helper calls at
// the end need both the buttons and the items, so they come last.
TFrameTransactionsFilters::TFrameTransactionsFilters(QWidget* parent)
    : TToolBarBase(parent, "FrameTransactionsFilters1", "TransactionsFilterFrame") {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    BuildMenus(*this);
    BtIncomeExpense = AddItem(*ViewMenu, "BtIncomeExpense", "view-list-symbolic", true);
    BtIncomeExpense->setChecked(true);
    BtTransfers = AddItem(*ViewMenu, "BtTransfers", "media-playlist-repeat-symbolic", true);
    BtLoans = AddItem(*ViewMenu, "BtLoans", "emblem-documents-symbolic", true);
    ViewMenu->addSeparator();
    BtTotal = AddItem(*ViewMenu, "BtTotal", "accessories-calculator-symbolic", true);
    BtTotal->setChecked(true);
    BtFutureTransactions = AddItem(*ViewMenu, "BtFutureTransactions", "x-office-calendar-symbolic", true);
    BtFutureTransactions->setChecked(true);
    ViewMenu->addSeparator();
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);

    // Split belongs to the Groupings action group, so it takes its turn with the other groupings.
    // Group by name is added without that group and can be ticked together with whichever grouping
    // is chosen.
    BtSplit = AddItem(*GroupMenu, "BtSplit", "edit-cut-symbolic", true, Groupings);
    GroupMenu->addSeparator();
    BtGroupByName = AddItem(*GroupMenu, "BtGroupByName", "format-text-bold-symbolic", true);

    BuildTransactionStatusMenu(*this);

    // Connected after the default ticks above, so setting those while building cannot reach
    // BtUpdateDataClick and notify an owner that has not been attached yet.
    toolbar::ConnectCheckableItems({ViewMenu, GroupMenu, FiltersMenu}, *this,
                                   [this] { BtUpdateDataClick(); });
    SetCustomizeColumnsItem(BtCustomizeColumns);

    BuildViewToolBar(*this);
    const TPeriodRow row = AddPeriodRow(*layout, *ViewToolBar, "FiltersPanel");
    DateFrame1 = row.dateFrame;
    FiltersPanel = row.panel;
    LbTotalAmount = toolbar::NewTotalLabel(*FiltersPanel);
    LbTotalAmount->setMinimumWidth(0);
    row.panelLayout->addWidget(LbTotalAmount, 1);
    const toolbar::TActionsButtons actions = AddActionsToolBar(row, "BtFilters", *FiltersMenu);
    ActionsToolBar = actions.toolBar;
    BtFilters = actions.filters;
    BtActions = actions.actions;

    SetQuickFilterButton(BtFilters, {BtFilterNone, BtUncleared, BtCleared, BtReconciled}, "FilterMode");
    SetGroupItems(BtGroup, {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects, BtSplit}, "ViewMode");
    SetTotalLabel(LbTotalAmount);
}

TFrameTransactionsFilters::~TFrameTransactionsFilters() = default;

// A second call while attached returns at once, even with another section; to change section or
// owner, call Detach first. The flag is set last, after the choices are read and stored.
void TFrameTransactionsFilters::Attach(const WindowHandle& owner, const std::string& section,
                                       bool showFuture) {
    if (attached_) return;
    BeginAttach(owner, section);
    BtActions->setChecked(true);
    // The item is only hidden: its tick is still read below and written back by Detach, so a host
    // that passes false leaves the stored choice as it was. Such a host must decide about future
    // entries itself.
    BtFutureTransactions->setVisible(showFuture);
    const TTransactionsToolBarChoices choices = ReadTransactionsToolBarChoices(SectionReader());
    CheckStoredChoices(choices.viewMode, choices.filterMode);
    BtIncomeExpense->setChecked(choices.showIncomeExpense);
    BtTransfers->setChecked(choices.showTransfers);
    BtLoans->setChecked(choices.showLoans);
    BtTotal->setChecked(choices.showTotal);
    BtFutureTransactions->setChecked(choices.showFutureTransactions);
    BtGroupByName->setChecked(choices.groupNames);
    Localize();
    StoreGrouping();
    StoreStatusFilter();
    attached_ = true;
}

void TFrameTransactionsFilters::Activate() {
    ShowSharedPeriod();
    FiltersPanelResize();
    PostToOwner(FrameMessage::SidePanel, 0);
}

// Differs from Activate only in where the period comes from; the layout step and the posted
// SidePanel message are the same.
void TFrameTransactionsFilters::ActivateWithPeriod(tavix::ADate firstDay, tavix::ADate lastDay) {
    ShowOwnPeriod(firstDay, lastDay);
    FiltersPanelResize();
    PostToOwner(FrameMessage::SidePanel, 0);
}

void TFrameTransactionsFilters::Localize() {
    BtIncomeExpense->setText(Text(23003, u"Income and expenses"));
    BtTransfers->setText(Text(1090, u"Transfers"));
    BtLoans->setText(Text(1102, u"Loans"));
    BtTotal->setText(Text(23007, u"Total"));
    BtFutureTransactions->setText(Text(23035, u"Future transactions"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    // The first place is null because this bar hands over no item for it. Split is not among the
    // items passed either and gets its text on its own below.
    toolbar::LocalizeGroupItems({nullptr, BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    BtSplit->setText(Text(23011, u"Splits"));
    BtGroupByName->setText(Text(401, u"Description"));
    LocalizeTransactionStatuses();
    LocalizePeriodBar(*BtView, *BtGroup);
}

// Safe to repeat: a host may detach on closing and again in its destructor, and the ticks are
// written once.
void TFrameTransactionsFilters::Detach() {
    if (!attached_) return;
    // Written before the period and the owner are released. A tick added to the bar must be put in
    // this list as well as in Attach, or it will not survive a restart.
    toolbar::WriteChecks(section_, {
                                       {"ShowIncomeExpense", BtIncomeExpense},
                                       {"ShowTransfers", BtTransfers},
                                       {"ShowLoans", BtLoans},
                                       {"ShowTotal", BtTotal},
                                       {"ShowFutureTransactions", BtFutureTransactions},
                                       {"GroupNames", BtGroupByName},
                                   });
    DetachPeriod();
    ReleaseOwner();
    attached_ = false;
}

// The date frame is offered each code, whatever it is; Search is then handled here too. The toggle
// waits for the next turn of the event loop, and is dropped if the bar is destroyed before that.
void TFrameTransactionsFilters::ExecuteCommand(int code) {
    DateFrame1->ExecuteCommand(code);
    if (code == static_cast<int>(PanelCommand::Search))
        QTimer::singleShot(0, this, [this] { ToggleQuickFilters(); });
}

// Both choices are stored before the owner is told, so a rebuild made in answer finds them up to
// date.
void TFrameTransactionsFilters::BtUpdateDataClick() {
    StoreGrouping();
    StoreStatusFilter();
    NotifyOwner();
}
