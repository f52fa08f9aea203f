// The transactions query: the period, the opening and running balances, the pending rule, each
// member of the view filter, the hidden rules and the future occurrences.
#include "DomainFixture.h"

namespace tavix::testing {
namespace {

// The period comes from each call; the rest of the record is the case's.
using Filter = TTransactionQuery;

// Query is the single way in for these tests: it runs a filter both as references and as copies
// and compares the two, so a case written once covers both forms of the query.
class DomainQueryTransactionsTest : public DomainFixture {
protected:
    // The days are offsets and may come in either order. A currency of 0 stands for euros.
    std::vector<TTransaction> Query(int from, int to, Filter f, uint64_t currency = 0) {
        if (currency == 0) currency = eur;
        f.firstDay = Day(from);
        f.lastDay = Day(to);
        // The rows as references must be the copies' rows, with the same figures; a caller's test
        // would see every row twice, so those cases ask only for copies.
        const bool alsoByReference = !f.alsoKeeps;
        TTransactionRefs refs;
        if (alsoByReference) {
            // This has to come before the query for copies, which moves the filter away.
            const int32_t referenced = db.QueryTransactionRefs(refs, currency, f);
            EXPECT_EQ(referenced, static_cast<int32_t>(refs.rows.size()));
        }
        std::vector<TTransaction> result;
        const int32_t count = db.QueryTransactions(result, currency, std::move(f));
        EXPECT_EQ(count, static_cast<int32_t>(result.size()));
        if (alsoByReference) ExpectSameRows(refs, result);
        return result;
    }
    // The size check is an ASSERT because the loop indexes both lists by the same i. It leaves
    // this helper only; the calling test goes on with its own checks.
    void ExpectSameRows(const TTransactionRefs& refs, const std::vector<TTransaction>& copies) {
        EXPECT_FALSE(refs.textsLoaded);
        ASSERT_EQ(refs.rows.size(), copies.size());
        for (size_t i = 0; i < copies.size(); ++i) {
            const TTransactionRef& ref = refs.rows[i];
            EXPECT_EQ(ref.entry->header.id, copies[i].header.id) << i;
            EXPECT_EQ(ref.netAmount, copies[i].netAmount) << i;
            EXPECT_EQ(ref.runningBalance, copies[i].runningBalance) << i;
            // A stored row is the data base's own; an occurrence is one the result holds.
            if (copies[i].isOccurrence != 0) {
                // The entry has to point into the occurrences vector of the same result. The
                // reference is thus good only as long as that vector keeps its storage.
                EXPECT_TRUE(ref.entry >= refs.occurrences.data() &&
                            ref.entry < refs.occurrences.data() + refs.occurrences.size())
                    << i;
            } else {
                // Compares addresses, not contents: a reference to a copy of the transaction would
                // fail here even with equal figures.
                EXPECT_EQ(ref.entry, db.FindEntry(copies[i].header.id, kTableTransactions)) << i;
            }
        }
    }
    static std::vector<uint64_t> Ids(const std::vector<TTransaction>& rows) {
        std::vector<uint64_t> ids;
        for (const TTransaction& row : rows)
            ids.push_back(row.header.id);
        return ids;
    }
    // The balances are compared exactly. That works because the tests use whole amounts and a rate
    // of one half, which doubles hold without rounding.
    static std::vector<double> Running(const std::vector<TTransaction>& rows) {
        std::vector<double> balances;
        for (const TTransaction& row : rows)
            balances.push_back(row.runningBalance);
        return balances;
    }
};

// A set of cash transactions around today, placed on, inside and outside the bounds of Day(-5) to
// Day(5), with uncleared ones on both sides of today.
class DomainPeriodTest : public DomainQueryTransactionsTest {
protected:
    void SetUp() override {
        // The base comes first, since the transactions below need its accounts and data base.
        DomainQueryTransactionsTest::SetUp();
        Add(Income(-10, cash, 10));                                       // before: counted in the opening
        pendingBefore = Add(Expense(-7, cash, 3, kTransactionUncleared)); // before and pending
        onStart = Add(Expense(-5, cash, 5));
        pendingInside = Add(Expense(-1, cash, 2, kTransactionUncleared));
        // Uncleared as well, but dated after today, so it isn't pending and does move the balance:
        // 105 becomes 125.
        futureUncleared = Add(Income(2, cash, 20, kTransactionUncleared));
        onEnd = Add(Income(5, cash, 1));
        // Same day as onEnd and entered after it, so the id decides: the balance goes up to 126
        // first and then back to 125.
        sameDay = Add(Expense(5, cash, 1));
        Add(Income(6, cash, 50)); // after the end
    }
    uint64_t pendingBefore = 0, onStart = 0, pendingInside = 0, futureUncleared = 0, onEnd = 0, sameDay = 0;
};

TEST_F(DomainPeriodTest, ReturnsThePeriodInDateOrderWithRunningBalances) {
    const Filter onlyCash{.accounts = {cash}};
    // Traced from the opening 110: minus 5 is 105, the pending 2 leaves 105, plus 20 is 125, plus
    // 1 is 126, minus 1 is 125. The first and last rows lie exactly on the bounds, so both days
    // belong to the period.
    const std::vector<TTransaction> rows = Query(-5, 5, onlyCash);
    EXPECT_EQ(Ids(rows), (std::vector<uint64_t>{onStart, pendingInside, futureUncleared, onEnd, sameDay}));
    // Opening 100 + 10; the pending expense inside has a net amount but moves nothing.
    EXPECT_EQ(Running(rows), (std::vector<double>{105, 105, 125, 126, 125}));
    EXPECT_EQ(rows[1].netAmount, -2);
    EXPECT_EQ(rows[2].netAmount, 20);

    EXPECT_EQ(Ids(Query(5, -5, onlyCash)), Ids(rows)); // given end first
}

TEST_F(DomainPeriodTest, KeepsPendingEarlierOnesAtTheOpeningBalanceWhenAsked) {
    Filter today{.accounts = {cash}};
    // Adds the pending expense from Day(-7), before the period, as the first row. Its 3 isn't
    // taken off: it shows the opening 110, and the next row goes to 105 just as without it.
    today.keepEarlyUncleared = true;
    const std::vector<TTransaction> rows = Query(-5, 5, today);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].header.id, pendingBefore);
    EXPECT_EQ(rows[0].runningBalance, 110);
    EXPECT_EQ(rows[1].runningBalance, 105);
}

