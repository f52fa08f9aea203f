/*
 * Pairs of functions write old records at fixed offsets into a LegacyFileBuilder and then check
 * the typed entries the conversion made of them. The records refer to each other by old id across
 * the pairs: loans, for example, name account 400 and currency 202, so changing an id in one pair
 * affects others. The checks go through EntryIdOf and TextIdOf and hold only for a conversion that
 * drew the id bases those two assume. Where a kind has several variants, one case table feeds both
 * the writing and the checking side. LegacyKindsTest runs such pairs one after another, each with
 * its own data base.
 */
#pragma once
// Old records of every kind, each with what it must become. A test builds a small file of one kind
// (Add...), converts and opens it and checks it (Expect...); the file with every kind takes them
// all. Old ids: texts by the tens below 100, entries from 100 on; 202 is the old copy of the
// built-in euro.
#include <gtest/gtest.h>

#include <initializer_list>

#include "Account.h"
#include "Budget.h"
#include "Category.h"
#include "Currency.h"
#include "Event.h"
#include "LegacyTestKit.h"
#include "Loan.h"
#include "ScheduledTransaction.h"

namespace tavix::testing {

// Renumbered entries lie above 1,000,000, so none of them can take this id.
constexpr uint64_t kEuroId = 100001; // the built-in euro: row 1 of the main currencies

inline std::u16string TextOf(const TTavixDB& db, uint64_t textId) {
    return db.GetText(textId);
}

// ---- Categories: kinds 102 (16 bytes) and 112 (20 bytes) ----
inline void AddCategories(LegacyFileBuilder& b) {
    // One 8-bit and one UTF-16 text, so that names arrive through both text forms.
    b.AnsiText(10, "Food").WideText(11, u"Bread");
    // Name at 0, icon at 4, parent at 8. Parent 3 is a fixed id rather than a record of this file.
    b.Record(102, 100, LegacyBody(16).U32(0, 10).U32(4, 7).U32(8, 3));
    // The words at 12 and 16 hold conspicuous values that must not be carried over; reservedAt28
    // is expected to be zero.
    b.Record(112, 101,
             LegacyBody(20).U32(0, 11).U32(4, 9).U32(8, 100).U32(12, 0xDEADBEEF).U32(16, 0xFEEDFACE));
    // Fixed parent 5 stays 5 although 3 becomes 4, so fixed category ids are not simply raised by
    // one. The name is left at 0 to show that "no text" stays 0 and is not renumbered.
    b.Record(102, 102, LegacyBody(16).U32(8, 5));
}
inline void ExpectCategories(const TTavixDB& db) {
    const auto* food = Stored<TCategory>(db, EntryIdOf(100));
    // A failed ASSERT leaves only this helper, before the pointer is used; the calling test goes
    // on.
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->nameTextId, TextIdOf(10));
    EXPECT_EQ(TextOf(db, food->nameTextId), u"Food");
    EXPECT_EQ(food->commentTextId, 0u);
    EXPECT_EQ(food->parentId, 4u) << "the old root of all categories, 3, is 4 now";
    EXPECT_EQ(food->icon, 7);
    const auto* bread = Stored<TCategory>(db, EntryIdOf(101));
    ASSERT_NE(bread, nullptr);
    EXPECT_EQ(TextOf(db, bread->nameTextId), u"Bread");
    EXPECT_EQ(bread->parentId, EntryIdOf(100));
    EXPECT_EQ(bread->icon, 9);
    EXPECT_EQ(bread->reservedAt28, 0);
    const auto* tagRoot = Stored<TCategory>(db, EntryIdOf(102));
    ASSERT_NE(tagRoot, nullptr);
    EXPECT_EQ(tagRoot->parentId, 5u) << "the root of tags keeps its id";
    EXPECT_EQ(tagRoot->nameTextId, 0u);
}

