#pragma once

// The budget page's tool bar: budgets or saving targets, Show all and the column chooser; the
// status filter; the grouping; the period buttons; the quick-filter and Actions toggles. It keeps
// its choices in its controls and its settings section, tells its owner by posted messages, and
// is read by the page at every rebuild.

#include "Messages.h"
#include "PanelBase.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

class TFrameBudgetFilters final : public TToolBarBase, public toolbar::TViewGroupControls {
    Q_OBJECT

public:
    explicit TFrameBudgetFilters(QWidget* parent = nullptr);
    ~TFrameBudgetFilters() override;

    // Once, by the page: the owner, the section, and the stored choices restored.
    void Attach(const WindowHandle& owner, const std::string& section);
    void Detach();
    void Localize();
    // 5 previous period, 6 next period, 7 show or hide the quick-filter bar; others do nothing.
    void ExecuteCommand(int code);

    bool IsStatusFilterOn() const;
    bool IsCompletedFilter() const;
    bool BudgetsWanted() const;
    bool ShowAll() const;
    int PeriodOffset() const { return periodOffset_; }
    // The quick-filter bar is shown (QuickFilterShown), as the page asks it.
    bool FiltersShown() const { return QuickFilterShown(); }

    // ---- Event handlers ----
    void BtUpdateDataClick();
    void BtShowAllClick();
    void BtPrevClick();
    void BtNextClick();
    void BtTodayClick();

    // Controls, by their names, besides the View and Group by ones.
    QToolBar* PeriodToolBar;
    QToolButton* BtPrev;
    QToolButton* BtToday;
    QToolButton* BtNext;
    QToolBar* ActionsToolBar;
    QToolButton* BtFilters;
    QToolButton* BtActions;
    QAction* BtBudget;
    QAction* BtSavings;
    QAction* BtShowAll;
    QAction* BtCustomizeColumns;
    QMenu* FiltersMenu;
    QAction* BtFilterNone;
    QAction* BtInProgress;
    QAction* BtCompleted;

private:
    void UpdateViewButton();
    void StepPeriod(int offset);

    int periodOffset_ = 0;
};
