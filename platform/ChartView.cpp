#include "ChartView.h"

#include "ColorConversion.h"
#include "ListCommandKeys.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace chart;

namespace {

QColor WithOpacity(std::uint32_t value, int opacity) {
    QColor color = ColorFromBgr(value);
    color.setAlpha(std::clamp(opacity, 0, 255));
    return color;
}

bool IsBar(SeriesKind kind) {
    return kind == SeriesKind::Bar || kind == SeriesKind::StackedBar || kind == SeriesKind::StackedPercentBar;
}

bool IsArea(SeriesKind kind) {
    return kind == SeriesKind::Area || kind == SeriesKind::StackedArea ||
           kind == SeriesKind::StackedPercentArea;
}

// Legend labels are drawn as rich text: a name such as "<none>" would read as a tag and vanish.
QString LegendLabel(const QString& text) {
    return text.toHtmlEscaped();
}

bool WantsCaptions(const TSeries& series) {
    return series.showValue && series.valueCaption != ValueCaption::None;
}

// The Y axis writes its captions as the user writes numbers: Qt Charts' own axis would write them
// in printf's C form. The captions stand at the nice ticks a value axis picks for the range.
QCategoryAxis* ValueAxis(double low, double high, const QString& format, const TNumberWriter& write) {
    auto* axis = new QCategoryAxis;
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    const double from = axis->min();
    const double to = axis->max();
    const int ticks = std::max(axis->tickCount(), 2);
    const double step = (to - from) / (ticks - 1);
    axis->setStartValue(from);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The start value counts as one more label when Qt Charts shares the height out, so a short pane
    // would write every caption as "..." though each fits beside its tick.
    axis->setTruncateLabels(false);
    QString last;
    for (int tick = 0; tick < ticks; ++tick) {
        double value = from + step * tick;
        if (std::fabs(value) < step * 1e-9) value = 0; // no "-0.00" from rounding
        const QString text = FormatValue(format, value, write);
        // Captions must differ; with few decimals neighbouring ticks may read alike.
        if (text == last) continue;
        axis->append(text, value);
        last = text;
    }
    return axis;
}

// The lowest and highest value the pane's series reach, stacks summed as they are drawn.
std::pair<double, double> ValueRange(const TPane& pane) {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    bool zeroBased = false;
    std::vector<double> positive, negative;
    for (const TSeries& series : pane.series) {
        zeroBased = zeroBased || series.autoRange == AutoRange::CommonZeroBased;
        const bool stacked = series.kind == SeriesKind::StackedBar || series.kind == SeriesKind::StackedArea;
        const bool percent =
            series.kind == SeriesKind::StackedPercentBar || series.kind == SeriesKind::StackedPercentArea;
        if (percent) {
            low = std::min(low, 0.0);
            high = std::max(high, 100.0);
            continue;
        }
        if (series.colorPerPoint) zeroBased = true;
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            double value = series.points[i].value;
            if (stacked) {
                positive.resize(std::max(positive.size(), i + 1));
                negative.resize(std::max(negative.size(), i + 1));
                value = value >= 0 ? (positive[i] += value) : (negative[i] += value);
            }
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    if (low > high) return {0, 1};
    if (zeroBased) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    if (low == high) high = low + 1;
    return {low, high};
}

} // namespace

// One pane: a chart view that draws the model's X captions under its plot and hands clicks and
// the wheel to the owner.
class TChartView::TPaneView final : public QChartView {
public:
    TPaneView(QChart* chart, TChartView& owner, std::vector<QString> labels, QAbstractSeries* anchor,
              double from, double to)
        : QChartView(chart, &owner), owner_(owner), labels_(std::move(labels)), anchor_(anchor), from_(from),
          to_(to) {
        setRenderHint(QPainter::Antialiasing);
    }
    // The stacked bars' totals, written above each bar: a stack grows up from zero by its positive
    // parts and down by its negative ones, so a total stands over the positive parts' sum.
    void SetTotals(std::vector<double> totals, std::vector<double> tops, QString format,
                   TNumberWriter write) {
        totals_ = std::move(totals);
        tops_ = std::move(tops);
        totalFormat_ = std::move(format);
        write_ = std::move(write);
    }
    // A value caption: the bar's end or the point it belongs to, in the pane's values.
    struct TCaption {
        QPointF at;
        double base = 0; // a bar's other end; the caption sits inside the bar at its end
        bool bar = false;
        QString text;
    };
    void SetCaptions(std::vector<TCaption> captions) { captions_ = std::move(captions); }
    // A pie whose slices' labels the view writes beside them itself.
    void SetPieCaptions(QPieSeries* pie) { pie_ = pie; }

protected:
    // A click gives the chart the keys; the window's Edit, Copy and Delete would then act unseen on
    // the entry picked in the panel's list (Delete took the budget the chart shows).
    bool event(QEvent* event) override { return TakeListCommandKey(*event) || QChartView::event(event); }

