// What the chart view hands Qt Charts for captions, markers and legend entries: point captions that
// name the value only, a marker for a line of one point, and legend names shown as typed.
#include "ChartView.h"

#include "GuiTestSupport.h"

#include <QAbstractSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>

namespace {

using namespace chart;

class ChartViewTest : public GuiTest {
protected:
    static TSeries Series(SeriesKind kind, const QString& legend, std::vector<double> values) {
        TSeries series;
        series.kind = kind;
        series.legendText = legend;
        series.showValue = true;
        series.axesVisible = true;
        for (double value : values) {
            TPoint point;
            point.value = value;
            point.text = legend;
            series.points.push_back(point);
        }
        return series;
    }

    QChart* Render(std::vector<TSeries> series) {
        TChartModel model;
        TPane pane;
        pane.series = std::move(series);
        pane.rangeTo = 2;
        model.panes.push_back(pane);
        model.axisLabels = {QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov")};
        view.resize(500, 300);
        view.Render(model);
        return view.PaneViews().at(0)->chart();
    }

    TChartView view;
};

TEST_F(ChartViewTest, LinePointsAreCaptionedByTheirValueAndEmptyPointsNotAtAll) {
    QChart* chart = Render({Series(SeriesKind::Line, QStringLiteral("Food"), {0, 500, 0})});
    auto* line = qobject_cast<QLineSeries*>(chart->series().at(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pointLabelsFormat(), QStringLiteral("@yPoint")) << "the axis names the period";
    const auto captioned = [line](int index) {
        const auto configuration = line->pointConfiguration(index);
        const auto found = configuration.find(QXYSeries::PointConfiguration::LabelVisibility);
        return found == configuration.end() || found->toBool();
    };
    EXPECT_FALSE(captioned(0));
    EXPECT_TRUE(captioned(1));
    EXPECT_FALSE(captioned(2));
    EXPECT_FALSE(line->pointsVisible()) << "a line of several points needs no markers";
}

TEST_F(ChartViewTest, ALineOfOnePointShowsAMarker) {
    QChart* chart = Render({Series(SeriesKind::Line, QStringLiteral("Food"), {120})});
    auto* line = qobject_cast<QLineSeries*>(chart->series().at(0));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->pointsVisible());
    EXPECT_GE(line->markerSize(), 6.0);
}

// Qt Charts draws legend labels as rich text, where "<none>" is an unknown tag that shows nothing.
TEST_F(ChartViewTest, LegendEntriesShowNamesInAngleBracketsAsTyped) {
    const QString none = QStringLiteral("<none>");
    const QString shown = QStringLiteral("&lt;none&gt;");
    struct Case {
        const char* name;
        SeriesKind kind;
    };
    const Case cases[] = {{"line", SeriesKind::Line}, {"bar", SeriesKind::Bar}, {"pie", SeriesKind::Pie}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QChart* chart = Render({Series(c.kind, none, {10, 20, 30})});
        const QList<QLegendMarker*> markers = chart->legend()->markers();
        ASSERT_FALSE(markers.isEmpty());
        for (QLegendMarker* marker : markers)
            EXPECT_EQ(marker->label(), shown);
    }
}

} // namespace
