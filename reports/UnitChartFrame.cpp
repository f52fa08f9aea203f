/*
 * Turns report figures and budget periods into a chart model of panes, series, points and axis
 * labels, which the chart view renders. The three drawing methods refill the shared model_, reset
 * the zoom and end in Show, which renders at once if the frame is visible and otherwise leaves it
 * to the next show event. Trends and budget history need Attach first, as it supplies the data
 * base, month names and translated captions; before it they return without drawing.
 */
#include "UnitChartFrame.h"

#include "ChartView.h"
#include "Currency.h"
#include "DataBase.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Reportutils.h"
#include "Utils.h"

#include <QLocale>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace chart;

const std::array<std::uint32_t, 12> TChartFrame::kColors = {
    13077765, 3322960, 1791725,  61421,    15059748, 7529828,
    5609215,  6550271, 16768690, 12908906, 11127550, 11598078,
};

namespace {
constexpr std::uint32_t kOverexpenditureColor = 3888880; // red 240, green 86, blue 59
} // namespace

TChartFrame::TChartFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartFrame1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Chart = new TChartView(this);
    layout->addWidget(Chart);
    ZoomMenu = new QMenu(this);
    ZoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
    BtZoomIn = ZoomMenu->addAction(QStringLiteral("Zoom in"));
    BtZoomIn->setObjectName(QStringLiteral("BtZoomIn"));
    BtZoomOut = ZoomMenu->addAction(QStringLiteral("Zoom out"));
    BtZoomOut->setObjectName(QStringLiteral("BtZoomOut"));
    Chart->SetContextMenu(ZoomMenu);
    connect(BtZoomIn, &QAction::triggered, this, [this] { SetZoomRange(1); });
    connect(BtZoomOut, &QAction::triggered, this, [this] { SetZoomRange(-1); });
    connect(Chart, &TChartView::WheelTurned, this, [this](int step) { SetZoomRange(step); });
    model_.panes.emplace_back();
}

TChartFrame::~TChartFrame() = default;

void TChartFrame::Attach(TDataBase* dataBase) {
    db_ = dataBase;
    attached_ = true;
    // Captions write values as the program writes amounts: with the user's decimal and grouping
    // marks, asked of the data base each time, since the shell hands it new settings on a change.
    model_.writeNumber = [dataBase](double value, int decimals) {
        // The function keeps the pointer, so the data base must outlive the drawings made with
        // this model. Without a data base or a formatter, PlainNumber writes the value.
        if (dataBase != nullptr && dataBase->Settings().formatNumber)
            return ToQString(dataBase->Settings().formatNumber(value, decimals));
        return PlainNumber(value, decimals);
    };
    // The system locale's month names go to Translate beside text numbers 100 to 111. Qt counts
    // months from 1, the array from 0.
    const QLocale locale = QLocale::system();
    for (int i = 0; i < 12; ++i)
        monthNames_[static_cast<std::size_t>(i)] =
            Translate(static_cast<std::uint32_t>(100 + i),
                      ToU16(locale.standaloneMonthName(i + 1, QLocale::LongFormat)));
    actualCaption_ = ToQString(Translate(14020, u"Actual"));
    remainderCaption_ = ToQString(Translate(14021, u"Remainder"));
    overexpenditureCaption_ = ToQString(Translate(14022, u"Overexpenditure"));
    savedCaption_ = ToQString(Translate(14023, u"Saved"));
    averageCaption_ = ToQString(Translate(14024, u"Average"));
    BtZoomIn->setText(ToQString(Translate(14025, u"Zoom in")));
    BtZoomOut->setText(ToQString(Translate(14026, u"Zoom out")));
}

// Two decimals stand when there is no data base, no such entry or an entry that is not a currency.
// The type code is checked before the cast, since the lookup returns the base type. A currency
// with three decimals yields "%.3f".
QString TChartFrame::CurrencyFormat(std::uint64_t currencyId) const {
    int decimals = 2;
    if (db_ != nullptr)
        if (const tavix::TBaseEntry* entry = db_->FindEntry(currencyId, tavix::kTableGeneral);
            entry != nullptr && entry->header.typeCode == tavix::kTypeCurrency)
            decimals = static_cast<const tavix::TCurrency*>(entry)->decimals;
    return QStringLiteral("%.%1f").arg(decimals);
}

