#pragma once

// The Reports panel's tool bar: the report kind (View), the grouping (Group by), the chart style
// (Chart), the trend's period length (Graph by), the period selector, and the Filters and Legend
// toggles. It computes nothing: it keeps the choices in the settings, and tells the page of each
// change with the Rebuild message, whose parameter says whether the report must be collected
// again (0) or only drawn again (1).

#include "Messages.h"
#include "PanelBase.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QToolButton;
class TDataBase;
class TDateFrame;

class TReportFiltersFrame final : public TToolBarBase {
    Q_OBJECT

public:
    explicit TReportFiltersFrame(QWidget* parent = nullptr);
    ~TReportFiltersFrame() override;

    // Once, by the page: the window told of changes and the data base whose shared period the
    // period selector shows. Brings back the choices kept in the settings.
    void Attach(const WindowHandle& owner, TDataBase* dataBase);
    void Detach();
    // The period selector takes the data base's shared period.
    void Activate();
    void Localize();
    // 5 and 6 step the period, 7 shows or hides the quick-filter bar at once.
    void ExecuteCommand(int code);

    int GetReportType() const;
    int GetGroupBy() const;
    bool IsSummaryBar() const;
    int GetTrendStyle() const;
    int GetGraphBy() const;
    int GetStacking() const;
    bool IsTrend() const;

    bool LegendShown() const { return legendShown_; }

    // ---- Event handlers ----
    void BtUpdateDataClick();
    void BtUpdateChartClick();
    void BtShowTransactionsClick();
    void ToggleLegend();

    // Controls, by their names.
    QToolBar* ViewToolBar;
    QToolButton* BtView;
    QToolButton* BtGroup;
    QToolButton* BtChart;
    QToolButton* BtGraphBy;
    TDateFrame* DateFrame1;
    QWidget* ActionsPanel;
    QToolBar* ActionsToolBar;
    QToolButton* BtFilters;
    QToolButton* BtLegend;

    QMenu* ViewMenu;
    QAction* BtSummary;
    QAction* BtSummaryIncome;
    QAction* BtSummaryExpense;
    QAction* BtTrend;
    QAction* BtIncome;
    QAction* BtExpense;
    QAction* BtCashFlow;
    QAction* BtBalance;
    QAction* BtHiddenAccounts;
    QAction* BtTransfers;
    QAction* BtLoans;
    QAction* BtShowTransactions;

    QMenu* GroupMenu;
    QAction* BtIncomeExpense;
    QAction* BtAccounts;
    QAction* BtCategories;
    QAction* BtFamily;
    QAction* BtPayee;
    QAction* BtProjects;
    QAction* BtDescription;

    QMenu* GraphByMenu;
    QAction* BtDay;
    QAction* BtWeek;
    QAction* BtMonth;
    QAction* BtQuarter;
    QAction* BtYear;

    QMenu* ChartMenu;
    QAction* BtPie;
    QAction* BtBarSummary;
    QAction* BtLine;
    QAction* BtBar;
    QAction* BtArea;
    QAction* BtNoStacked;
    QAction* BtStacked;
    QAction* BtStackedPercentage;
    QAction* BtAmount;
    QAction* BtQuantity;
    QAction* BtPrice;
    QAction* BtShowLegend;
    QAction* BtShowValues;

    QMenu* LegendMenu;
    QAction* BtLevelUp;
    QAction* BtSelectAll;
    QAction* BtClearAll;

private:
    void RestoreChoices();
    void StoreReportType();
    void StoreChartStyle();
    void StoreGroupBy();
    void StoreGraphBy();
    // Rebuild with `redrawOnly` 1 when the report need not be collected again.
    void NotifyOwner(int redrawOnly);
    bool IsIncomeOrExpenseTrend() const;

    bool legendShown_ = true;
};
