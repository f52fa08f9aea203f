// A report's series from collected transactions: the key of each transaction by grouping, the
// values of each report kind, counting of uncleared entries, descriptions, drill levels, the fixed
// series of the income and expenses grouping with their colours, period captions and the legend.

#include "ReportSeries.h"
#include "NumberFormatting.h"
#include "ReportCollect.h"
#include "ReportFixture.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace reportstest;

class ReportSeries : public ::testing::Test, public ReportData {
protected:
    TSeriesRequest Request(int type, int grouping, int periodGrouping = kGroupMonth) const {
        TSeriesRequest request;
        request.reportType = type;
        request.grouping = grouping;
        request.periodGrouping = periodGrouping;
        request.firstDay = Ymd(2024, 4, 1);
        request.lastDay = Ymd(2024, 6, 30);
        request.today = kToday;
        request.viewCurrency = eur;
        request.monthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                              u"July",    u"August",   u"September", u"October", u"November", u"December"};
        return request;
    }
    // Series name to amount total, of what the report's choices let through.
    std::map<std::u16string, double> Totals(std::vector<TTransaction> list, const TSeriesRequest& request,
                                            const TIdSet& accounts) {
        TCollectRequest choices;
        choices.reportType = request.reportType;
        choices.grouping = request.grouping;
        choices.drillLevel = request.drillLevel;
        std::erase_if(list,
                      [&](const TTransaction& t) { return IsLeftOutOfReport(*db, t, choices, accounts); });
        BuildReportSeries(*db, list, accounts, request, report);
        std::map<std::u16string, double> totals;
        for (const TTrendData& series : report.Series())
            totals[series.name] += series.amountTotal;
        return totals;
    }
    const TTrendData* Named(const std::u16string& name) const {
        for (const TTrendData& series : report.Series())
            if (series.name == name) return &series;
        return nullptr;
    }

    TReportData report;
    TIdSet all{cash, bank, card};
};

