#pragma once

// The Calendar panel of the main window: the account tree on the left, the Calendar tool bar on
// top and the month grid filling the rest, with the quick-filter bar in the grid's filter panel.
// On the Rebuild message it reads the tool bar, the period selector and the account tree and has the
// grid refilled.

#include "Account.h"
#include "MainPanel.h"
#include "Messages.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TAccountsFrame;
class TCalendarFiltersFrame;
class TCalendarFrame;
class TDataBase;
class TFrameFilters;

class TCalendarViewFrame final : public QWidget, public IMainPanel {
    Q_OBJECT

public:
    explicit TCalendarViewFrame(QWidget* parent = nullptr);
    ~TCalendarViewFrame() override;

    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& settingsSection) override;
    void Activate() override;
    void Localize() override;
    void SaveState() override;
    // 3 opens the grid's selected day; 5 and 6 step the period; 7 shows or hides the quick filter.
    void ExecuteCommand(int code) override;

    void Reload();
    void RebuildAccountsMenu();
    void BtAccountsClick();
    void BtAccountsMenuClick(QAction& item);
    bool LeftSplitterCanResize(int& newSize);
    void LeftSplitterMoved();
    WindowHandle Handle();

    bool AccountsPanelShown() const { return accountsPanelShown_; }

    // Controls, by their names.
    QWidget* TopPanel;
    QToolBar* AccountToolBar;
    QToolButton* BtAccounts;
    QMenu* AccountsMenu;
    QWidget* Panel1;
    TCalendarFiltersFrame* CalendarFiltersFrame1;
    QSplitter* LeftSplitter;
    QWidget* LeftPanel;
    TAccountsFrame* AccountsFrame1;
    QWidget* CalendarPanel;
    TCalendarFrame* CalendarFrame1;
    TFrameFilters* FrameFilters1;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void ArrangeSidePanel();
    void AttachChildren();
    void DetachChildren();

    std::unique_ptr<TMessageReceiver> receiver_;
    std::string section_ = "CalendarView";
    TDataBase* db_ = nullptr;
    bool attached_ = false;
    bool accountsPanelShown_ = true;
    bool hiddenAccountsShown_ = false;
    std::vector<tavix::TAccount> accounts_;
    QString allAccountsCaption_ = QStringLiteral("<all>");
};