TEST_F(DomainQueryTransactionsTest, NetAmountsCountOnlyTheChosenAccountsInTheDisplayCurrency) {
    const uint64_t internal = Add(Movement(0, cash, bank, 10));
    TTransaction toCard = Movement(0, cash, card, 10);
    // Ten euros leave and twenty dollars arrive, the same value at half a euro per dollar. With
    // both accounts chosen the net is therefore 0.
    toCard.amountIn = 20; // dollars
    const uint64_t abroad = Add(toCard);
    // Four euros out of the bank and 4 dollars into the card, worth 2 euros. The net is -4 when
    // the bank is chosen, 2 with the card in euros and 4 with the card in dollars.
    const uint64_t elsewhere = Add(Movement(0, bank, card, 4));

    struct Case {
        const char* name;
        TIdSet accounts;
        uint64_t currency;
        std::vector<uint64_t> ids;
        std::vector<double> nets;
    };
    // A side counts only if its account is chosen, and a row with neither side chosen is absent,
    // as elsewhere is in the first case. In dollars the 10 euros that left cash read -20.
    const Case cases[] = {
        {"one side chosen", {cash}, eur, {internal, abroad}, {-10, -10}},
        {"both sides chosen", {cash, bank}, eur, {internal, abroad, elsewhere}, {0, -10, -4}},
        {"dollars converted", {cash, card}, eur, {internal, abroad, elsewhere}, {-10, 0, 2}},
        {"shown in dollars", {cash, card}, usd, {internal, abroad, elsewhere}, {-20, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TTransaction> rows = Query(0, 0, Filter{.accounts = c.accounts}, c.currency);
        EXPECT_EQ(Ids(rows), c.ids);
        std::vector<double> nets;
        for (const TTransaction& row : rows)
            nets.push_back(row.netAmount);
        EXPECT_EQ(nets, c.nets);
    }
}

TEST_F(DomainQueryTransactionsTest, AnEmptyAccountSetMeansEveryVisibleAccount) {
    const uint64_t id = Add(Income(0, bank, 5));
    const std::vector<TTransaction> rows = Query(0, 0, Filter{});
    ASSERT_EQ(Ids(rows), std::vector<uint64_t>{id});
    // 100 + 1000 + 40 dollars at half a euro, then the income.
    EXPECT_EQ(rows[0].runningBalance, 1125);
}

TEST_F(DomainQueryTransactionsTest, EachFilterMemberKeepsItsRows) {
    // Makes an expense of 1 on cash that differs from the others in a single member, so a filter
    // that looked at the wrong member would return the wrong id.
    auto with = [&](auto&& change) {
        TTransaction transaction = Expense(0, cash, 1);
        change(transaction);
        return Add(transaction);
    };
    const uint64_t onFruit = with([&](TTransaction& t) { t.category = fruit; });
    const uint64_t onSalary = with([&](TTransaction& t) { t.category = salary; });
    const uint64_t forMe = with([&](TTransaction& t) { t.familyMember = me; });
    const uint64_t atShop = with([&](TTransaction& t) { t.payee = shop; });
    const uint64_t forHouse = with([&](TTransaction& t) { t.project = house; });
    // Carries two tags so that one row serves both tag cases: work is matched directly, beach
    // through holiday above it.
    const uint64_t onBeach = with([&](TTransaction& t) { t.tags = {work, beach}; });
    const uint64_t favourite = with([&](TTransaction& t) { t.favourite = 1; });
    const uint64_t reconciled = with([&](TTransaction& t) { t.status = kTransactionReconciled; });
    const uint64_t loan = with([&](TTransaction& t) { t.loanId = 777; });
    const uint64_t elsewhere = Add(Expense(0, bank, 1));
    // The cash rows other than onFruit. The case for category 0 also takes out onSalary, which
    // leaves the rows that have no category at all.
    const std::vector<uint64_t> plain{onSalary, forMe,     atShop,     forHouse,
                                      onBeach,  favourite, reconciled, loan};

    struct Case {
        const char* name;
        Filter filter;
        std::vector<uint64_t> ids;
    };
    // Works on its own copy of the list. The id to leave out must be in it, as erasing at end() is
    // undefined.
    auto except = [&](std::vector<uint64_t> ids, uint64_t left) {
        ids.erase(std::find(ids.begin(), ids.end(), left));
        return ids;
    };
    // Everything is dated today, so the expected order is that of the ids, the order of entry
    // above. A new row belongs at the matching place in these lists.
    const std::vector<uint64_t> allOfCash{onFruit, onSalary,  forMe,      atShop, forHouse,
                                          onBeach, favourite, reconciled, loan};
    // Members of different kinds narrow each other, while several values in one member widen it:
    // salary or groceries gives two rows, and the account still has to be cash. A favourites
    // filter that is on with false wanted selects the rest; left off, it selects everything.
    std::vector<Case> cases = {
        {"a parent category takes its descendants", {.accounts = {cash}, .categories = {food}}, {onFruit}},
        {"two categories", {.accounts = {cash}, .categories = {salary, groceries}}, {onFruit, onSalary}},
        {"category 0 means none", {.accounts = {cash}, .categories = {0}}, except(plain, onSalary)},
        {"family member", {.accounts = {cash}, .familyMembers = {me}}, {forMe}},
        {"payee", {.accounts = {cash}, .payees = {shop, market}}, {atShop}},
        {"project", {.accounts = {cash}, .projects = {house}}, {forHouse}},
        {"a tag below a listed one", {.accounts = {cash}, .tags = {holiday}}, {onBeach}},
        {"any one of the tags", {.accounts = {cash}, .tags = {work}}, {onBeach}},
        {"favourites",
         {.accounts = {cash}, .favouritesFilterOn = true, .favouritesWanted = true},
         {favourite}},
        {"no favourites",
         {.accounts = {cash}, .favouritesFilterOn = true, .favouritesWanted = false},
         except(allOfCash, favourite)},
        {"reconciled", {.accounts = {cash}, .statusFilterOn = true, .statusWanted = 2}, {reconciled}},
        {"loan transactions", {.accounts = {cash}, .loansOnly = true}, {loan}},
        {"other account", {.accounts = {bank}}, {elsewhere}},
        {"no filter", {.accounts = {cash}}, allOfCash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ids(Query(0, 0, c.filter)), c.ids);
    }
}

TEST_F(DomainQueryTransactionsTest, DroppedRowsStillMoveTheRunningBalance) {
    Add(Expense(0, cash, 30));
    TTransaction kept = Expense(1, cash, 5);
    kept.favourite = 1;
    Add(kept);
    // The 30 is dropped by the filter but still spent: 100 - 30 - 5 = 65. Taking the balance from
    // the returned rows alone would give 95.
    const std::vector<TTransaction> rows =
        Query(0, 1, Filter{.accounts = {cash}, .favouritesFilterOn = true, .favouritesWanted = true});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].runningBalance, 65);
}