// A series without a colour of its own takes the table entry for its position, wrapping after
// twelve: index 13 gets entry 1. The position counts hidden series too, so hiding one leaves the
// colours of the others unchanged.
std::uint32_t TChartFrame::SeriesColor(const TReportData& report, std::size_t index) {
    const TTrendData& series = report.Series()[index];
    return series.ownColorSet ? series.ownColor : kColors[index % kColors.size()];
}

// A hidden frame just keeps the filled model, so several updates before the next show cost a
// single rendering.
void TChartFrame::Show() {
    drawPending_ = !isVisible();
    if (!drawPending_) Chart->Render(model_);
}

void TChartFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (drawPending_) Show();
}

void TChartFrame::Clear() {
    if (!attached_) return;
    if (model_.panes.empty()) model_.panes.emplace_back();
    TPane& pane = model_.panes.front();
    pane.series.clear();
    pane.yAxisSize = 80;
    // A pie summary switches both axes off, so they are turned on again for the empty chart.
    pane.hasYAxis = true;
    pane.hasXAxis = true;
    pane.title.clear();
    Show();
}

void TChartFrame::DrawSummary(const TReportData& report, std::uint64_t viewCurrency) {
    model_.panes.assign(1, TPane{});
    TPane& pane = model_.panes.front();
    TSeries series;
    if (options_.summaryAsBar) {
        pane.yGridVisible = true;
        series.kind = SeriesKind::Bar;
        series.colorPerPoint = true;
        series.valueCaption = options_.showValues ? ValueCaption::Normal : ValueCaption::None;
        series.valueFormat = CurrencyFormat(viewCurrency);
        series.drawsXCaptions = true;
        series.axesVisible = true;
    } else {
        pane.hasXAxis = false;
        pane.hasYAxis = false;
        series.kind = SeriesKind::Pie;
        series.pieSizePercent = 90;
        series.pieLegendVisible = options_.showLegend;
        series.pieShowValues = options_.showValues;
        series.valueCaption = options_.showValues ? ValueCaption::Percentage : ValueCaption::None;
        series.valueFormat = QStringLiteral("%0.1f");
    }
    series.showValue = true;
    series.showInLegend = false;
    model_.axisLabels.clear();
    const auto& all = report.Series();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].shown) continue;
        const QString name = ToQString(all[i].name);
        series.points.push_back({all[i].amountTotal, SeriesColor(report, i), name});
        // Labels are added together with points, so label k names bar k.
        if (options_.summaryAsBar) model_.axisLabels.push_back(name);
    }
    if (options_.summaryAsBar) {
        pane.rangeFrom = 0;
        // The range runs over point positions: five bars give 0 to 4. The size becomes a double
        // before the subtraction, so an empty chart gives -1 and not a wrapped unsigned number.
        pane.rangeTo = static_cast<double>(series.points.size()) - 1;
    }
    pane.series.push_back(std::move(series));
    pane.leftMargin = 5;
    pane.bordered = true;
    pane.yAxisSize = 80;
    pane.xAxisSize = 50;
    pane.title.clear();
    model_.zoomLevel = 0;
    Show();
}