// ---- Currencies: kinds 105 (16 bytes) and 110 (20 bytes) ----
inline void AddCurrencies(LegacyFileBuilder& b) {
    b.AnsiText(20, "$").AnsiText(21, "Dollar").AnsiText(22, "\x80").AnsiText(23, "Euro");
    // Symbol at 0, name at 8, symbol position at 12. The byte at 13 is a flag here: 1 gives no
    // decimals, and 0, as in the next record, gives two.
    b.Record(105, 200, LegacyBody(16).U32(0, 20).U32(4, 0x01020304).U32(8, 21).U8(12, 1).U8(13, 1));
    b.Record(105, 201, LegacyBody(16).U32(0, 20).U32(8, 21).U8(12, 0).U8(13, 0));
    // In the 20-byte layout the byte at 13 is the number of decimals itself, 14 says whether the
    // currency is shown, 15 is the built-in flag, 16 the rate update, and 17 to 19 the code.
    b.Record(110, 202,
             LegacyBody(20)
                 .U32(0, 22)
                 .U32(4, 5)
                 .U32(8, 23)
                 .U8(12, 1)
                 .U8(13, 3)
                 .U8(14, 0)
                 .U8(15, 1)
                 .U8(16, 1)
                 .Chars(17, "EUR"));
    // Flag 0 and a code of its own: this one is renumbered like any other entry, which gives other
    // records a currency to name besides the euro.
    b.Record(110, 203, LegacyBody(20).U32(0, 22).U32(8, 23).U8(13, 2).U8(14, 1).U8(15, 0).Chars(17, "XYZ"));
}
inline void ExpectCurrencies(const TTavixDB& db) {
    const auto* noDecimals = Stored<TCurrency>(db, EntryIdOf(200));
    ASSERT_NE(noDecimals, nullptr);
    EXPECT_EQ(TextOf(db, noDecimals->symbolTextId), u"$");
    EXPECT_EQ(TextOf(db, noDecimals->nameTextId), u"Dollar");
    EXPECT_EQ(noDecimals->reservedAt16, 0x01020304u);
    EXPECT_EQ(noDecimals->symbolAfter, 1);
    EXPECT_EQ(noDecimals->decimals, 0) << "the short layout's flag at 13 meant no decimals";
    // The short layout has no bytes for these fields: its currencies come out shown, not built in,
    // without rate updates and without a code.
    EXPECT_EQ(noDecimals->shown, 1);
    EXPECT_EQ(noDecimals->builtIn, 0);
    EXPECT_EQ(noDecimals->updateRate, 0);
    EXPECT_EQ(noDecimals->GetCode(), u"");
    const auto* twoDecimals = Stored<TCurrency>(db, EntryIdOf(201));
    ASSERT_NE(twoDecimals, nullptr);
    EXPECT_EQ(twoDecimals->decimals, 2);
    EXPECT_EQ(twoDecimals->symbolAfter, 0);

    EXPECT_EQ(Stored<TCurrency>(db, EntryIdOf(202)), nullptr) << "the old euro took the built-in id";
    // Only the id is that of the built-in currency. Three decimals, hidden and the symbol after
    // the amount come from the old record, so the user's settings survive the match.
    const auto* euro = Stored<TCurrency>(db, kEuroId);
    ASSERT_NE(euro, nullptr);
    EXPECT_EQ(TextOf(db, euro->symbolTextId), u"\u20AC") << "windows-1252 byte 0x80";
    EXPECT_EQ(TextOf(db, euro->nameTextId), u"Euro");
    EXPECT_EQ(euro->reservedAt16, 5u);
    EXPECT_EQ(euro->symbolAfter, 1);
    EXPECT_EQ(euro->decimals, 3);
    EXPECT_EQ(euro->shown, 0);
    EXPECT_EQ(euro->builtIn, 1);
    EXPECT_EQ(euro->updateRate, 1);
    EXPECT_EQ(euro->GetCode(), u"EUR");
    const auto* other = Stored<TCurrency>(db, EntryIdOf(203));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetCode(), u"XYZ");
    EXPECT_EQ(other->builtIn, 0);
    EXPECT_EQ(other->shown, 1);
}

// ---- Exchange rates: kind 104 (16 bytes) ----
inline void AddExRates(LegacyFileBuilder& b) {
    // The two references take different ways: 202 was matched to the built-in euro, 203 was
    // renumbered.
    b.Record(104, 300, LegacyBody(16).U32(0, 202).U32(4, 203).F64(8, 1.25));
    // Currency 1 is a fixed id and becomes 2; 200 is an entry of the file and gets the entry base
    // added.
    b.Record(104, 301, LegacyBody(16).U32(0, 1).U32(4, 200).F64(8, 0.5));
}
inline void ExpectExRates(const TTavixDB& db) {
    const auto* rate = Stored<TExRate>(db, EntryIdOf(300));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->firstCurrencyId, kEuroId);
    EXPECT_EQ(rate->secondCurrencyId, EntryIdOf(203));
    EXPECT_EQ(rate->rate, 1.25);
    EXPECT_EQ(rate->date, ADate{0}) << "old rates apply from the earliest date";
    const auto* fixed = Stored<TExRate>(db, EntryIdOf(301));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->firstCurrencyId, 2u) << "a currency reference below 100 is a fixed id";
    EXPECT_EQ(fixed->secondCurrencyId, EntryIdOf(200));
}

