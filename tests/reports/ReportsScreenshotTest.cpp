// The Reports panel over the demo data base, rendered for people to look at: the expenses of the
// last year by category as a pie, and the monthly income and expenses trend with its amount and
// quantity panes.

#include "ChartView.h"
#include "PanelTestSupport.h"
#include "ReportsGuiSupport.h"
#include "UnitChartFrame.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace reportstest;

// The fixture holds only a plain pointer to the data base; the panel is a member and so outlives
// the destructor's body.
class ReportsScreenshots : public GuiTest {
protected:
    ReportsScreenshots() {
        ForgetReportChoices();
        db = OpenDemoDataBase();
        const tavix::ADate today = tavix::ADate::Today();
        // Both ends are set before the panel is attached and activated, so its first report
        // already covers them.
        db->periodStart = tavix::ADate{today.count - 365};
        db->periodEnd = today;
        page.resize(1100, 700);
        page.Attach({}, db, "ReportsFrame");
        page.show();
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor;
        // after a failure the set-up carries on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        page.Activate();
        Settle();
    }
    // Runs before the members are destroyed, so the page still exists while the holder is
    // released.
    ~ReportsScreenshots() override { ReleaseDataBaseHolder(); }

    TDataBase* db = nullptr;
    TFrameReportsView page;
};

TEST_F(ReportsScreenshots, ExpensesByCategoryAsAPie) {
    page.ReportFiltersFrame1->BtCategories->trigger();
    page.ReportFiltersFrame1->BtShowValues->trigger();
    Settle();
    ASSERT_GE(page.Report().Series().size(), 2u);
    const chart::TSeries& pie = page.ChartFrame1->Model().panes.front().series.front();
    EXPECT_EQ(pie.kind, chart::SeriesKind::Pie);
    // Each series of the report becomes one point of a single pie series: five categories give
    // five points and five legend rows.
    EXPECT_EQ(pie.points.size(), page.Report().Series().size());
    EXPECT_EQ(page.CBLegend->count(), static_cast<int>(page.Report().Series().size()));
    EXPECT_TRUE(SaveScreenshot(page, "reports_summary_pie"));
}

TEST_F(ReportsScreenshots, MonthlyTrendInTwoPanes) {
    page.ReportFiltersFrame1->BtExpense->trigger();
    page.ReportFiltersFrame1->BtMonth->trigger();
    page.ReportFiltersFrame1->BtBar->trigger();
    page.ReportFiltersFrame1->BtStacked->trigger();
    page.ReportFiltersFrame1->BtQuantity->trigger();
    Settle();
    EXPECT_EQ(page.ChartFrame1->View()->PaneViews().size(), 2u);
    // Twelve is the least a 365-day step back can touch: 31 December 2024 gives 1 January 2024;
    // most days reach a thirteenth month.
    EXPECT_GE(page.Report().periodLabels.size(), 12u);
    EXPECT_TRUE(SaveScreenshot(page, "reports_trend_two_panes"));

    // Builds on the choices triggered above; only these two are triggered anew.
    page.ReportFiltersFrame1->BtCashFlow->trigger();
    page.ReportFiltersFrame1->BtLine->trigger();
    Settle();
    EXPECT_EQ(page.Report().Series().size(), 4u);
    EXPECT_TRUE(SaveScreenshot(page, "reports_cash_flow"));
}

} // namespace
