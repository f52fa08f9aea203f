// The Reports panel as the main window hosts it, over the demo data base: switching to it draws
// the report, the Edit commands it cannot carry out are disabled, the period steps and the
// report's transactions print from the Transactions window.

#include "AppTestSupport.h"

#include "ChartModel.h"
#include "ScreenshotFolder.h"
#include "UnitChartFrame.h"
#include "UnitReportFilters.h"
#include "UnitReportsView.h"
#include "UnitTransactionsForm.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

class ReportsPanel : public AppTest {
protected:
    ReportsPanel() : dialogs(FailTheTest()) {}
    ~ReportsPanel() override { dialogs.VerifyAllAnswered(); }

    // The demo data base, its shared period set to a month the demo fills, with a month before it
    // that the demo fills as well; the Reports panel shown.
    TFrameReportsView& ShowReports() {
        TFormMain& main = StartDemo();
        EXPECT_TRUE(Db().IsOpen());
        main.resize(1200, 800);
        main.show();
        const tavix::ADate filled{Db().GetFirstTransactionDate().count + 100};
        month = tavix::ADate::FromYmd(filled.Year(), filled.Month(), 1);
        Db().periodStart = month;
        Db().periodEnd = tavix::ADate{tavix::ADate::FromYmd(filled.Year(), filled.Month() + 1, 1).count - 1};
        main.Action("BtReports")->trigger();
        Settle();
        EXPECT_EQ(main.ActivePanel(), 5);
        auto* page = main.findChild<TFrameReportsView*>();
        EXPECT_NE(page, nullptr);
        return *page;
    }

    std::vector<bool> EditCommandStates() const {
        std::vector<bool> states;
        for (const char* name : {"BtAddEntry", "BtCopyEntry", "BtEditEntry", "BtDeleteEntry",
                                 "BtPreviousInterval", "BtNextInterval", "BtSearch"})
            states.push_back(window->Action(name)->isEnabled());
        return states;
    }

    TTestResponder dialogs;
    tavix::ADate month;
};

double SummaryTotal(const TFrameReportsView& page) {
    double total = 0;
    for (const chart::TPane& pane : page.ChartFrame1->Model().panes)
        for (const chart::TSeries& series : pane.series)
            for (const chart::TPoint& point : series.points)
                total += point.value;
    return total;
}

TEST_F(ReportsPanel, SwitchingToItDrawsTheReportAndLeavesOnlyThePeriodAndFilterCommands) {
    TFrameReportsView& page = ShowReports();
    ASSERT_TRUE(page.isVisible());
    // The first report: the month's income and expenses as a pie, one legend item per series.
    const chart::TChartModel& model = page.ChartFrame1->Model();
    ASSERT_FALSE(model.panes.empty());
    ASSERT_FALSE(model.panes.front().series.empty());
    EXPECT_EQ(model.panes.front().series.front().kind, chart::SeriesKind::Pie);
    EXPECT_GT(SummaryTotal(page), 0);
    EXPECT_EQ(page.CBLegend->count(), static_cast<int>(page.Report().Series().size()));
    EXPECT_GT(page.CBLegend->count(), 0);
    for (const tavix::TTransaction& t : page.Transactions()) {
        EXPECT_GE(t.date, Db().periodStart);
        EXPECT_LE(t.date, Db().periodEnd);
    }

    ExpectScreenshot(*window, QStringLiteral("main_reports.png"));

    // Nothing to add, copy, edit or delete on a chart; the period and the filter bar still move.
    EXPECT_EQ(EditCommandStates(), (std::vector<bool>{false, false, false, false, true, true, true}));
    // The commands follow the panel both ways.
    window->Action("BtTransactions")->trigger();
    Settle();
    EXPECT_TRUE(window->Action("BtAddEntry")->isEnabled());
    window->Action("BtReports")->trigger();
    Settle();
    EXPECT_FALSE(window->Action("BtAddEntry")->isEnabled());

    // The Add command's key does nothing here either.
    const std::size_t shown = page.Transactions().size();
    window->Action("BtAddEntry")->trigger();
    Settle();
    EXPECT_EQ(page.Transactions().size(), shown);

    // Search shows and hides the report's quick-filter bar.
    const bool filterShown = page.FilterPanel->isVisible();
    window->Action("BtSearch")->trigger();
    Settle();
    EXPECT_NE(page.FilterPanel->isVisible(), filterShown);
    window->Action("BtSearch")->trigger();
    Settle();
    EXPECT_EQ(page.FilterPanel->isVisible(), filterShown);
}

