// Account balances of the accounts query, balances by day, and the parts of a split.
#include <functional>

#include "DomainFixture.h"

namespace tavix::testing {
namespace {

class DomainBalancesTest : public DomainFixture {
protected:
    // The limit is a day offset from the fixture's today and bounds the future amounts. With
    // recompute false the query may answer from sums it kept earlier, so tests that are not about
    // those sums leave it true.
    std::vector<TAccount> Accounts(bool recompute = true, int limit = 0) {
        std::vector<TAccount> accounts;
        EXPECT_TRUE(db.QueryAccounts(accounts, 1, recompute, Day(limit)));
        return accounts;
    }
    // Returns a reference into the given vector, so the vector must outlive its use; a caller
    // passing a temporary has to copy the account within the same statement. For an unknown id the
    // test is marked as failed and an empty account returned, which lets the remaining checks run.
    static const TAccount& Find(const std::vector<TAccount>& accounts, uint64_t id) {
        for (const TAccount& account : accounts)
            if (account.header.id == id) return account;
        static TAccount none;
        ADD_FAILURE() << "account " << id << " missing";
        return none;
    }
    // The map starts with a stray entry so that a size check also proves that ComputeBalances
    // clears it. An empty account set is passed with 0 as the second field and stands for all
    // accounts the user may see; currency 0 is replaced by euros.
    TDayBalances Days(int from, int to, TIdSet accounts, uint64_t currency = 0) {
        TDayBalances days{{1, TDayBalanceData{}}}; // emptied first
        if (currency == 0) currency = eur;
        db.ComputeBalances(
            TBalancesRequest{accounts, accounts.empty() ? 0 : 1, &currency, Day(from), Day(to), &days});
        return days;
    }
    static TDayBalanceData At(const TDayBalances& days, int offset) { return days.at(kToday + offset); }
};

TEST_F(DomainBalancesTest, BalancesClearedBalancesAndFutureAmounts) {
    Add(Income(-2, cash, 50));
    Add(Expense(-1, cash, 20, kTransactionUncleared));
    Add(Income(1, cash, 30));
    Add(Expense(3, cash, 8));
    TTransaction transfer = Movement(-1, bank, card, 10);
    transfer.amountIn = 9; // in the card's dollars
    Add(transfer);

    struct Case {
        const char* name;
        int limit;
        double futureIncome;
        double futureExpense;
    };
    for (const Case& c :
         {Case{"limit today", 0, 0, 0}, Case{"limit tomorrow", 1, 30, 0}, Case{"later", 5, 30, -8}}) {
        SCOPED_TRACE(c.name);
        const std::vector<TAccount> accounts = Accounts(true, c.limit);
        const TAccount& account = Find(accounts, cash);
        // Cash opens at 100, so 100 + 50 - 20 = 130, and without the uncleared 20 the cleared
        // balance is 150. Neither depends on the limit, which only decides how much of the future
        // is summed. It is inclusive: limit 1 takes in tomorrow's 30, limit 5 also the expense of
        // day 3, reported as -8.
        EXPECT_EQ(account.balance, 130);
        EXPECT_EQ(account.clearedBalance, 150);
        EXPECT_EQ(account.futureIncome, c.futureIncome);
        EXPECT_EQ(account.futureExpense, c.futureExpense);
        EXPECT_EQ(Find(accounts, bank).balance, 990);
        // The card gains the incoming 9, not the outgoing 10: 40 + 9 = 49. Each side of a transfer
        // is booked with its own amount.
        EXPECT_EQ(Find(accounts, card).balance, 49);
    }
}

// The kept sums are shown without a walk over the transactions while nothing moved, and worked
// out again after any change of the store, a new day, another limit or another user.
TEST_F(DomainBalancesTest, KeptSumsFollowTheStoreTheDayTheLimitAndTheUser) {
    const uint64_t first = Add(Income(-1, cash, 1));
    Accounts(true);
    struct Case {
        const char* name;
        std::function<void()> change;
        double balance;
        double cleared;
        int limit = 0;
    };
    // The cases run in this order on one store, each starting from what the last one left. Cash
    // stands at 101 beforehand; the uncleared 5 gives 106 with 101 cleared, and raising the first
    // income from 1 to 2 gives 107 and 102. The undo and redo cases act on the step opened by the
    // deletion, so they must follow it.
    const Case cases[] = {
        {"a booking", [&] { (void)Add(Income(-1, cash, 5, kTransactionUncleared)); }, 106, 101},
        {"a change",
         [&] {
             auto changed = std::make_unique<TTransaction>(Stored(first));
             changed->amountIn = 2;
             ASSERT_TRUE(db.StoreEntry(changed));
         },
         107, 102},
        {"a deletion",
         [&] {
             db.BeginUndoStep(kUndoDelete);
             ASSERT_TRUE(db.DeleteEntry(kTableTransactions, first, false));
         },
         105, 100},
        {"an undo", [&] { db.Undo(); }, 107, 102},
        {"a redo", [&] { db.Redo(); }, 105, 100},
        {"another limit", [] {}, 105, 100, 1},
        {"a later day",
         [&] {
             (void)Add(Income(1, cash, 30));
             // Queries once so that the new booking is already in the kept sums. After that only
             // the change of day can be the reason for working them out again, when tomorrow's 30
             // becomes part of the balance: 105 + 30 = 135.
             Accounts(false);
             SetFixedToday(ADate{kToday + 1});
         },
         135, 130},
        {"another user",
         [&] {
             TTransaction secretExpense = Expense(-1, cash, 7);
             secretExpense.category = secret; // Bob's, hidden from Ann
             (void)Add(secretExpense);
             // The administrator sees 135 - 7 = 128 and that sum is now kept. Ann must get 135, so
             // sums kept for one user may not be shown to another.
             EXPECT_EQ(Find(Accounts(false), cash).balance, 128);
             LogIn(ann);
         },
         135, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Each walk over the transactions adds one entry to transactionLimits. The count is taken
        // after the change because some changes run queries themselves. The first query must add
        // exactly one entry, the second none.
        const size_t before = db.transactionLimits.size();
        const TAccount account = Find(Accounts(false, c.limit), cash);
        EXPECT_EQ(account.balance, c.balance);
        EXPECT_EQ(account.clearedBalance, c.cleared);
        EXPECT_EQ(db.transactionLimits.size(), before + 1);

        const size_t walks = db.transactionLimits.size();
        EXPECT_EQ(Find(Accounts(false, c.limit), cash).balance, c.balance);
        EXPECT_EQ(db.transactionLimits.size(), walks) << "nothing moved, yet the sums were worked out again";
    }
}

TEST_F(DomainBalancesTest, ScheduledOccurrencesUpToTheLimitCountAsFuture) {
    TTransaction occurrence = Income(3, cash, 12);
    occurrence.isOccurrence = 1;
    // Occurrences are placed in the list directly, with no schedule behind them. The one on day 3
    // counts with limit 10 and is left out with limit 2.
    db.futureTransactions = {occurrence};
    EXPECT_EQ(Find(Accounts(true, 10), cash).futureIncome, 12);
    EXPECT_EQ(db.transactionLimits.back(), Day(10));
    EXPECT_EQ(Find(Accounts(true, 2), cash).futureIncome, 0);
}

TEST_F(DomainBalancesTest, AccountsComeByPositionAndHiddenOnesAreLeftOut) {
    db.SetSortOrder(cash, 3, true);
    db.SetSortOrder(bank, 1, true);
    db.SetSortOrder(card, 2, true);
    std::vector<TAccount> accounts = Accounts();
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].header.id, bank);
    EXPECT_EQ(accounts[1].header.id, card);
    EXPECT_EQ(accounts[2].header.id, cash);
    EXPECT_EQ(accounts[0].name, u"Bank");

