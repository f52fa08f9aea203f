// The record of a list's last rebuild: which rows a new list lets a rebuild refill in place, when
// every row must be built again instead, and the rows it finds again by list order.

#include "RowRefillCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks when the record of the last rebuild lets rows be refilled in place. RecordedList builds a
// small tree and records it through BeginRecording, Record and EndRecording; FindChanges then
// compares a new list with that record and either gives the positions to refill or refuses. An
// item's id must match position by position, its placement stands for where the row belongs and
// its fill for what the row shows. NodeOf works during the next recording and hands back rows of
// the previous one. TRowStamp is tested on its own.
struct Item {
    std::uint64_t id;
    std::uint64_t placement;
    std::uint64_t fill;
};

// Two groups under the root with the rows of five items: 1, 2 and 3 in the first, 4 and 5 in the
// second.
struct RecordedList {
    RecordedList() {
        groups[0] = tree.AddChild(nullptr, 100);
        groups[1] = tree.AddChild(nullptr, 200);
        for (TVTNode* group : groups)
            group->Row.Kind = 1;
        for (const Item& item : items)
            nodes.push_back(tree.AddChild(groups[item.id <= 3 ? 0 : 1], item.id));
    }

    void RecordAll(TRowRefillCache& cache, bool refillable = true) {
        cache.BeginRecording(tree, items.size());
        // Each item has a row of its own, hence the true; a second item landing on the same row is
        // recorded with false.
        for (std::size_t i = 0; i < items.size(); ++i)
            cache.Record(items[i].id, items[i].placement, items[i].fill, nodes[i], true);
        cache.EndRecording(tree, kContext, refillable, GroupStamp(), IsGroup());
    }

    // The function reads groupStamps when it is called, so a case can change a stamp after
    // recording and the next comparison sees it. It holds a pointer to this object and must not
    // outlive it.
    std::function<std::uint64_t(const TVTNode&)> GroupStamp() {
        return [this](const TVTNode& group) { return groupStamps[group.Row.Key == 100 ? 0 : 1]; };
    }
    static std::function<bool(const TVTNode&)> IsGroup() {
        return [](const TVTNode& node) { return node.Row.Kind == 1; };
    }

    bool Changes(const TRowRefillCache& cache, const std::vector<Item>& list,
                 std::vector<TRowRefillCache::TChange>& changes, std::uint64_t context = kContext) {
        // The callbacks take positions in the new list and come as id, fill, placement, while
        // Record takes id, placement, fill. All are 64-bit numbers, so swapping two would still
        // compile.
        return cache.FindChanges(
            tree, context, list.size(), [&](std::size_t i) { return list[i].id; },
            [&](std::size_t i) { return list[i].fill; }, [&](std::size_t i) { return list[i].placement; },
            GroupStamp(), changes);
    }

    static constexpr std::uint64_t kContext = 77;
    TVTNodeTree tree;
    TVTNode* groups[2] = {};
    std::vector<Item> items{{1, 11, 21}, {2, 12, 22}, {3, 13, 23}, {4, 14, 24}, {5, 15, 25}};
    std::vector<TVTNode*> nodes;
    std::uint64_t groupStamps[2] = {1000, 2000};
};

class RowRefillCacheTest : public ::testing::Test, public RecordedList {};

