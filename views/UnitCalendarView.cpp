#include "UnitCalendarView.h"

#include "AccountsSidePanel.h"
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
    constexpr std::uint64_t kTransactionCategories = 4;
    constexpr std::uint64_t kEventCategories = 10;
    TCalendarFilterBar adapter;
    adapter.widget = &bar;
    adapter.setContext = [&bar](bool transactions) {
        bar.SetCategoryKind(transactions, !transactions,
                            transactions ? kTransactionCategories : kEventCategories, transactions,
                            !transactions);
    };
    adapter.values = [&bar] {
        TCalendarFilterValues values;
        bar.GetCategories(values.categories);
        bar.GetFamilyMembers(values.familyMembers);
        bar.GetPayees(values.payees);
        bar.GetProjects(values.projects);
        bar.GetTags(values.tags);
        values.favouritesOn = bar.IsFilterOn(TFrameFilters::kFavorites);
        values.favouritesWanted = bar.IsFavoriteChecked();
        values.priorityOn = bar.IsFilterOn(TFrameFilters::kPriority);
        values.priority = static_cast<std::uint8_t>(bar.GetPriority());
        values.transactionStatusOn = bar.IsFilterOn(TFrameFilters::kTransactionStatus);
        values.transactionStatus = static_cast<std::uint8_t>(bar.GetTransactionStatus());
        values.eventStatusOn = bar.IsFilterOn(TFrameFilters::kEventStatus);
        values.eventStatus = static_cast<std::uint8_t>(bar.GetEventStatus());
        values.search = ToU16(bar.GetSearchText().toUpper());
        return values;
    };
    adapter.focusSearch = [&bar] { bar.EdSearch->setFocus(); };
    return adapter;
}

} // namespace

TCalendarViewFrame::TCalendarViewFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarViewFrame1"));
    receiver_ = panellayout::NewReceiver(this, &TCalendarViewFrame::HandleMessage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const panellayout::TTopStrip strip = panellayout::NewTopStrip(this, 0);
    TopPanel = strip.panel;
    auto* top = strip.layout;
    AccountToolBar = strip.toolBar;
    AccountsMenu = new QMenu(this);
    AccountsMenu->setObjectName(QStringLiteral("AccountsMenu"));
    BtAccounts = panellayout::AddMenuButton(AccountToolBar, AccountsMenu, QStringLiteral("BtAccounts"),
                                            QStringLiteral("Accounts"), QStringLiteral("user-home-symbolic"));
    top->addWidget(AccountToolBar);
    Panel1 = panellayout::AddSpacer(strip, QStringLiteral("Panel1"));
    CalendarFiltersFrame1 = new TCalendarFiltersFrame(TopPanel);
    top->addWidget(CalendarFiltersFrame1, 1);
    layout->addWidget(TopPanel);

    const panellayout::TSideSplit split = panellayout::NewSideSplit(this, 180, QMargins(8, 0, 0, 0));
    LeftSplitter = split.splitter;
    LeftPanel = split.leftPanel;
    auto* left = split.leftLayout;
    AccountsFrame1 = new TAccountsFrame(LeftPanel);
    AccountsFrame1->setObjectName(QStringLiteral("AccountsFrame1"));
    left->addWidget(AccountsFrame1);
    CalendarPanel = new QWidget(LeftSplitter);
    CalendarPanel->setObjectName(QStringLiteral("CalendarPanel"));
    auto* calendarLayout = new QVBoxLayout(CalendarPanel);
    calendarLayout->setContentsMargins(0, 0, 8, 8);
    CalendarFrame1 = new TCalendarFrame(CalendarPanel);
    CalendarFrame1->setObjectName(QStringLiteral("CalendarFrame1"));
    calendarLayout->addWidget(CalendarFrame1);
    panellayout::FinishSideSplit(split, CalendarPanel, *layout);

    FrameFilters1 = new TFrameFilters(CalendarFrame1->FilterPanel);
    CalendarFrame1->SetFilterBar(FilterBarOf(*FrameFilters1));

    panellayout::ConnectPanelButton(BtAccounts, this, accountsPanelShown_, [this] { BtAccountsClick(); });
    panellayout::ConnectSideSplitter(
        LeftSplitter, this, [this](int& width) { return LeftSplitterCanResize(width); },
        [this] { LeftSplitterMoved(); });
}

TCalendarViewFrame::~TCalendarViewFrame() {
    receiver_->Detach();
    DetachChildren();
}

WindowHandle TCalendarViewFrame::Handle() {
    return receiver_->Handle();
}

void TCalendarViewFrame::AttachChildren() {
    CalendarFiltersFrame1->Attach(Handle(), section_);
    AccountsFrame1->Attach(Handle());
    CalendarFrame1->Attach(Handle(), false, section_);
    FrameFilters1->Attach(CalendarFrame1->Handle(), CalendarFrame1->FilterSection(), 4, false, true, false,
                          true, false, false, true, true);
}

void TCalendarViewFrame::DetachChildren() {
    CalendarFiltersFrame1->Detach();
    AccountsFrame1->Detach();
    FrameFilters1->Detach();
    CalendarFrame1->Detach();
}

