// A sort of every level through SortEach ends the same whichever way each parent's children are
// put in order: by the tree's own merge sort, or by a list that works out the order itself and
// hands it to ReorderChildren (once, twice, or not at all for lists it finds in order) or to
// PlaceChildren in the order the nodes lie in memory. Indexes,
// parents, selection and focus stay right, and every parent with children is sorted once.
// The sort buffers a tree keeps from one sort to the next are reused, bounded and given back.

#include "BlockPool.h"
#include "SortBuffers.h"
#include "VirtualNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace {

// Row.Key is what the rows sort by, with many ties; Row.Order names the row.
void AddLevel(TVTNodeTree& tree, TVTNode* parent, int depth, int topRows, std::mt19937& random,
              std::int32_t& name) {
    const int count = depth == 0 ? topRows : static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
        TVTNode* node = tree.AddChild(parent, random() % 9);
        node->Row.Order = name++;
        if (random() % 7 == 0) tree.SetSelected(node, true);
        // A long list has as many parents below it as a short one, not more.
        if (depth < 2 && random() % (depth == 0 ? static_cast<unsigned>(topRows / 100) : 4u) == 0)
            AddLevel(tree, node, depth + 1, topRows, random, name);
    }
}

void Fill(TVTNodeTree& tree, int topRows, unsigned seed) {
    std::mt19937 random(seed);
    std::int32_t name = 0;
    AddLevel(tree, nullptr, 0, topRows, random, name);
    TVTNode* focused = tree.Root()->Children[123].get();
    if (!focused->Children.empty()) focused = focused->Children.back().get();
    tree.SetFocused(focused);
}

int CompareKeys(const TVTNode& left, const TVTNode& right, int) {
    return left.Row.Key < right.Row.Key ? -1 : (left.Row.Key > right.Row.Key ? 1 : 0);
}

// The tree as (depth, name, index, selected, focused) in the order shown, checking parents on the way.
struct TShownRow {
    int depth;
    std::int32_t name;
    int index;
    bool selected;
    bool focused;
    bool operator==(const TShownRow&) const = default;
};

void PrintTo(const TShownRow& row, std::ostream* out) {
    *out << "{depth " << row.depth << " row " << row.name << " at " << row.index
         << (row.selected ? " selected" : "") << (row.focused ? " focused" : "") << "}";
}

void Walk(const TVTNodeTree& tree, const TVTNode& parent, int depth, std::vector<TShownRow>& rows) {
    for (const auto& child : parent.Children) {
        // A row whose parent or selection went wrong shows at another depth or unselected.
        const bool parentRight = child->Parent == &parent;
        const bool selected = child->Selected && tree.SelectedNodes().count(child.get()) == 1;
        rows.push_back({parentRight ? depth : -1, child->Row.Order, child->Index(), selected,
                        tree.Focused() == child.get()});
        Walk(tree, *child, depth + 1, rows);
    }
}

std::vector<TShownRow> Shown(const TVTNodeTree& tree) {
    std::vector<TShownRow> rows;
    Walk(tree, *tree.Root(), 0, rows);
    return rows;
}

// The new order of a parent's children as the stable merge sort gives it.
std::vector<std::uint32_t> StableOrder(const TVTNode& parent, bool ascending) {
    std::vector<std::uint32_t> order(parent.Children.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
        const std::uint64_t left = parent.Children[l]->Row.Key;
        const std::uint64_t right = parent.Children[r]->Row.Key;
        return ascending ? left < right : left > right;
    });
    return order;
}

enum class TWay {
    MergeSort,
    Reorder,
    ReorderTwice,
    ReorderOtherParentFirst,
    SkipInOrder,
    PlaceInMemoryOrder,
    PlaceSlots,
    PlaceKnownSlots
};

struct TWayCase {
    const char* name;
    TWay way;
};

