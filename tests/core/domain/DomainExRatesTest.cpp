// The exchange-rate cache: both directions of a pair, the latest rate winning, and storing rates.
#include <limits>
#include <tuple>

#include "DomainFixture.h"

namespace tavix::testing {
namespace {

// Today is pinned to day 19889, the date SetExRate is expected to put on the entries it writes.
// StoreRate bypasses SetExRate, so a test can create what that method would not: duplicates,
// reversed pairs, zero rates and older dates. TearDown has to release the fixed day, or it would
// still hold for tests that run later in the same process.
class DomainExRatesTest : public ::testing::Test {
protected:
    void SetUp() override { SetFixedToday(ADate{19889}); }
    void TearDown() override { ReleaseFixedToday(); }

    // The pair is kept in the order given and the rate cache is left alone, so a caller that then
    // reads with GetExRate has to rebuild the cache first.
    uint64_t StoreRate(uint64_t first, uint64_t second, double rate, int32_t date) {
        auto entry = std::make_unique<TExRate>();
        entry->firstCurrencyId = first;
        entry->secondCurrencyId = second;
        entry->rate = rate;
        entry->date = ADate{date};
        return db.AddEntry(entry, NewEntryId());
    }
    std::vector<TExRate> Rates() {
        std::vector<TExRate> rates;
        db.GetExRates(rates, false);
        return rates;
    }

    TTavixDB db;
};

TEST(DomainOrderIdPairTest, PutsTheSmallerIdFirst) {
    TExRateHeader key;
    // The result tells whether the ids were swapped: 9, 5 gives true and the key 5, 9. The key is
    // written on a false result too.
    EXPECT_TRUE(OrderIdPair(key, 9, 5));
    EXPECT_EQ(key.first, 5u);
    EXPECT_EQ(key.second, 9u);
    EXPECT_FALSE(OrderIdPair(key, 5, 9));
    EXPECT_EQ(key.first, 5u);
    // Equal ids count as already in order, so nothing is swapped and both halves of the key become
    // 7.
    EXPECT_FALSE(OrderIdPair(key, 7, 7));
    EXPECT_EQ(key.second, 7u);
}

TEST_F(DomainExRatesTest, ReadsThePairInBothDirectionsAtItsLatestRate) {
    struct Case {
        const char* name;
        // Each tuple holds first currency, second currency, rate and date. The order matters where
        // dates tie, since the tuple added last is the one expected to win.
        std::vector<std::tuple<uint64_t, uint64_t, double, int32_t>> stored;
        long double fiveToNine;
        long double nineToFive;
    };
    // A rate stored for 9 to 5 serves 5 to 9 as its reciprocal: 4.0 reads as 1 / 4 = 0.25. In the
    // case stored either way, the reversed 0.25 of day 200 outdates the 2.0 of day 100, so 5 to 9
    // reads 1 / 0.25 = 4. Where a reciprocal would divide by zero, 1 is expected instead.
    const Case cases[] = {
        {"no rate", {}, 1.0L, 1.0L},
        {"one rate", {{5, 9, 2.0, 100}}, 2.0L, 0.5L},
        {"the reverse pair stored", {{9, 5, 4.0, 100}}, 0.25L, 4.0L},
        {"the later date wins, stored either way", {{5, 9, 2.0, 100}, {9, 5, 0.25, 200}}, 4.0L, 0.25L},
        {"the later date wins though added first", {{5, 9, 8.0, 300}, {5, 9, 2.0, 100}}, 8.0L, 0.125L},
        {"on one date the higher entry id wins", {{5, 9, 2.0, 100}, {5, 9, 3.0, 100}}, 3.0L, 1.0L / 3.0L},
        {"a zero rate stored reversed counts as 1", {{9, 5, 0.0, 100}}, 1.0L, 1.0L},
        {"a zero rate stored in order", {{5, 9, 0.0, 100}}, 0.0L, 1.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one data base, so the entries of the case before have to go first. The
        // rebuild further down then makes the cache match, also when the case stores nothing.
        db.Clear();
        for (const auto& [first, second, rate, date] : c.stored)
            StoreRate(first, second, rate, date);
        db.RebuildExRateCache();
        // GetExRate works in long double, while this comparison takes doubles and allows for
        // rounding, which a rate such as 1 / 3 needs.
        EXPECT_DOUBLE_EQ(static_cast<double>(db.GetExRate(5, 9)), static_cast<double>(c.fiveToNine));
        EXPECT_DOUBLE_EQ(static_cast<double>(db.GetExRate(9, 5)), static_cast<double>(c.nineToFive));
        // A currency against itself is exactly 1, whatever the case has stored.
        EXPECT_EQ(db.GetExRate(5, 5), 1.0L);
    }
}

TEST_F(DomainExRatesTest, TheCacheChangesOnlyWhenRebuilt) {
    StoreRate(5, 9, 2.0, 100);
    // The entry exists but the cache has not seen it, so the pair still reads 1 like one without a
    // rate.
    EXPECT_EQ(db.GetExRate(5, 9), 1.0L);
    db.RebuildExRateCache();
    EXPECT_EQ(db.GetExRate(5, 9), 2.0L);
}

TEST_F(DomainExRatesTest, SetExRateKeepsOneEntryPerPairInAscendingOrder) {
    // The pair is turned round to 5, 9 and the rate with it: 4.0 becomes 1 / 4 = 0.25. The reads
    // below need no rebuild, so SetExRate has to refresh the cache itself.
    ASSERT_TRUE(db.SetExRate(9, 5, 4.0));
    std::vector<TExRate> rates = Rates();
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].firstCurrencyId, 5u);
    EXPECT_EQ(rates[0].secondCurrencyId, 9u);
    EXPECT_EQ(rates[0].rate, 0.25);
    EXPECT_EQ(rates[0].date, ADate{19889});
    EXPECT_EQ(db.GetExRate(9, 5), 4.0L);
    EXPECT_EQ(db.GetExRate(5, 9), 0.25L);

