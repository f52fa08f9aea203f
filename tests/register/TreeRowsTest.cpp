// Rows found or added by key, marks, deletion of unmarked rows, stripes, text search and cell
// setters, on a node tree without a window.

#include "Transactionstreeutils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VTUtils;

namespace {

// A header of three columns: Name (0), Comment (1, hidden) and Amount (3, right-aligned).
void ThreeColumns(TVTNodeTree& tree) {
    // In each entry the first number is the column's tag, and the last two flags are right-aligned
    // and visible. Tag and position differ for Amount: its cell is Cells[2] but is reached as
    // CellOf(3).
    tree.Columns() = {{0, 150, 150, true, false, true, 0},
                      {1, 110, 24, true, false, false, 1},
                      {3, 110, 24, true, true, true, 2}};
}

TEST(TreeRows, FindOrAddRowKeepsOneRowPerKeyAndParent) {
    TVTNodeTree tree;
    ThreeColumns(tree);
    // Starts as true, so the false expected next must have been written by the call.
    bool filled = true;
    VTRow& first = FindOrAddRow(tree, tree.Root(), 7, kRowGroup, &filled);
    EXPECT_FALSE(filled);
    first.SetCellText(0, u"Food");
    VTRow& again = FindOrAddRow(tree, tree.Root(), 7, kRowGroup, &filled);
    EXPECT_TRUE(filled);
    // The addresses are compared, not the contents: callers hold references to rows while further
    // rows are looked up.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(again.Cells[0].Text, u"Food") << "a filled row is handed back untouched";
    // Without asking, the row is filled again and loses its texts.
    FindOrAddRow(tree, tree.Root(), 7, kRowGroup);
    EXPECT_TRUE(again.Cells[0].Text.empty());

    VTRow& child = FindOrAddRow(tree, first.Node, 7, kRowEntry);
    EXPECT_NE(&child, &first) << "the same key under another parent is another row";
    EXPECT_EQ(tree.Root()->ChildCount(), 1);
    // Two rows, the group and its child; the root is not counted.
    EXPECT_EQ(tree.NodeCount(), 2u);
}

TEST(TreeRows, RefillResetsCellsButKeepsTheListsFields) {
    TVTNodeTree tree;
    ThreeColumns(tree);
    VTRow& row = FindOrAddRow(tree, tree.Root(), 1, kRowEntry);
    // These four fields belong to the list that owns the row. A refill may reset cells, but it
    // must leave these as they were.
    row.GroupType = kGroupCategory;
    row.MatchText = u"RENT";
    row.Order = 42;
    row.Amount = -5;
    row.SetCellText(0, u"Rent");
    row.SetCellIcon(0, nullptr, 3);
    // Stands for the start of a rebuild: the row stays in the tree but loses its mark until it is
    // found again.
    ClearRowMarks(tree, tree.Root());
    bool filled = true;
    FindOrAddRow(tree, tree.Root(), 1, kRowEntry, &filled);
    EXPECT_FALSE(filled) << "found, but not yet filled in this rebuild";
    EXPECT_TRUE(row.Present);
    EXPECT_TRUE(row.Cells[0].Text.empty());
    EXPECT_TRUE(row.Cells[0].Icons.empty());
    EXPECT_EQ(row.GroupType, kGroupCategory);
    EXPECT_EQ(row.MatchText, u"RENT");
    EXPECT_EQ(row.Order, 42);
    EXPECT_EQ(row.Amount, -5);
}

TEST(TreeRows, CellsFollowTheHeaderColumns) {
    TVTNodeTree tree;
    ThreeColumns(tree);
    VTRow& row = FindOrAddRow(tree, tree.Root(), 1, kRowEntry);
    ASSERT_EQ(row.Cells.size(), 3u);
    // The hidden Comment column keeps its place as an invalid cell, so that the cells after it
    // stay in line with the header.
    EXPECT_FALSE(row.Cells[1].Valid);
    EXPECT_TRUE(row.Cells[2].RightAligned);
    EXPECT_FALSE(row.HasCell(1)) << "a hidden column has a cell but no map entry";
    // Setting a text by the tag of a hidden column does nothing, so a caller can fill all its
    // columns without asking which are shown.
    row.SetCellText(1, u"ignored");
    EXPECT_TRUE(row.Cells[1].Text.empty());
    EXPECT_TRUE(row.HasCell(3));
    EXPECT_FALSE(row.HasCell(40));
    row.SetCellText(40, u"ignored");

    // Showing the column again gives the next fill a cell for it.
    tree.Columns()[1].Visible = true;
    // The row takes on the changed header only when it is filled again, not at the moment the
    // column is shown.
    FindOrAddRow(tree, tree.Root(), 1, kRowEntry);
    EXPECT_TRUE(row.HasCell(1));

    // Hidden columns after the last visible one take no cell; the rest keep their places.
    tree.Columns().push_back({7, 110, 24, true, true, false, 3});
    tree.Columns().push_back({8, 110, 24, true, false, false, 4});
    // Name and Comment are now the only visible columns, with three hidden ones behind them, so
    // two cells remain.
    tree.Columns()[2].Visible = false;
    RefillRow(tree, row, kRowEntry);
    ASSERT_EQ(row.Cells.size(), 2u);
    EXPECT_TRUE(row.HasCell(1));
    EXPECT_FALSE(row.HasCell(3));
    EXPECT_FALSE(row.HasCell(7));
    EXPECT_EQ(CompareRows(&row, &row, 4, true, true), 0) << "no cell to compare";

    // A tree without columns still gives each row one valid cell with tag 0, so a plain list can
    // set a text without a header.
    TVTNodeTree bare;
    VTRow& only = FindOrAddRow(bare, bare.Root(), 1, kRowEntry);
    ASSERT_EQ(only.Cells.size(), 1u);
    EXPECT_TRUE(only.Cells[0].Valid);
    EXPECT_TRUE(only.HasCell(0));
}

// Lists of other columns filled in turn, as two windows refresh one after the other: each row
// reaches for every tag the cell of the last visible column with that tag, as a search through its
// cells finds it, also in a copy that outlives its list.
TEST(TreeRows, RowsOfListsWithOtherColumnsFilledInTurnReachTheirOwnCells) {
    using TLayout = std::vector<TVTHeaderColumn>;
    const std::vector<TLayout> layouts = {
        {{0, 150, 150, true, false, true, 0},
         {1, 110, 24, true, false, false, 1},
         {3, 110, 24, true, true, true, 2}},
        {{3, 110, 24, true, true, true, 0}, {0, 150, 150, true, false, true, 1}},
        // Two visible columns of one tag, a tag beyond the map, a hidden one between.
        {{2, 90, 24, true, false, true, 0},
         {5, 90, 24, true, false, false, 1},
         {2, 90, 24, true, false, true, 2},
         {45, 90, 24, true, false, true, 3},
         {39, 90, 24, true, false, true, 4}},
        {},
    };
    // The slow but plain way to find a cell, used to check CellOf. There is no break, so the last
    // visible column of a tag wins. A tag outside the map gives null even when a cell carries it,
    // as with tag 45.
    const auto searched = [](const VTRow& row, int tag) -> const VTColumn* {
        const VTColumn* found = nullptr;
        for (const VTColumn& cell : row.Cells)
            if (cell.Valid && cell.Tag == tag) found = &cell;
        return tag >= 0 && tag < kColumnMapSize ? found : nullptr;
    };
    // Held by pointer, so that each tree keeps its address while the vector grows.
    std::vector<std::unique_ptr<TVTNodeTree>> trees;
    for (const TLayout& layout : layouts) {
        trees.push_back(std::make_unique<TVTNodeTree>());
        trees.back()->Columns() = layout;
    }
    // The key runs in the outer loop so that the trees take turns. Each fill then follows one with
    // another header, and a column map carried over from it would show up as a wrong cell.
    for (std::uint64_t key = 1; key <= 3; ++key)
        for (auto& tree : trees)
            FindOrAddRow(*tree, tree->Root(), key, kRowEntry);
    std::vector<VTRow> copies;
    for (std::size_t i = 0; i < trees.size(); ++i)
        for (const auto& node : trees[i]->Root()->Children) {
            // Runs from below the first valid tag to past 45, the highest one used, so both ends
            // of the map are crossed.
            for (int tag = -1; tag <= 46; ++tag)
                EXPECT_EQ(node->Row.CellOf(tag), searched(node->Row, tag))
                    << "layout " << i << " tag " << tag;
            copies.push_back(node->Row);
        }
    // From here on the copies have to do without the trees, nodes and headers they came from.
    trees.clear();
    for (const VTRow& copy : copies)
        for (int tag = -1; tag <= 46; ++tag)
            EXPECT_EQ(copy.CellOf(tag), searched(copy, tag)) << "copy, tag " << tag;
    EXPECT_EQ(VTRow().CellOf(0), nullptr) << "a row never filled has no cells";
}

// The cells of a tree's columns worked out once, as a rebuild does for its many rows, fill a fresh
// row and a row found again with the cells of another header alike: a cell per column up to the
// last visible one, each fresh with its column's fields, each tag reaching the last visible column
// of that tag. Headers with more columns than the worked-out cells keep in place too.
TEST(TreeRows, CellsWorkedOutOnceFillEachRowAsItsColumnsSay) {
    using TLayout = std::vector<TVTHeaderColumn>;
    TLayout wide;
    // Tags repeat after 37 columns, and each column with i % 5 == 1 is hidden. Tag 2 thus sits on
    // the visible columns 2 and 39, where the later must win, while tag 1 sits on 1, which is
    // hidden, and 38.
    for (int i = 0; i < 40; ++i)
        wide.push_back({i % 37, 90, 24, true, i % 3 == 0, i % 5 != 1, i});
    // A hidden column at the very end, which must take no cell: 41 columns, 40 cells.
    wide.push_back({38, 90, 24, true, false, false, 40});
    const std::vector<TLayout> layouts = {
        wide,
        {{0, 150, 150, true, false, true, 0},
         {1, 110, 24, true, false, false, 1},
         {3, 110, 24, true, true, true, 2}},
        {{3, 110, 24, true, true, false, 0}},
        {},
    };
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(i);
        const TLayout& columns = layouts[i];
        TVTNodeTree tree;
        // Rows that earlier headers filled, one with texts and icons in its cells.
        tree.Columns() = wide;
        VTRow& wideRow = FindOrAddRow(tree, tree.Root(), 1, kRowEntry);
        // Puts something other than the default into every field checked below, so that a field
        // the refill forgets is seen.
        for (VTColumn& cell : wideRow.Cells) {
            cell.Text = u"a text longer than a cell holds";
            cell.Icons = {4, 5, 6};
            cell.Value = 3;
            cell.Number = 9;
            cell.Kind = kCellNumber;
            cell.Negative = true;
            cell.HasSubTexts = true;
            cell.SetSubTexts(u"upper", u"lower");
        }
        ThreeColumns(tree);
        // Filled as a group here and as an entry later, so the kind has to be replaced as well.
        VTRow& narrowRow = FindOrAddRow(tree, tree.Root(), 2, kRowGroup);
        narrowRow.SetCellAmount(3, -2);

        tree.Columns() = columns;
        // Made after the columns are set, since it is worked out from the tree's header as it
        // stands now.
        const TRowCells cells(tree);
        std::vector<VTRow*> filled;
        // Key 1 finds the wide row, key 2 the narrow one, and key 3 has no row yet, so one loop
        // covers refilling and adding.
        for (std::uint64_t key : {1, 2, 3})
            filled.push_back(&RefillOrAddRow(tree, tree.Root(), tree.FindChildByKey(tree.Root(), key), key,
                                             kRowEntry, cells));
        std::size_t expected = columns.size();
        // Drops hidden columns from the end but stops at one cell. The three-column header keeps
        // 3, the header with a single hidden column keeps 1, and the empty header is raised from 0
        // to 1 below.
        while (expected > 1 && !columns[expected - 1].Visible)
            --expected;
        if (columns.empty()) expected = 1;
        for (const VTRow* row : filled) {
            SCOPED_TRACE(row->Key.get());
            EXPECT_EQ(row->Kind, kRowEntry);
            EXPECT_TRUE(row->Present);
            ASSERT_EQ(row->Cells.size(), expected);
            for (std::size_t c = 0; c < expected; ++c) {
                const VTColumn& cell = row->Cells[c];
                // For an empty header the one cell must look like that of a visible, left-aligned
                // column with tag 0.
                const TVTHeaderColumn column =
                    columns.empty() ? TVTHeaderColumn{0, 0, 0, true, false, true, 0} : columns[c];
                EXPECT_EQ(cell.Valid, column.Visible) << c;
                EXPECT_EQ(cell.Tag, column.Tag) << c;
                EXPECT_EQ(cell.RightAligned, column.RightAligned) << c;
                EXPECT_EQ(cell.Kind, kCellText) << c;
                EXPECT_EQ(cell.Value, 0.0) << c;
                EXPECT_EQ(cell.Number, 0) << c;
                EXPECT_FALSE(cell.Negative) << c;
                EXPECT_FALSE(cell.HasSubTexts) << c;
                EXPECT_TRUE(cell.SubTexts().Upper().empty() && cell.SubTexts().Lower().empty()) << c;
                EXPECT_EQ(cell.Images.get(), nullptr) << c;
                EXPECT_TRUE(cell.Text.empty()) << c;
                EXPECT_TRUE(cell.Icons.empty()) << c;
            }
            for (int tag = -1; tag <= 41; ++tag) {
                const VTColumn* last = nullptr;
                for (const VTColumn& cell : row->Cells)
                    if (cell.Valid && cell.Tag == tag) last = &cell;
                EXPECT_EQ(row->CellOf(tag), tag >= 0 && tag < kColumnMapSize ? last : nullptr) << tag;
            }
        }
    }
}

