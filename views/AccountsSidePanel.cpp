#include "AccountsSidePanel.h"

#include "DataBase.h"
#include "ImageList.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace accountspanel {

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

std::uint64_t AccountOfItem(const QAction& item, const std::vector<tavix::TAccount>& accounts) {
    const int tag = TagOf(item);
    if (tag >= 0 && static_cast<std::size_t>(tag) < accounts.size())
        return accounts[static_cast<std::size_t>(tag)].header.id;
    return 0;
}

bool CanResize(int& newSize) {
    if (newSize > kMaxWidth) {
        newSize = kMaxWidth;
        return false;
    }
    GetSettings()->AccountsPanelWidth = newSize;
    return true;
}

int PanelWidth(bool chosen, int width, int contentWidth) {
    if (chosen) return width;
    return std::clamp(contentWidth, width, std::max(width, kMaxWidth));
}

bool WidthChosen(int width) {
    return width != kDefaultWidth || GetSettings()->ReadInteger("Main", "AccountsPanelWidth", -1) != -1;
}

int SpacerWidth(bool sidePanelShown, int sidePanelWidth, int splitterWidth, int buttonWidth) {
    if (!sidePanelShown) return 16;
    return std::max(16, sidePanelWidth + splitterWidth - buttonWidth - 8);
}

} // namespace accountspanel
