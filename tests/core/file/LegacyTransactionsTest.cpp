// Old transactions and scheduled transactions: the entries, the tag links and the splits that come
// of them, their amounts, states and recurrences, and the order in which they are written.
#include "LegacyTransactionFixtures.h"

namespace tavix::testing {
namespace {

// Shared ground for tests that build their own small files. The converted bytes stay in a member
// beside the loaded data base, because the order of the records can be checked only in the bytes.
class LegacyTransactionsTest : public LegacyKindsTest {
protected:
    // The old records converted in memory and read back as they were written.
    void Convert(const LegacyFileBuilder& builder, TTavixDB& db) {
        // A conversion that yields no value is turned into empty bytes, so the check below reports
        // it before anything is loaded.
        converted = ConvertInMemory(builder.Build()).value_or(Bytes{});
        ASSERT_FALSE(converted.empty());
        LoadConverted(converted, db);
    }

    Bytes converted;
};

// Runs every Add function of the fixtures against its Expect function, each group in a file of its
// own, so that a failure points at one group of kinds.
TEST_F(LegacyTransactionsTest, EachKindConvertsAndOpens) {
    ExpectEachKindConvertsAndOpens({
        {"transactions 212", AddTransactions88, ExpectTransactions88},
        {"transactions 215 and 217", WithCurrencies<AddTransactions136>, ExpectTransactions136},
        {"scheduled transactions 213 and 216",
         [](LegacyFileBuilder& b) {
             // Schedule 4000 has a second amount in old currency 202, which converts to kEuroId
             // only with the currencies present.
             AddCurrencies(b);
             AddTransactions88(b); // the texts they share
             // Brings text 74, the attached file of schedule 4000.
             AddTransactions136(b);
             AddSchedules(b);
         },
         ExpectSchedules},
    });
}

// Reconciled outranks cleared in kinds 212 and 215, so bytes 1 and 1 give reconciled. Kind 217 has
// the same bytes set and must stay uncleared in all four cases.
TEST_F(LegacyTransactionsTest, StatusComesFromTheClearedAndReconciledBytes) {
    struct Case {
        uint8_t cleared;    // o+48
        uint8_t reconciled; // o+50
        uint8_t status;
    };
    const Case cases[] = {{0, 0, kTransactionUncleared},
                          {1, 0, kTransactionCleared},
                          {0, 1, kTransactionReconciled},
                          {1, 1, kTransactionReconciled}};
    LegacyFileBuilder builder;
    // Each case takes one id in three ranges: case 2 is 2002 in kind 212, 2102 in kind 215 and
    // 2202 in kind 217. The checking loop below counts the same way, so both must step alike.
    uint32_t id = 2000;
    for (const Case& c : cases) {
        builder.Record(212, id, OldTransaction88(0, 400, 0, 1, 0).U8(48, c.cleared).U8(50, c.reconciled));
        builder.Record(215, id + 100,
                       OldTransaction136(0, 400, 0, 1, 0).U8(48, c.cleared).U8(50, c.reconciled));
        builder.Record(217, id + 200,
                       OldTransaction136(0, 400, 0, 1, 0).U8(48, c.cleared).U8(50, c.reconciled));
        ++id;
    }
    TTavixDB db;
    Convert(builder, db);
    id = 2000;
    for (const Case& c : cases) {
        // The casts make the bytes print as digits; a uint8_t would be printed as a character.
        SCOPED_TRACE(::testing::Message() << int(c.cleared) << int(c.reconciled));
        EXPECT_EQ(Stored<TTransaction>(db, EntryIdOf(id))->status, c.status);
        EXPECT_EQ(Stored<TTransaction>(db, EntryIdOf(id + 100))->status, c.status);
        EXPECT_EQ(Stored<TTransaction>(db, EntryIdOf(id + 200))->status, kTransactionUncleared);
        ++id;
    }
}

// Two rules meet in one field: a second amount is the flagged rate times the amount that moved,
// and a loan puts the amount of its own side there instead.
TEST_F(LegacyTransactionsTest, SecondAmountAndLoanSide) {
    struct Case {
        const char* name;
        uint32_t from, to, loan;
        uint8_t secondFlag;
        double rate;
        double oldOut, oldIn;
        double out, in, second;
        uint64_t secondCurrency;
    };
    // In the names, 88 and 96 are the amounts the builder writes at body offsets 24 and 32. In the
    // last case the rate first gives 30 * 0.9 = 27, then the loan side replaces it with 40, while
    // the currency stays the euro.
    const Case cases[] = {
        {"expense in euros", 400, 0, 0, 1, 0.9, 100, 0, 100, 0, 90, kEuroId},
        {"income in euros: the rate applies to the amount entering", 0, 401, 0, 1, 2.0, 0, 50, 0, 50, 100,
         kEuroId},
        {"no second amount without the flag", 400, 0, 0, 0, 0.9, 100, 0, 100, 0, 0, 0},
        {"loan, only the target: the amount at 88 moves", 0, 401, 800, 0, 0, 30, 40, 0, 40, 30, 0},
        {"loan, with the source: the amount at 96 moves", 400, 401, 800, 0, 0, 30, 40, 30, 0, 40, 0},
        {"loan after a second amount: the loan side wins", 400, 0, 800, 1, 0.9, 30, 40, 30, 0, 40, kEuroId},
    };
    LegacyFileBuilder builder;
    // Without the currencies the 202 written into every record would have nothing to refer to;
    // only the flag at 92 decides whether it is used.
    AddCurrencies(builder);
    uint32_t id = 2100;
    for (const Case& c : cases)
        builder.Record(215, id++,
                       OldTransaction136(0, c.from, c.to, c.oldOut, c.oldIn)
                           .U32(88, c.loan)
                           .U8(92, c.secondFlag)
                           .U32(96, 202)
                           .F64(104, c.rate));
    TTavixDB db;
    Convert(builder, db);
    id = 2100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* t = Stored<TTransaction>(db, EntryIdOf(id++));
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->amountOut, c.out);
        EXPECT_DOUBLE_EQ(t->amountIn, c.in);
        EXPECT_DOUBLE_EQ(t->secondAmount, c.second);
        EXPECT_EQ(t->secondCurrency, c.secondCurrency);
        // An absent loan must stay a plain 0 and not be run through EntryIdOf.
        EXPECT_EQ(t->loanId, c.loan ? EntryIdOf(c.loan) : 0u);
    }
}

