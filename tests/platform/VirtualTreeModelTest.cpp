// The tree view's item model under Qt's model checks while the node tree changes in every way a
// list changes it: rows added, deleted, moved, sorted, cleared, opened, closed and ticked.

#include "GuiTestSupport.h"
#include "ModelCheck.h"
#include "VirtualTree.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

namespace {

// Holds one shown view with three columns. The tests change its node tree directly and then
// compare what the view's model reports with the tree itself.
class VirtualTreeModel : public GuiTest {
protected:
    VirtualTreeModel() {
        for (int tag = 0; tag < 3; ++tag)
            view.Nodes().Columns().push_back({tag, 80, 24, true, false, true, tag});
        view.ApplyHeader();
        view.resize(300, 200);
        view.show();
    }
    // The cells are sized to the three columns, but only the first gets a text and is marked
    // valid. The text goes by key % 3, so many rows read alike (10 and 13 both give "row B") and a
    // row must be told apart by its key or its node.
    TVTNode* Add(TVTNode* parent, std::uint64_t key) {
        TVTNode* node = view.Nodes().AddChild(parent, key);
        node->Row.Cells.resize(3);
        node->Row.Cells[0].Valid = true;
        static constexpr std::u16string_view kNames[] = {u"row A", u"row B", u"row C"};
        node->Row.Cells[0].Text = kNames[key % 3];
        return node;
    }

