/*
 * Joins the transactions tool bar, an optional account selection in the side panel and the
 * register into one main window panel. Attached children send messages to HandleMessage, and
 * Reload gathers accounts, currency, ticks and period from them and fills the register. Activation
 * brings the tool bar up to date first, then the account selection, then the register, because
 * each later step uses what the earlier ones hold. The account selection may be absent, so its
 * uses are guarded by a null test.
 */
#include "UnitTransactionsView.h"

#include "AccountsSidePanel.h"
#include "DataBase.h"
#include "Localizationkit.h"
#include "PanelLayout.h"
#include "QtStrings.h"
#include "RegisterQuickFilter.h"
#include "RowSelection.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "UnitAccountsFrame.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsFrame.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The base class makes the top, side and list panels; this one puts the tool bar and the register
// into them. The account tree is not made here but by InstallAccountTree or SetAccountSelection.
TTransactionsViewFrame::TTransactionsViewFrame(QWidget* parent)
    : TAccountsPanelBase(parent, "TransactionsViewFrame1", "TransactionsFrame", 6, "RegisterPanel") {
    FrameTransactionsFilters1 = new TFrameTransactionsFilters(TopPanel);
    AddToolBar(FrameTransactionsFilters1);
    RegisterPanel = ListPanel();
    TransactionsFrame1 = new TTransactionsFrame(RegisterPanel);
    TransactionsFrame1->setObjectName(QStringLiteral("TransactionsFrame1"));
    ListLayout()->addWidget(TransactionsFrame1);
    // The register's filter panel holds the quick-filter bar.
    FrameFilters1 = AddRegisterFilterBar(*TransactionsFrame1);
}

// The pointer is cleared first so that DetachChildren passes over the selection. The call is made
// here because, once this destructor has ended, a virtual call would no longer reach this class's
// version.
TTransactionsViewFrame::~TTransactionsViewFrame() {
    // The tree is not ours and may be gone already.
    accountSelection_ = nullptr;
    DetachChildren();
}

// May be called before or after the panel is attached: if before, AttachChildren attaches the
// selection later. The old selection is detached while its pointer is still held, and null leaves
// the panel without one.
void TTransactionsViewFrame::SetAccountSelection(IAccountSelection* selection) {
    if (accountSelection_ != nullptr && attached_) accountSelection_->Detach();
    accountSelection_ = selection;
    if (accountSelection_ != nullptr && attached_) accountSelection_->Attach(Handle());
}

// LeftPanel is the tree's Qt parent and deletes it; the panel itself keeps only the plain pointer.
TAccountsFrame* TTransactionsViewFrame::InstallAccountTree() {
    auto* tree = new TAccountsFrame(LeftPanel);
    tree->setObjectName(QStringLiteral("AccountsFrame1"));
    LeftPanel->layout()->addWidget(tree);
    SetAccountSelection(tree);
    return tree;
}

void TTransactionsViewFrame::AttachChildren() {
    // True keeps the Future transactions item visible, and Reload follows its tick, unlike the
    // stand-alone window.
    FrameTransactionsFilters1->Attach(Handle(), section_, true);
    if (accountSelection_ != nullptr) accountSelection_->Attach(Handle());
    TransactionsFrame1->Attach(Handle(), section_);
    AttachRegisterFilterBar(*FrameFilters1, *TransactionsFrame1, section_);
}

void TTransactionsViewFrame::DetachChildren() {
    FrameTransactionsFilters1->Detach();
    if (accountSelection_ != nullptr) accountSelection_->Detach();
    FrameFilters1->Detach();
    TransactionsFrame1->Detach();
}

void TTransactionsViewFrame::Localize() {
    LocalizeAccountsButton();
    FrameTransactionsFilters1->Localize();
    if (accountSelection_ != nullptr) accountSelection_->Localize();
    TransactionsFrame1->Localize();
    FrameFilters1->Localize();
    LeftSplitterMoved();
}

// Focus and the first row come after BringUpToDate because they need a filled register. When that
// returns false, nothing here is touched.
void TTransactionsViewFrame::Activate() {
    if (!BringUpToDate()) return;
    RebuildAccountsMenu();
    ArrangeSidePanelLater();
    TransactionsFrame1->Tree().setFocus();
    PickFirstEntryRowIfNone(TransactionsFrame1->Tree());
}

