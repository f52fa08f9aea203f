// The text table: texts as records of their own with stamps, recorded in the undo step.
#include <algorithm>

#include "EngineTestKit.h"

namespace tavix::testing {
namespace {

// Puts, reads and erases texts by id and checks what each call leaves in three places: the text
// record with its stamp, the open undo step and the deletion markers. The clock stands still
// unless a test shifts it, so expected stamps can be computed exactly. Texts are reached directly
// by id and also through notes, whose textId names the record that holds their text. The last test
// carries whole record streams from one store to another.
class EngineTextTableTest : public ClockedTest {
protected:
    TestDB db;
};

TEST_F(EngineTextTableTest, PutStringCases) {
    enum class Given { Zero, Existing, Unknown, Deleted };
    enum class Returned { Zero, Same, New };
    enum class Stamp { None, Clock, OldPlusOne, Old };
    struct Case {
        const char* name;
        Given given;
        std::u16string text;
        int64_t clockShift; // seconds the clock moves after the existing text was made
        Returned returned;
        Stamp stamp;
        // Expected sizes of SavedStrings and AddedStrings in the step opened just before the call
        // under test.
        size_t saved, added;
        // Looked up for the id of "old" in each row, so the row with the deleted id expects false
        // although "doomed" has been deleted with a marker.
        bool marker;
    };
    const Case cases[] = {
        {"id 0 and a text: a new record", Given::Zero, u"new", 0, Returned::New, Stamp::Clock, 0, 1, false},
        {"unknown id: a new id, never the one given", Given::Unknown, u"new", 0, Returned::New, Stamp::Clock,
         0, 1, false},
        {"deleted id is not reused", Given::Deleted, u"new", 0, Returned::New, Stamp::Clock, 0, 1, false},
        {"existing id, empty text: deleted with a marker", Given::Existing, u"", 0, Returned::Zero,
         Stamp::None, 1, 0, true},
        {"id 0, empty text: nothing at all", Given::Zero, u"", 0, Returned::Zero, Stamp::None, 0, 0, false},
        {"same text: nothing changes", Given::Existing, u"old", 60, Returned::Same, Stamp::Old, 0, 0, false},
        {"other text, clock ahead", Given::Existing, u"changed", 60, Returned::Same, Stamp::Clock, 1, 0,
         false},
        {"other text, clock gone back: old stamp + 1", Given::Existing, u"changed", -60, Returned::Same,
         Stamp::OldPlusOne, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is not set back between rows: after two shifts of +60 the last row starts 120
        // seconds ahead and moves back to 60, behind the stamp its own "old" was given.
        db.Clear();
        const uint64_t existing = db.PutString(0, u"old");
        const uint64_t oldStamp = db.FindText(existing)->stamp;
        uint64_t given = 0;
        switch (c.given) {
        case Given::Zero:
            break;
        case Given::Existing:
            given = existing;
            break;
        case Given::Unknown:
            given = existing + 12345;
            break;
        case Given::Deleted:
            given = db.PutString(0, u"doomed");
            // Runs before the step opens, so neither the put nor the deletion of "doomed" counts
            // in the sizes checked below.
            db.DeleteString(given, true);
            break;
        }
        clock.seconds += c.clockShift;
        db.BeginUndoStep(3);

        const uint64_t result = db.PutString(given, c.text);
        switch (c.returned) {
        case Returned::Zero:
            EXPECT_EQ(result, 0u);
            break;
        case Returned::Same:
            EXPECT_EQ(result, given);
            break;
        case Returned::New:
            EXPECT_NE(result, 0u);
            EXPECT_NE(result, given);
            EXPECT_NE(result, existing);
            break;
        }
        // Rows without a stamp are the ones that return 0, where there is no record to look up.
        if (c.stamp != Stamp::None) {
            ASSERT_NE(db.FindText(result), nullptr);
            EXPECT_EQ(db.FindText(result)->text, c.text);
            // Stamps count ten to the millisecond, so 60 seconds are 600000. With the clock back
            // by that much, the changed text still gets oldStamp + 1 and ranks as the newer
            // version.
            const uint64_t expected = c.stamp == Stamp::Clock ? clock.Stamp()
                                      : c.stamp == Stamp::Old ? oldStamp
                                                              : oldStamp + 1;
            EXPECT_EQ(db.FindText(result)->stamp, expected);
        }
        const auto* step = db.FindUndoStep(db.CurrentUndoStep());
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->SavedStrings.size(), c.saved);
        EXPECT_EQ(step->AddedStrings.size(), c.added);
        // An added text is recorded by its id, a changed or deleted one with its earlier id, stamp
        // and text, which undo needs.
        if (c.added) {
            EXPECT_EQ(step->AddedStrings[0], result);
        }
        if (c.saved) {
            EXPECT_EQ(step->SavedStrings[0].Id, existing);
            EXPECT_EQ(step->SavedStrings[0].Stamp, oldStamp);
            EXPECT_EQ(step->SavedStrings[0].Text, u"old");
        }
        const THeader* marker = db.FindDeletionMarker(existing);
        EXPECT_EQ(marker != nullptr, c.marker);
        if (marker) {
            // A marker carries the type of the deleted record in layoutVersion, the same field
            // StreamBuilder::Marker fills.
            EXPECT_EQ(marker->layoutVersion, kTypeText);
            // Above the deleted text's stamp, though the clock has not moved since it was written.
            EXPECT_EQ(marker->stamp, std::max(oldStamp + 1, clock.Stamp()));
        }
    }
}

TEST_F(EngineTextTableTest, GetStringEmptiesTheTextWhenNothingIsFound) {
    const uint64_t id = db.PutString(0, u"hello");
    std::u16string text = u"junk";
    EXPECT_TRUE(db.GetString(id, text));
    EXPECT_EQ(text, u"hello");
    for (uint64_t absent : {uint64_t{0}, id + 1}) {
        // Filled again for each id, so that a call which leaves the caller's string alone would
        // show.
        text = u"junk";
        EXPECT_FALSE(db.GetString(absent, text));
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(db.GetString(absent).empty());
    }
}

TEST_F(EngineTextTableTest, DeletingTwiceRecordsOnceAndTheMarkerIsOptional) {
    const uint64_t marked = db.PutString(0, u"a");
    const uint64_t unmarked = db.PutString(0, u"b");
    db.BeginUndoStep(4);
    EXPECT_TRUE(db.EraseString(marked, true));
    // The record is gone by now, so this call returns false and saves nothing; that is why the
    // step ends with two saved texts, not three.
    EXPECT_FALSE(db.EraseString(marked, true));
    EXPECT_FALSE(db.EraseString(0, true));
    EXPECT_TRUE(db.EraseString(unmarked, false));
    EXPECT_NE(db.FindDeletionMarker(marked), nullptr);
    EXPECT_EQ(db.FindDeletionMarker(unmarked), nullptr);
    EXPECT_EQ(db.FindUndoStep(db.CurrentUndoStep())->SavedStrings.size(), 2u);
    EXPECT_EQ(db.TextCount(), 0u);
}

TEST_F(EngineTextTableTest, TwoEntriesMayShareOneTextRecord) {
    const uint64_t first = db.AddNote(u"shared");
    auto second = std::make_unique<TNote>();
    // The new entry arrives with an id that already has a record and with other words, so storing
    // it rewrites that record and the first note reads the new text too.
    second->textId = db.Note(first)->textId;
    second->text = u"shared, changed";
    const uint64_t secondId = db.AddEntry(second, NewEntryId());
    EXPECT_EQ(db.Note(secondId)->textId, db.Note(first)->textId);
    EXPECT_EQ(db.CopyNote(first)->text, u"shared, changed");
}

// Loaded texts share one block of memory with each other; changing, deleting, undoing and loading
// again must treat them as any other text.
TEST_F(EngineTextTableTest, LoadedTextsChangeAndComeBackLikeAnyOther) {
    TestDB source;
    const std::u16string longText(5000, u'x'); // longer than the texts read in one piece
    const uint64_t rent = source.AddNote(u"rent");
    const uint64_t note = source.AddNote(u"a note of some length, past any small-string room");
    const uint64_t big = source.AddNote(longText);
    const std::vector<uint8_t> records = WrittenRecords(source);

    for (int round = 0; round < 2; ++round) { // the second load follows a Clear
        SCOPED_TRACE(round == 0 ? "first load" : "loaded again");
        db.Clear();
        ASSERT_TRUE(ReadRecordsFrom(db, records, true));
        EXPECT_EQ(db.CopyNote(rent)->text, u"rent");
        EXPECT_EQ(db.CopyNote(big)->text, longText);
        // Compared before anything is changed: a loaded store must write the same bytes it was
        // read from, stamps included.
        EXPECT_EQ(WrittenRecords(db), records);

        // One step holds both the change and the deletion, so a single Undo has to reverse the two
        // together.
        db.BeginUndoStep(TCoreDB::kUndoKindImport);
        auto changed = db.CopyNote(note);
        changed->text = u"changed";
        ASSERT_TRUE(db.StoreEntry(changed));
        ASSERT_TRUE(db.DeleteEntry(kTableGeneral, rent, true));
        EXPECT_EQ(db.CopyNote(note)->text, u"changed");
        EXPECT_EQ(db.Note(rent), nullptr);

        db.Undo();
        EXPECT_EQ(db.CopyNote(note)->text, u"a note of some length, past any small-string room");
        EXPECT_EQ(db.CopyNote(rent)->text, u"rent");
        db.Redo();
        EXPECT_EQ(db.CopyNote(note)->text, u"changed");
        // No step touched this text; it must survive its neighbours being changed, deleted, undone
        // and redone.
        EXPECT_EQ(db.CopyNote(big)->text, longText);
    }
}

} // namespace
} // namespace tavix::testing
