/*
 * Joins four controls into one panel: tool bar, account tree, day grid and quick-filter bar. The
 * constructor builds them, AttachChildren connects them to their message owners, and Activate
 * starts them once the panel is shown. Requests for fresh data reach HandleMessage and end in
 * Reload, which collects the accounts, currency, view options and period and passes them to the
 * grid. The quick-filter choices take another path: the grid pulls them through the adapter made
 * by FilterBarOf, so Reload does not pass them on.
 */
#include "UnitCalendarView.h"

#include "AccountsSidePanel.h"
#include "CalendarGrid.h"
#include "DataBase.h"
#include "Localizationkit.h"
#include "PanelLayout.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "UnitAccountsFrame.h"
#include "UnitCalendarFilters.h"
#include "UnitCalendarFrame.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The quick-filter bar as the grid reads it: transaction categories with favourites and the
// transaction status while the grid shows transactions, event categories with priority and the
// event status while it shows events.
TCalendarFilterBar FilterBarOf(TFrameFilters& bar) {
    // AttachChildren passes the same 4 when it attaches the bar, so the bar starts in the
    // transaction context.
    constexpr std::uint64_t kTransactionCategories = 4;
    constexpr std::uint64_t kEventCategories = 10;
    TCalendarFilterBar adapter;
    adapter.widget = &bar;
    // The lambdas keep a reference to the bar, not a copy, so they must not be called once the bar
    // is destroyed.
    adapter.setContext = [&bar](bool transactions) {
        bar.SetCategoryKind(transactions ? kTransactionCategories : kEventCategories,
                            {.favorites = transactions,
                             .priority = !transactions,
                             .transactionStatus = transactions,
                             .eventStatus = !transactions});
    };
    // Each call reads the bar afresh. A value is filled in even when its filter is off, so the
    // reader has to look at the matching On flag first.
    adapter.values = [&bar] {
        TCalendarFilterValues values;
        bar.GetReferences(values);
        values.favouritesOn = bar.IsFilterOn(TFrameFilters::kFavorites);
        values.favouritesWanted = bar.IsFavoriteChecked();
        values.priorityOn = bar.IsFilterOn(TFrameFilters::kPriority);
        values.priority = static_cast<std::uint8_t>(bar.GetPriority());
        values.transactionStatusOn = bar.IsFilterOn(TFrameFilters::kTransactionStatus);
        values.transactionStatus = static_cast<std::uint8_t>(bar.GetTransactionStatus());
        values.eventStatusOn = bar.IsFilterOn(TFrameFilters::kEventStatus);
        values.eventStatus = static_cast<std::uint8_t>(bar.GetEventStatus());
        // The search text is handed over in upper case, so a case-sensitive comparison needs the
        // searched text in upper case too.
        values.search = ToU16(bar.GetSearchText().toUpper());
        return values;
    };
    adapter.focusSearch = [&bar] { bar.EdSearch->setFocus(); };
    return adapter;
}

} // namespace

TCalendarViewFrame::TCalendarViewFrame(QWidget* parent)
    : TAccountsPanelBase(parent, "CalendarViewFrame1", "CalendarView", 0, "CalendarPanel") {
    CalendarFiltersFrame1 = new TCalendarFiltersFrame(TopPanel);
    AddToolBar(CalendarFiltersFrame1);
    AccountsFrame1 = new TAccountsFrame(LeftPanel);
    AccountsFrame1->setObjectName(QStringLiteral("AccountsFrame1"));
    LeftPanel->layout()->addWidget(AccountsFrame1);
    CalendarPanel = ListPanel();
    CalendarFrame1 = new TCalendarFrame(CalendarPanel);
    CalendarFrame1->setObjectName(QStringLiteral("CalendarFrame1"));
    ListLayout()->addWidget(CalendarFrame1);

    // The filter bar comes last because its parent panel and its results list both belong to
    // CalendarFrame1.
    FrameFilters1 = new TFrameFilters(CalendarFrame1->FilterPanel);
    CalendarFrame1->SetFilterBar(FilterBarOf(*FrameFilters1));
    FrameFilters1->SetResultsList(CalendarFrame1->CalendarGrid);
}

// Detaches here because the child pointers are still valid: Qt deletes the child widgets later, in
// the QWidget destructor. By the time the base destructor runs, a virtual call would no longer
// reach this class's DetachChildren.
TCalendarViewFrame::~TCalendarViewFrame() {
    DetachChildren();
}

IAccountSelection* TCalendarViewFrame::AccountSelection() const {
    return AccountsFrame1;
}

