#pragma once
// The Loans panel's tool bar: which summary rows the page shows, how it groups the loans, which
// loans it lets through by state, the page's column chooser, and the toggles of the page's
// quick-filter bar and buttons panel. It computes nothing: the page reads its items and getters at
// every rebuild, and the bar tells the page of every change by a posted message.

#include "Messages.h"
#include "PanelBase.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

class TFrameLoansFilters final : public TToolBarBase, public toolbar::TViewGroupControls {
    Q_OBJECT

public:
    explicit TFrameLoansFilters(QWidget* parent = nullptr);
    ~TFrameLoansFilters() override;

    // Once, by the page: the window its messages go to. Brings back the stored grouping and state.
    void Attach(const WindowHandle& owner);
    // Command 7 shows or hides the quick-filter bar; the others do nothing here.
    void ExecuteCommand(int code);
    // The state filter of the menu applies: the quick-filter bar is hidden and a state is chosen.
    bool IsStatusFilterOn() const;
    // Completed (nothing remains) rather than in progress.
    bool IsCompletedFilter() const;

    // ---- Event handlers ----
    void BtUpdateDataClick();

    // Controls, by their names, besides the View and Group by ones.
    QToolBar* ActionsToolBar;
    QToolButton* BtFilters;
    QToolButton* BtActions;
    QAction* BtLoansCredits;
    QAction* BtTotal;
    QAction* BtCustomizeColumns;
    QMenu* FiltersMenu;
    QAction* BtFilterNone;
    QAction* BtInProgress;
    QAction* BtCompleted;
};