// Pins the order of the written records: a transaction, then its tag link, then its split if this
// is the first mention of it. Tag links draw ids from one counter that runs on across all kinds.
TEST_F(LegacyTransactionsTest, RecordsFollowTheirTransactionAndSplitsAreWrittenOnce) {
    LegacyFileBuilder builder;
    builder.Record(212, 2000, OldTransaction88(0, 400, 0, 1, 0).U32(16, 3000).U32(60, 950));
    builder.Record(212, 2001, OldTransaction88(0, 400, 0, 2, 0).U32(16, 3000).U32(60, 951));
    // Kind 215 names a split that kind 212 already caused to be written, so the memory of written
    // splits has to span both kinds.
    builder.Record(215, 2002, OldTransaction136(0, 400, 0, 3, 0).U32(16, 3000));
    builder.Record(212, 2003, OldTransaction88(0, 400, 0, 4, 0)); // no tag: no link, the counter stays
    builder.Record(217, 2004, OldTransaction136(0, 400, 0, 5, 0).U32(16, 3001).U32(60, 952));
    // Here 132 is the tag and 88 the split, 72 beyond their places in a plain transaction; the
    // next record has them 64 beyond, at 124 and 80.
    builder.Record(216, 4000, OldSchedule(216, 2, 0, 0).U32(132, 953).U32(88, 3002));
    builder.Record(213, 4001, OldSchedule(213, 2, 0, 0).U32(124, 954).U32(80, 3003));
    TTavixDB db;
    Convert(builder, db);
    // Seven records with five tags and one split worth writing give thirteen entries, and the tag
    // ids end at kFirstTagId + 4.
    const std::vector<std::pair<int32_t, uint64_t>> expected = {
        {kTypeTransaction, EntryIdOf(2000)},
        {kTypeTag, kFirstTagId},
        {kTypeSplit, EntryIdOf(3000)},
        {kTypeTransaction, EntryIdOf(2001)},
        {kTypeTag, kFirstTagId + 1},
        {kTypeTransaction, EntryIdOf(2002)},
        {kTypeTransaction, EntryIdOf(2003)},
        {kTypeTransaction, EntryIdOf(2004)},
        {kTypeTag, kFirstTagId + 2}, // kind 217 writes no split
        {kTypeScheduledTransaction, EntryIdOf(4000)},
        {kTypeTag, kFirstTagId + 3}, // nor do schedules
        {kTypeScheduledTransaction, EntryIdOf(4001)},
        {kTypeTag, kFirstTagId + 4},
    };
    // Read from the converted bytes, since looking entries up by id in the data base says nothing
    // about their order in the file.
    EXPECT_EQ(RecordOrder(converted), expected);
    EXPECT_EQ(TagsOf(db, EntryIdOf(2001)), std::vector<uint64_t>{EntryIdOf(951)});
    EXPECT_EQ(TagsOf(db, EntryIdOf(4001)), std::vector<uint64_t>{EntryIdOf(954)});
    EXPECT_TRUE(TagsOf(db, EntryIdOf(2003)).empty());
}