// Builds panes for amount, quantity and price in that order, even those switched off. A hidden
// pane stays as an empty placeholder, so pane p keeps its meaning for readers of the model.
void TChartFrame::DrawTrend(const TReportData& report, std::uint64_t viewCurrency) {
    if (!attached_) return;
    model_.panes.clear();
    const QString titles[] = {ToQString(Translate(403, u"Amount")), ToQString(Translate(402, u"Quantity")),
                              ToQString(Translate(404, u"Price"))};
    const bool visible[] = {options_.amountPane, options_.quantityPane, options_.pricePane};
    const int panesOn = static_cast<int>(std::count(std::begin(visible), std::end(visible), true));
    const QString currency = CurrencyFormat(viewCurrency);
    const auto& all = report.Series();
    for (int p = 0; p < 3; ++p) {
        TPane& pane = model_.panes.emplace_back();
        pane.title = titles[p];
        pane.visible = visible[p];
        if (!pane.visible) continue;
        pane.leftMargin = 5;
        pane.titleBold = true;
        pane.barSpacingPercent = 20;
        pane.bordered = true;
        pane.legendVisible = options_.showLegend;
        pane.yGridVisible = true;
        // A lone pane needs no title and lets its axis size itself. Several panes share a fixed
        // axis width of 100, so their plots line up.
        if (panesOn <= 1) {
            pane.yAxisAutoSize = true;
            pane.titlePosition = TitlePosition::None;
            pane.topMargin = 10;
        } else {
            pane.yAxisAutoSize = false;
            pane.yAxisSize = 100;
            pane.titlePosition = TitlePosition::Top;
        }
        pane.xAxisSize = 40;
        // The limit counts series placed, not looked at, so hidden ones use up none of the 65
        // places.
        for (std::size_t i = 0; i < all.size() && pane.series.size() < kMostSeriesPerPane; ++i) {
            const TTrendData& data = all[i];
            if (!data.shown) continue;
            TSeries& series = pane.series.emplace_back();
            series.name = series.legendText = ToQString(data.name);
            series.tag = data.key;
            series.showValue = options_.showValues;
            series.valueCaption = options_.showValues ? ValueCaption::Normal : ValueCaption::None;
            series.valueFormat = p == 1 ? QStringLiteral("%.5g") : currency;
            const std::uint32_t color = SeriesColor(report, i);
            switch (options_.trendStyle) {
            case 1:
                series.kind = options_.stacking == 1   ? SeriesKind::StackedBar
                              : options_.stacking == 2 ? SeriesKind::StackedPercentBar
                                                       : SeriesKind::Bar;
                series.opacity = 220;
                series.lineOpacity = 255;
                series.color = series.lineColor = color;
                break;
            case 2:
                series.kind = options_.stacking == 1   ? SeriesKind::StackedArea
                              : options_.stacking == 2 ? SeriesKind::StackedPercentArea
                                                       : SeriesKind::Area;
                series.opacity = 128;
                series.lineOpacity = 255;
                series.lineWidth = 2;
                series.color = series.lineColor = color;
                break;
            default:
                series.kind = SeriesKind::Line;
                series.lineColor = series.color = color;
                series.lineWidth = 3;
                break;
            }
            series.autoRange = options_.zeroBased ? AutoRange::CommonZeroBased : AutoRange::Common;
            // The first series placed carries the axes and period captions of its pane. It need
            // not be series 0, which may be hidden, so the pane's size is tested and not i.
            if (pane.series.size() == 1) {
                series.axesVisible = true;
                series.drawsXCaptions = true;
                model_.axisLabels.clear();
                for (const std::u16string& label : report.periodLabels)
                    model_.axisLabels.push_back(ToQString(label));
            }
            for (const auto& [quantity, amount] : data.periods) {
                // A quantity of zero or less gives a price of 0, which also avoids a division by
                // zero; an amount of 30 over a quantity of 4 gives 7.5.
                const double value = p == 0   ? amount
                                     : p == 1 ? quantity
                                              : (quantity > 0 ? amount / quantity : 0.0);
                series.points.push_back({value, 0, {}});
            }
            pane.rangeFrom = 0;
            // Twelve periods give 0 to 11. Series filled through the report's walk have equal
            // period counts, so later passes repeat the same range.
            pane.rangeTo = static_cast<double>(data.periods.size()) - 1;
        }
    }
    model_.zoomLevel = 0;
    Show();
}

