/*
 * Checks the rules that fill, copy, merge and validate a transaction in the editor, and the
 * history query that offers earlier entries. The rule tests work on plain TTransaction values
 * without a data base: they set the fields, call one rule and compare the fields or the returned
 * verdict. ClassifyReference and ApplyReference work as a pair, the first turning an id into a
 * slot and the second writing the id to that slot. The history tests do use a data base, which
 * their fixture opens an undo step on before adding entries.
 */
#include "TransactionEditorRules.h"

#include "TavixDB.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace TransactionEditor;

TEST(EditorPresets, NewEntryTakesTheSlotTheAmountBySignAndTheRememberedStatus) {
    struct Case {
        const char* name;
        bool withdrawSlot;
        double amount;
        std::uint64_t account;
        std::uint64_t source, target;
        double out, in;
    };
    // The sign picks the amount field and is then dropped: -25.5 becomes amountOut 25.5, and 12
    // becomes amountIn 12. The slot flag picks the side of the account. Without an account that
    // side gets 1 instead of staying 0.
    const Case cases[] = {
        {"expense of an account", true, -25.5, 7, 7, 0, 25.5, 0},
        {"income of an account", false, 12, 7, 0, 7, 0, 12},
        {"no account, withdraw slot", true, 0, 0, 1, 0, 0, 0},
        {"no account, target slot", false, 0, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavix::TTransaction entry;
        // The time of day has to be cut off, not rounded: 0.75 of a day past 19787 would round to
        // 19788, but 19787 is expected below.
        PresetNew(entry, c.withdrawSlot, c.amount, 42, tavix::ADate{19787}.ToDateTime() + 0.75, c.account, 9,
                  0);
        EXPECT_EQ(entry.sourceAccount, c.source);
        EXPECT_EQ(entry.targetAccount, c.target);
        EXPECT_DOUBLE_EQ(entry.amountOut, c.out);
        EXPECT_DOUBLE_EQ(entry.amountIn, c.in);
        EXPECT_EQ(entry.date.count, 19787);
        EXPECT_EQ(entry.loanId, 42u);
        EXPECT_EQ(entry.header.owner, 9u);
        EXPECT_EQ(entry.status, 0);
    }
}

TEST(EditorPresets, ACopyLeavesItsSplitAndStoredTextsAndIsNeverReconciled) {
    for (std::uint8_t status : {0, 1, 2}) {
        tavix::TTransaction entry;
        entry.status = status;
        entry.splitId = 5;
        // Non-zero ids in all five text fields, so that a field PrepareCopy forgets shows up in
        // the sum below: a single one left over would make it 3.
        entry.descriptionId = entry.commentId = entry.customText1Id = entry.customText2Id =
            entry.attachedFilesId = 3;
        entry.description = u"Bread";
        PrepareCopy(entry);
        // Only status 2 changes, falling back to 1; 0 and 1 pass through as they are.
        EXPECT_EQ(entry.status, status == 2 ? 1 : status);
        EXPECT_EQ(entry.splitId, 0u);
        EXPECT_EQ(entry.descriptionId + entry.commentId + entry.customText1Id + entry.customText2Id +
                      entry.attachedFilesId,
                  0u);
        // The text itself survives although its id is cleared, so the copy keeps what the user
        // reads.
        EXPECT_EQ(entry.description, u"Bread");
    }
}

class MergeFillTest : public ::testing::Test {
protected:
    // The source has a value in nearly every field and the working entry in some of them, with
    // different numbers on the two sides. The value found after a fill therefore tells which side
    // won, for example payee 33 from working or 13 from source.
    MergeFillTest() {
        source.description = u"Rent";
        source.comment = u"March";
        source.customText1 = u"s1";
        source.customText2 = u"s2";
        source.attachedFiles = u"/a.pdf;";
        source.favourite = 1;
        source.category = 11;
        source.familyMember = 12;
        source.payee = 13;
        source.project = 14;
        source.tags = {15};
        source.sourceAccount = 21;
        source.amountOut = 500;
        source.quantity = 2;
        source.tax = 5;

        working.description = u"R";
        working.category = 31;
        working.payee = 33;
        working.tags = {35};
        working.sourceAccount = 41;
        working.amountOut = 25;
        // Date, status and loan are set on the working side only; a fill must leave them alone.
        working.date = tavix::ADate{100};
        working.status = 0;
        working.loanId = 7;
    }
    tavix::TTransaction source;
    tavix::TTransaction working;
};

TEST_F(MergeFillTest, AFullFillTakesTheSourceAccountsAndFillsWhatIsEmpty) {
    working.comment = u"mine";
    // The braces hold the shown amount, source account and target account. A full fill overrides
    // them: the amount becomes 500, not 25, and the account 21, not 41.
    MergeFill(working, source, true, {25, 41, 0});
    EXPECT_EQ(working.description, u"Rent");
    EXPECT_EQ(working.comment, u"mine");
    EXPECT_EQ(working.customText1, u"s1");
    EXPECT_EQ(working.customText2, u"s2");
    EXPECT_EQ(working.attachedFiles, u"/a.pdf;");
    EXPECT_EQ(working.favourite, 1);
    // Description and category are replaced even when already set, here 31 by 11. Payee, tags and
    // comment are taken only if empty, which is why 33 and "mine" stay.
    EXPECT_EQ(working.category, 11u);
    EXPECT_EQ(working.familyMember, 12u);
    EXPECT_EQ(working.payee, 33u);
    EXPECT_EQ(working.project, 14u);
    // Tags are kept as a whole, not merged: the source's 15 is not added to 35.
    EXPECT_EQ(working.tags, std::vector<std::uint64_t>{35});
    EXPECT_DOUBLE_EQ(working.amountOut, 500);
    EXPECT_DOUBLE_EQ(working.quantity, 2);
    EXPECT_DOUBLE_EQ(working.tax, 5);
    EXPECT_EQ(working.sourceAccount, 21u);
    EXPECT_EQ(working.date.count, 100);
    EXPECT_EQ(working.status, 0);
    EXPECT_EQ(working.loanId, 7u);
}

TEST_F(MergeFillTest, AQuickFillKeepsTheShownAccountsAmountAndTheTextsItDoesNotTake) {
    working.customText1 = u"typed";
    MergeFill(working, source, false, {25, 41, 0});
    EXPECT_EQ(working.description, u"Rent");
    EXPECT_EQ(working.customText1, u"typed");
    // Empty in the working entry and set in the source, yet not taken: a quick fill leaves the
    // second custom text, comment and attached files alone, where a full fill would bring them
    // over.
    EXPECT_TRUE(working.customText2.empty());
    EXPECT_TRUE(working.comment.empty());
    EXPECT_TRUE(working.attachedFiles.empty());
    EXPECT_EQ(working.category, 11u);
    EXPECT_DOUBLE_EQ(working.amountOut, 25);
    EXPECT_EQ(working.sourceAccount, 41u);
    EXPECT_EQ(working.targetAccount, 0u);

    // The working amount is still 25 here, so it is the shown amount of 0 that lets the source's
    // 500 in.
    MergeFill(working, source, false, {0, 41, 0});
    EXPECT_DOUBLE_EQ(working.amountOut, 500);
}

TEST(EditorStoring, AnEntryNeedsTheAccountsOfItsTypeAndAnAmount) {
    struct Case {
        const char* name;
        int type;
        std::uint64_t source, target;
        double out, in;
        EntryProblem problem;
    };
    // Type 0 needs the source account, type 1 the target and type 2 both; an account on the wrong
    // side doesn't count. Accounts are checked before amounts, so an entirely empty entry reports
    // NoAccount. The amount only has to differ from zero, and -5 passes.
    const Case cases[] = {
        {"expense", 0, 7, 0, 5, 0, EntryProblem::None},
        {"income", 1, 0, 7, 0, 5, EntryProblem::None},
        {"transfer", 2, 7, 8, 5, 5, EntryProblem::None},
        {"refund: a negative amount is an amount", 0, 7, 0, -5, 0, EntryProblem::None},
        {"entirely empty", 0, 0, 0, 0, 0, EntryProblem::NoAccount},
        {"expense without its account", 0, 0, 7, 5, 0, EntryProblem::NoAccount},
        {"income without its account", 1, 7, 0, 0, 5, EntryProblem::NoAccount},
        {"transfer without a target", 2, 7, 0, 5, 5, EntryProblem::NoAccount},
        {"transfer without a source", 2, 0, 8, 5, 5, EntryProblem::NoAccount},
        {"expense without an amount", 0, 7, 0, 0, 0, EntryProblem::NoAmount},
        {"transfer without an amount", 2, 7, 8, 0, 0, EntryProblem::NoAmount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavix::TTransaction entry;
        entry.sourceAccount = c.source;
        entry.targetAccount = c.target;
        entry.amountOut = c.out;
        entry.amountIn = c.in;
        // The type is passed along because the accounts can't show it: a transfer still lacking
        // its target looks just like an expense.
        EXPECT_EQ(CheckEntry(entry, c.type), c.problem);
    }
}

TEST(EditorReferences, TheFirstKindThatHoldsTheIdDecides) {
    // Kind membership as a tree would answer it: 100 income, 101 expense, 102 other, ...
    const std::map<std::uint64_t, std::uint64_t> kindOf{{100, 2}, {101, 3},  {102, 4}, {103, 6},
                                                        {104, 7}, {105, 11}, {106, 5}};
    // Answers true for kind 4 also with ids 100 and 101, whose own kinds are 2 and 3.
    // ClassifyReference must therefore ask for income and expense before the general kind, or both
    // would end up as plain Category.
    const auto within = [&kindOf](std::uint64_t kind, std::uint64_t id) {
        const auto found = kindOf.find(id);
        // The income and expense trees lie inside the tree of kind 4 as well.
        return found != kindOf.end() && (found->second == kind || (kind == 4 && found->second <= 4));
    };
    struct Case {
        std::uint64_t id;
        ReferenceSlot slot;
        int type;
    };
    // The last column is what ApplyReference returns: the entry type that an income or expense
    // category implies, or -1 where the reference says nothing about the type. Id 999 is in no
    // tree and gets slot None.
    const Case cases[] = {{100, ReferenceSlot::IncomeCategory, 1}, {101, ReferenceSlot::ExpenseCategory, 0},
                          {102, ReferenceSlot::Category, -1},      {103, ReferenceSlot::FamilyMember, -1},
                          {104, ReferenceSlot::Payee, -1},         {105, ReferenceSlot::Project, -1},
                          {106, ReferenceSlot::Tag, -1},           {999, ReferenceSlot::None, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ClassifyReference(c.id, within), c.slot);
        tavix::TTransaction entry;
        entry.payee = 1;
        entry.tags = {106};
        EXPECT_EQ(ApplyReference(entry, c.slot, c.id), c.type);
    }
    tavix::TTransaction entry;
    entry.tags = {106};
    // The tag is already on the entry, so applying it again must not list it twice.
    ApplyReference(entry, ReferenceSlot::Tag, 106);
    EXPECT_EQ(entry.tags, std::vector<std::uint64_t>{106});
    ApplyReference(entry, ReferenceSlot::Payee, 104);
    EXPECT_EQ(entry.payee, 104u);
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override { db.BeginUndoStep(2); }

    // The side left at 0 sets the kind, as in the editor: source only is an expense, target only
    // an income, both a transfer.
    std::uint64_t Add(std::int32_t day, std::uint64_t source, std::uint64_t target,
                      const char16_t* description) {
        tavix::TTransaction transaction;
        transaction.date = tavix::ADate{day};
        transaction.sourceAccount = source;
        transaction.targetAccount = target;
        transaction.description = description;
        return db.AddTransaction(transaction);
    }
    std::uint64_t AddSchedule(std::uint64_t source, std::uint64_t target, const char16_t* description) {
        tavix::TScheduledTransaction schedule;
        schedule.sourceAccount = source;
        schedule.targetAccount = target;
        schedule.description = description;
        return db.AddScheduledTransaction(schedule);
    }
    static std::vector<std::u16string> Descriptions(const std::vector<tavix::TransactionHistory>& items) {
        std::vector<std::u16string> texts;
        for (const tavix::TransactionHistory& item : items)
            texts.push_back(item.Description);
        return texts;
    }

    tavix::TTavixDB db;
};

TEST_F(HistoryTest, OnePerDescriptionOfTheKindNewestFirstThenSorted) {
    const std::uint64_t olderBread = Add(10, 1, 0, u"Bread");
    const std::uint64_t newerBread = Add(12, 1, 0, u"Bread");
    // Differs from Bread only in case and counts as a description of its own.
    Add(11, 1, 0, u"bread");
    // An entry without a description has nothing to offer and must not appear, though it is the
    // newest expense.
    Add(13, 1, 0, u"");
    Add(14, 0, 1, u"Salary");
    Add(15, 1, 2, u"To savings");
    AddSchedule(1, 0, u"Rent");
    AddSchedule(1, 0, u"Rent");
    AddSchedule(0, 1, u"Pension");

    std::vector<tavix::TransactionHistory> history, templates;
    // Asks for at most 24 descriptions of expenses; the last two arguments are the source and
    // target accounts that give the kind.
    db.GetTransactionHistory(history, templates, 24, 1, 0);
    EXPECT_EQ(Descriptions(history), (std::vector<std::u16string>{u"Bread", u"bread"}));
    EXPECT_EQ(history.front().EntryId, newerBread);
    EXPECT_NE(history.front().EntryId, olderBread);
    // Schedules are not reduced to one per description: both Rent entries come back.
    EXPECT_EQ(Descriptions(templates), (std::vector<std::u16string>{u"Rent", u"Rent"}));

    // The vectors still hold the expense results. The call has to replace them, since only Salary
    // and Pension are expected.
    db.GetTransactionHistory(history, templates, 24, 0, 1);
    EXPECT_EQ(Descriptions(history), std::vector<std::u16string>{u"Salary"});
    EXPECT_EQ(Descriptions(templates), std::vector<std::u16string>{u"Pension"});
    db.GetTransactionHistory(history, templates, 24, 1, 2);
    EXPECT_EQ(Descriptions(history), std::vector<std::u16string>{u"To savings"});
    EXPECT_TRUE(templates.empty());
}

TEST_F(HistoryTest, TheLimitKeepsTheMostRecentDescriptions) {
    for (int i = 0; i < 30; ++i) {
        // Thirty names run from A through Z and on to the four characters after Z in the code
        // table, ending with ^.
        const std::u16string name = u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        Add(100 + i, 1, 0, name.c_str());
    }
    std::vector<tavix::TransactionHistory> history, templates;
    db.GetTransactionHistory(history, templates, 24, 1, 0);
    ASSERT_EQ(history.size(), 24u);
    // The limit drops the six oldest, A to F, before the rest is sorted by text. So G comes first
    // and ^, the newest, last; sorting before cutting would have kept A.
    EXPECT_EQ(history.front().Description, u"Item G");
    EXPECT_EQ(history.back().Description, u"Item ^");
}

} // namespace