TEST_F(DomainQueryTransactionsTest, TheCallersTestSeesTheNetAmountAndItsRefusalsStillMoveTheBalance) {
    const uint64_t small = Add(Expense(0, cash, 5));
    Add(Expense(1, cash, 30));
    const uint64_t last = Add(Expense(2, cash, 7));
    std::vector<double> seen;
    Filter f{.accounts = {cash}};
    // Setting this test makes Query skip the pass by reference; otherwise seen would hold six
    // amounts, not three. The captured vector must outlive the query.
    f.alsoKeeps = [&](const TTransaction&, double net) {
        seen.push_back(net);
        return net > -10;
    };
    // The balance runs 95, 65, 58, and the 65 belongs to the refused row, so it shows up just as
    // the gap between the two results. The test is asked about that row too, with its net of -30.
    const std::vector<TTransaction> rows = Query(0, 2, std::move(f));
    EXPECT_EQ(Ids(rows), (std::vector<uint64_t>{small, last}));
    // The 30 the test refused still left the account before the last row.
    EXPECT_EQ(Running(rows), (std::vector<double>{95, 58}));
    EXPECT_EQ(seen, (std::vector<double>{-5, -30, -7}));
}

// Entered out of date order, on days near and far apart, rows come out by date, then id.
TEST_F(DomainQueryTransactionsTest, RowsComeOutByDateThenIdWhateverOrderTheyWereEnteredIn) {
    // Each case on an account of its own.
    const struct {
        const char* name;
        uint64_t account;
        // Repeated days are there to test the id as tie-breaker; the spread of 18000 days tests
        // sorting where the days are sparse.
        std::vector<int> days; // in the order entered
    } cases[] = {
        {"entered in order", cash, {0, 0, 1, 2, 2, 3}},
        {"a few days, shuffled", bank, {3, 0, 2, 0, 1, 3, 2, 1}},
        {"a wide spread, one row a day", card, {9000, 0, 4500, -9000, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, uint64_t>> expected;
        for (int day : c.days)
            expected.emplace_back(day, Add(Expense(day, c.account, 1)));
        // Pairs sort by day, then id. In the shuffled case the rows come out as entries 2 and 4,
        // then 5 and 8, 3 and 7, 1 and 6, counted from 1 in the order entered.
        std::sort(expected.begin(), expected.end());
        std::vector<uint64_t> ids;
        for (const auto& [day, id] : expected)
            ids.push_back(id);
        // The first and last day are also days of rows in the wide case, so it relies on both
        // bounds being included.
        EXPECT_EQ(Ids(Query(-9000, 9000, Filter{.accounts = {c.account}})), ids);
    }
}

TEST_F(DomainQueryTransactionsTest, SkippingTextsLeavesThemOutButKeepsTheTagTest) {
    TTransaction transaction = Expense(0, cash, 1);
    transaction.description = u"Sandcastle";
    transaction.tags = {beach};
    Add(transaction);
    Filter filter{.accounts = {cash}, .tags = {holiday}};
    filter.skipTexts = true;
    // Query takes the filter by value, so this one can be changed and used again. Finding the row
    // at all shows that the tag test ran, even though its text is left out.
    std::vector<TTransaction> rows = Query(0, 0, filter);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].description.empty());

    filter.skipTexts = false;
    rows = Query(0, 0, filter);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].description, u"Sandcastle");
    EXPECT_EQ(rows[0].tags, std::vector<uint64_t>{beach});
}

