#pragma once

// What the Transactions and Calendar panels share of their accounts side panel: the accounts menu
// of the Accounts button, the splitter's width limit and the spacer that keeps the tool bar in
// line with the side panel; TAccountsPanelBase builds and runs all of it for them.

#include "Account.h"
#include "PanelBase.h"
#include "RuntimeMenus.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class IAccountSelection;
class QHBoxLayout;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDataBase;

namespace accountspanel {

inline constexpr int kMaxWidth = 400;
// The settings store's width of the side panel until the user moves its splitter.
inline constexpr int kDefaultWidth = 250;

// "BtAllAccounts" (Tag -1) and one "Account_Item<id>" per account the user may see (Tag its row in
// `accounts`), which the call refills.
void RebuildMenu(QMenu& menu, TDataBase* db, const QString& allAccountsCaption,
                 std::vector<tavix::TAccount>& accounts, const MenuClickHandler& onClick);

// The account an item stands for; 0 (all accounts) for the all-accounts item and for a row that
// no longer exists.
std::uint64_t AccountOfItem(const QAction& item, const std::vector<tavix::TAccount>& accounts);

// Refuses a width above the limit, setting it to the limit; an accepted width becomes the settings
// store's accounts-panel width, shared by both panels.
bool CanResize(int& newSize);

// The side panel's width: the chosen one, or, while the user has chosen none, the width that shows
// every name and balance whole (the content's width), never below the default nor above the limit.
int PanelWidth(bool chosen, int width, int contentWidth);

// Whether the side panel's width was chosen: stored in the settings file, or other than the default.
bool WidthChosen(int width);

// The spacer's width: in line with the side panel's right edge, at least 16; 16 when hidden.
int SpacerWidth(bool sidePanelShown, int sidePanelWidth, int splitterWidth, int buttonWidth);

} // namespace accountspanel

// A panel with the account tree in a side panel left of its list: the top strip ("TopPanel" with
// "AccountToolBar" and its Accounts button, the spacer "Panel1", then the panel's tool bar) and the
// splitter ("LeftSplitter", "LeftPanel" and the list's panel). The side panel's visibility is kept
// under "AccountsPanelVisible" of the panel's section, its width in the settings store.
class TAccountsPanelBase : public TPanelBase {
    Q_OBJECT

public:
    void RebuildAccountsMenu();
    void BtAccountsClick();
    void BtAccountsMenuClick(QAction& item);
    // Refuses a width above the limit (setting it to the limit); an accepted width becomes the
    // settings store's accounts-panel width.
    bool LeftSplitterCanResize(int& newSize);
    void LeftSplitterMoved();

    bool AccountsPanelShown() const { return accountsPanelShown_; }
    bool HiddenAccountsShown() const { return hiddenAccountsShown_; }

    // Controls, by their names.
    QWidget* TopPanel;
    QToolBar* AccountToolBar;
    QToolButton* BtAccounts;
    QMenu* AccountsMenu;
    QWidget* Panel1;
    QSplitter* LeftSplitter;
    QWidget* LeftPanel;

protected:
    TAccountsPanelBase(QWidget* parent, const char* objectName, std::string section, int toolBarBottomMargin,
                       const char* listPanelName);

    // The panel's tool bar, after the spacer, taking the strip's growth.
    void AddToolBar(QWidget* toolBar);
    QWidget* ListPanel() const { return listPanel_; }
    QVBoxLayout* ListLayout() const { return listLayout_; }
    // The account tree; null while there is none.
    virtual IAccountSelection* AccountSelection() const = 0;

    void Attached() override;
    void SavingState() override;
    void LocalizeAccountsButton();
    // Activate's first steps: rebinds the children to the open data base and reads the hidden
    // accounts' setting and the side panel's width; false while nothing can be shown.
    bool BeginActivation();
    // Once the tree is activated: until the user sets the side panel's width, it is as wide as the
    // tree's names and balances need.
    void FitSidePanelToTree();
    // Shows or hides the side panel as its flag says, now or after the current event.
    void ArrangeSidePanel();
    void ArrangeSidePanelLater();

    bool accountsPanelShown_ = true;
    bool hiddenAccountsShown_ = false;

private:
    QHBoxLayout* topLayout_;
    QWidget* listPanel_;
    QVBoxLayout* listLayout_;
    std::vector<tavix::TAccount> accounts_;
    QString allAccountsCaption_ = QStringLiteral("<all>");
};
