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

} // namespace