    // Taken before the vector is filled again, to recognise the entry that has to survive.
    const uint64_t lowest = rates[0].header.id;
    // Two more entries of the same pair, one reversed, both dated before the fixed today. The next
    // SetExRate has to fold all three into one.
    StoreRate(9, 5, 3.0, 50);
    StoreRate(5, 9, 7.0, 60);
    StoreRate(5, 7, 7.0, 60); // another pair stays
    ASSERT_TRUE(db.SetExRate(5, 9, 0.5));
    rates = Rates();
    // One entry is left for 5, 9 and one for 5, 7. The survivor of the pair keeps the lowest id
    // and takes the new rate, so 9 to 5 reads 1 / 0.5 = 2.
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].header.id, lowest);
    EXPECT_EQ(rates[0].rate, 0.5);
    EXPECT_EQ(db.GetExRate(9, 5), 2.0L);
}

TEST_F(DomainExRatesTest, SetExRateRefusesUnusableInput) {
    // NaN needs its own case because it compares false with everything, so a test for rate <= 0
    // would let it pass. Infinity is positive, yet its reciprocal is 0.
    for (double rate :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(db.SetExRate(5, 9, rate));
    }
    // The rate is usable here; it is the pair of one currency with itself that is refused.
    EXPECT_FALSE(db.SetExRate(5, 5, 3.0));
    EXPECT_TRUE(Rates().empty());
}

TEST_F(DomainExRatesTest, ConvertsBetweenTheCurrenciesOfTwoAccounts) {
    // The accounts carry nothing but a currency id, and no currency entries 5 and 9 are added: the
    // conversion goes by the ids alone.
    auto account = [&](uint64_t currency) {
        auto entry = std::make_unique<TAccount>();
        entry->currencyId = currency;
        return db.AddEntry(entry, NewEntryId());
    };
    const uint64_t inFive = account(5);
    const uint64_t inNine = account(9);
    EXPECT_TRUE(db.SetExRate(5, 9, 2.0));
    EXPECT_EQ(db.GetAccountsExRate(inFive, inNine), 2.0L);
    EXPECT_EQ(db.GetAccountsExRate(inNine, inFive), 0.5L);
    EXPECT_EQ(db.GetAccountsExRate(inFive, 31337), 1.0L); // no account: currency 0, no rate
}