// Old rule 3 becomes weekly and old rule 2 every N days. The two records also show how differently
// the layouts treat the month at 58.
TEST_F(LegacyTransactionsTest, WeeklyAndDailyRulesCarryTheirFields) {
    LegacyFileBuilder builder;
    builder.Record(216, 4000,
                   OldSchedule(216, 3, DateTimeOf(2030, 5, 6), DateTimeOf(2030, 9, 1))
                       .U8(32, 0)
                       .U16(48, 0)
                       .U8(51, 1)
                       .U8(55, 1)
                       .U8(57, 1)
                       .U8(58, 4));
    // The 10 at 48 is the number of days between repetitions, and 11 at 58 is December.
    builder.Record(213, 4001, OldSchedule(213, 2, DateTimeOf(2030, 5, 6), 0).U16(48, 10).U8(58, 11));
    TTavixDB db;
    Convert(builder, db);
    const TRecurrence& weekly = Stored<TScheduledTransaction>(db, EntryIdOf(4000))->recurrence;
    EXPECT_EQ(weekly.kind, TRecurrence::kWeekly);
    // Bytes 51 and 55 are the second and sixth of the seven flags that start at 50.
    EXPECT_EQ(std::vector<uint8_t>(weekly.weekdays, weekly.weekdays + 7),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(weekly.weekParity, 1);
    EXPECT_EQ(MonthFlags(weekly), std::vector<uint8_t>(12, 0))
        << "the long layout's own month flags, all clear";
    EXPECT_EQ(weekly.hasEnd, 0);
    // The end date is kept although the byte at 32 is clear; only hasEnd tells whether it applies.
    EXPECT_EQ(weekly.endDate, Day(2030, 9, 1));
    const TRecurrence& daily = Stored<TScheduledTransaction>(db, EntryIdOf(4001))->recurrence;
    EXPECT_EQ(daily.kind, TRecurrence::kEveryNDays);
    EXPECT_EQ(daily.number, 10);
    // The short layout flags its named month even for a daily rule, whereas the weekly record
    // above ignores the 4 it has at 58.
    EXPECT_EQ(MonthFlags(daily), OnlyMonth(11));
    EXPECT_EQ(daily.startDate, Day(2030, 5, 6));
}

} // namespace
} // namespace tavix::testing