    void drawForeground(QPainter* painter, const QRectF& rect) override {
        QChartView::drawForeground(painter, rect);
        if (pie_ != nullptr) {
            painter->save();
            DrawPieCaptions(*painter);
            painter->restore();
        }
        if (anchor_ == nullptr) return;
        painter->save();
        painter->setFont(owner_.font());
        painter->setPen(palette().color(QPalette::WindowText));
        const QFontMetrics totalsMetrics(owner_.font());
        // Every value written takes its box; one that would touch a box already taken, as next to
        // its neighbours over many narrow periods, is left out rather than written over it.
        std::vector<QRectF> taken;
        for (std::size_t i = 0; i < totals_.size(); ++i) {
            if (static_cast<double>(i) < from_ || static_cast<double>(i) > to_) continue;
            const QPointF top = chart()->mapToPosition(QPointF(static_cast<double>(i), tops_[i]), anchor_);
            const QString text = FormatValue(totalFormat_, totals_[i], write_);
            const QPointF at(top.x() - totalsMetrics.horizontalAdvance(text) / 2.0, top.y() - 4);
            const QRectF box(at.x(), at.y() - totalsMetrics.ascent(), totalsMetrics.horizontalAdvance(text),
                             totalsMetrics.height());
            if (Touches(box, taken)) continue;
            painter->drawText(at, text);
            taken.push_back(box);
        }
        DrawCaptions(*painter, totalsMetrics, taken);
        painter->restore();
        if (labels_.empty()) return;
        painter->save();
        painter->setFont(owner_.font());
        painter->setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics(owner_.font());
        const double bottom = chart()->plotArea().bottom();
        double rowEnd[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
        const int first = std::max(0, static_cast<int>(std::ceil(from_)));
        const int last = std::min(static_cast<int>(labels_.size()) - 1, static_cast<int>(std::floor(to_)));
        for (int index = first; index <= last; ++index) {
            // Even positions in the near row, odd ones in the far row.
            const int row = index % 2;
            const int offset = row == 0 ? 6 : 20;
            const double x = chart()->mapToPosition(QPointF(index, 0), anchor_).x();
            const QString& text = labels_[static_cast<std::size_t>(index)];
            const int width = metrics.horizontalAdvance(text);
            const double left = x - width / 2;
            // Many periods: a caption that would run into the last one of its row is left out.
            if (left < rowEnd[row] + 4) continue;
            rowEnd[row] = left + width;
            painter->drawLine(QPointF(x, bottom), QPointF(x, bottom + offset));
            painter->drawText(QPointF(left, bottom + offset + metrics.ascent()), text);
        }
        painter->restore();
    }
    void wheelEvent(QWheelEvent* event) override {
        Q_EMIT owner_.WheelTurned(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (owner_.contextMenu_ != nullptr) owner_.contextMenu_->popup(event->globalPos());
    }

private:
    static bool Touches(const QRectF& box, const std::vector<QRectF>& taken) {
        constexpr double kGap = 2;
        return std::any_of(taken.begin(), taken.end(), [&](const QRectF& other) {
            return box.intersects(other.adjusted(-kGap, -kGap, kGap, kGap));
        });
    }

    // The totals' boxes are kept clear, and so is every caption already written: a caption that
    // would touch one, as that of a part too short to hold it at the top of a stack, is left out.
    void DrawCaptions(QPainter& painter, const QFontMetrics& metrics, std::vector<QRectF>& taken) {
        const QRectF plot = chart()->plotArea();
        for (const TCaption& caption : captions_) {
            if (caption.at.x() < from_ - 0.5 || caption.at.x() > to_ + 0.5) continue;
            const QPointF end = chart()->mapToPosition(caption.at, anchor_);
            const double width = metrics.horizontalAdvance(caption.text);
            double top = end.y() - 4 - metrics.height(); // above a line's point
            if (caption.bar) {
                const QPointF other = chart()->mapToPosition(QPointF(caption.at.x(), caption.base), anchor_);
                const double length = std::fabs(other.y() - end.y());
                const bool upward = other.y() >= end.y();
                if (length < metrics.height() + 4)
                    top = (end.y() + other.y()) / 2 - metrics.height() / 2.0; // a short bar: its middle
                else
                    top = upward ? end.y() + 2 : end.y() - 2 - metrics.height(); // inside, at the end
            }
            if (end.x() < plot.left() || end.x() > plot.right()) continue;
            const QRectF box(end.x() - width / 2, top, width, metrics.height());
            if (Touches(box, taken)) continue;
            painter.drawText(QPointF(box.left(), top + metrics.ascent()), caption.text);
            taken.push_back(box);
        }
    }

    // Qt Charts lays the captions of thin neighbouring slices over each other. Here every caption
    // stands beside its slice on the slice's side; one that would touch a caption already placed
    // moves up or down to the nearest free room, within a few lines, or is left out. The larger
    // slices are placed first, so the captions that give way are those of the thinnest ones.
    void DrawPieCaptions(QPainter& painter) {
        constexpr double kGap = 2;
        constexpr double kPi = 3.14159265358979323846;
        const QRectF plot = chart()->plotArea();
        const QRectF room(QPointF(0, 0), chart()->size());
        const double radius = std::min(plot.width(), plot.height()) / 2 * pie_->pieSize();
        const QPointF centre(plot.left() + plot.width() * pie_->horizontalPosition(),
                             plot.top() + plot.height() * pie_->verticalPosition());
        const QFontMetricsF metrics(owner_.font());
        const double height = metrics.height();
        const double arm = radius * 0.1 + 6;
        const double farthest = 2.5 * height;
        std::vector<QRectF> taken;
        if (chart()->legend()->isVisible()) taken.push_back(chart()->legend()->geometry());

        const QList<QPieSlice*> slices = pie_->slices();
        std::vector<qsizetype> order;
        for (qsizetype i = 0; i < slices.size(); ++i)
            if (!slices[i]->label().isEmpty()) order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return slices[a]->value() > slices[b]->value(); });

        painter.setFont(owner_.font());
        painter.setPen(palette().color(QPalette::WindowText));
        for (const qsizetype index : order) {
            const QPieSlice& slice = *slices[index];
            // Qt Charts measures angles clockwise from twelve o'clock.
            const double angle = (slice.startAngle() + slice.angleSpan() / 2) * kPi / 180;
            const QPointF direction(std::sin(angle), -std::cos(angle));
            const QPointF rim = centre + radius * direction;
            const QPointF elbow = centre + (radius + arm) * direction;
            const bool right = direction.x() >= 0;
            const double width = metrics.horizontalAdvance(slice.label());
            const double left = right ? elbow.x() + arm : elbow.x() - arm - width;
            const double wanted = elbow.y() - height / 2;
            const auto fits = [&](double top) {
                const QRectF box(left, top, width, height);
                if (!room.contains(box) || std::fabs(top - wanted) > farthest) return false;
                return std::none_of(taken.begin(), taken.end(), [&](const QRectF& other) {
                    return box.intersects(other.adjusted(-kGap, -kGap, kGap, kGap));
                });
            };
            // The free places nearest the wanted one lie against the captions in the way, or, for a
            // caption over the pane's edge, just inside it.
            std::vector<double> tops{wanted, std::max(room.top(), std::min(wanted, room.bottom() - height))};
            for (const QRectF& other : taken) {
                tops.push_back(other.top() - kGap - height - 0.5);
                tops.push_back(other.bottom() + kGap + 0.5);
            }
            std::stable_sort(tops.begin(), tops.end(), [wanted](double a, double b) {
                return std::fabs(a - wanted) < std::fabs(b - wanted);
            });
            const auto found = std::find_if(tops.begin(), tops.end(), fits);
            if (found == tops.end()) continue;
            const QRectF box(left, *found, width, height);
            taken.push_back(box);
            const double middle = box.center().y();
            const QPointF bend(elbow.x(), middle);
            painter.drawLine(rim, bend);
            painter.drawLine(bend, QPointF(right ? box.left() - kGap : box.right() + kGap, middle));
            painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), slice.label());
        }
    }

    TChartView& owner_;
    QPieSeries* pie_ = nullptr;
    std::vector<QString> labels_;
    QAbstractSeries* anchor_;
    double from_;
    double to_;
    std::vector<double> totals_;
    std::vector<double> tops_;
    QString totalFormat_;
    TNumberWriter write_;
    std::vector<TCaption> captions_;
};

