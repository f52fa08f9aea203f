// What a report collects for a plain user of a shared data base: every income he may see, read-only
// ones included, and none hidden from him by its own flags, its account, the account's group or a
// reference. The shared base's incomes are distinct powers of two, so a wrong sum names the
// entries it counted.

#include "PlainUserBase.h"
#include "ReportCollect.h"
#include "ReportFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace reportstest;
using tavix::testing::TClosedCase;

class ReportsPlainUser : public ::testing::Test, public ReportData {
protected:
    ReportsPlainUser() {
        base = tavix::testing::AddPlainUserBase(*db, eur, kToday);
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        db->defaultCurrency = eur;
    }
    tavix::testing::TPlainUserBase base;
};

TEST_F(ReportsPlainUser, IncomesCountOnlyWhatHeMaySee) {
    double visible = base.openAmount + base.hisAmount;
    for (const TClosedCase& closed : base.closed)
        if (!closed.hidden) visible += closed.amount;
    const struct {
        const char* name;
        int type;
        int grouping;
    } cases[] = {
        {"summary by category", kSummaryIncome, kByCategory},
        {"summary by account", kSummaryIncome, kByAccount},
        {"income trend", kTrendIncome, kByIncomeExpense},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCollectRequest request;
        request.reportType = c.type;
        request.grouping = c.grouping;
        request.periodFirst = kToday;
        request.periodLast = kToday;
        TCollectedReport collected;
        CollectReportTransactions(*db, request, collected);
        double sum = 0;
        for (const TTransaction& t : collected.transactions)
            sum += t.netAmount;
        EXPECT_DOUBLE_EQ(sum, visible);
    }
}

// A transfer from his open account into one hidden from him and a split with a part under a hidden
// category: the balance trend ends where the accounts he sees stand, so the report agrees with the
// account tree and the register.
TEST_F(ReportsPlainUser, TheBalanceTrendEndsWhereHisAccountsStand) {
    db->currentUser = 0;
    ASSERT_TRUE(tavix::testing::AddTransferAndSplitIntoHidden(*db, base, ADate{kToday}));
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    db->defaultCurrency = eur;

    // What the account tree shows him, less the account he hid in his own settings, which the
    // report leaves out unless asked.
    std::vector<TAccount> accounts;
    db->QueryAccounts(accounts, 1, true, kToday);
    double standing = 0;
    for (const TAccount& account : accounts)
        if (account.header.id != secret)
            standing += account.balance * static_cast<double>(db->GetExRate(account.currencyId, eur));

    // The transfer and his part of the split leave his accounts; the hidden part is not his.
    EXPECT_LT(standing, -3e7 + 1e6);
    EXPECT_GT(standing, -3e7 - 1e6);

    TCollectRequest request;
    request.reportType = kTrendBalance;
    request.grouping = kByIncomeExpense;
    request.periodFirst = Ymd(2024, 6, 1);
    request.periodLast = kToday;
    TCollectedReport collected;
    CollectReportTransactions(*db, request, collected);
    TSeriesRequest series;
    series.reportType = kTrendBalance;
    series.grouping = kByIncomeExpense;
    series.periodGrouping = kGroupDay;
    series.firstDay = request.periodFirst;
    series.lastDay = request.periodLast;
    series.today = kToday;
    series.viewCurrency = collected.viewCurrency;
    TReportData report;
    BuildReportSeries(*db, collected.transactions, collected.accounts, series, report);
    const TTrendData* balance = nullptr;
    for (const TTrendData& line : report.Series())
        if (line.name == series.labels.balance) balance = &line;
    ASSERT_NE(balance, nullptr);
    ASSERT_FALSE(balance->periods.empty());
    EXPECT_DOUBLE_EQ(balance->periods.back().second, standing);
}

} // namespace
