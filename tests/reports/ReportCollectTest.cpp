// Which transactions a report collects: the data choices (transfers, loans, hidden accounts), the
// report kind and grouping, the quick-filter bar's accounts and the view currency, the accounts
// the user may not see, and the opening entries of balance figures, which never outlive the build.

#include "ReportCollect.h"
#include "ReportFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace {

using namespace reportstest;

// The series built from the rows are those built from the copies, in the same order.
void ExpectSameSeries(const TReportData& fromRows, const TReportData& fromCopies) {
    // An assertion that fails here leaves this helper but not the test calling it, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE. The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(fromRows.Series().size(), fromCopies.Series().size());
    for (std::size_t i = 0; i < fromRows.Series().size(); ++i) {
        const TTrendData& got = fromRows.Series()[i];
        const TTrendData& want = fromCopies.Series()[i];
        EXPECT_EQ(got.key, want.key);
        EXPECT_EQ(got.name, want.name);
        // Totals are compared exactly, not within a tolerance. Sums of doubles depend on the order
        // of adding, so both ways have to add the same amounts in the same order.
        EXPECT_EQ(got.amountTotal, want.amountTotal);
        EXPECT_EQ(got.quantityTotal, want.quantityTotal);
        EXPECT_EQ(got.periods, want.periods);
    }
}

// Each transaction counts where it did when read from the copies.
void ExpectSameFigures(const std::vector<TFigureOfTransaction>& rowFigures,
                       const std::vector<TFigureOfTransaction>& copyFigures) {
    // Figures run parallel to the transactions, one for each, so a difference in length would
    // already mean that the two collections differ.
    ASSERT_EQ(rowFigures.size(), copyFigures.size());
    for (std::size_t i = 0; i < rowFigures.size(); ++i) {
        EXPECT_EQ(rowFigures[i].key, copyFigures[i].key);
        EXPECT_EQ(rowFigures[i].period, copyFigures[i].period);
        EXPECT_EQ(rowFigures[i].counted, copyFigures[i].counted);
    }
}

// Each test starts with six transactions on six consecutive days of May 2024, one for each choice
// a report can make: an expense, an income, an even transfer, a transfer across currencies, a loan
// repayment and a pay into a hidden account.
class ReportCollect : public ::testing::Test, public ReportData {
protected:
    ReportCollect() {
        Store(Stored(Ymd(2024, 5, 10), cash, 30, 0, 0, fruit, u"Groceries"));
        Store(Stored(Ymd(2024, 5, 11), 0, 0, bank, 500, salary, u"Salary"));
        Store(Stored(Ymd(2024, 5, 12), cash, 50, bank, 50, 0, u"To bank"));
        // The card is kept in dollars and Cash in euros, so the two sides carry different amounts.
        // That difference makes this transfer count as an expense where the even one between Cash
        // and Bank does not.
        Store(Stored(Ymd(2024, 5, 13), cash, 100, card, 190, 0, u"To card"));
        // The loan id makes this a repayment. It is set afterwards because Stored has no parameter
        // for it.
        TTransaction repayment = Stored(Ymd(2024, 5, 14), cash, 10, 0, 0, 0, u"Repayment");
        repayment.loanId = 777;
        Store(repayment);
        // This is the one transaction on the hidden account, so its description shows whether
        // hidden accounts were let in.
        Store(Stored(Ymd(2024, 5, 15), 0, 0, secret, 1000, salary, u"Hidden pay"));
    }
    static TTransaction Stored(ADate date, std::uint64_t from, double out, std::uint64_t to, double in,
                               std::uint64_t category, const char16_t* description) {
        return Made(date, from, out, to, in, 0, category, description);
    }
    // The period is the whole of May, which takes in all six transactions of the constructor. What
    // is not set here keeps its default, and tests change single fields from there.
    TCollectRequest Request(int type, int grouping) const {
        TCollectRequest request;
        request.reportType = type;
        request.grouping = grouping;
        request.periodFirst = Ymd(2024, 5, 1);
        request.periodLast = Ymd(2024, 5, 31);
        return request;
    }
    // The series over the request's report, period, drill level and status filter.
    static TSeriesRequest SeriesOf(const TCollectRequest& request, int periodGrouping) {
        // The view currency is left for the caller to fill in, since it is a result of collecting
        // and not part of the request. The day taken as today is a constant, so results don't
        // depend on when the test runs.
        TSeriesRequest series;
        series.reportType = request.reportType;
        series.grouping = request.grouping;
        series.periodGrouping = periodGrouping;
        series.firstDay = request.periodFirst;
        series.lastDay = request.periodLast;
        series.statusFilterOn = request.statusFilterOn;
        series.today = kToday;
        series.drillLevel = request.drillLevel;
        return series;
    }
    // The report leaves the texts in the store; the Transactions window fetches them.
    std::set<std::u16string> Descriptions(const TCollectedReport& collected) {
        // The texts are fetched into a copy, as the collected report is const. The result is a
        // set, so order and repetition are lost; the six descriptions of the constructor are all
        // different.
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
    // Each case names the descriptions that should come through. Grouping by income and expense
    // takes both sides whatever the report's type, which is why the income trend without loans
    // still holds Groceries. With the other groupings the type decides.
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
        // None of these cases is a balance report, so no opening entries are made.
        EXPECT_EQ(collected.openingEntries, 0u);
        // The quick-filter bar is not shown, so no single account can lend the report its
        // currency.
        EXPECT_EQ(collected.viewCurrency, eur);
    }
}

