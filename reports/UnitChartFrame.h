#pragma once

// The frame that draws every chart of the program: a report's summary (one pie or one bar per
// series) or trend (up to three stacked panes for amount, quantity and price), and a budget's
// history (stacked bars of the actual amount, the part beyond the target or still open, and the
// average). It fills a chart model, which tests read, and has TChartView draw it; zooming moves
// every pane's range by one point at each end.

#include "Budget.h"
#include "ChartModel.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TChartView;
class TDataBase;
class TReportData;

struct TChartOptions {
    bool summaryAsBar = false; // a summary as bars instead of a pie
    int trendStyle = 0;        // 0 line, 1 bar, 2 area
    bool showLegend = true;
    bool showValues = false;
    bool amountPane = true;
    bool quantityPane = false;
    bool pricePane = false;
    int stacking = 0; // 0 none, 1 stacked, 2 stacked percentage (bar and area trends)
    bool zeroBased = false;
};

class TChartFrame final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::size_t kMostSeriesPerPane = 65;
    // The colour table of the report series, by position in the report.
    static const std::array<std::uint32_t, 12> kColors;

    explicit TChartFrame(QWidget* parent = nullptr);
    ~TChartFrame() override;

    // Once, before the first drawing: the data base gives the currencies' decimals.
    void Attach(TDataBase* dataBase);
    bool IsAttached() const { return attached_; }
    void SetOptions(const TChartOptions& options) { options_ = options; }
    const TChartOptions& Options() const { return options_; }

    void Clear();
    void DrawSummary(const TReportData& report, std::uint64_t viewCurrency);
    void DrawTrend(const TReportData& report, std::uint64_t viewCurrency);
    // The budget page's chart: `inverted` for a budget of spending (negative amounts), `history`
    // for the past periods (the last depth + 1) or else the forecast (the first depth + 1).
    void DrawBudgetHistory(bool inverted, const std::vector<tavix::TBudget::TBudgetHistory>& periods,
                           bool history, int depth, std::uint64_t viewCurrency);
    void SetZoomRange(int step);

    const chart::TChartModel& Model() const { return model_; }
    TChartView* View() const { return Chart; }
    // The colour report series `index` is drawn in.
    static std::uint32_t SeriesColor(const TReportData& report, std::size_t index);

    // Controls, by their names.
    TChartView* Chart;
    QMenu* ZoomMenu;
    QAction* BtZoomIn;
    QAction* BtZoomOut;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString CurrencyFormat(std::uint64_t currencyId) const;
    void Show();

    bool attached_ = false;
    // A hidden frame draws when it is next shown.
    bool drawPending_ = false;
    TDataBase* db_ = nullptr;
    TChartOptions options_;
    chart::TChartModel model_;
    std::array<std::u16string, 12> monthNames_{};
    QString actualCaption_, remainderCaption_, overexpenditureCaption_, savedCaption_, averageCaption_;
};