// ---- Accounts: kinds 107 (80 bytes) and 115 (64 bytes) ----
inline void AddAccounts(LegacyFileBuilder& b) {
    // Byte 0xE9 is an accented e in windows-1252. Text 43 is a record that holds nothing, which
    // differs from having no text at all.
    b.AnsiText(40, "Caf\xE9").AnsiText(41, "Daily").AnsiText(42, "Savings").AnsiText(43, "");
    // In this layout the comment is at 16, the balance at 48, the date at 64 and the shown flag at
    // 73. The 777 stands at 12, where the 64-byte layout keeps the group, so reading one layout as
    // the other would give this account a group.
    b.Record(107, 400,
             LegacyBody(80)
                 .U32(0, 40)
                 .U32(4, 12)
                 .U32(8, 202)
                 .U32(12, 777)
                 .U32(16, 41)
                 .F64(48, 150.5)
                 .F64(64, DateTimeOf(2009, 3, 1, 0.75))
                 .U8(73, 0));
    // Here the group is at 12, the comment at 20, the balance at 40, the date at 48 and the shown
    // flag at 56.
    b.Record(115, 401,
             LegacyBody(64)
                 .U32(0, 42)
                 .U32(4, 3)
                 .U32(8, 2)
                 .U32(12, 500)
                 .U32(20, 43)
                 .F64(40, -20.0)
                 .F64(48, DateTimeOf(2010, 5, 6))
                 .U8(56, 1));
}
inline void ExpectAccounts(const TTavixDB& db) {
    const auto* wallet = Stored<TAccount>(db, EntryIdOf(400));
    ASSERT_NE(wallet, nullptr);
    EXPECT_EQ(TextOf(db, wallet->nameTextId), u"Caf\u00E9");
    EXPECT_EQ(TextOf(db, wallet->commentTextId), u"Daily");
    EXPECT_EQ(wallet->currencyId, kEuroId);
    EXPECT_EQ(wallet->groupId, 0u) << "the 80-byte layout had no groups";
    EXPECT_EQ(wallet->icon, 12);
    EXPECT_EQ(wallet->initialBalance, 150.5);
    // The stored value was 18:00 on that day (0.75); only the day is kept.
    EXPECT_EQ(wallet->carriedDate, Day(2009, 3, 1));
    EXPECT_EQ(wallet->shown, 0);
    const auto* savings = Stored<TAccount>(db, EntryIdOf(401));
    ASSERT_NE(savings, nullptr);
    EXPECT_EQ(TextOf(db, savings->nameTextId), u"Savings");
    // An empty text keeps its record and its renumbered id; the reference does not turn into 0.
    EXPECT_EQ(savings->commentTextId, TextIdOf(43));
    EXPECT_EQ(TextOf(db, savings->commentTextId), u"");
    // Old currency 2 is a fixed id, raised by one like the 1 in the exchange rates.
    EXPECT_EQ(savings->currencyId, 3u);
    EXPECT_EQ(savings->groupId, EntryIdOf(500));
    EXPECT_EQ(savings->icon, 3);
    EXPECT_EQ(savings->initialBalance, -20.0);
    EXPECT_EQ(savings->carriedDate, Day(2010, 5, 6));
    EXPECT_EQ(savings->shown, 1);
}

// ---- Account groups: kind 116 (48 bytes) ----
inline void AddAccGroups(LegacyFileBuilder& b) {
    b.AnsiText(50, "Cards").AnsiText(51, "Plastic");
    // The value at 0 must be dropped: reservedAt0 is expected to be zero.
    b.Record(116, 500, LegacyBody(48).U32(0, 0xABCDEF).U32(4, 50).U32(8, 51).U32(12, 203).U32(16, 4));
}
inline void ExpectAccGroups(const TTavixDB& db) {
    const auto* group = Stored<TAccGroup>(db, EntryIdOf(500));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->reservedAt0, 0u);
    EXPECT_EQ(TextOf(db, group->nameTextId), u"Cards");
    EXPECT_EQ(TextOf(db, group->commentTextId), u"Plastic");
    EXPECT_EQ(group->currencyId, EntryIdOf(203));
    EXPECT_EQ(group->icon, 4);
}

