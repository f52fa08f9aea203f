// The chart frame's model: summaries as pie or bars, trends in up to three panes, colours by
// position, the 65-series limit, captions, zooming by menu and wheel, and the budget history
// chart with its own small fixture, rendered to a picture.

#include "ChartView.h"
#include "NumberFormatting.h"
#include "PaintedTexts.h"
#include "QtStrings.h"
#include "ReportsGuiSupport.h"
#include "UnitChartFrame.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using namespace reportstest;
using namespace chart;

// Each test gets its own frame, already attached to the data base that the fixture supplies. A
// test draws through the frame and then checks its Model(), so most expectations need no painting;
// the tests that look at painted text or the wheel show the frame first.
class ChartFrame : public GuiTest, public ReportData {
protected:
    // A fixed size keeps the room for captions and bars the same in the tests that paint. Attach
    // comes before any drawing, because a trend drawn on an unattached frame leaves its pane
    // without series.
    ChartFrame() {
        frame.resize(800, 500);
        frame.Attach(db);
    }
    // Series with the given totals over `periods` months from January 2024; series i's period j
    // holds (j + 1, (i + 1) * (j + 1)) unless the quantity is zeroed.
    static TReportData Report(int seriesCount, int periods, bool zeroQuantities = false) {
        // Series i gets the key i + 10, and its amounts grow with both indices: series 1 in period
        // 3 holds the amount 2 * 4 = 8 and the quantity 4. The periods are months of 2024, so at
        // most twelve can be asked for.
        TReportData report;
        report.grouping = kGroupMonth;
        report.currentDay = Ymd(2024, 1, 1);
        for (int j = 0; j < periods; ++j)
            for (int i = 0; i < seriesCount; ++i)
                report.AddAmounts(static_cast<std::uint64_t>(i + 10), Ymd(2024, 1 + j, 5),
                                  (i + 1) * (j + 1.0), zeroQuantities ? 0.0 : j + 1.0, false);
        // The 28th exists in each month, so the same day serves whatever the number of periods.
        report.AdvanceTo(Ymd(2024, periods, 28));
        for (int j = 0; j < periods; ++j)
            report.periodLabels.push_back(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + j % 10)));
        // The name comes from the key and not from the position, so it still identifies a series
        // after sorting: key 10 is "Sa", key 23 is "Sn". Past 26 series the letters repeat.
        for (TTrendData& series : report.Series())
            series.name = u"S" + std::u16string(1, static_cast<char16_t>(u'a' + (series.key - 10) % 26));
        return report;
    }

    // Amounts written with a decimal comma and points between thousands; the format is returned.
    Settings::TFormatSettings WriteNumbersAsGermans() {
        // The hook holds its own copy of the format, since it is called long after this local is
        // gone. The caller gets the same format back to work out expected texts with.
        Settings::TFormatSettings german;
        german.DecimalSeparator = u',';
        german.ThousandSeparator = u'.';
        // A copy of the present settings is changed and stored back, so that everything but the
        // number hook stays as the fixture set it.
        TDataBaseSettings settings = db->Settings();
        settings.formatNumber = [german](double value, int decimals) {
            return Settings::FormatNumberWith(value, decimals, german);
        };
        db->SetSettings(settings);
        return german;
    }

    // A month's axis caption: its name as the system's language gives it, and the year.
    static QString Month2024(int month) {
        // The language is that of the machine running the test, so expected captions have to be
        // built here and cannot be written as English literals.
        return QLocale::system().standaloneMonthName(month, QLocale::LongFormat) + QStringLiteral(" 2024");
    }

    TChartFrame frame;
};

