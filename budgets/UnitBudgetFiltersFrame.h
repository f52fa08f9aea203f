#pragma once

// The budget page's tool bar: budgets or saving targets, Show all and the column chooser; the
// status filter; the grouping; the period buttons; the quick-filter and Actions toggles. It keeps
// its choices in its controls and its settings section, tells its owner by posted messages, and
// is read by the page at every rebuild.

#include "Messages.h"
#include "ToolBarParts.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

class TFrameBudgetFilters final : public QWidget {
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
    bool FiltersShown() const { return filtersShown_; }
    int PeriodOffset() const { return periodOffset_; }
    bool IsAttached() const { return attached_; }
    const std::string& Section() const { return section_; }
    WindowHandle Handle();

    // ---- Event handlers ----
    void BtUpdateDataClick();
    void BtShowAllClick();
    void BtCustomizeColumnsClick();
    void BtFiltersClick();
    void BtActionsClick();
    void BtPrevClick();
    void BtNextClick();
    void BtTodayClick();
    void ToggleFilters();
    void NotifyOwner();

    // Controls, by their names.
    QToolBar* ViewToolBar;
    QToolButton* BtView;
    QToolButton* BtGroup;
    QToolBar* PeriodToolBar;
    QToolButton* BtPrev;
    QToolButton* BtToday;
    QToolButton* BtNext;
    QToolBar* ActionsToolBar;
    QToolButton* BtFilters;
    QToolButton* BtActions;
    QMenu* ViewMenu;
    QAction* BtBudget;
    QAction* BtSavings;
    QAction* BtShowAll;
    QAction* BtCustomizeColumns;
    QMenu* GroupMenu;
    QAction* BtFlat;
    QAction* BtCategories;
    QAction* BtFamily;
    QAction* BtPayee;
    QAction* BtProjects;
    QMenu* FiltersMenu;
    QAction* BtFilterNone;
    QAction* BtInProgress;
    QAction* BtCompleted;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void UpdateViewButton();
    void UpdateGroupButton();
    void UpdateFilterButton();
    void StepPeriod(int offset);

    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    bool attached_ = false;
    bool restoring_ = false;
    std::string section_ = "BudgetFilters";
    bool filtersShown_ = false;
    int periodOffset_ = 0;
};
