// The undo history: steps, capacity, undo and redo of every kind of change.
#include <algorithm>
#include <functional>
#include <map>

#include "EngineTestKit.h"
#include "UndoStepScope.h"

namespace tavix::testing {
namespace {

// The store's content as its written records, stamps aside and markers left out: what a user sees.
struct Content {
    // Keyed by type code and id, so the order in which the store writes its records does not
    // affect a comparison. The value is the header, with its stamp zeroed, followed by the body.
    std::map<std::pair<int32_t, uint64_t>, std::vector<uint8_t>> records;
    bool operator==(const Content&) const = default;
};

Content ContentOf(const TCoreDB& db) {
    Content content;
    const std::vector<uint8_t> bytes = WrittenRecords(db);
    size_t at = 0;
    // Stops as soon as fewer bytes than a header remain, so an empty store gives an empty map.
    while (at + sizeof(THeader) <= bytes.size()) {
        THeader h;
        // Copied out because a record may start at an offset that does not suit the alignment of
        // THeader.
        std::memcpy(&h, bytes.data() + at, sizeof h);
        at += sizeof h;
        // A marker has no body, as StreamBuilder::Marker shows with its bodySize of 0, so the
        // position already stands at the next header.
        if (h.typeCode == kTypeDeletionMarker) continue;
        // Undo and redo of an ordinary step give new stamps; without this, content that was
        // restored correctly would compare as different.
        h.stamp = 0;
        std::vector<uint8_t> record(reinterpret_cast<uint8_t*>(&h),
                                    reinterpret_cast<uint8_t*>(&h) + sizeof h);
        // The position moves on by bodySize only after the copy. For a text of 4 characters that
        // is 8 bytes, two for each character.
        record.insert(record.end(), bytes.begin() + at, bytes.begin() + at + h.bodySize);
        at += h.bodySize;
        content.records[{h.typeCode, h.id}] = std::move(record);
    }
    return content;
}

// Runs one store through steps, undo and redo, and compares what comes back at three levels:
// Content for what a user sees, written bytes for an exact match, and single stamps where their
// order matters. A test makes its set-up entries, usually drops the step they landed in, opens a
// step of a given kind, changes the store and then goes back and forth. CurrentUndoStep numbers
// the step that would be undone next, and an undone step is found at the number above it. Tick
// between the phases keeps their stamps apart.
class EngineUndoTest : public ClockedTest {
protected:
    // Moves the clock on, so that every change gets a stamp of its own.
    void Tick() { clock.seconds += 1; }

