#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "DuplicateRule.h"
#include "ImportFixture.h"

using namespace ExportUtils;

namespace {

tavix::TTransaction Stored() {
    tavix::TTransaction t;
    t.date = tavix::ADate{20000};
    t.sourceAccount = 11;
    t.amountOut = 25.5;
    t.category = 101;
    t.familyMember = 102;
    t.payee = 103;
    t.project = 104;
    t.description = u"Shop";
    t.comment = u"weekly";
    t.customText1 = u"FIT1";
    t.customText2 = u"1001";
    return t;
}

} // namespace

TEST(DuplicateRuleTest, MatchRule) {
    struct Case {
        const char* name;
        std::function<void(tavix::TTransaction&)> change; // applied to a copy of the stored transaction
        bool duplicate;
    };
    const Case cases[] = {
        {"identical", [](auto&) {}, true},
        {"another day", [](auto& t) { t.date.count += 1; }, false},
        {"another account", [](auto& t) { t.sourceAccount = 12; }, false},
        {"a target account the stored one lacks", [](auto& t) { t.targetAccount = 12, t.amountIn = 25.5; },
         false},
        {"amount off by exactly the tolerance", [](auto& t) { t.amountOut += 0.0001; }, true},
        {"amount off by more", [](auto& t) { t.amountOut += 0.00011; }, false},
        {"target amount not compared without a target", [](auto& t) { t.amountIn = 99; }, true},
        {"no category matches any", [](auto& t) { t.category = 0; }, true},
        {"another category", [](auto& t) { t.category = 201; }, false},
        {"another family member", [](auto& t) { t.familyMember = 202; }, false},
        {"another payee", [](auto& t) { t.payee = 203; }, false},
        {"another project", [](auto& t) { t.project = 204; }, false},
        {"empty description matches any", [](auto& t) { t.description.clear(); }, true},
        {"description differs in case", [](auto& t) { t.description = u"SHOP"; }, false},
        {"description with a trailing blank", [](auto& t) { t.description = u"Shop "; }, false},
        {"another note", [](auto& t) { t.comment = u"monthly"; }, false},
        {"another first custom text", [](auto& t) { t.customText1 = u"FIT2"; }, false},
        {"another second custom text", [](auto& t) { t.customText2 = u"1002"; }, false},
        {"all texts empty", [](auto& t) { t.description = t.comment = t.customText1 = t.customText2 = u""; },
         true},
        {"status, quantity and tags take no part",
         [](auto& t) { t.status = 0, t.quantity = 3, t.tags = {5}, t.favourite = 1; }, true},
    };
    const std::vector<tavix::TTransaction> comparison{Stored()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavix::TTransaction candidate = Stored();
        c.change(candidate);
        EXPECT_EQ(IsDuplicate(candidate, comparison), c.duplicate);
    }
}

// A text that cannot hold a line break, such as a QIF memo, carries a blank in its place: each line
// break (CR LF, CR or LF) on either side equals one blank, and every other blank still counts.
TEST(DuplicateRuleTest, ALineBreakEqualsOneBlank) {
    const struct {
        const char16_t* stored;
        const char16_t* candidate;
        bool duplicate;
    } cases[] = {
        {u"first\r\nsecond", u"first second", true},
        {u"first\nsecond", u"first second", true},
        {u"first\rsecond", u"first second", true},
        {u"first\r\nsecond", u"first\nsecond", true},
        {u"a\r\n\r\nb", u"a  b", true},
        {u"a\n\nb\n", u"a  b ", true},
        {u"first second", u"first\r\nsecond", true},
        {u"first\r\nsecond", u"first  second", false},
        {u"first\r\nsecond", u"first second ", false},
        {u"first\r\nsecond", u"firstsecond", false},
        {u"first\r\nsecond", u"First second", false},
        {u"a\n\nb", u"a b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.stored)) + " / " +
                     testing::PrintToString(std::u16string(c.candidate)));
        tavix::TTransaction stored = Stored();
        stored.comment = c.stored;
        tavix::TTransaction candidate = Stored();
        candidate.comment = c.candidate;
        EXPECT_EQ(IsDuplicate(candidate, {stored}), c.duplicate);
    }
}

// The tolerance holds in decimal terms on both sides of the stored amount, even where the two
// doubles lie a hair further apart than 0.0001 in binary.
TEST(DuplicateRuleTest, AmountsWithinTheToleranceMatchInDecimalTerms) {
    struct Case {
        double stored;
        double candidate;
        bool duplicate;
    };
    const Case cases[] = {
        {100.1, 100.1 + 0.0001, true}, {100.1 + 0.0001, 100.1, true},   {100.1, 100.1001, true},
        {-100.1, -100.1001, true},     {100.1, 100.1 + 0.00011, false}, {100.1, 100.0998, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " against " << c.candidate);
        tavix::TTransaction stored = Stored();
        stored.amountOut = c.stored;
        tavix::TTransaction candidate = Stored();
        candidate.amountOut = c.candidate;
        EXPECT_EQ(IsDuplicate(candidate, {stored}), c.duplicate);
        // An income compares its target amount by the same rule.
        for (tavix::TTransaction* t : {&stored, &candidate}) {
            t->targetAccount = std::exchange(t->sourceAccount, 0);
            t->amountIn = std::exchange(t->amountOut, 0);
        }
        EXPECT_EQ(IsDuplicate(candidate, {stored}), c.duplicate);
    }
}

TEST(DuplicateRuleTest, AnyElementOfTheListMatchesAndAnEmptyListNone) {
    tavix::TTransaction other = Stored();
    other.sourceAccount = 0;
    other.targetAccount = 11;
    other.amountIn = 25.5;
    const tavix::TTransaction candidate = Stored();
    EXPECT_FALSE(IsDuplicate(candidate, {}));
    EXPECT_FALSE(IsDuplicate(candidate, {other}));
    EXPECT_TRUE(IsDuplicate(candidate, {other, Stored()}));
    // An income candidate compares its target amount, whatever the stored withdraw amount says.
    tavix::TTransaction income = other;
    income.amountOut = 7;
    EXPECT_TRUE(IsDuplicate(income, {other}));
}

