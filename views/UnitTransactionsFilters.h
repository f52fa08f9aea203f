#pragma once

// The Transactions tool bar: View, Group by and Filters menus, the period selector, the selection
// total and the Actions button. It keeps its choices in its host's settings section, tells its
// host of every change with a window message and answers the host's questions when the host
// rebuilds; it never queries entries itself.

#include "ADate.h"
#include "Messages.h"
#include "PanelBase.h"
#include "ToolBarParts.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TDataBase;
class TDateFrame;

class TFrameTransactionsFilters final : public TToolBarBase,
                                        public toolbar::TViewGroupControls,
                                        public toolbar::TTransactionStatusControls {
    Q_OBJECT

public:
    explicit TFrameTransactionsFilters(QWidget* parent = nullptr);
    ~TFrameTransactionsFilters() override;

    void Attach(const WindowHandle& owner, const std::string& section, bool showFuture);
    // Shared-mode activation by a panel: the period follows the data base's shared period.
    void Activate();
    // Own-period activation by a window opened on a given period.
    void ActivateWithPeriod(tavix::ADate firstDay, tavix::ADate lastDay);
    void Localize();
    void Detach();
    void ExecuteCommand(int code);

    // ---- Event handlers ----
    void BtUpdateDataClick();

    // Controls, by their names, besides the View, Group by and status ones.
    TDateFrame* DateFrame1;
    QWidget* FiltersPanel;
    QLabel* LbTotalAmount;
    QToolBar* ActionsToolBar;
    QToolButton* BtFilters;
    QToolButton* BtActions;
    QAction* BtIncomeExpense;
    QAction* BtTransfers;
    QAction* BtLoans;
    QAction* BtTotal;
    QAction* BtFutureTransactions;
    QAction* BtCustomizeColumns;
    QAction* BtSplit;
    QAction* BtGroupByName;
};
