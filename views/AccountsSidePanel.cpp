/*
 * Builds and runs a side panel beside a list, with the Accounts button, its menu and the spacer in
 * the tool bar strip. The functions in the namespace work out menu rows and widths; the base class
 * applies them to its widgets. The width lives in the settings store, while the visibility flag is
 * kept under the panel's own section. A click on the button flips the flag and leaves the rest to
 * the event loop, where ArrangeSidePanel brings the widgets in line and ends with the spacer.
 */
#include "AccountsSidePanel.h"

#include "AccountSelection.h"
#include "DataBase.h"
#include "ImageList.h"
#include "Localizationkit.h"
#include "PanelLayout.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "UnitAccountsFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace accountspanel {

// The menu and `accounts` must be refilled together, as an account item's tag is its row in that
// vector. The all-accounts item is added before the data base check, so a null or closed data base
// leaves that item alone and an empty vector.
void RebuildMenu(QMenu& menu, TDataBase* db, const QString& allAccountsCaption,
                 std::vector<tavix::TAccount>& accounts, const MenuClickHandler& onClick) {
    ClearMenu(menu);
    AddMenuItem(menu, QStringLiteral("BtAllAccounts"), allAccountsCaption, -1, onClick);
    accounts.clear();
    if (db == nullptr || !db->IsOpen()) return;
    db->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    const auto* icons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    for (std::size_t row = 0; row < accounts.size(); ++row) {
        const tavix::TAccount& account = accounts[row];
        QAction* item = AddMenuItem(menu, QStringLiteral("Account_Item") + QString::number(account.header.id),
                                    ToQString(account.name), static_cast<int>(row), onClick);
        if (icons != nullptr) item->setIcon(icons->Icon(account.icon));
    }
}

// With three accounts, tag 2 gives the last id, while tag 3 and the all-accounts tag -1 give 0.
std::uint64_t AccountOfItem(const QAction& item, const std::vector<tavix::TAccount>& accounts) {
    const int tag = TagOf(item);
    if (tag >= 0 && static_cast<std::size_t>(tag) < accounts.size())
        return accounts[static_cast<std::size_t>(tag)].header.id;
    return 0;
}

// The limit itself passes: 400 is stored, but 450 comes back as 400 with false and the store keeps
// its former width.
bool CanResize(int& newSize) {
    if (newSize > kMaxWidth) {
        newSize = kMaxWidth;
        return false;
    }
    GetSettings()->AccountsPanelWidth = newSize;
    return true;
}

// With 250 not chosen, a content width of 320 gives 320, 500 gives 400 and 100 gives 250. The
// std::max keeps the upper bound from falling below the lower one, as std::clamp requires.
int PanelWidth(bool chosen, int width, int contentWidth) {
    if (chosen) return width;
    return std::clamp(contentWidth, width, std::max(width, kMaxWidth));
}

// The fallback -1 stands for no stored value, so a width of exactly 250 counts as chosen once the
// settings hold one.
bool WidthChosen(int width) {
    return width != kDefaultWidth || GetSettings()->ReadInteger("Main", "AccountsPanelWidth", -1) != -1;
}

// Button, spacer and 8 more pixels reach the splitter's right edge: a side panel of 250, a
// splitter of 6 and a button of 100 give a spacer of 148.
int SpacerWidth(bool sidePanelShown, int sidePanelWidth, int splitterWidth, int buttonWidth) {
    if (!sidePanelShown) return 16;
    return std::max(16, sidePanelWidth + splitterWidth - buttonWidth - 8);
}

} // namespace accountspanel

TAccountsPanelBase::TAccountsPanelBase(QWidget* parent, const char* objectName, std::string section,
                                       int toolBarBottomMargin, const char* listPanelName)
    : TPanelBase(parent, objectName, std::move(section)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const panellayout::TTopStrip strip = panellayout::NewTopStrip(this, toolBarBottomMargin);
    TopPanel = strip.panel;
    topLayout_ = strip.layout;
    AccountToolBar = strip.toolBar;
    AccountsMenu = new QMenu(this);
    AccountsMenu->setObjectName(QStringLiteral("AccountsMenu"));
    BtAccounts = panellayout::AddMenuButton(AccountToolBar, AccountsMenu, QStringLiteral("BtAccounts"),
                                            QStringLiteral("Accounts"), QStringLiteral("user-home-symbolic"));
    topLayout_->addWidget(AccountToolBar);
    Panel1 = panellayout::AddSpacer(strip, QStringLiteral("Panel1"));
    layout->addWidget(TopPanel);

    const panellayout::TSideSplit split = panellayout::NewSideSplit(this, 180, QMargins(8, 0, 0, 0));
    LeftSplitter = split.splitter;
    LeftPanel = split.leftPanel;
    listPanel_ = new QWidget(LeftSplitter);
    listPanel_->setObjectName(QString::fromLatin1(listPanelName));
    listLayout_ = new QVBoxLayout(listPanel_);
    listLayout_->setContentsMargins(0, 0, 8, 8);
    panellayout::FinishSideSplit(split, listPanel_, *layout);

    // Connected last, because the handlers use LeftPanel, LeftSplitter, Panel1 and BtAccounts,
    // which the lines above have to set first.
    panellayout::ConnectPanelButton(BtAccounts, this, accountsPanelShown_, [this] { BtAccountsClick(); });
    panellayout::ConnectSideSplitter(
        LeftSplitter, this, [this](int& width) { return LeftSplitterCanResize(width); },
        [this] { LeftSplitterMoved(); });
}