TEST_F(ReportCollect, TheQuickFilterBarsAccountsCountOnlyWhileItIsShown) {
    // One chosen account gives the report its own currency, here dollars for the card. With two,
    // amounts have to be brought to one currency, the user's. While the bar is hidden its choice
    // is ignored, and the hidden account stays out.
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
    // A stored entry is changed by storing an altered copy over it. The copy fetches its strings
    // first, so that it goes back with its texts.
    auto account = std::make_unique<TAccount>(*static_cast<const TAccount*>(db->FindEntry(bank, 0)));
    account->GetStrings(*db);
    account->SetAccess(0, 1, 0);
    ASSERT_TRUE(db->StoreEntry(account));
    // The user changes after the account has been stored, so the restriction is written by the
    // former user and felt by this one, to whom the account does not belong.
    db->currentUser = 4242;
    for (const bool barShown : {false, true}) {
        SCOPED_TRACE(barShown ? "named by the quick-filter bar" : "all accounts");
        TCollectRequest request = Request(kTrendBalance, kByAccount);
        // Both ways of choosing accounts are tried: taken from the settings, and named outright by
        // the bar. Naming an account must not open it to a user who may not see it.
        request.filterBarShown = barShown;
        request.accounts = {bank, cash};
        // Asking for hidden accounts concerns those left out of view by a setting. It does not
        // lift an access restriction, so Bank has to stay out even so.
        request.hiddenAccounts = true;
        TCollectedReport collected;
        CollectReportTransactions(*db, request, collected);
        EXPECT_EQ(collected.accounts.count(bank), 0u);
        // The pay into it is gone; a transfer from Cash counts with Cash's side only.
        EXPECT_EQ(Descriptions(collected).count(u"Salary"), 0u);
        // The two counts are each 0 or 1, so the sum is above 0 when at least one side is among
        // the collected accounts. A transfer to Bank passes through its Cash side.
        for (const TTransaction& t : collected.transactions)
            EXPECT_TRUE(
                collected.accounts.count(t.sourceAccount) + collected.accounts.count(t.targetAccount) > 0);
    }
}

TEST_F(ReportCollect, BalancesStartAtTheFirstRecordAndOpeningEntriesNeverRemain) {
    // Five transactions are visible, dated 10 to 14 May. Starting on the 12th keeps three of them,
    // and starting in January keeps all five.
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
        // A balance is the sum of everything before it, so collecting starts at the first record,
        // 10 May, both when the period starts later and when it starts earlier.
        EXPECT_EQ(collected.firstDay, Ymd(2024, 5, 10));
        ASSERT_EQ(collected.openingEntries, 3u);
        const double initial[] = {20, 0, 100}; // Card, Bank, Cash: each new one went first
        for (std::size_t i = 0; i < 3; ++i) {
            const TTransaction& opening = collected.transactions[i];
            // An opening entry carries an account's initial balance and is dated the day before
            // the first record, so it comes before the real rows. Its id is 0, since it is stored
            // nowhere.
            EXPECT_EQ(opening.date, Ymd(2024, 5, 9));
            EXPECT_EQ(opening.header.id, 0u);
            EXPECT_DOUBLE_EQ(opening.amountIn, initial[i]);
        }
        // One figure for each transaction, as KeepPeriodOnly expects. Their contents don't matter
        // here, only that as many are removed as transactions.
        std::vector<TFigureOfTransaction> figures(collected.transactions.size());
        KeepPeriodOnly(collected, c.periodFirst, &figures);
        EXPECT_EQ(collected.transactions.size(), c.keptAfterwards);
        EXPECT_EQ(figures.size(), c.keptAfterwards);
        for (const TTransaction& t : collected.transactions) {
            // The cut removes the opening entries and the rows before the period together, so no
            // entry with the id 0 can reach a list of transactions.
            EXPECT_NE(t.header.id, 0u);
            EXPECT_GE(t.date, c.periodFirst);
        }
    }
}

