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

class TTransactionsViewFrame final : public TAccountsPanelBase {
    Q_OBJECT

public:
    static constexpr int kMaxAccountsPanelWidth = accountspanel::kMaxWidth;

    explicit TTransactionsViewFrame(QWidget* parent = nullptr);
    ~TTransactionsViewFrame() override;

    void Activate() override;
    void Localize() override;
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;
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
    // What showing the panel does to its register, without taking the keyboard: the tool bar, the
    // account tree and the quick-filter bar read again over the open data base and its user, and
    // the register filled from them; for a command that reads the register while another panel is
    // shown. False while nothing can be shown.
    bool BringUpToDate();

    // Controls, by their names.
    TFrameTransactionsFilters* FrameTransactionsFilters1;
    QWidget* RegisterPanel;
    TTransactionsFrame* TransactionsFrame1;
    TFrameFilters* FrameFilters1;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void AttachChildren() override;
    void DetachChildren() override;
    IAccountSelection* AccountSelection() const override { return accountSelection_; }

    // From an activation's reload until the call it posts last comes back.
    bool answeredByActivation_ = false;
    IAccountSelection* accountSelection_ = nullptr;
};
