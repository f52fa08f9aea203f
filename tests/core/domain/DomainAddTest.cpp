// Adding entries under new ids, and splits with their parts.
#include "DomainFixture.h"

namespace tavix::testing {
namespace {

class DomainAddTest : public DomainFixture {
protected:
    // Filters the whole transaction table by split id, so a part left over from an earlier version
    // of a split would be counted too. Parts keep the order in which GetTransactions returns them,
    // and the tests index into that order.
    std::vector<TTransaction> PartsOf(uint64_t splitId) {
        std::vector<TTransaction> all, parts;
        db.GetTransactions(all, true);
        for (const TTransaction& transaction : all)
            if (transaction.splitId == splitId) parts.push_back(transaction);
        return parts;
    }
};

TEST_F(DomainAddTest, AddsACopyUnderANewIdAndLeavesTheArgumentAlone) {
    TTransaction transaction = Expense(0, cash, 12);
    transaction.description = u"Lunch";
    transaction.tags = {work};
    // The same object is added twice while its id stays 0. Each call has to hand out a fresh id;
    // if the first call wrote its id back into the argument, the second could be taken for a
    // change of the first entry.
    const uint64_t first = Add(transaction);
    const uint64_t second = Add(transaction);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(transaction.header.id, 0u);
    EXPECT_EQ(transaction.description, u"Lunch");
    // Even equal texts are stored once per entry. If both entries shared a text id, editing one
    // description would change the other.
    EXPECT_NE(Stored(first).descriptionId, Stored(second).descriptionId);

    TTransaction copy = Stored(second);
    copy.GetStrings(db);
    EXPECT_EQ(copy.description, u"Lunch");
    EXPECT_EQ(copy.tags, std::vector<uint64_t>{work});
    EXPECT_EQ(copy.amountOut, 12);
}

// A copy taken out of the store carries its source's text ids; the new entry must not take over
// (and overwrite) the source's texts.
TEST_F(DomainAddTest, ACopyOfAStoredEntryGetsTextsOfItsOwn) {
    TTransaction original = Expense(0, cash, 3);
    original.description = u"Original";
    const uint64_t originalId = Add(original);

    TTransaction copy = Stored(originalId);
    copy.GetStrings(db);
    copy.description = u"Changed copy";
    // At this point the copy still carries the id and description id of the original. Reading both
    // entries back shows that the changed text went to a new place and the old one kept its own.
    const uint64_t copyId = Add(copy);

    TTransaction back = Stored(originalId);
    back.GetStrings(db);
    EXPECT_EQ(back.description, u"Original");
    TTransaction added = Stored(copyId);
    added.GetStrings(db);
    EXPECT_EQ(added.description, u"Changed copy");

    TEvent event;
    event.title = u"Dentist";
    const uint64_t eventId = db.AddEvent(event);
    TEvent eventCopy = static_cast<const TEvent&>(*db.FindEntry(eventId, kTableEvents));
    eventCopy.GetStrings(db);
    const uint64_t eventCopyId = db.AddEvent(eventCopy);
    // Compares text ids rather than texts: both titles read "Dentist", so a comparison of the
    // strings would pass even if the two events shared one text.
    EXPECT_NE(static_cast<const TEvent&>(*db.FindEntry(eventCopyId, kTableEvents)).titleTextId,
              static_cast<const TEvent&>(*db.FindEntry(eventId, kTableEvents)).titleTextId);
}

TEST_F(DomainAddTest, SchedulesAndEventsEnterTheirOwnTables) {
    TScheduledTransaction schedule;
    schedule.sourceAccount = cash;
    const uint64_t scheduleId = db.AddScheduledTransaction(schedule);
    EXPECT_EQ(db.FindEntry(scheduleId, kTableGeneral)->header.typeCode, kTypeScheduledTransaction);
    const uint64_t eventId = db.AddEvent(TEvent());
    EXPECT_EQ(db.FindEntry(eventId, kTableEvents)->header.typeCode, kTypeEvent);
    const uint64_t scheduledEventId = db.AddScheduledEvent(TScheduledEvent());
    EXPECT_EQ(db.FindEntry(scheduledEventId, kTableGeneral)->header.typeCode, kTypeScheduledEvent);
}

TEST_F(DomainAddTest, NewSplitGivesItsPartsItsIdDateStatusAndAccess) {
    TSplit split;
    split.date = Day(-3);
    split.status = kTransactionReconciled;
    split.description = u"Supermarket";
    split.SetAccess(1, 0, ann);
    // The parts are built for today with no access of their own, while the split is dated three
    // days back, reconciled and read-only under Ann. The values checked below can therefore only
    // have come from the split.
    split.parts = {Expense(0, cash, 10), Expense(0, cash, 5), Income(0, bank, 2)};
    split.parts[0].amountIn = 99; // no target account: no amount in
    ASSERT_TRUE(db.AddSplit(split));

    // AddSplit writes the new split id into the caller's parts, which is how the tests learn it.
    // The same id finds the split entry itself in the general table.
    const uint64_t splitId = split.parts[0].splitId;
    ASSERT_NE(splitId, 0u);
    EXPECT_EQ(db.FindEntry(splitId, kTableGeneral)->header.typeCode, kTypeSplit);
    const std::vector<TTransaction> parts = PartsOf(splitId);
    ASSERT_EQ(parts.size(), 3u);
    for (const TTransaction& part : parts) {
        EXPECT_EQ(part.date, Day(-3));
        EXPECT_EQ(part.status, kTransactionReconciled);
        EXPECT_EQ(part.header.readOnly, 1);
        EXPECT_EQ(part.header.owner, ann);
    }
    EXPECT_EQ(parts[0].amountIn, 0);
    EXPECT_EQ(parts[2].amountOut, 0);

    // A split without parts is accepted, not treated as a failure.
    TSplit empty;
    EXPECT_TRUE(db.AddSplit(empty));
}

TEST_F(DomainAddTest, StoringASplitAgainReplacesItsParts) {
    TSplit split;
    split.parts = {Expense(0, cash, 10), Expense(0, cash, 5)};
    ASSERT_TRUE(db.AddSplit(split));
    const uint64_t splitId = split.parts[0].splitId;
    TSplit other;
    other.parts = {Expense(0, bank, 1)};
    ASSERT_TRUE(db.AddSplit(other));

    // The copy from the store keeps its id, and that makes AddSplit replace instead of add. Two
    // old parts and three new ones must leave three, not five, and the single part of the other
    // split must survive the replacement.
    TSplit again = static_cast<const TSplit&>(*db.FindEntry(splitId, kTableGeneral));
    again.GetStrings(db);
    again.status = kTransactionUncleared;
    again.parts = {Expense(0, cash, 7), Expense(0, cash, 8), Expense(0, bank, 9)};
    ASSERT_TRUE(db.AddSplit(again));

    const std::vector<TTransaction> parts = PartsOf(splitId);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].amountOut, 7);
    EXPECT_EQ(static_cast<const TSplit&>(*db.FindEntry(splitId, kTableGeneral)).status,
              kTransactionUncleared);
    EXPECT_EQ(PartsOf(other.parts[0].splitId).size(), 1u);
}

