#pragma once

// What the Transactions and Calendar panels share of their accounts side panel: the accounts menu
// of the Accounts button, the splitter's width limit and the spacer that keeps the tool bar in
// line with the side panel.

#include "Account.h"
#include "RuntimeMenus.h"

#include <QString>

#include <cstdint>
#include <vector>

class QMenu;
class QToolButton;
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
