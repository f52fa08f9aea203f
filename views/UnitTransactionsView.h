#pragma once

// The Transactions panel of the main window: the account tree on the left, the tool bar on top and
// the register filling the rest. It owns no data: on the Rebuild message it reads its tool bar, its
// quick-filter bar, its period selector and its account selection and has the register rebuilt
// from one query. It relays the main window's Edit commands to the register and the tool bar.

#include "AccountSelection.h"
#include "AccountsSidePanel.h"
#include "MainPanel.h"
#include "Messages.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Account.h"

class QAction;
class TAccountsFrame;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TFrameFilters;
class TFrameTransactionsFilters;
class TTransactionsFrame;

class TTransactionsViewFrame final : public QWidget, public IMainPanel {
    Q_OBJECT

public:
    static constexpr int kMaxAccountsPanelWidth = accountspanel::kMaxWidth;

    explicit TTransactionsViewFrame(QWidget* parent = nullptr);
    ~TTransactionsViewFrame() override;

    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& settingsSection) override;
    void Activate() override;
    void Localize() override;
    void SaveState() override;
    void ExecuteCommand(int code) override;
    bool HasPrintableList() const override { return true; }
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;

    // The account tree, once it exists; until then every account is shown. The panel attaches,
    // localises and detaches it with its other children; it does not own it.
    void SetAccountSelection(IAccountSelection* selection);
    // Where the account tree goes.
    QWidget* AccountsHost() const { return LeftPanel; }
    // Puts the account tree into the side panel and takes it as the panel's account selection.
    TAccountsFrame* InstallAccountTree();

    void Reload();
    void RebuildAccountsMenu();
    void BtAccountsClick();
    void BtAccountsMenuClick(QAction& item);
    // Refuses a width above the limit (setting it to the limit); an accepted width becomes the
    // settings store's accounts-panel width.
    bool LeftSplitterCanResize(int& newSize);
    void LeftSplitterMoved();
    WindowHandle Handle();

    bool AccountsPanelShown() const { return accountsPanelShown_; }
    bool HiddenAccountsShown() const { return hiddenAccountsShown_; }

    // Controls, by their names.
    QWidget* TopPanel;
    QToolBar* AccountToolBar;
    QToolButton* BtAccounts;
    QMenu* AccountsMenu;
    QWidget* Panel1;
    TFrameTransactionsFilters* FrameTransactionsFilters1;
    QSplitter* LeftSplitter;
    QWidget* LeftPanel;
    QWidget* RegisterPanel;
    TTransactionsFrame* TransactionsFrame1;
    TFrameFilters* FrameFilters1;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void ArrangeSidePanel();
    void AttachChildren();
    void DetachChildren();

    std::unique_ptr<TMessageReceiver> receiver_;
    std::string section_ = "TransactionsFrame";
    TDataBase* db_ = nullptr;
    bool attached_ = false;
    bool accountsPanelShown_ = true;
    bool hiddenAccountsShown_ = false;
    // From an activation's reload until the call it posts last comes back.
    bool answeredByActivation_ = false;
    std::vector<tavix::TAccount> accounts_;
    QString allAccountsCaption_ = QStringLiteral("<all>");
    IAccountSelection* accountSelection_ = nullptr;
};