    // The card is hidden through its group, not by a flag of its own: once Bob's group is hidden,
    // Ann's query returns two accounts instead of three.
    auto group = std::make_unique<TAccGroup>(static_cast<const TAccGroup&>(*db.FindEntry(bobsGroup, 0)));
    group->SetAccess(0, 1, bob);
    EXPECT_TRUE(db.StoreEntry(group));
    LogIn(ann);
    accounts = Accounts();
    EXPECT_EQ(accounts.size(), 2u);
    for (const TAccount& account : accounts)
        EXPECT_NE(account.header.id, card);
}

TEST_F(DomainBalancesTest, TransactionsHiddenFromTheUserDoNotCount) {
    TTransaction secretOne = Income(-1, cash, 70);
    // The category is not hidden itself but lies below one that is, and that is enough to keep the
    // 70 out of Ann's balance: 100 for her, 170 for the administrator.
    secretOne.category = secretChild;
    Add(secretOne);
    LogIn(ann);
    EXPECT_EQ(Find(Accounts(), cash).balance, 100);
    LogIn(0);
    EXPECT_EQ(Find(Accounts(), cash).balance, 170);
}

TEST_F(DomainBalancesTest, EveryDayOfThePeriodGetsItsBalance) {
    Add(Expense(-3, cash, 30));                        // before the period
    Add(Income(2, cash, 50));                          // the third day
    Add(Movement(3, cash, bank, 10));                  // both chosen: no change, but the day moved
    Add(Movement(4, card, card, 0));                   // outside the set: an entry with moved 0
    Add(Expense(0, cash, 999, kTransactionUncleared)); // pending: counts nowhere
    const TDayBalances days = Days(0, 6, {cash, bank});
    ASSERT_EQ(days.size(), 7u);
    // Cash and bank open at 100 + 1000, and the expense of 30 before the period is already taken
    // off, so day 0 starts at 1070. Day 2 raises it to 1120, where it stays. On day 3 the transfer
    // between both accounts nets to 0 yet still sets moved.
    const double opening = 1100 - 30;
    struct Case {
        int day;
        double balance;
        double change;
        uint8_t moved;
    };
    const Case cases[] = {{0, opening, 0, 0},      {1, opening, 0, 0},      {2, opening + 50, 50, 1},
                          {3, opening + 50, 0, 1}, {4, opening + 50, 0, 0}, {5, opening + 50, 0, 0},
                          {6, opening + 50, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(At(days, c.day).balance, c.balance);
        EXPECT_EQ(At(days, c.day).change, c.change);
        EXPECT_EQ(At(days, c.day).moved, c.moved);
    }
    // A period given back to front covers the same seven days.
    EXPECT_EQ(Days(6, 0, {cash, bank}).size(), 7u);

    // A period that opens on a day with transactions counts them on that day, not in its opening.
    const TDayBalances fromThirdDay = Days(2, 6, {cash, bank});
    ASSERT_EQ(fromThirdDay.size(), 5u);
    // The same table serves the shorter period. Day 2 is now its first day and must still show a
    // change of 50 and a balance of 1120; taken into the opening, the income would leave the
    // balance right but the change at 0.
    for (const Case& c : cases) {
        if (c.day < 2) continue;
        SCOPED_TRACE(c.day);
        EXPECT_EQ(At(fromThirdDay, c.day).balance, c.balance);
        EXPECT_EQ(At(fromThirdDay, c.day).change, c.change);
        EXPECT_EQ(At(fromThirdDay, c.day).moved, c.moved);
    }
}

TEST_F(DomainBalancesTest, BalancesByDayConvertAndFollowAllVisibleAccounts) {
    Add(Income(1, card, 10)); // dollars
    const TDayBalances days = Days(0, 1, {});
    // The 40 dollars on the card count as 20 euros, so 1100 + 20 = 1120, and the income of 10
    // dollars adds 5. Asked for the card alone in dollars, no conversion applies: 40 + 10 = 50.
    EXPECT_EQ(At(days, 0).balance, 1120);
    EXPECT_EQ(At(days, 1).balance, 1125);
    EXPECT_EQ(At(Days(0, 1, {card}, usd), 1).balance, 50);
}

TEST_F(DomainBalancesTest, LinkedTransactionsAreThePartsTheUserMaySee) {
    TSplit split;
    split.parts = {Expense(0, cash, 1), Expense(0, cash, 2)};
    split.parts[1].category = secretChild;
    split.parts[0].description = u"First";
    ASSERT_TRUE(db.AddSplit(split));
    TSplit stored = static_cast<const TSplit&>(*db.FindEntry(split.parts[0].splitId, kTableGeneral));
    ASSERT_TRUE(db.CollectLinkedTransactions(stored));
    ASSERT_EQ(stored.parts.size(), 2u);
    EXPECT_EQ(stored.parts[0].description, u"First");
    LogIn(ann);
    // The second call gets a split that already holds two parts. One part afterwards shows that
    // the list is refilled, not appended to, and that the part below Bob's hidden category is
    // dropped for Ann.
    ASSERT_TRUE(db.CollectLinkedTransactions(stored));
    EXPECT_EQ(stored.parts.size(), 1u);

    // A split that was not stored has no parts in the store to collect. The call reports false and
    // still empties the list, so parts the caller put there are lost.
    TSplit unsaved;
    unsaved.parts = {Expense(0, cash, 1)};
    EXPECT_FALSE(db.CollectLinkedTransactions(unsaved));
    EXPECT_TRUE(unsaved.parts.empty());
}

} // namespace
} // namespace tavix::testing
