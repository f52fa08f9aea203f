#pragma once

// The Reports panel of the main window: the report tool bar on top, the quick-filter bar above the
// chart on the left, and the legend (one check box per series) on the right. It owns the report's
// accumulator, its collected transactions and the legend's state. It collects and builds the
// report on the Rebuild message, redraws it for chart choices and legend changes, drills into
// sub-categories and back, and shows a figure's transactions in the Transactions window.

#include "PanelBase.h"
#include "RegisterServices.h"
#include "ReportCollect.h"
#include "ReportSeries.h"
#include "Reportutils.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QMenu;
class QAction;
class QSplitter;
class TChartFrame;
class TFrameFilters;
class TReportFiltersFrame;

class TFrameReportsView final : public TPanelBase {
    Q_OBJECT

public:
    static constexpr int kMinLegendWidth = 150;
    static constexpr int kMaxLegendWidth = 400;

    explicit TFrameReportsView(QWidget* parent = nullptr);
    ~TFrameReportsView() override;
    // For the Transactions window of a figure.
    void SetRegisterServices(TRegisterServices services) { registerServices_ = std::move(services); }

    // IMainPanel: Attach sets the page up for the open data base, with the program's texts.
    void Activate() override;
    void Localize() override;
    void ExecuteCommand(int code) override;
    bool CommandAvailable(int code) const override;

    // Attach over a given data base with the given texts.
    void Initialize(TDataBase* dataBase, int firstDayOfWeek, const TSeriesLabels& labels,
                    const std::array<std::u16string, 12>& monthNames);
    // lParam 1 only redraws; anything else collects and builds the report anew.
    void CollectTransactions(std::int64_t lParam);
    void UpdateChart();
    void ShowFilterBar(bool shown);
    void ShowLegend(bool shown);
    void LevelUp();
    void CheckLegendItems(bool checked);
    void ShowReportTransactions();
    // The transactions behind one figure: a series (by its position in the report) in one period,
    // or in all of them when `period` is negative.
    void ShowFigureTransactions(std::size_t seriesIndex, int period);
    void CBLegendClickCheck(int item);
    void CBLegendDblClick(int item);
    // A click on a slice or a summary's bar drills into it when it has sub-entries, and shows its
    // transactions otherwise; a click on a trend's point or bar shows the transactions behind it.
    void ChartPointClick(int pane, int series, int point);

    std::uint64_t DrillLevel() const { return drillLevel_; }
    std::uint64_t ViewCurrency() const { return viewCurrency_; }
    const TReportData& Report() const { return report_; }
    // Copies of the report's transactions, as the Transactions window gets them.
    std::vector<tavix::TTransaction> Transactions() const;
    const std::map<std::uint64_t, bool>& LegendState() const { return legendState_; }

    // Controls, by their names.
    TReportFiltersFrame* ReportFiltersFrame1;
    QWidget* Panel1;
    QSplitter* RightSplitter;
    QWidget* ChartPanel;
    QWidget* FilterPanel;
    TFrameFilters* FrameFilters1;
    TChartFrame* ChartFrame1;
    QListWidget* CBLegend;
    QMenu* LegendMenu;
    QAction* BtLevelUp;
    QAction* BtSelectAll;
    QAction* BtClearAll;

protected:
    // Enter on the legend drills into the current series, as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) override;
    void AttachChildren() override;
    void DetachChildren() override;
    void Attached() override;
    // The page's own requests run after the handler that makes them, once however often asked.
    void CollectSoon();
    TCollectRequest ReadChoices() const;
    // One figure behind a drill-down list: a series in one period (all when negative), or every
    // counted row for the balance and cash flow.
    struct TShownFigure {
        std::uint64_t key = 0;
        int period = -1;
        bool everyCounted = false;
    };
    TSeriesRequest SeriesRequest(const TCollectRequest& request, std::uint64_t viewCurrency,
                                 std::map<std::uint64_t, bool>& legendState) const;
    static std::vector<std::size_t> FigureRows(const TCollectedRows& collected,
                                               const std::vector<TFigureOfTransaction>& figures, int grouping,
                                               const TShownFigure& shown);
    // The transactions a new collection of the report gives in the period and, with `shown`, in
    // that figure, with their texts: for a drill-down list after a change made in it.
    std::vector<tavix::TTransaction> FreshRows(const TShownFigure* shown);
    void FillLegend();
    bool DrillInto(std::uint64_t key);

    TRegisterServices registerServices_;

    bool textsGiven_ = false;
    bool collectedOnce_ = false;
    bool collectPending_ = false;
    bool fillingLegend_ = false;
    std::map<std::uint64_t, bool> legendState_;
    std::uint64_t drillLevel_ = 0;
    std::uint64_t viewCurrency_ = 0;
    int firstDayOfWeek_ = 0;
    TReportData report_;
    TCollectedRows collected_;
    std::vector<TFigureOfTransaction> figures_;
    std::array<std::u16string, 12> monthNames_{};
    TSeriesLabels labels_;
};
