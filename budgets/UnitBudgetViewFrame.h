#pragma once

// The Budget panel: the budgets or saving targets of the open data base in an owner-drawn tree,
// one row per budget under its interval and group rows, with target, actual, remainder and
// progress of one period; below it the history or forecast of the selected budgets, with a menu
// of one budget's periods that opens their transactions; on the right Add, Edit, Delete and the
// bulk-action panel.

#include "BudgetHistoryChart.h"
#include "BudgetRows.h"
#include "BudgetRules.h"
#include "MainPanel.h"
#include "Messages.h"
#include "RegisterServices.h"
#include "Settingsstorage.h"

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

class TFrameBudgetView final : public QWidget, public IMainPanel {
    Q_OBJECT

public:
    // Runs the column chooser on the columns of a section; true on OK. The program installs its own.
    using ColumnChooser = std::function<bool(QWidget* owner, const std::string& section,
                                             const std::vector<Settings::TColumn>& columns)>;
    static void SetColumnChooser(ColumnChooser chooser);
    static void SetHistoryChartFactory(BudgetHistoryChartFactory factory);

    explicit TFrameBudgetView(QWidget* parent = nullptr);
    ~TFrameBudgetView() override;
    // For the Transactions window a history period opens.
    void SetRegisterServices(TRegisterServices services) { registerServices_ = std::move(services); }

    // ---- The main window's calls ----
    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& settingsSection) override;
    void Activate() override;
    void Localize() override;
    void SaveState() override;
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
    void CustomizeColumns();
    void UpdateButtons();
    std::string LayoutSection() const;
    static QString GetColumnCaption(int tag);

    void BtAddClick();
    void BtEditClick();
    void BtDeleteClick();
    void BtExpandAllClick();
    void BtCollapseAllClick();
    void HeaderClick(int column, Qt::MouseButton button);
    void HeaderDragged();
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
    WindowHandle Handle();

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
    QWidget* ButtonsPanel;
    QPushButton* BtAdd;
    QPushButton* BtEdit;
    QPushButton* BtDelete;
    TFrameActions* FrameActions1;
    QMenu* BudgetMenu;
    QAction* BtMenuAdd;
    QAction* BtMenuEdit;
    QAction* BtMenuDelete;
    QAction* BtExpandAll;
    QAction* BtCollapseAll;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TRegisterServices registerServices_;

    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void Initialize();
    void AttachChildren();
    void DetachChildren();
    void MakeChart();
    void ScheduleDetails();
    void BuildTransactionsMenu(const std::vector<tavix::TBudget::TBudgetHistory>& periods, int depth,
                               bool history);
    std::set<std::uint64_t> SelectedBudgetIds() const;
    std::vector<TVTNode*> SelectedNodes() const;
    TVTNode* FocusedBudgetNode() const;
    budgets::BudgetRowOptions RowOptions() const;
    void KeepTreeRoom();
    void ShareOutDefaultHeight();
    void ExpandNewGroups(TVTNode* node);
    static void CheckDepthItem(QMenu& menu, int depth);

    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    TDataBase* db_ = nullptr;
    bool attached_ = false;
    std::string section_ = "BudgetView";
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
};