// The page collects rows that point at the stored transactions instead of copies of them: every
// kind, grouping and choice must give the same series, figures and listed transactions as copies.
TEST_F(ReportCollect, RowsGiveWhatCopiesGive) {
    // A payee and a project on the groceries, a loss on the exchange between Cash and Card, and an
    // uncleared entry that counts only under a status filter.
    TTransaction shopping = Stored(Ymd(2024, 5, 20), card, 40, 0, 0, groceries, u" groceries ");
    // With payee and project set, the groupings by payee and by project have a row that carries a
    // reference of their own kind.
    shopping.payee = shop;
    shopping.project = food;
    Store(shopping);
    TTransaction waiting = Stored(Ymd(2024, 5, 21), cash, 7, 0, 0, fruit, u"Groceries");
    // Reports leave an uncleared entry out of their figures unless the status filter is on, so one
    // case below switches it on.
    waiting.status = kTransactionUncleared;
    Store(waiting);
    // This lies one day before the period. A balance has to carry it in, and the cut to the period
    // has to drop it from the list again.
    Store(Stored(Ymd(2024, 4, 30), bank, 5, 0, 0, fruit, u"Before the period"));
    // The cases go through the report types and groupings with the bar hidden, then add the bar
    // with one foreign account and with two accounts under a status filter. The drilled case looks
    // below Food.
    const struct {
        const char* name;
        int type;
        int grouping;
        std::uint64_t drillLevel;
        bool filterBar;
        TIdSet accounts;
        bool statusFilterOn;
    } cases[] = {
        {"expense summary by category", kSummaryExpense, kByCategory, 0, false, {}, false},
        {"income summary by account", kSummaryIncome, kByAccount, 0, false, {}, false},
        {"expense trend drilled into Food", kTrendExpense, kByCategory, food, false, {}, false},
        {"expense trend by payee", kTrendExpense, kByPayee, 0, false, {}, false},
        {"expense trend by project", kTrendExpense, kByProject, 0, false, {}, false},
        {"income trend by description", kTrendIncome, kByDescription, 0, false, {}, false},
        {"expense summary by description", kSummaryExpense, kByDescription, 0, false, {}, false},
        {"cash flow, income and expenses", kTrendCashFlow, kByIncomeExpense, 0, false, {}, false},
        {"cash flow by category", kTrendCashFlow, kByCategory, 0, false, {}, false},
        {"balance, income and expenses", kTrendBalance, kByIncomeExpense, 0, false, {}, false},
        {"balance by account", kTrendBalance, kByAccount, 0, false, {}, false},
        {"one dollar account on the bar", kSummaryExpense, kByIncomeExpense, 0, true, {card}, false},
        {"two accounts, status filter", kTrendExpense, kByCategory, 0, true, {cash, card}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCollectRequest request = Request(c.type, c.grouping);
        request.drillLevel = c.drillLevel;
        request.filterBarShown = c.filterBar;
        request.accounts = c.accounts;
        request.statusFilterOn = c.statusFilterOn;
        // Weeks divide May into several periods, so a row placed in the wrong one would show in
        // the comparison.
        TSeriesRequest series = SeriesOf(request, kGroupWeek);

        // Both collections come from the same request on an unchanged data base, so any difference
        // lies in how they are built. The copies serve as the reference.
        TCollectedReport copies;
        CollectReportTransactions(*db, request, copies);
        TCollectedRows rows;
        CollectReportRows(*db, request, rows);
        // Fatal, because the lists are compared place by place further down.
        ASSERT_EQ(rows.Count(), copies.transactions.size());
        EXPECT_EQ(rows.openingEntries, copies.openingEntries);
        EXPECT_EQ(rows.accounts, copies.accounts);
        EXPECT_EQ(rows.viewCurrency, copies.viewCurrency);
        EXPECT_EQ(rows.firstDay, copies.firstDay);

        // The series need the currency the collection settled on. It was just found equal for
        // both, so either could supply it.
        series.viewCurrency = copies.viewCurrency;
        TReportData fromCopies, fromRows;
        std::vector<TFigureOfTransaction> copyFigures, rowFigures;
        // The series are built before the cut to the period, while the opening entries and earlier
        // rows a balance starts from are still there.
        BuildReportSeries(*db, copies.transactions, copies.accounts, series, fromCopies, &copyFigures);
        BuildReportSeriesOfRows(*db, rows, series, fromRows, &rowFigures);
        ASSERT_NO_FATAL_FAILURE(ExpectSameSeries(fromRows, fromCopies));
        // Two empty results would agree as well, so each case has to yield at least one series.
        EXPECT_FALSE(fromRows.Series().empty());
        EXPECT_EQ(fromRows.periodLabels, fromCopies.periodLabels);

        // Each collection is cut along with its own figures, so that figure i still belongs to row
        // i afterwards.
        KeepPeriodOnly(copies, request.periodFirst, &copyFigures);
        KeepPeriodOnly(rows, request.periodFirst, &rowFigures);
        ASSERT_NO_FATAL_FAILURE(ExpectSameFigures(rowFigures, copyFigures));
        std::vector<TTransaction> listed;
        // Listing turns the rows back into full transactions. They must equal the copies in
        // number, order and computed figures, net amount and running balance included.
        CopyReportRows(*db, rows, listed);
        ASSERT_EQ(listed.size(), copies.transactions.size());
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].header.id, copies.transactions[i].header.id);
            EXPECT_EQ(listed[i].date, copies.transactions[i].date);
            EXPECT_EQ(listed[i].netAmount, copies.transactions[i].netAmount);
            EXPECT_EQ(listed[i].runningBalance, copies.transactions[i].runningBalance);
            EXPECT_EQ(listed[i].amountOut, copies.transactions[i].amountOut);
        }
    }
}