    TestDB db;
};

// Each case runs on a cleared store with two notes and goes undo, redo, undo. The second undo
// shows that redo leaves behind a step that can be taken back as well as the first one.
TEST_F(EngineUndoTest, UndoAndRedoRestoreTheContentForEveryKindOfChange) {
    struct Case {
        const char* name;
        int32_t kind;
        // The id passed in is that of the note "original", which has value 2 and tags 1 and 2.
        std::function<void(TestDB&, uint64_t note)> change;
        bool shows = true; // false: the change leaves no trace but markers
    };
    const Case cases[] = {
        {"add with text and tags", 2,
         [](TestDB& d, uint64_t) {
             d.AddNote(u"new", 5, {1, 2});
         }},
        {"add in an import step", 1, [](TestDB& d, uint64_t) { d.AddNote(u"imported", 5, {3}); }},
        {"change text, value and tags", 3,
         [](TestDB& d, uint64_t id) {
             auto copy = d.CopyNote(id);
             copy->text = u"renamed";
             copy->value = 99;
             // Neither of the old tags is kept, so undo has to bring back both 1 and 2 and take 7
             // away.
             copy->tagged.tags = {7};
             EXPECT_TRUE(d.StoreEntry(copy));
         }},
        {"empty a text", 3,
         [](TestDB& d, uint64_t id) {
             auto copy = d.CopyNote(id);
             copy->text.clear();
             EXPECT_TRUE(d.StoreEntry(copy));
         }},
        {"delete an entry with its texts and tags", 4,
         [](TestDB& d, uint64_t id) { EXPECT_TRUE(d.DeleteEntry(kTableGeneral, id, true)); }},
        {"store twice in one step", 3,
         [](TestDB& d, uint64_t id) {
             // Undo must return to "original", the version before the step, and not to "first",
             // the version before the last store.
             for (const char16_t* text : {u"first", u"second"}) {
                 auto copy = d.CopyNote(id);
                 copy->text = text;
                 EXPECT_TRUE(d.StoreEntry(copy));
             }
         }},
        {"change, then delete in one step", 4,
         [](TestDB& d, uint64_t id) {
             // The deletion finds a version made in the same step; undo must still lead back to
             // "original" and not to "briefly".
             auto copy = d.CopyNote(id);
             copy->text = u"briefly";
             EXPECT_TRUE(d.StoreEntry(copy));
             EXPECT_TRUE(d.DeleteEntry(kTableGeneral, id, true));
         }},
        {"add, then change in one step", 2,
         [](TestDB& d, uint64_t) {
             // The entry did not exist before the step, so undo removes it whole instead of
             // returning to "draft", and redo must bring "final" with tags 4 and 5.
             const uint64_t id = d.AddNote(u"draft", 1, {4});
             auto copy = d.CopyNote(id);
             copy->text = u"final";
             copy->tagged.tags = {4, 5};
             EXPECT_TRUE(d.StoreEntry(copy));
         }},
        {"add, then delete in one step", 2,
         [](TestDB& d, uint64_t) {
             // Before and after are equal here because markers are left out of Content, yet the
             // step still counts as used: GetUndoKind must answer 2.
             EXPECT_TRUE(d.DeleteEntry(kTableGeneral, d.AddNote(u"gone", 1, {4}), true));
         },
         false},
        {"put and delete bare texts", 3,
         [](TestDB& d, uint64_t id) {
             // One text that no entry refers to is added, and one that a note still refers to is
             // taken away; undo has to treat both without any entry having changed.
             d.PutString(0, u"loose");
             d.EraseString(d.Note(id)->textId, true);
         }},
        {"merge of another copy", 1,
         [](TestDB& d, uint64_t id) {
             const TNote* local = d.Note(id);
             StreamBuilder other;
             // Stamps 10 above the local ones make the other copy's entry and text the newer
             // versions. The note at id + 5000 is new here and has no text, as its textId is 0.
             other.Note(id, local->header.stamp + 10, local->textId, 77)
                 .TextRecord(local->textId, d.FindText(local->textId)->stamp + 10, u"theirs")
                 .Note(id + 5000, id + 5000, 0, 3)
                 .Marker(id - 1, UINT64_MAX, kTypeNote);
             ReadRecordsFrom(d, other.bytes, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        db.AddNote(u"neighbour", 1);
        const uint64_t note = db.AddNote(u"original", 2, {1, 2});
        // The set-up adds opened a step by themselves. Dropping it keeps the notes but leaves no
        // history below the step under test, so GetUndoKind can be expected to be 0 after the
        // undo.
        db.DropUndoStep();
        Tick();
        const Content before = ContentOf(db);

        db.BeginUndoStep(c.kind);
        c.change(db, note);
        const Content after = ContentOf(db);
        // Keeps the comparisons below from passing for nothing: a change that was expected to show
        // but did not would make undo look right without doing anything.
        ASSERT_EQ(before != after, c.shows);
        ASSERT_EQ(db.GetUndoKind(), c.kind);

        Tick();
        db.Undo();
        EXPECT_EQ(ContentOf(db), before) << "undo";
        EXPECT_EQ(db.GetUndoKind(), 0);
        EXPECT_EQ(db.GetRedoKind(), c.kind);

        Tick();
        db.Redo();
        EXPECT_EQ(ContentOf(db), after) << "redo";
        EXPECT_EQ(db.GetRedoKind(), 0);

        Tick();
        db.Undo();
        EXPECT_EQ(ContentOf(db), before) << "undo again";
    }
}

// Undoing a merge gives the store back as it was, byte for byte: stamps, texts and deletion
// markers included, also where the merge first took a text away and then brought it back for an
// entry that still refers to it. Redo gives the merged store back the same way.
TEST_F(EngineUndoTest, UndoOfAMergeGivesBackTheWholeStore) {
    struct Case {
        const char* name;
        std::function<void(TestDB&, uint64_t note)> before; // what this copy did, outside any step
        // Called after the function above has run, so it can place its records just above or below
        // the stamps the store holds by then.
        std::function<StreamBuilder(TestDB&, uint64_t note, uint64_t textId)> other;
    };
    const Case cases[] = {
        {"the other copy changed one entry and added another", [](TestDB&, uint64_t) {},
         [](TestDB& d, uint64_t id, uint64_t textId) {
             StreamBuilder other;
             other.Note(id, d.Note(id)->header.stamp + 10, textId, 77)
                 .TextRecord(textId, d.FindText(textId)->stamp + 10, u"theirs")
                 .Note(id + 5000, id + 5000, id + 5001, 3)
                 .TextRecord(id + 5001, id + 5001, u"added")
                 .Marker(id + 7777, id + 7777, kTypeNote);
             return other;
         }},
        {"the other copy deleted an entry this one changed later",
         [](TestDB& d, uint64_t id) {
             auto copy = d.CopyNote(id);
             copy->value = 9; // the text keeps its older stamp
             EXPECT_TRUE(d.StoreEntry(copy));
         },
         [](TestDB& d, uint64_t id, uint64_t textId) {
             // With the text at stamp T and one Tick worth 10000, the note was changed near T +
             // 10000. A deletion at T + 1 is therefore newer than the text but older than the
             // note, which stays and still needs its text.
             const uint64_t deleted = d.FindText(textId)->stamp + 1; // before the change here
             StreamBuilder other;
             other.Marker(id, deleted, kTypeNote).Marker(textId, deleted, kTypeText);
             return other;
         }},
        {"this copy deleted an entry the other one changed later",
         [](TestDB& d, uint64_t id) { EXPECT_TRUE(d.DeleteEntry(kTableGeneral, id, true)); },
         [](TestDB& d, uint64_t id, uint64_t textId) {
             // Both records are placed against the markers of the deletion: the entry lies 10
             // above its own and comes back, while the text lies 1 below and would lose by its
             // stamp alone.
             StreamBuilder other;
             // Only the value changed there: the text record is older than the deletion here.
             other.Note(id, d.FindDeletionMarker(id)->stamp + 10, textId, 9)
                 .TextRecord(textId, d.FindDeletionMarker(textId)->stamp - 1, u"original");
             return other;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t note = db.AddNote(u"original", 2, {1});
        const uint64_t textId = db.Note(note)->textId;
        db.AddNote(u"neighbour", 1);
        Tick();
        c.before(db, note);
        // Takes away the step the set-up and the earlier change landed in, so that the merge is
        // the only thing Undo can reach.
        db.DropUndoStep();
        Tick();
        const std::vector<uint8_t> before = WrittenRecords(db);
        // Built before the step opens, because the stamps it is based on must be those from before
        // the merge.
        const StreamBuilder other = c.other(db, note, textId);

        // An import step puts old stamps back on undo, which is what allows the written bytes to
        // be compared whole even though the clock has moved on.
        db.BeginUndoStep(1);
        ReadRecordsFrom(db, other.bytes, false);
        const std::vector<uint8_t> merged = WrittenRecords(db);
        ASSERT_NE(merged, before);

        Tick();
        db.Undo();
        EXPECT_EQ(WrittenRecords(db), before) << "undo";
        Tick();
        db.Redo();
        EXPECT_EQ(WrittenRecords(db), merged) << "redo";
    }
}

// Changes another writer made come in without a step of their own; a step of the user's that
// touched what they change can neither be undone nor redone over them, and takes the history
// behind it along. Steps that touched none of it keep their place.
TEST_F(EngineUndoTest, ChangesTakenInEndTheStepsThatTouchedWhatTheyChange) {
    enum Theirs { Untouched, OlderStepsEntry, RedoStepsEntry };
    struct Case {
        const char* name;
        Theirs theirs;
        int32_t undoKindBelow; // once the newer step is undone
        // What can still be redone after their change: 2 for the undone add, or 0 once that step
        // is ended.
        int32_t redoKind;
    };
    const Case cases[] = {
        {"an entry no step touched", Untouched, 3, 2},
        {"the entry the older step changed", OlderStepsEntry, 0, 2},
        {"the entry the undone step added", RedoStepsEntry, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t shared = db.AddNote(u"shared");
        const uint64_t mine = db.AddNote(u"mine");
        const uint64_t untouched = db.AddNote(u"untouched");
        db.DropUndoStep();
        auto change = [&](uint64_t id, const char16_t* text) {
            auto copy = db.CopyNote(id);
            copy->text = text;
            EXPECT_TRUE(db.StoreEntry(copy));
        };
        // Builds three steps: one that changes "shared", one that changes "mine", and an add that
        // is undone at once. Their change then hits the first, the third or none of them, but in
        // no case the second.
        db.BeginUndoStep(3);
        change(shared, u"older step");
        db.BeginUndoStep(3);
        change(mine, u"newer step");
        db.BeginUndoStep(2);
        const uint64_t undone = db.AddNote(u"undone");
        db.Undo();
        const uint32_t current = db.CurrentUndoStep();

        // The id of the undone note is still known here although its entry is gone; a record with
        // that id comes in as an entry, and redoing the add would put the old version over it.
        const uint64_t id = c.theirs == Untouched ? untouched : c.theirs == OlderStepsEntry ? shared : undone;
        StreamBuilder stream;
        // The stamp lies far above what the clock gives, so their version wins over the local
        // entry and over a marker left by the undo.
        stream.Note(id, UINT64_MAX / 2, 0, 42);
        {
            // The guard lives only for the read, so the undo and redo calls below run as the
            // user's own again.
            TCoreDB::TakenInChanges theirs(db);
            ReadRecordsFrom(db, stream.bytes, false);
        }
        ASSERT_EQ(db.Note(id)->value, 42u);
        EXPECT_EQ(db.CurrentUndoStep(), current) << "no step of their own";
        EXPECT_EQ(db.GetRedoKind(), c.redoKind);
        ASSERT_EQ(db.GetUndoKind(), 3) << "the newer step touched nothing of theirs";
        // Takes back the newer step, after which the kind below tells whether the older step
        // survived: 3 if it did, 0 if their change ended it.
        db.Undo();
        EXPECT_EQ(db.CopyNote(mine)->text, u"mine");
        EXPECT_EQ(db.GetUndoKind(), c.undoKindBelow);
        // The calls from here on may outnumber the steps left. If the older step was ended this
        // Undo has nothing to do; if nothing was ended, the three redos cover all three steps.
        db.Undo();
        db.Redo();
        db.Redo();
        db.Redo();
        EXPECT_EQ(db.Note(id)->value, 42u) << "their version stays through every undo and redo";
    }
}

// A command's guard opens its step at the first change that is recorded: a command that changes
// nothing, because the store refuses it or nothing differs, keeps what could be redone.
TEST_F(EngineUndoTest, AGuardOpensItsStepAtTheFirstChange) {
    struct Case {
        const char* name;
        std::function<void(TestDB&, uint64_t guarded)> command;
        // Whether the command makes a change that is recorded, and so whether a step opens and the
        // redo step goes.
        bool changes;
    };
    const Case cases[] = {
        {"nothing at all", [](TestDB&, uint64_t) {}, false},
        {"a store the user may not make",
         [](TestDB& d, uint64_t id) {
             auto copy = d.CopyNote(id);
             copy->value = 5;
             EXPECT_FALSE(d.StoreEntry(copy));
         },
         false},
        {"a deletion the user may not make",
         [](TestDB& d, uint64_t id) { EXPECT_FALSE(d.DeleteEntry(kTableGeneral, id, true)); }, false},
        {"an unchanged text", [](TestDB& d, uint64_t id) { d.PutString(d.Note(id)->textId, u"guarded"); },
         false},
        {"a change nobody undoes",
         [](TestDB& d, uint64_t) {
             // The note is really added, but no step records it; the guard must look at what is
             // recorded and not at whether the store differs.
             TCoreDB::UnrecordedChanges quiet(d);
             d.AddNote(u"bookkeeping");
         },
         false},
        {"an add", [](TestDB& d, uint64_t) { d.AddNote(u"added"); }, true},
        {"an add inside a guard of its own, which joins the outer step",
         [](TestDB& d, uint64_t) {
             // The inner guard asks for kind 2, yet the step must carry the outer guard's 4. It
             // still reports itself as opened, since its change is in that step.
             UndoStepScope inner(d, 2);
             d.AddNote(u"added");
             EXPECT_TRUE(inner.opened());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t guarded = db.AddNote(u"guarded");
        // Gives the entry to owner 7 with an access flag set, so that user 5, chosen below, can
        // neither store nor delete it.
        db.FindEntry(guarded, kTableGeneral)->SetAccess(1, 0, 7);
        // Leaves an undone step of kind 2 behind. Opening any new step discards it, so its
        // presence shows whether the guard opened one.
        db.BeginUndoStep(2);
        db.AddNote(u"to redo");
        db.Undo();
        db.currentUser = 5;
        const uint32_t current = db.CurrentUndoStep();

        bool opened = false;
        {
            UndoStepScope step(db, 4);
            c.command(db, guarded);
            // Read after the command and inside the block, as the guard no longer exists at the
            // checks.
            opened = step.opened();
        }
        EXPECT_EQ(opened, c.changes);
        EXPECT_EQ(db.GetRedoKind(), c.changes ? 0 : 2);
        // A recorded change adds exactly one step, also where two guards were nested.
        EXPECT_EQ(db.CurrentUndoStep(), c.changes ? current + 1 : current);
        if (c.changes) {
            EXPECT_EQ(db.GetUndoKind(), 4) << "one step, of the outer guard's kind";
        }
    }
}

TEST_F(EngineUndoTest, SixtyStepsKeepTheLastFiftyAndTheOpenOne) {
    for (int i = 0; i < 60; ++i) {
        db.BeginUndoStep(2);
        db.AddNote(u"n");
    }
    // Steps are numbered from 1 here. Number 60 is open and 10 to 59 are the fifty kept below it,
    // which makes 51; 1 to 9 have dropped out.
    EXPECT_EQ(db.UndoStepCount(), 51u);
    EXPECT_EQ(db.FindUndoStep(9), nullptr);
    EXPECT_NE(db.FindUndoStep(10), nullptr);
    EXPECT_NE(db.FindUndoStep(60), nullptr);
    for (int i = 0; i < 51; ++i) {
        ASSERT_EQ(db.GetUndoKind(), 2) << "undo " << i;
        db.Undo();
    }
    EXPECT_EQ(db.GetUndoKind(), 0);
    // One call more than there are steps. It must do nothing, or fewer than the nine notes would
    // be left whose steps dropped out of the history.
    db.Undo();
    EXPECT_EQ(db.EntryCount(kTableGeneral), 9u);
}

TEST_F(EngineUndoTest, OpeningSteps) {
    db.BeginUndoStep(2);
    db.AddNote(u"a");
    db.BeginUndoStep(3);
    const uint32_t opened = db.CurrentUndoStep();
    db.BeginUndoStep(4);
    EXPECT_EQ(db.CurrentUndoStep(), opened) << "an unused step is replaced, not stacked";
    // The question itself removes the empty open step, so the order of the checks matters:
    // CurrentUndoStep gives the opened number before this call and one less after it.
    EXPECT_EQ(db.GetUndoKind(), 2) << "the empty step goes and the one below answers";
    EXPECT_EQ(db.CurrentUndoStep(), opened - 1);

    db.Undo();
    EXPECT_EQ(db.GetRedoKind(), 2);
    db.BeginUndoStep(3);
    EXPECT_EQ(db.GetRedoKind(), 0) << "a new step discards what could be redone";
    // Has nothing left to bring back, so the note "a", removed by the undo, stays away and the
    // table is empty.
    db.Redo();
    EXPECT_EQ(db.EntryCount(kTableGeneral), 0u);
}

// However many steps were undone, a new step leaves none of them to redo.
TEST_F(EngineUndoTest, ANewStepDiscardsEveryUndoneStep) {
    for (const int undone : {1, 2, 3}) {
        SCOPED_TRACE(undone);
        // A store of its own for each round, so the number of undone steps is the only thing that
        // differs.
        TestDB fresh;
        for (const int kind : {2, 3, 4}) {
            fresh.BeginUndoStep(kind);
            fresh.AddNote(u"note");
        }
        for (int i = 0; i < undone; ++i)
            fresh.Undo();
        // Each step added one note, so this is 3 less the undone steps: after two undos one note
        // is left, and the Redo below must not raise that.
        const size_t left = fresh.EntryCount(kTableGeneral);
        fresh.BeginUndoStep(2);
        EXPECT_EQ(fresh.GetRedoKind(), 0);
        fresh.Redo();
        EXPECT_EQ(fresh.EntryCount(kTableGeneral), left) << "nothing comes back";
    }
}

TEST_F(EngineUndoTest, DroppingAStepKeepsItsChanges) {
    db.BeginUndoStep(2);
    const uint64_t first = db.AddNote(u"first");
    db.BeginUndoStep(3);
    auto copy = db.CopyNote(first);
    copy->text = u"changed";
    EXPECT_TRUE(db.StoreEntry(copy));
    // Only the record of the step goes. The changed text stays, and the add step below becomes the
    // one to undo.
    db.DropUndoStep();
    EXPECT_EQ(db.CopyNote(first)->text, u"changed");
    EXPECT_EQ(db.GetUndoKind(), 2);
    db.DropUndoStep();
    db.DropUndoStep(); // nothing left: no effect
    EXPECT_EQ(db.GetUndoKind(), 0);
    EXPECT_TRUE(db.HasEntry(first, kTableGeneral));
}

TEST_F(EngineUndoTest, UndoOfAnAddMarksWhatItRemovesAndRedoBringsItBackUnderItsIds) {
    struct Case {
        const char* name;
        int32_t kind;
        bool addedMarked; // what the step itself added; released texts are marked in any step
        bool newStampsOnRedo;
    };
    // An import is taken back as though it never came: no marker for anything it brought.
    const Case cases[] = {{"add step", 2, true, true}, {"import step", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        db.BeginUndoStep(c.kind);
        // The tag makes this add three records with ids of their own: the note, its text and a tag
        // link among its children. Each is followed through undo and redo.
        const uint64_t id = db.AddNote(u"text", 1, {9});
        const uint64_t textId = db.Note(id)->textId;
        std::vector<TBaseEntry*> links;
        db.ListChildren(id, kTypeTag, links);
        const uint64_t linkId = links.at(0)->header.id;
        // Stamps are kept as numbers, because Undo removes the records they are read from.
        const uint64_t savedStamp = db.Note(id)->header.stamp;
        const uint64_t savedTextStamp = db.FindText(textId)->stamp;

        Tick();
        db.Undo();
        EXPECT_FALSE(db.HasEntry(id, kTableGeneral));
        EXPECT_EQ(db.FindDeletionMarker(id) != nullptr, c.addedMarked);
        EXPECT_EQ(db.FindDeletionMarker(linkId) != nullptr, c.addedMarked)
            << "the tag link was added by the step";
        EXPECT_EQ(db.FindDeletionMarker(textId) != nullptr, c.addedMarked) << "nor for its text";

        Tick();
        db.Redo();
        ASSERT_TRUE(db.HasEntry(id, kTableGeneral));
        EXPECT_TRUE(db.HasEntry(linkId, kTableChildren));
        EXPECT_EQ(db.GetString(textId), u"text");
        EXPECT_EQ(db.FindDeletionMarker(id), nullptr);
        EXPECT_EQ(db.FindDeletionMarker(textId), nullptr);
        EXPECT_EQ(db.FindDeletionMarker(linkId), nullptr);
        // With the add at stamp S and two Ticks since, an add step comes back at S + 20000, above
        // a marker made at S + 10000 that another copy may hold. An import made no markers and
        // returns at S.
        EXPECT_EQ(db.Note(id)->header.stamp, c.newStampsOnRedo ? clock.Stamp() : savedStamp);
        EXPECT_EQ(db.FindText(textId)->stamp, c.newStampsOnRedo ? clock.Stamp() : savedTextStamp);
    }
}

// Undo of a change puts the old version back as a change of its own, newer than the version it
// replaces, which another copy may hold by now: a merge with that copy keeps it undone. Undo of an
// import takes it back as though it never came, with the stamps as they were.
TEST_F(EngineUndoTest, UndoOfAChangeIsNewerThanTheChangeAndUndoOfAnImportPutsBackTheOldStamps) {
    struct Case {
        const char* name;
        int32_t kind;
        bool oldStamps;
    };
    const Case cases[] = {{"edit step", 3, false}, {"import step", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t id = db.AddNote(u"old");
        const uint64_t textId = db.Note(id)->textId;
        const uint64_t oldStamp = db.Note(id)->header.stamp;
        const uint64_t oldTextStamp = db.FindText(textId)->stamp;
        Tick();
        // The note is older than the step, which therefore holds a change and no add; undo has to
        // replace a version, not remove an entry.
        db.BeginUndoStep(c.kind);
        auto copy = db.CopyNote(id);
        copy->text = u"new";
        EXPECT_TRUE(db.StoreEntry(copy));
        const uint64_t newStamp = db.Note(id)->header.stamp;
        const uint64_t newTextStamp = db.FindText(textId)->stamp;

        Tick();
        db.Undo();
        EXPECT_EQ(db.GetString(textId), u"old");
        if (c.oldStamps) {
            EXPECT_EQ(db.Note(id)->header.stamp, oldStamp);
            EXPECT_EQ(db.FindText(textId)->stamp, oldTextStamp);
        } else {
            // Going back to the old words raises the stamp. If the old stamp returned with them, a
            // merge with a copy holding the changed version would bring the change back.
            EXPECT_GT(db.Note(id)->header.stamp, newStamp);
            EXPECT_GT(db.FindText(textId)->stamp, newTextStamp);
        }
        // Taken between the two calls, since redo of an edit must in turn be newer than what undo
        // wrote, while redo of an import returns to the stamp of the first change.
        const uint64_t undoneStamp = db.Note(id)->header.stamp;
        const uint64_t undoneTextStamp = db.FindText(textId)->stamp;
        Tick();
        db.Redo();
        EXPECT_EQ(db.GetString(textId), u"new");
        if (c.oldStamps) {
            EXPECT_EQ(db.Note(id)->header.stamp, newStamp);
            EXPECT_EQ(db.FindText(textId)->stamp, newTextStamp);
        } else {
            EXPECT_GT(db.Note(id)->header.stamp, undoneStamp);
            EXPECT_GT(db.FindText(textId)->stamp, undoneTextStamp);
        }
    }
}

// Undo and Redo name the entries they put back, replaced or removed, and are counted: a list
// filled after one of them can select what the step touched.
TEST_F(EngineUndoTest, UndoAndRedoNameTheEntriesTheyTouched) {
    const uint64_t kept = db.AddNote(u"kept");
    db.BeginUndoStep(2);
    const uint64_t added = db.AddNote(u"added", 1, {9});
    db.BeginUndoStep(3);
    auto copy = db.CopyNote(kept);
    copy->text = u"changed";
    EXPECT_TRUE(db.StoreEntry(copy));
    EXPECT_EQ(db.RevertCount(), 0u);
    EXPECT_TRUE(db.LastRevertedEntries().empty());
    // Keeps the ids and leaves the tables aside; the note ids are enough for the checks here.
    const auto touched = [&] {
        std::vector<uint64_t> ids;
        for (const auto& [table, id] : db.LastRevertedEntries())
            ids.push_back(id);
        return ids;
    };
    const auto names = [&](uint64_t id) {
        const std::vector<uint64_t> ids = touched();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };

    db.Undo();
    EXPECT_EQ(db.RevertCount(), 1u);
    // Exactly one id is expected although a text was put back as well, so text records are not
    // named among the entries.
    EXPECT_EQ(touched(), std::vector<uint64_t>{kept}) << "the changed note";
    db.Undo();
    EXPECT_EQ(db.RevertCount(), 2u);
    // Asks only whether the note is among the ids, because this step also added a tag link, which
    // is an entry with an id of its own.
    EXPECT_TRUE(names(added)) << "the added note, removed again";
    EXPECT_FALSE(names(kept));
    db.Redo();
    EXPECT_EQ(db.RevertCount(), 3u);
    EXPECT_TRUE(names(added)) << "brought back";
    db.Redo();
    EXPECT_EQ(touched(), std::vector<uint64_t>{kept});
    // Nothing to undo or redo runs nothing and counts nothing.
    db.Redo();
    // Two undos and two redos make 4; the Redo just before found no step and must not raise the
    // count.
    EXPECT_EQ(db.RevertCount(), 4u);
    db.Clear();
    EXPECT_TRUE(db.LastRevertedEntries().empty()) << "another data base names none of these";
}

TEST_F(EngineUndoTest, UndoOfAnEmptiedTextBringsItBackUnmarkedWithANewStamp) {
    const uint64_t id = db.AddNote(u"words");
    const uint64_t textId = db.Note(id)->textId;
    db.BeginUndoStep(3);
    auto copy = db.CopyNote(id);
    // An empty text is not stored as a record: storing the note deletes the text record and leaves
    // a marker, as the ASSERT below requires.
    copy->text.clear();
    EXPECT_TRUE(db.StoreEntry(copy));
    ASSERT_NE(db.FindDeletionMarker(textId), nullptr);

    Tick();
    db.Undo();
    EXPECT_EQ(db.GetString(textId), u"words");
    EXPECT_EQ(db.FindText(textId)->stamp, clock.Stamp());
    EXPECT_EQ(db.FindDeletionMarker(textId), nullptr);
    // Undo leaves the step that redo will run one number above the current one. Its AddedStrings
    // holds the text because undo added it again, so redo knows what to remove.
    const auto* inverse = db.FindUndoStep(db.CurrentUndoStep() + 1);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->AddedStrings, std::vector<uint64_t>{textId});
}

TEST_F(EngineUndoTest, AnEntryTheUserMayNotDeleteStaysWhenItsAddIsUndone) {
    db.BeginUndoStep(2);
    const uint64_t guarded = db.AddNote(u"guarded", 1, {4});
    const uint64_t plain = db.AddNote(u"plain");
    // Set on the stored entry itself after the add, so the step knows nothing of the new owner;
    // Undo has to ask for the rights at the moment it runs.
    db.FindEntry(guarded, kTableGeneral)->SetAccess(1, 0, 7);
    db.currentUser = 5;
    db.Undo();
    EXPECT_TRUE(db.HasEntry(guarded, kTableGeneral));
    EXPECT_EQ(db.CopyNote(guarded)->text, u"guarded") << "its text stays with it";
    EXPECT_EQ(db.CopyNote(guarded)->tagged.tags, std::vector<uint64_t>{4}) << "and so do its tags";
    EXPECT_FALSE(db.HasEntry(plain, kTableGeneral));
    // Only "plain" was removed by the undo, so it alone has to come back; "guarded" was there all
    // along.
    db.Redo();
    EXPECT_TRUE(db.HasEntry(plain, kTableGeneral));
}

// Whatever a step did, Undo puts back what the user may change only: what another owner made
// read-only or hidden keeps its present version, with its text and tags, and the rest of the step
// is still taken back.
TEST_F(EngineUndoTest, UndoPutsNothingBackOverWhatTheUserMayNotChange) {
    struct Case {
        const char* name;
        std::function<void(TestDB&, uint64_t guarded)> change; // as the administrator, in the step
        std::u16string guardedAfterUndo;                       // <none>: the entry is not there
    };
    const Case cases[] = {
        {"the step changed it",
         [](TestDB& d, uint64_t id) {
             auto copy = d.CopyNote(id);
             copy->text = u"changed";
             copy->tagged.tags = {8};
             EXPECT_TRUE(d.StoreEntry(copy));
         },
         u"changed"},
        {"the step deleted it",
         [](TestDB& d, uint64_t id) { EXPECT_TRUE(d.DeleteEntry(kTableGeneral, id, true)); }, u"<none>"},
        {"a merge in the step changed it",
         [](TestDB& d, uint64_t id) {
             const TNote* local = d.Note(id);
             StreamBuilder other;
             // Written with Header because Note cannot set the owner or the read-only flag. The
             // body size of 24 is the three 8-byte values that follow.
             other.Header(id, local->header.stamp + 10, kTypeNote, 1, 24, 7, 0, 1)
                 .U64(local->textId)
                 .U64(50)
                 .U64(0)
                 .TextRecord(local->textId, d.FindText(local->textId)->stamp + 10, u"theirs");
             ReadRecordsFrom(d, other.bytes, false);
         },
         u"theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        const uint64_t guarded = db.AddNote(u"original", 1, {4});
        db.FindEntry(guarded, kTableGeneral)->SetAccess(1, 0, 7);
        const uint64_t free = db.AddNote(u"free");
        db.DropUndoStep();
        Tick();

        db.BeginUndoStep(3);
        c.change(db, guarded);
        auto copy = db.CopyNote(free);
        copy->text = u"mine";
        EXPECT_TRUE(db.StoreEntry(copy));

        // Changed only after the step is complete, so the step was made with rights that the user
        // who undoes it does not have.
        db.currentUser = 5;
        db.Undo();
        EXPECT_EQ(db.CopyNote(free)->text, u"free") << "the rest of the step is taken back";
        const std::unique_ptr<TNote> kept = db.CopyNote(guarded);
        EXPECT_EQ(kept ? kept->text : u"<none>", c.guardedAfterUndo);
        if (kept) {
            // One tag in both remaining cases, though not the same one: the local change put 8 in
            // place of 4, while the merge brought no tags and leaves 4.
            EXPECT_EQ(kept->tagged.tags.size(), 1u);
        }
        db.Redo();
        EXPECT_EQ(db.CopyNote(free)->text, u"mine");
    }
}

TEST_F(EngineUndoTest, WritingWithoutAStepMakesOneWithNothingToUndo) {
    db.AddNote(u"unasked");
    // The add opened step 0 by itself. It is kept under the kind for none, so GetUndoKind offers
    // the user nothing.
    EXPECT_NE(db.FindUndoStep(0), nullptr);
    EXPECT_EQ(db.FindUndoStep(0)->Kind, TCoreDB::kUndoKindNone);
    EXPECT_EQ(db.GetUndoKind(), 0);
}

TEST_F(EngineUndoTest, UnrecordedChangesLeaveEveryStepAlone) {
    const uint64_t schedule = db.AddNote(u"schedule", 10);
    db.FindEntry(schedule, kTableGeneral)->SetAccess(1, 1, 7);
    db.BeginUndoStep(3);
    auto copy = db.CopyNote(schedule);
    copy->value = 11;
    EXPECT_TRUE(db.StoreEntry(copy));
    db.Undo(); // the user's redo step must survive what follows
    db.currentUser = 5;
    // Sizes are taken now to be compared at the end: the current step is the one the first add
    // opened, and the undone change sits one number above it.
    const size_t currentStepSize = db.FindUndoStep(db.CurrentUndoStep())->AddedEntries.size();
    const size_t redoStepSize = db.FindUndoStep(db.CurrentUndoStep() + 1)->SavedEntries.size();
    const size_t steps = db.UndoStepCount();

    {
        // Ends before the store further down, which needs no guard as StoreEntryWithoutUndo
        // records nothing by itself.
        TCoreDB::UnrecordedChanges quiet(db);
        std::unique_ptr<TBaseEntry> occurrence = std::make_unique<TNote>(kTypeLineNote, kTableTransactions);
        EXPECT_NE(db.AddEntryAsCopyOf(occurrence, NewEntryId(), schedule, kTableGeneral), 0u);
    }
    auto moved = db.CopyNote(schedule);
    moved->value = 20;
    moved->header.stamp += 3;
    // Tries to clear the flags and hand the entry to user 5. The checks below expect owner 7 and
    // the hidden flag to stay, while value and stamp are taken as given.
    moved->SetAccess(0, 0, 5);
    const uint64_t expectedStamp = moved->header.stamp;
    EXPECT_TRUE(db.StoreEntryWithoutUndo(moved)) << "no rights apply to the program's own bookkeeping";

    const TNote* stored = db.Note(schedule);
    EXPECT_EQ(stored->value, 20u);
    EXPECT_EQ(stored->header.stamp, expectedStamp);
    EXPECT_EQ(stored->header.owner, 7u);
    EXPECT_EQ(stored->header.hidden, 1);
    EXPECT_EQ(db.GetRedoKind(), 3);
    EXPECT_EQ(db.UndoStepCount(), steps);
    EXPECT_EQ(db.FindUndoStep(db.CurrentUndoStep())->AddedEntries.size(), currentStepSize);
    EXPECT_EQ(db.FindUndoStep(db.CurrentUndoStep() + 1)->SavedEntries.size(), redoStepSize);
    EXPECT_EQ(db.EntryCount(kTableTransactions), 1u);

    std::unique_ptr<TBaseEntry> absent = std::make_unique<TNote>();
    absent->header.id = schedule + 1;
    // Only an entry that is already there can be stored this way; for an id without one the call
    // returns false.
    EXPECT_FALSE(db.StoreEntryWithoutUndo(absent));
}

} // namespace
} // namespace tavix::testing