TEST(TreeRows, AmountSetterMarksOnlyRealNegatives) {
    TVTNodeTree tree;
    ThreeColumns(tree);
    VTRow& row = FindOrAddRow(tree, tree.Root(), 1, kRowEntry);
    // -0.0 has its sign bit set and NaN compares as neither less nor greater, yet neither may be
    // marked, so the rule is "less than zero" and not "has a minus sign". All values go through
    // the same cell, so the 0.0 after -0.01 also shows that the mark is taken back.
    const struct {
        double value;
        bool negative;
    } cases[] = {{-0.0, false}, {-0.01, true}, {0.0, false}, {std::nan(""), false}, {12.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        row.SetCellAmount(3, c.value);
        EXPECT_EQ(row.CellOf(3)->Negative, c.negative);
        EXPECT_EQ(row.CellOf(3)->Kind, kCellAmount);
    }
}

TEST(TreeRows, UnmarkedRowsGoWithTheirSubtree) {
    TVTNodeTree tree;
    ThreeColumns(tree);
    VTRow& group = FindOrAddRow(tree, tree.Root(), 1, kRowGroup);
    FindOrAddRow(tree, group.Node, 10, kRowEntry);
    VTRow& kept = FindOrAddRow(tree, tree.Root(), 2, kRowGroup);
    FindOrAddRow(tree, kept.Node, 20, kRowEntry);
    ClearRowMarks(tree, tree.Root());
    // The second group and one child of the first are found again.
    FindOrAddRow(tree, tree.Root(), 2, kRowGroup);
    FindOrAddRow(tree, kept.Node, 20, kRowEntry);
    // The child is marked while its group is not. The child's mark does not save it: the group
    // goes and takes the child along.
    FindOrAddRow(tree, group.Node, 10, kRowEntry);
    DeleteUnmarkedRows(tree, tree.Root());
    ASSERT_EQ(tree.Root()->ChildCount(), 1);
    EXPECT_EQ(tree.Root()->FirstChild()->Row.Key, 2u);
    // The kept row stood second and has moved up to index 0.
    EXPECT_EQ(tree.Root()->FirstChild()->Index(), 0);
    EXPECT_EQ(tree.NodeCount(), 2u);
}

TEST(TreeRows, ManySiblingsAreFoundByKeyAfterDeletions) {
    TVTNodeTree tree;
    for (std::uint64_t key = 0; key < 1000; ++key)
        FindOrAddRow(tree, tree.Root(), key * 3, kRowEntry);
    ClearRowMarks(tree, tree.Root());
    // Every second row is found again, those with the keys 0, 6, 12 and so on, which leaves 500 of
    // 1000.
    for (std::uint64_t key = 0; key < 1000; key += 2)
        FindOrAddRow(tree, tree.Root(), key * 3, kRowEntry);
    DeleteUnmarkedRows(tree, tree.Root());
    ASSERT_EQ(tree.Root()->ChildCount(), 500);
    bool filled = false;
    FindOrAddRow(tree, tree.Root(), 6, kRowEntry, &filled);
    // Key 6 was already filled in this rebuild, so it is reported as filled. Key 3 was deleted, so
    // it is added as a new row and brings the count to 501.
    EXPECT_TRUE(filled);
    FindOrAddRow(tree, tree.Root(), 3, kRowEntry, &filled);
    EXPECT_FALSE(filled) << "a deleted key must not be found again";
    EXPECT_EQ(tree.Root()->ChildCount(), 501);
    // After deletions and an added row each child's stored index must still equal its place among
    // its siblings.
    for (int i = 0; i < tree.Root()->ChildCount(); ++i)
        ASSERT_EQ(tree.Root()->Children[static_cast<std::size_t>(i)]->Index(), i);
}

TEST(TreeRows, StripesAlternateThroughSubtrees) {
    TVTNodeTree tree;
    VTRow& first = FindOrAddRow(tree, tree.Root(), 1, kRowGroup);
    VTRow& a = FindOrAddRow(tree, first.Node, 11, kRowEntry);
    VTRow& b = FindOrAddRow(tree, first.Node, 12, kRowEntry);
    VTRow& second = FindOrAddRow(tree, tree.Root(), 2, kRowEntry);
    VTRow& third = FindOrAddRow(tree, tree.Root(), 3, kRowEntry);
    // From top to bottom the rows are first, a, b, second, third, and the stripe flips at each
    // step: false, true, false, true, false. The count does not start anew inside the group.
    SetStripeFlags(tree, tree.Root(), true);
    EXPECT_FALSE(first.Stripe);
    EXPECT_TRUE(a.Stripe);
    EXPECT_FALSE(b.Stripe);
    EXPECT_TRUE(second.Stripe);
    EXPECT_FALSE(third.Stripe);
}

TEST(TreeRows, TextSearchLooksAtVisibleCellsOnly) {
    TVTNodeTree tree;
    ThreeColumns(tree);
    VTRow& row = FindOrAddRow(tree, tree.Root(), 1, kRowEntry);
    row.SetCellText(0, u"Weekly groceries");
    // Written straight into the cell, because SetCellText passes over hidden columns and would
    // leave nothing for the search to miss.
    row.Cells[1].Text = u"hidden note";
    // The cell holds mixed case and the search text is in capitals: the row's side is folded, and
    // the caller passes the text in upper case.
    EXPECT_TRUE(RowMatchesText(row, u"GROCER"));
    EXPECT_FALSE(RowMatchesText(row, u"NOTE"));
    EXPECT_FALSE(RowMatchesText(row, u""));
    row.MatchText = u"WEEKLY GROCERIES";
    EXPECT_EQ(FindChildByText(tree, tree.Root(), u"WEEKLY GROCERIES"), &row);
    // This lookup compares MatchText exactly as stored, so a text in lower case finds nothing.
    EXPECT_EQ(FindChildByText(tree, tree.Root(), u"weekly groceries"), nullptr);
    EXPECT_EQ(FindChildByText(tree, nullptr, u"WEEKLY GROCERIES"), nullptr);
}

TEST(TreeRows, RowIconGoesToTheFirstVisibleCell) {
    TVTNodeTree tree;
    // The hidden column comes first, so the first cell and the first visible cell are different
    // ones.
    tree.Columns() = {{1, 110, 24, true, false, false, 0}, {0, 150, 150, true, false, true, 1}};
    VTRow& row = FindOrAddRow(tree, tree.Root(), 1, kRowSection);
    SetRowIcon(row, nullptr, 17, u"March, 7");
    EXPECT_TRUE(row.Cells[0].Text.empty());
    EXPECT_EQ(row.Cells[1].Text, u"March, 7");
    EXPECT_EQ(row.Cells[1].Icons, std::vector<std::uint32_t>{17});
}

TEST(TreeRows, SelectedNodesAreCollectedParentsFirst) {
    TVTNodeTree tree;
    VTRow& group = FindOrAddRow(tree, tree.Root(), 1, kRowGroup);
    VTRow& child = FindOrAddRow(tree, group.Node, 2, kRowEntry);
    VTRow& other = FindOrAddRow(tree, tree.Root(), 3, kRowEntry);
    // Selected in another order than they stand in the tree, so the result shows that the walk
    // decides the order and not the clicks.
    tree.SetSelected(other.Node, true);
    tree.SetSelected(child.Node, true);
    tree.SetSelected(group.Node, true);
    // Begins with an entry of its own to show that the nodes are appended and the vector is not
    // cleared first.
    std::vector<TVTNode*> selected{nullptr};
    CollectSelectedNodes(tree.Root(), selected);
    EXPECT_EQ(selected, (std::vector<TVTNode*>{nullptr, group.Node, child.Node, other.Node}));
    // Deleting the group also removes its selected child, so the count falls from 3 to 1 and no
    // deleted node stays selected.
    tree.DeleteNode(group.Node);
    EXPECT_EQ(tree.SelectedCount(), 1u) << "deleted rows leave the selection";
}

} // namespace
