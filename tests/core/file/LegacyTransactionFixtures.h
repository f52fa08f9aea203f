/*
 * Writes old-format transaction records field by field at fixed body offsets and states which
 * entries the conversion must make of them. An Add function puts records and their texts into a
 * LegacyFileBuilder, and the Expect function of the same name reads the converted data base, so
 * the two must change together. The schedules borrow texts 71 to 74 from the two transaction sets,
 * and old currency 202 must come from AddCurrencies, so those have to be in the same file.
 * EveryKindFile and ExpectEveryKind chain these pairs with the ones for the other kinds.
 */
#pragma once
// Old transactions (kinds 212, 215, 217) and scheduled transactions (213, 216), each with what it
// must become: the transaction, its tag link and its split. Ids as in LegacyFixtures.h; 202 is the
// old euro, 400 and 401 accounts, 800 a loan, 950 a tag, 3000 and 3200 old splits.
#include "LegacyFixtures.h"

namespace tavix::testing {

// ---- Transactions, 88-byte layout (kind 212) ----
inline LegacyBody OldTransaction88(double date, uint32_t from, uint32_t to, double out, double in) {
    // The fixtures count on untouched bytes reading as zero: record 2000 writes nothing at 16 and
    // is expected to have no split.
    LegacyBody body(88);
    // The amounts are at 24 and 32, and 40 is the quantity, 1 unless the caller writes it again,
    // as record 2000 does with 2.0.
    body.F64(0, date).U32(8, from).U32(12, to).F64(24, out).F64(32, in).F64(40, 1.0);
    return body;
}
// Texts 71, 72 and 73 are also named by the records of AddSchedules; renumbering them here breaks
// the schedules' expectations.
inline void AddTransactions88(LegacyFileBuilder& b) {
    b.AnsiText(70, "Groceries run").AnsiText(71, "Weekly").AnsiText(72, "Receipt 7").AnsiText(73, "Shop");
    // The body offsets are 48 cleared, 52 family member, 56 category, 60 tag, 64 description, 68
    // comment, 76 and 80 the two custom texts, 84 favourite. The 0.3 in the date is a time of day,
    // there to show that only the day is kept.
    b.Record(212, 2000,
             OldTransaction88(DateTimeOf(2015, 4, 3, 0.3), 400, 0, 12.5, 0)
                 .F64(40, 2.0)
                 .U8(48, 1)
                 .U32(52, 900)
                 .U32(56, 100)
                 .U32(60, 950)
                 .U32(64, 70)
                 .U32(68, 71)
                 .U32(76, 72)
                 .U32(80, 73)
                 .U8(84, 1));
    // A part of an old split whose money enters an account: the split takes that account.
    b.Record(212, 2010, OldTransaction88(DateTimeOf(2015, 5, 1), 0, 401, 0, 8).U32(16, 3200).U8(48, 1));
}
// No record 3200 is written by AddTransactions88, so the split checked at the end can come only
// from the reference at offset 16 of transaction 2010.
inline void ExpectTransactions88(const TTavixDB& db) {
    const auto* t = Stored<TTransaction>(db, EntryIdOf(2000));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sourceAccount, EntryIdOf(400));
    EXPECT_EQ(t->targetAccount, 0u);
    EXPECT_EQ(t->splitId, 0u);
    EXPECT_EQ(t->loanId, 0u);
    EXPECT_EQ(TextOf(db, t->descriptionId), u"Groceries run");
    EXPECT_EQ(TextOf(db, t->commentId), u"Weekly");
    EXPECT_EQ(TextOf(db, t->customText1Id), u"Receipt 7");
    EXPECT_EQ(TextOf(db, t->customText2Id), u"Shop");
    // The 136-byte kinds keep the loan, second currency, rate and attached file at 88 and beyond,
    // past the end of this body, so these fields must come out as zero.
    EXPECT_EQ(t->secondCurrency, 0u);
    EXPECT_EQ(t->attachedFilesId, 0u);
    EXPECT_EQ(t->date, Day(2015, 4, 3));
    EXPECT_EQ(t->amountOut, 12.5);
    EXPECT_EQ(t->amountIn, 0.0);
    EXPECT_EQ(t->quantity, 2.0);
    EXPECT_EQ(t->status, kTransactionCleared);
    EXPECT_EQ(t->favourite, 1);
    EXPECT_EQ(t->secondAmount, 0.0);
    EXPECT_EQ(t->tax, 0.0);
    EXPECT_EQ(t->category, EntryIdOf(100));
    EXPECT_EQ(t->familyMember, EntryIdOf(900));
    EXPECT_EQ(t->payee, 0u);
    EXPECT_EQ(t->project, 0u);
    // The tag is no field of the converted transaction: it becomes a link entry of its own, which
    // TagsOf looks up by the transaction's id.
    EXPECT_EQ(TagsOf(db, EntryIdOf(2000)), std::vector<uint64_t>{EntryIdOf(950)});

