// The shared plain-user data base closes each case's transaction to Bob as the register does, and
// leaves the rest open to him.
#include "PlainUserBase.h"
#include "DataBaseTestKit.h"
#include "StoredCopies.h"

#include <algorithm>

namespace tavix::testing {
namespace {

// Each test starts as the administrator, user 0, on a new data base filled with Bob and his cases,
// and logs Bob in itself when it needs him. The helpers answer for whoever is the current user at
// the time of the call.
class PlainUserBaseTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        // Months count from 0 here, so this is 5 January 2024, inside the month that Listed asks
        // for.
        base = AddPlainUserBase(db, db.defaultCurrency, ADate::FromYmd(2024, 0, 5));
    }

    // The ids the current user gets to see in January 2024, sorted so that lists can be compared
    // whatever order the query returns. Callers must sort what they compare with it.
    std::vector<uint64_t> Listed() {
        TTransactionQuery query;
        query.firstDay = ADate::FromYmd(2024, 0, 1);
        query.lastDay = ADate::FromYmd(2024, 0, 31);
        std::vector<TTransaction> rows;
        db.QueryTransactions(rows, db.defaultCurrency, query);
        std::vector<uint64_t> ids;
        for (const TTransaction& row : rows)
            ids.push_back(row.header.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // What the register refuses to change for the logged-in user.
    bool Closed(uint64_t id) const {
        // The id must name a stored transaction, because the result of the lookup is dereferenced
        // at once.
        const auto& stored = static_cast<const TTransaction&>(*db.FindEntry(id, kTableTransactions));
        // One refusal is enough: the entry's own access marks, an account the user may not enter
        // in, or the entry being read-only for another reason.
        return db.IsReadOnlyForCurrentUser(stored.header) || !db.MayEnterInAccounts(stored) ||
               db.IsEntryReadOnly(stored);
    }

    TDataBase db;
    TPlainUserBase base;
};

// Checks the base from both sides: the administrator sees every case, Bob sees only the changeable
// and the read-only ones. Comparing whole lists also catches a transaction that is missing, extra
// or listed twice.
TEST_F(PlainUserBaseTest, EachCaseIsClosedToThePlainUserAndOpenToTheAdministrator) {
    // Adding a case to the base means raising this count, which also keeps the loops below from
    // passing on an empty list.
    ASSERT_EQ(base.closed.size(), 16u);
    std::vector<uint64_t> all = base.ChangeableTransactions();
    for (const TClosedCase& closed : base.closed)
        all.push_back(closed.transaction);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Listed(), all);

    ASSERT_TRUE(LogInPlainUser(db, base));
    EXPECT_EQ(db.currentUser, base.plainUser);
    // What Bob may list is made up of what he may change and what he may only read; the hidden
    // cases must be absent from it.
    std::vector<uint64_t> seen = base.ChangeableTransactions();
    for (const uint64_t id : base.ReadOnlyTransactions())
        seen.push_back(id);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(Listed(), seen);
    for (const TClosedCase& closed : base.closed) {
        if (closed.hidden) continue; // left out of the list above
        SCOPED_TRACE(closed.name);
        EXPECT_TRUE(Closed(closed.transaction));
    }
    // The counterpart of the loop above: a base that closed everything to Bob would pass that one
    // and fail here.
    for (const uint64_t id : base.ChangeableTransactions())
        EXPECT_FALSE(Closed(id));
}

// A refused log-in must leave no trace. It is tried from the administrator and from Bob, with
// three kinds of bad id, and the user, currency, visible list and rights are compared with those
// taken before.
TEST_F(PlainUserBaseTest, ARefusedLogInKeepsTheUserBeforeItWithHisRightsAndDefaults) {
    // Bob works in a currency of his own, so that a reset to the header's defaults shows.
    auto dollar = std::make_unique<TCurrency>();
    dollar->name = u"Dollar";
    const uint64_t bobsCurrency = db.AddEntry(dollar, NewEntryId());
    ASSERT_TRUE(StoreChanged<TUser>(db, base.plainUser, kTableGeneral,
                                    [&](TUser& bob) { bob.defaultCurrencyId = bobsCurrency; }));
    // Another user's entry hidden from everyone but its owner, the administrator.
    auto hiddenUser = std::make_unique<TUser>();
    hiddenUser->name = u"Cy";
    // Owner 0 is the administrator and the second argument hides the entry, so not even Cy can be
    // found under his own rights.
    hiddenUser->SetAccess(0, 1, 0);
    const uint64_t cy = db.AddEntry(hiddenUser, NewEntryId());

    struct Case {
        const char* name;
        uint64_t id;
    };
    const Case refused[] = {
        {"an id that names nothing", 0x7fff'0000'0000'0001ULL},
        {"an account, no user", base.openAccount},
        {"a user hidden from himself by another owner", cy},
    };
    // Taken while the administrator is still logged in, as the measure of an unrestricted view.
    const std::vector<uint64_t> everything = Listed();
    for (const uint64_t before : {uint64_t{0}, base.plainUser}) {
        ASSERT_TRUE(db.SetCurrentUser(before));
        const std::vector<uint64_t> seen = Listed();
        if (before != 0) {
            // Guards the test itself: if Bob saw everything, a refused log-in that left him with
            // the administrator's view would go unnoticed.
            ASSERT_NE(seen, everything) << "Bob sees less than the administrator";
        }
        const uint64_t currency = db.defaultCurrency;
        // Bob's currency differs from the header's, so falling back on the header's default after
        // a refusal would show in the checks below.
        EXPECT_EQ(currency, before == 0 ? db.dataBaseHeader.defaultCurrencyId : bobsCurrency);
        for (const Case& c : refused) {
            SCOPED_TRACE(std::string(c.name) + (before == 0 ? ", from the administrator" : ", from Bob"));
            EXPECT_FALSE(db.SetCurrentUser(c.id));
            EXPECT_EQ(db.currentUser, before);
            EXPECT_EQ(db.defaultCurrency, currency);
            EXPECT_EQ(Listed(), seen);
            for (const TClosedCase& closed : base.closed) {
                if (!closed.hidden) {
                    // The rights must stay those of the earlier user: none of the visible cases is
                    // closed to the administrator, all of them are to Bob.
                    EXPECT_EQ(Closed(closed.transaction), before != 0) << closed.name;
                }
            }
        }
    }
}

// Compares the figures Bob gets from the cache with freshly computed ones, to show that the log-in
// does not leave him the administrator's balances.
TEST_F(PlainUserBaseTest, BalancesAfterALogInCountOnlyWhatTheNewUserMaySee) {
    // The administrator's figures are cached first, as the accounts panel does at open.
    std::vector<TAccount> accounts;
    ASSERT_TRUE(db.QueryAccounts(accounts, 0, true, ADate::FromYmd(2024, 11, 31)));
    ASSERT_TRUE(LogInPlainUser(db, base));
    std::vector<TAccount> cached;
    // The cached figures must be asked for before the recomputed ones; the other way round the
    // recomputation would already have renewed the cache.
    ASSERT_TRUE(db.QueryAccounts(cached, 0, false, ADate::FromYmd(2024, 11, 31)));
    std::vector<TAccount> recomputed;
    ASSERT_TRUE(db.QueryAccounts(recomputed, 0, true, ADate::FromYmd(2024, 11, 31)));
    ASSERT_EQ(cached.size(), recomputed.size());
    // Without this an empty answer on both sides would pass the loop below unchecked.
    ASSERT_FALSE(cached.empty());
    for (size_t i = 0; i < cached.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cached[i].header.id, recomputed[i].header.id);
        EXPECT_EQ(cached[i].balance, recomputed[i].balance);
        EXPECT_EQ(cached[i].clearedBalance, recomputed[i].clearedBalance);
    }
    const auto open = std::find_if(accounts.begin(), accounts.end(),
                                   [&](const TAccount& a) { return a.header.id == base.openAccount; });
    const auto seen = std::find_if(recomputed.begin(), recomputed.end(),
                                   [&](const TAccount& a) { return a.header.id == base.openAccount; });
    ASSERT_NE(open, accounts.end());
    ASSERT_NE(seen, recomputed.end());
    // Shows that the comparison means something: if the hidden entries did not change this
    // balance, figures left over from the administrator would look right.
    EXPECT_NE(open->balance, seen->balance) << "entries hidden from Bob lie in the account he sees";
}

// With the sum of distinct powers of two, a wrong total names the account that was wrongly counted
// or left out.
TEST_F(PlainUserBaseTest, BalancesOverEveryAccountLeaveOutOpeningBalancesHiddenFromHim) {
    // Opening balances of distinct powers of two tell which accounts were counted.
    const std::vector<std::pair<uint64_t, double>> openings = {{base.openAccount, 1 << 20},
                                                               {base.readOnlyAccount, 1 << 21},
                                                               {base.inReadOnlyGroup, 1 << 22},
                                                               {base.hiddenAccount, 1 << 23},
                                                               {base.inHiddenGroup, 1 << 24}};
    // The amounts are set directly in the stored accounts, before balances are first computed in
    // this test.
    for (const auto& [id, amount] : openings) {
        auto* account = static_cast<TAccount*>(db.FindEntry(id, kTableGeneral));
        ASSERT_NE(account, nullptr);
        account->initialBalance = amount;
    }
    const auto openingOnTheFirst = [&] {
        TDayBalances days;
        TBalancesRequest request;
        request.displayCurrency = &db.defaultCurrency;
        // A single day before the 5th, the date handed to the base, so that the balance consists
        // of opening balances alone.
        request.periodStart = request.periodEnd = ADate::FromYmd(2024, 0, 1);
        request.result = &days;
        db.ComputeBalances(request);
        // The result is keyed by day count; at() throws if the day was not computed, where
        // operator[] could quietly supply an empty one.
        return days.at(static_cast<int32_t>(request.periodStart.count)).balance;
    };
    // The administrator counts all five accounts, 31 * 2^20 = 32505856.
    EXPECT_EQ(openingOnTheFirst(), (1 << 20) + (1 << 21) + (1 << 22) + (1 << 23) + (1 << 24));
    ASSERT_TRUE(LogInPlainUser(db, base));
    // Bob loses 2^23 and 2^24, the hidden account and the one in a hidden group, leaving 7 * 2^20
    // = 7340032. Read-only accounts still count.
    EXPECT_EQ(openingOnTheFirst(), (1 << 20) + (1 << 21) + (1 << 22));
}

// The rates a user converts with are those he may see from the log-in on, not only after the
// next save rebuilt them: a rate hidden from him showed its value in his currency list and moved
// his totals until then.
TEST_F(PlainUserBaseTest, RatesAfterALogInAreThoseTheNewUserMaySee) {
    const auto addCurrency = [&](const char16_t* name) {
        auto currency = std::make_unique<TCurrency>();
        currency->name = name;
        return db.AddEntry(currency, NewEntryId());
    };
    const uint64_t home = db.defaultCurrency;
    const uint64_t dollar = addCurrency(u"Dollar");
    const uint64_t pound = addCurrency(u"Pound");
    // Stores how much one unit of the other currency is worth in the home currency, owned by the
    // administrator and hidden from others on request. The lambda returns nothing because
    // ASSERT_NE needs a void function.
    const auto addRate = [&](uint64_t other, double rate, uint8_t hidden) {
        auto entry = std::make_unique<TExRate>();
        entry->firstCurrencyId = other;
        entry->secondCurrencyId = home;
        entry->rate = rate;
        entry->SetAccess(0, hidden, 0);
        ASSERT_NE(db.AddEntry(entry, NewEntryId()), 0u);
    };
    // Powers of two, whose inverse is exact: the cache keeps each pair one way round.
    addRate(dollar, 2.0, 1);
    addRate(pound, 4.0, 0);
    // Fills the cache with both rates while the administrator is current, so the checks after the
    // log-in would find 2 for the dollar if the cache were not renewed.
    db.RebuildExRateCache(); // as the open does, before anyone logs in

    ASSERT_TRUE(LogInPlainUser(db, base));
    // A pair without a rate the user may see converts at 1.
    EXPECT_EQ(db.GetExRate(dollar, home), 1.0L) << "the hidden rate is none of his";
    EXPECT_EQ(db.GetExRate(pound, home), 4.0L);
    // Saving rebuilds the rates as well, so this step shows that log-in and save reach the same
    // result.
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(db.GetExRate(dollar, home), 1.0L) << "alike after the save";

    // Going back must bring the hidden rate back too; rates filtered for Bob may not stay behind
    // for the administrator.
    ASSERT_TRUE(db.SetCurrentUser(0));
    EXPECT_EQ(db.GetExRate(dollar, home), 2.0L);
    EXPECT_EQ(db.GetExRate(pound, home), 4.0L);
}

} // namespace
} // namespace tavix::testing