TEST_F(ReportsPanel, EnterOnTheLegendDrillsIntoTheCurrentSeriesAndTheLegendKeepsTheKeys) {
    TFrameReportsView& page = ShowReports();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QListWidget& legend = *page.CBLegend;
    ASSERT_EQ(QApplication::focusWidget(), &legend);
    page.ReportFiltersFrame1->BtCategories->trigger();
    Settle();
    // The first series down the legend whose category has sub-categories.
    int parentRow = -1;
    for (int row = 0; row < legend.count() && parentRow < 0; ++row) {
        std::vector<tavix::TCategory> children;
        Db().GetChildren(page.Report().Series()[static_cast<std::size_t>(row)].key, children, false);
        if (!children.empty()) parentRow = row;
    }
    ASSERT_GE(parentRow, 0);
    const std::uint64_t parentKey = page.Report().Series()[static_cast<std::size_t>(parentRow)].key;
    legend.setCurrentRow(0, QItemSelectionModel::NoUpdate);
    for (int row = 0; row < parentRow; ++row)
        QTest::keyClick(&legend, Qt::Key_Down);
    ASSERT_EQ(legend.currentRow(), parentRow);

    QTest::keyClick(&legend, Qt::Key_Return);
    Settle();
    EXPECT_EQ(page.DrillLevel(), parentKey);
    EXPECT_EQ(QApplication::focusWidget(), &legend);
    EXPECT_GE(legend.currentRow(), 0);

    page.BtLevelUp->trigger();
    Settle();
    EXPECT_EQ(page.DrillLevel(), 0U);
}

TEST_F(ReportsPanel, PeriodStepsRebuildTheReportOverTheNewMonth) {
    TFrameReportsView& page = ShowReports();
    const double shownTotal = SummaryTotal(page);
    ASSERT_GT(shownTotal, 0);
    EXPECT_EQ(window->Action("BtPreviousInterval")->text(), QStringLiteral("Previous month"));

    window->Action("BtPreviousInterval")->trigger();
    Settle();
    const tavix::ADate previous = Db().periodStart;
    EXPECT_EQ(previous.Day(), 1);
    EXPECT_EQ(Db().periodEnd.count, month.count - 1);
    ASSERT_FALSE(page.Transactions().empty());
    for (const tavix::TTransaction& t : page.Transactions()) {
        EXPECT_GE(t.date, previous);
        EXPECT_LT(t.date, month);
    }
    EXPECT_GT(SummaryTotal(page), 0);

    window->Action("BtNextInterval")->trigger();
    Settle();
    EXPECT_EQ(Db().periodStart, month);
    EXPECT_DOUBLE_EQ(SummaryTotal(page), shownTotal);
}

TEST_F(ReportsPanel, TheReportsTransactionsPrintFromTheTransactionsWindow) {
    TFrameReportsView& page = ShowReports();
    const std::size_t listed = page.Transactions().size();
    ASSERT_GT(listed, 0u);
    const QTemporaryDir folder;
    const QString pdf = folder.path() + QStringLiteral("/report.pdf");
    dialogs.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransactions&>(dialog);
        Settle();
        EXPECT_EQ(form.Section(), "TransactionsForm_ReportData");
        form.Printer().setOutputFormat(QPrinter::PdfFormat);
        form.Printer().setOutputFileName(pdf);
        dialogs.ExpectPrintDialog(true);
        QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
        form.reject();
    });
    page.ReportFiltersFrame1->BtShowTransactions->trigger();
    Settle();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5).startsWith("%PDF"));
    // Closing the window collects the report again, over the same month.
    EXPECT_EQ(page.Transactions().size(), listed);
}

} // namespace