// A rate closed to the user is refused whole: neither rewritten nor joined by a second entry of
// his, which would outdate the one in force for everyone else.
TEST_F(DomainExRatesTest, ARateTheUserMayNotChangeIsReportedAsRefused) {
    struct Case {
        const char* name;
        uint8_t readOnly;
        uint8_t hidden;
        bool withOwnRate; // a rate of the pair he may change stands beside it
    };
    const Case cases[] = {
        {"read-only", 1, 0, false},
        {"hidden", 0, 1, false},
        {"hidden and read-only", 1, 1, false},
        {"hidden beside one of his", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own data base because the body switches the user and adds entries,
        // neither of which may reach the next case.
        TTavixDB fresh;
        auto entry = std::make_unique<TExRate>();
        entry->firstCurrencyId = 5;
        entry->secondCurrencyId = 9;
        entry->rate = 2.0;
        entry->date = ADate{100};
        // The owner is 77 while the calls below are made as user 78, so the flags apply to him.
        entry->SetAccess(c.readOnly, c.hidden, 77);
        ASSERT_NE(fresh.AddEntry(entry, NewEntryId()), 0u);
        if (c.withOwnRate) {
            // This entry is dated day 50, before the closed one of day 100, so it does not set the
            // rate in force. Reversed, it would read 1 / 0.25 = 4 for 5 to 9, which keeps it
            // distinct from the 2.0 expected at the end.
            auto own = std::make_unique<TExRate>();
            own->firstCurrencyId = 9;
            own->secondCurrencyId = 5;
            own->rate = 0.25;
            own->date = ADate{50};
            ASSERT_NE(fresh.AddEntry(own, NewEntryId()), 0u);
        }
        fresh.RebuildExRateCache();
        fresh.currentUser = 78;
        // Kept as read, not compared with a number: what counts is that the refused calls below
        // leave it as it was.
        const long double seen = fresh.GetExRate(5, 9);
        // Both directions are asked because they are one pair, and MaySetExRate has to give the
        // same answer as SetExRate.
        EXPECT_FALSE(fresh.MaySetExRate(5, 9));
        EXPECT_FALSE(fresh.MaySetExRate(9, 5));
        EXPECT_FALSE(fresh.SetExRate(5, 9, 3.0));
        EXPECT_FALSE(fresh.SetExRate(9, 5, 3.0));
        EXPECT_EQ(fresh.GetExRate(5, 9), seen);

        // User 0 gets the hidden entry too, so the count covers it. The rebuild makes the rate
        // come from the stored entries and not from a cache filled earlier.
        fresh.currentUser = 0;
        fresh.RebuildExRateCache();
        std::vector<TExRate> rates;
        fresh.GetExRates(rates, false);
        EXPECT_EQ(rates.size(), c.withOwnRate ? 2u : 1u) << "no entry of his was added";
        EXPECT_EQ(fresh.GetExRate(5, 9), 2.0L) << "the rate in force for the others stays";
    }
}

// What the rate window asks before it lets the user type a rate: the pairs SetExRate stores.
TEST_F(DomainExRatesTest, APairOpenToTheUserMayBeSet) {
    auto entry = std::make_unique<TExRate>();
    entry->firstCurrencyId = 5;
    entry->secondCurrencyId = 9;
    entry->rate = 2.0;
    // Another user owns the entry, but with neither flag set that alone does not close the pair.
    entry->SetAccess(0, 0, 77);
    ASSERT_NE(db.AddEntry(entry, NewEntryId()), 0u);
    db.currentUser = 78;
    EXPECT_TRUE(db.MaySetExRate(9, 5)) << "another's rate open to all";
    EXPECT_TRUE(db.MaySetExRate(5, 11)) << "a pair without a rate";
    EXPECT_FALSE(db.MaySetExRate(5, 5));
    EXPECT_TRUE(db.SetExRate(9, 5, 0.25));
}

} // namespace
} // namespace tavix::testing