// Returns false, with nothing refreshed, when the base class declines the activation.
bool TTransactionsViewFrame::BringUpToDate() {
    if (!BeginActivation()) return false;
    // Until the register has its column choice, it shows the running balance.
    const std::string layout = TransactionsFrame1->LayoutSection();
    Settings::CSettingsStorage* settings = GetSettings();
    // The default -1 marks a value that was never stored, so the column is switched on just once.
    // A user who has hidden it has 0 there, which is not -1 and is left alone.
    if (settings->ReadInteger(layout, "ShowColumns_13", -1) == -1)
        settings->WriteInteger(layout, "ShowColumns_13", 1);
    FrameTransactionsFilters1->Activate();
    // The tree rebuilds its rows at once and then asks for the register; the register is filled
    // at once all the same, so that a command given right after finds it filled.
    if (accountSelection_ != nullptr) accountSelection_->Activate(hiddenAccountsShown_);
    FitSidePanelToTree();
    Reload();
    // Every rebuild asked for before this call comes back (the tree's among them) was asked for
    // before the reload above and is answered by it.
    answeredByActivation_ = true;
    QMetaObject::invokeMethod(
        this, [this] { answeredByActivation_ = false; }, Qt::QueuedConnection);
    return true;
}

// Both parts get each code and pick out their own: the register its entry commands, the tool bar
// the period steps and search.
void TTransactionsViewFrame::ExecuteCommand(int code) {
    TransactionsFrame1->ExecuteCommand(code);
    FrameTransactionsFilters1->ExecuteCommand(code);
}

bool TTransactionsViewFrame::CommandAvailable(int code) const {
    // Add, Copy, Edit and Delete as the register's buttons allow them; the period and search always.
    return code > static_cast<int>(PanelCommand::Delete) || TransactionsFrame1->CommandAvailable(code);
}

std::int64_t TTransactionsViewFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // Posted by the tool bar when it is activated. It concerns only the layout, so the register is
    // not refilled.
    if (message == FrameMessage::SidePanel) {
        ArrangeSidePanel();
    } else {
        // A second rebuild of the same register would only double the activation's time.
        const auto reload = [this] {
            if (!answeredByActivation_) Reload();
        };
        HandleRegisterMessage(*TransactionsFrame1, *FrameTransactionsFilters1, Handle(), message, lParam,
                              reload);
        // Told after the shared handler has dealt with the message, so that whoever asks
        // CommandAvailable in answer meets the new selection.
        if (message == FrameMessage::SelectionChanged) CommandsChanged();
    }
    return 0;
}

// Does nothing while the panel is detached or no data base is open, so it may be called at any
// time.
void TTransactionsViewFrame::Reload() {
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return;
    // These are the values used when there is no account selection: an empty set and the default
    // currency. With one, both are handed over for it to fill in.
    std::set<std::uint64_t> accounts;
    std::uint64_t currency = db_->defaultCurrency;
    if (accountSelection_ != nullptr) accountSelection_->GetSelectedAccounts(accounts, currency);
    if (TransactionsFrame1->FilterPanelShown()) FrameFilters1->Refresh();
    TFrameTransactionsFilters& bar = *FrameTransactionsFilters1;
    TransactionsFrame1->SetContentFlags({.IncomeExpenseSections = bar.BtIncomeExpense->isChecked(),
                                         .TransfersSection = bar.BtTransfers->isChecked(),
                                         .TotalRow = bar.BtTotal->isChecked(),
                                         .FutureEntries = bar.BtFutureTransactions->isChecked()});
    TransactionsFrame1->SetGrouping({.ByCategory = bar.BtCategories->isChecked(),
                                     .ByFamilyMember = bar.BtFamily->isChecked(),
                                     .ByPayee = bar.BtPayee->isChecked(),
                                     .ByProject = bar.BtProjects->isChecked(),
                                     .BySplit = bar.BtSplit->isChecked(),
                                     .ByDescription = bar.BtGroupByName->isChecked()});
    const tavix::ADate firstDay = bar.DateFrame1->FirstDay();
    const tavix::ADate lastDay = bar.DateFrame1->LastDay();
    TransactionsFrame1->ShowAccounts(accounts, bar.StatusFilterActive(), firstDay, lastDay, currency,
                                     static_cast<std::uint8_t>(bar.GetStatusFilter()));
    // Gets the same last day as the register, so that the two agree: for a period of 1 to 31
    // March, both are given 31 March.
    if (accountSelection_ != nullptr) accountSelection_->SetBalanceDate(hiddenAccountsShown_, lastDay);
}

void TTransactionsViewFrame::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    TransactionsFrame1->Print(page, y, unit);
}
