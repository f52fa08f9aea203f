// Category group rows up the parent chain and the four families of group sums.

#include "LocaleAmounts.h"
#include "RegisterFixture.h"
#include "Transactionstreeutils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VTUtils;

namespace {

// Gives each test a tree with six columns and the category data of the register fixture. The tests
// add rows by hand, run one of the sum functions over the tree and read the results back from the
// row fields and the cells.
class GroupSums : public ::testing::Test, protected registertest::RegisterData {
protected:
    GroupSums() {
        // Name, Amount, Quantity, Debit, Credit and % visible.
        for (int tag : {0, 3, 7, 11, 12, 14})
            tree.Columns().push_back({tag, 100, 24, true, tag != 0, true, 0});
    }
    // Adds an entry as the register would fill it. Base holds the size without the sign, so an
    // amount of -10 has a Base of 10, and shares can be taken of a total that incomes and expenses
    // do not cancel out.
    VTRow& Entry(TVTNode* parent, std::uint64_t key, double amount, bool excluded = false) {
        VTRow& row = FindOrAddRow(tree, parent, key, kRowEntry);
        row.Amount = amount;
        row.Base = std::fabs(amount);
        row.Quantity = 1;
        row.Excluded = excluded;
        return row;
    }
    std::u16string Text(const VTRow& row, int tag) const { return row.CellOf(tag)->Text.str(); }