void TChartFrame::DrawBudgetHistory(bool inverted, const std::vector<tavix::TBudget::TBudgetHistory>& periods,
                                    bool history, int depth, std::uint64_t viewCurrency) {
    if (!attached_) return;
    std::vector<const tavix::TBudget::TBudgetHistory*> taken;
    const std::size_t count = periods.size();
    for (std::size_t j = 0; j < count; ++j) {
        if (history) {
            // count - j is the number of periods from j to the end: with ten periods and a depth
            // of 2, j from 7 to 9 passes. Periods out of range are dropped inside this window, so
            // fewer than depth + 1 may remain. The signed 64-bit comparison keeps depth + 1 from
            // overflowing and a negative depth from turning into a huge unsigned number.
            if (static_cast<long long>(count - j) <= static_cast<long long>(depth) + 1 && periods[j].inRange)
                taken.push_back(&periods[j]);
        } else {
            // The forecast takes positions 0 to depth, so a depth of 2 allows three periods.
            if (static_cast<long long>(j) > depth) break;
            if (periods[j].inRange) taken.push_back(&periods[j]);
        }
    }
    const std::size_t n = taken.size();
    if (model_.panes.empty()) model_.panes.emplace_back();
    model_.panes.resize(1);
    TPane& pane = model_.panes.front();
    pane.series.clear();
    pane.barSpacingPercent = 1;
    pane.legendVisible = true;
    model_.axisLabels.clear();

    // Three stacked series build a column: the reached part up to the target, what goes beyond it,
    // and what is still open. For a target of 100, reaching 130 gives 100, 30 and 0, while
    // reaching 60 gives 60, 0 and 40.
    TSeries actual;
    actual.opacity = 228;
    actual.lineOpacity = 255;
    actual.barShape = BarShape::Cylinder;
    actual.kind = SeriesKind::StackedBar;
    actual.color = actual.lineColor = kColors[1];
    actual.autoRange = AutoRange::CommonZeroBased;
    actual.axesVisible = true;
    actual.drawsXCaptions = true;
    actual.name = actual.legendText = actualCaption_;
    actual.valueWidthPercent = 70;
    TSeries beyond;
    beyond.opacity = 160;
    beyond.barShape = BarShape::Cylinder;
    beyond.kind = SeriesKind::StackedBar;
    // Going beyond the target is overspending for a spending budget and saving for the other kind,
    // hence the two colours and captions.
    beyond.color = beyond.lineColor = inverted ? kOverexpenditureColor : kColors[0];
    beyond.autoRange = AutoRange::CommonZeroBased;
    beyond.showValue = true;
    beyond.valueCaption = ValueCaption::Normal;
    beyond.showInLegend = false;
    beyond.valueWidthPercent = 70;
    beyond.valueFormat = CurrencyFormat(viewCurrency);
    beyond.name = beyond.legendText = inverted ? overexpenditureCaption_ : savedCaption_;
    TSeries open;
    open.opacity = 64;
    open.lineOpacity = 255;
    open.barShape = BarShape::Cylinder;
    open.kind = SeriesKind::StackedBar;
    open.color = kWhite;
    open.lineColor = kGray;
    open.autoRange = AutoRange::CommonZeroBased;
    open.name = open.legendText = remainderCaption_;
    open.valueWidthPercent = 70;

    double sum = 0;
    for (const auto* period : taken) {
        // Spending is held as negative amounts; with the signs turned, a target of -100 and an
        // actual of -130 compare as 100 and 130.
        const double target = inverted ? -period->target : period->target;
        const double reached = inverted ? -period->actual : period->actual;
        const QString caption =
            ToQString(FormatDateRange(period->firstDay.count, period->lastDay.count, monthNames_));
        actual.points.push_back({std::min(target, reached), 0, caption});
        model_.axisLabels.push_back(caption);
        sum += reached;
        // The legend names the part beyond the target only if some period has one.
        if (reached > target) beyond.showInLegend = true;
        // Zero is stored where there is nothing to show, so point k of the stacked series belongs
        // to period k and label k.
        beyond.points.push_back({reached > target ? reached - target : 0.0, 0, {}});
        open.points.push_back({reached < target ? target - reached : 0.0, 0, {}});
    }
    pane.series.push_back(std::move(actual));
    pane.series.push_back(std::move(beyond));
    pane.series.push_back(std::move(open));
    // The average of one period would only repeat its value, so the line needs at least two. It
    // averages the reached amounts of the periods drawn: 60 and 130 give a level line at 95.
    if (n > 1) {
        const double average = sum / static_cast<double>(n);
        TSeries line;
        line.opacity = 64;
        line.kind = SeriesKind::Line;
        line.lineColor = kBlack;
        line.lineWidth = 2;
        line.autoRange = AutoRange::CommonZeroBased;
        line.name = averageCaption_;
        line.legendText = averageCaption_ + QStringLiteral(": ") +
                          (db_ != nullptr ? ToQString(db_->FormatAmount(average, viewCurrency, true))
                                          : QString::number(average, 'f', 2));
        line.points.assign(n, TPoint{average, 0, {}});
        pane.series.push_back(std::move(line));
    }
    pane.valueTotals = true;
    pane.rangeFrom = 0;
    pane.rangeTo = static_cast<double>(n) - 1;
    pane.yGridVisible = true;
    pane.yAxisSize = 80;
    // The pane is reused, not rebuilt, so axes that a pie summary switched off are turned on
    // again.
    pane.hasYAxis = true;
    pane.hasXAxis = true;
    pane.xAxisSize = 40;
    pane.title.clear();
    model_.zoomLevel = 0;
    Show();
}

void TChartFrame::SetZoomRange(int step) {
    // Nothing is drawn again when the model's Zoom returns false.
    if (model_.Zoom(step)) Show();
}
