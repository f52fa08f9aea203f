// The entry store: ids, stamps, adding, storing, deleting and children under the user's rights.
#include <chrono>
#include <limits>
#include <set>
#include <thread>

#include "EngineTestKit.h"

namespace tavix::testing {
namespace {

// Checks how ids and stamps are made and how a store adds, changes, deletes and links entries. New
// ids rise from the clock or the last id, whichever is further on, while stamps follow the clock
// and are lifted past the version they replace. An edit goes through a copy that StoreEntry takes
// from the caller even when it refuses, and rights are judged by db.currentUser. A refusal must
// leave the store as it was, so several tests begin an undo step and then check that it stayed
// empty. The test clock stands still until a test moves it.
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// These tests need no store. The last id is reached through free functions and not through the
// fixture, so a test that depends on it sets it first.
class EngineIdsTest : public ClockedTest {};

TEST_F(EngineIdsTest, NewEntryIdFollowsClockAndLastIdOnTheRunsPart) {
    struct Case {
        const char* name;
        uint64_t lastBefore;
        int64_t seconds;
        int64_t milliseconds;
        uint64_t runPart;
        // This is the larger of the clock's stamp and the last id plus one. With the clock at base
        // + 1230 and no last id it is base + 1230; with a last id of base + 50'000 and an older
        // clock it is base + 50'001.
        uint64_t floor; // the id is the first at or above it that leaves the run's part
    };
    // Ids and stamps count tenths of a millisecond since 1970: a second is 10,000 and a
    // millisecond 10, so 123 ms add 1230.
    const uint64_t base = 1'700'000'000ull * 10000;
    const Case cases[] = {
        {"the clock with its milliseconds", 0, 1'700'000'000, 123, 77, base + 1230},
        {"the clock, part 0", 0, 1'700'000'000, 999, 0, base + 9990},
        {"the largest part", 0, 1'700'000'000, 0, kIdRunSpan - 1, base},
        {"ids ahead of the clock count on", base + 50'000'000, 1'700'000'000, 0, 5, base + 50'000'001},
        {"clock gone back", base + 50'000, 1'699'999'000, 0, 9, base + 50'001},
        {"clock before 1970 counts as 1970", 0, -86'400, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastEntryId(c.lastBefore);
        clock.seconds = c.seconds;
        clock.milliseconds = c.milliseconds;
        clock.runPart = c.runPart;
        const uint64_t id = NewEntryId();
        // Among kIdRunSpan numbers in a row exactly one has the run's remainder, so these two
        // bounds and the remainder below fix the id completely.
        EXPECT_GE(id, c.floor);
        EXPECT_LT(id, c.floor + kIdRunSpan);
        EXPECT_EQ(id % kIdRunSpan, c.runPart);
        // The new id becomes the last one, and the next call has to go above it.
        EXPECT_EQ(LastEntryId(), id);
    }
}

// Two programs on two copies of one file both count on from the file's largest id, which a bulk
// add put ahead of the clock; with their own parts they never make the same id.
TEST_F(EngineIdsTest, TwoRunsCountingOnFromOneFileNeverMeet) {
    // About 115 days ahead of the clock, so both runs count on from the last id and the clock
    // plays no part.
    const uint64_t fileLargest = clock.Stamp() + 100'000'000'000ull;
    std::set<uint64_t> made;
    for (const uint64_t part : {uint64_t{11}, uint64_t{12}}) {
        SCOPED_TRACE(part);
        clock.runPart = part;
        // Put back for the second run, so that both start from the same number as two separate
        // programs would.
        SetLastEntryId(fileLargest);
        for (int i = 0; i < 10'000; ++i) {
            const uint64_t id = NewEntryId();
            EXPECT_GT(id, fileLargest);
            // The insert fails on an id made before. Ids with remainders 11 and 12 can never be
            // equal, however far each run counts.
            ASSERT_TRUE(made.insert(id).second) << "id " << i << " met one of the other run's";
        }
    }
}

// Near the top no step fits: a random id from the whole range instead, never 0 and never a wrap to
// the small ids in use; the counter stays where it was.
TEST_F(EngineIdsTest, WithoutRoomAboveIdsAreDrawnAtRandom) {
    // One last id with a little room above it and one with none at all.
    for (const uint64_t last : {kMax - 100, kMax}) {
        SCOPED_TRACE(last);
        SetLastEntryId(last);
        std::set<uint64_t> drawn;
        for (int i = 0; i < 100; ++i) {
            const uint64_t id = NewEntryId();
            EXPECT_NE(id, 0u);
            EXPECT_NE(id, kMax);
            drawn.insert(id);
        }
        // A repeat among 100 draws from a 64-bit range is too unlikely to upset the test, so one
        // here would mean that the draws are not spread over the range.
        EXPECT_EQ(drawn.size(), 100u);
        EXPECT_EQ(LastEntryId(), last);
    }
}

TEST_F(EngineIdsTest, IdsStrictlyIncreaseWithinARunEvenWithAFrozenClock) {
    uint64_t previous = 0;
    for (uint32_t i = 0; i < 5000; ++i) {
        // Parts from both ends of the span alternate. Going from the largest part to 0, an id
        // built as "same block, new part" would fall back, so the step has to move on to the next
        // block.
        clock.runPart = i % 3 == 0 ? 0 : kIdRunSpan - 1; // a part that moves must not send ids back
        const uint64_t id = NewEntryId();
        ASSERT_GT(id, previous) << "call " << i;
        previous = id;
    }
}

TEST_F(EngineIdsTest, StampsHaveNoRandomDigitAndNoMemory) {
    clock.milliseconds = 4321;
    // Random numbers lie ready, and all three must still be there afterwards: making a stamp uses
    // none.
    clock.randoms = {9, 9, 9};
    EXPECT_EQ(NewStamp(), clock.Stamp());
    EXPECT_EQ(NewStamp(), clock.Stamp());
    EXPECT_EQ(clock.randoms.size(), 3u);
    // The result is the larger of the clock and the old stamp plus one: 40 ahead gives 41 ahead,
    // while the old stamp 5 gives the clock. At the top the stamp stays where it is, since plus
    // one would wrap to 0 and lose against everything.
    EXPECT_EQ(NextStampAfter(clock.Stamp() + 40), clock.Stamp() + 41);
    EXPECT_EQ(NextStampAfter(5), clock.Stamp());
    EXPECT_EQ(NextStampAfter(kMax), kMax);
}

// Of two edits on two computers the later must win: the milliseconds of a stamp are the wall
// clock's, not a count since the program started.
TEST_F(EngineIdsTest, TheSystemClocksStampsAreTheWallClocksTime) {
    // Takes away the test clock, so that stamps come from the system's own.
    SetEngineClock(nullptr);
    for (int i = 0; i < 5; ++i) {
        const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        const uint64_t stamp = NewStamp();
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        // The stamp must lie between the two readings. One millisecond covers ten stamps, so the
        // upper bound is the last of them, after * 10 + 9.
        EXPECT_GE(stamp, static_cast<uint64_t>(before) * 10);
        EXPECT_LE(stamp, static_cast<uint64_t>(after) * 10 + 9);
        // An uneven pause moves each round to another part of the second, so milliseconds counted
        // from some other starting point would soon fall outside the bounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(37));
    }
}

// User 0 is the administrator in these tests, whom the owner and the flags of an entry do not
// restrict; other numbers are ordinary users.
class EngineStoreTest : public ClockedTest {
protected:
    TestDB db;
};

TEST_F(EngineStoreTest, AddEntryStampsTheIdAndMovesTextsIntoTheTable) {
    db.BeginUndoStep(2);
    auto note = std::make_unique<TNote>();
    note->text = u"rent";
    note->value = 42;
    // Slightly behind the clock, so the entry takes its id as its stamp too; the next test covers
    // ids ahead of the clock.
    const uint64_t id = clock.Stamp() - 100;
    std::unique_ptr<TBaseEntry> entry = std::move(note);
    EXPECT_EQ(db.AddEntry(entry, id), id);
    // The caller's pointer is emptied, so the entry has to be looked up again to be used.
    EXPECT_EQ(entry, nullptr);

    const TNote* stored = db.Note(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->header.id, id);
    EXPECT_EQ(stored->header.stamp, id);
    EXPECT_TRUE(stored->text.empty()); // a stored entry holds text ids only
    EXPECT_EQ(db.GetString(stored->textId), u"rent");
    EXPECT_EQ(db.CopyNote(id)->text, u"rent");

    // The step has to name the text as well as the entry, or an undo would leave the text behind
    // in the table.
    const auto* step = db.FindUndoStep(db.CurrentUndoStep());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->AddedStrings, std::vector<uint64_t>{stored->textId});
    ASSERT_EQ(step->AddedEntries.size(), 1u);
    EXPECT_EQ(step->AddedEntries[0], std::make_pair(uint8_t{kTableGeneral}, id));
}

// Ids run ahead of the clock after many adds; a stamp that did too would leave a later edit on
// another copy no way to win over an earlier one (both would be "old stamp + 1").
TEST_F(EngineStoreTest, AnEntryAddedUnderAnIdAheadOfTheClockIsStampedByTheClock) {
    // The stamp is the smaller of the id and the clock. An id 10,000,000 ahead, which is 1000
    // seconds, gets the clock's stamp; the small id 102 keeps 102.
    const std::pair<uint64_t, uint64_t> cases[] = {
        {clock.Stamp() - 5, clock.Stamp() - 5}, {clock.Stamp() + 10'000'000, clock.Stamp()}, {102, 102}};
    for (const auto& [id, stamp] : cases) {
        SCOPED_TRACE(id);
        std::unique_ptr<TBaseEntry> note = std::make_unique<TNote>();
        const uint64_t added = db.AddEntry(note, id);
        ASSERT_EQ(added, id);
        EXPECT_EQ(db.Note(id)->header.stamp, stamp);
    }
}

TEST_F(EngineStoreTest, AddEntryRefusalsKeepTheStoreAsItWas) {
    const uint64_t existing = db.AddNote(u"kept", 1);
    db.BeginUndoStep(2);
    struct Case {
        const char* name;
        bool withObject;
        uint64_t id;
    };
    const Case cases[] = {{"no object", false, 777}, {"id 0", true, 0}, {"id in use", true, existing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TBaseEntry> entry;
        if (c.withObject) {
            auto note = std::make_unique<TNote>();
            note->text = u"intruder";
            entry = std::move(note);
        }
        EXPECT_EQ(db.AddEntry(entry, c.id), 0u);
        // The object is taken from the caller even when the add is refused, so a caller cannot try
        // again with the same pointer.
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(db.CopyNote(existing)->text, u"kept");
        EXPECT_EQ(db.EntryCount(kTableGeneral), 1u);
        // The refused note's text must not stay in the table, where no entry would refer to it.
        EXPECT_EQ(db.TextCount(), 1u);
    }
    EXPECT_EQ(db.GetUndoKind(), 0); // the refused adds left the new step empty
}

// The new stamp is the larger of the clock's and the copy's plus one. The copy's stamp counts, not
// the stored entry's: the cases share one entry, the second leaves it 90'001 ahead of the clock,
// and the third still ends at clock plus 1.
TEST_F(EngineStoreTest, StoreEntryStampsAboveTheCopyAndTheClock) {
    struct Case {
        const char* name;
        int64_t stampOffsetFromClock; // the copy's stamp relative to the clock's stamp
        uint64_t expectedOffset;
    };
    const Case cases[] = {
        {"ordinary copy takes the clock's stamp", -50'000, 0},
        {"copy from the future keeps its stamp plus one", 90'000, 90'001},
        {"copy equal to the clock goes one above", 0, 1},
    };
    const uint64_t id = db.AddNote(u"a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = db.CopyNote(id);
        // The offset may be negative. Adding it to the unsigned stamp wraps round to the right
        // smaller number.
        copy->header.stamp = clock.Stamp() + c.stampOffsetFromClock;
        copy->value += 1;
        ASSERT_TRUE(db.StoreEntry(copy));
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(db.Note(id)->header.stamp, clock.Stamp() + c.expectedOffset);
    }
}

TEST_F(EngineStoreTest, StoreAndDeleteFollowTheUsersRights) {
    // owner, hidden, read-only of the stored entry; the user logged in; what storing and deleting give.
    struct Case {
        const char* name;
        uint64_t owner;
        uint8_t hidden, readOnly;
        uint64_t user;
        bool allowed;
    };
    const Case cases[] = {
        {"administrator, read-only entry of another", 7, 0, 1, 0, true},
        {"administrator, hidden entry of another", 7, 1, 0, 0, true},
        {"user, plain entry of another", 7, 0, 0, 5, true},
        {"user, read-only entry of another", 7, 0, 1, 5, false},
        {"user, read-only entry of the administrator", 0, 0, 1, 5, false},
        {"user, hidden entry of another is not found", 7, 1, 0, 5, false},
        {"user, his own hidden and read-only entry", 5, 1, 1, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t id = db.AddNote(u"x", 1);
        // Set directly on the stored entry, since StoreEntry would judge the change by the very
        // rights being prepared. The arguments come as read-only, hidden, owner, unlike the order
        // in Case.
        db.FindEntry(id, kTableGeneral)->SetAccess(c.readOnly, c.hidden, c.owner);
        db.currentUser = c.user;
        db.BeginUndoStep(3);

        // The copy is handed out even for an entry hidden from this user, so the refusal tested
        // below is that of StoreEntry.
        auto copy = db.CopyNote(id);
        copy->value = 2;
        EXPECT_EQ(db.StoreEntry(copy), c.allowed);
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(db.Note(id)->value, c.allowed ? 2u : 1u);
        if (!c.allowed) {
            EXPECT_EQ(db.GetUndoKind(), 0) << "a refusal records nothing";
        }

        // Deletion follows the same rights as storing. The entry is still there in both outcomes,
        // as storing changed at most its value.
        EXPECT_EQ(db.DeleteEntry(kTableGeneral, id, true), c.allowed);
        EXPECT_EQ(db.HasEntry(id, kTableGeneral), !c.allowed);
    }
}

// An access change that the user may not make is dropped without refusing the rest of the edit:
// user 5 edits an entry of user 7, the new value is stored, and the owner and the flags stay as
// they were.
TEST_F(EngineStoreTest, OnlyTheAdministratorChangesOwnersAndOwnersChangeFlags) {
    struct Case {
        const char* name;
        uint64_t user, owner;
        uint64_t newOwner;
        uint8_t newHidden, newReadOnly;
        uint64_t expectedOwner;
        uint8_t expectedHidden, expectedReadOnly;
    };
    const Case cases[] = {
        {"administrator sets owner and flags", 0, 7, 9, 1, 1, 9, 1, 1},
        {"user keeps another's owner and flags", 5, 7, 5, 1, 1, 7, 0, 0},
        {"user changes flags of his own entry but not its owner", 5, 5, 9, 1, 1, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t id = db.AddNote(u"x");
        db.FindEntry(id, kTableGeneral)->SetAccess(0, 0, c.owner);
        db.currentUser = c.user;
        auto copy = db.CopyNote(id);
        copy->SetAccess(c.newReadOnly, c.newHidden, c.newOwner);
        copy->value = 3;
        ASSERT_TRUE(db.StoreEntry(copy));
        const THeader& h = db.Note(id)->header;
        EXPECT_EQ(h.owner, c.expectedOwner);
        EXPECT_EQ(h.hidden, c.expectedHidden);
        EXPECT_EQ(h.readOnly, c.expectedReadOnly);
        EXPECT_EQ(db.Note(id)->value, 3u);
    }
}

// StoreEntry replaces an existing entry by one of the same kind; it neither adds under a new id
// nor turns a note into a category. Both refusals still take the object.
TEST_F(EngineStoreTest, StoreEntryRefusesAbsentIdsAndOtherKinds) {
    const uint64_t id = db.AddNote(u"x", 1);
    db.BeginUndoStep(3);
    auto stranger = std::make_unique<TNote>();
    stranger->header.id = id + 1;
    EXPECT_FALSE(db.StoreEntry(stranger));
    EXPECT_EQ(stranger, nullptr);

    auto otherKind = std::make_unique<TNote>(kTypeCategory);
    otherKind->header.id = id;
    EXPECT_FALSE(db.StoreEntry(otherKind));
    EXPECT_EQ(db.Note(id)->header.typeCode, kTypeNote);
    EXPECT_EQ(db.EntryCount(kTableGeneral), 1u);
    EXPECT_EQ(db.GetUndoKind(), 0);
}

TEST_F(EngineStoreTest, AUserOwnsWhatHeAddsUnlessTheProgramCopiesAStoredEntry) {
    const uint64_t schedule = db.AddNote(u"schedule");
    db.FindEntry(schedule, kTableGeneral)->SetAccess(1, 1, 7);
    db.currentUser = 5;

    auto claimed = std::make_unique<TNote>();
    // Claims user 7 as owner while user 5 is logged in: the owner is replaced by 5, but the hidden
    // flag is the adder's choice and stays.
    claimed->SetAccess(0, 1, 7);
    const uint64_t added = db.AddEntry(claimed, NewEntryId());
    EXPECT_EQ(db.Note(added)->header.owner, 5u);
    EXPECT_EQ(db.Note(added)->header.hidden, 1);

    auto occurrence = std::make_unique<TNote>(kTypeLineNote, kTableTransactions);
    std::unique_ptr<TBaseEntry> entry = std::move(occurrence);
    // The source lies in another table, is hidden and belongs to user 7, yet user 5's program may
    // copy its access: owner and both flags come from the source and not from the user logged in.
    const uint64_t copyId = db.AddEntryAsCopyOf(entry, NewEntryId(), schedule, kTableGeneral);
    ASSERT_NE(copyId, 0u);
    const THeader& copy = db.FindEntry(copyId, kTableTransactions)->header;
    EXPECT_EQ(copy.owner, 7u);
    EXPECT_EQ(copy.hidden, 1);
    EXPECT_EQ(copy.readOnly, 1);

    entry = std::make_unique<TNote>();
    // Without a source entry there are no rights to take over, so the add is refused and the
    // object is still consumed.
    EXPECT_EQ(db.AddEntryAsCopyOf(entry, NewEntryId(), schedule + 12345, kTableGeneral), 0u);
    EXPECT_EQ(entry, nullptr);
}

TEST_F(EngineStoreTest, ListsAndLookupsApplyIdZeroTablesKindsAndHiddenEntries) {
    const uint64_t mine = db.AddNote(u"mine");
    const uint64_t adminHidden = db.AddNote(u"admin");
    const uint64_t othersHidden = db.AddNote(u"other");
    const uint64_t plain = db.AddNote(u"plain");
    const uint64_t otherKind = db.AddNote(u"cat", 0, {}, kTypeCategory);
    db.FindEntry(mine, kTableGeneral)->SetAccess(0, 1, 5);
    db.FindEntry(adminHidden, kTableGeneral)->SetAccess(0, 1, 0);
    db.FindEntry(othersHidden, kTableGeneral)->SetAccess(0, 1, 7);

    // Sets the user and leaves him set: the lookups after the last call run as user 5, on entries
    // that are not hidden.
    auto ids = [&](uint64_t user) {
        db.currentUser = user;
        std::vector<TBaseEntry*> list;
        EXPECT_TRUE(db.ListEntries(kTypeNote, kTableGeneral, list));
        std::vector<uint64_t> out;
        for (auto* e : list)
            out.push_back(e->header.id);
        return out;
    };
    EXPECT_EQ(ids(0), (std::vector<uint64_t>{mine, adminHidden, othersHidden, plain}));
    // User 5 sees his own hidden entry but neither the administrator's nor another user's. The
    // category is in neither list, because the kind does not match.
    EXPECT_EQ(ids(5), (std::vector<uint64_t>{mine, plain}));

    EXPECT_TRUE(db.HasEntry(otherKind, kTableGeneral));
    EXPECT_FALSE(db.HasEntry(otherKind, kTableTransactions)) << "a wrong table finds nothing";
    EXPECT_FALSE(db.HasEntry(0, kTableGeneral));
    EXPECT_EQ(db.FindEntry(0, kTableGeneral), nullptr);
    // A table number that does not exist finds nothing.
    EXPECT_EQ(db.FindEntry(plain, 9), nullptr);
    EXPECT_EQ(db.LookupEntry(plain, kTableGeneral), db.FindEntry(plain, kTableGeneral));
}

TEST_F(EngineStoreTest, DeletionLeavesMarkersForTheEntryItsTextsAndItsChildren) {
    const uint64_t kept = db.AddNote(u"unmarked");
    const uint64_t id = db.AddNote(u"tagged", 0, {kept, kept + 1});
    const uint64_t textId = db.Note(id)->textId;
    std::vector<TBaseEntry*> links;
    db.ListChildren(id, kTypeTag, links);
    ASSERT_EQ(links.size(), 2u);
    // The ids are noted now, because the entries that links points to are removed by the deletion
    // below.
    const uint64_t link1 = links[0]->header.id, link2 = links[1]->header.id;
    const uint64_t lastStamp = db.Note(id)->header.stamp;

    const uint64_t keptText = db.Note(kept)->textId;
    // The last argument decides about a marker for the entry itself; the text it releases gets one
    // either way.
    EXPECT_TRUE(db.DeleteEntry(kTableGeneral, kept, false));
    EXPECT_EQ(db.FindDeletionMarker(kept), nullptr);
    EXPECT_NE(db.FindDeletionMarker(keptText), nullptr) << "a released text is always marked";

    // Begun after the first deletion, so the step holds the records of the second one alone.
    db.BeginUndoStep(4);
    EXPECT_TRUE(db.DeleteEntry(kTableGeneral, id, true));
    const THeader* marker = db.FindDeletionMarker(id);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->typeCode, kTypeDeletionMarker);
    // A marker keeps the kind of what it stands for in the layout version, by which a merge finds
    // the table to delete from.
    EXPECT_EQ(marker->layoutVersion, kTypeNote);
    EXPECT_EQ(marker->bodySize, 0);
    // It has to be later than the entry's last stamp even while the clock stands, since a merge
    // keeps an entry whose stamp equals the marker's.
    EXPECT_GT(marker->stamp, lastStamp);
    for (uint64_t link : {link1, link2}) {
        ASSERT_NE(db.FindDeletionMarker(link), nullptr);
        EXPECT_EQ(db.FindDeletionMarker(link)->layoutVersion, kTypeTag);
    }
    ASSERT_NE(db.FindDeletionMarker(textId), nullptr);
    EXPECT_EQ(db.FindDeletionMarker(textId)->layoutVersion, kTypeText);
    EXPECT_EQ(db.TextCount(), 0u);
    EXPECT_EQ(db.EntryCount(kTableChildren), 0u);

    const auto* step = db.FindUndoStep(db.CurrentUndoStep());
    // The note and its two links.
    ASSERT_EQ(step->SavedEntries.size(), 3u);
    EXPECT_EQ(step->SavedEntries[0]->header.id, id) << "the entry comes before what its release removes";
    EXPECT_EQ(step->SavedStrings.size(), 1u);
    EXPECT_FALSE(db.DeleteEntry(kTableGeneral, id, true));
    EXPECT_FALSE(db.DeleteEntry(kTableGeneral, 0, true));
}

// New children take over the old ids from the lowest up, so only the difference in number makes
// ids or markers. Going from 3 to 2, the first two ids get new content and the third is deleted
// with a marker.
TEST_F(EngineStoreTest, ReplaceChildrenReusesIdsInAscendingOrder) {
    struct Case {
        const char* name;
        size_t before, after;
        size_t reused, deleted, added;
    };
    const Case cases[] = {
        {"fewer: the highest ids go", 3, 2, 2, 1, 0},
        {"as many: every id stays", 3, 3, 3, 0, 0},
        {"more: new ids for the extra ones", 3, 4, 3, 0, 1},
        {"none: all are deleted", 3, 0, 0, 3, 0},
        {"from none", 0, 2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t parent = db.AddNote(u"parent");
        // Has links of its own, which must survive the replacement under the other parent.
        const uint64_t bystander = db.AddNote(u"other", 0, {1, 2});
        auto makeLinks = [&](size_t n, uint64_t firstTag) {
            std::vector<std::unique_ptr<TBaseEntry>> list;
            for (size_t i = 0; i < n; ++i)
                list.push_back(std::make_unique<TTag>(parent, firstTag + i));
            return list;
        };
        auto initial = makeLinks(c.before, 100);
        db.ReplaceChildren(parent, kTypeTag, initial);
        std::vector<TBaseEntry*> old;
        db.ListChildren(parent, kTypeTag, old);
        // Ids and stamps are copied out, because the replacement puts other objects in the place
        // of those that old points to.
        std::vector<uint64_t> oldIds, oldStamps;
        for (auto* e : old) {
            oldIds.push_back(e->header.id);
            oldStamps.push_back(e->header.stamp);
        }

        // Tag ids from 200 instead of 100 tell the new links from the old ones even where the
        // entry id is the same.
        auto list = makeLinks(c.after, 200);
        EXPECT_TRUE(db.ReplaceChildren(parent, kTypeTag, list));
        EXPECT_TRUE(list.empty());

        std::vector<TBaseEntry*> now;
        db.ListChildren(parent, kTypeTag, now);
        ASSERT_EQ(now.size(), c.after);
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(static_cast<TTag*>(now[i])->tagId, 200 + i) << "list order follows the ids";
            if (i < c.reused) {
                EXPECT_EQ(now[i]->header.id, oldIds[i]);
                // Above the version it replaces even while the clock stands: a merge with a copy
                // that still holds that version keeps the change.
                EXPECT_GT(now[i]->header.stamp, oldStamps[i]);
            }
        }
        size_t markers = 0;
        // The old ids past the reused ones must each have left a marker, or a merge with another
        // copy would bring those links back.
        for (size_t i = c.reused; i < oldIds.size(); ++i)
            markers += db.FindDeletionMarker(oldIds[i]) != nullptr;
        EXPECT_EQ(markers, c.deleted);
        std::vector<TBaseEntry*> others;
        db.ListChildren(bystander, kTypeTag, others);
        EXPECT_EQ(others.size(), 2u) << "another parent's children stay";
    }
}

TEST_F(EngineStoreTest, ListChildrenFiltersByParentAndKindAndIgnoresRights) {
    const uint64_t parent = db.AddNote(u"p", 0, {11, 12});
    std::vector<TBaseEntry*> links;
    db.ListChildren(parent, kTypeTag, links);
    ASSERT_EQ(links.size(), 2u);
    // Hidden and owned by user 7 while user 5 asks: children are listed whatever their own rights.
    links[1]->SetAccess(0, 1, 7);
    db.currentUser = 5;

    std::vector<TBaseEntry*> out;
    // Parent 0 is refused with false, while a real parent without children of the kind gives true
    // and an empty list.
    EXPECT_FALSE(db.ListChildren(0, kTypeTag, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(db.ListChildren(parent, kTypeSortOrder, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(db.ListChildren(parent, kTypeTag, out));
    EXPECT_EQ(out.size(), 2u) << "hidden children are listed too";
}

TEST_F(EngineStoreTest, AChildMovedToAnotherParentIsFoundUnderItsNewParent) {
    const uint64_t a = db.AddNote(u"a", 0, {1});
    const uint64_t b = db.AddNote(u"b");
    std::vector<TBaseEntry*> links;
    db.ListChildren(a, kTypeTag, links);
    // The copy carries the header along, so it is stored under the same id with only its parent
    // changed.
    auto moved = std::make_unique<TTag>(*static_cast<TTag*>(links[0]));
    moved->parentId = b;
    // Storing has to move the link in the lists of children as well: still listed under the old
    // parent, it would be deleted or replaced together with the wrong entry.
    ASSERT_TRUE(db.StoreEntry(moved));
    std::vector<TBaseEntry*> underA, underB;
    db.ListChildren(a, kTypeTag, underA);
    db.ListChildren(b, kTypeTag, underB);
    EXPECT_TRUE(underA.empty());
    EXPECT_EQ(underB.size(), 1u);
}

} // namespace
} // namespace tavix::testing