    TVTNodeTree tree;
};

TEST_F(GroupSums, CategoryGroupsNestFromTheTopCategoryDown) {
    // One call builds the whole chain: Food at the top, Groceries below it and Fruit last. The
    // node returned is the one for the category asked for, not the top one.
    TVTNode* fruitNode = AddCategoryGroupNode(tree, tree.Root(), db, fruit, nullptr, kGroupCategory);
    ASSERT_EQ(tree.Root()->ChildCount(), 1);
    const TVTNode* foodNode = tree.Root()->FirstChild();
    EXPECT_EQ(foodNode->Row.Key, food);
    EXPECT_EQ(foodNode->Row.Cells[0].Text, u"Food");
    EXPECT_EQ(fruitNode->Parent->Row.Key, groceries);
    EXPECT_EQ(fruitNode->Parent->Parent, foodNode);
    EXPECT_EQ(fruitNode->Row.GroupType, kGroupCategory);

    const std::uint64_t veg = AddCategory(groceries, u"Vegetables");
    TVTNode* vegNode = AddCategoryGroupNode(tree, tree.Root(), db, veg, nullptr, kGroupCategory);
    EXPECT_EQ(vegNode->Parent, fruitNode->Parent) << "a sibling category reuses the groups above it";
    // Three nodes for Food, Groceries and Fruit, plus one for Vegetables. A second Food or
    // Groceries would make it more.
    EXPECT_EQ(tree.NodeCount(), 4u);
    // An unknown id has no chain to build, so the parent passed in comes back and the caller can
    // hang its rows there.
    EXPECT_EQ(AddCategoryGroupNode(tree, tree.Root(), db, 999999, nullptr, kGroupCategory), tree.Root());
}

TEST_F(GroupSums, ParentLoopsLeftByAMergeEndTheWalk) {
    // Two categories naming each other as parent, as a merge of two copies can leave them.
    const std::uint64_t a = AddCategory(tavix::kRootExpense, u"A");
    const std::uint64_t b = AddCategory(a, u"B");
    // Closes the loop: B already has A as its parent, and now A has B. A walk that stops only at a
    // root would never end.
    static_cast<tavix::TCategory*>(db->FindEntry(a, tavix::kTableGeneral))->parentId = b;
    TVTNode* node = AddCategoryGroupNode(tree, tree.Root(), db, b, nullptr, kGroupCategory);
    ASSERT_NE(node, nullptr);
    // How deep the broken chain gets is left open. What matters is that the walk stops and that
    // the node returned is still the one for B.
    EXPECT_LT(node->Level(), 200);
    EXPECT_EQ(node->Row.Key, b);

    TCategoryCache cache;
    EXPECT_EQ(GetCachedCategory(db, b, cache).second, u"B");
    EXPECT_EQ(GetCachedCategory(db, 123456789, cache).second, u"");
    // The id that was not found takes a place in the cache too, with an empty name, next to the
    // entry for B.
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(GroupSums, RegisterGroupsAddTheirChildrenAndGiveShares) {
    VTRow& group = FindOrAddRow(tree, tree.Root(), 1, kRowGroup);
    VTRow& plus = Entry(group.Node, 10, 30);
    VTRow& minus = Entry(group.Node, 11, -10);
    VTRow& excluded = Entry(group.Node, 12, -500, true);
    SumTransactionGroupTotals(tree, tree.Root(), eur, db);
    // The excluded -500 stays out of both sums: Amount is 30 - 10 = 20, and Base is 30 + 10 = 40.
    EXPECT_EQ(group.Amount, 20);
    EXPECT_EQ(group.Base, 40);
    EXPECT_EQ(group.Count, 3) << "an excluded child still counts as present";
    EXPECT_EQ(Text(group, 3), Shown(u"20.00"));
    // Shares are taken from Base, not Amount: 30 / 40 is 75% and 10 / 40 is 25%. Measured against
    // the Amount of 20, the first would be 150%.
    EXPECT_EQ(Text(plus, 14), u"75%");
    EXPECT_EQ(Text(minus, 14), u"25%");
    EXPECT_EQ(Text(excluded, 14), u"0%");
    EXPECT_EQ(Text(group, 11), u"") << "Debit and Credit stay empty at 0";
    EXPECT_EQ(Text(group, 12), u"");
    EXPECT_EQ(Text(group, 14), u"") << "top rows get no share";
}

// The Debit and Credit sums add figures as shown, as the Amount sum does: 0.10 + 0.20 is the 0.30 a
// row of 0.30 holds, so the two sort as equals, and a debit of 0.30 netted by refunds typed with a
// minus is nothing: a blank cell, not a red "0.00".
TEST_F(GroupSums, DebitAndCreditSumsHoldTheFiguresAsShown) {
    const struct {
        const char* name;
        std::vector<double> parts;
        // In doubles 0.1 + 0.2 gives 0.30000000000000004, and 0.3 - 0.1 - 0.2 leaves about
        // -0.00000000000000003. The first would miss the exact comparison below, and the second
        // would count as negative and not as zero.
        double sum;
    } cases[] = {{"0.10 + 0.20", {0.1, 0.2}, 0.3}, {"netted by refunds", {0.3, -0.1, -0.2}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVTNodeTree local;
        // Each case gets a fresh tree, and the columns must be copied before the sums run so that
        // tags 11 and 12 have cells to fill.
        local.Columns() = tree.Columns();
        VTRow& group = FindOrAddRow(local, local.Root(), 1, kRowGroup);
        std::uint64_t key = 10;
        for (double part : c.parts) {
            VTRow& child = FindOrAddRow(local, group.Node, key++, kRowEntry);
            // Both fields get the same figure, so one pass checks the two columns alike.
            child.Debit = child.Credit = part;
        }
        SumTransactionGroupTotals(local, local.Root(), eur, db);
        for (int tag : {11, 12}) {
            const VTColumn* cell = group.CellOf(tag);
            EXPECT_EQ(cell->Value, c.sum) << tag;
            EXPECT_FALSE(cell->Negative) << tag;
            EXPECT_EQ(cell->Text.str(), c.sum == 0 ? u"" : db->FormatAmount(c.sum, eur, true)) << tag;
        }
    }
}

TEST_F(GroupSums, SharesRoundHalfUpAndNeverPassAHundred) {
    const struct {
        double part, rest;
        const char16_t* share;
    } cases[] = {{33.4, 66.6, u"33%"}, {33.5, 66.5, u"34%"}, {100, 0, u"100%"}};
    for (const auto& c : cases) {
        TVTNodeTree local;
        local.Columns() = tree.Columns();
        VTRow& group = FindOrAddRow(local, local.Root(), 1, kRowGroup);
        VTRow& part = FindOrAddRow(local, group.Node, 2, kRowEntry);
        part.Amount = c.part;
        VTRow& rest = FindOrAddRow(local, group.Node, 3, kRowEntry);
        rest.Amount = c.rest;
        part.Base = c.part;
        rest.Base = c.rest;
        SumTransactionGroupTotals(local, local.Root(), eur, db);
        EXPECT_EQ(part.CellOf(14)->Text, c.share) << c.part;
    }
}

TEST_F(GroupSums, EmptiedGroupsGoButSectionsStay) {
    VTRow& section = FindOrAddRow(tree, tree.Root(), 1, kRowSection);
    VTRow& group = FindOrAddRow(tree, section.Node, 2, kRowGroup);
    Entry(group.Node, 10, 30);
    SumTransactionGroupTotals(tree, tree.Root(), eur, db);
    // Starts a refill: marks are cleared, rows found again are marked, and what stays unmarked is
    // deleted at the end. The group and its entry are not asked for again, so they are the ones to
    // go.
    ClearRowMarks(tree, tree.Root());
    FindOrAddRow(tree, tree.Root(), 1, kRowSection); // the section is found, its entries are not
    // This sum runs while the old group with its 30 is still in the tree, and the section must
    // come out at 0 all the same. Rows left unmarked must not count.
    SumTransactionGroupTotals(tree, tree.Root(), eur, db);
    DeleteUnmarkedRows(tree, tree.Root());
    ASSERT_EQ(tree.Root()->ChildCount(), 1);
    EXPECT_EQ(section.Node->ChildCount(), 0);
    EXPECT_EQ(section.Amount, 0);
    // Blank, as a section that never had rows shows it, not a sum of nothing.
    for (const int tag : {3, 7, 11, 12})
        EXPECT_EQ(Text(section, tag), u"") << tag;
    // The first sum had put an amount into this cell. The kind has to go back to text along with
    // the blank, or the cell would still be treated as a figure.
    EXPECT_EQ(section.CellOf(3)->Kind, kCellText);
}

TEST_F(GroupSums, PlanAndEventSums) {
    TVTNodeTree budgets;
    for (int tag = 0; tag <= 6; ++tag)
        budgets.Columns().push_back({tag, 100, 24, true, false, true, 0});
    // For budgets Base is the target and Amount what was spent. 150 of 100 gives 1.5. With a
    // target of 0 there is nothing to divide by, so the ratio is 0, but spending 50 against it
    // still counts as overflow.
    const struct { double target, actual, ratio; } budgetCases[] = {{0, 50, 0.0}, {100, 150, 1.5}};
    for (const auto& c : budgetCases) {
        // The second case finds the rows of the first by their keys, so it also shows that a new
        // sum replaces the old results instead of adding to them.
        ClearRowMarks(budgets, budgets.Root());
        VTRow& group = FindOrAddRow(budgets, budgets.Root(), 1, kRowGroup);
        group.RedOverflow = true;
        VTRow& child = FindOrAddRow(budgets, group.Node, 2, kRowEntry);
        child.Base = c.target;
        child.Amount = c.actual;
        SumBudgetGroupTotals(budgets, budgets.Root(), eur, db);
        EXPECT_DOUBLE_EQ(group.CellOf(6)->Value, c.ratio);
        EXPECT_TRUE(group.CellOf(6)->Negative);
        EXPECT_TRUE(child.RedOverflow) << "the group's overflow colour goes to its children";
        EXPECT_EQ(group.CellOf(3)->Text, db->FormatAmount(c.target, eur, true));
    }

    TVTNodeTree loans;
    loans.Columns() = budgets.Columns();
    VTRow& loanGroup = FindOrAddRow(loans, loans.Root(), 1, kRowGroup);
    VTRow& loan = FindOrAddRow(loans, loanGroup.Node, 2, kRowEntry);
    // The loan ratio goes to tag 5, not 6 as for budgets. It is taken from the size of the amount,
    // 50 / 200 = 0.25, and the minus sign shows only in the Negative flag.
    loan.Base = 200;
    loan.Amount = -50;
    SumLoanGroupTotals(loans, loans.Root(), eur, db);
    EXPECT_DOUBLE_EQ(loanGroup.CellOf(5)->Value, 0.25);
    EXPECT_TRUE(loanGroup.CellOf(5)->Negative) << "a negative paid amount overflows red";

    TVTNodeTree events;
    events.Columns() = budgets.Columns();
    VTRow& withTasks = FindOrAddRow(events, events.Root(), 1, kRowGroup);
    withTasks.GroupType = kGroupCategory;
    // Four tasks with keys 10 to 13, of which only the first is done, so the progress is 1 / 4 =
    // 0.25.
    for (std::uint64_t key = 10; key < 14; ++key) {
        VTRow& task = FindOrAddRow(events, withTasks.Node, key, kRowEntry);
        task.TaskCount = 1;
        task.DoneCount = key == 10 ? 1 : 0;
    }
    VTRow& noTasks = FindOrAddRow(events, events.Root(), 2, kRowGroup);
    noTasks.GroupType = kGroupCategory;
    // This child leaves its task count untouched. The group has a row but nothing to measure, and
    // its cell must stay text, not show a progress of 0.
    FindOrAddRow(events, noTasks.Node, 20, kRowEntry);
    SumEventGroupCounts(events, events.Root());
    EXPECT_EQ(withTasks.CellOf(3)->Kind, kCellProgress);
    EXPECT_DOUBLE_EQ(withTasks.CellOf(3)->Value, 0.25);
    EXPECT_EQ(noTasks.CellOf(3)->Kind, kCellText) << "a group without tasks gets no progress";
}

} // namespace