TChartView::TChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Chart"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

TChartView::~TChartView() = default;

void TChartView::Render(const TChartModel& model) {
    for (QChartView* view : paneViews_) {
        layout_->removeWidget(view);
        delete view;
    }
    paneViews_.clear();
    leftMargins_.clear();
    for (std::size_t pane = 0; pane < model.panes.size(); ++pane)
        if (model.panes[pane].visible) AddPane(model, static_cast<int>(pane));
    AlignPanes();
    // New panes get their sizes from the layout afterwards.
    QTimer::singleShot(0, this, [this] { AlignPanes(); });
}

void TChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panes take their new sizes first.
    QTimer::singleShot(0, this, [this] { AlignPanes(); });
}

void TChartView::AlignPanes() {
    if (paneViews_.size() < 2) return;
    layout_->activate();
    std::vector<double> lefts;
    double widest = 0;
    for (std::size_t i = 0; i < paneViews_.size(); ++i) {
        QChart* chart = paneViews_[i]->chart();
        QMargins margins = chart->margins();
        margins.setLeft(leftMargins_[i]);
        chart->setMargins(margins);
        chart->resize(paneViews_[i]->viewport()->size());
        if (chart->layout() != nullptr) chart->layout()->activate();
        lefts.push_back(chart->plotArea().left());
        widest = std::max(widest, lefts.back());
    }
    for (std::size_t i = 0; i < paneViews_.size(); ++i) {
        QChart* chart = paneViews_[i]->chart();
        QMargins margins = chart->margins();
        margins.setLeft(leftMargins_[i] + static_cast<int>(std::lround(widest - lefts[i])));
        chart->setMargins(margins);
    }
}

