// The undo history: steps, capacity, undo and redo of every kind of change.
#include <functional>
#include <map>

#include "EngineTestKit.h"

namespace tavix::testing {
namespace {

// The store's content as its written records, stamps aside and markers left out: what a user sees.
struct Content {
    std::map<std::pair<int32_t, uint64_t>, std::vector<uint8_t>> records;
    bool operator==(const Content&) const = default;
};

Content ContentOf(const TCoreDB& db) {
    Content content;
    const std::vector<uint8_t> bytes = WrittenRecords(db);
    size_t at = 0;
    while (at + sizeof(THeader) <= bytes.size()) {
        THeader h;
        std::memcpy(&h, bytes.data() + at, sizeof h);
        at += sizeof h;
        if (h.typeCode == kTypeDeletionMarker) continue;
        h.stamp = 0;
        std::vector<uint8_t> record(reinterpret_cast<uint8_t*>(&h),
                                    reinterpret_cast<uint8_t*>(&h) + sizeof h);
        record.insert(record.end(), bytes.begin() + at, bytes.begin() + at + h.bodySize);
        at += h.bodySize;
        content.records[{h.typeCode, h.id}] = std::move(record);
    }
    return content;
}

class EngineUndoTest : public ClockedTest {
protected:
    // Moves the clock on, so that every change gets a stamp of its own.
    void Tick() { clock.seconds += 1; }