TEST_F(DomainQueryTransactionsTest, RowsHiddenFromTheUserNeitherShowNorCount) {
    const uint64_t hiddenAccount = AddAccount(u"Bob's secret", eur, 0);
    // The account is changed on a copy and stored again. After that bob may see it and ann may
    // not, which the rest of the test builds on.
    auto account = std::make_unique<TAccount>(static_cast<const TAccount&>(*db.FindEntry(hiddenAccount, 0)));
    account->SetAccess(0, 1, bob);
    EXPECT_TRUE(db.StoreEntry(account));
    const uint64_t onlyHidden = Add(Income(-1, hiddenAccount, 500));
    // One side is hidden from ann and the other isn't. The row stays because of cash, whereas the
    // income above touches the hidden account alone and goes.
    const uint64_t fromHidden = Add(Movement(0, hiddenAccount, cash, 7));
    TTransaction secretOne = Income(0, cash, 9);
    secretOne.category = secretChild;
    const uint64_t hiddenCategory = Add(secretOne);

    LogIn(ann);
    std::vector<TTransaction> rows = Query(-1, 0, Filter{});
    EXPECT_EQ(Ids(rows), std::vector<uint64_t>{fromHidden});
    // 1120 is 100 and 1000 euros plus 40 dollars at one half. Neither the hidden 500 nor the
    // hidden side of the movement is in it, so the 7 counts as plain income.
    EXPECT_EQ(rows[0].runningBalance, 1120 + 7);

    // With nobody logged in nothing is hidden, and the same period gives all three rows, the one
    // from the day before first.
    LogIn(0);
    rows = Query(-1, 0, Filter{});
    EXPECT_EQ(Ids(rows), (std::vector<uint64_t>{onlyHidden, fromHidden, hiddenCategory}));
}

