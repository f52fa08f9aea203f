// The report tool bar on its own: what each choice tells the page and keeps in the settings, the
// menus each report kind shows, stacking, the toggles, nothing posted before the set-up, the
// choices brought back by the next set-up, and the period kept as the data base's shared one.

#include "ReportsGuiSupport.h"
#include "UnitDateFrame.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace reportstest;

struct Message {
    unsigned number;
    std::int64_t lParam;
    friend bool operator==(const Message&, const Message&) = default;
};

class ReportToolBar : public GuiTest, public ReportData {
protected:
    ReportToolBar()
        : owner([this](unsigned number, std::int64_t, std::int64_t lParam) {
              received.push_back({number, lParam});
              return std::int64_t{0};
          }) {
        ForgetReportChoices();
        db->periodStart = Ymd(2024, 5, 1);
        db->periodEnd = Ymd(2024, 5, 31);
    }
    std::vector<Message> Drain() {
        Settle();
        return std::exchange(received, {});
    }
    static int Stored(const char* key) { return GetSettings()->ReadInteger("ReportFilters", key, -1); }

    TMessageReceiver owner;
    std::vector<Message> received;
};

TEST_F(ReportToolBar, ChoicesTellThePageWhetherToCollectOrRedrawAndAreKept) {
    TReportFiltersFrame bar;
    bar.Attach(owner.Handle(), db);
    bar.Activate();
    const struct {
        const char* name;
        QAction* TReportFiltersFrame::*item;
        std::vector<Message> messages;
        const char* key;
        int value;
    } cases[] = {
        {"a grouping collects", &TReportFiltersFrame::BtPayee, {{FrameMessage::Rebuild, 0}}, "Group", 3},
        {"a chart style redraws",
         &TReportFiltersFrame::BtBarSummary,
         {{FrameMessage::Rebuild, 1}},
         "ChartSummary",
         1},
        {"a report kind collects",
         &TReportFiltersFrame::BtIncome,
         {{FrameMessage::Rebuild, 0}},
         "ReportType",
         2},
        {"the trend's style is written for a trend",
         &TReportFiltersFrame::BtArea,
         {{FrameMessage::Rebuild, 1}},
         "ChartTrend",
         2},
        {"a period length collects",
         &TReportFiltersFrame::BtQuarter,
         {{FrameMessage::Rebuild, 0}},
         "GraphBy",
         3},
        {"a data option collects",
         &TReportFiltersFrame::BtTransfers,
         {{FrameMessage::Rebuild, 0}},
         "Group",
         3},
        {"values only redraw",
         &TReportFiltersFrame::BtShowValues,
         {{FrameMessage::Rebuild, 1}},
         "ChartTrend",
         2},
        {"level up", &TReportFiltersFrame::BtLevelUp, {{FrameMessage::LevelUp, 0}}, "ReportType", 2},
        {"select all", &TReportFiltersFrame::BtSelectAll, {{FrameMessage::SelectAll, 1}}, "ReportType", 2},
        {"clear all", &TReportFiltersFrame::BtClearAll, {{FrameMessage::SelectAll, 0}}, "ReportType", 2},
        {"the report's transactions",
         &TReportFiltersFrame::BtShowTransactions,
         {{FrameMessage::ReportTransactions, 0}},
         "ReportType",
         2},
        {"back to a summary keeps the trend's style",
         &TReportFiltersFrame::BtSummaryIncome,
         {{FrameMessage::Rebuild, 0}},
         "ChartTrend",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (bar.*c.item)->trigger();
        EXPECT_EQ(Drain(), c.messages);
        EXPECT_EQ(Stored(c.key), c.value);
    }
    EXPECT_EQ(Stored("ChartSummary"), 1);
    EXPECT_EQ(bar.GetReportType(), kSummaryIncome);
    EXPECT_EQ(bar.GetGroupBy(), kByPayee);
    EXPECT_EQ(bar.GetGraphBy(), kGroupQuarter);

    QTest::mouseClick(bar.BtLegend, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(bar.BtFilters, Qt::LeftButton);
    EXPECT_EQ(Drain(), (std::vector<Message>{{FrameMessage::ButtonsPanelShown, 0},
                                             {FrameMessage::QuickFilterShown, 1}}));
    EXPECT_FALSE(bar.BtLegend->isChecked());
    EXPECT_TRUE(bar.BtFilters->isChecked());
}

TEST_F(ReportToolBar, EachReportKindShowsItsOwnChartItems) {
    TReportFiltersFrame bar;
    bar.Attach(owner.Handle(), db);
    const struct {
        const char* name;
        QAction* TReportFiltersFrame::*kind;
        QAction* TReportFiltersFrame::*style;
        bool graphBy, summaryItems, trendItems, paneItems, stackingEnabled;
        int stacking;
    } cases[] = {
        {"summary", &TReportFiltersFrame::BtSummaryExpense, &TReportFiltersFrame::BtPie, false, true, false,
         false, false, 0},
        {"expenses as bars", &TReportFiltersFrame::BtExpense, &TReportFiltersFrame::BtBar, true, false, true,
         true, true, 1},
        {"a line keeps stacking but disables it", &TReportFiltersFrame::BtExpense,
         &TReportFiltersFrame::BtLine, true, false, true, true, false, 1},
        {"cash flow hides the panes and stacking, which cannot be chosen then",
         &TReportFiltersFrame::BtCashFlow, &TReportFiltersFrame::BtBar, true, false, true, false, false, 0},
    };
    // Stacking can be chosen only while a trend is drawn as bars or areas.
    bar.BtStacked->trigger();
    EXPECT_FALSE(bar.BtStacked->isChecked());
    bar.BtExpense->trigger();
    bar.BtBar->trigger();
    bar.BtStacked->trigger();
    EXPECT_TRUE(bar.BtStacked->isChecked());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (bar.*c.kind)->trigger();
        (bar.*c.style)->trigger();
        EXPECT_EQ(bar.BtGraphBy->isEnabled(), c.graphBy);
        EXPECT_EQ(bar.BtPie->isVisible(), c.summaryItems);
        EXPECT_EQ(bar.BtBarSummary->isVisible(), c.summaryItems);
        EXPECT_EQ(bar.BtLine->isVisible(), c.trendItems);
        EXPECT_EQ(bar.BtAmount->isVisible(), c.paneItems);
        EXPECT_EQ(bar.BtStacked->isVisible(), c.paneItems);
        EXPECT_EQ(bar.BtStacked->isEnabled(), c.stackingEnabled);
        EXPECT_EQ(bar.GetStacking(), c.stacking);
    }
}

TEST_F(ReportToolBar, BeforeTheSetUpChoicesAreKeptButNothingIsPosted) {
    TReportFiltersFrame bar;
    bar.BtCategories->trigger();
    bar.BtShowTransactions->trigger();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(Stored("Group"), 1);
}

TEST_F(ReportToolBar, TheNextSetUpBringsTheChoicesBack) {
    {
        TReportFiltersFrame bar;
        bar.Attach(owner.Handle(), db);
        bar.BtBalance->trigger();
        bar.BtAccounts->trigger();
        bar.BtYear->trigger();
        bar.BtBar->trigger();
        bar.BtHiddenAccounts->trigger();
    }
    TReportFiltersFrame bar;
    bar.Attach(owner.Handle(), db);
    EXPECT_EQ(bar.GetReportType(), kTrendBalance);
    EXPECT_EQ(bar.GetGroupBy(), kByAccount);
    EXPECT_EQ(bar.GetGraphBy(), kGroupYear);
    EXPECT_EQ(bar.GetTrendStyle(), 1);
    EXPECT_TRUE(bar.BtHiddenAccounts->isChecked());
    EXPECT_EQ(GetSettings()->ReadInteger("Accounts", "ShowHiddenAccounts", 0), 1);
    EXPECT_TRUE(bar.BtGraphBy->isEnabled());
    EXPECT_FALSE(bar.BtPie->isVisible());
}

TEST_F(ReportToolBar, ThePeriodIsTheDataBasesSharedOne) {
    TReportFiltersFrame bar;
    bar.Attach(owner.Handle(), db);
    bar.Activate();
    EXPECT_EQ(bar.DateFrame1->FirstDay(), Ymd(2024, 5, 1));
    Drain();
    bar.ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    EXPECT_EQ(Drain(), (std::vector<Message>{{FrameMessage::Rebuild, 0}}));
    EXPECT_EQ(db->periodStart, Ymd(2024, 4, 1));
    EXPECT_EQ(db->periodEnd, Ymd(2024, 4, 30));
    bar.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    EXPECT_EQ(Drain(), (std::vector<Message>{{FrameMessage::QuickFilterShown, 1}}));
}

} // namespace

namespace {

TEST_F(ReportToolBar, ANarrowPanelHidesTheCaptionsOfFiltersAndLegend) {
    TReportFiltersFrame bar;
    bar.Attach(owner.Handle(), db);
    bar.resize(1300, 50);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    Settle();
    EXPECT_EQ(bar.BtLegend->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    bar.resize(560, 50);
    Settle();
    EXPECT_EQ(bar.BtFilters->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(bar.BtLegend->toolButtonStyle(), Qt::ToolButtonIconOnly);
    bar.resize(1300, 50);
    Settle();
    EXPECT_EQ(bar.BtFilters->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

} // namespace
