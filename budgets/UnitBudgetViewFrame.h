#pragma once

// The Budget panel: the budgets or saving targets of the open data base in an owner-drawn tree,
// one row per budget under its interval and group rows, with target, actual, remainder and
// progress of one period; below it the history or forecast of the selected budgets, with a menu
// of one budget's periods that opens their transactions; on the right Add, Edit, Delete and the
// bulk-action panel.

#include "BudgetHistoryChart.h"
#include "BudgetRows.h"
#include "BudgetRules.h"
#include "ListButtons.h"
#include "ListEntryRules.h"
#include "PanelBase.h"
#include "RegisterServices.h"
#include "RowSelection.h"
#include "Settingsstorage.h"
#include "Transactionstreeutils.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Budget.h"

class ImageList;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TFrameActions;
class TFrameBudgetFilters;
class TFrameFilters;
class TVirtualDrawTree;
struct TVTNode;

class TFrameBudgetView final : public TPanelBase, public TListButtonWidgets {
    Q_OBJECT

public:
    explicit TFrameBudgetView(QWidget* parent = nullptr);
    ~TFrameBudgetView() override;
    // The history pane's chart, made at each attach; without a factory the pane shows its placeholder.
    void SetHistoryChartFactory(BudgetHistoryChartFactory factory) { chartFactory_ = std::move(factory); }
    // The column chooser and the actions panel's text input of the page, and the editor of the
    // Transactions window a history period opens; without a chooser "Customize columns" does nothing.
    void SetRegisterServices(TRegisterServices services);

    // ---- The main window's calls ----
    void Activate() override;
    void Localize() override;
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;
    bool HasPrintableList() const override { return attached_; }
    // The rows as the tree shows them: collapsed groups print without their budgets.
    void PrintList(VTUtils::TPrintPage& page, int& y, int unit) override;

    // ---- The page ----
    // With keep the rows are rebuilt from the last calculation (a period step); otherwise the
    // budgets are computed again.
    void Refresh(bool keep);
    void LoadColumns();
    // The interval column's default width: the widest range of a week, a month or a year.
    int IntervalFitWidth() const;
    void CustomizeColumns();
    void UpdateButtons();
    static QString GetColumnCaption(int tag);

    void BtAddClick();
    void BtEditClick();
    void BtDeleteClick();
    void BtExpandAllClick();
    void BtCollapseAllClick();
    void ShowFilterPanel(bool shown);
    void ShowButtonsPanel(bool shown);
    // Applies the bulk action whose code the actions panel posted to every selected budget.
    void ApplyAction(int code);

    // ---- History, forecast and drill-down ----
    void ShowBudgetDetails();
    void ApplyDetailsMode();
    void BtHistoryClick();
    void BtForecastClick();
    void BtHistoryDepthClick(int depth);
    void BtForecastDepthClick(int depth);
    // Opens the Transactions window with the period of the menu item's index.
    void ShowTransactionsClick(int index);

    bool IsAttached() const { return attached_; }
    bool ShowHistory() const { return showHistory_; }
    int HistoryDepth() const { return historyDepth_; }
    int ForecastDepth() const { return forecastDepth_; }
    const std::vector<tavix::TBudget>& CalculatedBudgets() const { return calculated_; }
    const budgets::GroupMembers& GroupMembers() const { return members_; }
    // What the chart was last given: the merged periods, and whether anything was drawn.
    const budgets::MergedPeriods& ChartPeriods() const { return chartPeriods_; }
    bool ChartDrawn() const { return chartDrawn_; }
    IBudgetHistoryChart* Chart() const { return chart_.get(); }
    int CalculationCount() const { return calculations_; }

    // Controls, by their names.
    TFrameBudgetFilters* FrameBudgetFilters1;
    QWidget* LeftPanel;
    QWidget* FilterPanel;
    TFrameFilters* FrameFilters1;
    QSplitter* TopSplitter;
    TVirtualDrawTree* BudgetTree;
    QWidget* BottomPanel;
    QToolBar* ChartSettingsPanel;
    QToolButton* BtHistory;
    QToolButton* BtForecast;
    QToolButton* BtTransactions;
    QMenu* HistoryMenu;
    QMenu* ForecastMenu;
    QMenu* TransactionsMenu;
    QWidget* ChartHost;
    QLabel* ChartPlaceholder;
    QMenu* BudgetMenu;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TRegisterServices registerServices_;
    BudgetHistoryChartFactory chartFactory_;

    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void AttachChildren() override;
    void DetachChildren() override;
    void Attached() override;
    void SavingState() override;
    void MakeChart();
    void ScheduleDetails();
    void BuildTransactionsMenu(const std::vector<tavix::TBudget::TBudgetHistory>& periods, int depth,
                               bool history);
    std::set<std::uint64_t> SelectedBudgetIds() const;
    std::vector<TVTNode*> SelectedNodes() const;
    // The budgets of the selected rows, in the tree's order; group rows stand for none.
    std::vector<listrules::TListTarget> SelectedBudgets() const;
    // Whether Delete would take one of the selected budgets: it passes over the others silently.
    bool AnySelectedBudgetDeletable() const;
    TVTNode* FocusedBudgetNode() const;
    // Focuses the first row of the budget, where the next command (Edit, Delete) is meant to go.
    void FocusBudgetRow(std::uint64_t id);
    budgets::BudgetRowOptions RowOptions() const;
    void KeepTreeRoom();
    void ShareOutDefaultHeight();
    void ExpandNewGroups(TVTNode* node, std::set<std::pair<std::uint64_t, std::uint64_t>>& present);
    static void CheckDepthItem(QMenu& menu, int depth);

    TListButtons buttons_{*this};
    std::uint64_t viewCurrency_ = 0;
    std::uint64_t layoutBaseId_ = 0;
    bool layoutLoaded_ = false;
    std::vector<tavix::TBudget> calculated_;
    budgets::GroupMembers members_;
    std::u16string searchText_;
    bool groupByCategory_ = false;
    bool groupByFamily_ = false;
    bool groupByPayee_ = false;
    bool groupByProject_ = false;
    bool showHistory_ = true;
    int historyDepth_ = 7;
    int forecastDepth_ = 7;
    int periodOffset_ = 0;
    std::array<std::u16string, 12> monthNames_;
    std::u16string ownerFallback_ = u"Administrator";
    std::array<std::u16string, 8> intervalCaptions_;
    std::unique_ptr<ImageList> budgetIcons_;
    std::unique_ptr<IBudgetHistoryChart> chart_;
    budgets::MergedPeriods chartPeriods_;
    bool chartDrawn_ = false;
    bool detailsPending_ = false;
    bool defaultBottomPending_ = false; // no stored or dragged height: the pane takes a share
    int wantedBottomHeight_ = 0;        // the pane's height as last set or dragged; 0 none
    int calculations_ = 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> knownGroups_; // parent key, group key
    TRevertWatch revertWatch_;
};
