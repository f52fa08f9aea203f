// The domain data base as an object: the entry factory, a new data base's defaults, and what
// clearing it forgets.
#include <typeindex>

#include "DomainFixture.h"

namespace tavix::testing {
namespace {

// Codes 100 to 111 and 200 to 203 each have to give their own class. The factory fills in the type
// code but leaves the id 0; an entry gets its id when it is added.
TEST(DomainFactoryTest, MakesAnEmptyEntryOfEveryKind) {
    struct Case {
        int32_t code;
        std::type_index kind;
    };
    const Case cases[] = {
        {100, typeid(TCurrency)},     {101, typeid(TAccount)},
        {102, typeid(TAccGroup)},     {103, typeid(TCategory)},
        {104, typeid(TExRate)},       {105, typeid(TBudget)},
        {106, typeid(TBudgetFilter)}, {107, typeid(TLoan)},
        {108, typeid(TEvent)},        {109, typeid(TTag)},
        {110, typeid(TUser)},         {111, typeid(TSortOrder)},
        {200, typeid(TTransaction)},  {201, typeid(TScheduledTransaction)},
        {202, typeid(TSplit)},        {203, typeid(TScheduledEvent)},
    };
    TTavixDB db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<TBaseEntry> entry = db.CreateEntry(c.code);
        ASSERT_NE(entry, nullptr);
        // Applied to a reference to a polymorphic object, typeid gives the class actually made;
        // applied to the pointer it would give the pointer's type.
        const TBaseEntry& made = *entry;
        EXPECT_EQ(std::type_index(typeid(made)), c.kind);
        EXPECT_EQ(entry->header.typeCode, c.code);
        EXPECT_EQ(entry->header.id, 0u);
    }
}

TEST(DomainFactoryTest, GivesNothingForCodesOfNoKind) {
    TTavixDB db;
    // 99, 112, 199 and 204 lie directly beside the two ranges of valid codes, where a wrong bound
    // would show.
    for (int32_t code : {0, 1, 10, 99, 112, 199, 204, -1, 100000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(db.CreateEntry(code), nullptr);
    }
}

TEST(DomainFactoryTest, NewDataBaseStartsWithoutDefaultsOnToday) {
    // The day has to be fixed before the data base is constructed, since the new object takes both
    // ends of its period from it.
    SetFixedToday(ADate{19000});
    TTavixDB db;
    EXPECT_EQ(db.defaultCurrency, 0u);
    EXPECT_EQ(db.defaultAccount, 0u);
    EXPECT_EQ(db.periodStart, ADate{19000});
    EXPECT_EQ(db.periodEnd, ADate{19000});
    ReleaseFixedToday();
}

class DomainCachesTest : public DomainFixture {};

// The record reader builds every entry through the factory: a whole body written comes back whole.
TEST_F(DomainCachesTest, AWrittenBodyLoadsBackThroughTheFactory) {
    TTransaction transaction = Expense(0, cash, 5);
    transaction.description = u"Bread";
    transaction.tags = {work};
    const uint64_t id = Add(transaction);
    // The sort order and the scheduled event bring in further kinds of entry, so the counts
    // compared below cover more than transactions.
    db.SetSortOrder(food, 2, false);
    EXPECT_NE(db.AddScheduledEvent(TScheduledEvent()), 0u);

    OutputStream out;
    ASSERT_TRUE(out.CreateInMemory());
    ASSERT_TRUE(db.WriteRecords(out));
    // The cast relies on CreateInMemory having made the stream a TMemoryStream.
    TMemoryStream bytes(static_cast<TMemoryStream*>(out.GetStream())->Bytes());
    InputStream in;
    ASSERT_TRUE(in.Attach(bytes));
    TTavixDB loaded;
    ASSERT_TRUE(loaded.ReadRecords(in, true));

    for (int table = 0; table < kTableCount; ++table) {
        SCOPED_TRACE(table);
        EXPECT_EQ(loaded.EntryCount(table), db.EntryCount(table));
    }
    // A copy is taken because the stored entry is const and GetStrings fills in texts. They are
    // asked of the loaded data base, so the description cannot come from the one that was written.
    TTransaction back = static_cast<const TTransaction&>(*loaded.FindEntry(id, kTableTransactions));
    back.GetStrings(loaded);
    EXPECT_EQ(back.description, u"Bread");
    EXPECT_EQ(back.tags, std::vector<uint64_t>{work});
}

// Sums of one data base must not be shown as another's after the object is cleared and reused.
TEST_F(DomainCachesTest, ClearingForgetsTheBalancesOfTheOldDataBase) {
    // With the initial 100 of the cash account this makes 150, which the query gives the object a
    // chance to remember. The next account under the same id starts at 7 and has no transactions,
    // so any other balance would be left over.
    Add(Income(-1, cash, 50));
    std::vector<TAccount> accounts;
    db.QueryAccounts(accounts, 1, true, Day(0));

    db.Clear();
    auto account = std::make_unique<TAccount>();
    account->initialBalance = 7;
    EXPECT_NE(db.AddEntry(account, cash), 0u); // the same id in the next data base
    db.QueryAccounts(accounts, 1, false, Day(0));
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].balance, 7);
}

TEST_F(DomainCachesTest, ClearBalanceCacheMakesTheNextQueryRecompute) {
    Add(Income(-1, cash, 10));
    std::vector<TAccount> accounts;
    db.QueryAccounts(accounts, 1, true, Day(0));
    // ScriptedDB adds one limit for each walk over the scheduled transactions, so the length of
    // the list counts recomputations. One more after the clearing shows that the second query did
    // not answer from the cache.
    const size_t walks = db.transactionLimits.size();
    db.ClearBalanceCache();
    db.QueryAccounts(accounts, 1, false, Day(0));
    EXPECT_EQ(db.transactionLimits.size(), walks + 1);
    ASSERT_FALSE(accounts.empty());
    // The initial 100 plus yesterday's income of 10.
    EXPECT_EQ(accounts[0].balance, 110);
}

} // namespace
} // namespace tavix::testing