// ---- Budgets: kinds 108 (48 bytes) and 113 (56 bytes) ----
struct LegacyBudgetCase {
    const char* name;
    uint8_t kind;
    uint32_t id;
    uint32_t interval;
    uint8_t income;     // o+44: 0 a saving target
    uint8_t cleared;    // o+45: 0 uncleared transactions excluded
    uint8_t endInUse;   // o+46, kind 113 only
    uint8_t accumulate; // o+47, kind 113 only
    // These are the expected results, while the fields above are what is written into the old
    // record.
    uint8_t hasStart, hasEnd, expectAccumulate, countsIncome, excludeUncleared;
};
inline const std::vector<LegacyBudgetCase>& LegacyBudgetCases() {
    // Interval 0 puts the start date in use, and any other interval leaves both dates unused.
    // Without an interval, kind 108 always uses its end date, while kind 113 asks its flag. Two
    // bytes change sense: income 0 gives countsIncome 1, and cleared 0 gives excludeUncleared 1.
    static const std::vector<LegacyBudgetCase> cases = {
        {"108 monthly: no dates in use", 108, 600, 3, 0, 1, 0, 0, 0, 0, 0, 1, 0},
        {"108 without interval: both dates", 108, 601, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1},
        {"113 end date as stored", 113, 602, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0},
        {"113 periodic ignores the end flag", 113, 603, 5, 1, 1, 1, 0, 0, 0, 0, 0, 0},
    };
    return cases;
}
inline void AddBudgets(LegacyFileBuilder& b) {
    b.AnsiText(60, "Groceries").AnsiText(61, "Monthly");
    for (const LegacyBudgetCase& c : LegacyBudgetCases()) {
        LegacyBody body(c.kind == 108 ? 48 : 56);
        // Both dates are written in every case and expected back in every case, even where the
        // flags say they are not in use.
        body.U32(0, 60)
            .U32(4, 61)
            .U32(8, c.interval)
            .F64(16, DateTimeOf(2020, 1, 1))
            .F64(24, DateTimeOf(2020, 12, 31));
        // The id makes each amount different, 850 for budget 600, so mixed-up records would show.
        body.F64(32, 250.0 + c.id).U32(40, 202).U8(44, c.income).U8(45, c.cleared);
        // A 48-byte body has bytes 46 and 47 too, but they are flags only in kind 113, so they
        // stay zero for kind 108.
        if (c.kind == 113) body.U8(46, c.endInUse).U8(47, c.accumulate);
        b.Record(c.kind, c.id, body);
    }
}
inline void ExpectBudgets(const TTavixDB& db) {
    for (const LegacyBudgetCase& c : LegacyBudgetCases()) {
        SCOPED_TRACE(c.name);
        const auto* budget = Stored<TBudget>(db, EntryIdOf(c.id));
        ASSERT_NE(budget, nullptr);
        EXPECT_EQ(TextOf(db, budget->nameId), u"Groceries");
        EXPECT_EQ(TextOf(db, budget->commentId), u"Monthly");
        EXPECT_EQ(budget->currencyId, kEuroId);
        EXPECT_EQ(budget->amount, 250.0 + c.id);
        EXPECT_EQ(budget->interval, static_cast<int32_t>(c.interval));
        EXPECT_EQ(budget->hasStartDate, c.hasStart);
        EXPECT_EQ(budget->datesNormalised, 1);
        EXPECT_EQ(budget->startDate, Day(2020, 1, 1));
        EXPECT_EQ(budget->hasEndDate, c.hasEnd);
        EXPECT_EQ(budget->endDate, Day(2020, 12, 31));
        EXPECT_EQ(budget->accumulate, c.expectAccumulate);
        // The old layouts have no history depth; it comes out as 5 in every case, just as the
        // transfer, loan and custom settings below take fixed values.
        EXPECT_EQ(budget->historyDepth, 5);
        EXPECT_EQ(budget->countsIncome, c.countsIncome);
        EXPECT_EQ(budget->countsExpenses, 1);
        EXPECT_EQ(budget->includeTransfers, 0);
        EXPECT_EQ(budget->includeLoans, 1);
        EXPECT_EQ(budget->includeUncleared, 0);
        EXPECT_EQ(budget->excludeUncleared, c.excludeUncleared);
        EXPECT_EQ(budget->includeCustom, 0);
        EXPECT_EQ(budget->excludeCustom, 0);
        EXPECT_EQ(budget->category, 0u);
    }
}