class DuplicateCheckTest : public importtest::ImportFixture {
protected:
    // Money out of account a, `day` days after the tests' first day.
    [[nodiscard]] tavix::TTransaction Outgoing(int day, double amount, const char16_t* description,
                                               const char16_t* note = u"") const {
        tavix::TTransaction t;
        t.date = tavix::ADate{20500 + day};
        t.sourceAccount = a;
        t.amountOut = amount;
        t.description = description;
        t.comment = note;
        return t;
    }

    // The lines marked as the import marks them, against the store; `copies` of them as they were,
    // marked over the `comparison` list collected for them.
    void MarkBothWays(std::vector<TImportCandidate>& lines, std::vector<TImportCandidate>& copies,
                      std::vector<tavix::TTransaction>& comparison) {
        copies = lines;
        ASSERT_TRUE(MarkDuplicates(db, eur, lines));
        CollectComparisonList(db, eur, copies, comparison);
        MarkDuplicates(copies, comparison, &db);
    }

    // The statement's lines holding `transactions`.
    static std::vector<TImportCandidate> Lines(const std::vector<tavix::TTransaction>& transactions) {
        std::vector<TImportCandidate> lines(transactions.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].transaction = transactions[i];
        return lines;
    }

    // The lines marked both ways: each is a likely duplicate, and unchecked, as `duplicate` says,
    // over the comparison list as well. The list is kept in `comparisonOut` where one is given.
    void ExpectMarked(std::vector<TImportCandidate> lines, const std::vector<bool>& duplicate,
                      std::vector<tavix::TTransaction>* comparisonOut = nullptr) {
        ASSERT_EQ(lines.size(), duplicate.size());
        std::vector<TImportCandidate> copies;
        std::vector<tavix::TTransaction> comparison;
        ASSERT_NO_FATAL_FAILURE(MarkBothWays(lines, copies, comparison));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].duplicate, duplicate[i]);
            EXPECT_EQ(lines[i].selected, !duplicate[i]);
            EXPECT_EQ(copies[i].duplicate, duplicate[i]) << "over the comparison list";
        }
        if (comparisonOut != nullptr) *comparisonOut = std::move(comparison);
    }

    // A statement's lines, and whether each is a likely duplicate.
    struct LinesCase {
        const char* name;
        std::vector<tavix::TTransaction> lines;
        std::vector<bool> duplicate;
    };

    // Each case's lines marked and checked as ExpectMarked does.
    void ExpectCases(std::span<const LinesCase> cases) {
        for (const LinesCase& c : cases) {
            SCOPED_TRACE(c.name);
            ExpectMarked(Lines(c.lines), c.duplicate);
        }
    }
};

TEST_F(DuplicateCheckTest, OneQueryOverTheSpanUnchecksWhatIsStored) {
    ASSERT_NE(db.AddTransaction(Outgoing(0, 10, u"Before the span")), 0u);
    ASSERT_NE(db.AddTransaction(Outgoing(1, 20, u"Shop")), 0u);
    ASSERT_NE(db.AddTransaction(Outgoing(3, 30, u"Market")), 0u);
    ASSERT_NE(db.AddTransaction(Outgoing(9, 40, u"After the span")), 0u);

    std::vector<TImportCandidate> candidates(5);
    candidates[0].transaction = Outgoing(1, 20, u"Shop");   // stored
    candidates[1].transaction = Outgoing(3, 30, u"");       // stored, the description left open
    candidates[2].transaction = Outgoing(3, 31, u"Market"); // another amount
    candidates[3].transaction = Outgoing(2, 20, u"Shop");   // another day
    candidates[4].transaction = Outgoing(1, 20, u"Shop");   // stored, but its date was unreadable
    candidates[4].dateUnreadable = true;
    for (auto& candidate : candidates)
        candidate.selected = false;

    std::vector<tavix::TTransaction> comparison;
    CollectComparisonList(db, eur, candidates, comparison);
    // Days 1 and 3, and day 0, as far from the span as a transfer's other side may lie.
    ASSERT_EQ(comparison.size(), 3u);
    MarkDuplicates(candidates, comparison, &db);
    EXPECT_FALSE(candidates[0].selected);
    EXPECT_FALSE(candidates[1].selected);
    EXPECT_TRUE(candidates[2].selected);
    EXPECT_TRUE(candidates[3].selected);
    EXPECT_FALSE(candidates[4].selected);
}

TEST(DuplicateIndexTest, FindsWhatTheWalkOfTheListFinds) {
    // The index looks only at the stored transactions of a candidate's day and accounts; it must
    // agree with walking the whole list, whatever order the list is in.
    std::vector<tavix::TTransaction> stored;
    for (int i = 0; i < 60; ++i) {
        tavix::TTransaction t;
        t.date = tavix::ADate{100 + i % 5};
        t.sourceAccount = i % 3 == 0 ? 0 : 10 + i % 2;
        t.targetAccount = i % 3 == 0 ? 11 : i % 4 == 0 ? 12 : 0;
        t.amountOut = t.sourceAccount ? 1.0 + i % 7 : 0;
        t.amountIn = t.targetAccount ? 2.0 + i % 5 : 0;
        t.description = i % 2 ? u"a" : u"b";
        stored.push_back(t);
    }
    const ExportUtils::TDuplicateIndex index(stored, nullptr);
    std::size_t found = 0;
    for (int i = 0; i < 200; ++i) {
        tavix::TTransaction c;
        c.date = tavix::ADate{99 + i % 7};
        c.sourceAccount = i % 3 == 0 ? 0 : 10 + i % 2;
        c.targetAccount = i % 3 == 0 ? 11 : i % 4 == 0 ? 12 : 0;
        c.amountOut = 1.0 + i % 8;
        c.amountIn = 2.0 + i % 6;
        if (i % 5 == 0) c.description = u"a";
        SCOPED_TRACE(i);
        const bool walked = ExportUtils::IsDuplicate(c, stored);
        EXPECT_EQ(index.IsDuplicate(c), walked);
        found += walked;
    }
    EXPECT_GT(found, 10u); // the table holds matches as well as misses
}

