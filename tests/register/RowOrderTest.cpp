// Header columns from a stored layout, the row order of a header click and the expansion
// commands.

#include "Transactionstreeutils.h"

#include <gtest/gtest.h>

using namespace VTUtils;

namespace {

// Checks how a stored column list becomes the tree's header, how sorting a column orders the rows,
// and what expanding and collapsing do for the focused row. The sorting tests build a small tree
// through FindOrAddRow, run CompareRows through the tree's Sort and read the keys back in child
// order; the stability test calls SortChildren with a comparison of its own. The expansion tests
// set the focus before each command, because it decides which rows open or close.
Settings::TColumn Column(std::uint32_t tag, bool visible, int width = 110) {
    Settings::TColumn column;
    column.Tag = tag;
    column.Visible = visible;
    column.Width = width;
    return column;
}

TEST(HeaderColumns, VisibleColumnsFirstThenHiddenOnes) {
    TVTNodeTree tree;
    // A hidden column sits between visible ones: tags 2, 1 (hidden), 0, 3 come out as 2, 0, 3, 1,
    // so the visible ones keep their stored order.
    SetupHeaderColumns(tree, {Column(2, true), Column(1, false), Column(0, true, 150), Column(3, true)}, 3);
    const auto& columns = tree.Columns();
    ASSERT_EQ(columns.size(), 4u);
    const int tags[] = {2, 0, 3, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(columns[i].Tag, tags[i]);
        EXPECT_EQ(columns[i].Position, static_cast<int>(i));
    }
    // The minimum of 150 goes to the column stored first, here tag 2 with a width of 110; tag 0
    // has a width of 150 and still gets 24.
    EXPECT_EQ(columns[0].MinWidth, 150);
    EXPECT_EQ(columns[1].MinWidth, 24);
    EXPECT_FALSE(columns[3].Visible);
    // The sort column goes in as tag 3 and comes back as its place in the header, 2.
    EXPECT_EQ(tree.SortColumn(), 2);
}

TEST(HeaderColumns, HiddenFirstOrSortColumnFallsBack) {
    TVTNodeTree tree;
    Settings::TColumn forced = Column(3, true);
    // Visible stays true, so only ForcedHidden can take this column out of view.
    forced.ForcedHidden = true;
    SetupHeaderColumns(tree, {Column(0, false), Column(2, true), forced}, 3);
    for (const TVTHeaderColumn& column : tree.Columns())
        EXPECT_EQ(column.MinWidth, 24) << "the first entry was hidden: no column gets 150";
    EXPECT_EQ(tree.SortColumn(), 0) << "a hidden sort column leaves the first visible one";
    EXPECT_FALSE(tree.Columns()[2].Visible);
    SetupHeaderColumns(tree, {}, 0);
    EXPECT_TRUE(tree.Columns().empty());
}

// A register-like tree: two date rows, a section, and entries with amounts and dates.
class RowOrder : public ::testing::Test {
protected:
    RowOrder() {
        // The first value is the tag and the last the position: tag 2 sits at position 1, tag 3 at
        // position 2. Entry fills cells by tag, while the tests sort by position.
        tree.Columns() = {{0, 150, 150, true, false, true, 0},
                          {2, 110, 24, true, false, true, 1},
                          {3, 110, 24, true, true, true, 2}};
        for (std::int32_t day : {100, 102, 101}) {
            VTRow& row = FindOrAddRow(tree, tree.Root(), static_cast<std::uint64_t>(day), kRowSection);
            row.GroupType = kGroupDate;
            row.Order = day;
        }
        VTRow& total = FindOrAddRow(tree, tree.Root(), 5, kRowSection);
        total.GroupType = kGroupTotal;
        // This is day 100 only because nothing has sorted the tree yet; a test that needs the row
        // later finds it by key.
        TVTNode* day = tree.Root()->FirstChild();
        // Amounts run against the keys, so the two orders cannot be mistaken for each other.
        Entry(day, 30, 100, -7.0);
        Entry(day, 10, 100, 5.0);
        Entry(day, 20, 100, 2.0);
        // Added last, with the highest key and a text late in the alphabet, so in an ascending
        // sort only its kind can bring it to the front.
        VTRow& group = FindOrAddRow(tree, day, 40, kRowGroup);
        group.SetCellText(0, u"Zoo");
    }
    void Entry(TVTNode* parent, std::uint64_t key, std::int32_t date, double amount) {
        VTRow& row = FindOrAddRow(tree, parent, key, kRowEntry);
        row.SetCellDate(2, date);
        row.SetCellAmount(3, amount);
    }
    // The direction goes in twice: the tree turns the order itself, and CompareRows needs it so
    // that date, total and group rows can stand still while entries reverse. The direction of the
    // dates reaches only CompareRows.
    void Sort(int column, bool ascending, bool datesAscending) {
        tree.Sort([&](const TVTNode& l, const TVTNode& r,
                      int c) { return CompareRows(&l.Row, &r.Row, c, ascending, datesAscending); },
                  column, ascending);
    }
    std::vector<std::uint64_t> Keys(const TVTNode* node) const {
        std::vector<std::uint64_t> keys;
        for (const auto& child : node->Children)
            keys.push_back(child->Row.Key);
        return keys;
    }
    TVTNodeTree tree;
};

TEST_F(RowOrder, FixedRowsKeepTheirPlaceWhateverTheColumn) {
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        Sort(1, ascending, false);
        EXPECT_EQ(Keys(tree.Root()), (std::vector<std::uint64_t>{5, 102, 101, 100}));
        Sort(1, ascending, true);
        EXPECT_EQ(Keys(tree.Root()), (std::vector<std::uint64_t>{5, 100, 101, 102}));
    }
}