// ---- Budget filters: kind 109 (12 bytes) ----
struct LegacyFilterCase {
    uint32_t id;
    uint8_t exclude;
    uint8_t oldKind;
    uint32_t item;
    uint8_t kind;
};
inline const std::vector<LegacyFilterCase>& LegacyFilterCases() {
    // The kind is translated through a table and the item renumbered: old kind 1 with item 100
    // becomes a category filter on EntryIdOf(100). The exclude byte passes unchanged.
    static const std::vector<LegacyFilterCase> cases = {
        {700, 0, 0, 400, kBudgetFilterAccount},
        {701, 1, 1, 100, kBudgetFilterCategory},
        {702, 0, 2, 900, kBudgetFilterFamilyMember},
        {703, 1, 3, 950, kBudgetFilterTag}, // the old kind 3 named tags
    };
    return cases;
}
inline void AddBudgetFilters(LegacyFileBuilder& b) {
    for (const LegacyFilterCase& c : LegacyFilterCases())
        b.Record(109, c.id, LegacyBody(12).U32(0, 600).U8(4, c.exclude).U8(5, c.oldKind).U32(8, c.item));
}
inline void ExpectBudgetFilters(const TTavixDB& db) {
    for (const LegacyFilterCase& c : LegacyFilterCases()) {
        SCOPED_TRACE(c.id);
        const auto* filter = Stored<TBudgetFilter>(db, EntryIdOf(c.id));
        ASSERT_NE(filter, nullptr);
        // Every filter was written for budget 600, so that reference is the same in all cases.
        EXPECT_EQ(filter->budgetId, EntryIdOf(600));
        EXPECT_EQ(filter->refId, EntryIdOf(c.item));
        EXPECT_EQ(filter->exclude, c.exclude);
        EXPECT_EQ(filter->kind, c.kind);
    }
}

// ---- Loans: kind 111 (80 bytes) ----
struct LegacyLoanCase {
    const char* name;
    uint32_t id;
    double start;
    uint8_t hasEnd;
    double end;
    ADate expectedEnd;
};
inline const std::vector<LegacyLoanCase>& LegacyLoanCases() {
    // Without an end date the loan runs 365 days, not a calendar year: from 1 March 2011 that
    // leads to 29 February 2012, because the leap day counts. The time of day, 0.9, must not push
    // the start to the next day.
    static const std::vector<LegacyLoanCase> cases = {
        {"no end: a year later", 800, DateTimeOf(2009, 3, 1), 0, 0, Day(2010, 3, 1)},
        {"no end over a leap day: 365 days", 801, DateTimeOf(2011, 3, 1, 0.9), 0, 0, Day(2012, 2, 29)},
        {"end date given", 802, DateTimeOf(2014, 1, 15), 1, DateTimeOf(2015, 6, 30, 0.2), Day(2015, 6, 30)},
    };
    return cases;
}
inline void AddLoans(LegacyFileBuilder& b) {
    b.AnsiText(80, "Car loan").AnsiText(81, "Bank");
    for (const LegacyLoanCase& c : LegacyLoanCases()) {
        // The fillers 0x77 at 0 and 0xFFFFFFFF at 68 must leave no trace: project and payout
        // transaction are expected to be 0. The end date at 40 counts only when the byte at 32 is
        // set.
        b.Record(111, c.id,
                 LegacyBody(80)
                     .U8(0, 0x77)
                     .U8(1, c.id == 800 ? 0 : 1)
                     .F64(8, 1000.0 + c.id)
                     .U32(16, 400)
                     .U32(20, 202)
                     .F64(24, c.start)
                     .U8(32, c.hasEnd)
                     .F64(40, c.end)
                     .U32(48, 900)
                     .U32(52, 901)
                     .U32(56, 100)
                     .U32(60, 80)
                     .U32(64, 81)
                     .U32(68, 0xFFFFFFFF));
    }
}
inline void ExpectLoans(const TTavixDB& db) {
    for (const LegacyLoanCase& c : LegacyLoanCases()) {
        SCOPED_TRACE(c.name);
        const auto* loan = Stored<TLoan>(db, EntryIdOf(c.id));
        ASSERT_NE(loan, nullptr);
        EXPECT_EQ(loan->category, EntryIdOf(100));
        EXPECT_EQ(loan->familyMember, EntryIdOf(900));
        EXPECT_EQ(loan->payee, EntryIdOf(901));
        EXPECT_EQ(loan->project, 0u);
        EXPECT_EQ(TextOf(db, loan->nameTextId), u"Car loan");
        EXPECT_EQ(TextOf(db, loan->commentTextId), u"Bank");
        EXPECT_EQ(loan->accountId, EntryIdOf(400));
        EXPECT_EQ(loan->currencyId, kEuroId);
        EXPECT_EQ(loan->payoutTransactionId, 0u);
        // The same condition on the id as in AddLoans: loan 800 is the one with the byte at 1 left
        // zero, and the two places must change together.
        EXPECT_EQ(loan->borrowed, c.id == 800 ? 0 : 1);
        EXPECT_EQ(loan->amount, 1000.0 + c.id);
        // The total equals the amount, 1800 for loan 800, which agrees with the zero interest rate
        // expected below.
        EXPECT_EQ(loan->totalToPay, 1000.0 + c.id);
        EXPECT_EQ(loan->fixed, 1);
        EXPECT_EQ(loan->interestRate, 0.0);
        EXPECT_EQ(loan->period, 12);
        EXPECT_EQ(loan->interestOnce, 1);
        EXPECT_EQ(loan->fixedPayments, 0);
        EXPECT_EQ(loan->date, ADate::FromDateTime(c.start));
        EXPECT_EQ(loan->repaymentDate, c.expectedEnd);
    }
}