    TVirtualDrawTree view;
};

TEST_F(VirtualTreeModel, EveryChangeOfTheNodesKeepsTheModelsRules) {
    // Made before the first step, so the checker is there for all the changes that follow.
    TModelCheck check(view.model());
    TVTNodeTree& nodes = view.Nodes();
    // Set by the first step and captured by reference, so the later steps work on the same two
    // nodes. After "cleared" neither old pointer is read again: the last step sets a anew before
    // using it.
    TVTNode* a = nullptr;
    TVTNode* b = nullptr;
    using Step = std::function<void()>;
    // The steps share one tree and run in this order, each starting from what the one before left.
    // Moving a step can take away the nodes that a later one needs.
    const std::pair<const char*, Step> steps[] = {
        {"rows added",
         [&] {
             nodes.BeginUpdate();
             // Keys 1 and 2 are not multiples of 3, so these two nodes outlive the later
             // DeleteWhere and a is still there to be ticked.
             a = Add(nullptr, 1);
             b = Add(nullptr, 2);
             // Keys 10 to 39 give each parent fifteen children, the even keys under a and the odd
             // ones under b.
             for (std::uint64_t key = 10; key < 40; ++key)
                 Add(key % 2 == 0 ? a : b, key);
             nodes.EndUpdate();
         }},
        {"opened", [&] { nodes.FullExpand(nullptr); }},
        {"a row added outside a bracket", [&] { Add(a, 99); }},
        {"sorted backwards",
         [&] {
             nodes.Sort(
                 [](const TVTNode& left, const TVTNode& right, int) {
                     // Two comparisons instead of a subtraction, so no difference between keys can
                     // wrap or lose its sign.
                     return left.Row.Key < right.Row.Key ? -1 : (left.Row.Key > right.Row.Key ? 1 : 0);
                 },
                 0, false);
         }},
        {"a row moved", [&] { nodes.MoveNode(a->FirstChild(), b); }},
        {"a selected row deleted",
         [&] {
             // Focused first, so that the node deleted next is the one the view stands on.
             view.FocusNode(b->FirstChild());
             nodes.DeleteNode(b->FirstChild());
         }},
        {"rows deleted by a test",
         [&] { nodes.DeleteWhere([](const TVTNode& node) { return node.Row.Key % 3 == 0; }); }},
        {"closed", [&] { nodes.FullCollapse(nullptr); }},
        {"ticked",
         [&] {
             // Written straight to the node, so that the tick below, which goes through the model,
             // has something to change and must reach the node itself.
             a->Check = TVTCheckState::Unchecked;
             view.model()->setData(view.IndexOf(a), Qt::Checked, Qt::CheckStateRole);
             EXPECT_EQ(a->Check, TVTCheckState::Checked);
         }},
        {"rows changed in place", [&] { nodes.NotifyRowsChanged(); }},
        {"cleared", [&] { nodes.Clear(); }},
        {"rows added again into cleared nodes",
         [&] {
             a = Add(nullptr, 5);
             Add(a, 6);
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        // Lets work queued by this step run before the next one changes the tree, so a failure
        // shows under the right step's name.
        QApplication::processEvents();
        // An invalid parent index asks for the top level only: 2 after the first step, 0 once
        // cleared, 1 after the last.
        EXPECT_EQ(view.model()->rowCount({}), nodes.Root()->ChildCount());
    }
}

// A long list that keeps its children's places by slot, sorted as the register sorts it: the view
// shows the new order, the focused and selected rows stay with their nodes, and the keys move the
// focus through the rows in their new order.
TEST_F(VirtualTreeModel, KeysWalkAListSortedBySlotInItsNewOrder) {
    TModelCheck check(view.model());
    TVTNodeTree& nodes = view.Nodes();
    // A fixed seed repeats the same keys and picks on every run. Keys may occur twice among the
    // 600, so rows are compared by node.
    std::mt19937 random(7);
    nodes.BeginUpdate();
    for (int i = 0; i < 600; ++i)
        Add(nullptr, random() % 1000);
    nodes.EndUpdate();
    TVTNode* const root = nodes.Root();
    // Each round adds one row and deletes one at its end, so the next starts with 600 again. The
    // fixed 599 and 598 below depend on that.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        TVTNode* focused = root->Children[static_cast<std::size_t>(random() % 600)].get();
        TVTNode* alsoSelected = root->Children[static_cast<std::size_t>(random() % 600)].get();
        view.FocusNode(focused);
        view.selectionModel()->select(view.IndexOf(alsoSelected),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Both picks may hit the same row, which then counts once. The count also needs FocusNode
        // to drop whatever the last round left selected.
        ASSERT_EQ(nodes.SelectedCount(), focused == alsoSelected ? 1u : 2u);
        QApplication::processEvents();
        ASSERT_TRUE(nodes.SlotChildren(root));
        std::vector<std::uint32_t> order = nodes.SlotOrder(root);
        // Shuffling the order just read keeps it a permutation, with no child lost or doubled.
        std::shuffle(order.begin(), order.end(), random);
        ASSERT_TRUE(nodes.PlaceSlots(root, order));
        QApplication::processEvents();
        // Samples 17 rows, from 0 to 592.
        for (int row = 0; row < 600; row += 37)
            ASSERT_EQ(view.NodeAt(view.model()->index(row, 0, {})),
                      root->Children[static_cast<std::size_t>(row)].get());
        EXPECT_EQ(nodes.Focused(), focused);
        EXPECT_EQ(view.NodeAt(view.currentIndex()), focused);
        EXPECT_EQ(view.currentIndex().row(), focused->Index());
        EXPECT_TRUE(view.selectionModel()->isSelected(view.IndexOf(alsoSelected)));
        EXPECT_EQ(view.IndexOf(alsoSelected).row(), alsoSelected->Index());

        const auto focusedAt = [&] { return static_cast<std::size_t>(nodes.Focused()->Index()); };
        const std::size_t at = focusedAt();
        QTest::keyClick(view.viewport(), Qt::Key_Down);
        EXPECT_EQ(nodes.Focused(), at + 1 < 600 ? root->Children[at + 1].get() : focused);
        QTest::keyClick(view.viewport(), Qt::Key_Up);
        EXPECT_EQ(nodes.Focused(), focused);
        QTest::keyClick(view.viewport(), Qt::Key_End);
        EXPECT_EQ(nodes.Focused(), root->Children.back().get());
        EXPECT_EQ(focusedAt(), 599u);
        QTest::keyClick(view.viewport(), Qt::Key_Up);
        EXPECT_EQ(nodes.Focused(), root->Children[598].get());
        EXPECT_EQ(nodes.Focused()->NextSibling(), root->Children.back().get());
        QTest::keyClick(view.viewport(), Qt::Key_Home);
        EXPECT_EQ(nodes.Focused(), root->FirstChild());
        EXPECT_EQ(focusedAt(), 0u);
        // Selected only by the keys' last move: the view and the tree agree on which.
        EXPECT_EQ(nodes.SelectedCount(), 1u);
        EXPECT_TRUE(root->FirstChild()->Selected);
        // An edit between two sorts: a row added and one deleted keep the places right.
        TVTNode* added = Add(nullptr, 5000);
        EXPECT_EQ(added->Index(), 600);
        // The focus is on row 0 here, so deleting row 10 touches neither the focused nor the
        // selected row, and the added row moves up from 600 to 599.
        nodes.DeleteNode(root->Children[10].get());
        EXPECT_EQ(added->Index(), 599);
        QApplication::processEvents();
        EXPECT_EQ(view.IndexOf(added).row(), 599);
    }
}

} // namespace