// The rows take their fields as the query lists the store and find them again in date order; the
// copies are read in date order from the copies themselves. Over random stores both must agree
// field for field and bit for bit, for every kind of report, as the administrator and as a user
// from whom some entries are hidden.
TEST_F(ReportCollect, RowsAgreeWithTheCopiesOverRandomStores) {
    // The order of entry decides how far the store's order is from date order: not related, the
    // same, or exactly opposite. Reading rows by date has to work for each.
    enum class Entered { Shuffled, ByDate, AgainstDate };
    // Bob serves as the owner of restricted entries, and Ann is the one from whom they are hidden.
    auto user = std::make_unique<TUser>();
    user->name = u"Ann";
    const std::uint64_t ann = db->AddEntry(user, NewEntryId());
    user = std::make_unique<TUser>();
    user->name = u"Bob";
    const std::uint64_t bob = db->AddEntry(user, NewEntryId());
    const std::uint64_t member = AddCategory(u"Me", kRootFamilyMembers);
    const std::uint64_t house = AddCategory(u"House", kRootProjects);
    // The 0 stands for no account, so that incomes and expenses arise beside transfers. The hidden
    // account is in the list too, as the requests below ask for hidden accounts.
    const std::uint64_t accounts[] = {cash, bank, card, secret, 0};
    const std::uint64_t references[] = {0, food, groceries, fruit, salary};
    const std::uint8_t statuses[] = {kTransactionCleared, kTransactionUncleared, kTransactionReconciled};
    // Descriptions that differ only in case and blanks form one series, named after the first row.
    const char16_t* const descriptions[] = {u"",         u"Rent",     u"  rent ", u"RENT",
                                            u"Bäckerei", u"BÄCKEREI", u" "};

    // Eight groupings and types with the bar hidden or shown would be many combinations; these
    // twelve cover each report type, and the description grouping appears with three of them.
    const struct {
        int type;
        int grouping;
        bool filterBar;
    } requests[] = {
        {kSummaryExpense, kByCategory, false},     {kSummaryIncome, kByPayee, false},
        {kTrendExpense, kByFamilyMember, false},   {kTrendIncome, kByProject, false},
        {kTrendCashFlow, kByIncomeExpense, false}, {kTrendBalance, kByAccount, false},
        {kTrendBalance, kByIncomeExpense, false},  {kSummaryExpense, kByIncomeExpense, true},
        {kTrendExpense, kByCategory, true},        {kSummaryExpense, kByDescription, false},
        {kTrendIncome, kByDescription, true},      {kTrendBalance, kByDescription, false},
    };
    const Entered orders[] = {Entered::Shuffled, Entered::ByDate, Entered::AgainstDate};
    // Collected again and again, as the reports page does, over reports of every size and a store
    // that grows: what an earlier report leaves behind must not show in the next.
    TCollectedRows kept;
    // Three orders with two seeds make six rounds. Nothing is removed between them, so each adds
    // its rows to those of the rounds before.
    for (const Entered entered : orders)
        for (const std::uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(::testing::Message()
                         << "entered " << static_cast<int>(entered) << ", seed " << seed);
            // The seed is fixed and named in the trace, so a failing round can be run again with
            // the same numbers.
            std::mt19937 random(seed);
            const auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
            std::uniform_real_distribution<double> amount(0.01, 900);
            // There are 300 rows on at most 200 different days, so some days must hold several.
            // Rows of one day have to come in the same order from both collections.
            std::vector<int> days(300);
            for (int& day : days)
                day = static_cast<int>(random() % 200);
            if (entered == Entered::ByDate) std::sort(days.begin(), days.end());
            // Sorting through reverse iterators puts the latest day first.
            if (entered == Entered::AgainstDate) std::sort(days.rbegin(), days.rend());
            // The previous round ended as the plain user, so the administrator is set again before
            // anything is stored.
            db->currentUser = 0;
            std::vector<std::uint64_t> undescribed;
            for (const int day : days) {
                TTransaction t;
                t.date = ADate{Ymd(2024, 1, 1).count + day};
                t.sourceAccount = pick(accounts);
                t.targetAccount = pick(accounts);
                // The accounts are drawn independently. One drawn twice is kept as the source
                // only, and a row left without any account falls to Cash, so each row touches at
                // least one account.
                if (t.sourceAccount == t.targetAccount) t.targetAccount = 0;
                if (t.sourceAccount == 0 && t.targetAccount == 0) t.sourceAccount = cash;
                // Transfers across currencies move different amounts on their two sides.
                t.amountOut = t.sourceAccount != 0 ? amount(random) : 0;
                // Each side has an amount just when it has an account, and the two are drawn
                // separately, so transfers within one currency can be uneven too.
                t.amountIn = t.targetAccount != 0 ? amount(random) : 0;
                t.quantity = static_cast<double>(random() % 4);
                t.status = pick(statuses);
                t.category = pick(references);
                t.payee = random() % 3 == 0 ? shop : employer;
                t.familyMember = random() % 2 == 0 ? member : 0;
                t.project = random() % 2 == 0 ? house : 0;
                if (random() % 13 == 0) t.loanId = 777;
                // About one row in nine is given to Bob and restricted, so the administrator and
                // Ann get different collections from the same store.
                if (random() % 9 == 0) t.SetAccess(0, 1, bob);
                // A fifth of the rows get a text that ends in a random letter, the others one from
                // the short list. The description grouping thus meets both rare texts and texts
                // shared by many rows.
                t.description = random() % 5 == 0
                                    ? u"Unique " + std::u16string(1, char16_t(u'a' + random() % 26))
                                    : std::u16string(pick(descriptions));
                const std::uint64_t id = Store(t);
                // Rows stored without a text are remembered, so that some can be given one later.
                // A single blank is not empty and doesn't count.
                if (t.description.Str().empty()) undescribed.push_back(id);
            }
            // A description given later is stored under a text id above those of every row stored
            // since: over the rows in store order the texts' ids fall as well as rise.
            for (std::size_t i = 0; i < undescribed.size(); i += 3) {
                // The index goes up in threes, so it is even and odd in turn: 0 gets "RENT ", 3
                // gets "Given later", 6 gets "RENT " again. The first joins an existing series and
                // the second forms its own.
                auto edited = std::make_unique<TTransaction>(
                    *static_cast<const TTransaction*>(db->FindEntry(undescribed[i], kTableTransactions)));
                edited->GetStrings(*db);
                edited->description = i % 2 == 0 ? u"RENT " : u"Given later";
                ASSERT_TRUE(db->StoreEntry(edited));
            }
            // Four splits of three parts each. Date and status are set on the split and not on its
            // parts, so the collected parts have to agree on what they take from it.
            for (int i = 0; i < 4; ++i) {
                TSplit split;
                split.date = ADate{Ymd(2024, 1, 1).count + static_cast<int>(random() % 200)};
                split.status = pick(statuses);
                for (int part = 0; part < 3; ++part) {
                    TTransaction piece;
                    piece.sourceAccount = random() % 2 == 0 ? cash : card;
                    piece.amountOut = amount(random);
                    piece.category = pick(references);
                    split.parts.push_back(piece);
                }
                ASSERT_TRUE(db->AddSplit(split));
            }
            // A schedule that starts between today and nine days later and repeats every 3 to 7
            // days. Its occurrences are not stored, so they are the rows a collection has to make
            // and own itself.
            TScheduledTransaction rent;
            rent.sourceAccount = bank;
            rent.amountOut = amount(random);
            rent.category = groceries;
            rent.description = u"rent";
            rent.recurrence.kind = TRecurrence::kEveryNDays;
            rent.recurrence.number = 3 + static_cast<int>(random() % 5);
            rent.recurrence.startDate = ADate{kToday.count + static_cast<int>(random() % 10)};
            ASSERT_NE(db->AddScheduledTransaction(rent), 0u);

            // The store is the same for both users. What changes is which entries the queries may
            // return.
            for (const std::uint64_t who : {std::uint64_t{0}, ann}) {
                SCOPED_TRACE(who == 0 ? "administrator" : "plain user");
                db->currentUser = who;
                // Months of rows, a quarter before every stored row (only opening entries and the
                // balance carried in), and a single day.
                const std::pair<ADate, ADate> periods[] = {{Ymd(2024, 2, 1), Ymd(2024, 8, 31)},
                                                           {Ymd(2023, 1, 1), Ymd(2023, 3, 31)},
                                                           {Ymd(2024, 3, 5), Ymd(2024, 3, 5)}};
                for (const auto& [periodFirst, periodLast] : periods)
                    for (const auto& r : requests) {
                        SCOPED_TRACE(::testing::Message() << "type " << r.type << ", grouping " << r.grouping
                                                          << ", from " << periodFirst.count);
                        TCollectRequest request = Request(r.type, r.grouping);
                        request.periodFirst = periodFirst;
                        request.periodLast = periodLast;
                        request.hiddenAccounts = true;
                        request.filterBarShown = r.filterBar;
                        // These accounts are set for each request, but count just where the bar is
                        // shown. The category choice is added for those requests alone.
                        request.accounts = {bank, card};
                        if (r.filterBar) request.categories = {food};
                        TCollectedReport copies;
                        CollectReportTransactions(*db, request, copies);
                        // Two row collections are made from the same request: one new, and one
                        // reused since the first round. The new one shows what a collection
                        // without a past looks like.
                        TCollectedRows rows;
                        CollectReportRows(*db, request, rows);
                        CollectReportRows(*db, request, kept);
                        ASSERT_EQ(kept.Count(), rows.Count());
                        for (std::size_t i = 0; i < rows.Count(); ++i) {
                            // Occurrences are made anew by each query.
                            EXPECT_EQ(kept.Row(i).owned, rows.Row(i).owned);
                            if (!rows.Row(i).owned) {
                                // Two collections point at the same object for a stored row. For a
                                // row they own, each has its own object, so the addresses differ
                                // and are not compared.
                                EXPECT_EQ(kept.Entry(i), rows.Entry(i));
                            }
                            EXPECT_EQ(kept.Row(i).date, rows.Row(i).date);
                            EXPECT_EQ(kept.Row(i).reference, rows.Row(i).reference);
                            EXPECT_EQ(kept.NetAmount(i), rows.NetAmount(i));
                            EXPECT_EQ(kept.RunningBalance(i), rows.RunningBalance(i));
                        }
                        ASSERT_EQ(rows.Count(), copies.transactions.size());
                        EXPECT_EQ(rows.openingEntries, copies.openingEntries);
                        for (std::size_t i = 0; i < rows.Count(); ++i) {
                            SCOPED_TRACE(::testing::Message() << "row " << i);
                            const TReportRow& row = rows.Row(i);
                            const TTransaction& copy = copies.transactions[i];
                            // The grouping's number serves as the index here, so the order of this
                            // table must follow the grouping constants. The zeros stand for
                            // groupings whose rows carry no reference.
                            const std::uint64_t reference[] = {
                                0, copy.category, copy.familyMember, copy.payee, copy.project, 0, 0};
                            // Each query numbers the occurrences it makes anew.
                            if (copy.isOccurrence == 0) {
                                EXPECT_EQ(row.id, copy.header.id);
                            }
                            // For stored and owned rows alike, the id in the row must be that of
                            // the transaction it stands for.
                            EXPECT_EQ(row.id, rows.Entry(i)->header.id);
                            EXPECT_EQ(row.sourceAccount, copy.sourceAccount);
                            EXPECT_EQ(row.targetAccount, copy.targetAccount);
                            if (r.grouping != kByDescription) {
                                EXPECT_EQ(row.reference, reference[r.grouping]);
                            } else if (!row.owned) {
                                // A stored row names its text among the collection's distinct texts.
                                ASSERT_LE(row.reference, rows.descriptions.size());
                                // A description reference counts from 1, leaving 0 for a row
                                // without text: 1 names descriptions[0]. Taken as a plain index it
                                // would be one off.
                                const std::u16string_view text = row.reference == 0
                                                                     ? std::u16string_view()
                                                                     : rows.descriptions[row.reference - 1];
                                EXPECT_EQ(text, copy.description.Str());
                            }
                            // The fields are copied, not computed, so the comparison is exact. Net
                            // amount and running balance must agree to the last bit as well,
                            // though each collection works them out for itself.
                            EXPECT_EQ(row.amountOut, copy.amountOut);
                            EXPECT_EQ(row.amountIn, copy.amountIn);
                            EXPECT_EQ(row.quantity, copy.quantity);
                            EXPECT_EQ(row.date, copy.date);
                            EXPECT_EQ(row.status, copy.status);
                            EXPECT_EQ(rows.NetAmount(i), copy.netAmount);
                            EXPECT_EQ(rows.RunningBalance(i), copy.runningBalance);
                            // A row is owned when it has no stored transaction behind it. That is
                            // so for the opening entries, which come first, and for occurrences of
                            // a schedule.
                            EXPECT_EQ(row.owned, i < copies.openingEntries || copy.isOccurrence != 0);
                        }
                        // The series read the rows' fields, and the description grouping the texts where
                        // the data base keeps them: the same figures as from the copies.
                        TSeriesRequest series = SeriesOf(request, kGroupMonth);
                        series.viewCurrency = copies.viewCurrency;
                        TReportData fromCopies;
                        TReportData fromRows;
                        std::vector<TFigureOfTransaction> copyFigures;
                        std::vector<TFigureOfTransaction> rowFigures;
                        // The series are built from the full collections. Cutting first would take
                        // away the opening entries and the earlier rows, and balances would start
                        // from nothing.
                        BuildReportSeries(*db, copies.transactions, copies.accounts, series, fromCopies,
                                          &copyFigures);
                        BuildReportSeriesOfRows(*db, rows, series, fromRows, &rowFigures);
                        ASSERT_NO_FATAL_FAILURE(ExpectSameSeries(fromRows, fromCopies));
                        ASSERT_NO_FATAL_FAILURE(ExpectSameFigures(rowFigures, copyFigures));
                        // The list keeps the period's rows, with their figures.
                        KeepPeriodOnly(copies, request.periodFirst, &copyFigures);
                        KeepPeriodOnly(rows, request.periodFirst, &rowFigures);
                        // For the quarter before the first stored row the cut may leave nothing,
                        // and then both lists have to be empty.
                        ASSERT_EQ(rows.Count(), copies.transactions.size());
                        ASSERT_NO_FATAL_FAILURE(ExpectSameFigures(rowFigures, copyFigures));
                        for (std::size_t i = 0; i < rows.Count(); ++i) {
                            EXPECT_EQ(rows.Row(i).date, copies.transactions[i].date);
                            EXPECT_EQ(rows.NetAmount(i), copies.transactions[i].netAmount);
                            EXPECT_EQ(rows.RunningBalance(i), copies.transactions[i].runningBalance);
                        }
                    }
            }
        }
}