TEST_F(ChartFrame, SummaryPieAndBarsFollowTheShownSeriesAndTheirColours) {
    // One period with the amounts 1 to 14. Sorting puts the largest first, so the first point is
    // the fourteenth series, "Sn".
    TReportData report = Report(14, 1);
    report.SortSeries();
    // The changes come after the sort because they are meant for places in the sorted list: the
    // second series is hidden and the third has a colour of its own.
    report.Series()[1].shown = false;
    report.Series()[2].ownColorSet = true;
    report.Series()[2].ownColor = 0x123456;
    // Both kinds are drawn from the same report on the same frame, so the second pass also shows
    // that switching the option replaces the first chart.
    for (const bool bars : {false, true}) {
        SCOPED_TRACE(bars ? "bars" : "pie");
        TChartOptions options;
        options.summaryAsBar = bars;
        options.showValues = true;
        frame.SetOptions(options);
        frame.DrawSummary(report, eur);
        ASSERT_EQ(frame.Model().panes.size(), 1u);
        const TSeries& series = frame.Model().panes.front().series.front();
        EXPECT_EQ(series.kind, bars ? SeriesKind::Bar : SeriesKind::Pie);
        // Fourteen series less the hidden one.
        ASSERT_EQ(series.points.size(), 13u);
        EXPECT_EQ(series.points[0].color, TChartFrame::kColors[0]);
        EXPECT_EQ(series.points[1].color, 0x123456u);
        // Colours go by position in the whole list: the hidden second series keeps its place.
        EXPECT_EQ(series.points[2].color, TChartFrame::kColors[3]);
        // Point 11 is series 12 of the whole list, one further on because of the hidden series,
        // and there the palette starts again at its first colour.
        EXPECT_EQ(series.points[11].color, TChartFrame::kColors[0]);
        EXPECT_EQ(series.points[0].text, QStringLiteral("Sn"));
        EXPECT_EQ(series.valueFormat, bars ? QStringLiteral("%.2f") : QStringLiteral("%0.1f"));
        EXPECT_EQ(frame.Model().axisLabels.size(), bars ? 13u : 0u);
        if (bars) {
            // The range counts points from 0, so 13 bars end at 12.
            EXPECT_EQ(frame.Model().panes.front().rangeTo, 12);
        }
    }
    // With everything hidden the chart still has its one series, but without points, and the range
    // ends at -1, again one less than the number of points.
    for (TTrendData& series : report.Series())
        series.shown = false;
    frame.DrawSummary(report, eur);
    EXPECT_TRUE(frame.Model().panes.front().series.front().points.empty());
    EXPECT_EQ(frame.Model().panes.front().rangeTo, -1);
}

