// Children found by key, through a scan for a few children and an index for many: the index must
// follow additions, deletions, moves and clearing, keep the first of equal keys, and cope with keys
// that differ only in their high bits. The tree's shape version tells lists when nodes went away.

#include "VirtualNodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct KeyCase {
    const char* name;
    std::size_t children;
    std::uint64_t step;
    std::uint64_t first;
};

const KeyCase kKeyCases[] = {
    {"a few children are scanned", 5, 1, 0},
    {"many children with nearby keys", 3000, 7, 0},
    {"keys apart only in their high bits", 500, std::uint64_t{1} << 40, 3},
    {"keys apart by a power of two in the low word", 1000, 1024, 1},
};

TEST(VirtualNodes, ChildrenAreFoundByKeyThroughChangesOfTheTree) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        TVTNodeTree tree;
        TVTNode* other = tree.AddChild(nullptr, 999'999'999);
        TVTNode* parent = tree.AddChild(nullptr, 1'000'000'000);
        std::vector<TVTNode*> nodes;
        for (std::size_t i = 0; i < c.children; ++i)
            nodes.push_back(tree.AddChild(parent, c.first + i * c.step));
        ASSERT_EQ(tree.FindChildByKey(parent, c.first), nodes.front());
        // Children added after the index exists are found as well.
        for (std::size_t i = c.children; i < c.children + 40; ++i)
            nodes.push_back(tree.AddChild(parent, c.first + i * c.step));
        for (std::size_t i = 0; i < nodes.size(); i += 7)
            EXPECT_EQ(tree.FindChildByKey(parent, c.first + i * c.step), nodes[i]) << i;
        EXPECT_EQ(tree.FindChildByKey(parent, c.first + nodes.size() * c.step), nullptr);
        EXPECT_EQ(tree.FindChildByKey(other, c.first), nullptr);

        // Of two children with one key the first is found, and the second once the first is gone.
        const std::uint64_t twice = c.first + 3 * c.step;
        TVTNode* second = tree.AddChild(parent, twice);
        EXPECT_EQ(tree.FindChildByKey(parent, twice), nodes[3]);
        tree.DeleteNode(nodes[3]);
        EXPECT_EQ(tree.FindChildByKey(parent, twice), second);

        // A moved child is found under its new parent only; an order change keeps every key.
        tree.MoveNode(nodes[5], other);
        EXPECT_EQ(tree.FindChildByKey(parent, c.first + 5 * c.step), nullptr);
        EXPECT_EQ(tree.FindChildByKey(other, c.first + 5 * c.step), nodes[5]);
        tree.Sort(
            [](const TVTNode& left, const TVTNode& right, int) {
                return left.Row.Key > right.Row.Key ? -1 : (left.Row.Key < right.Row.Key ? 1 : 0);
            },
            0, true);
        EXPECT_EQ(tree.FindChildByKey(parent, c.first + 2 * c.step), nodes[2]);
        EXPECT_EQ(tree.FindChildByKey(parent, twice), second);

        tree.Clear();
        EXPECT_EQ(tree.FindChildByKey(tree.Root(), 1'000'000'000), nullptr);
    }
}

// Deleted nodes are handed out again by later additions: such a node must come as a new one would,
// whichever way it left the tree and whatever it held.
TEST(VirtualNodes, NodesAddedAfterDeletionsComeFresh) {
    using Delete = std::function<void(TVTNodeTree&, TVTNode * parent)>;
    const std::pair<const char*, Delete> ways[] = {
        {"deleted one by one", [](TVTNodeTree& tree, TVTNode* parent) { tree.DeleteNode(parent); }},
        {"deleted by a test",
         [](TVTNodeTree& tree, TVTNode*) { tree.DeleteWhere([](const TVTNode&) { return true; }); }},
        {"cleared", [](TVTNodeTree& tree, TVTNode*) { tree.Clear(); }},
    };
    for (const auto& [name, deleteNodes] : ways) {
        SCOPED_TRACE(name);
        TVTNodeTree tree;
        TVTNode* parent = tree.AddChild(nullptr, 1);
        std::vector<TVTNode*> old{parent};
        for (std::uint64_t key = 2; key < 40; ++key)
            old.push_back(tree.AddChild(key % 2 == 0 ? parent : old.back(), key));
        ASSERT_NE(tree.FindChildByKey(parent, 20), nullptr); // the parent has a key index now
        for (TVTNode* node : old) {
            node->Expanded = true;
            node->Check = TVTCheckState::Checked;
            node->Row.Present = true;
            node->Row.Amount = 5;
            node->Row.FillStamp = 9;
            node->Row.Cells.resize(3);
            node->Row.Cells[0].Text = std::u16string_view(u"stale");
            node->Row.ColumnMap = VTUtils::SharedColumnMap({1});
            tree.SetSelected(node, true);
        }
        tree.SetFocused(old[3]);
        deleteNodes(tree, parent);
        EXPECT_EQ(tree.NodeCount(), 0u);
        EXPECT_EQ(tree.SelectedCount(), 0u);
        EXPECT_EQ(tree.Focused(), nullptr);

        TVTNode* top = tree.AddChild(nullptr, 7);
        for (std::uint64_t key = 100; key < 140; ++key) {
            TVTNode* node = tree.AddChild(top, key);
            EXPECT_EQ(node->Parent, top);
            EXPECT_EQ(node->Index(), static_cast<int>(key - 100));
            EXPECT_TRUE(node->Children.empty());
            EXPECT_FALSE(node->Expanded || node->Selected);
            EXPECT_EQ(node->Check, TVTCheckState::None);
            EXPECT_EQ(node->Row.Node, node);
            EXPECT_EQ(node->Row.Key, key);
            EXPECT_FALSE(node->Row.Present);
            EXPECT_EQ(node->Row.Amount, 0);
            EXPECT_EQ(node->Row.FillStamp, 0u);
            EXPECT_TRUE(node->Row.Cells.empty());
            EXPECT_EQ(node->Row.CellOf(0), nullptr);
        }
        EXPECT_EQ(tree.NodeCount(), 41u);
        // Keys of the old children are not found under the new parent nor under the root.
        EXPECT_EQ(tree.FindChildByKey(top, 20), nullptr);
        EXPECT_EQ(tree.FindChildByKey(top, 120)->Row.Key, 120u);
        EXPECT_EQ(tree.FindChildByKey(tree.Root(), 1), nullptr);
    }
}

TEST(VirtualNodes, ShapeVersionMovesWhenNodesComeGoOrMoveButNotOnASort) {
    TVTNodeTree tree;
    TVTNode* a = tree.AddChild(nullptr, 2);
    TVTNode* b = tree.AddChild(nullptr, 1);
    std::uint64_t version = tree.ShapeVersion();
    tree.Sort([](const TVTNode& left, const TVTNode& right,
                 int) { return left.Row.Key < right.Row.Key ? -1 : (left.Row.Key > right.Row.Key ? 1 : 0); },
              0, true);
    EXPECT_EQ(tree.ShapeVersion(), version) << "sorted";
    tree.DeleteWhere([](const TVTNode&) { return false; });
    EXPECT_EQ(tree.ShapeVersion(), version) << "nothing deleted";

    const auto moved = [&](const char* step) {
        EXPECT_NE(tree.ShapeVersion(), version) << step;
        version = tree.ShapeVersion();
    };
    TVTNode* child = tree.AddChild(a, 3);
    moved("added");
    tree.MoveNode(child, b);
    moved("moved");
    tree.DeleteNode(child);
    moved("deleted");
    tree.DeleteWhere([b](const TVTNode& node) { return &node == b; });
    moved("deleted by a test");
    tree.Clear();
    moved("cleared");

    // Another tree never starts where this one stands.
    TVTNodeTree other;
    other.AddChild(nullptr, 1);
    EXPECT_NE(other.ShapeVersion(), tree.ShapeVersion());
}

// Opening a subtree opens every node in it that has children, and no leaf; closing one closes the
// node named, leaf or not, and every node below it that has children; a leaf below keeps its flag,
// and nodes outside stay as they were.
TEST(VirtualNodes, FullExpandAndCollapseReachTheSubtreeOnly) {
    struct Case {
        const char* name;
        bool expand;
        int start;                  // index into the nodes below; -1 the whole tree
        std::vector<bool> expanded; // top, middle, leaf, other, after the call
    };
    const Case cases[] = {
        {"the whole tree opened", true, -1, {true, true, false, true}},
        {"the middle opened", true, 1, {false, true, false, false}},
        {"a leaf opened", true, 2, {false, false, false, false}},
        {"the whole tree closed", false, -1, {false, false, true, false}},
        {"the middle closed", false, 1, {true, false, true, true}},
        {"a leaf closed", false, 2, {true, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVTNodeTree tree;
        TVTNode* top = tree.AddChild(nullptr, 1);
        TVTNode* middle = tree.AddChild(top, 2);
        TVTNode* leaf = tree.AddChild(middle, 3);
        TVTNode* other = tree.AddChild(nullptr, 4);
        tree.AddChild(other, 5);
        const std::vector<TVTNode*> nodes = {top, middle, leaf, other};
        // Closing starts from an open tree, with the leaf marked open as a stale flag would leave it.
        for (TVTNode* node : nodes)
            node->Expanded = !c.expand;
        if (c.expand)
            tree.FullExpand(c.start < 0 ? nullptr : nodes[static_cast<std::size_t>(c.start)]);
        else
            tree.FullCollapse(c.start < 0 ? nullptr : nodes[static_cast<std::size_t>(c.start)]);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(nodes[i]->Expanded, c.expanded[i]) << i;
    }
}

} // namespace

// A tree that goes frees what its rows hold outside its arena: long texts (the last copy's block
// goes back, a block a copy outside the tree still holds stays), icon lists and secondary texts
// beyond their cells, cell blocks from the heap, key indices and the spare nodes of deletions,
// whatever the shape: wide lists, a deep chain, nodes made outside the tree and moved in. Over
// random trees, the shared arena ends where it began and every text kept outside still reads.
TEST(VirtualNodes, ATreeThatGoesFreesWhatItsRowsHeldAndLeavesCopiesAlone) {
    using VTUtils::TCellText;
    using VTUtils::VTColumn;
    const auto longText = [](std::size_t n) {
        return u"A description longer than the cell, number " + std::u16string(n % 7 + 1, u'x') +
               std::u16string(1, static_cast<char16_t>(u'a' + n % 26));
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const std::size_t sharedBefore = blockpool::TArena::SharedBytesInUse();
        std::vector<TCellText> kept;
        std::vector<std::u16string> keptTexts;
        {
            TVTNodeTree tree;
            std::vector<TVTNode*> nodes;
            const std::size_t count = 200 + random() % 3000;
            for (std::size_t i = 0; i < count; ++i) {
                TVTNode* parent = nullptr;
                const unsigned shape = random() % 10;
                if (shape < 4 && !nodes.empty()) parent = nodes.back(); // a chain
                if (shape >= 4 && shape < 8 && !nodes.empty()) parent = nodes[random() % nodes.size()];
                TVTNode* node = tree.AddChild(parent, random() % 50);
                nodes.push_back(node);
                VTUtils::VTRow& row = node->Row;
                const bool fromArena = random() % 4 != 0;
                if (fromArena)
                    row.Cells = decltype(row.Cells)(blockpool::TAllocator<VTColumn>(&tree.Arena()));
                // Beyond 64 cells the block comes from the heap, arena or not.
                row.Cells.resize(random() % 5 == 0 ? 70 : 1 + random() % 6);
                for (VTColumn& cell : row.Cells) {
                    switch (random() % 6) {
                    case 0:
                        cell.Text = u"short";
                        break;
                    case 1:
                        cell.Text = longText(random());
                        break;
                    case 2:
                        cell.Text = longText(random());
                        kept.push_back(cell.Text);
                        keptTexts.push_back(cell.Text.str());
                        break;
                    case 3:
                        cell.Icons = {1, 2, 3, static_cast<std::uint32_t>(random() % 9)};
                        break;
                    case 4:
                        cell.SetSubTexts(longText(random()), u"lower");
                        break;
                    default:
                        cell.Text = std::u16string(5000, u'z'); // a block of the heap
                        break;
                    }
                }
                if (random() % 3 == 0) row.MatchText = longText(random());
            }
            // Key indices on the wide parents, and spare nodes from deletions.
            for (std::size_t i = 0; i < nodes.size(); i += 97)
                (void)tree.FindChildByKey(nodes[i], 3);
            (void)tree.FindChildByKey(tree.Root(), 3);
            std::size_t deleted = 0;
            tree.DeleteWhere(
                [&](const TVTNode& node) { return node.Children.empty() && ++deleted % 5 == 0; });
            // A node made outside every tree comes from the shared arena, and goes with the tree too.
            TVTNode* top = tree.AddChild(nullptr, 9);
            auto loose = std::make_unique<TVTNode>();
            loose->Row.MatchText = longText(3);
            loose->Parent = top;
            top->Children.push_back(std::move(loose));
        }
        ASSERT_EQ(kept.size(), keptTexts.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(kept[i], keptTexts[i]) << i;
        kept.clear();
        EXPECT_EQ(blockpool::TArena::SharedBytesInUse(), sharedBefore);
    }
}