    const auto* part = Stored<TTransaction>(db, EntryIdOf(2010));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->splitId, EntryIdOf(3200));
    const auto* split = Stored<TSplit>(db, EntryIdOf(3200));
    ASSERT_NE(split, nullptr);
    // The part has no source account (0), so the split falls back on its target, 401.
    EXPECT_EQ(split->account, EntryIdOf(401));
    EXPECT_EQ(split->date, Day(2015, 5, 1));
    EXPECT_EQ(split->status, kTransactionCleared);
}

// ---- Transactions, 136-byte layouts (kinds 215 and 217) ----
inline LegacyBody OldTransaction136(double date, uint32_t from, uint32_t to, double out, double in) {
    LegacyBody body(136);
    // The offsets up to 40 are those of the 88-byte layout, which lets both kinds share one set of
    // expectations about dates, accounts and amounts.
    body.F64(0, date).U32(8, from).U32(12, to).F64(24, out).F64(32, in).F64(40, 1.0);
    return body;
}
// Needs AddCurrencies in the same file, because record 2100 names old currency 202 and must end up
// with kEuroId. Text 74 is used again by schedule 4000.
inline void AddTransactions136(LegacyFileBuilder& b) {
    b.AnsiText(74, "scan.pdf");
    // An expense of 100 with a second amount in euros at 0.9.
    b.Record(215, 2100,
             OldTransaction136(DateTimeOf(2016, 3, 3), 400, 0, 100.0, 0)
                 .U8(50, 1)
                 .U8(92, 1)
                 .U32(96, 202)
                 .F64(104, 0.9)
                 .U32(132, 74));
    // Three parts of one old split: the first gives the split its date, account and status.
    b.Record(215, 2200, OldTransaction136(DateTimeOf(2016, 1, 5), 400, 0, 10, 0).U32(16, 3000).U8(50, 1));
    // Another account, a later date and no status byte: if a later part overwrote the split, the
    // checks on split 3000 would show it.
    b.Record(215, 2201, OldTransaction136(DateTimeOf(2016, 2, 1), 401, 0, 20, 0).U32(16, 3000));
    // Only cleared and with money entering 401, so this part too differs from the first in
    // everything the split takes over.
    b.Record(215, 2202, OldTransaction136(DateTimeOf(2016, 2, 2), 0, 401, 0, 30).U32(16, 3000).U8(48, 1));
    // No split in this layout, and no status: every such transaction is uncleared.
    b.Record(217, 2300,
             OldTransaction136(DateTimeOf(2017, 1, 1), 400, 0, 5, 0)
                 .U32(16, 3100)
                 .U8(48, 1)
                 .U8(50, 1)
                 .U32(60, 950)
                 .U32(88, 800)
                 .U32(132, 74));
}
inline void ExpectTransactions136(const TTavixDB& db) {
    const auto* euro = Stored<TTransaction>(db, EntryIdOf(2100));
    ASSERT_NE(euro, nullptr);
    EXPECT_EQ(euro->secondCurrency, kEuroId);
    // The flag at 92 switches the second amount on and the rate at 104 gives 100 * 0.9 = 90. The
    // comparison allows for the rounding of 0.9.
    EXPECT_DOUBLE_EQ(euro->secondAmount, 90.0);
    EXPECT_EQ(euro->amountOut, 100.0);
    EXPECT_EQ(euro->status, kTransactionReconciled);
    EXPECT_EQ(TextOf(db, euro->attachedFilesId), u"scan.pdf");
    EXPECT_TRUE(TagsOf(db, EntryIdOf(2100)).empty());

    // The parts keep their link to the split even where their own account or date differs from the
    // split's.
    for (uint32_t id : {2200u, 2201u, 2202u}) {
        const auto* part = Stored<TTransaction>(db, EntryIdOf(id));
        ASSERT_NE(part, nullptr) << id;
        EXPECT_EQ(part->splitId, EntryIdOf(3000)) << id;
    }
    // Date, account and status are all those of record 2200, the first part in the file: 5 January
    // rather than February, 400 rather than 401, reconciled rather than cleared.
    const auto* split = Stored<TSplit>(db, EntryIdOf(3000));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->date, Day(2016, 1, 5));
    EXPECT_EQ(split->account, EntryIdOf(400));
    EXPECT_EQ(split->status, kTransactionReconciled);
    EXPECT_EQ(split->descriptionId, 0u);
    EXPECT_EQ(split->favourite, 0);

    const auto* plain = Stored<TTransaction>(db, EntryIdOf(2300));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->splitId, 0u);
    // Record 2300 sets both status bytes, 48 and 50, so this fails if kind 217 is read with the
    // status rule of kind 215.
    EXPECT_EQ(plain->status, kTransactionUncleared);
    EXPECT_EQ(plain->loanId, EntryIdOf(800));
    EXPECT_EQ(plain->amountOut, 5.0);
    EXPECT_EQ(plain->amountIn, 0.0);
    EXPECT_EQ(plain->secondAmount, 0.0) << "a loan payment's loan side: the amount entering, here 0";
    EXPECT_EQ(TagsOf(db, EntryIdOf(2300)), std::vector<uint64_t>{EntryIdOf(950)});
    // The 3100 at offset 16 must be ignored altogether: no link in the transaction, as checked
    // above, and no split entry either.
    EXPECT_EQ(Stored<TSplit>(db, EntryIdOf(3100)), nullptr);
}