// ---- Events: kind 114 (32 bytes) ----
inline void AddEvents(LegacyFileBuilder& b) {
    b.AnsiText(90, "Dentist").AnsiText(91, "Bring the card");
    // Date at 0, title at 12, comment at 16, done flag at 20. The values at 8, and at 21 in the
    // next record, are fillers that the converted event must not reflect.
    b.Record(
        114, 1000,
        LegacyBody(32).F64(0, DateTimeOf(2012, 7, 1, 0.5)).U32(8, 0xFFFF).U32(12, 90).U32(16, 91).U8(20, 1));
    b.Record(114, 1001, LegacyBody(32).F64(0, DateTimeOf(2013, 2, 2)).U32(12, 90).U8(20, 0).U8(21, 0xFF));
}
inline void ExpectEvents(const TTavixDB& db) {
    const auto* done = Stored<TEvent>(db, EntryIdOf(1000));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(TextOf(db, done->titleTextId), u"Dentist");
    EXPECT_EQ(TextOf(db, done->commentTextId), u"Bring the card");
    EXPECT_EQ(done->attachedFilesTextId, 0u);
    EXPECT_EQ(done->date, Day(2012, 7, 1));
    // An old event has a single date, and it fills both fields.
    EXPECT_EQ(done->secondDate, Day(2012, 7, 1));
    EXPECT_EQ(done->status, kTaskCompleted);
    EXPECT_EQ(done->task, 1);
    EXPECT_EQ(done->priority, kDefaultTaskPriority);
    EXPECT_EQ(done->flag, 0);
    EXPECT_EQ(done->category, 0u);
    const auto* open = Stored<TEvent>(db, EntryIdOf(1001));
    ASSERT_NE(open, nullptr);
    // The flag at 20 decides the status: 1 gave a completed task above, 0 gives one in progress.
    EXPECT_EQ(open->status, kTaskInProgress);
    EXPECT_EQ(open->commentTextId, 0u);
    EXPECT_EQ(open->date, Day(2013, 2, 2));
}

// ---- One kind at a time ----
// A small file of one kind, and what the converted file must hold.
struct LegacyKindCase {
    const char* name;
    // Plain function pointers, so that an Add function and an instance of WithCurrencies fit
    // alike.
    void (*add)(LegacyFileBuilder&);
    void (*expect)(const TTavixDB&);
};

// A kind whose records name currencies: the old currencies come first in its file.
template <void (*AddKind)(LegacyFileBuilder&)> void WithCurrencies(LegacyFileBuilder& b) {
    // Old id 202 becomes kEuroId only when the flagged EUR record is in the same file, so the
    // expectations that name the euro depend on this call.
    AddCurrencies(b);
    AddKind(b);
}

// Tests hand in a table of Add and Expect pairs, and each pair is converted, opened and checked by
// itself.
class LegacyKindsTest : public LegacyTest {
protected:
    void ExpectEachKindConvertsAndOpens(std::initializer_list<LegacyKindCase> cases) {
        for (const LegacyKindCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A new data base for each case keeps entries of one kind from satisfying the checks
            // of the next.
            TDataBase db;
            OpenConvertedFile(db, c.add);
            c.expect(db);
        }
    }
};

} // namespace tavix::testing