TEST_F(ChartFrame, TrendPanesByOptions) {
    // Zero quantities put the price pane to the test, since a price is an amount divided by a
    // quantity.
    const TReportData report = Report(3, 4, true);
    // Style 0 gives lines, 1 bars and 2 areas; stacking 1 piles the series up and 2 turns them
    // into shares of the whole. The kind expected is the combination of both.
    const struct {
        const char* name;
        bool amount, quantity, price;
        int style;
        int stacking;
        SeriesKind kind;
    } cases[] = {
        {"amount alone sizes its axis and has no title", true, false, false, 0, 0, SeriesKind::Line},
        {"amount and price: titled panes", true, false, true, 1, 1, SeriesKind::StackedBar},
        {"all three as percentage areas", true, true, true, 2, 2, SeriesKind::StackedPercentArea},
        {"none: three hidden panes", false, false, false, 0, 0, SeriesKind::Line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChartOptions options;
        options.amountPane = c.amount;
        options.quantityPane = c.quantity;
        options.pricePane = c.price;
        options.trendStyle = c.style;
        options.stacking = c.stacking;
        options.zeroBased = true;
        frame.SetOptions(options);
        frame.DrawTrend(report, eur);
        const auto& panes = frame.Model().panes;
        // A pane switched off stays in the model, empty and invisible, so amount, quantity and
        // price keep the indices 0, 1 and 2 in each case.
        ASSERT_EQ(panes.size(), 3u);
        const bool visible[] = {c.amount, c.quantity, c.price};
        // The three flags add up as 0 or 1 each. A pane standing alone sizes its own axis and
        // needs no title; from two panes on, titles tell them apart.
        const int on = c.amount + c.quantity + c.price;
        for (std::size_t p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(panes[p].visible, visible[p]);
            if (!visible[p]) {
                EXPECT_TRUE(panes[p].series.empty());
                continue;
            }
            EXPECT_EQ(panes[p].yAxisAutoSize, on == 1);
            EXPECT_EQ(panes[p].titlePosition, on == 1 ? TitlePosition::None : TitlePosition::Top);
            ASSERT_EQ(panes[p].series.size(), 3u);
            EXPECT_EQ(panes[p].series[0].kind, c.kind);
            // The first series of a pane writes the period captions on behalf of the others, which
            // would otherwise write them again in the same place.
            EXPECT_TRUE(panes[p].series[0].drawsXCaptions);
            EXPECT_FALSE(panes[p].series[1].drawsXCaptions);
            EXPECT_EQ(panes[p].series[0].autoRange, AutoRange::CommonZeroBased);
            EXPECT_EQ(panes[p].rangeTo, 3);
            // Quantities are zero: every price is 0.
            if (p == 2) {
                for (const TPoint& point : panes[p].series[1].points)
                    EXPECT_EQ(point.value, 0);
            }
        }
        if (c.amount) {
            // Series 1 in period 3 of the report, (1 + 1) * (3 + 1) = 8. The report was not
            // sorted, so indices in the chart are those of Report().
            EXPECT_EQ(panes[0].series[1].points[3].value, 2 * 4);
            EXPECT_EQ(panes[0].series[0].valueFormat, QStringLiteral("%.2f"));
        }
        if (c.quantity) {
            EXPECT_EQ(panes[1].series[0].valueFormat, QStringLiteral("%.5g"));
        }
    }
    // The last case drew no pane at all, yet the captions of the four periods are in the model.
    EXPECT_EQ(frame.Model().axisLabels.size(), 4u);
}

TEST_F(ChartFrame, AtMost65SeriesPerPaneAndLabelsStayWithoutSeries) {
    TReportData report = Report(70, 2);
    TChartOptions options;
    frame.SetOptions(options);
    frame.DrawTrend(report, eur);
    // This refers into the frame's model, so it is read before the next draw replaces the series.
    const TSeries& thirteenth = frame.Model().panes.front().series[12];
    EXPECT_EQ(frame.Model().panes.front().series.size(), TChartFrame::kMostSeriesPerPane);
    EXPECT_EQ(thirteenth.color, TChartFrame::kColors[0]);
    // A copy, because the next draw works on the same model. The second report has five periods
    // against two here, so labels taken from it would be noticed.
    const std::vector<QString> labels = frame.Model().axisLabels;
    TReportData empty = Report(2, 5);
    for (TTrendData& series : empty.Series())
        series.shown = false;
    frame.DrawTrend(empty, eur);
    EXPECT_TRUE(frame.Model().panes.front().series.empty());
    EXPECT_EQ(frame.Model().axisLabels, labels);
}

TEST_F(ChartFrame, ZoomMovesEveryPaneByOnePointAtEachEnd) {
    TChartOptions options;
    options.amountPane = options.quantityPane = true;
    frame.SetOptions(options);
    // Ten periods give the range 0 to 9 at zoom level 0.
    frame.DrawTrend(Report(2, 10), eur);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.BtZoomIn->trigger();
    EXPECT_EQ(frame.Model().zoomLevel, 1);
    // The second pane is checked as well as the first, since the panes share their periods and
    // must move together: 0 to 9 becomes 1 to 8.
    EXPECT_EQ(frame.Model().panes[1].rangeFrom, 1);
    EXPECT_EQ(frame.Model().panes[1].rangeTo, 8);
    // From level 1, two steps succeed, giving 2 to 7 and then 3 to 6. The remaining three are
    // refused, as the next would leave two points.
    for (int step = 0; step < 5; ++step)
        frame.SetZoomRange(1);
    // Points 3 to 6 are left: no step further in.
    EXPECT_EQ(frame.Model().panes[0].rangeFrom, 3);
    EXPECT_EQ(frame.Model().zoomLevel, 3);
    // Five steps lead from level 3 to -2 and the last three are refused. At -2 the range starts
    // two places before the first point.
    for (int step = 0; step < 8; ++step)
        frame.BtZoomOut->trigger();
    EXPECT_EQ(frame.Model().zoomLevel, -2);
    EXPECT_EQ(frame.Model().panes[0].rangeFrom, -2);

    // The wheel turned forward over a pane zooms in; the chart keeps the wheel.
    QChartView* pane = frame.View()->PaneViews().front();
    const QPointF at(pane->width() / 2.0, pane->height() / 2.0);
    // An angle of 120 is one notch of a common wheel, positive when turned away from the user. The
    // event goes to the viewport, which is where a scroll area receives its mouse input.
    QWheelEvent wheel(at, pane->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pane->viewport(), &wheel);
    EXPECT_EQ(frame.Model().zoomLevel, -1);
    // The event lives on this stack and sendEvent delivers it at once, so its accepted flag can be
    // read afterwards. Left unaccepted, it would pass on to the parent widget.
    EXPECT_TRUE(wheel.isAccepted());
    // Drawing a new trend starts again from the full range, whatever zoom was in force.
    frame.DrawTrend(Report(2, 10), eur);
    EXPECT_EQ(frame.Model().zoomLevel, 0);
}

TEST_F(ChartFrame, NothingButSummariesIsDrawnBeforeTheSetUp) {
    // This frame is not the fixture's and has had no Attach. The trend leaves one pane without
    // series, while the summary can still be drawn from its report.
    TChartFrame fresh;
    fresh.DrawTrend(Report(2, 3), eur);
    EXPECT_EQ(fresh.Model().panes.size(), 1u);
    EXPECT_TRUE(fresh.Model().panes.front().series.empty());
    fresh.DrawSummary(Report(2, 3), eur);
    EXPECT_EQ(fresh.Model().panes.front().series.front().points.size(), 2u);
}

// A month of daily periods leaves a caption a narrower slot than its text: with Values on, the
// values of neighbouring days, and of the series over one another, would be written across each
// other. Each value written keeps clear of every other; those without room are left out.
TEST_F(ChartFrame, ValuesOfAMonthOfDaysAreNotWrittenOverEachOther) {
    // With a decimal comma each amount contains a comma, and the day numbers below do not; the
    // captions are picked out further down by this difference.
    WriteNumbersAsGermans();
    TReportData report;
    report.grouping = kGroupDay;
    report.currentDay = Ymd(2024, 1, 1);
    // The two series cross between day 28 (1410 and 1409) and day 29 (1417.5 and 1418.25), so
    // their captions compete for the same place as well as with those of the neighbouring days.
    for (int day = 1; day <= 31; ++day) {
        report.AddAmounts(10, Ymd(2024, 1, day), 1200 + 7.5 * day, 0, false);
        report.AddAmounts(11, Ymd(2024, 1, day), 1150 + 9.25 * day, 0, false);
        report.periodLabels.push_back(ToU16(QString::number(day)));
    }
    report.AdvanceTo(Ymd(2024, 1, 31));
    const struct {
        const char* name;
        int style;
        int stacking;
    } cases[] = {{"lines", 0, 0}, {"bars", 1, 0}, {"stacked bars", 1, 1}, {"areas", 2, 0}};
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChartOptions options;
        options.showValues = true;
        options.trendStyle = c.style;
        options.stacking = c.stacking;
        frame.SetOptions(options);
        frame.DrawTrend(report, eur);
        QCoreApplication::processEvents();
        ASSERT_EQ(frame.View()->PaneViews().size(), 1u);
        QChartView& pane = *frame.View()->PaneViews().front();
        // Axis captions are amounts too and contain commas, so they are gathered here and left out
        // of the comparison.
        QStringList axis;
        for (QAbstractAxis* values : pane.chart()->axes(Qt::Vertical))
            if (auto* captions = qobject_cast<QCategoryAxis*>(values)) axis += captions->categoriesLabels();
        std::vector<PaintedText> written;
        for (const PaintedText& text : PaintedTexts::Of(pane).items)
            if (text.Seen() && text.text.contains(QLatin1Char(',')) && !axis.contains(text.text))
                written.push_back(text);
        // Without this a chart that wrote no values at all would pass, having nothing to overlap.
        ASSERT_FALSE(written.empty());
        QStringList overlaps;
        // Each pair is compared once, and all overlaps are gathered so that a failure names every
        // one.
        for (std::size_t i = 0; i < written.size(); ++i)
            for (std::size_t j = i + 1; j < written.size(); ++j)
                if (written[i].box.intersects(written[j].box))
                    overlaps << written[i].text + QStringLiteral(" over ") + written[j].text;
        EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(QStringLiteral(", ")).toStdString();
    }
}