// A stored transaction stands for one statement line only: equal lines beyond the stored ones are
// new transactions and stay checked. Lines that name more take their stored transaction before
// lines that leave fields open; an unreadable line takes one only after every readable line.
TEST(DuplicateRuleTest, EachStoredTransactionStandsForOneLine) {
    const auto line = [](const char16_t* description, bool unreadable = false) {
        TImportCandidate c;
        c.transaction = Stored();
        c.transaction.description = description;
        c.amountUnreadable = unreadable;
        return c;
    };
    const auto stored = [](const char16_t* description) {
        tavix::TTransaction t = Stored();
        t.description = description;
        return t;
    };
    struct Case {
        const char* name;
        std::vector<tavix::TTransaction> stored;
        std::vector<TImportCandidate> lines;
        std::vector<bool> duplicate; // per line, in row order
    };
    const Case cases[] = {
        {"three coffees against one",
         {stored(u"Coffee")},
         {line(u"Coffee"), line(u"Coffee"), line(u"Coffee")},
         {true, false, false}},
        {"three coffees against two",
         {stored(u"Coffee"), stored(u"Coffee")},
         {line(u"Coffee"), line(u"Coffee"), line(u"Coffee")},
         {true, true, false}},
        {"as many lines as stored",
         {stored(u"Coffee"), stored(u"Coffee")},
         {line(u"Coffee"), line(u"Coffee")},
         {true, true}},
        {"an open description leaves the named one its match",
         {stored(u"Coffee"), stored(u"Tea")},
         {line(u""), line(u"Coffee")},
         {true, true}},
        {"an open description against one stored",
         {stored(u"Coffee")},
         {line(u""), line(u"Coffee")},
         {false, true}},
        {"an unreadable line comes last",
         {stored(u"Coffee")},
         {line(u"Coffee", true), line(u"Coffee")},
         {false, true}},
        {"another text takes nothing", {stored(u"Coffee")}, {line(u"Tea"), line(u"Coffee")}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TImportCandidate> lines = c.lines;
        MarkDuplicates(lines, c.stored, nullptr);
        ASSERT_EQ(lines.size(), c.duplicate.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].duplicate, c.duplicate[i]);
            EXPECT_EQ(lines[i].selected, !c.duplicate[i] && !lines[i].Guessed());
        }
    }
}