// Occurrences of a schedule ahead of today are the collection's own; the stored rows are the data
// base's and are looked up again when listed.
// Rows stay where they were written, in the order the store was read, and are read in date order
// through the query's order: whatever the permutation, each place gives its row, its query figures
// and its transaction, the opening entries first; the period cut keeps the later places with
// their figures.
TEST(CollectedRows, ReadInDateOrderAsAPlainCopyInDateOrder) {
    // No data base is needed: the collection is filled by hand, so each part of its layout can be
    // set and read back alone.
    std::mt19937 random(11);
    const auto identity = [](std::size_t count) {
        // The order says where each row was written: order[i] is the place, in the order of
        // listing, of the i-th row by date. Here the two are the same.
        std::vector<std::uint32_t> order(count);
        for (std::uint32_t i = 0; i < count; ++i)
            order[i] = i;
        return order;
    };
    const auto shuffled = [&](std::size_t count) {
        std::vector<std::uint32_t> order = identity(count);
        std::shuffle(order.begin(), order.end(), random);
        return order;
    };
    const auto reversed = [&](std::size_t count) {
        std::vector<std::uint32_t> order = identity(count);
        std::reverse(order.begin(), order.end());
        return order;
    };
    // Two cycles of two, then fixed points: short cycles among untouched rows.
    const std::vector<std::uint32_t> swaps = {1, 0, 3, 2, 4, 5};
    // The cases vary the number of opening entries along with the order, since the openings shift
    // each stored row's place and must not be shifted by the order themselves.
    const struct {
        const char* name;
        std::size_t openings;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {"empty", 0, {}},
        {"one", 0, {0}},
        {"openings only", 3, {}},
        {"swaps", 2, swaps},
        {"in order", 1, identity(50)},
        {"against order", 0, reversed(51)},
        {"shuffled", 4, shuffled(1000)},
        {"one long cycle", 0, {1, 2, 3, 4, 5, 6, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t count = c.order.size();
        TCollectedRows collected;
        // The openings take the first places in the rows, and the stored rows follow from there in
        // the order of listing. Both counts must be set to match, as places are worked out from
        // them.
        collected.openingEntries = c.openings;
        collected.listedFrom = c.openings;
        collected.rows.resize(c.openings + count);
        collected.openings.resize(c.openings);
        for (std::size_t i = 0; i < c.openings; ++i) {
            // Ids from 500 mark openings and ids from 1000 stored rows, so a mix-up shows in the
            // number itself. Day 99 is before the first stored day, 100.
            collected.rows[i].id = 500 + i;
            collected.rows[i].owned = true;
            collected.rows[i].date = ADate{99};
            collected.openings[i].targetAccount = 500 + i;
            collected.openings[i].netAmount = 7;
            collected.openings[i].runningBalance = 8;
        }
        // Made at its full size at once and not changed after that, because the stored rows keep
        // pointers to its elements.
        std::vector<tavix::TTransaction> entries(count);
        collected.stored.listedAt = c.order;
        // The i-th row in date order was listed c.order[i]-th; three rows a day.
        for (std::size_t i = 0; i < count; ++i) {
            // In the case with two openings and the order 1, 0, 3, 2, 4, 5, the earliest row is
            // written at place 2 + 1 = 3 with the id 1000. Asking for place 2 then has to give
            // that row.
            TReportRow& row = collected.rows[c.openings + c.order[i]];
            row.id = 1000 + i;
            row.date = ADate{100 + static_cast<std::int32_t>(i / 3)};
            // Unlike the rows, the entries and their figures are added in date order. They are
            // found by place alone, while a row has to be looked up through the order.
            collected.stored.rows.push_back(
                {&entries[i], 0.5 * static_cast<double>(i), -static_cast<double>(i)});
        }
        ASSERT_EQ(collected.Count(), c.openings + count);
        for (std::size_t i = 0; i < collected.Count(); ++i) {
            SCOPED_TRACE(i);
            const bool opening = i < c.openings;
            // For an opening this wraps round to a huge number. It is not used then, as each
            // choice below takes the other branch.
            const std::size_t k = i - c.openings;
            EXPECT_EQ(collected.Row(i).id, opening ? 500 + i : 1000 + k);
            EXPECT_EQ(collected.NetAmount(i), opening ? 7 : 0.5 * static_cast<double>(k));
            EXPECT_EQ(collected.RunningBalance(i), opening ? 8 : -static_cast<double>(k));
            EXPECT_EQ(collected.Entry(i), opening ? &collected.openings[i] : &entries[k]);
        }

        // With three rows a day, the rows before this day number 3 * (count / 6). For 50 rows the
        // period starts on day 108, 24 rows go and 26 stay.
        const ADate periodFirst{100 + static_cast<std::int32_t>(count / 6)};
        std::vector<TFigureOfTransaction> figures(collected.Count());
        // Each figure is marked with its place before the cut, so its mark tells afterwards where
        // it came from.
        for (std::size_t i = 0; i < figures.size(); ++i)
            figures[i].key = 3000 + i;
        KeepPeriodOnly(collected, periodFirst, &figures);
        const std::size_t cut = std::min(count, 3 * (count / 6));
        // The openings are gone in each case, even where no stored row is cut: "openings only"
        // ends up empty.
        ASSERT_EQ(collected.Count(), count - cut);
        ASSERT_EQ(figures.size(), count - cut);
        for (std::size_t i = 0; i < collected.Count(); ++i) {
            SCOPED_TRACE(i);
            const std::size_t k = cut + i;
            // With six rows and two openings three rows are cut. The first one left has the id
            // 1003, and its figure the mark 3000 + 2 + 3 = 3005.
            EXPECT_EQ(collected.Row(i).id, 1000 + k);
            EXPECT_EQ(collected.NetAmount(i), 0.5 * static_cast<double>(k));
            EXPECT_EQ(collected.RunningBalance(i), -static_cast<double>(k));
            EXPECT_EQ(figures[i].key, 3000 + c.openings + k);
        }
    }
}

TEST_F(ReportCollect, FutureOccurrencesAreTheCollectionsOwnRows) {
    // Every seven days from 20 June: the 27th and 4 July still fall in the period that ends on 10
    // July, and the next, 11 July, does not.
    TScheduledTransaction gym;
    gym.sourceAccount = cash;
    gym.amountOut = 20;
    gym.category = fruit;
    gym.recurrence.kind = TRecurrence::kEveryNDays;
    gym.recurrence.number = 7;
    gym.recurrence.startDate = Ymd(2024, 6, 20);
    ASSERT_NE(db->AddScheduledTransaction(gym), 0u);
    // A stored row between two occurrences, on the same account and category. It must not be taken
    // for one of the collection's own.
    Store(Stored(Ymd(2024, 6, 21), cash, 3, 0, 0, fruit, u"Stored"));
    TCollectRequest request = Request(kTrendExpense, kByCategory);
    request.periodLast = Ymd(2024, 7, 10);
    TCollectedRows rows;
    CollectReportRows(*db, request, rows);
    std::size_t occurrences = 0;
    for (std::size_t i = 0; i < rows.Count(); ++i) {
        const TReportRow& row = rows.Row(i);
        SCOPED_TRACE(row.date.count);
        // The amount tells the two apart: 20 for the schedule, 3 for the stored row. The other
        // rows are from May and fail the test on the date.
        const bool ahead = row.date >= Ymd(2024, 6, 20) && row.amountOut == 20;
        EXPECT_EQ(row.owned, ahead);
        occurrences += ahead ? 1 : 0;
    }
    EXPECT_EQ(occurrences, 3u); // 20 and 27 June, 4 July
    std::vector<TTransaction> listed;
    // Listing has to copy owned rows from the collection itself, as the store has nothing under
    // their ids. The list is in date order, so the last occurrence ends it.
    CopyReportRows(*db, rows, listed);
    ASSERT_EQ(listed.size(), rows.Count());
    EXPECT_EQ(listed.back().date, Ymd(2024, 7, 4));
    EXPECT_NE(listed.back().isOccurrence, 0);
}

// A list asked for after the data base changed reads the stored transactions as they are now and
// leaves out those deleted since, instead of reading where they were.
TEST_F(ReportCollect, RowsListWhatIsStoredWhenAsked) {
    TCollectedRows rows;
    CollectReportRows(*db, Request(kSummaryExpense, kByIncomeExpense), rows);
    ASSERT_NE(rows.Count(), 0u);
    // The id is noted before the deletion. The collection is not told of the change and goes on
    // counting this row.
    const std::uint64_t gone = rows.Row(0).id;
    // The deletion is recorded as an undo step, which has to be opened first.
    db->BeginUndoStep(kUndoDelete);
    ASSERT_TRUE(db->DeleteEntry(kTableTransactions, gone, false));
    // Enough new entries that the store's own lists grow and move.
    for (int i = 0; i < 200; ++i)
        Store(Stored(Ymd(2024, 7, 1), cash, 1, 0, 0, 0, u"Later"));
    std::vector<TTransaction> listed;
    CopyReportRows(*db, rows, listed);
    // One fewer than the rows collected: the deleted transaction is left out, and the 200 new ones
    // are not picked up, since listing doesn't run the query again.
    EXPECT_EQ(listed.size(), rows.Count() - 1);
    for (const TTransaction& t : listed) {
        EXPECT_NE(t.header.id, gone);
        // The later entries are all dated 1 July, so a date after May would mean that a row was
        // read from a place now taken by another.
        EXPECT_LE(t.date, Ymd(2024, 5, 31));
    }
}

// Each row goes to the series of its category's ancestor just below the drill level, however
// many categories there are: more than the build keeps recent answers for, so that they share
// its slots.
TEST_F(ReportCollect, RowsGoToTheAncestorBelowTheDrillLevelAmongManyCategories) {
    // The list starts with 0, so that a few rows have no category. With three tops of 200 each
    // below them it grows to 1 + 3 * 201 = 604.
    std::vector<std::uint64_t> categories{0};
    std::vector<std::uint64_t> tops;
    for (int top = 0; top < 3; ++top) {
        tops.push_back(
            AddCategory((u"Top " + std::u16string(1, char16_t(u'A' + top))).c_str(), kRootExpense));
        categories.push_back(tops.back());
        for (int below = 0; below < 200; ++below) {
            // Two letters make the names below a top distinct: number 27 gives 27 % 26 = 1 and 27
            // / 26 = 1, hence "bb".
            const std::u16string name = u"Sub " + std::u16string(1, char16_t(u'A' + top)) +
                                        std::u16string(1, char16_t(u'a' + below % 26)) +
                                        std::u16string(1, char16_t(u'a' + below / 26));
            // One in three hangs directly below the top and the next two each below the one
            // before: 0 under the top, 1 under 0, 2 under 1. Rows can thus lie up to three levels
            // below the top.
            categories.push_back(AddCategory(name.c_str(), below % 3 == 0 ? tops.back() : categories.back()));
        }
    }
    std::mt19937 random(7);
    // Categories are drawn at random, so neighbouring rows rarely share one, and answers kept for
    // recent categories are displaced again and again.
    for (int i = 0; i < 3000; ++i) {
        TTransaction t = Stored(ADate{Ymd(2024, 5, 1).count + static_cast<int>(random() % 31)}, cash,
                                1 + static_cast<double>(random() % 100), 0, 0,
                                categories[random() % categories.size()], u"");
        t.status = kTransactionCleared;
        Store(t);
    }
    // Without drilling, the rows of all three tops count. Drilled into the second, those below it
    // do, divided among its direct children.
    for (const std::uint64_t drill : {std::uint64_t{0}, tops[1]}) {
        SCOPED_TRACE(drill);
        TCollectRequest request = Request(kSummaryExpense, kByCategory);
        request.drillLevel = drill;
        TCollectedRows rows;
        CollectReportRows(*db, request, rows);
        TSeriesRequest series = SeriesOf(request, kGroupMonth);
        series.viewCurrency = rows.viewCurrency;
        TReportData report;
        std::vector<TFigureOfTransaction> figures;
        BuildReportSeriesOfRows(*db, rows, series, report, &figures);
        // Row i and figure i belong together, which the loop relies on for finding each figure's
        // category.
        ASSERT_EQ(figures.size(), rows.Count());
        std::size_t counted = 0;
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const std::uint64_t reference = rows.Row(i).reference;
            // A row that doesn't count belongs to no series, so its key is not looked at.
            if (!figures[i].counted) continue;
            ++counted;
            // A row without a category, or booked on the drilled category itself, has no ancestor
            // below that level and goes to the series for none. For the others, the data base's
            // own walk up the tree gives the expected answer.
            const std::uint64_t expected =
                reference == 0 || reference == drill ? kSeriesNone : db->GetAncestorBelow(reference, drill);
            EXPECT_EQ(figures[i].key, expected) << "category " << reference;
        }
        // This guards against a loop that skipped nearly everything. Of the 3000 random rows about
        // a third, near 1000, lie under the drilled top, so 500 leaves ample margin.
        EXPECT_GT(counted, drill == 0 ? 2000u : 500u);
    }
}

} // namespace