const TWayCase kWays[] = {
    {"the tree's merge sort", TWay::MergeSort},
    {"one reorder per parent", TWay::Reorder},
    {"a parent reordered twice", TWay::ReorderTwice},
    {"another parent reordered before", TWay::ReorderOtherParentFirst},
    {"lists in order left alone", TWay::SkipInOrder},
    {"nodes placed in memory order", TWay::PlaceInMemoryOrder},
    {"children kept by slot, placed by slot", TWay::PlaceSlots},
    {"children kept by slot, placed by slots known to be theirs", TWay::PlaceKnownSlots},
};

// The parent's children in the order they lie in memory, and the new place of each by `order`.
std::pair<std::vector<TVTNode*>, std::vector<std::uint32_t>>
InMemoryOrder(const TVTNode& parent, const std::vector<std::uint32_t>& order) {
    std::vector<TVTNode*> nodes;
    for (const auto& child : parent.Children)
        nodes.push_back(child.get());
    std::sort(nodes.begin(), nodes.end(), std::less<TVTNode*>());
    std::vector<std::uint32_t> placeOf(order.size());
    for (std::size_t to = 0; to < order.size(); ++to)
        placeOf[order[to]] = static_cast<std::uint32_t>(to);
    std::vector<std::uint32_t> places;
    for (const TVTNode* node : nodes)
        places.push_back(placeOf[static_cast<std::size_t>(node->Index())]);
    return {nodes, places};
}

TEST(SortEach, EveryLevelEndsAsTheMergeSortOverTheRowCompare) {
    // A long list is relinked in its present order while that is its order in memory (the first
    // round) and in its new order once a sort moved it (the second).
    for (const auto& [topRows, ascendingCase] :
         {std::pair{400, true}, std::pair{400, false}, std::pair{20000, true}, std::pair{20000, false}}) {
        // A copy: clang before 16 cannot capture a structured binding in the lambdas below.
        const bool ascending = ascendingCase;
        TVTNodeTree expected;
        Fill(expected, topRows, 3);
        expected.Sort(CompareKeys, 0, ascending);
        const std::vector<TShownRow> sorted = Shown(expected);
        for (const TWayCase& c : kWays) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (ascending ? " ascending, " : " descending, ") << topRows);
            TVTNodeTree tree;
            Fill(tree, topRows, 3);
            const TVTNode* focused = tree.Focused();
            TVTNode* other = tree.Root()->Children[7].get();
            std::map<const TVTNode*, int> visits;
            for (int round = 0; round < 2; ++round) {
                visits.clear();
                tree.SortEach([&](TVTNode* parent) {
                    ++visits[parent];
                    if (c.way == TWay::MergeSort) return tree.SortChildren(parent, CompareKeys, 0, ascending);
                    std::vector<std::uint32_t> order = StableOrder(*parent, ascending);
                    const bool inOrder = std::is_sorted(order.begin(), order.end());
                    if (c.way == TWay::SkipInOrder && inOrder) return false;
                    if (c.way == TWay::PlaceInMemoryOrder) {
                        const auto [nodes, places] = InMemoryOrder(*parent, order);
                        EXPECT_TRUE(tree.PlaceChildren(parent, nodes, places));
                        return !inOrder;
                    }
                    if (c.way == TWay::PlaceSlots || c.way == TWay::PlaceKnownSlots) {
                        EXPECT_TRUE(tree.SlotChildren(parent));
                        const std::vector<std::uint32_t> slotAt = tree.SlotOrder(parent);
                        std::vector<std::uint32_t> bySlot(order.size());
                        for (std::size_t i = 0; i < order.size(); ++i)
                            bySlot[i] = slotAt[order[i]];
                        EXPECT_TRUE(c.way == TWay::PlaceSlots ? tree.PlaceSlots(parent, bySlot)
                                                              : tree.PlaceKnownSlots(parent, bySlot));
                        return !inOrder;
                    }
                    if (c.way == TWay::ReorderOtherParentFirst && parent != other &&
                        !other->Children.empty()) {
                        std::vector<std::uint32_t> reversed(other->Children.size());
                        std::iota(reversed.rbegin(), reversed.rend(), 0u);
                        tree.ReorderChildren(other, reversed);
                        tree.ReorderChildren(other, reversed);
                    }
                    if (c.way == TWay::ReorderTwice) {
                        // Turned round and back first: the last reorder counts.
                        std::vector<std::uint32_t> reversed(order.size());
                        std::iota(reversed.rbegin(), reversed.rend(), 0u);
                        tree.ReorderChildren(parent, reversed);
                        tree.ReorderChildren(parent, reversed);
                    }
                    tree.ReorderChildren(parent, order);
                    return !inOrder;
                });
                // The second round finds every list in order.
                EXPECT_EQ(Shown(tree), sorted) << "round " << round;
            }
            EXPECT_EQ(tree.Focused(), focused);
            std::size_t parents = 1;
            std::vector<const TVTNode*> pending{tree.Root()};
            while (!pending.empty()) {
                const TVTNode* parent = pending.back();
                pending.pop_back();
                EXPECT_EQ(visits[parent], 1);
                for (const auto& child : parent->Children)
                    if (!child->Children.empty()) {
                        pending.push_back(child.get());
                        ++parents;
                    }
            }
            EXPECT_EQ(visits.size(), parents);
        }
    }
}