TEST(DuplicateRuleTest, TheBanksIdOfALineDecidesAmongItsTexts) {
    // Imported before with FITID "FIT1" in the first custom text; the user has since renamed it.
    tavix::TTransaction stored = Stored();
    stored.description = u"Coffee with Anna";
    stored.comment = u"";
    // The bank re-sent a line corrected under its id: held back unchecked, the amount booked shown.
    const struct {
        const char* name;
        TCompared bankId;
        const char16_t* fitId;
        double amount;
        bool duplicate;
        std::optional<double> booked;
    } cases[] = {
        {"the same id, other texts", TCompared::CustomText1, u"FIT1", 25.5, true, {}},
        {"another id", TCompared::CustomText1, u"FIT2", 25.5, false, {}},
        {"the same id, another amount", TCompared::CustomText1, u"FIT1", 26.5, true, 25.5},
        {"no id: every text counts", TCompared::None, u"FIT1", 25.5, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImportCandidate line;
        line.transaction = Stored();
        line.transaction.description = u"CAFE MUELLER 0815";
        line.transaction.comment = u"Card payment";
        line.transaction.customText1 = c.fitId;
        line.transaction.amountOut = c.amount;
        line.bankId = c.bankId;
        std::vector<TImportCandidate> lines{line};
        MarkDuplicates(lines, std::vector<tavix::TTransaction>{stored}, nullptr);
        EXPECT_EQ(lines[0].duplicate, c.duplicate);
        EXPECT_EQ(lines[0].selected, !c.duplicate);
        EXPECT_EQ(lines[0].bookedAmount, c.booked);
    }
}

// The preview's marking reads the stored rows where the data base keeps them, texts included, and
// gives the same marks as the comparison list of copies; a stored transaction stands for one line.
TEST_F(DuplicateCheckTest, RowsReadInPlaceMarkAsTheCopiesDo) {
    ASSERT_NE(db.AddTransaction(Outgoing(1, 20, u"Coffee", u"")), 0u);
    ASSERT_NE(db.AddTransaction(Outgoing(1, 20, u"Coffee", u"milk")), 0u);
    ASSERT_NE(db.AddTransaction(Outgoing(2, 5, u"Bread", u"")), 0u);

    std::vector<TImportCandidate> lines(6);
    lines[0].transaction = Outgoing(1, 20, u"Coffee", u"milk");
    lines[1].transaction = Outgoing(1, 20, u"Coffee", u"");
    lines[2].transaction = Outgoing(1, 20, u"Coffee", u""); // a third coffee: new
    lines[3].transaction = Outgoing(2, 5, u"Bread", u"");
    lines[4].transaction = Outgoing(2, 5, u"Bread", u"x"); // a note the stored one lacks
    lines[5].transaction = Outgoing(2, 5, u"bread", u"");  // case counts
    ASSERT_NO_FATAL_FAILURE(ExpectMarked(lines, {true, true, false, true, false, false}));
    // Progress that gives up stops the marking.
    EXPECT_FALSE(MarkDuplicates(db, eur, lines, [](std::size_t) { return false; }));
}

// A split keeps its memo on itself, while a statement's split part brings it in its notes: the
// notes of a candidate part match the memo of a stored part's split as well as the part's own
// notes, and nothing else does; the preview's marking and a comparison list collected from the
// data base agree.
TEST_F(DuplicateCheckTest, APartsNotesMatchTheMemoOfItsStoredSplit) {
    tavix::TSplit split;
    split.date = tavix::ADate{20501};
    split.status = tavix::kTransactionCleared;
    split.description = u"Weekly shop";
    split.parts = {Outgoing(1, 30, u"Bread", u""), Outgoing(1, 20, u"Fish", u"fresh")};
    ASSERT_TRUE(db.AddSplit(split));
    ASSERT_NE(db.AddTransaction(Outgoing(2, 5, u"Milk", u"")), 0u);

    struct Case {
        const char* what;
        tavix::TTransaction candidate;
        uint64_t splitGroup;
        bool duplicate;
    };
    const Case cases[] = {
        {"the split's memo in a part's notes", Outgoing(1, 30, u"Bread", u"Weekly shop"), 1, true},
        {"a line break for the memo's blank", Outgoing(1, 30, u"Bread", u"Weekly\r\nshop"), 1, true},
        {"the part's own notes", Outgoing(1, 20, u"Fish", u"fresh"), 1, true},
        {"the memo of a part with notes of its own", Outgoing(1, 20, u"Fish", u"Weekly shop"), 1, true},
        {"another memo", Outgoing(1, 30, u"Bread", u"Monthly shop"), 1, false},
        {"the memo in case of its own", Outgoing(1, 30, u"Bread", u"weekly shop"), 1, false},
        {"a whole transaction is no part of the split", Outgoing(1, 30, u"Bread", u"Weekly shop"), 0, false},
        {"a stored whole transaction has no split memo", Outgoing(2, 5, u"Milk", u"Weekly shop"), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TImportCandidate> lines(1);
        lines[0].transaction = c.candidate;
        lines[0].transaction.splitId = c.splitGroup;
        ASSERT_NO_FATAL_FAILURE(ExpectMarked(std::move(lines), {c.duplicate}));
    }
}

// The checking account's statement brought the transfer to savings; the savings statement lists
// the same movement as a plain income, naming no paying account, in its own words. Its line is
// the transfer's other side, by the day, the account's side and the amount alone; a stored
// transfer stands for one line, and a stored line of the account's own kind goes first.
TEST_F(DuplicateCheckTest, ALineNamingNoOtherAccountIsTheOtherSideOfAStoredTransfer) {
    tavix::TTransaction transfer = Outgoing(1, 500, u"Transfer to savings", u"");
    transfer.targetAccount = b;
    transfer.amountIn = 500;
    ASSERT_NE(db.AddTransaction(transfer), 0u);
    const auto line = [&](int day, uint64_t source, uint64_t target, double amount, const char16_t* words) {
        tavix::TTransaction t;
        t.date = tavix::ADate{20500 + day};
        t.sourceAccount = source;
        t.targetAccount = target;
        (source != 0 ? t.amountOut : t.amountIn) = amount;
        t.description = words;
        t.category = food; // a category of its own does not keep it apart
        return t;
    };
    const LinesCase cases[] = {
        {"the savings income", {line(1, 0, b, 500, u"CREDIT FROM 4711")}, {true}},
        {"the checking expense", {line(1, a, 0, 500, u"DEBIT TO 0815")}, {true}},
        {"another amount", {line(1, 0, b, 499, u"CREDIT")}, {false}},
        {"credited the next working day", {line(2, 0, b, 500, u"CREDIT")}, {true}},
        {"credited the day before the debit", {line(0, 0, b, 500, u"CREDIT")}, {false}},
        {"credited too long after", {line(2 + kTransferDays, 0, b, 500, u"CREDIT")}, {false}},
        {"the debit of a transfer dated by its credit", {line(0, a, 0, 500, u"DEBIT")}, {true}},
        {"a debit after the credit", {line(2, a, 0, 500, u"DEBIT")}, {false}},
        {"the wrong side of the account", {line(1, b, 0, 500, u"DEBIT")}, {false}},
        {"an account the transfer does not touch", {line(1, 0, c, 500, u"CREDIT")}, {false}},
        {"two alike lines against one transfer",
         {line(1, 0, b, 500, u"CREDIT"), line(1, 0, b, 500, u"CREDIT")},
         {true, false}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tavix::TTransaction> comparison;
        ASSERT_NO_FATAL_FAILURE(ExpectMarked(Lines(c.lines), c.duplicate, &comparison));
        // Walking the list, each line alone, finds the side of its own day only: a side days apart
        // is taken only where no other line or stored transaction may be it.
        EXPECT_EQ(IsDuplicate(c.lines[0], comparison), c.duplicate[0] && c.lines[0].date == transfer.date)
            << "walking the list";
    }

    // An income of the same day and amount stored as such is the line's own; the transfer is left
    // for a second line.
    ASSERT_NE(db.AddTransaction(line(1, 0, b, 500, u"Interest")), 0u);
    std::vector<TImportCandidate> lines(2);
    lines[0].transaction = line(1, 0, b, 500, u"Interest");
    lines[1].transaction = line(1, 0, b, 500, u"CREDIT");
    ASSERT_TRUE(MarkDuplicates(db, eur, lines));
    EXPECT_TRUE(lines[0].duplicate);
    EXPECT_TRUE(lines[1].duplicate);
}

// A transfer line that gives one account's amount alone has the other account's worked out at the
// rate stored today, while the stored transfer holds what that account was booked with (the day's
// rate, the bank's own figure, a fee kept back): it is that transfer by its own account's side.
// A line that gives both amounts is compared whole.
TEST_F(DuplicateCheckTest, ATransferLineGivingOneAmountIsTheStoredTransferOfThatSide) {
    tavix::TTransaction dollars = Outgoing(1, 100, u"To the dollar account");
    dollars.targetAccount = c;
    dollars.amountIn = 109.37;
    ASSERT_NE(db.AddTransaction(dollars), 0u);
    tavix::TTransaction fee = Outgoing(1, 50, u"To savings");
    fee.targetAccount = b;
    fee.amountIn = 49.5;
    ASSERT_NE(db.AddTransaction(fee), 0u);

    const auto qif = [](double amount, const char16_t* other, const char16_t* block) {
        ImportTransactionInfo record;
        record.Kind = 2;
        record.Amount = amount;
        record.Account = other;
        record.StatementAccount = block;
        record.Date = DateTimeOfDay(20501);
        return record;
    };
    TQifBooking booking;
    booking.blocks = {{u"A", a}, {u"B", b}, {u"C", c}};
    ImportTransactionInfo csv;
    csv.HasAmount = true;
    csv.Amount = -100;
    csv.WithdrawAccount = u"A";
    csv.TargetAccount = u"C";
    csv.Date = DateTimeOfDay(20501);
    struct Case {
        const char* name;
        std::vector<ImportTransactionInfo> qif; // the QIF's records, or else the CSV row
        bool duplicate;
    };
    const Case cases[] = {
        {"the euro account's line, its dollars at today's rate", {qif(-100, u"C", u"A")}, true},
        {"the dollar account's line, its euros at today's rate", {qif(109.37, u"A", u"C")}, true},
        {"another euro amount", {qif(-101, u"C", u"A")}, false},
        {"the fee kept back from the credit", {qif(-50, u"B", u"A")}, true},
        {"the credit less the fee", {qif(49.5, u"A", u"B")}, true},
        {"a CSV row of both accounts with the euro amount", {}, true},
        {"both accounts' lines, the dollars other than booked",
         {qif(-100, u"C", u"A"), qif(120, u"A", u"C")},
         false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        TPendingPaths paths(db);
        std::vector<TImportCandidate> lines;
        if (one.qif.empty()) {
            uint64_t account = a;
            AddCsvCandidate(csv, account, TAccountNames(Accounts()), db, paths, lines);
        } else {
            BuildQifCandidates(one.qif, booking, {}, TAccountNames(Accounts()), db, paths, lines);
        }
        ASSERT_EQ(lines.size(), 1u);
        std::vector<TImportCandidate> copies;
        std::vector<tavix::TTransaction> comparison;
        ASSERT_NO_FATAL_FAILURE(MarkBothWays(lines, copies, comparison));
        EXPECT_EQ(lines[0].duplicate, one.duplicate);
        EXPECT_EQ(lines[0].selected, !one.duplicate);
        EXPECT_EQ(copies[0].duplicate, one.duplicate) << "over the comparison list";
    }
}

// A bank's id names its line: a pending line downloaded first and posted a few days later under
// the same id is the stored transaction, though the day moved, as long as the account and amount
// agree and the days lie no more than kBankIdDays apart. Without an id only the same day counts.
TEST_F(DuplicateCheckTest, TheBanksIdFindsItsLineOnAnotherDay) {
    tavix::TTransaction pending = Outgoing(10, 42.9, u"CARD 1234 PENDING", u"");
    pending.customText1 = u"FIT-77";
    ASSERT_NE(db.AddTransaction(pending), 0u);
    struct Case {
        const char* name;
        int day;
        double amount;
        const char16_t* id;
        TCompared bankId;
        bool duplicate;
    };
    const Case cases[] = {
        {"posted two days later", 12, 42.9, u"FIT-77", TCompared::CustomText1, true},
        {"a day earlier", 9, 42.9, u"FIT-77", TCompared::CustomText1, true},
        {"as many days later as an id may move", 10 + kBankIdDays, 42.9, u"FIT-77", TCompared::CustomText1,
         true},
        {"a day further", 11 + kBankIdDays, 42.9, u"FIT-77", TCompared::CustomText1, false},
        {"a week later: a weekly payment under an id used again", 17, 42.9, u"FIT-77", TCompared::CustomText1,
         false},
        {"another id", 12, 42.9, u"FIT-78", TCompared::CustomText1, false},
        {"another amount: the pending line posted at its final amount", 12, 43.9, u"FIT-77",
         TCompared::CustomText1, true},
        {"another amount on its day: the bank corrected it", 10, 43.9, u"FIT-77", TCompared::CustomText1,
         true},
        {"the id in another text", 12, 42.9, u"FIT-77", TCompared::CustomText2, false},
        {"no id: the day counts", 12, 42.9, u"FIT-77", TCompared::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TImportCandidate> lines(1);
        lines[0].transaction = Outgoing(c.day, c.amount, u"CARD 1234 GROCER", u"");
        (c.bankId == TCompared::CustomText2 ? lines[0].transaction.customText2
                                            : lines[0].transaction.customText1) = c.id;
        lines[0].bankId = c.bankId;
        ASSERT_NO_FATAL_FAILURE(ExpectMarked(std::move(lines), {c.duplicate}));
    }

    // The stored line goes to the line of its own day first, whatever the row order.
    std::vector<TImportCandidate> lines(2);
    for (auto& [line, day] : {std::pair{&lines[0], 12}, std::pair{&lines[1], 10}}) {
        line->transaction = Outgoing(day, 42.9, u"CARD 1234", u"");
        line->transaction.customText1 = u"FIT-77";
        line->bankId = TCompared::CustomText1;
    }
    ASSERT_TRUE(MarkDuplicates(db, eur, lines));
    EXPECT_FALSE(lines[0].duplicate);
    EXPECT_TRUE(lines[1].duplicate);
}

// The savings statement was imported first and brought the money as a plain credit; the checking
// statement names the same movement as a transfer to savings. Booked whole, the transfer would
// put the money into savings a second time; left out, checking would never lose it. The transfer
// keeps the side no statement brought yet; with both sides stored it is a duplicate.
TEST_F(DuplicateCheckTest, ATransferWhoseSideIsStoredAsALineOfItsAccountKeepsTheOtherSide) {
    const auto line = [&](int day, uint64_t source, uint64_t target, double amount, const char16_t* words) {
        tavix::TTransaction t;
        t.date = tavix::ADate{20500 + day};
        t.sourceAccount = source;
        t.targetAccount = target;
        t.amountOut = source != 0 ? amount : 0;
        t.amountIn = target != 0 ? amount : 0;
        t.description = words;
        return t;
    };
    enum class Outcome { Whole, WithdrawSideOnly, TargetSideOnly, Duplicate };
    struct Case {
        const char* name;
        std::vector<tavix::TTransaction> stored;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the savings credit stored", {line(1, 0, b, 500, u"CREDIT FROM 0815")}, Outcome::WithdrawSideOnly},
        {"the checking debit stored (a card paid from checking)",
         {line(1, a, 0, 500, u"DEBIT TO 4711")},
         Outcome::TargetSideOnly},
        {"both sides stored",
         {line(1, a, 0, 500, u"DEBIT TO 4711"), line(1, 0, b, 500, u"CREDIT FROM 0815")},
         Outcome::Duplicate},
        {"a credit of another amount", {line(1, 0, b, 499, u"CREDIT")}, Outcome::Whole},
        {"the credit of the next working day", {line(2, 0, b, 500, u"CREDIT")}, Outcome::WithdrawSideOnly},
        {"a credit of the day before", {line(0, 0, b, 500, u"CREDIT")}, Outcome::Whole},
        {"of two debits the day before, the one naming the account paid into",
         {line(0, a, 0, 500, u"CARD PAYMENT"), line(0, a, 0, 500, u"STANDING ORDER TO B")},
         Outcome::TargetSideOnly},
        {"two debits the day before, neither like the transfer",
         {line(0, a, 0, 500, u"CARD PAYMENT"), line(0, a, 0, 500, u"DEBIT")},
         Outcome::Whole},
        {"two credits after it, one a payment of the amount",
         {line(2, 0, b, 500, u"CREDIT"), line(3, 0, b, 500, u"RENT")},
         Outcome::Whole},
        {"a credit too long after", {line(2 + kTransferDays, 0, b, 500, u"CREDIT")}, Outcome::Whole},
        {"the debit of the day before (the transfer dated by its credit)",
         {line(0, a, 0, 500, u"DEBIT")},
         Outcome::TargetSideOnly},
        {"a credit of another account", {line(1, 0, c, 500, u"CREDIT")}, Outcome::Whole},
        {"money out of savings, not in", {line(1, b, 0, 500, u"DEBIT")}, Outcome::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.BeginUndoStep(tavix::kUndoAdd);
        for (const tavix::TTransaction& t : c.stored)
            ASSERT_NE(db.AddTransaction(t), 0u);
        std::vector<TImportCandidate> lines(1);
        lines[0].transaction = line(1, a, b, 500, u"Transfer to savings");
        std::vector<TImportCandidate> copies;
        std::vector<tavix::TTransaction> comparison;
        ASSERT_NO_FATAL_FAILURE(MarkBothWays(lines, copies, comparison));
        for (const TImportCandidate* marked : {&lines[0], &copies[0]}) {
            const tavix::TTransaction& t = marked->transaction;
            EXPECT_EQ(marked->duplicate, c.outcome == Outcome::Duplicate);
            EXPECT_EQ(marked->selected, c.outcome != Outcome::Duplicate);
            const bool withdraw = c.outcome != Outcome::TargetSideOnly;
            const bool target = c.outcome != Outcome::WithdrawSideOnly;
            EXPECT_EQ(t.sourceAccount, withdraw ? a : 0u);
            EXPECT_EQ(t.amountOut, withdraw ? 500 : 0);
            EXPECT_EQ(t.targetAccount, target ? b : 0u);
            EXPECT_EQ(t.amountIn, target ? 500 : 0);
            EXPECT_EQ(marked->sideStoredIn, c.outcome == Outcome::WithdrawSideOnly ? b
                                            : c.outcome == Outcome::TargetSideOnly ? a
                                                                                   : 0u);
        }
        db.Undo();
    }

    // A credit of the file alike the stored one takes it first; the transfer then stays whole. A
    // split part stays whole too, as its split books it.
    ASSERT_NE(db.AddTransaction(line(1, 0, b, 500, u"CREDIT")), 0u);
    std::vector<TImportCandidate> lines(3);
    lines[0].transaction = line(1, a, b, 500, u"Transfer to savings");
    lines[1].transaction = line(1, 0, b, 500, u"CREDIT");
    lines[2].transaction = line(1, a, b, 500, u"Part to savings");
    lines[2].transaction.splitId = 1;
    ASSERT_TRUE(MarkDuplicates(db, eur, lines));
    EXPECT_EQ(lines[0].transaction.targetAccount, b);
    EXPECT_TRUE(lines[0].selected);
    EXPECT_TRUE(lines[1].duplicate);
    EXPECT_EQ(lines[2].transaction.targetAccount, b);
    EXPECT_EQ(lines[2].sideStoredIn, 0u);
}

// A stored transfer from checking to savings, and the statement of one of them listing two lines
// of its amount on the day, one the transfer's side and one a payment of its own. The side is the
// line that names the other account or shares the transfer's payee or words, whatever the row
// order; without any of these the row order decides. Each side of the transfer stands for one line.
TEST_F(DuplicateCheckTest, OfTwoLinesOfTheAmountTheOneLikeTheTransferIsItsSide) {
    const uint64_t checking = AddAccount(u"Checking", eur);
    const uint64_t savings = AddAccount(u"Savings", eur);
    tavix::TTransaction transfer;
    transfer.date = tavix::ADate{20501};
    transfer.sourceAccount = checking;
    transfer.targetAccount = savings;
    transfer.amountOut = transfer.amountIn = 50;
    transfer.description = u"Rent reserve";
    transfer.payee = shop;
    ASSERT_NE(db.AddTransaction(transfer), 0u);
    const auto line = [&](uint64_t source, uint64_t target, const char16_t* words, const char16_t* memo = u"",
                          uint64_t payee = 0) {
        tavix::TTransaction t;
        t.date = transfer.date;
        t.sourceAccount = source;
        t.targetAccount = target;
        (source != 0 ? t.amountOut : t.amountIn) = 50;
        t.description = words;
        t.comment = memo;
        t.payee = payee;
        return t;
    };
    const LinesCase cases[] = {
        {"the credit that names the paying account",
         {line(0, savings, u"GIFT FROM GRANDMA"), line(0, savings, u"CREDIT TRANSFER CHECKING 4711")},
         {false, true}},
        {"the debit that names the account paid into",
         {line(checking, 0, u"GROCER 0815"), line(checking, 0, u"STANDING ORDER TO SAVINGS")},
         {false, true}},
        {"a name inside another word names nothing",
         {line(0, savings, u"GIFT FROM GRANDMA"), line(0, savings, u"SAVINGSPLAN 12")},
         {true, false}},
        {"the line of the transfer's payee",
         {line(0, savings, u"GIFT"), line(0, savings, u"CREDIT", u"", shop)},
         {false, true}},
        {"the line sharing the transfer's words in another case",
         {line(0, savings, u"GIFT"), line(0, savings, u"CREDIT", u"RENT RESERVE")},
         {false, true}},
        {"nothing alike: the row order",
         {line(0, savings, u"GIFT"), line(0, savings, u"CREDIT")},
         {true, false}},
        {"a line of each account: each side once",
         {line(checking, 0, u"TO 4711"), line(0, savings, u"FROM 0815"), line(0, savings, u"FROM 0815")},
         {true, true, false}},
    };
    ExpectCases(cases);
}

// The savings bank credits a transfer up to kTransferDays after checking was debited. A credit that
// late is the transfer's side when nothing else may be: of two lines of the amount in that time, a
// payment of the same amount may be either, and both stay checked unless one is like the transfer.
TEST_F(DuplicateCheckTest, ACreditDaysAfterTheDebitIsTheSideOnlyWhereNoPaymentMayBeIt) {
    const uint64_t checking = AddAccount(u"Checking", eur);
    const uint64_t savings = AddAccount(u"Savings", eur);
    tavix::TTransaction transfer;
    transfer.date = tavix::ADate{20510}; // a Friday
    transfer.sourceAccount = checking;
    transfer.targetAccount = savings;
    transfer.amountOut = transfer.amountIn = 200;
    transfer.description = u"Savings plan";
    ASSERT_NE(db.AddTransaction(transfer), 0u);
    const auto credit = [&](int day, const char16_t* words, double amount = 200) {
        tavix::TTransaction t;
        t.date = tavix::ADate{20510 + day};
        t.targetAccount = savings;
        t.amountIn = amount;
        t.description = words;
        return t;
    };
    const LinesCase cases[] = {
        {"credited on Monday", {credit(3, u"CREDIT")}, {true}},
        {"credited four days on", {credit(4, u"CREDIT")}, {false}},
        {"credited before the debit", {credit(-1, u"CREDIT")}, {false}},
        {"another amount", {credit(1, u"CREDIT", 201)}, {false}},
        {"a payment of the amount beside it",
         {credit(1, u"CREDIT"), credit(2, u"RENT FROM TENANT")},
         {false, false}},
        {"a payment of the amount on the day and the credit named after",
         {credit(0, u"RENT FROM TENANT"), credit(1, u"FROM CHECKING")},
         {false, true}},
        {"two credits, the one like the transfer",
         {credit(1, u"CREDIT"), credit(2, u"SAVINGS PLAN")},
         {false, true}},
    };
    ExpectCases(cases);
}

// A card line downloaded pending under one id and posted days later under another: the posted
// line is the stored pending one when the statement covers the pending day, no longer lists its
// id, and repeats other ids the store holds (it speaks the store's ids, so that one it leaves out
// is gone). Without all of these it is a line of its own.
TEST_F(DuplicateCheckTest, ALineTheBankGaveANewIdWhenPostingIsTheStoredPendingLine) {
    const auto card = [&](int day, double amount, const char16_t* id, const char16_t* words) {
        tavix::TTransaction t = Outgoing(day, amount, words, u"");
        t.customText1 = id;
        return t;
    };
    ASSERT_NE(db.AddTransaction(card(9, 7, u"X-0", u"CAFE")), 0u);
    ASSERT_NE(db.AddTransaction(card(10, 42.9, u"P-1", u"CARD 1234 PENDING")), 0u);
    ASSERT_NE(db.AddTransaction(card(11, 3, u"X-2", u"BAKERY")), 0u);
    const auto cafe = card(9, 7, u"X-0", u"CAFE");
    const auto posted = [&](int day, double amount = 42.9) {
        return card(day, amount, u"Y-1", u"GROCER 0815");
    };
    const LinesCase cases[] = {
        {"posted two days on", {cafe, posted(12)}, {true, true}},
        {"posted the same day", {cafe, posted(10)}, {true, true}},
        {"the pending id still listed",
         {cafe, card(10, 42.9, u"P-1", u"PENDING"), posted(12)},
         {true, true, false}},
        {"no stored id repeated", {posted(12)}, {false}},
        {"the statement begins after the pending day",
         {card(11, 3, u"X-2", u"BAKERY"), posted(12)},
         {true, false}},
        {"another amount", {cafe, posted(12, 43.9)}, {true, false}},
        {"posted too long after", {cafe, posted(11 + kBankIdDays)}, {true, false}},
        {"dated before the pending line", {cafe, posted(9)}, {true, false}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TImportCandidate> lines = Lines(c.lines);
        for (TImportCandidate& line : lines)
            line.bankId = TCompared::CustomText1;
        ASSERT_NO_FATAL_FAILURE(ExpectMarked(std::move(lines), c.duplicate));
    }
}

// A card payment pending at 49.90 is posted days later at 50.00 under the same id. Where the
// bank's ids are its own the posted line is the booked one, held unchecked with the amount that
// is booked; where the ids count each download's lines, an equal id days away is another line.
TEST_F(DuplicateCheckTest, APendingLinePostedLaterAtAnotherAmountIsHeldWhereTheIdsAreTheBanksOwn) {
    const auto card = [&](int day, double amount, const char16_t* id) {
        tavix::TTransaction t = Outgoing(day, amount, u"CARD 1234 FUEL", u"");
        t.customText1 = id;
        return t;
    };
    ASSERT_NE(db.AddTransaction(card(3, 49.9, u"7C1F-0412")), 0u);
    ASSERT_NE(db.AddTransaction(card(3, 12, u"2")), 0u);
    ASSERT_NE(db.AddTransaction(card(4, 8, u"57")), 0u);
    const struct {
        const char* name;
        std::vector<tavix::TTransaction> lines;
        std::vector<bool> duplicate;
        std::optional<double> booked; // of the first line
    } cases[] = {
        {"posted two days later", {card(5, 50, u"7C1F-0412")}, {true}, 49.9},
        {"the pending line read again after the posted one", {card(1, 50, u"7C1F-0412")}, {true}, 49.9},
        {"as far as an id may move", {card(3 + kBankIdDays, 50, u"7C1F-0412")}, {true}, 49.9},
        {"a day further", {card(4 + kBankIdDays, 50, u"7C1F-0412")}, {false}, {}},
        {"another id", {card(5, 50, u"7C1F-0413")}, {false}, {}},
        {"a count of the download's lines", {card(5, 30, u"2"), card(5, 4, u"1")}, {false, false}, {}},
        {"a number beyond the download's lines", {card(6, 9, u"57")}, {true}, 8},
        {"one id for every line", {card(5, 50, u"7C1F-0412"), card(6, 3, u"7C1F-0412")}, {false, false}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TImportCandidate> lines = Lines(c.lines);
        for (TImportCandidate& line : lines)
            line.bankId = TCompared::CustomText1;
        std::vector<TImportCandidate> copies;
        std::vector<tavix::TTransaction> comparison;
        ASSERT_NO_FATAL_FAILURE(MarkBothWays(lines, copies, comparison));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].duplicate, c.duplicate[i]);
            EXPECT_EQ(lines[i].selected, !c.duplicate[i]);
            EXPECT_EQ(copies[i].duplicate, c.duplicate[i]) << "over the comparison list";
        }
        EXPECT_EQ(lines[0].bookedAmount, c.booked);
        EXPECT_EQ(copies[0].bookedAmount, c.booked);
    }
}

// A QIF read with the payee put into a text brings the payee as that text; the same line booked
// with the payee as a payee (an earlier read, or typed in) holds it as its payee.
TEST_F(DuplicateCheckTest, APayeeReadIntoATextMatchesTheStoredPayeeOfThatName) {
    const uint64_t branch = AddCategory(shop, u"Branch 7");
    tavix::TTransaction stored = Outgoing(1, 30, u"Groceries", u"");
    stored.payee = shop;
    ASSERT_NE(db.AddTransaction(stored), 0u);
    stored = Outgoing(2, 12, u"Groceries", u"paid by card");
    stored.payee = branch;
    ASSERT_NE(db.AddTransaction(stored), 0u);
    ASSERT_NE(db.AddTransaction(Outgoing(3, 9, u"Groceries", u"Shop")), 0u);

    const struct {
        const char* name;
        tavix::TTransaction line;
        TCompared payeeIn;
        bool duplicate;
    } cases[] = {
        {"the payee in the notes", Outgoing(1, 30, u"Groceries", u"Shop"), TCompared::Notes, true},
        {"in the description, the memo left open", Outgoing(1, 30, u"Shop", u""), TCompared::Description,
         true},
        {"written in capitals", Outgoing(1, 30, u"Groceries", u"SHOP"), TCompared::Notes, true},
        {"a payee below another, by its path", Outgoing(2, 12, u"Groceries", u"Shop:Branch 7"),
         TCompared::Notes, true},
        {"the path's last level alone", Outgoing(2, 12, u"Groceries", u"Branch 7"), TCompared::Notes, false},
        {"another payee", Outgoing(1, 30, u"Groceries", u"Bakery"), TCompared::Notes, false},
        {"another memo", Outgoing(1, 30, u"Fuel", u"Shop"), TCompared::Notes, false},
        {"notes that hold the payee's name, read as no payee", Outgoing(1, 30, u"Groceries", u"Shop"),
         TCompared::None, true},
        {"the payee stored as notes", Outgoing(3, 9, u"Groceries", u"Shop"), TCompared::Notes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TImportCandidate> lines = Lines({c.line});
        lines[0].payeeIn = c.payeeIn;
        ASSERT_NO_FATAL_FAILURE(ExpectMarked(std::move(lines), {c.duplicate}));
    }
}

// One payment read another way: the payee's name in another field. A stored line of the day,
// account and amount is the line where one's payee name is the other's payee, description or
// notes; not where a reference or an own word of both differs, nor against a stored line under
// another of the bank's ids.
TEST_F(DuplicateCheckTest, ALineIsFoundByItsPayeesNameInAnotherField) {
    // As a QIF read with the payee into the notes booked it, and as the bank's OFX did.
    ASSERT_NE(db.AddTransaction(Outgoing(1, 23.4, u"Wocheneinkauf", u"REWE Markt")), 0u);
    tavix::TTransaction withId = Outgoing(2, 10, u"REWE MARKT", u"Kartenzahlung");
    withId.customText1 = u"R1";
    ASSERT_NE(db.AddTransaction(withId), 0u);
    tavix::TTransaction filed = Outgoing(3, 5, u"", u"REWE Markt");
    filed.category = food;
    ASSERT_NE(db.AddTransaction(filed), 0u);
    tavix::TTransaction toShop = Outgoing(4, 7, u"Wocheneinkauf");
    toShop.payee = shop;
    ASSERT_NE(db.AddTransaction(toShop), 0u);

    const uint64_t fuel = AddCategory(tavix::kRootExpense, u"Fuel");
    const auto withBankId = [](tavix::TTransaction t, const char16_t* id) {
        t.customText1 = id;
        return t;
    };
    const auto inCategory = [](tavix::TTransaction t, uint64_t category) {
        t.category = category;
        return t;
    };
    const struct {
        const char* name;
        tavix::TTransaction line;
        const char16_t* payeeText;
        bool duplicate;
    } cases[] = {
        {"the OFX name against the payee in the notes",
         withBankId(Outgoing(1, 23.4, u"REWE MARKT", u"Karte"), u"R7"), u"REWE MARKT", true},
        {"letter case and blanks aside", Outgoing(1, 23.4, u"rewe  markt"), u"rewe  markt", true},
        {"another payee", Outgoing(1, 23.4, u"ALDI"), u"ALDI", false},
        {"another amount", Outgoing(1, 23.5, u"REWE MARKT"), u"REWE MARKT", false},
        {"another memo in the same field", Outgoing(1, 23.4, u"Tanken", u"REWE Markt"), u"REWE Markt", false},
        {"the QIF payee against the OFX name", Outgoing(2, 10, u"Einkauf", u"REWE Markt"), u"REWE Markt",
         true},
        {"a stored line under another of the bank's ids", withBankId(Outgoing(2, 10, u"REWE MARKT"), u"R9"),
         u"REWE MARKT", false},
        {"the stored line's category", inCategory(Outgoing(3, 5, u"REWE Markt"), food), u"REWE Markt", true},
        {"another category", inCategory(Outgoing(3, 5, u"REWE Markt"), fuel), u"REWE Markt", false},
        {"the stored payee's name as the description", Outgoing(4, 7, u"shop"), u"", true},
        {"the stored payee's name as the notes", Outgoing(4, 7, u"", u"Shop"), u"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TImportCandidate> lines = Lines({c.line});
        lines[0].payeeText = c.payeeText;
        if (!c.line.customText1.empty()) lines[0].bankId = TCompared::CustomText1;
        ASSERT_NO_FATAL_FAILURE(ExpectMarked(std::move(lines), {c.duplicate}));
    }
}
