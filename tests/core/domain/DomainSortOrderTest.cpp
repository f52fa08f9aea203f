// Each user's position and expanded state of tree items.
#include <algorithm>

#include "DomainFixture.h"

namespace tavix::testing {
namespace {

// Checks that the place and the expanded state of a tree item are kept per user, and how setting
// them acts on stored entries, undo and redo. StoreOrder puts entries straight into the store,
// Read asks GetSortOrder as the current user, and OrdersOf counts what is stored. Read and
// OrdersOf can disagree, because GetSortOrder may answer from a cache that Undo does not touch and
// a log-in empties.
class DomainSortOrderTest : public DomainFixture {
protected:
    // Goes around SetSortOrder, so a test can store an order for another user or two orders for
    // the same user and item.
    uint64_t StoreOrder(uint64_t user, uint64_t item, uint32_t position, uint8_t expanded) {
        auto order = std::make_unique<TSortOrder>();
        order->userId = user;
        order->itemId = item;
        order->position = position;
        order->expanded = expanded;
        return db.AddEntry(order, NewEntryId());
    }
    // GetSortOrder leaves its arguments alone when the user has no order, so getting 99 and true
    // back means that none was found.
    std::pair<uint32_t, bool> Read(uint64_t item, uint32_t position = 99, bool expanded = true) {
        db.GetSortOrder(item, position, expanded);
        return {position, expanded};
    }
    size_t OrdersOf(uint64_t item) {
        std::vector<TSortOrder> orders;
        db.GetSortOrders(orders, false);
        return std::count_if(orders.begin(), orders.end(),
                             [&](const TSortOrder& o) { return o.itemId == item; });
    }
};

TEST_F(DomainSortOrderTest, ReadsTheCurrentUsersOrderOnly) {
    StoreOrder(bob, food, 4, 0);
    EXPECT_EQ(Read(food), std::make_pair(99u, true)); // the administrator has none: left alone
    LogIn(bob);
    EXPECT_EQ(Read(food), std::make_pair(4u, false));
    LogIn(ann);
    // Other defaults than before show that the caller's own values come back, not fixed ones.
    EXPECT_EQ(Read(food, 7, false), std::make_pair(7u, false));
}

TEST_F(DomainSortOrderTest, OfTwoOrdersTheOlderIsReadAndKeptWhenSet) {
    LogIn(ann);
    // Both orders are Ann's and for the same item. Position 1 must win over 2, and setting 5 must
    // change this entry and remove the other.
    const uint64_t older = StoreOrder(ann, food, 1, 1);
    StoreOrder(ann, food, 2, 1);
    EXPECT_EQ(Read(food).first, 1u);

    db.SetSortOrder(food, 5, false);
    std::vector<TSortOrder> orders;
    db.GetSortOrders(orders, false);
    ASSERT_EQ(OrdersOf(food), 1u);
    const TSortOrder& kept = static_cast<const TSortOrder&>(*db.FindEntry(older, kTableChildren));
    EXPECT_EQ(kept.position, 5u);
    EXPECT_EQ(kept.expanded, 0);
}

TEST_F(DomainSortOrderTest, UpdatesLeaveNoUndoStepAndEndRedo) {
    // With an order already stored, the SetSortOrder below is an update and not a first order,
    // which would join the undo step.
    StoreOrder(0, food, 1, 1);
    db.BeginUndoStep(kUndoAdd);
    const uint64_t added = Add(Expense(0, cash, 1));
    db.Undo();
    // Without a step waiting for Redo, the 0 expected after the update would prove nothing.
    ASSERT_EQ(db.GetRedoKind(), kUndoAdd);

    db.SetSortOrder(food, 3, false);
    EXPECT_EQ(db.GetRedoKind(), 0);
    EXPECT_EQ(Read(food), std::make_pair(3u, false));
    EXPECT_EQ(db.FindEntry(added, kTableTransactions), nullptr);
}

// A tree stores every row's place at each rebuild: set again as it stands, an order keeps its
// stamp and Redo stays.
TEST_F(DomainSortOrderTest, AnOrderSetAsItStandsIsNotStoredAgain) {
    const uint64_t order = StoreOrder(0, food, 3, 1);
    const uint64_t stamp = db.FindEntry(order, kTableChildren)->header.stamp;
    db.BeginUndoStep(kUndoAdd);
    (void)Add(Expense(0, cash, 1));
    db.Undo();
    db.SetSortOrder(food, 3, true);
    EXPECT_EQ(db.FindEntry(order, kTableChildren)->header.stamp, stamp);
    EXPECT_EQ(db.GetRedoKind(), kUndoAdd);

    const struct {
        const char* name;
        uint32_t position;
        bool expanded;
    } changes[] = {{"another place", 4, true}, {"folded", 4, false}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const uint64_t before = db.FindEntry(order, kTableChildren)->header.stamp;
        db.SetSortOrder(food, change.position, change.expanded);
        EXPECT_GT(db.FindEntry(order, kTableChildren)->header.stamp, before);
        EXPECT_EQ(Read(food), std::make_pair(change.position, change.expanded));
    }
}

TEST_F(DomainSortOrderTest, AFirstOrderJoinsTheCurrentStepWhileTheCacheKeepsItsValues) {
    db.BeginUndoStep(kUndoEdit);
    db.SetSortOrder(groceries, 2, true);
    EXPECT_EQ(OrdersOf(groceries), 1u);
    db.Undo();
    EXPECT_EQ(OrdersOf(groceries), 0u);
    // The stored order is gone, yet the cache still answers with the values that were set.
    EXPECT_EQ(Read(groceries), std::make_pair(2u, true));
    LogIn(0); // a log-in empties the cache
    EXPECT_EQ(Read(groceries), std::make_pair(99u, true));
}

TEST_F(DomainSortOrderTest, CopiesOfTreeItemsCarryTheirPosition) {
    db.SetSortOrder(bank, 1, true);
    db.SetSortOrder(cash, 2, false);
    std::vector<TAccount> accounts;
    db.GetAccounts(accounts, true);
    // The first account has position 2 and the second position 1: the copies carry their place,
    // but the list is not sorted by it.
    EXPECT_EQ(accounts[0].position, 2u);
    EXPECT_FALSE(accounts[0].expanded);
    EXPECT_EQ(accounts[1].position, 1u);
}

} // namespace
} // namespace tavix::testing