void TCalendarViewFrame::Attach(const WindowHandle&, TDataBase*, const std::string&) {
    if (attached_) return;
    section_ = "CalendarView";
    db_ = GetDataBase();
    AttachChildren();
    accountsPanelShown_ = GetSettings()->ReadInteger(section_, "AccountsPanelVisible", 1) == 1;
    attached_ = true;
    // The main window may have localised the panel before it was first shown and attached.
    Localize();
}

void TCalendarViewFrame::Localize() {
    BtAccounts->setText(ToQString(Translate(1005, u"Accounts")));
    allAccountsCaption_ = ToQString(Translate(18021, u"<all>"));
    CalendarFiltersFrame1->Localize();
    AccountsFrame1->Localize();
    CalendarFrame1->Localize();
    FrameFilters1->Localize();
    LeftSplitterMoved();
}

void TCalendarViewFrame::Activate() {
    if (!attached_) return;
    // Another data base object behind the holder: bind the children to it.
    if (!panellayout::BindToOpenDataBase(
            db_, [this] { DetachChildren(); },
            [this] {
                AttachChildren();
                Localize();
            }))
        return;
    Settings::CSettingsStorage* settings = GetSettings();
    hiddenAccountsShown_ = settings->ReadInteger("Accounts", "ShowHiddenAccounts", 0) == 1;
    const int width = settings->AccountsPanelWidth;
    panellayout::SetSideWidth(*LeftSplitter, width);
    CalendarFiltersFrame1->Activate();
    // The tree rebuilds and then asks for the grid (the Rebuild message).
    AccountsFrame1->Activate(hiddenAccountsShown_);
    RebuildAccountsMenu();
    QTimer::singleShot(0, this, [this] { ArrangeSidePanel(); });
}

void TCalendarViewFrame::SaveState() {
    if (!attached_) return;
    GetSettings()->WriteInteger(section_, "AccountsPanelVisible", accountsPanelShown_ ? 1 : 0);
    DetachChildren();
    attached_ = false;
}

void TCalendarViewFrame::ExecuteCommand(int code) {
    CalendarFrame1->ExecuteCommand(code);
    CalendarFiltersFrame1->ExecuteCommand(code);
}

std::int64_t TCalendarViewFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    switch (message) {
    case FrameMessage::Rebuild:
        Reload();
        break;
    case FrameMessage::QuickFilterShown:
        CalendarFrame1->ShowFilterPanel(lParam == 1);
        QTimer::singleShot(0, this, [this] { Reload(); });
        break;
    default:
        break;
    }
    return 0;
}

void TCalendarViewFrame::Reload() {
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return;
    std::set<std::uint64_t> accounts;
    std::uint64_t currency = db_->defaultCurrency;
    AccountsFrame1->GetSelectedAccounts(accounts, currency);
    TCalendarFiltersFrame& bar = *CalendarFiltersFrame1;
    CalendarFrame1->SetViewOptions({.showTransactions = bar.BtTransactions->isChecked(),
                                    .showEvents = bar.BtEvents->isChecked(),
                                    .runningBalance = bar.BtBalance->isChecked(),
                                    .cashFlow = bar.BtCashFlow->isChecked(),
                                    .minimumCellHeight = bar.GetCellHeight()});
    CalendarFrame1->SetGrouping(
        TCalendarFrame::GroupingOf(bar.BtCategories->isChecked(), bar.BtFamily->isChecked(),
                                   bar.BtPayee->isChecked(), bar.BtProjects->isChecked()));
    const tavix::ADate firstDay = bar.DateFrame1->FirstDay();
    const tavix::ADate lastDay = bar.DateFrame1->LastDay();
    CalendarFrame1->Fill(accounts, bar.StatusFilterActive(), firstDay, lastDay, currency,
                         static_cast<std::uint8_t>(bar.GetStatusFilter()), bar.EventStatusFilterActive(),
                         static_cast<std::uint8_t>(bar.GetEventStatusFilter()));
    AccountsFrame1->SetBalanceDate(hiddenAccountsShown_, lastDay);
}

void TCalendarViewFrame::RebuildAccountsMenu() {
    accountspanel::RebuildMenu(*AccountsMenu, db_, allAccountsCaption_, accounts_,
                               [this](QAction& item) { BtAccountsMenuClick(item); });
}

void TCalendarViewFrame::BtAccountsMenuClick(QAction& item) {
    AccountsFrame1->SelectAccount(accountspanel::AccountOfItem(item, accounts_));
}

void TCalendarViewFrame::BtAccountsClick() {
    accountsPanelShown_ = !accountsPanelShown_;
    QTimer::singleShot(0, this, [this] { ArrangeSidePanel(); });
}

void TCalendarViewFrame::ArrangeSidePanel() {
    BtAccounts->setChecked(accountsPanelShown_);
    LeftPanel->setVisible(accountsPanelShown_);
    CalendarPanel->layout()->setContentsMargins(accountsPanelShown_ ? 0 : 8, 0, 8, 8);
    LeftSplitterMoved();
}

bool TCalendarViewFrame::LeftSplitterCanResize(int& newSize) {
    return accountspanel::CanResize(newSize);
}

void TCalendarViewFrame::LeftSplitterMoved() {
    Panel1->setFixedWidth(accountspanel::SpacerWidth(!LeftPanel->isHidden(), LeftPanel->width(),
                                                     LeftSplitter->handleWidth(), BtAccounts->width()));
}