TEST_F(RowRefillCacheTest, ANewListGivesTheRowsToRefillOrNone) {
    using Change = std::function<void(RecordedList&, std::vector<Item>&, std::uint64_t & context)>;
    struct Case {
        const char* name;
        Change change;
        bool refill;
        // Positions in the new list, not ids; compared only when a refill is expected.
        std::vector<std::size_t> changed;
    };
    const Case cases[] = {
        {"the same list", [](RecordedList&, std::vector<Item>&, std::uint64_t&) {}, true, {}},
        {"two rows show something else",
         [](RecordedList&, std::vector<Item>& list, std::uint64_t&) {
             list[1].fill = 99;
             list[4].fill = 98;
         },
         true,
         {1, 4}},
        {"a row moves elsewhere",
         [](RecordedList&, std::vector<Item>& list, std::uint64_t&) {
             // The fill changes along with the placement because a placement is asked for only
             // when the fill differs, as the next case shows. A caller must therefore change the
             // fill of an item whose row moves, or the row stays where it was.
             list[2].fill = 99;
             list[2].placement = 98;
         },
         false,
         {}},
        {"a placement that changed without the fill is not asked for",
         [](RecordedList&, std::vector<Item>& list, std::uint64_t&) { list[2].placement = 98; },
         true,
         {}},
        {"two items change places",
         [](RecordedList&, std::vector<Item>& list, std::uint64_t&) { std::swap(list[0], list[1]); },
         false,
         {}},
        {"an item more",
         [](RecordedList&, std::vector<Item>& list, std::uint64_t&) {
             list.push_back({6, 16, 26});
         },
         false,
         {}},
        {"an item less",
         [](RecordedList&, std::vector<Item>& list, std::uint64_t&) { list.pop_back(); },
         false,
         {}},
        {"other options",
         [](RecordedList&, std::vector<Item>&, std::uint64_t& context) { context = 78; },
         false,
         {}},
        {"the sort turns",
         [](RecordedList& test, std::vector<Item>&, std::uint64_t&) { test.tree.SetSortAscending(false); },
         false,
         {}},
        {"a row was added by hand",
         [](RecordedList& test, std::vector<Item>&, std::uint64_t&) { test.tree.AddChild(nullptr, 300); },
         false,
         {}},
        {"a row was deleted by hand",
         [](RecordedList& test, std::vector<Item>&, std::uint64_t&) { test.tree.DeleteNode(test.nodes[4]); },
         false,
         {}},
        {"a group row shows something else",
         [](RecordedList& test, std::vector<Item>&, std::uint64_t&) { test.groupStamps[1] = 2001; },
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own tree and cache, since some cases add or delete rows or turn the
        // sort.
        RecordedList test;
        TRowRefillCache cache;
        test.RecordAll(cache);
        std::vector<Item> list = test.items;
        std::uint64_t context = kContext;
        c.change(test, list, context);
        std::vector<TRowRefillCache::TChange> changes;
        ASSERT_EQ(test.Changes(cache, list, changes, context), c.refill);
        std::vector<std::size_t> changed;
        for (const auto& change : changes) {
            changed.push_back(change.index);
            EXPECT_EQ(change.fill, list[change.index].fill);
            EXPECT_EQ(cache.Node(change.index), test.nodes[change.index]);
        }
        if (!c.refill) continue;
        EXPECT_EQ(changed, c.changed);
        // Once refilled, the rows stand as the new list has them.
        cache.Refilled(test.tree, changes);
        // Refilled took the new fills into the record, so positions 1 and 4 with fills 99 and 98
        // no longer count as changed; without that call they would be reported again.
        EXPECT_TRUE(test.Changes(cache, list, changes, context));
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(RowRefillCacheTest, RecordsThatCannotRefill) {
    std::vector<TRowRefillCache::TChange> changes;
    TRowRefillCache notRefillable;
    RecordAll(notRefillable, false);
    EXPECT_FALSE(Changes(notRefillable, items, changes));

    // Two items went to one row: refilling one would overwrite the other.
    TRowRefillCache shared;
    shared.BeginRecording(tree, 2);
    shared.Record(1, 11, 21, nodes[0], true);
    shared.Record(1, 11, 21, nodes[0], false);
    shared.EndRecording(tree, kContext, true, GroupStamp(), IsGroup());
    // Ids, stamps, context and count all match the record, so only the shared row can cause the
    // refusal.
    EXPECT_FALSE(Changes(shared, {items[0], items[0]}, changes));

    // An empty list matches this empty record in count and context, which leaves the tree as the
    // reason to refuse.
    TRowRefillCache other;
    TVTNodeTree otherTree;
    other.BeginRecording(otherTree, 0);
    other.EndRecording(otherTree, kContext, true, GroupStamp(), IsGroup());
    EXPECT_FALSE(Changes(other, {}, changes)) << "recorded on another tree";

    TRowRefillCache forgotten;
    RecordAll(forgotten);
    forgotten.Forget();
    EXPECT_FALSE(Changes(forgotten, items, changes));
}

TEST_F(RowRefillCacheTest, RowsOfTheLastRebuildAreFoundInListOrder) {
    TRowRefillCache cache;
    RecordAll(cache);
    // Starting a new recording makes the finished one the record that NodeOf searches. Ids are
    // asked in list order and gaps are fine: 3 is found after skipping 2, and 5 after the miss on
    // 4.
    cache.BeginRecording(tree, items.size());
    // Item 2 left the list; item 4 is asked under the wrong parent, so it is not taken.
    EXPECT_EQ(cache.NodeOf(groups[0], 1), nodes[0]);
    EXPECT_EQ(cache.NodeOf(groups[0], 3), nodes[2]);
    EXPECT_EQ(cache.NodeOf(groups[0], 4), nullptr);
    EXPECT_EQ(cache.NodeOf(groups[1], 5), nodes[4]);
    EXPECT_EQ(cache.NodeOf(groups[1], 9), nullptr) << "never recorded";
    cache.EndRecording(tree, kContext, true, GroupStamp(), IsGroup());

    // Rows of a record are not used once the tree changed its shape: they may be gone.
    TRowRefillCache stale;
    RecordAll(stale);
    // The row of item 1 still exists, yet its lookup below must fail too: one deletion voids the
    // whole record, not just the deleted row. The pointer in nodes[1] dangles from here on.
    tree.DeleteNode(nodes[1]);
    stale.BeginRecording(tree, items.size());
    EXPECT_EQ(stale.NodeOf(groups[0], 1), nullptr);
}

TEST(RowStamp, EveryValueCounts) {
    // Seed and order of adding are fixed here, so a stamp that differs from base does so through
    // the one value changed.
    const auto stamp = [](std::uint64_t word, double real, std::u16string_view text) {
        TRowStamp stamp(7);
        stamp.AddWord(word);
        stamp.AddReal(real);
        stamp.AddText(text);
        return stamp.Value();
    };
    const std::uint64_t base = stamp(1, 0.5, u"ab");
    EXPECT_NE(base, 0u);
    EXPECT_EQ(stamp(1, 0.5, u"ab"), base);
    EXPECT_NE(stamp(2, 0.5, u"ab"), base);
    EXPECT_NE(stamp(1, -0.5, u"ab"), base);
    EXPECT_NE(stamp(1, 0.5, u"ba"), base);
    EXPECT_NE(stamp(1, 0.0, u"ab"), stamp(1, -0.0, u"ab")) << "negative zero shows a minus in places";
    EXPECT_NE(TRowStamp(0).Value(), 0u);
}

} // namespace