using History = std::vector<TBudget::TBudgetHistory>;

// Each figure is a target, an actual amount and whether the period is in range. The periods are
// consecutive months from January 2024, so at most twelve fit.
History Periods(std::initializer_list<std::tuple<double, double, bool>> figures) {
    History periods;
    int month = 1;
    for (const auto& [target, actual, inRange] : figures) {
        TBudget::TBudgetHistory period;
        period.firstDay = Ymd(2024, month, 1);
        // DaysInMonth counts months from 0 where Ymd counts from 1, hence the month - 1: February
        // asks for month 1.
        period.lastDay = Ymd(2024, month, ADate::DaysInMonth(2024, month - 1));
        period.target = target;
        period.actual = actual;
        period.inRange = inRange;
        periods.push_back(period);
        ++month;
    }
    return periods;
}

std::vector<double> Values(const TSeries& series) {
    std::vector<double> values;
    for (const TPoint& point : series.points)
        values.push_back(point.value);
    return values;
}

TEST_F(ChartFrame, BudgetHistorySplitsEachPeriodAtItsTarget) {
    // The bar of a period is split in three. For spending with target -100 and actual -130, signs
    // are dropped: 100 up to the target, 30 beyond, 0 open. With -70 it is 70, 0 and 30.
    const struct {
        const char* name;
        bool inverted, history;
        // A depth of n takes n + 1 records. History counts them from the end, before skipping
        // those out of range: depth 2 of five looks at 3, 4 and 5 and keeps 4 and 5.
        int depth;
        History periods;
        std::vector<QString> captions;
        std::vector<double> actual, beyond, open;
        // The part beyond the target is named in the legend when at least one period has such a
        // part.
        bool beyondInLegend;
        QString beyondName;
        // The mean of the actual amounts, repeated for each period so that it draws as a level
        // line: (130 + 70) / 2 = 100. It is left empty where fewer than two periods are charted,
        // as no average is drawn then.
        std::vector<double> average;
    } cases[] = {
        {"spending: overexpenditure and a remainder",
         true,
         true,
         5,
         Periods({{-100, -130, true}, {-100, -70, true}}),
         {Month2024(1), Month2024(2)},
         {100, 70},
         {30, 0},
         {0, 30},
         true,
         QStringLiteral("Overexpenditure"),
         {100, 100}},
        {"saving short of its target",
         false,
         true,
         5,
         Periods({{100, 60, true}}),
         {Month2024(1)},
         {60},
         {0},
         {40},
         false,
         QStringLiteral("Saved"),
         {}},
        {"on target: the whole bar is actual",
         false,
         false,
         5,
         Periods({{50, 50, true}, {50, 80, true}}),
         {Month2024(1), Month2024(2)},
         {50, 50},
         {0, 30},
         {0, 0},
         true,
         QStringLiteral("Saved"),
         {65, 65}},
        {"history: the last depth + 1 records, out-of-range ones skipped",
         false,
         true,
         2,
         Periods({{1, 1, true}, {2, 2, true}, {3, 3, false}, {4, 4, true}, {5, 5, true}}),
         {Month2024(4), Month2024(5)},
         {4, 5},
         {0, 0},
         {0, 0},
         false,
         QStringLiteral("Saved"),
         {4.5, 4.5}},
        {"forecast: the first depth + 1 records",
         false,
         false,
         1,
         Periods({{1, 1, true}, {2, 2, true}, {3, 3, true}}),
         {Month2024(1), Month2024(2)},
         {1, 2},
         {0, 0},
         {0, 0},
         false,
         QStringLiteral("Saved"),
         {1.5, 1.5}},
        {"nothing in range",
         false,
         true,
         5,
         Periods({{1, 1, false}}),
         {},
         {},
         {},
         {},
         false,
         QStringLiteral("Saved"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared between cases so that nothing drawn for the previous one can satisfy the checks.
        frame.Clear();
        frame.DrawBudgetHistory(c.inverted, c.periods, c.history, c.depth, eur);
        const TPane& pane = frame.Model().panes.front();
        // The order is fixed: actual, beyond, open, and then the average if there is one. The
        // indices below rely on it.
        ASSERT_EQ(pane.series.size(), c.average.empty() ? 3u : 4u);
        EXPECT_EQ(frame.Model().axisLabels, c.captions);
        EXPECT_EQ(Values(pane.series[0]), c.actual);
        EXPECT_EQ(Values(pane.series[1]), c.beyond);
        EXPECT_EQ(Values(pane.series[2]), c.open);
        EXPECT_EQ(pane.series[1].showInLegend, c.beyondInLegend);
        EXPECT_EQ(pane.series[1].name, c.beyondName);
        EXPECT_EQ(pane.series[1].color, c.inverted ? 3888880u : TChartFrame::kColors[0]);
        // With nothing in range there are no captions and the range ends at -1. The cast comes
        // before the subtraction, which would wrap round in an unsigned size.
        EXPECT_EQ(pane.rangeTo, static_cast<double>(c.captions.size()) - 1);
        if (!c.average.empty()) {
            EXPECT_EQ(Values(pane.series[3]), c.average);
            EXPECT_TRUE(pane.series[3].legendText.startsWith(QStringLiteral("Average: ")));
        }
    }
}

// A German user's budget chart writes the part beyond the target, the bars' totals and the axis as
// the program writes amounts: the currency's two decimals, a decimal comma, points between
// thousands, as the average in the legend does.
TEST_F(ChartFrame, BudgetHistoryWritesAmountsAsTheUserWritesNumbers) {
    const Settings::TFormatSettings german = WriteNumbersAsGermans();
    frame.Clear();
    // The first month is 67.823 over its target, the second 300 short of 1500. The average of the
    // actual amounts is (167.823 + 1200) / 2 = 683.9115, written 683,91.
    frame.DrawBudgetHistory(true, Periods({{-100, -167.823, true}, {-1500, -1200, true}}), true, 5, eur);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_EQ(frame.View()->PaneViews().size(), 1u);
    QChartView& pane = *frame.View()->PaneViews().front();
    const QStringList shown = PaintedTexts::Of(pane).Shown();
    const std::string all = shown.join(QLatin1Char('|')).toStdString();
    for (const char* text : {"67,82", "167,82", "1.500,00"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(text))) << text << " in " << all;
    // Neither a decimal point nor thousands without their separator may appear anywhere; "67.8"
    // also catches 167.8.
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains(QStringLiteral("67.8")) || text.contains(QStringLiteral("1500"))) << all;
    // value(0) gives null for a missing axis and the cast gives null for another kind of axis, so
    // the assertion below reports either.
    auto* axis = qobject_cast<QCategoryAxis*>(pane.chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    // A category's end value is where its caption stands, so each caption is compared with its own
    // value written in the German format.
    for (const QString& label : axis->categoriesLabels())
        EXPECT_EQ(label, ToQString(Settings::FormatNumberWith(axis->endValue(label), 2, german)));
    EXPECT_TRUE(frame.Model().panes.front().series.back().legendText.endsWith(QStringLiteral("683,91")));
}

TEST_F(ChartFrame, BudgetHistoryPicture) {
    frame.Clear();
    // Six months against one target of 400, three under it and three over, averaging 402.5. Depth
    // 5 takes in all six, so the picture shows remainders, overexpenditure and the average line
    // together.
    frame.DrawBudgetHistory(true,
                            Periods({{-400, -380, true},
                                     {-400, -455, true},
                                     {-400, -300, true},
                                     {-400, -410, true},
                                     {-400, -520, true},
                                     {-400, -350, true}}),
                            true, 5, eur);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.View()->PaneViews().size(), 1u);
    // The picture is for looking at: the test checks that it could be saved, not what it shows.
    EXPECT_TRUE(SaveScreenshot(frame, "budget_history_chart"));
}

} // namespace
