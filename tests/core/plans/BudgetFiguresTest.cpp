// Budget figures: which transactions count, where they are placed in history and forecast, the
// carried-over targets and the state filters.
#include <memory>
#include <vector>

#include "BudgetFigures.h"
#include "PlanTestKit.h"

namespace tavix::testing {
namespace {

// The tests check budget figures at two levels, with 20 May 2024 as the current day. The first
// group builds budgets and transactions by hand and passes them to the single steps: admitting a
// transaction, placing it in periods, settling targets and remainders, judging the state and
// sorting the filters. The CalculateBudgetsTest group stores budgets and transactions in a
// database and runs the whole calculation through CalculateBudgets. Money spent is negative
// throughout, so a spending target is negative too and a remainder is target minus actual.
const ADate kToday = Ymd(2024, 5, 20);

// The default target suits a spending budget of 100; tests of saving targets set a positive one
// afterwards.
TBudget::TBudgetHistory Period(ADate first, ADate last, double target = -100) {
    TBudget::TBudgetHistory period;
    period.firstDay = first;
    period.lastDay = last;
    period.target = target;
    period.inRange = true;
    return period;
}

// A monthly spending budget of 100 whose history runs March to May and forecast May to July.
TBudget MonthlyBudget() {
    // May is both the last history period and the first forecast period, so a transaction of the
    // current month can land in either list or in both. The tests rely on history.back() being the
    // current period.
    TBudget budget;
    budget.amount = 100;
    budget.interval = kBudgetIntervalMonth;
    budget.history = {Period(Ymd(2024, 3, 1), Ymd(2024, 3, 31)), Period(Ymd(2024, 4, 1), Ymd(2024, 4, 30)),
                      Period(Ymd(2024, 5, 1), Ymd(2024, 5, 31))};
    budget.forecast = {Period(Ymd(2024, 5, 1), Ymd(2024, 5, 31)), Period(Ymd(2024, 6, 1), Ymd(2024, 6, 30)),
                       Period(Ymd(2024, 7, 1), Ymd(2024, 7, 31))};
    return budget;
}

TTransaction Spent(double amount, ADate date, uint8_t status = kTransactionCleared) {
    TTransaction t;
    t.date = date;
    t.sourceAccount = 1;
    t.amountOut = amount;
    // The net amount carries the sign that the actuals add up, so 10 spent shows as -10 in a
    // period.
    t.netAmount = -amount;
    t.status = status;
    return t;
}
TTransaction Received(double amount, ADate date) {
    // Starting from Spent(0) keeps the shared fields the same; the source account is then cleared
    // so that money only comes in.
    TTransaction t = Spent(0, date);
    t.sourceAccount = 0;
    t.targetAccount = 1;
    t.amountIn = amount;
    t.netAmount = amount;
    return t;
}
TTransaction Moved(ADate date) {
    // Having both a source and a target account is what makes this a transfer. The net amount
    // stays at the -10 set by Spent.
    TTransaction t = Spent(10, date);
    t.targetAccount = 2;
    t.amountIn = 10;
    return t;
}
TTransaction ForLoan(TTransaction t) {
    // The loan id alone turns the transaction into a loan payment. The parameter is a copy, so the
    // caller's transaction is unchanged.
    t.loanId = 9;
    return t;
}

// Collecting one figure per period lets a test compare a whole row at once. The exact comparison
// of doubles works because the amounts in these tests are whole numbers.
std::vector<double> Actuals(const std::vector<TBudget::TBudgetHistory>& periods) {
    std::vector<double> actuals;
    for (const auto& period : periods)
        actuals.push_back(period.actual);
    return actuals;
}
std::vector<double> Targets(const std::vector<TBudget::TBudgetHistory>& periods) {
    std::vector<double> targets;
    for (const auto& period : periods)
        targets.push_back(period.target);
    return targets;
}

TEST(BudgetFiguresTest, TheSwitchesDecideWhichTransactionsCount) {
    struct Case {
        const char* name;
        // A plain function pointer is enough here because the lambdas in the table capture
        // nothing.
        void (*setUp)(TBudget&);
        TTransaction transaction;
        bool counts;
    };
    auto none = [](TBudget&) {};
    auto saving = [](TBudget& b) { b.countsIncome = 1; };
    const ADate yesterday{kToday.count - 1};
    const ADate nextWeek{kToday.count + 7};
    // With no switch set, an uncleared transaction counts only when it lies after today:
    // yesterday's and today's fail, next week's passes. includeUncleared does not widen that
    // choice but replaces it, so yesterday's uncleared expense gets in and a cleared one drops
    // out. Setting countsIncome alone leaves expenses counting, which is why the saving target
    // without expenses has to clear countsExpenses as well.
    const Case cases[] = {
        {"a cleared expense", none, Spent(5, yesterday), true},
        {"an uncleared expense of yesterday", none, Spent(5, yesterday, kTransactionUncleared), false},
        {"an uncleared expense of today", none, Spent(5, kToday, kTransactionUncleared), false},
        {"an uncleared expense of next week", none, Spent(5, nextWeek, kTransactionUncleared), true},
        {"only uncleared: yesterday's counts", [](TBudget& b) { b.includeUncleared = 1; },
         Spent(5, yesterday, kTransactionUncleared), true},
        {"only uncleared: a cleared one does not", [](TBudget& b) { b.includeUncleared = 1; },
         Spent(5, yesterday), false},
        {"no uncleared: next week's does not", [](TBudget& b) { b.excludeUncleared = 1; },
         Spent(5, nextWeek, kTransactionUncleared), false},
        {"a budget ignores income", none, Received(5, yesterday), false},
        {"a saving target counts income", saving, Received(5, yesterday), true},
        {"and expenses", saving, Spent(5, yesterday), true},
        {"a saving target that counts no expenses",
         [](TBudget& b) { b.countsIncome = 1, b.countsExpenses = 0; }, Spent(5, yesterday), false},
        {"a transfer without the switch", none, Moved(yesterday), false},
        {"a transfer with it", [](TBudget& b) { b.includeTransfers = 1; }, Moved(yesterday), true},
        {"a loan payment without the switch", none, ForLoan(Spent(5, yesterday)), false},
        {"a loan payment with it", [](TBudget& b) { b.includeLoans = 1; }, ForLoan(Spent(5, yesterday)),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new budget, so a switch set by one case cannot affect the next.
        TBudget budget = MonthlyBudget();
        c.setUp(budget);
        EXPECT_EQ(BudgetSwitchesAdmit(budget, c.transaction, kToday), c.counts);
    }
}

TEST(BudgetFiguresTest, ATransactionIsPlacedInHistoryAndForecastByItsDate) {
    struct Case {
        const char* name;
        ADate date;
        std::vector<double> history;
        std::vector<double> forecast;
    };
    // Today is the boundary. History takes dates up to and including 20 May, while the forecast
    // takes the whole current month, past days included. A transaction of today therefore shows
    // -10 in both, one of 21 May only in the forecast, and one of April only in history.
    const Case cases[] = {
        {"an earlier month: history only", Ymd(2024, 4, 10), {0, -10, 0}, {0, 0, 0}},
        {"today, in the current month: both", kToday, {0, 0, -10}, {-10, 0, 0}},
        {"tomorrow, in the current month: forecast only", Ymd(2024, 5, 21), {0, 0, 0}, {-10, 0, 0}},
        {"a later month: forecast only", Ymd(2024, 6, 3), {0, 0, 0}, {0, -10, 0}},
        {"after the last period: nowhere", Ymd(2024, 8, 1), {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBudget budget = MonthlyBudget();
        PlaceInPeriods(budget, Spent(10, c.date), kToday);
        EXPECT_EQ(Actuals(budget.history), c.history);
        EXPECT_EQ(Actuals(budget.forecast), c.forecast);
        // Every period with an actual must also list the transaction behind it, so the copies
        // equal the non-zero actuals: two for today, one for April, none for August.
        size_t copies = 0;
        for (const auto& period : budget.history)
            copies += period.transactions.size();
        for (const auto& period : budget.forecast)
            copies += period.transactions.size();
        EXPECT_EQ(copies,
                  static_cast<size_t>(
                      std::count_if(c.history.begin(), c.history.end(), [](double a) { return a != 0; }) +
                      std::count_if(c.forecast.begin(), c.forecast.end(), [](double a) { return a != 0; })));
    }
}

TEST(BudgetFiguresTest, AccumulationCarriesEachRemainderIntoTheNextTarget) {
    struct Case {
        const char* name;
        bool accumulate;
        bool saving;
        std::vector<double> historyTargets;
        std::vector<double> forecastTargets;
        double currentRemainder;
    };
    // Spending, accumulated: March leaves -100 + 80 = -20, so April's target is -120. April leaves
    // -120 + 130 = 10, so May's is -90, and May leaves -40. The forecast's May starts from the
    // same -90 instead of adding a carry again; June becomes -100 - 40 = -140 and July -100 - 110
    // = -210. For saving, expenses raise what is still needed: March leaves 100 + 80 = 180, so
    // April's target is 280.
    const Case cases[] = {
        {"spending, accumulated", true, false, {-100, -120, -90}, {-90, -140, -210}, -40},
        {"spending, not accumulated", false, false, {-100, -100, -100}, {-100, -100, -100}, -50},
        {"saving, accumulated", true, true, {100, 280, 510}, {510, 660, 790}, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBudget budget = MonthlyBudget();
        budget.accumulate = c.accumulate;
        budget.countsIncome = c.saving;
        // The base target follows the kind of budget and replaces the -100 that Period filled in.
        const double base = c.saving ? 100 : -100;
        for (auto* periods : {&budget.history, &budget.forecast})
            for (auto& period : *periods)
                period.target = base;
        // Spent 80 in March, 130 in April, 50 so far in May, 30 more planned for June.
        for (auto [amount, date] : {std::pair{80.0, Ymd(2024, 3, 9)},
                                    {130.0, Ymd(2024, 4, 9)},
                                    {50.0, Ymd(2024, 5, 9)},
                                    {30.0, Ymd(2024, 6, 9)}})
            PlaceInPeriods(budget, Spent(amount, date), kToday);
        // Settling must come after all placements, because each remainder depends on the period's
        // final actual and feeds the next target.
        SettleBudgetPeriods(budget);
        EXPECT_EQ(Targets(budget.history), c.historyTargets);
        EXPECT_EQ(Targets(budget.forecast), c.forecastTargets);
        EXPECT_DOUBLE_EQ(budget.history.back().remainder, c.currentRemainder);
        for (const auto& period : budget.forecast)
            EXPECT_DOUBLE_EQ(period.remainder, period.target - period.actual);
    }
}

TEST(BudgetFiguresTest, ABudgetIsEitherInProgressOrCompletedNeverBoth) {
    struct Case {
        const char* name;
        bool spending;
        double remainder;
        bool inProgress;
    };
    // For spending, a negative remainder is money still left, and at most -0.0001 still counts as
    // in progress, so -0.00009 is already completed. For saving the sign turns round: a positive
    // remainder is what is still missing, and 0.0005 is enough to keep the target open.
    const Case cases[] = {
        {"100 of 100 spent", true, 0, false},
        {"99.99 of 100 spent", true, -0.01, true},
        {"overspent", true, 20, false},
        {"exactly at the threshold", true, -0.0001, true},
        {"just above it", true, -0.00009, false},
        {"a saving target short by 0.0005", false, 0.0005, true},
        {"a saving target reached", false, 0, false},
        {"a saving target exceeded", false, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBudget budget = MonthlyBudget();
        budget.countsIncome = !c.spending;
        // The remainder is set on the last history period only, since that current period is what
        // the state filter goes by.
        budget.history.back().remainder = c.remainder;
        EXPECT_EQ(IsBudgetInProgress(c.spending, c.remainder), c.inProgress);
        // The flag asks for completed budgets, so the two calls must give opposite answers for the
        // same budget.
        EXPECT_EQ(PassesBudgetState(budget, false), c.inProgress);
        EXPECT_EQ(PassesBudgetState(budget, true), !c.inProgress);
    }
}

TEST(BudgetFiguresTest, FiltersAreSortedIntoIncludeAndExcludeByKind) {
    std::vector<TBudgetFilter> filters;
    // Each filter gets its own reference id, so an id that lands in the wrong group or list shows
    // up in the comparisons.
    auto add = [&](uint64_t ref, uint8_t kind, uint8_t exclude) {
        TBudgetFilter filter;
        filter.refId = ref;
        filter.kind = kind;
        filter.exclude = exclude;
        filters.push_back(filter);
    };
    add(1, kBudgetFilterAccount, 0);
    add(2, kBudgetFilterCategory, 0);
    add(3, kBudgetFilterCategory, 1);
    add(4, kBudgetFilterTag, 1);
    add(5, kBudgetFilterProject, 0);
    add(6, kBudgetFilterPayee, 1);
    add(7, kBudgetFilterFamilyMember, 0);
    add(8, 9, 0); // no such kind
    BudgetFilterGroup include, exclude;
    SortBudgetFilters(filters, include, exclude);
    // The unknown kind's id 8 must not turn up in any list compared here; such a filter is passed
    // over and not put with a neighbouring kind.
    EXPECT_EQ(include.accounts, TIdSet{1});
    EXPECT_EQ(include.categories, TIdList{2});
    EXPECT_EQ(include.projects, TIdList{5});
    EXPECT_EQ(include.familyMembers, TIdList{7});
    EXPECT_TRUE(include.tags.empty() && include.payees.empty());
    EXPECT_EQ(exclude.categories, TIdList{3});
    EXPECT_EQ(exclude.tags, TIdList{4});
    EXPECT_EQ(exclude.payees, TIdList{6});
    EXPECT_TRUE(exclude.accounts.empty());
}

// The fixture base supplies the database, the currency, the accounts and the categories; the
// helpers here add budgets and expenses to it and run the calculation. A budget's category and its
// filters are separate things: the category is where the budget is filed, and only the filters
// narrow which transactions it counts.
class CalculateBudgetsTest : public PlanFixture {
protected:
    uint64_t AddBudget(const char16_t* name, int32_t interval, double amount, uint64_t category = 0,
                       std::vector<TBudgetFilter> filters = {}, bool saving = false) {
        return AddEntryOf<TBudget>([&](TBudget& budget) {
            budget.name = name;
            budget.interval = interval;
            budget.amount = amount;
            budget.currencyId = eur;
            budget.category = category;
            budget.countsIncome = saving;
            budget.filters = filters;
        });
    }
    static TBudgetFilter Filter(uint64_t ref, uint8_t kind, uint8_t exclude) {
        TBudgetFilter filter;
        filter.refId = ref;
        filter.kind = kind;
        filter.exclude = exclude;
        return filter;
    }
    void Spend(double amount, ADate date, uint64_t category) {
        AddEntryOf<TTransaction>([&](TTransaction& t) {
            // The assignment replaces the whole transaction, so the category has to be set after
            // it.
            t = Movement(date, cash, 0, amount);
            t.category = category;
        });
    }
    // The query is taken by value so that the database and the result pointer can be filled in
    // here, which lets tests pass constant or empty queries. The result pointer refers to a local
    // list and is valid only during the call.
    std::vector<TBudget> Calculate(TBudgetQuery query) {
        std::vector<TBudget> budgets;
        query.dataBase = &db;
        query.result = &budgets;
        EXPECT_TRUE(db.CalculateBudgets(query));
        return budgets;
    }
    static std::vector<std::u16string> Names(const std::vector<TBudget>& budgets) {
        std::vector<std::u16string> names;
        for (const TBudget& budget : budgets)
            names.push_back(budget.name);
        return names;
    }
};

TEST_F(CalculateBudgetsTest, NoBudgetsGiveAnEmptyResult) {
    EXPECT_TRUE(Calculate({}).empty());
}

TEST_F(CalculateBudgetsTest, IncludeAndExcludeFiltersFollowTheCategoryTree) {
    // Fruit lies below food, so the include filter alone would take it in; the exclude filter has
    // to win over the include of its parent.
    AddBudget(u"Food", kBudgetIntervalMonth, 100, food,
              {Filter(food, kBudgetFilterCategory, 0), Filter(fruit, kBudgetFilterCategory, 1)});
    Spend(30, Ymd(2024, 5, 3), food);
    Spend(10, Ymd(2024, 5, 4), fruit);
    Spend(500, Ymd(2024, 5, 5), rent);
    Spend(20, Ymd(2024, 4, 5), food);
    // The template is dated 1 January, but its amount is expected in June, where the schedule
    // places it. The January date must not decide the period.
    TTransaction groceries = Movement(Ymd(2024, 1, 1), cash, 0, 15);
    groceries.category = food;
    AddSchedule(Monthly(10, Ymd(2024, 6, 1)), groceries);

    const std::vector<TBudget> budgets = Calculate({});
    ASSERT_EQ(budgets.size(), 1u);
    const TBudget& budget = budgets[0];
    const auto& current = budget.history.back();
    EXPECT_EQ(current.firstDay, Ymd(2024, 5, 1));
    // Of May's three expenses only the 30 for food counts: the 10 is excluded as fruit, and the
    // 500 for rent is outside the food tree. The remainder is -100 + 30 = -70.
    EXPECT_DOUBLE_EQ(current.actual, -30);
    EXPECT_DOUBLE_EQ(current.remainder, -70);
    ASSERT_EQ(current.transactions.size(), 1u);
    EXPECT_EQ(current.transactions[0].date, Ymd(2024, 5, 3));
    // The period before the current one is April, which holds the 20 spent on food.
    EXPECT_DOUBLE_EQ(budget.history[budget.history.size() - 2].actual, -20);
    // The planned June groceries count in the forecast.
    EXPECT_DOUBLE_EQ(budget.forecast[1].actual, -15);
    EXPECT_EQ(budget.forecast[1].transactions.at(0).isOccurrence, 1);
}

TEST_F(CalculateBudgetsTest, ABudgetWithoutIntervalOrDatesCoversEverythingUpToToday) {
    AddBudget(u"All time", kBudgetIntervalNone, 1000);
    Spend(40, Ymd(2020, 1, 1), food);
    Spend(60, Ymd(2024, 5, 20), rent);
    // This expense of tomorrow must stay out of both lists: with no interval the forecast covers
    // the same days as the history, so both show -40 - 60 = -100.
    Spend(99, Ymd(2024, 5, 21), rent);
    const std::vector<TBudget> budgets = Calculate({});
    ASSERT_EQ(budgets.size(), 1u);
    ASSERT_EQ(budgets[0].history.size(), 1u);
    // Day 0 serves as the open beginning, which is how the expense of 2020 is still covered.
    EXPECT_EQ(budgets[0].history[0].firstDay, ADate{0});
    EXPECT_EQ(budgets[0].history[0].lastDay, Ymd(2024, 5, 20));
    EXPECT_DOUBLE_EQ(budgets[0].history[0].actual, -100);
    EXPECT_DOUBLE_EQ(budgets[0].forecast[0].actual, -100);
}

TEST_F(CalculateBudgetsTest, ATransferBetweenIncludedAccountsCountsAsNothing) {
    AddBudget(u"Moves", kBudgetIntervalMonth, 100, 0,
              {Filter(cash, kBudgetFilterAccount, 0), Filter(bank, kBudgetFilterAccount, 0)});
    AddBudget(u"Cash only", kBudgetIntervalMonth, 100, 0, {Filter(cash, kBudgetFilterAccount, 0)});
    // AddBudget has no parameter for the transfer switch, so the stored budgets are read back and
    // stored again with it on. The copy stands for the same entry, so the calculation still finds
    // two budgets and not four.
    std::vector<TBudget> stored;
    db.GetBudgets(stored, true);
    for (TBudget& budget : stored) {
        auto copy = std::make_unique<TBudget>(budget);
        copy->includeTransfers = 1;
        ASSERT_TRUE(db.StoreEntry(copy));
    }
    AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 2), cash, bank, 25); });

    const std::vector<TBudget> budgets = Calculate({});
    ASSERT_EQ(Names(budgets), (std::vector<std::u16string>{u"Moves", u"Cash only"}));
    // Both ends of the transfer are included, so 25 out and 25 in cancel to 0, yet the transaction
    // is still listed. The second budget sees only the cash side and counts -25.
    EXPECT_DOUBLE_EQ(budgets[0].history.back().actual, 0);
    EXPECT_EQ(budgets[0].history.back().transactions.size(), 1u);
    EXPECT_DOUBLE_EQ(budgets[1].history.back().actual, -25);
}

TEST_F(CalculateBudgetsTest, ThePagesFiltersChooseTheBudgets) {
    const uint64_t foodBudget = AddBudget(u"Food", kBudgetIntervalMonth, 100, food);
    AddBudget(u"Fruit", kBudgetIntervalWeek, 10, fruit);
    AddBudget(u"Unfiled", kBudgetIntervalMonth, 100);
    AddBudget(u"Savings", kBudgetIntervalMonth, 100, 0, {}, /*saving=*/true);
    // The 150 exceeds the monthly 100, leaving a remainder of -100 + 150 = 50, which is completed.
    // It lies outside the current week of the Fruit budget, so that one stays in progress. For the
    // saving target an expense moves the goal further away, so Savings is in progress as well.
    Spend(150, Ymd(2024, 5, 3), food);

    struct Case {
        const char* name;
        TBudgetQuery query;
        std::vector<std::u16string> names;
    };
    // Each query names only the fields it needs and the rest keep their defaults. In the last case
    // completedWanted stays false, which selects the budgets in progress.
    const Case cases[] = {
        {"everything", {}, {u"Food", u"Fruit", u"Unfiled", u"Savings"}},
        {"below food; budgets without a category fail", {.categories = {food}}, {u"Food", u"Fruit"}},
        {"weekly ones", {.interval = kBudgetIntervalWeek}, {u"Fruit"}},
        {"saving targets", {.kindFilterOn = true, .budgetsWanted = false}, {u"Savings"}},
        {"spending budgets", {.kindFilterOn = true, .budgetsWanted = true}, {u"Food", u"Fruit", u"Unfiled"}},
        {"one budget", {.budgetId = foodBudget}, {u"Food"}},
        // Food and Unfiled (which has no filters) both took the 150 spent this month.
        {"completed ones", {.statusFilterOn = true, .completedWanted = true}, {u"Food", u"Unfiled"}},
        {"those in progress", {.statusFilterOn = true}, {u"Fruit", u"Savings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(Calculate(c.query)), c.names);
    }
}

// A filter naming an account or category deleted since is no filter the budget can drop: with
// it gone, a budget that counted one category would count every transaction.
TEST_F(CalculateBudgetsTest, AFilterWhoseEntryWasDeletedStillNarrowsTheBudget) {
    // A separate account is used so that deleting it takes away only its own expense of 7 and
    // leaves the cash expenses alone.
    const uint64_t wallet = AddAccount(u"Wallet");
    AddBudget(u"Fruit only", kBudgetIntervalMonth, 100, 0, {Filter(fruit, kBudgetFilterCategory, 0)});
    AddBudget(u"Wallet only", kBudgetIntervalMonth, 100, 0, {Filter(wallet, kBudgetFilterAccount, 0)});
    AddBudget(u"Food but no fruit", kBudgetIntervalMonth, 100, 0,
              {Filter(food, kBudgetFilterCategory, 0), Filter(fruit, kBudgetFilterCategory, 1)});
    Spend(30, Ymd(2024, 5, 3), food);
    Spend(10, Ymd(2024, 5, 4), fruit);
    Spend(500, Ymd(2024, 5, 5), rent);
    AddEntryOf<TTransaction>([&](TTransaction& t) { t = Movement(Ymd(2024, 5, 6), wallet, 0, 7); });

    struct Case {
        const char* name;
        double fruitOnly, walletOnly, foodButNoFruit;
    };
    const Case before{"before the deletions", -10, -7, -30};
    // Deleting fruit moves its 10 to food, so the third budget grows from -30 to -30 - 10 = -40.
    // The other two must fall to 0: if their filter were dropped, each would count 30 + 10 + 500 =
    // 540 instead.
    const Case after{"after: the fruit is food now, the wallet's expense is gone", 0, 0, -40};
    // The order of the passes matters: both use the same database, and the deletions in the second
    // one are not taken back.
    for (const Case* c : {&before, &after}) {
        SCOPED_TRACE(c->name);
        if (c == &after) {
            ASSERT_TRUE(db.DeleteCategory(fruit, false));
            ASSERT_TRUE(db.DeleteAccount(wallet));
        }
        const std::vector<TBudget> budgets = Calculate({});
        ASSERT_EQ(budgets.size(), 3u);
        EXPECT_DOUBLE_EQ(budgets[0].history.back().actual, c->fruitOnly);
        EXPECT_DOUBLE_EQ(budgets[1].history.back().actual, c->walletOnly);
        EXPECT_DOUBLE_EQ(budgets[2].history.back().actual, c->foodButNoFruit);
    }
}

} // namespace
} // namespace tavix::testing
