#pragma once

// The Scheduler tool bar: the View menu chooses between the scheduled transactions and the
// scheduled events, Group by and the schedules' status filter, the selection total and the Actions
// button. It has no period: the list of schedules has no date range.

#include "Messages.h"
#include "PanelBase.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

class TSchedulerFiltersFrame final : public TToolBarBase, public toolbar::TViewGroupControls {
    Q_OBJECT

public:
    explicit TSchedulerFiltersFrame(QWidget* parent = nullptr);
    ~TSchedulerFiltersFrame() override;

    void Attach(const WindowHandle& owner, const std::string& section);
    void Localize();
    void Detach();
    // Codes 5 and 6 are ignored (no period); 7 toggles the quick-filter state.
    void ExecuteCommand(int code);
    // With the status filter on: true for the active schedules, false for the stopped ones.
    bool ActiveWanted() const;

    // ---- Event handlers ----
    void BtUpdateDataClick();

    // Controls, by their names, besides the View and Group by ones.
    QLabel* LbTotalAmount;
    QToolBar* ActionsToolBar;
    QToolButton* BtFilters;
    QToolButton* BtActions;
    QAction* BtTransactions;
    QAction* BtEvents;
    QAction* BtIncomeExpense;
    QAction* BtTransfers;
    QAction* BtLoans;
    QAction* BtCustomizeColumns;
    QMenu* FiltersMenu;
    QAction* BtFilterNone;
    QAction* BtActive;
    QAction* BtStopped;

private:
    void StoreViewMode();
};
