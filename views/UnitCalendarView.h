#pragma once

// The Calendar panel of the main window: the account tree on the left, the Calendar tool bar on
// top and the month grid filling the rest, with the quick-filter bar in the grid's filter panel.
// On the Rebuild message it reads the tool bar, the period selector and the account tree and has the
// grid refilled.

#include "Account.h"
#include "AccountsSidePanel.h"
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

class TCalendarViewFrame final : public TAccountsPanelBase {
    Q_OBJECT

public:
    explicit TCalendarViewFrame(QWidget* parent = nullptr);
    ~TCalendarViewFrame() override;

    void Activate() override;
    void Localize() override;
    // 3 opens the grid's selected day; 5 and 6 step the period; 7 shows or hides the quick filter.
    void ExecuteCommand(int code) override;
    // The grid adds, copies and deletes nothing: those commands are off.
    bool CommandAvailable(int code) const override;

    void Reload();

    // Controls, by their names.
    TCalendarFiltersFrame* CalendarFiltersFrame1;
    TAccountsFrame* AccountsFrame1;
    QWidget* CalendarPanel;
    TCalendarFrame* CalendarFrame1;
    TFrameFilters* FrameFilters1;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void AttachChildren() override;
    void DetachChildren() override;
    void Attached() override;
    IAccountSelection* AccountSelection() const override;
};