// ---- Scheduled transactions: kinds 216 (208 bytes) and 213 (152 bytes) ----
// The recurrence part; the transaction part follows at 72 (kind 216) or 64 (kind 213).
inline LegacyBody OldSchedule(uint8_t kind, uint8_t oldRule, double start, double end) {
    // The kind only chooses the body length here; the caller must pass the same kind to Record and
    // use that kind's offsets.
    LegacyBody body(kind == 216 ? 208 : 152);
    // An end of 0 stands for no end date. In the long layout the byte at 32 says whether the end
    // counts.
    body.U8(0, oldRule).F64(8, start).F64(16, end);
    return body;
}
// Offsets in the transaction part are those of the plain layouts plus 72 or 64: the source account
// at 8 is at 80 in kind 216 and at 72 in kind 213, the tag at 60 is at 132 and 124. In the
// recurrence part 48 is the number, 50 to 56 the weekdays, 57 the week parity, 58 a month counted
// from 0, and 59 to 70 the long layout's month flags.
inline void AddSchedules(LegacyFileBuilder& b) {
    b.AnsiText(75, "Insurance").AnsiText(76, "Rent");
    // Yearly in March (old rule 5), with a second amount at 2.0 and a tag.
    b.Record(216, 4000,
             OldSchedule(216, 5, DateTimeOf(2030, 1, 1, 0.5), DateTimeOf(2031, 1, 1))
                 .U8(32, 1)
                 .U8(33, 0)
                 .U16(48, 15)
                 .U8(50, 1)
                 .U8(52, 1)
                 .U8(54, 1)
                 .U8(57, 2)
                 .U8(58, 2)
                 .U8(59, 1)
                 .U8(70, 1)
                 .U32(80, 400)
                 .F64(96, 42.0)
                 .F64(112, 1.0)
                 .U32(124, 900)
                 .U32(128, 100)
                 .U32(132, 950)
                 .U32(136, 75)
                 .U32(140, 71)
                 .U32(148, 72)
                 .U32(152, 73)
                 .U8(156, 1)
                 .U8(164, 1)
                 .U32(168, 202)
                 .F64(176, 2.0)
                 .U32(204, 74));
    // Monthly with its own month flags, uncleared.
    b.Record(216, 4001,
             OldSchedule(216, 4, DateTimeOf(2030, 2, 1), DateTimeOf(2030, 12, 31))
                 .U8(33, 1)
                 .U16(48, 32)
                 .U8(58, 7)
                 .U8(59, 1)
                 .U8(62, 1)
                 .U32(84, 401)
                 .F64(96, 6.0)
                 .F64(104, 7.5)
                 .U32(160, 800));
    // The short layout: the month named at 58 is the only one flagged, whatever the rule.
    b.Record(213, 4100,
             OldSchedule(213, 4, DateTimeOf(2030, 3, 1), DateTimeOf(2030, 3, 1))
                 .U16(48, 3)
                 .U8(58, 0)
                 .U32(72, 400)
                 .U32(76, 401)
                 .F64(88, 11.0)
                 .F64(96, 11.0)
                 .F64(104, 1.0)
                 .U32(116, 900)
                 .U32(120, 100)
                 .U32(124, 950)
                 .U32(128, 76)
                 .U32(132, 71)
                 .U32(140, 72)
                 .U32(144, 73)
                 .U8(148, 1));
    // Old rule 1 had no repetition.
    b.Record(213, 4101, OldSchedule(213, 1, DateTimeOf(2030, 4, 1), 0).U8(58, 0xFF));
}
// Copies the twelve flags into a vector so that a test compares them all at once and a failure
// prints them. The two pointers select the range constructor, not a list of two elements.
inline std::vector<uint8_t> MonthFlags(const TRecurrence& r) {
    return {r.months, r.months + 12};
}
// Months count from 0, so 2 is March. A negative month gives twelve clear flags; a month above 11
// would write past the vector.
inline std::vector<uint8_t> OnlyMonth(int month) {
    // Round brackets matter: braces would make a vector of the two elements 12 and 0.
    std::vector<uint8_t> flags(12, 0);
    if (month >= 0) flags[static_cast<size_t>(month)] = 1;
    return flags;
}
// Relies on the texts of both transaction sets as well as those of AddSchedules, since the
// schedules name texts 71 to 74.
inline void ExpectSchedules(const TTavixDB& db) {
    const auto* yearly = Stored<TScheduledTransaction>(db, EntryIdOf(4000));
    ASSERT_NE(yearly, nullptr);
    const TRecurrence& r = yearly->recurrence;
    // There is no yearly kind to convert to: old rule 5 becomes a monthly recurrence with a single
    // month flagged.
    EXPECT_EQ(r.kind, TRecurrence::kMonthly);
    EXPECT_EQ(r.startDate, Day(2030, 1, 1));
    EXPECT_EQ(r.endDate, Day(2031, 1, 1));
    EXPECT_EQ(r.hasEnd, 1);
    EXPECT_EQ(r.number, 15);
    // Bytes 50, 52 and 54 are set, giving days 0, 2 and 4. They are carried over even though a
    // monthly rule is not about weekdays.
    EXPECT_EQ(std::vector<uint8_t>(r.weekdays, r.weekdays + 7), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(r.weekParity, 2);
    // The record also sets flags 59 and 70, January and December; a yearly rule must pass over
    // them and use the month at 58.
    EXPECT_EQ(MonthFlags(r), OnlyMonth(2)) << "yearly in March";
    EXPECT_EQ(r.isVirtual, 0);
    EXPECT_EQ(yearly->sourceAccount, EntryIdOf(400));
    EXPECT_EQ(yearly->targetAccount, 0u);
    EXPECT_EQ(yearly->splitId, 0u);
    EXPECT_EQ(yearly->loanId, 0u);
    EXPECT_EQ(TextOf(db, yearly->descriptionId), u"Insurance");
    EXPECT_EQ(TextOf(db, yearly->commentId), u"Weekly");
    EXPECT_EQ(TextOf(db, yearly->customText1Id), u"Receipt 7");
    EXPECT_EQ(TextOf(db, yearly->customText2Id), u"Shop");
    EXPECT_EQ(TextOf(db, yearly->attachedFilesId), u"scan.pdf");
    EXPECT_EQ(yearly->secondCurrency, kEuroId);
    EXPECT_DOUBLE_EQ(yearly->secondAmount, 84.0);
    // The start date belongs to the recurrence and must not leak into the transaction's own date,
    // which the record leaves unset.
    EXPECT_EQ(yearly->date, ADate{0});
    EXPECT_EQ(yearly->amountOut, 42.0);
    EXPECT_EQ(yearly->quantity, 1.0);
    // A schedule's status hangs on the byte at 33: clear here, which gives cleared, and set in
    // record 4001, which gives uncleared.
    EXPECT_EQ(yearly->status, kTransactionCleared);
    EXPECT_EQ(yearly->favourite, 1);
    EXPECT_EQ(yearly->category, EntryIdOf(100));
    EXPECT_EQ(yearly->familyMember, EntryIdOf(900));
    EXPECT_EQ(TagsOf(db, EntryIdOf(4000)), std::vector<uint64_t>{EntryIdOf(950)});

    const auto* monthly = Stored<TScheduledTransaction>(db, EntryIdOf(4001));
    ASSERT_NE(monthly, nullptr);
    EXPECT_EQ(monthly->recurrence.kind, TRecurrence::kMonthly);
    // The old number 32 lies beyond any day of a month and is turned into the constant for the
    // last day.
    EXPECT_EQ(monthly->recurrence.number, TRecurrence::kLastDayOfMonth);
    // Bytes 59 and 62 are flags 0 and 3, January and April. The 7 at 58 plays no part under the
    // monthly rule of this layout.
    EXPECT_EQ(MonthFlags(monthly->recurrence), (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(monthly->status, kTransactionUncleared);
    EXPECT_EQ(monthly->targetAccount, EntryIdOf(401));
    EXPECT_EQ(monthly->loanId, EntryIdOf(800));
    EXPECT_EQ(monthly->secondAmount, 6.0) << "without a source account the amount at 88 is the loan's side";
    EXPECT_EQ(monthly->amountOut, 0.0);
    EXPECT_EQ(monthly->amountIn, 7.5);
    EXPECT_TRUE(TagsOf(db, EntryIdOf(4001)).empty());

    const auto* shortLayout = Stored<TScheduledTransaction>(db, EntryIdOf(4100));
    ASSERT_NE(shortLayout, nullptr);
    EXPECT_EQ(shortLayout->recurrence.kind, TRecurrence::kMonthly);
    EXPECT_EQ(MonthFlags(shortLayout->recurrence), OnlyMonth(0)) << "January only";
    EXPECT_EQ(shortLayout->recurrence.number, 3);
    EXPECT_EQ(shortLayout->sourceAccount, EntryIdOf(400));
    EXPECT_EQ(shortLayout->targetAccount, EntryIdOf(401));
    EXPECT_EQ(shortLayout->amountOut, 11.0);
    EXPECT_EQ(shortLayout->amountIn, 11.0);
    // The short body ends at 152, which is 64 + 88, just where a loan would begin, so loan, second
    // currency and attached file have no place in it.
    EXPECT_EQ(shortLayout->loanId, 0u);
    EXPECT_EQ(shortLayout->secondCurrency, 0u);
    EXPECT_EQ(shortLayout->attachedFilesId, 0u);
    EXPECT_EQ(TextOf(db, shortLayout->descriptionId), u"Rent");
    EXPECT_EQ(TextOf(db, shortLayout->customText2Id), u"Shop");
    EXPECT_EQ(shortLayout->favourite, 1);
    EXPECT_EQ(shortLayout->status, kTransactionCleared);
    EXPECT_EQ(shortLayout->category, EntryIdOf(100));
    EXPECT_EQ(shortLayout->familyMember, EntryIdOf(900));
    EXPECT_EQ(TagsOf(db, EntryIdOf(4100)), std::vector<uint64_t>{EntryIdOf(950)});

    const auto* none = Stored<TScheduledTransaction>(db, EntryIdOf(4101));
    ASSERT_NE(none, nullptr);
    // Old rule 1 converts to an entry all the same, only without a recurrence. Its month byte 0xFF
    // is -1 when read as signed.
    EXPECT_EQ(none->recurrence.kind, TRecurrence::kNotSet);
    EXPECT_EQ(MonthFlags(none->recurrence), OnlyMonth(-1)) << "month -1 flags none";
}

// ---- Every kind in one file, with the header fields and text slots set ----
inline LegacyFileBuilder EveryKindFile() {
    LegacyFileBuilder b(399);
    b.Period(DateTimeOf(2015, 1, 1, 0.25), DateTimeOf(2015, 12, 31)).DefaultAccount(400).DefaultCurrency(202);
    b.AnsiText(1, "Receipt").AnsiText(2, "Checked").WideText(3, u"Shop").AnsiText(4, "Reserved");
    // Each slot, counted from 0, is given the id of one of the texts above, so slot 2 shows the
    // wide text 3.
    b.SlotText(0, 1).SlotText(1, 2).SlotText(2, 3).SlotText(3, 4);
    for (auto add :
         {AddCurrencies, AddCategories, AddExRates, AddAccounts, AddAccGroups, AddBudgets, AddBudgetFilters,
          AddLoans, AddEvents, AddTransactions88, AddTransactions136, AddSchedules})
        add(b);
    return b;
}
inline void ExpectEveryKind(const TTavixDB& db) {
    // A failed ASSERT leaves only the function it stands in, so the loop goes on and one broken
    // kind does not hide the results of the others.
    for (auto expect : {ExpectCurrencies, ExpectCategories, ExpectExRates, ExpectAccounts, ExpectAccGroups,
                        ExpectBudgets, ExpectBudgetFilters, ExpectLoans, ExpectEvents, ExpectTransactions88,
                        ExpectTransactions136, ExpectSchedules})
        expect(db);
}

} // namespace tavix::testing