void TCalendarViewFrame::AttachChildren() {
    CalendarFiltersFrame1->Attach(Handle(), section_);
    AccountsFrame1->Attach(Handle());
    CalendarFrame1->Attach(Handle(), false, section_);
    // The filter bar reports to the grid, while the other three report to this panel. Its section
    // derives from the grid's: CalendarView gives CalendarView_Filters.
    FrameFilters1->Attach(
        CalendarFrame1->Handle(), CalendarFrame1->FilterSection(), 4,
        {.favorites = true, .transactionStatus = true, .search = true, .dictionaries = true});
}

void TCalendarViewFrame::DetachChildren() {
    CalendarFiltersFrame1->Detach();
    AccountsFrame1->Detach();
    // The bar is detached before the grid, whose handle is its owner.
    FrameFilters1->Detach();
    CalendarFrame1->Detach();
}

// The period selector, for one, ignores Localize while it is detached, so a call made before
// attaching has to be repeated here.
void TCalendarViewFrame::Attached() {
    TAccountsPanelBase::Attached();
    // The main window may have localised the panel before it was first shown and attached.
    Localize();
}

void TCalendarViewFrame::Localize() {
    LocalizeAccountsButton();
    CalendarFiltersFrame1->Localize();
    AccountsFrame1->Localize();
    CalendarFrame1->Localize();
    FrameFilters1->Localize();
    LeftSplitterMoved();
}

// The tool bar is activated before the tree because the reload that the tree asks for reads the
// tool bar's buttons, period and cell height.
void TCalendarViewFrame::Activate() {
    if (!BeginActivation()) return;
    CalendarFiltersFrame1->Activate();
    // The tree rebuilds and then asks for the grid (the Rebuild message).
    AccountsFrame1->Activate(hiddenAccountsShown_);
    FitSidePanelToTree();
    RebuildAccountsMenu();
    ArrangeSidePanelLater();
    CalendarFrame1->CalendarGrid->setFocus();
}

void TCalendarViewFrame::ExecuteCommand(int code) {
    CalendarFrame1->ExecuteCommand(code);
    CalendarFiltersFrame1->ExecuteCommand(code);
}

// Works by exclusion: a command code not named here, including one added later, counts as
// available.
bool TCalendarViewFrame::CommandAvailable(int code) const {
    return code != static_cast<int>(PanelCommand::Add) && code != static_cast<int>(PanelCommand::Copy) &&
           code != static_cast<int>(PanelCommand::Delete);
}

std::int64_t TCalendarViewFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    switch (message) {
    case FrameMessage::Rebuild:
        Reload();
        break;
    case FrameMessage::QuickFilterShown:
        CalendarFrame1->ShowFilterPanel(lParam == 1);
        // The reload waits until control is back in the event loop. With this as its context the
        // timer is dropped if the panel is destroyed first, and Reload checks again that the panel
        // is still attached.
        QTimer::singleShot(0, this, [this] { Reload(); });
        break;
    default:
        break;
    }
    return 0;
}

// Without an attached panel and an open data base it returns early, and the grid keeps what it
// had.
void TCalendarViewFrame::Reload() {
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return;
    std::set<std::uint64_t> accounts;
    // Starts from the data base's default currency; GetSelectedAccounts receives the variable and
    // can replace it.
    std::uint64_t currency = db_->defaultCurrency;
    AccountsFrame1->GetSelectedAccounts(accounts, currency);
    TCalendarFiltersFrame& bar = *CalendarFiltersFrame1;
    // Options and grouping are set before Fill, since Fill rebuilds the cells from them.
    CalendarFrame1->SetViewOptions({.showTransactions = bar.BtTransactions->isChecked(),
                                    .showEvents = bar.BtEvents->isChecked(),
                                    .runningBalance = bar.BtBalance->isChecked(),
                                    .cashFlow = bar.BtCashFlow->isChecked(),
                                    .minimumCellHeight = bar.GetCellHeight()});
    CalendarFrame1->SetGrouping(TCalendarFrame::GroupingOf(bar.CheckedGroupBy()));
    const tavix::ADate firstDay = bar.DateFrame1->FirstDay();
    const tavix::ADate lastDay = bar.DateFrame1->LastDay();
    CalendarFrame1->Fill(accounts, bar.StatusFilterActive(), firstDay, lastDay, currency,
                         static_cast<std::uint8_t>(bar.GetStatusFilter()), bar.EventStatusFilterActive(),
                         static_cast<std::uint8_t>(bar.GetEventStatusFilter()));
    // The tree's balance date follows the end of the period: with March 2024 shown it receives 31
    // March 2024.
    AccountsFrame1->SetBalanceDate(hiddenAccountsShown_, lastDay);
}