void TChartView::AddPane(const TChartModel& model, int paneIndex) {
    const TPane& pane = model.panes[static_cast<std::size_t>(paneIndex)];
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(pane.legendVisible);
    chart->legend()->setFont(font());
    chart->legend()->setAlignment(Qt::AlignRight);
    if (pane.bordered) chart->setBackgroundPen(QPen(ColorFromBgr(kGray), 1));
    if (pane.titlePosition == TitlePosition::Top && !pane.title.isEmpty()) {
        QFont titleFont = font();
        titleFont.setBold(pane.titleBold);
        chart->setTitleFont(titleFont);
        chart->setTitle(pane.title);
    }
    QAbstractSeries* anchor = nullptr;
    bool anchorWantsCaptions = false;
    std::vector<TPaneView::TCaption> captions;
    QPieSeries* pieCaptions = nullptr;

    // A pie takes the whole pane.
    if (!pane.series.empty() && pane.series.front().kind == SeriesKind::Pie) {
        const TSeries& series = pane.series.front();
        auto* pie = new QPieSeries;
        pie->setPieSize(series.pieSizePercent / 100.0 * 0.8);
        chart->legend()->setVisible(series.pieLegendVisible);
        double total = 0;
        for (const TPoint& point : series.points)
            total += std::fabs(point.value);
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            const TPoint& point = series.points[i];
            auto* slice = pie->append(point.text, std::fabs(point.value));
            slice->setColor(ColorFromBgr(point.color));
            // White edges part the slices; a whole pie has none.
            slice->setBorderColor(series.points.size() > 1 ? QColor(Qt::white) : ColorFromBgr(point.color));
            // The pane view writes the captions itself, clear of each other; a slice without one
            // keeps an empty label.
            slice->setLabelVisible(false);
            slice->setLabel(series.pieShowValues && total > 0
                                ? FormatValue(series.valueFormat, 100.0 * std::fabs(point.value) / total,
                                              model.writeNumber) +
                                      QLatin1Char('%')
                                : QString());
            const int index = static_cast<int>(i);
            connect(slice, &QPieSlice::clicked, this,
                    [this, paneIndex, index] { Q_EMIT PointClicked(paneIndex, 0, index); });
            connect(slice, &QPieSlice::doubleClicked, this,
                    [this, paneIndex, index] { Q_EMIT PointDoubleClicked(paneIndex, 0, index); });
        }
        chart->addSeries(pie);
        if (series.pieShowValues) pieCaptions = pie;
        // The legend names the slices whatever their captions show.
        const QList<QLegendMarker*> markers = chart->legend()->markers(pie);
        for (qsizetype i = 0; i < markers.size() && i < static_cast<qsizetype>(series.points.size()); ++i)
            markers[i]->setLabel(LegendLabel(series.points[static_cast<std::size_t>(i)].text));
    } else {
        auto* xAxis = new QValueAxis;
        xAxis->setLabelsVisible(false);
        xAxis->setGridLineVisible(false);
        xAxis->setRange(pane.rangeFrom - 0.5, pane.rangeTo + 0.5);
        const auto [low, high] = ValueRange(pane);
        QAbstractAxis* yAxis = ValueAxis(
            low, high, pane.series.empty() ? QStringLiteral("%.2f") : pane.series.front().valueFormat,
            model.writeNumber);
        yAxis->setLabelsFont(font());
        yAxis->setGridLineVisible(pane.yGridVisible);
        yAxis->setMinorGridLineVisible(false);
        QPen grid(QColor(0xC0, 0xC0, 0xC0));
        grid.setStyle(Qt::DotLine);
        yAxis->setGridLinePen(grid);
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);

        auto attach = [&](QAbstractSeries* series, bool carriesAxes, bool captions) {
            chart->addSeries(series);
            series->attachAxis(xAxis);
            series->attachAxis(yAxis);
            if (carriesAxes && anchor == nullptr) {
                anchor = series;
                anchorWantsCaptions = captions;
            }
        };

        // Every bar series of the pane is one set of one bar group, as Qt Charts draws bars.
        QAbstractBarSeries* bars = nullptr;
        // The bar sets in the order they are appended, for the value captions drawn over them.
        struct TBarSetCaptions {
            std::vector<double> values;
            const TSeries* series;
        };
        std::vector<TBarSetCaptions> barSets;
        std::vector<double> stackBase, stackTotals;
        const std::size_t periods = [&] {
            std::size_t most = 0;
            for (const TSeries& series : pane.series)
                most = std::max(most, series.points.size());
            return most;
        }();
        for (const TSeries& series : pane.series)
            if (series.kind == SeriesKind::StackedPercentArea)
                for (std::size_t i = 0; i < series.points.size(); ++i) {
                    stackTotals.resize(periods);
                    stackTotals[i] += std::fabs(series.points[i].value);
                }
        stackBase.assign(periods, 0.0);

        for (std::size_t s = 0; s < pane.series.size(); ++s) {
            const TSeries& series = pane.series[s];
            const int seriesIndex = static_cast<int>(s);
            if (IsBar(series.kind)) {
                if (bars == nullptr) {
                    if (series.colorPerPoint || series.kind == SeriesKind::StackedBar)
                        bars = new QStackedBarSeries;
                    else if (series.kind == SeriesKind::StackedPercentBar)
                        bars = new QPercentBarSeries;
                    else
                        bars = new QBarSeries;
                    bars->setBarWidth((100 - pane.barSpacingPercent) / 100.0 * series.valueWidthPercent /
                                      100.0);
                    // The pane view writes the values itself, with the series' decimals.
                    bars->setLabelsVisible(false);
                    attach(bars, series.axesVisible, series.drawsXCaptions);
                }
                auto addSet = [&](const QString& label, std::uint32_t color, int pointIndex) {
                    auto* set = new QBarSet(LegendLabel(label));
                    set->setColor(WithOpacity(color, series.opacity));
                    set->setBorderColor(WithOpacity(series.kind == SeriesKind::Bar ? color : series.lineColor,
                                                    series.lineOpacity));
                    TBarSetCaptions& shown = barSets.emplace_back();
                    shown.series = &series;
                    for (std::size_t i = 0; i < series.points.size(); ++i) {
                        shown.values.push_back(pointIndex < 0 || static_cast<int>(i) == pointIndex
                                                   ? series.points[i].value
                                                   : 0.0);
                        *set << shown.values.back();
                    }
                    connect(
                        set, &QBarSet::clicked, this, [this, paneIndex, seriesIndex, pointIndex](int index) {
                            Q_EMIT PointClicked(paneIndex, seriesIndex, pointIndex < 0 ? index : pointIndex);
                        });
                    connect(set, &QBarSet::doubleClicked, this,
                            [this, paneIndex, seriesIndex, pointIndex](int index) {
                                Q_EMIT PointDoubleClicked(paneIndex, seriesIndex,
                                                          pointIndex < 0 ? index : pointIndex);
                            });
                    bars->append(set);
                    return set;
                };
                if (series.colorPerPoint) {
                    for (std::size_t i = 0; i < series.points.size(); ++i)
                        addSet(series.points[i].text, series.points[i].color, static_cast<int>(i));
                } else {
                    QBarSet* set = addSet(series.legendText, series.color, -1);
                    if (!series.showInLegend)
                        for (QLegendMarker* marker : chart->legend()->markers(bars))
                            if (marker->label() == set->label() && marker->brush() == set->brush())
                                marker->setVisible(false);
                }
                continue;
            }
            auto* upper = new QLineSeries;
            upper->setName(LegendLabel(series.legendText));
            for (std::size_t i = 0; i < series.points.size(); ++i) {
                double value = series.points[i].value;
                if (series.kind == SeriesKind::StackedPercentArea)
                    value = stackTotals[i] > 0 ? 100.0 * std::fabs(value) / stackTotals[i] : 0.0;
                if (series.kind == SeriesKind::StackedArea || series.kind == SeriesKind::StackedPercentArea)
                    value += stackBase[i];
                upper->append(static_cast<double>(i), value);
            }
            // A point's caption is its value alone, since the axis names the period; an empty point
            // has none.
            if (series.showValue)
                for (std::size_t i = 0; i < series.points.size(); ++i)
                    if (series.points[i].value != 0)
                        captions.push_back(
                            {upper->at(static_cast<qsizetype>(i)), 0, false,
                             FormatValue(series.valueFormat, series.points[i].value, model.writeNumber)});
            QAbstractSeries* shown = upper;
            if (IsArea(series.kind)) {
                QLineSeries* lower = nullptr;
                if (series.kind != SeriesKind::Area) {
                    lower = new QLineSeries;
                    for (std::size_t i = 0; i < series.points.size(); ++i)
                        lower->append(static_cast<double>(i), stackBase[i]);
                    for (std::size_t i = 0; i < series.points.size(); ++i)
                        stackBase[i] = upper->at(static_cast<qsizetype>(i)).y();
                }
                auto* area = new QAreaSeries(upper, lower);
                area->setName(LegendLabel(series.legendText));
                area->setColor(WithOpacity(series.color, series.opacity));
                area->setBorderColor(WithOpacity(series.lineColor, series.lineOpacity));
                QPen pen(WithOpacity(series.lineColor, series.lineOpacity));
                pen.setWidth(series.lineWidth);
                area->setPen(pen);
                connect(
                    area, &QAreaSeries::clicked, this, [this, paneIndex, seriesIndex](const QPointF& point) {
                        Q_EMIT PointClicked(paneIndex, seriesIndex, static_cast<int>(std::lround(point.x())));
                    });
                connect(area, &QAreaSeries::doubleClicked, this,
                        [this, paneIndex, seriesIndex](const QPointF& point) {
                            Q_EMIT PointDoubleClicked(paneIndex, seriesIndex,
                                                      static_cast<int>(std::lround(point.x())));
                        });
                shown = area;
            } else {
                QPen pen(WithOpacity(series.lineColor, series.lineOpacity));
                pen.setWidth(series.lineWidth);
                upper->setPen(pen);
                // A line needs two points; a single one is drawn as a marker.
                upper->setPointsVisible(series.points.size() == 1);
                if (series.points.size() == 1) upper->setMarkerSize(std::max(8, 3 * series.lineWidth));
                connect(
                    upper, &QLineSeries::clicked, this, [this, paneIndex, seriesIndex](const QPointF& point) {
                        Q_EMIT PointClicked(paneIndex, seriesIndex, static_cast<int>(std::lround(point.x())));
                    });
                connect(upper, &QLineSeries::doubleClicked, this,
                        [this, paneIndex, seriesIndex](const QPointF& point) {
                            Q_EMIT PointDoubleClicked(paneIndex, seriesIndex,
                                                      static_cast<int>(std::lround(point.x())));
                        });
            }
            attach(shown, series.axesVisible, series.drawsXCaptions);
            if (!series.showInLegend)
                for (QLegendMarker* marker : chart->legend()->markers(shown))
                    marker->setVisible(false);
        }
        if (bars != nullptr) {
            // Bars stand side by side in their slot, or stacked on one another (positive values upward,
            // negative ones downward); the captions go where Qt Charts draws each bar.
            const bool stackedBars = qobject_cast<QStackedBarSeries*>(bars) != nullptr;
            const bool percentBars = qobject_cast<QPercentBarSeries*>(bars) != nullptr;
            std::vector<double> up(periods, 0.0), down(periods, 0.0), whole(periods, 0.0);
            if (percentBars)
                for (const TBarSetCaptions& set : barSets)
                    for (std::size_t i = 0; i < set.values.size(); ++i)
                        whole[i] += std::fabs(set.values[i]);
            for (std::size_t k = 0; k < barSets.size(); ++k) {
                const TBarSetCaptions& set = barSets[k];
                for (std::size_t i = 0; i < set.values.size(); ++i) {
                    double value = set.values[i];
                    if (percentBars) value = whole[i] > 0 ? 100.0 * std::fabs(value) / whole[i] : 0.0;
                    double x = static_cast<double>(i);
                    double base = 0;
                    if (stackedBars || percentBars) {
                        double& level = value >= 0 ? up[i] : down[i];
                        base = level;
                        level += value;
                        value = level;
                    } else {
                        const double width = bars->barWidth();
                        const double each = width / static_cast<double>(barSets.size());
                        x = x - width / 2 + each * (static_cast<double>(k) + 0.5);
                    }
                    if (!WantsCaptions(*set.series) || set.values[i] == 0) continue;
                    captions.push_back(
                        {QPointF(x, value), base, true,
                         FormatValue(set.series->valueFormat, set.values[i], model.writeNumber)});
                }
            }
        }
        // Room under the plot for the two rows of captions, and above it for the totals written over
        // the highest stack (the axis leaves none above its top caption).
        const int top =
            pane.valueTotals ? std::max(pane.topMargin, QFontMetrics(font()).height() + 6) : pane.topMargin;
        chart->setMargins(QMargins(pane.leftMargin, top, 8, anchorWantsCaptions ? pane.xAxisSize : 8));
    }

    if (anchor == nullptr && !chart->series().isEmpty()) anchor = chart->series().front();
    auto* view = new TPaneView(chart, *this, anchorWantsCaptions ? model.axisLabels : std::vector<QString>{},
                               anchor, pane.rangeFrom, pane.rangeTo);
    view->SetCaptions(std::move(captions));
    view->SetPieCaptions(pieCaptions);
    if (pane.valueTotals) {
        std::vector<double> totals;
        std::vector<double> tops;
        QString format = QStringLiteral("%.2f");
        for (const TSeries& series : pane.series) {
            if (series.kind != SeriesKind::StackedBar) continue;
            if (series.showValue) format = series.valueFormat;
            totals.resize(std::max(totals.size(), series.points.size()));
            tops.resize(totals.size());
            for (std::size_t i = 0; i < series.points.size(); ++i) {
                totals[i] += series.points[i].value;
                tops[i] += std::max(series.points[i].value, 0.0);
            }
        }
        view->SetTotals(std::move(totals), std::move(tops), format, model.writeNumber);
    }
    view->setObjectName(QStringLiteral("ChartPane%1").arg(paneIndex));
    layout_->addWidget(view, 1);
    paneViews_.push_back(view);
    leftMargins_.push_back(chart->margins().left());
}
