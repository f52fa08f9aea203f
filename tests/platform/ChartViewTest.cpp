// What the chart view hands Qt Charts for captions, markers and legend entries: point captions that
// name the value only, a marker for a line of one point, legend names shown as typed, and every
// value written with the series' decimals and the user's marks.
#include "ChartView.h"

#include "GuiTestSupport.h"
#include "PaintedTexts.h"
#include "ScreenshotFolder.h"

#include <QAbstractSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>

#include <cmath>
#include <limits>

namespace {

using namespace chart;

// Numbers as a German user writes them: a decimal comma and a point between thousands.
QString German(double value, int decimals) {
    QString text = PlainNumber(value, decimals);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = text.indexOf(QLatin1Char(','));
    if (end < 0) end = text.size();
    for (qsizetype at = end - 3; at > digitsFrom; at -= 3)
        text.insert(at, QLatin1Char('.'));
    return text;
}

TEST(ChartValues, TheFormGivesTheDigitsAndTheWriterTheMarks) {
    const struct {
        const char* format;
        double value;
        bool german;
        const char* expected;
    } cases[] = {
        {"%.2f", 167.823, false, "167.82"},
        {"%.2f", 167.823, true, "167,82"},
        {"%.2f", -1234567.5, true, "-1.234.567,50"},
        {"%0.1f", 12.34, true, "12,3"},
        {"%.0f", 1999.6, true, "2.000"},
        {"%.5g", 1234.5, true, "1.234,5"},
        {"%.5g", 0.5, true, "0,5"},
        {"%.5g", 7, true, "7"},
        {"%.5g", 123456.7, true, "1,2346e+05"},
        {"%.2f", std::numeric_limits<double>::quiet_NaN(), true, "0,00"},
        {"%.2f", std::numeric_limits<double>::infinity(), false, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        EXPECT_EQ(
            FormatValue(QString::fromLatin1(c.format), c.value, c.german ? TNumberWriter(German) : nullptr),
            QString::fromLatin1(c.expected));
    }
}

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

    QChart* Render(std::vector<TSeries> series, TNumberWriter write = {}, bool totals = false) {
        TChartModel model;
        model.writeNumber = std::move(write);
        TPane pane;
        pane.series = std::move(series);
        pane.rangeTo = 2;
        pane.valueTotals = totals;
        model.panes.push_back(pane);
        model.axisLabels = {QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov")};
        view.resize(500, 300);
        view.Render(model);
        return view.PaneViews().at(0)->chart();
    }

    // The texts written over the plot: what shows, less the axes' and the legend's captions.
    QStringList ValueCaptions() {
        QChartView& pane = *view.PaneViews().at(0);
        QStringList others = {QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov")};
        for (QAbstractAxis* axis : pane.chart()->axes(Qt::Vertical))
            if (auto* values = qobject_cast<QCategoryAxis*>(axis)) others += values->categoriesLabels();
        for (QLegendMarker* marker : pane.chart()->legend()->markers())
            others << marker->label();
        QStringList captions;
        for (const QString& text : PaintedTexts::Of(pane).Shown())
            if (!others.removeOne(text)) captions << text;
        captions.sort();
        return captions;
    }

    TChartView view;
};

TEST_F(ChartViewTest, LinePointsAreCaptionedByTheirValueAndEmptyPointsNotAtAll) {
    Render({Series(SeriesKind::Line, QStringLiteral("Food"), {0, 512.5, 0})});
    // Not the series' name, since the axis names the period; an empty point has no caption.
    EXPECT_EQ(ValueCaptions(), QStringList{QStringLiteral("512.50")});
    auto* line = qobject_cast<QLineSeries*>(view.PaneViews().at(0)->chart()->series().at(0));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->pointLabelsVisible()) << "Qt's own captions would write 500 without decimals";
    EXPECT_FALSE(line->pointsVisible()) << "a line of several points needs no markers";
}

// Qt Charts writes bar and point values with six significant digits and the Y axis in printf's C
// form; the view writes them all itself, with the series' decimals and the user's marks.
TEST_F(ChartViewTest, ValuesAndTheAxisAreWrittenWithTheSeriesDecimalsAndTheUsersMarks) {
    const struct {
        const char* name;
        SeriesKind kind;
    } cases[] = {
        {"line", SeriesKind::Line},
        {"area", SeriesKind::Area},
        {"bars", SeriesKind::Bar},
        {"stacked bars", SeriesKind::StackedBar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSeries series = Series(c.kind, QStringLiteral("Food"), {1167.823, 0, 480});
        series.valueCaption = ValueCaption::Normal;
        QChart* chart = Render({series}, German);
        EXPECT_EQ(ValueCaptions(), (QStringList{QStringLiteral("1.167,82"), QStringLiteral("480,00")}));
        auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
        ASSERT_NE(axis, nullptr);
        const QStringList labels = axis->categoriesLabels();
        ASSERT_GE(labels.size(), 3);
        for (const QString& label : labels)
            EXPECT_EQ(label, German(axis->endValue(label), 2));
        EXPECT_TRUE(labels.contains(QStringLiteral("1.000,00")))
            << labels.join(QLatin1Char('|')).toStdString();
    }
}

// Stacked bars write each part that asks for captions inside its own segment and the whole above.
TEST_F(ChartViewTest, StackedPartsAndTotalsAreWrittenWithTheUsersMarks) {
    TSeries actual = Series(SeriesKind::StackedBar, QStringLiteral("Actual"), {100, 70, 0});
    actual.showValue = false;
    TSeries beyond = Series(SeriesKind::StackedBar, QStringLiteral("Beyond"), {67.823, 0, 0});
    beyond.valueCaption = ValueCaption::Normal;
    beyond.axesVisible = false;
    Render({actual, beyond}, German, true);
    // Totals 167,82, 70,00 and 0,00 above the bars, the part beyond 67,82 inside its segment; the
    // actual part, which asks for no captions, is not written.
    EXPECT_EQ(ValueCaptions(), (QStringList{QStringLiteral("0,00"), QStringLiteral("167,82"),
                                            QStringLiteral("67,82"), QStringLiteral("70,00")}));
}

// A stack with a negative part grows down from zero by it: its total stands over the positive parts,
// clear of the caption at their end, not at the height of the net sum among them.
TEST_F(ChartViewTest, TheTotalOfAStackWithANegativePartStandsOverItsPositiveParts) {
    TSeries actual = Series(SeriesKind::StackedBar, QStringLiteral("Actual"), {-40, 0, 0});
    actual.showValue = false;
    TSeries beyond = Series(SeriesKind::StackedBar, QStringLiteral("Beyond"), {100, 0, 0});
    beyond.valueCaption = ValueCaption::Normal;
    beyond.axesVisible = false;
    Render({actual, beyond}, German, true);
    QRectF total, part;
    for (const PaintedText& text : PaintedTexts::Of(*view.PaneViews().at(0)).items) {
        if (text.text == QStringLiteral("60,00")) total = text.box;
        if (text.text == QStringLiteral("100,00")) part = text.box;
    }
    ASSERT_FALSE(total.isEmpty());
    ASSERT_FALSE(part.isEmpty());
    EXPECT_LE(total.bottom(), part.top()) << "the total overlaps the caption of the part beyond";
}

// A part too short to hold its caption has it written across its middle; on top of a stack that
// would run into the total over it, so the caption is left out there and the total stays readable.
// Parts tall enough keep their captions inside them.
TEST_F(ChartViewTest, CaptionsOfShortPartsKeepClearOfTheTotals) {
    struct Case {
        const char* name;
        const char* screenshot;
        std::vector<double> actual, beyond;
        QStringList totals, shown, left;
    };
    const Case cases[] = {
        {"a sliver over each stack",
         "chart_slivers_on_top",
         {100, 80, 60},
         {1, 0.5, 2},
         {"101,00", "80,50", "62,00"},
         {},
         {"1,00", "0,50", "2,00"}},
        {"a sliver beside tall parts",
         "chart_sliver_beside_tall_parts",
         {100, 70, 10},
         {1, 50, 100},
         {"101,00", "120,00", "110,00"},
         {"50,00", "100,00"},
         {"1,00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSeries actual = Series(SeriesKind::StackedBar, QStringLiteral("Actual"), c.actual);
        actual.showValue = false;
        actual.color = 0x32B450; // green and red, as 0x00BBGGRR, for the picture
        TSeries beyond = Series(SeriesKind::StackedBar, QStringLiteral("Beyond"), c.beyond);
        beyond.valueCaption = ValueCaption::Normal;
        beyond.axesVisible = false;
        beyond.color = 0x4040E0;
        Render({actual, beyond}, German, true);
        EXPECT_TRUE(SaveScreenshot(*view.PaneViews().at(0), c.screenshot));
        std::vector<PaintedText> totals, captions;
        for (const PaintedText& text : PaintedTexts::Of(*view.PaneViews().at(0)).items) {
            if (c.totals.contains(text.text)) totals.push_back(text);
            if (c.shown.contains(text.text) || c.left.contains(text.text)) captions.push_back(text);
        }
        for (const PaintedText& caption : captions) {
            EXPECT_FALSE(c.left.contains(caption.text)) << caption.text.toStdString() << " has no room";
            for (const PaintedText& total : totals)
                EXPECT_FALSE(caption.box.intersects(total.box))
                    << caption.text.toStdString() << " runs into " << total.text.toStdString();
        }
        QStringList expected = c.totals + c.shown;
        expected.sort();
        EXPECT_EQ(ValueCaptions(), expected) << ValueCaptions().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ChartViewTest, PieCaptionsWriteTheirSharesWithTheUsersMarks) {
    TSeries pie = Series(SeriesKind::Pie, QStringLiteral("Slice"), {1, 2, 5});
    pie.pieShowValues = true;
    pie.valueFormat = QStringLiteral("%0.1f");
    QChart* chart = Render({pie}, German);
    auto* series = qobject_cast<QPieSeries*>(chart->series().at(0));
    ASSERT_NE(series, nullptr);
    QStringList labels;
    for (QPieSlice* slice : series->slices())
        labels << slice->label();
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("12,5%"), QStringLiteral("25,0%"), QStringLiteral("62,5%")}));
}

// Thin slices side by side put their captions close together: those that would overlap are moved
// apart or left out, and every caption drawn keeps clear of every other.
TEST_F(ChartViewTest, PieCaptionsOfThinSlicesDoNotOverlap) {
    struct Case {
        const char* name;
        const char* screenshot;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"thin slices after a large one", "chart_pie_thin_slices", {400, 3, 2, 2, 1, 1, 1, 1, 1, 2, 3, 1}},
        {"thin slices on both sides",
         "chart_pie_thin_slices_both_sides",
         {1, 1, 2, 1, 300, 1, 1, 2, 1, 1, 300, 1, 2, 1}},
        {"a few wide slices", "chart_pie_wide_slices", {30, 20, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSeries pie = Series(SeriesKind::Pie, QStringLiteral("Slice"), c.values);
        pie.pieShowValues = true;
        pie.valueFormat = QStringLiteral("%0.1f");
        pie.pieLegendVisible = false;
        for (std::size_t i = 0; i < pie.points.size(); ++i)
            pie.points[i].color = i % 2 == 0 ? 0xC08040 : 0x4080C0; // as 0x00BBGGRR, for the picture
        Render({pie}, German);
        QChartView& pane = *view.PaneViews().at(0);
        EXPECT_TRUE(SaveScreenshot(pane, c.screenshot));
        std::vector<PaintedText> captions;
        for (const PaintedText& text : PaintedTexts::Of(pane).items)
            if (text.text.endsWith(QLatin1Char('%')) && text.Seen()) captions.push_back(text);
        ASSERT_FALSE(captions.empty());
        for (std::size_t i = 0; i < captions.size(); ++i) {
            EXPECT_TRUE(captions[i].Whole()) << captions[i].text.toStdString() << " is cut";
            for (std::size_t j = i + 1; j < captions.size(); ++j)
                EXPECT_FALSE(captions[i].box.intersects(captions[j].box))
                    << captions[i].text.toStdString() << " runs into " << captions[j].text.toStdString();
        }
        // Wide slices have room for every caption.
        if (c.values.size() == 3) {
            EXPECT_EQ(captions.size(), 3u);
        }
    }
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
