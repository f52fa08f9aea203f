// Which transactions a report collects: the data choices (transfers, loans, hidden accounts), the
// report kind and grouping, the quick-filter bar's accounts and the view currency, the accounts
// the user may not see, and the opening entries of balance figures, which never outlive the build.

#include "ReportCollect.h"
#include "ReportFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace reportstest;

class ReportCollect : public ::testing::Test, public ReportData {
protected:
    ReportCollect() {
        Store(Stored(Ymd(2024, 5, 10), cash, 30, 0, 0, fruit, u"Groceries"));
        Store(Stored(Ymd(2024, 5, 11), 0, 0, bank, 500, salary, u"Salary"));
        Store(Stored(Ymd(2024, 5, 12), cash, 50, bank, 50, 0, u"To bank"));
        Store(Stored(Ymd(2024, 5, 13), cash, 100, card, 190, 0, u"To card"));
        TTransaction repayment = Stored(Ymd(2024, 5, 14), cash, 10, 0, 0, 0, u"Repayment");
        repayment.loanId = 777;
        Store(repayment);
        Store(Stored(Ymd(2024, 5, 15), 0, 0, secret, 1000, salary, u"Hidden pay"));
    }
    static TTransaction Stored(ADate date, std::uint64_t from, double out, std::uint64_t to, double in,
                               std::uint64_t category, const char16_t* description) {
        return Made(date, from, out, to, in, 0, category, description);
    }
    TCollectRequest Request(int type, int grouping) const {
        TCollectRequest request;
        request.reportType = type;
        request.grouping = grouping;
        request.periodFirst = Ymd(2024, 5, 1);
        request.periodLast = Ymd(2024, 5, 31);
        return request;
    }
    // The report leaves the texts in the store; the Transactions window fetches them.
    std::set<std::u16string> Descriptions(const TCollectedReport& collected) {
        std::vector<TTransaction> list = collected.transactions;
        db->FetchTransactionStrings(list);
        std::set<std::u16string> out;
        for (const TTransaction& t : list)
            out.insert(t.description.Str());
        return out;
    }
};

TEST_F(ReportCollect, ChoicesKindAndGroupingDecideWhatEnters) {
    using Set = std::set<std::u16string>;
    const struct {
        const char* name;
        int type;
        int grouping;
        bool transfers, loans, hidden;
        Set expected;
    } cases[] = {
        {"no grouping keeps incomes, expenses and transfers",
         kSummaryExpense,
         kByIncomeExpense,
         true,
         true,
         false,
         {u"Groceries", u"Salary", u"To bank", u"To card", u"Repayment"}},
        {"without transfers",
         kSummaryExpense,
         kByIncomeExpense,
         false,
         true,
         false,
         {u"Groceries", u"Salary", u"Repayment"}},
        {"without loans",
         kTrendIncome,
         kByIncomeExpense,
         true,
         false,
         false,
         {u"Groceries", u"Salary", u"To bank", u"To card"}},
        {"hidden accounts asked for",
         kSummaryExpense,
         kByIncomeExpense,
         false,
         false,
         true,
         {u"Groceries", u"Salary", u"Hidden pay"}},
        {"expenses by category: the exchange loss stays, the even transfer goes",
         kSummaryExpense,
         kByCategory,
         true,
         true,
         false,
         {u"Groceries", u"To card", u"Repayment"}},
        {"income by category: neither transfer earned anything",
         kTrendIncome,
         kByPayee,
         true,
         true,
         false,
         {u"Salary"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCollectRequest request = Request(c.type, c.grouping);
        request.transfers = c.transfers;
        request.loans = c.loans;
        request.hiddenAccounts = c.hidden;
        TCollectedReport collected;
        CollectReportTransactions(*db, request, collected);
        EXPECT_EQ(Descriptions(collected), c.expected);
        EXPECT_EQ(collected.openingEntries, 0u);
        EXPECT_EQ(collected.viewCurrency, eur);
    }
}

TEST_F(ReportCollect, TheQuickFilterBarsAccountsCountOnlyWhileItIsShown) {
    const struct {
        const char* name;
        bool shown;
        TIdSet chosen;
        TIdSet accounts;
        std::uint64_t currency;
    } cases[] = {
        {"one account: its currency", true, {card}, {card}, usd},
        {"two accounts: the user's currency", true, {card, bank}, {card, bank}, eur},
        {"hidden bar: every account shown in the settings", false, {card}, {cash, bank, card}, eur},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCollectRequest request = Request(kSummaryExpense, kByIncomeExpense);
        request.filterBarShown = c.shown;
        request.accounts = c.chosen;
        TCollectedReport collected;
        CollectReportTransactions(*db, request, collected);
        EXPECT_EQ(collected.accounts, c.accounts);
        EXPECT_EQ(collected.viewCurrency, c.currency);
    }
}

TEST_F(ReportCollect, AccountsHiddenFromTheUserNeverEnter) {
    auto account = std::make_unique<TAccount>(*static_cast<const TAccount*>(db->FindEntry(bank, 0)));
    account->GetStrings(*db);
    account->SetAccess(0, 1, 0);
    ASSERT_TRUE(db->StoreEntry(account));
    db->currentUser = 4242;
    for (const bool barShown : {false, true}) {
        SCOPED_TRACE(barShown ? "named by the quick-filter bar" : "all accounts");
        TCollectRequest request = Request(kTrendBalance, kByAccount);
        request.filterBarShown = barShown;
        request.accounts = {bank, cash};
        request.hiddenAccounts = true;
        TCollectedReport collected;
        CollectReportTransactions(*db, request, collected);
        EXPECT_EQ(collected.accounts.count(bank), 0u);
        // The pay into it is gone; a transfer from Cash counts with Cash's side only.
        EXPECT_EQ(Descriptions(collected).count(u"Salary"), 0u);
        for (const TTransaction& t : collected.transactions)
            EXPECT_TRUE(
                collected.accounts.count(t.sourceAccount) + collected.accounts.count(t.targetAccount) > 0);
    }
}

TEST_F(ReportCollect, BalancesStartAtTheFirstRecordAndOpeningEntriesNeverRemain) {
    const struct {
        const char* name;
        ADate periodFirst;
        std::size_t keptAfterwards;
    } cases[] = {
        {"the period starts after the first record", Ymd(2024, 5, 12), 3},
        {"the period starts before the first record", Ymd(2024, 1, 1), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCollectRequest request = Request(kTrendBalance, kByIncomeExpense);
        request.periodFirst = c.periodFirst;
        TCollectedReport collected;
        CollectReportTransactions(*db, request, collected);
        EXPECT_EQ(collected.firstDay, Ymd(2024, 5, 10));
        ASSERT_EQ(collected.openingEntries, 3u);
        const double initial[] = {20, 0, 100}; // Card, Bank, Cash: each new one went first
        for (std::size_t i = 0; i < 3; ++i) {
            const TTransaction& opening = collected.transactions[i];
            EXPECT_EQ(opening.date, Ymd(2024, 5, 9));
            EXPECT_EQ(opening.header.id, 0u);
            EXPECT_DOUBLE_EQ(opening.amountIn, initial[i]);
        }
        std::vector<TFigureOfTransaction> figures(collected.transactions.size());
        KeepPeriodOnly(collected, c.periodFirst, &figures);
        EXPECT_EQ(collected.transactions.size(), c.keptAfterwards);
        EXPECT_EQ(figures.size(), c.keptAfterwards);
        for (const TTransaction& t : collected.transactions) {
            EXPECT_NE(t.header.id, 0u);
            EXPECT_GE(t.date, c.periodFirst);
        }
    }
}

} // namespace