    TestDB db;
};

TEST_F(EngineUndoTest, UndoAndRedoRestoreTheContentForEveryKindOfChange) {
    struct Case {
        const char* name;
        int32_t kind;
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
             for (const char16_t* text : {u"first", u"second"}) {
                 auto copy = d.CopyNote(id);
                 copy->text = text;
                 EXPECT_TRUE(d.StoreEntry(copy));
             }
         }},
        {"change, then delete in one step", 4,
         [](TestDB& d, uint64_t id) {
             auto copy = d.CopyNote(id);
             copy->text = u"briefly";
             EXPECT_TRUE(d.StoreEntry(copy));
             EXPECT_TRUE(d.DeleteEntry(kTableGeneral, id, true));
         }},
        {"add, then change in one step", 2,
         [](TestDB& d, uint64_t) {
             const uint64_t id = d.AddNote(u"draft", 1, {4});
             auto copy = d.CopyNote(id);
             copy->text = u"final";
             copy->tagged.tags = {4, 5};
             EXPECT_TRUE(d.StoreEntry(copy));
         }},
        {"add, then delete in one step", 2,
         [](TestDB& d, uint64_t) {
             EXPECT_TRUE(d.DeleteEntry(kTableGeneral, d.AddNote(u"gone", 1, {4}), true));
         },
         false},
        {"put and delete bare texts", 3,
         [](TestDB& d, uint64_t id) {
             d.PutString(0, u"loose");
             d.EraseString(d.Note(id)->textId, true);
         }},
        {"merge of another copy", 1,
         [](TestDB& d, uint64_t id) {
             const TNote* local = d.Note(id);
             StreamBuilder other;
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
        db.DropUndoStep();
        Tick();
        const Content before = ContentOf(db);

        db.BeginUndoStep(c.kind);
        c.change(db, note);
        const Content after = ContentOf(db);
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

TEST_F(EngineUndoTest, SixtyStepsKeepTheLastFiftyAndTheOpenOne) {
    for (int i = 0; i < 60; ++i) {
        db.BeginUndoStep(2);
        db.AddNote(u"n");
    }
    EXPECT_EQ(db.UndoStepCount(), 51u);
    EXPECT_EQ(db.FindUndoStep(9), nullptr);
    EXPECT_NE(db.FindUndoStep(10), nullptr);
    EXPECT_NE(db.FindUndoStep(60), nullptr);
    for (int i = 0; i < 51; ++i) {
        ASSERT_EQ(db.GetUndoKind(), 2) << "undo " << i;
        db.Undo();
    }
    EXPECT_EQ(db.GetUndoKind(), 0);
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
    EXPECT_EQ(db.GetUndoKind(), 2) << "the empty step goes and the one below answers";
    EXPECT_EQ(db.CurrentUndoStep(), opened - 1);

    db.Undo();
    EXPECT_EQ(db.GetRedoKind(), 2);
    db.BeginUndoStep(3);
    EXPECT_EQ(db.GetRedoKind(), 0) << "a new step discards what could be redone";
    db.Redo();
    EXPECT_EQ(db.EntryCount(kTableGeneral), 0u);
}

// However many steps were undone, a new step leaves none of them to redo.
TEST_F(EngineUndoTest, ANewStepDiscardsEveryUndoneStep) {
    for (const int undone : {1, 2, 3}) {
        SCOPED_TRACE(undone);
        TestDB fresh;
        for (const int kind : {2, 3, 4}) {
            fresh.BeginUndoStep(kind);
            fresh.AddNote(u"note");
        }
        for (int i = 0; i < undone; ++i)
            fresh.Undo();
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
    const Case cases[] = {{"add step", 2, true, true}, {"import step", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        db.BeginUndoStep(c.kind);
        const uint64_t id = db.AddNote(u"text", 1, {9});
        const uint64_t textId = db.Note(id)->textId;
        std::vector<TBaseEntry*> links;
        db.ListChildren(id, kTypeTag, links);
        const uint64_t linkId = links.at(0)->header.id;
        const uint64_t savedStamp = db.Note(id)->header.stamp;
        const uint64_t savedTextStamp = db.FindText(textId)->stamp;

        Tick();
        db.Undo();
        EXPECT_FALSE(db.HasEntry(id, kTableGeneral));
        EXPECT_EQ(db.FindDeletionMarker(id) != nullptr, c.addedMarked);
        EXPECT_EQ(db.FindDeletionMarker(linkId) != nullptr, c.addedMarked)
            << "the tag link was added by the step";
        EXPECT_NE(db.FindDeletionMarker(textId), nullptr) << "the entry's release marks its text";

        Tick();
        db.Redo();
        ASSERT_TRUE(db.HasEntry(id, kTableGeneral));
        EXPECT_TRUE(db.HasEntry(linkId, kTableChildren));
        EXPECT_EQ(db.GetString(textId), u"text");
        EXPECT_EQ(db.FindDeletionMarker(id), nullptr);
        EXPECT_EQ(db.FindDeletionMarker(textId), nullptr);
        EXPECT_EQ(db.FindDeletionMarker(linkId), nullptr);
        EXPECT_EQ(db.Note(id)->header.stamp, c.newStampsOnRedo ? clock.Stamp() : savedStamp);
        EXPECT_EQ(db.FindText(textId)->stamp, c.newStampsOnRedo ? clock.Stamp() : savedTextStamp);
    }
}

TEST_F(EngineUndoTest, UndoOfAChangePutsBackTheOldStampsAndRedoSwapsThemAgain) {
    const uint64_t id = db.AddNote(u"old");
    const uint64_t textId = db.Note(id)->textId;
    const uint64_t oldStamp = db.Note(id)->header.stamp;
    const uint64_t oldTextStamp = db.FindText(textId)->stamp;
    Tick();
    db.BeginUndoStep(3);
    auto copy = db.CopyNote(id);
    copy->text = u"new";
    EXPECT_TRUE(db.StoreEntry(copy));
    const uint64_t newStamp = db.Note(id)->header.stamp;
    const uint64_t newTextStamp = db.FindText(textId)->stamp;

    Tick();
    db.Undo();
    EXPECT_EQ(db.Note(id)->header.stamp, oldStamp);
    EXPECT_EQ(db.FindText(textId)->stamp, oldTextStamp);
    EXPECT_EQ(db.GetString(textId), u"old");
    db.Redo();
    EXPECT_EQ(db.Note(id)->header.stamp, newStamp);
    EXPECT_EQ(db.FindText(textId)->stamp, newTextStamp);
    EXPECT_EQ(db.GetString(textId), u"new");
}

TEST_F(EngineUndoTest, UndoOfAnEmptiedTextBringsItBackUnmarkedWithANewStamp) {
    const uint64_t id = db.AddNote(u"words");
    const uint64_t textId = db.Note(id)->textId;
    db.BeginUndoStep(3);
    auto copy = db.CopyNote(id);
    copy->text.clear();
    EXPECT_TRUE(db.StoreEntry(copy));
    ASSERT_NE(db.FindDeletionMarker(textId), nullptr);

    Tick();
    db.Undo();
    EXPECT_EQ(db.GetString(textId), u"words");
    EXPECT_EQ(db.FindText(textId)->stamp, clock.Stamp());
    EXPECT_EQ(db.FindDeletionMarker(textId), nullptr);
    const auto* inverse = db.FindUndoStep(db.CurrentUndoStep() + 1);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->AddedStrings, std::vector<uint64_t>{textId});
}

TEST_F(EngineUndoTest, AnEntryTheUserMayNotDeleteStaysWhenItsAddIsUndone) {
    db.BeginUndoStep(2);
    const uint64_t guarded = db.AddNote(u"guarded");
    const uint64_t plain = db.AddNote(u"plain");
    db.FindEntry(guarded, kTableGeneral)->SetAccess(1, 0, 7);
    db.currentUser = 5;
    db.Undo();
    EXPECT_TRUE(db.HasEntry(guarded, kTableGeneral));
    EXPECT_FALSE(db.HasEntry(plain, kTableGeneral));
    db.Redo();
    EXPECT_TRUE(db.HasEntry(plain, kTableGeneral));
}

TEST_F(EngineUndoTest, WritingWithoutAStepMakesOneWithNothingToUndo) {
    db.AddNote(u"unasked");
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
    const size_t currentStepSize = db.FindUndoStep(db.CurrentUndoStep())->AddedEntries.size();
    const size_t redoStepSize = db.FindUndoStep(db.CurrentUndoStep() + 1)->SavedEntries.size();
    const size_t steps = db.UndoStepCount();

    {
        TCoreDB::UnrecordedChanges quiet(db);
        std::unique_ptr<TBaseEntry> occurrence = std::make_unique<TNote>(kTypeLineNote, kTableTransactions);
        EXPECT_NE(db.AddEntryAsCopyOf(occurrence, NewEntryId(), schedule, kTableGeneral), 0u);
    }
    auto moved = db.CopyNote(schedule);
    moved->value = 20;
    moved->header.stamp += 3;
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
    EXPECT_FALSE(db.StoreEntryWithoutUndo(absent));
}

} // namespace
} // namespace tavix::testing