// Refusing up front keeps old and new parts from standing side by side.
TEST_F(DomainAddTest, ASplitTheUserMayNotChangeIsLeftAsItWas) {
    TSplit split;
    split.SetAccess(1, 0, bob);
    split.parts = {Expense(0, cash, 10)};
    ASSERT_TRUE(db.AddSplit(split));
    const uint64_t splitId = split.parts[0].splitId;

    LogIn(ann);
    TSplit again = static_cast<const TSplit&>(*db.FindEntry(splitId, kTableGeneral));
    again.parts = {Expense(0, cash, 1), Expense(0, cash, 2)};
    EXPECT_FALSE(db.AddSplit(again));
    // Back to the administrator before counting, so that nothing Ann may not see could be missing
    // from the result. One part of 10 means that neither the old part was removed nor a new one
    // written.
    LogIn(0);
    const std::vector<TTransaction> parts = PartsOf(splitId);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].amountOut, 10);

    // A split with a nonzero id that the store does not know is refused; it is not added under
    // that id.
    TSplit unknown;
    unknown.header.id = 424242;
    unknown.parts = {Expense(0, cash, 1)};
    EXPECT_FALSE(db.AddSplit(unknown));
}

TEST_F(DomainAddTest, OneUndoTakesBackAWholeSplit) {
    // The split entry and both parts must fall into this one step, since a single Undo has to
    // remove all three. The caller's parts still hold the split id afterwards, so it can be used
    // to look for leftovers.
    db.BeginUndoStep(kUndoAdd);
    TSplit split;
    split.parts = {Expense(0, cash, 10), Expense(0, cash, 5)};
    ASSERT_TRUE(db.AddSplit(split));
    db.Undo();
    EXPECT_EQ(db.FindEntry(split.parts[0].splitId, kTableGeneral), nullptr);
    EXPECT_TRUE(PartsOf(split.parts[0].splitId).empty());
}

} // namespace
} // namespace tavix::testing