TEST(SortEach, PlacingChildrenRefusesWhatIsNotEachChildOnceAndLeavesThemWhereTheyWere) {
    struct TCase {
        const char* name;
        std::function<void(TVTNodeTree&, std::vector<TVTNode*>&, std::vector<std::uint32_t>&)> spoil;
        // The children were moved by hand: they stay where they are, numbered where they stand.
        bool byHand = false;
    };
    const TCase cases[] = {
        {"one node short",
         [](TVTNodeTree&, auto& nodes, auto& places) { nodes.pop_back(), places.pop_back(); }},
        {"a place short", [](TVTNodeTree&, auto&, auto& places) { places.pop_back(); }},
        {"a node twice", [](TVTNodeTree&, auto& nodes, auto&) { nodes[5] = nodes[9]; }},
        {"a place twice", [](TVTNodeTree&, auto&, auto& places) { places[5] = places[9]; }},
        {"a place past the end", [](TVTNodeTree&, auto&, auto& places) { places[5] = 100000; }},
        {"a node of another parent",
         [](TVTNodeTree& tree, auto& nodes, auto&) {
             for (const auto& child : tree.Root()->Children)
                 if (!child->Children.empty()) nodes[5] = child->Children.front().get();
         }},
        {"two children swapped by hand, not through the tree",
         [](TVTNodeTree& tree, auto&, auto&) {
             std::swap(tree.Root()->Children[5], tree.Root()->Children[9]);
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TVTNodeTree tree;
        Fill(tree, 400, 5);
        std::vector<std::uint32_t> reversed(tree.Root()->Children.size());
        std::iota(reversed.rbegin(), reversed.rend(), 0u);
        auto [nodes, places] = InMemoryOrder(*tree.Root(), reversed);
        std::vector<TShownRow> before = Shown(tree);
        c.spoil(tree, nodes, places);
        if (c.byHand) {
            before = Shown(tree);
            int index = 0;
            for (TShownRow& row : before)
                if (row.depth == 0) row.index = index++;
        }
        EXPECT_FALSE(tree.PlaceChildren(tree.Root(), nodes, places));
        EXPECT_EQ(Shown(tree), before);
    }
}

// Orders the rows by a scrambled name: a long list's nodes end all over memory.
int CompareScrambled(const TVTNode& left, const TVTNode& right, int) {
    const auto scrambled = [](const TVTNode& node) {
        return (static_cast<std::uint32_t>(node.Row.Order) * 2654435761u) >> 7;
    };
    return scrambled(left) < scrambled(right) ? -1 : (scrambled(left) > scrambled(right) ? 1 : 0);
}

TEST(SortEach, ADeletionAfterASortKeepsTheRestAsDeletingOneNodeAtATimeDoes) {
    // Rows picked at every depth, a picked row taking its subtree along; after a sort by the keys
    // a long list's nodes lie mostly in memory order still, after a sort by scrambled names all
    // over memory.
    for (const auto& [compare, sortName] :
         {std::pair{&CompareKeys, "by key"}, std::pair{&CompareScrambled, "scrambled"}}) {
        for (const int topRows : {400, 20000}) {
            for (const int every : {1, 2, 5, 1000000}) {
                SCOPED_TRACE(testing::Message()
                             << topRows << " rows sorted " << sortName << ", one in " << every << " deleted");
                std::map<std::int32_t, int> asked;
                const auto doomed = [every](const TVTNode& node) {
                    return node.Row.Order % every == every - 1;
                };
                TVTNodeTree expected;
                TVTNodeTree tree;
                for (TVTNodeTree* each : {&expected, &tree}) {
                    Fill(*each, topRows, 11);
                    each->Sort(compare, 0, false);
                }
                // Nodes lie in the order made only where the arena pools them; under the address
                // sanitizer each comes from the heap wherever it finds room.
                if (topRows > 1000 && blockpool::TArena::kPooled) {
                    EXPECT_EQ(ChildrenMostlyInMemoryOrder(*tree.Root()), compare == &CompareKeys);
                }
                std::vector<TVTNode*> pending{expected.Root()};
                std::vector<TVTNode*> picked;
                while (!pending.empty()) {
                    TVTNode* parent = pending.back();
                    pending.pop_back();
                    for (const auto& child : parent->Children)
                        (doomed(*child) ? picked : pending).push_back(child.get());
                }
                for (TVTNode* node : picked)
                    expected.DeleteNode(node);
                // Asked once about each row whose parent stays, none about the rows below one that goes.
                std::map<std::int32_t, int> shouldAsk;
                std::vector<const TVTNode*> stays{tree.Root()};
                while (!stays.empty()) {
                    const TVTNode* parent = stays.back();
                    stays.pop_back();
                    for (const auto& child : parent->Children) {
                        shouldAsk[child->Row.Order] = 1;
                        if (!doomed(*child)) stays.push_back(child.get());
                    }
                }
                const std::uint64_t before = tree.ShapeVersion();
                tree.DeleteWhere([&](const TVTNode& node) {
                    ++asked[node.Row.Order];
                    return doomed(node);
                });
                EXPECT_EQ(asked, shouldAsk);
                EXPECT_EQ(Shown(tree), Shown(expected));
                EXPECT_EQ(tree.NodeCount(), expected.NodeCount());
                EXPECT_EQ(tree.SelectedCount(), expected.SelectedCount());
                EXPECT_EQ(tree.Focused() == nullptr, expected.Focused() == nullptr);
                EXPECT_EQ(tree.ShapeVersion() != before, !picked.empty());
                // The same list sorts on as one that never lost rows.
                tree.Sort(CompareKeys, 0, true);
                expected.Sort(CompareKeys, 0, true);
                EXPECT_EQ(Shown(tree), Shown(expected));
            }
        }
    }
}

// Every node of the tree, parents before their children.
std::vector<TVTNode*> AllNodes(TVTNodeTree& tree) {
    std::vector<TVTNode*> nodes;
    std::vector<TVTNode*> pending{tree.Root()};
    while (!pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            pending.push_back(it->get());
    }
    return nodes;
}

// What a tree whose children are kept by slot must answer as any other: each child's next sibling
// and, where kept, its slot holding it; and a parent's version moving whenever its children did.
void CheckSlots(
    TVTNodeTree& tree,
    const std::map<const TVTNode*, std::pair<std::uint64_t, std::vector<const TVTNode*>>>& before) {
    for (TVTNode* parent : AllNodes(tree)) {
        const auto& children = parent->Children;
        for (std::size_t i = 0; i < children.size(); ++i) {
            ASSERT_EQ(children[i]->Parent, parent);
            ASSERT_EQ(children[i]->NextSibling(), i + 1 < children.size() ? children[i + 1].get() : nullptr);
        }
        const std::vector<TVTNode*> bySlot = tree.ChildSlots(parent);
        const std::uint64_t version = tree.ChildOrderVersion(parent);
        ASSERT_EQ(bySlot.empty(), version == 0);
        if (bySlot.empty()) continue;
        const std::vector<std::uint32_t> order = tree.SlotOrder(parent);
        ASSERT_EQ(order.size(), children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            ASSERT_EQ(bySlot[order[i]], children[i].get());
        const auto earlier = before.find(parent);
        if (earlier == before.end() || earlier->second.first == 0) continue;
        std::vector<const TVTNode*> now;
        for (const auto& child : children)
            now.push_back(child.get());
        if (now != earlier->second.second) {
            EXPECT_NE(version, earlier->second.first);
        }
    }
}

// A tree whose parents keep their children by slot, taken up and dropped at random, against one
// that never keeps them: the same edits and sorts, one at a time, each way a list may sort.
TEST(SortEach, ChildrenKeptBySlotAnswerAsPlainChildrenOverRandomSortsAndEdits) {
    std::mt19937 random(29);
    const auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    TVTNodeTree plain;
    TVTNodeTree slotted;
    Fill(plain, 400, 5);
    Fill(slotted, 400, 5);
    std::int32_t name = 100000;
    // Sorts a parent's children by the keys as a list that works out the order itself, through
    // their slots where they are kept.
    const auto sortBySlots = [](TVTNodeTree& tree, TVTNode* parent, const std::vector<std::uint32_t>& order) {
        if (tree.ChildSlots(parent).empty()) {
            tree.ReorderChildren(parent, order);
            return;
        }
        const std::vector<std::uint32_t> slotAt = tree.SlotOrder(parent);
        std::vector<std::uint32_t> bySlot(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            bySlot[i] = slotAt[order[i]];
        EXPECT_TRUE(tree.PlaceSlots(parent, bySlot));
    };
    for (int step = 0; step < 1500; ++step) {
        const std::vector<TVTNode*> plainNodes = AllNodes(plain);
        const std::vector<TVTNode*> slottedNodes = AllNodes(slotted);
        ASSERT_EQ(plainNodes.size(), slottedNodes.size());
        const std::size_t at = pick(plainNodes.size());
        const std::size_t other = pick(plainNodes.size());
        TVTNode* const p = plainNodes[at];
        TVTNode* const s = slottedNodes[at];
        const int action = static_cast<int>(pick(12));
        SCOPED_TRACE(testing::Message() << "step " << step << ", action " << action << ", node " << at);
        std::map<const TVTNode*, std::pair<std::uint64_t, std::vector<const TVTNode*>>> before;
        for (TVTNode* parent : slottedNodes) {
            auto& kept = before[parent];
            kept.first = slotted.ChildOrderVersion(parent);
            for (const auto& child : parent->Children)
                kept.second.push_back(child.get());
        }
        const bool ascending = pick(2) == 0;
        switch (action) {
        case 0:
        case 1:
            EXPECT_EQ(slotted.SlotChildren(s), !s->Children.empty());
            break;
        case 2: {
            std::vector<std::uint32_t> order(p->Children.size());
            std::iota(order.begin(), order.end(), 0u);
            std::shuffle(order.begin(), order.end(), random);
            plain.ReorderChildren(p, order);
            sortBySlots(slotted, s, order);
            break;
        }
        case 3:
            EXPECT_EQ(plain.SortChildren(p, CompareKeys, 0, ascending),
                      slotted.SortChildren(s, CompareKeys, 0, ascending));
            break;
        case 4: {
            const std::uint64_t key = random() % 9;
            plain.AddChild(p, key)->Row.Order = name;
            slotted.AddChild(s, key)->Row.Order = name;
            ++name;
            break;
        }
        case 5:
            plain.DeleteNode(p);
            slotted.DeleteNode(s);
            break;
        case 6: {
            const std::int32_t every = 3 + static_cast<std::int32_t>(pick(40));
            const auto doomed = [every](const TVTNode& node) { return node.Row.Order % every == 0; };
            plain.DeleteWhere(doomed);
            slotted.DeleteWhere(doomed);
            break;
        }
        case 7:
            EXPECT_EQ(plain.MoveNode(p, plainNodes[other]), slotted.MoveNode(s, slottedNodes[other]));
            break;
        case 8: {
            plain.Sort(CompareKeys, 0, ascending);
            std::map<const TVTNode*, int> visits;
            slotted.SortEach([&](TVTNode* parent) {
                ++visits[parent];
                if (slotted.ChildSlots(parent).empty())
                    return slotted.SortChildren(parent, CompareKeys, 0, ascending);
                const std::vector<std::uint32_t> order = StableOrder(*parent, ascending);
                sortBySlots(slotted, parent, order);
                return !std::is_sorted(order.begin(), order.end());
            });
            for (const auto& [parent, count] : visits)
                EXPECT_EQ(count, 1);
            break;
        }
        case 9:
            if (!p->Children.empty()) {
                const std::vector<std::uint32_t> order = StableOrder(*p, ascending);
                const auto [pNodes, pPlaces] = InMemoryOrder(*p, order);
                const auto [sNodes, sPlaces] = InMemoryOrder(*s, order);
                EXPECT_TRUE(plain.PlaceChildren(p, pNodes, pPlaces));
                EXPECT_TRUE(slotted.PlaceChildren(s, sNodes, sPlaces));
            }
            break;
        case 10:
            plain.SetSelected(p, !p->Selected);
            slotted.SetSelected(s, !s->Selected);
            plain.SetFocused(p);
            slotted.SetFocused(s);
            break;
        default:
            if (pick(20) == 0) {
                plain.Clear();
                slotted.Clear();
                Fill(plain, 400, static_cast<unsigned>(step));
                Fill(slotted, 400, static_cast<unsigned>(step));
            }
            break;
        }
        ASSERT_EQ(Shown(slotted), Shown(plain));
        CheckSlots(slotted, before);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A node that comes into a list kept by slot with children of its own, by a move or by a child
// added to it there, has those children sorted as well when the list is placed by slot.
// Also when the list's own sort moves nothing: the children with children are then found by the
// marks the list keeps by slot, not by reading each child.
TEST(SortEach, ChildrenOfANodeThatCameIntoAListKeptBySlotAreSortedToo) {
    enum class TComes { MovedWithChildren, GivenAChildThere };
    for (const auto& [comes, listMoves] :
         {std::pair{TComes::MovedWithChildren, true}, std::pair{TComes::GivenAChildThere, true},
          std::pair{TComes::MovedWithChildren, false}, std::pair{TComes::GivenAChildThere, false}}) {
        SCOPED_TRACE(testing::Message()
                     << (comes == TComes::MovedWithChildren ? "moved with children" : "given a child there")
                     << (listMoves ? "" : ", the list's sort moving nothing"));
        TVTNodeTree tree;
        TVTNode* list = tree.AddChild(nullptr, 0);
        for (std::uint64_t key : {5u, 1u, 4u})
            tree.AddChild(list, key);
        TVTNode* other = tree.AddChild(nullptr, 9);
        TVTNode* comer = tree.AddChild(comes == TComes::MovedWithChildren ? other : list, 2);
        ASSERT_TRUE(tree.SlotChildren(list));
        if (comes == TComes::MovedWithChildren) {
            for (std::uint64_t key : {8u, 3u, 6u})
                tree.AddChild(comer, key);
            ASSERT_TRUE(tree.MoveNode(comer, list));
        } else {
            for (std::uint64_t key : {8u, 3u, 6u})
                tree.AddChild(comer, key);
        }
        tree.SortEach([&](TVTNode* parent) {
            if (tree.ChildSlots(parent).empty()) return tree.SortChildren(parent, CompareKeys, 0, true);
            if (!listMoves) return false;
            const std::vector<std::uint32_t> order = StableOrder(*parent, true);
            const std::vector<std::uint32_t> slotAt = tree.SlotOrder(parent);
            std::vector<std::uint32_t> bySlot(order.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                bySlot[i] = slotAt[order[i]];
            EXPECT_TRUE(tree.PlaceSlots(parent, bySlot));
            return true;
        });
        std::vector<std::uint64_t> keys;
        for (const auto& child : comer->Children)
            keys.push_back(child->Row.Key);
        EXPECT_EQ(keys, (std::vector<std::uint64_t>{3, 6, 8}));
    }
}

TEST(SortBuffers, ABlockFreedIsTakenAgainByTheNextSortWithinItsBound) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    vtsort::TKeptSortBuffers kept;
    const auto sortWith = [&kept](std::size_t most, std::size_t bytes) {
        vtsort::TKeepSortBuffers keep(kept, most);
        vtsort::TSortBuffer<char> buffer(bytes);
        // The whole buffer is there to write.
        buffer.front() = 1;
        buffer.back() = 2;
        return reinterpret_cast<std::uintptr_t>(buffer.data());
    };
    const std::uintptr_t first = sortWith(64 * kMiB, 5 * kMiB);
    EXPECT_EQ(kept.Bytes(), 6 * kMiB) << "kept in whole huge pages";
    EXPECT_EQ(sortWith(64 * kMiB, 5 * kMiB), first) << "the same buffer again";
    EXPECT_EQ(sortWith(64 * kMiB, 3 * kMiB + 1), first)
        << "a smaller buffer takes a block up to twice its size";
    EXPECT_EQ(kept.Bytes(), 6 * kMiB) << "and gives it back whole";
    EXPECT_NE(sortWith(64 * kMiB, 1 * kMiB), first) << "a small buffer takes no huge pages";
    EXPECT_EQ(kept.Bytes(), 0u) << "a sort that took nothing kept leaves nothing kept";
    sortWith(4 * kMiB, 5 * kMiB);
    EXPECT_EQ(kept.Bytes(), 0u) << "over the bound";

    // Two buffers alive at once and one taken twice within one sort.
    {
        vtsort::TKeepSortBuffers keep(kept, 64 * kMiB);
        vtsort::TSortBuffer<int> a(kMiB);
        {
            vtsort::TSortBuffer<int> b(kMiB);
            EXPECT_NE(a.data(), b.data());
        }
        vtsort::TSortBuffer<int> c(kMiB);
        EXPECT_NE(a.data(), c.data());
        EXPECT_EQ(kept.Bytes(), 0u) << "the block freed within the sort is taken again";
    }
    EXPECT_EQ(kept.Bytes(), 8 * kMiB);
    kept.Release();
    EXPECT_EQ(kept.Bytes(), 0u);

    // A buffer made outside any sort is freed as before.
    vtsort::TSortBuffer<char> outside(3 * kMiB);
    outside.back() = 1;
}

// A list's kept arrays live from one sort to the next: made or dropped while a sort keeps its
// buffers, they neither take a block the sort's buffers should get nor stay in the tree's keeping.
TEST(SortBuffers, AKeptArrayTakesHugePagesOfItsOwnAndNoneOfASortsBlocks) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::uintptr_t kHugePage = 2 * kMiB;
    vtsort::TKeptSortBuffers kept;
    std::uintptr_t sortBlock = 0;
    {
        vtsort::TKeepSortBuffers keep(kept, 64 * kMiB);
        vtsort::TSortBuffer<char> buffer(5 * kMiB);
        buffer.back() = 1;
        sortBlock = reinterpret_cast<std::uintptr_t>(buffer.data());
    }
    ASSERT_EQ(kept.Bytes(), 6 * kMiB);

    auto ranks = std::make_unique<vtsort::TKeptArray<std::uint32_t>>();
    {
        vtsort::TKeepSortBuffers keep(kept, 64 * kMiB);
        ranks->assign(kMiB, 7);
        vtsort::TSortBuffer<char> buffer(5 * kMiB);
        buffer.back() = 1;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()), sortBlock)
            << "the sort's buffer still gets the block kept for it";
    }
    EXPECT_EQ(kept.Bytes(), 6 * kMiB);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ranks->data()) % kHugePage, 0u) << "in whole huge pages";
    EXPECT_EQ(ranks->back(), 7u);
    {
        vtsort::TKeepSortBuffers keep(kept, 64 * kMiB);
        ranks.reset();
    }
    EXPECT_EQ(kept.Bytes(), 0u) << "a dropped kept array is not kept for the next sort";
}

} // namespace