TEST_F(RowOrder, EntriesFollowTheColumnAndGroupsStayFirst) {
    TVTNode* day = nullptr;
    for (const auto& child : tree.Root()->Children)
        if (child->Row.Key == 100) day = child.get();
    ASSERT_NE(day, nullptr);
    constexpr int kDateColumn = 1;
    constexpr int kAmountColumn = 2;
    Sort(kDateColumn, true, true);
    EXPECT_EQ(Keys(day), (std::vector<std::uint64_t>{40, 10, 20, 30})) << "equal dates fall back to the keys";
    Sort(kDateColumn, false, true);
    EXPECT_EQ(Keys(day), (std::vector<std::uint64_t>{40, 30, 20, 10})) << "and reverse with the direction";
    // Descending amounts are 5, 2 and -7, which gives keys 10, 20, 30; falling back to the keys
    // would have given 30, 20, 10.
    Sort(kAmountColumn, false, true);
    EXPECT_EQ(Keys(day), (std::vector<std::uint64_t>{40, 10, 20, 30}));
    Sort(kAmountColumn, true, true);
    EXPECT_EQ(Keys(day), (std::vector<std::uint64_t>{40, 30, 20, 10}));
}

TEST(RowOrderSort, MergeSortKeepsEqualRowsInPlaceInBothDirections) {
    // Compare results of 0 must keep the left row first, ascending or descending.
    TVTNodeTree tree;
    for (std::uint64_t key = 0; key < 9; ++key)
        FindOrAddRow(tree, tree.Root(), key, kRowEntry).Order = static_cast<std::int32_t>(key % 3);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    const auto byOrder = [&](const TVTNode& l, const TVTNode& r, int) {
        calls.emplace_back(l.Row.Key, r.Row.Key);
        return l.Row.Order < r.Row.Order ? -1 : (l.Row.Order > r.Row.Order ? 1 : 0);
    };
    tree.SortChildren(tree.Root(), byOrder, 0, true);
    std::vector<std::uint64_t> keys;
    for (const auto& child : tree.Root()->Children)
        keys.push_back(child->Row.Key);
    EXPECT_EQ(keys, (std::vector<std::uint64_t>{0, 3, 6, 1, 4, 7, 2, 5, 8}));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), (std::pair<std::uint64_t, std::uint64_t>{0, 1})) << "compare(left, right)";

    // Starts from the ascending result. Reversing that list would put 8, 5, 2 first; the expected
    // 2, 5, 8 means that the values turn and ties do not.
    tree.SortChildren(tree.Root(), byOrder, 0, false);
    keys.clear();
    for (const auto& child : tree.Root()->Children)
        keys.push_back(child->Row.Key);
    EXPECT_EQ(keys, (std::vector<std::uint64_t>{2, 5, 8, 1, 4, 7, 0, 3, 6}));
}

TEST(RowOrderCompare, TextsByLocaleAndIconsByIndex) {
    VTRow a, b;
    a.Kind = b.Kind = kRowEntry;
    a.Cells.resize(1);
    b.Cells.resize(1);
    a.Cells[0].Text = u"apple";
    b.Cells[0].Text = u"banana";
    EXPECT_LT(CompareRows(&a, &b, 0, true, true), 0);
    // With both texts empty the icons decide: 3 ties with 3, then 1 goes before 2.
    a.Cells[0].Text.clear();
    b.Cells[0].Text.clear();
    a.Cells[0].Icons = {3, 1};
    b.Cells[0].Icons = {3, 2};
    EXPECT_EQ(CompareRows(&a, &b, 0, true, true), -1);
    b.Cells[0].Icons = {3};
    EXPECT_EQ(CompareRows(&a, &b, 0, true, true), 1) << "the longer list goes after";
    EXPECT_EQ(CompareRows(&a, &b, 5, true, true), 0) << "a column beyond the cells compares equal";
    EXPECT_EQ(CompareRows(&a, nullptr, 0, true, true), 0);
}

TEST(Expansion, CollapseAllKeepsTheFocusedGroupOpen) {
    TVTNodeTree tree;
    VTRow& group = FindOrAddRow(tree, tree.Root(), 1, kRowGroup);
    VTRow& sub = FindOrAddRow(tree, group.Node, 2, kRowGroup);
    VTRow& entry = FindOrAddRow(tree, sub.Node, 3, kRowEntry);
    VTRow& other = FindOrAddRow(tree, tree.Root(), 4, kRowGroup);
    FindOrAddRow(tree, other.Node, 5, kRowEntry);

    tree.SetFocused(entry.Node);
    ExpandAll(tree);
    EXPECT_TRUE(group.Node->Expanded && sub.Node->Expanded && other.Node->Expanded)
        << "a focused entry row opens the whole tree";

    tree.SetFocused(group.Node);
    CollapseAll(tree);
    EXPECT_TRUE(group.Node->Expanded);
    EXPECT_FALSE(sub.Node->Expanded);
    EXPECT_TRUE(other.Node->Expanded) << "only the focused subtree closes";

    // An entry does not limit the command to a subtree, so both top groups close, even the one
    // without the focus.
    tree.SetFocused(entry.Node);
    CollapseAll(tree);
    EXPECT_FALSE(group.Node->Expanded || other.Node->Expanded);
}

} // namespace