TEST_F(ReportSeries, EachKindAndGroupingCountsItsValues) {
    const ADate may = Ymd(2024, 5, 10);
    const std::vector<TTransaction> list = {
        Made(may, cash, 30, 0, 0, -30, fruit, u"Apples"),
        Made(may, cash, 20, 0, 0, -20, food, u"apples "),
        Made(may, 0, 0, bank, 500, 500, salary, u"Pay"),
        // Cash to Bank, one currency: nets to nothing.
        Made(may, cash, 50, bank, 50, 0),
        // Cash to Card: 100 euros became 190 dollars, worth 95 euros: a loss of 5.
        Made(may, cash, 100, card, 190, -5),
        // Card to Cash: 40 dollars, worth 20 euros, became 22 euros: a gain of 2.
        Made(may, card, 40, cash, 22, 2),
    };
    using Figures = std::map<std::u16string, double>;
    const struct {
        const char* name;
        int type;
        int grouping;
        Figures expected;
    } cases[] = {
        {"expenses, no grouping: the exchange loss is an expense, the gain an income",
         kSummaryExpense,
         kByIncomeExpense,
         {{u"Expenses", 30 + 20 + 5}, {u"Income", 500 + 2}}},
        {"expenses by category: the loss as an expense, the gain left out",
         kSummaryExpense,
         kByCategory,
         {{u"Food", 50}, {u"<none>", 5}}},
        {"income by category: the gain as an income, the loss left out",
         kSummaryIncome,
         kByCategory,
         {{u"Salary", 500}, {u"<none>", 2}}},
        {"expenses by description: case and blanks do not part them",
         kSummaryExpense,
         kByDescription,
         {{u"Apples", 50}, {u"<none>", 5}}},
        {"expenses by account: the loss stays with the account it left",
         kTrendExpense,
         kByAccount,
         {{u"Cash", 50 + 5}}},
        {"income by account: the gain goes to the account it entered",
         kSummaryIncome,
         kByAccount,
         {{u"Bank", 500}, {u"Cash", 2}}},
        {"cash flow, no grouping: four fixed series",
         kTrendCashFlow,
         kByIncomeExpense,
         {{u"Expenses", -55}, {u"Income", 502}, {u"Cash flow", 447}, {u"Balance", 447}}},
        {"balance by account: transfers move between accounts",
         kTrendBalance,
         kByAccount,
         {{u"Cash", -178}, {u"Bank", 550}, {u"Card", 75}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Totals(list, Request(c.type, c.grouping), all), c.expected);
    }
}

TEST_F(ReportSeries, UnclearedEntriesUpToTodayCountOnlyUnderAStatusFilter) {
    TTransaction today = Made(kToday, cash, 7, 0, 0, -7);
    today.status = kTransactionUncleared;
    TTransaction tomorrow = today;
    tomorrow.date = ADate{kToday.count + 1};
    tomorrow.netAmount = -11;
    const struct {
        const char* name;
        bool statusFilter;
        double expenses;
    } cases[] = {{"today's waits, tomorrow's counts", false, 11}, {"a status filter counts both", true, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSeriesRequest request = Request(kSummaryExpense, kByIncomeExpense);
        request.statusFilterOn = c.statusFilter;
        EXPECT_EQ(Totals({today, tomorrow}, request, all),
                  (std::map<std::u16string, double>{{u"Expenses", c.expenses}}));
    }
}

TEST_F(ReportSeries, DrillLevelsCountUnderTheChildOfTheDrilledCategory) {
    const ADate may = Ymd(2024, 5, 10);
    const std::vector<TTransaction> list = {Made(may, cash, 30, 0, 0, -30, fruit),
                                            Made(may, cash, 20, 0, 0, -20, food),
                                            Made(may, cash, 4, 0, 0, -4, 0)};
    TSeriesRequest request = Request(kSummaryExpense, kByCategory);
    EXPECT_EQ(Totals(list, request, all), (std::map<std::u16string, double>{{u"Food", 50}, {u"<none>", 4}}));
    request.drillLevel = food;
    // Below Food: Fruit counts under Groceries, Food's own entries under none; others go.
    EXPECT_EQ(Totals(list, request, all),
              (std::map<std::u16string, double>{{u"Groceries", 30}, {u"<none>", 20}}));
}

TEST_F(ReportSeries, BalanceStartsFromTheOpeningEntriesAndIsCarried) {
    // Opening entries as collection makes them: the day before the first record, no net amount.
    const ADate opening = Ymd(2024, 3, 31);
    const std::vector<TTransaction> list = {
        Made(opening, 0, 0, card, 20, 0),
        Made(opening, 0, 0, cash, 100, 0),
        Made(Ymd(2024, 4, 10), cash, 30, 0, 0, -30),
        Made(Ymd(2024, 6, 2), 0, 0, cash, 10, 10),
    };
    const TSeriesRequest request = Request(kTrendBalance, kByIncomeExpense);
    BuildReportSeries(*db, list, all, request, report);
    ASSERT_EQ(report.Series().size(), 4u);
    const TTrendData* balance = Named(u"Balance");
    ASSERT_NE(balance, nullptr);
    // 100 euros and 20 dollars at half a euro to start.
    const std::vector<std::pair<double, double>> carried = {{3, 80}, {3, 80}, {4, 90}};
    EXPECT_EQ(balance->periods, carried);
    const struct {
        std::u16string name;
        std::uint32_t color;
    } fixed[] = {{u"Balance", kBalanceColor},
                 {u"Cash flow", kCashFlowColor},
                 {u"Expenses", kExpensesColor},
                 {u"Income", kIncomeColor}};
    for (const auto& f : fixed) {
        SCOPED_TRACE(std::string(f.name.begin(), f.name.end()));
        const TTrendData* series = Named(f.name);
        ASSERT_NE(series, nullptr);
        EXPECT_TRUE(series->ownColorSet);
        EXPECT_EQ(series->ownColor, f.color);
    }
    EXPECT_EQ(Named(u"Cash flow")->periods,
              (std::vector<std::pair<double, double>>{{1, -30}, {0, 0}, {1, 10}}));
    EXPECT_EQ(report.periodLabels, (std::vector<std::u16string>{u"April 2024", u"May 2024", u"June 2024"}));
}

TEST_F(ReportSeries, PeriodCaptionsOfEachGrouping) {
    UseLocaleNumberFormats(u"dd.MM.yyyy");
    const std::array<std::u16string, 12> months = Request(0, 0).monthNames;
    const struct {
        const char* name;
        ADate day;
        int grouping;
        int firstDayOfWeek;
        std::u16string caption;
    } cases[] = {
        {"day without a leading zero", Ymd(2024, 1, 7), kGroupDay, 0, u"7"},
        {"week from Monday", Ymd(2024, 1, 10), kGroupWeek, 0, u"08.01 - 14.01"},
        {"week from Sunday", Ymd(2024, 1, 10), kGroupWeek, 6, u"07.01 - 13.01"},
        {"month", Ymd(2024, 2, 29), kGroupMonth, 0, u"February 2024"},
        {"quarter", Ymd(2024, 5, 17), kGroupQuarter, 0, u"Q2 2024"},
        {"year after 2038", Ymd(2041, 5, 17), kGroupYear, 0, u"2041"},
        {"unknown", Ymd(2024, 5, 17), 8, 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetPeriodLabel(c.day, c.grouping, c.firstDayOfWeek, months), c.caption);
    }
}

// A week's caption writes its days as the user writes dates, without the year: "1.08" is the
// first of August to a reader of "MM/dd/yy".
TEST_F(ReportSeries, WeekCaptionsFollowTheUsersDateOrder) {
    const struct {
        const char16_t* pattern;
        std::u16string caption;
    } cases[] = {
        {u"MM/dd/yy", u"01/08 - 01/14"}, {u"M/d/yyyy", u"1/8 - 1/14"},      {u"dd/MM/yy", u"08/01 - 14/01"},
        {u"d.M.yyyy", u"8.1 - 14.1"},    {u"yyyy-MM-dd", u"01-08 - 01-14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.pattern));
        UseLocaleNumberFormats(c.pattern);
        EXPECT_EQ(GetPeriodLabel(Ymd(2024, 1, 10), kGroupWeek, 0, Request(0, 0).monthNames), c.caption);
    }
}

TEST_F(ReportSeries, WeeklyTrendCaptionsEachPeriodByItsFirstDayInRange) {
    UseLocaleNumberFormats(u"dd.MM.yyyy");
    TSeriesRequest request = Request(kTrendExpense, kByIncomeExpense, kGroupWeek);
    request.firstDay = Ymd(2024, 12, 25);
    request.lastDay = Ymd(2025, 1, 8);
    BuildReportSeries(*db, {}, all, request, report);
    EXPECT_EQ(report.periodLabels, (std::vector<std::u16string>{u"23.12 - 29.12", u"30.12 - 05.01",
                                                                u"30.12 - 05.01", u"06.01 - 12.01"}));
}

TEST_F(ReportSeries, LegendStateKeepsUncheckedSeriesAndNamesFollowTheFirstDescription) {
    const ADate may = Ymd(2024, 5, 10);
    const std::vector<TTransaction> list = {Made(may, cash, 3, 0, 0, -3, 0, u"  Tea"),
                                            Made(may, cash, 4, 0, 0, -4, 0, u"TEA\t"),
                                            Made(may, cash, 1, 0, 0, -1, 0, u"Bread")};
    const std::map<std::uint64_t, bool> legend = {{2, false}};
    TSeriesRequest request = Request(kSummaryExpense, kByDescription);
    request.legendState = &legend;
    BuildReportSeries(*db, list, all, request, report);
    ASSERT_EQ(report.Series().size(), 2u);
    EXPECT_EQ(report.Series()[0].name, u"  Tea");
    EXPECT_TRUE(report.Series()[0].shown);
    EXPECT_EQ(report.Series()[1].name, u"Bread");
    EXPECT_FALSE(report.Series()[1].shown);
    EXPECT_TRUE(report.periodLabels.empty());
}

} // namespace

namespace {

// Payments converted at a rate of four decimals leave parts of a cent (10 francs at 1.2345 are
// 12.345 euros, 50 pounds at 0.3333 are 16.665). The register shows them as 12.35 and 16.67 and
// adds those: a report's periods and totals must be the same sums, in every kind that adds flows.
TEST_F(ReportSeries, FlowsAddEachTransactionAsTheRegisterShowsIt) {
    const std::uint64_t francs = AddCurrency(u"CHF");
    const std::uint64_t pounds = AddCurrency(u"GBP");
    ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
    ASSERT_TRUE(db->SetExRate(pounds, eur, 0.3333));
    const std::uint64_t zurich = AddAccount(u"Zurich", francs, 0);
    const std::uint64_t london = AddAccount(u"London", pounds, 0);
    const std::vector<TTransaction> list = {
        Made(Ymd(2024, 5, 2), zurich, 10, 0, 0, -10 * 1.2345, groceries),
        Made(Ymd(2024, 5, 3), zurich, 10, 0, 0, -10 * 1.2345, groceries),
        Made(Ymd(2024, 5, 4), zurich, 10, 0, 0, -10 * 1.2345, groceries),
        Made(Ymd(2024, 6, 1), london, 50, 0, 0, -50 * 0.3333, fruit),
    };
    // The first is a refund: it comes in with a positive net amount.
    std::vector<TTransaction> refundFirst = list;
    refundFirst[0].sourceAccount = 0;
    refundFirst[0].amountOut = 0;
    refundFirst[0].targetAccount = zurich;
    refundFirst[0].amountIn = 10;
    refundFirst[0].netAmount = 10 * 1.2345;
    const TIdSet accounts{zurich, london};
    struct Case {
        const char* name;
        int type, grouping;
        std::u16string series;
        double total;
        std::vector<double> periods;
    };
    const Case cases[] = {
        {"expenses by category", kSummaryExpense, kByCategory, u"Food", 3 * 12.35 + 16.67, {}},
        {"expense trend", kTrendExpense, kByCategory, u"Food", 3 * 12.35 + 16.67, {0, 37.05, 16.67}},
        {"cash flow",
         kTrendCashFlow,
         kByIncomeExpense,
         u"Cash flow",
         -3 * 12.35 - 16.67,
         {0, -37.05, -16.67}},
        {"cash flow by account", kTrendCashFlow, kByAccount, u"Zurich", -37.05, {0, -37.05, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildReportSeries(*db, list, accounts, Request(c.type, c.grouping), report);
        const TTrendData* series = Named(c.series);
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(db->FormatAmount(series->amountTotal, eur, false), db->FormatAmount(c.total, eur, false));
        EXPECT_DOUBLE_EQ(series->amountTotal, c.total);
        for (std::size_t i = 0; i < c.periods.size() && i < series->periods.size(); ++i)
            EXPECT_DOUBLE_EQ(series->periods[i].second, c.periods[i]) << "period " << i;
    }
    BuildReportSeries(*db, refundFirst, accounts, Request(kTrendCashFlow, kByIncomeExpense), report);
    ASSERT_NE(Named(u"Income"), nullptr);
    EXPECT_DOUBLE_EQ(Named(u"Income")->amountTotal, 12.35);
    EXPECT_DOUBLE_EQ(Named(u"Cash flow")->amountTotal, 12.35 - 12.35 - 12.35 - 16.67);
}

} // namespace

namespace {

// Every flow is rounded as RoundAsWritten rounds it, to the same double, whether the figure is a
// stored amount of cents, a converted one with parts of a cent, a half left by a sum, or too
// large for a cent to be told apart; a period adds those figures in date order.
TEST_F(ReportSeries, EachFlowIsRoundedToTheDoubleTheRegisterShows) {
    const double figures[] = {12.5,
                              10 * 1.2345,
                              1.005,
                              2.675,
                              0.1 + 0.2,
                              0.7 + 0.1,
                              0.16999999999999998, // a hundred of it is 17 exactly
                              0.0049,
                              12.3456,
                              -12.3456,
                              -0.0049,
                              21474837.4649, // past 2^31 units
                              0.005,
                              1e-20,
                              0.0,
                              -37.035 + 50.01 - 16.665,
                              45035996273704.95,
                              45035996273704.97,
                              33988097504402.461};
    std::vector<TTransaction> list;
    double sum = 0;
    for (const double figure : figures) {
        SCOPED_TRACE(figure);
        const TTransaction spent = Made(Ymd(2024, 5, 2), cash, figure, 0, 0, -figure, groceries);
        list.push_back(spent);
        const double rounded = Settings::RoundAsWritten(figure, 2);
        sum += rounded;
        BuildReportSeries(*db, {spent}, all, Request(kSummaryExpense, kByCategory), report);
        ASSERT_EQ(report.Series().size(), 1u);
        EXPECT_EQ(report.Series()[0].amountTotal, rounded);
    }
    BuildReportSeries(*db, list, all, Request(kTrendExpense, kByCategory), report);
    ASSERT_EQ(report.Series().size(), 1u);
    ASSERT_EQ(report.Series()[0].periods.size(), 3u);
    EXPECT_EQ(report.Series()[0].periods[1].second, sum);
}

} // namespace