void TAccountsPanelBase::AddToolBar(QWidget* toolBar) {
    topLayout_->addWidget(toolBar, 1);
}

// Only reads the flag back; the widgets follow it when ArrangeSidePanel runs. Without a stored
// value the side panel is shown.
void TAccountsPanelBase::Attached() {
    panellayout::SetSideWidth(*LeftSplitter, GetSettings()->AccountsPanelWidth, width());
    accountsPanelShown_ = GetSettings()->ReadInteger(section_, "AccountsPanelVisible", 1) == 1;
}

void TAccountsPanelBase::SavingState() {
    GetSettings()->WriteInteger(section_, "AccountsPanelVisible", accountsPanelShown_ ? 1 : 0);
}

void TAccountsPanelBase::LocalizeAccountsButton() {
    BtAccounts->setText(ToQString(Translate(1005, u"Accounts")));
    allAccountsCaption_ = ToQString(Translate(18021, u"<all>"));
}

bool TAccountsPanelBase::BeginActivation() {
    if (!BindToOpenDataBase()) return false;
    Settings::CSettingsStorage* settings = GetSettings();
    hiddenAccountsShown_ = settings->ReadInteger("Accounts", "ShowHiddenAccounts", 0) == 1;
    // Set again on each activation, since another panel may have changed the shared width in the
    // meantime.
    panellayout::SetSideWidth(*LeftSplitter, settings->AccountsPanelWidth);
    return true;
}

void TAccountsPanelBase::FitSidePanelToTree() {
    // No selection, or one that is not a TAccountsFrame, gives null here and the width stays as it
    // is.
    const auto* tree = dynamic_cast<const TAccountsFrame*>(AccountSelection());
    if (tree == nullptr) return;
    Settings::CSettingsStorage* settings = GetSettings();
    const int width = settings->AccountsPanelWidth;
    const int fitted =
        accountspanel::PanelWidth(accountspanel::WidthChosen(width), width, tree->ContentWidth());
    if (fitted == width) return;
    settings->AccountsPanelWidth = fitted;
    panellayout::SetSideWidth(*LeftSplitter, fitted);
}

void TAccountsPanelBase::RebuildAccountsMenu() {
    accountspanel::RebuildMenu(*AccountsMenu, db_, allAccountsCaption_, accounts_,
                               [this](QAction& item) { BtAccountsMenuClick(item); });
}

void TAccountsPanelBase::BtAccountsMenuClick(QAction& item) {
    if (IAccountSelection* selection = AccountSelection())
        selection->SelectAccount(accountspanel::AccountOfItem(item, accounts_));
}

void TAccountsPanelBase::BtAccountsClick() {
    accountsPanelShown_ = !accountsPanelShown_;
    ArrangeSidePanelLater();
}

void TAccountsPanelBase::ArrangeSidePanelLater() {
    // With `this` as context, Qt drops the call if the panel is destroyed first. Each queued call
    // applies the flag as it stands when the call runs.
    QTimer::singleShot(0, this, [this] { ArrangeSidePanel(); });
}

void TAccountsPanelBase::ArrangeSidePanel() {
    BtAccounts->setChecked(accountsPanelShown_);
    LeftPanel->setVisible(accountsPanelShown_);
    listLayout_->setContentsMargins(accountsPanelShown_ ? 0 : 8, 0, 8, 8);
    // Comes last, because the spacer's width depends on whether LeftPanel is hidden by now.
    LeftSplitterMoved();
}

bool TAccountsPanelBase::LeftSplitterCanResize(int& newSize) {
    return accountspanel::CanResize(newSize);
}

void TAccountsPanelBase::LeftSplitterMoved() {
    // isHidden tells of LeftPanel's own state; isVisible would also be false while a parent is not
    // shown, and the spacer would shrink to 16.
    Panel1->setFixedWidth(accountspanel::SpacerWidth(!LeftPanel->isHidden(), LeftPanel->width(),
                                                     LeftSplitter->handleWidth(), BtAccounts->width()));
}