TEST_F(DomainQueryTransactionsTest, FutureOccurrencesJoinInDateOrder) {
    const uint64_t stored = Add(Expense(3, cash, 1));
    TTransaction occurrence = Expense(2, cash, 4);
    // Taken after the stored expense got its id, while the occurrence is a day earlier. Coming
    // first below is therefore due to its date.
    occurrence.header.id = NewEntryId();
    occurrence.isOccurrence = 1;
    occurrence.description = u"Rent";
    occurrence.tags = {work};
    db.futureTransactions = {occurrence};

    // The stored expense has no tag and drops out. The occurrence passes the same tag test as
    // stored rows and moves the balance: 100 - 4 = 96.
    const std::vector<TTransaction> rows = Query(0, 10, Filter{.accounts = {cash}, .tags = {work}});
    ASSERT_EQ(db.transactionLimits.back(), Day(10));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].description, u"Rent");
    EXPECT_EQ(rows[0].runningBalance, 96);

    EXPECT_EQ(Ids(Query(0, 10, Filter{.accounts = {cash}})),
              (std::vector<uint64_t>{occurrence.header.id, stored}));
    // The occurrence on Day(2) is still in futureTransactions, so the query itself has to leave
    // out what lies after the last day.
    EXPECT_TRUE(Query(0, 1, Filter{.accounts = {cash}}).empty());
}

} // namespace
} // namespace tavix::testing
