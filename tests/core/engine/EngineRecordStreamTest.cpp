// The record stream: writing, loading, merging by stamp, and damaged input.
#include <functional>
#include <limits>

#include "EngineTestKit.h"

namespace tavix::testing {
namespace {

// Drives the record stream in both directions: hand-built or written bytes go through
// ReadRecordsFrom into a store, and WrittenRecords turns a store back into bytes to compare. The
// last argument of ReadRecordsFrom picks the mode: true loads, where the first record under an id
// stays, and false merges, where stamps decide. The result tells whether the stream was read to
// its end, where reading stopped, how many records were taken and the largest id met. To test a
// merge, the local side is loaded first, an undo step is begun, and the incoming stream is read
// after that.
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

class EngineRecordStreamTest : public ClockedTest {
protected:
    // GoogleTest makes a new fixture for each test, but the cases within one test share this
    // store, which is why the loops clear it.
    TestDB db;
};

// Pins the 40-byte record header: three 8-byte numbers, three 4-byte numbers, then 4 bytes of
// flags and padding. The layout version field changes its meaning with the type: for a text it
// counts code units, 2 for "Hi" beside a body size of 4 bytes, and for a marker it holds the type
// code of what was deleted.
TEST_F(EngineRecordStreamTest, GoldenBytesOfATextRecordAndAMarker) {
    StreamBuilder in;
    in.TextRecord(0x0102030405060708, 0x1112131415161718, u"Hi").Marker(0x21, 0x22, kTypeNote);
    ASSERT_TRUE(ReadRecordsFrom(db, in.bytes, true));
    const std::vector<uint8_t> golden = {
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // text id
        0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, // stamp
        0,    0,    0,    0,    0,    0,    0,    0,    // owner
        10,   0,    0,    0,                            // type code: text
        2,    0,    0,    0,                            // layout version: code units
        4,    0,    0,    0,                            // body size
        0,    0,    0,    0,                            // flags and padding
        'H',  0,    'i',  0,                            // body
        0x21, 0,    0,    0,    0,    0,    0,    0,    0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,    0,    1,    0,    0,    0,    150,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // marker of a
                                                                                               // note, no
                                                                                               // body
    };
    EXPECT_EQ(WrittenRecords(db), golden);
}

// The order of arrival must leave no trace in the output. Other tests depend on this when they
// compare two stores by their whole streams.
TEST_F(EngineRecordStreamTest, WritingOrdersTablesThenTextsThenMarkersEachByAscendingId) {
    StreamBuilder scrambled;
    scrambled.Marker(900, 1, kTypeNote)
        .TextRecord(502, 5, u"b")
        .Header(301, 3, kTypeTag, 0, 16)
        .U64(200)
        .U64(7)
        .Note(201, 2, 0, 1, kTypeLineNote)
        .Note(102, 1, 502, 2)
        .TextRecord(501, 5, u"a")
        .Note(101, 1, 501, 1)
        .Marker(800, 1, kTypeText);
    ASSERT_TRUE(ReadRecordsFrom(db, scrambled.bytes, true));

    StreamBuilder expected;
    expected.Note(101, 1, 501, 1)
        .Note(102, 1, 502, 2)
        .Note(201, 2, 0, 1, kTypeLineNote)
        .Header(301, 3, kTypeTag, 0, 16)
        .U64(200)
        .U64(7)
        .TextRecord(501, 5, u"a")
        .TextRecord(502, 5, u"b")
        .Marker(800, 1, kTypeText)
        .Marker(900, 1, kTypeNote);
    EXPECT_EQ(WrittenRecords(db), expected.bytes);
}

TEST_F(EngineRecordStreamTest, AWrittenStoreReadsBackToTheSameBytes) {
    // A store shaped by ordinary use: entries in three tables, texts, tags, markers, a user's entry.
    for (int i = 0; i < 40; ++i) {
        // Moving the clock between rounds gives the entries differing stamps, which the copy has
        // to reproduce.
        clock.milliseconds += 7;
        db.AddNote(u"note " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)), i, {1u + i % 3});
        // Odd rounds add a line note with an empty text, so entries with and without words are
        // both written.
        db.AddNote(i % 2 ? u"" : u"line", i, {}, kTypeLineNote);
    }
    std::vector<TBaseEntry*> notes;
    db.ListEntries(kTypeNote, kTableGeneral, notes);
    // Read-only, hidden and owned by user 9: the access fields have to survive the round trip as
    // well.
    notes[3]->SetAccess(1, 1, 9);
    EXPECT_TRUE(db.DeleteEntry(kTableGeneral, notes[5]->header.id, true));
    // Id 0 asks for a new id. The text takes 10,000 bytes, far more than the short notes around
    // it.
    db.PutString(0, std::u16string(5000, u'\u00e9'));

    const std::vector<uint8_t> first = WrittenRecords(db);
    TestDB copy;
    const auto result = ReadRecordsFrom(copy, first, true);
    EXPECT_TRUE(result.complete);
    // A complete read stops exactly at the end of the stream, with no byte left over.
    EXPECT_EQ(result.stoppedAt, static_cast<int64_t>(first.size()));
    EXPECT_EQ(WrittenRecords(copy), first);
    EXPECT_EQ(copy.CopyNote(notes[7]->header.id)->tagged.tags, db.CopyNote(notes[7]->header.id)->tagged.tags);

    // Begun before the merge so that any change would be recorded. Every incoming record has the
    // stamp and content of the one already there, so neither side wins and the step must stay
    // empty, which GetUndoKind reports as 0.
    copy.BeginUndoStep(1);
    EXPECT_TRUE(ReadRecordsFrom(copy, first, false)) << "merging an identical copy";
    EXPECT_EQ(copy.GetUndoKind(), 0) << "changes nothing";
    EXPECT_EQ(WrittenRecords(copy), first);
}

// Each stream here is odd but acceptable: it must be read to its last byte, and the check then
// looks at what the store made of it. Most cases put a good entry behind the odd record, because
// that entry comes out right only if the odd one was passed over by the correct number of bytes.
TEST_F(EngineRecordStreamTest, LoadingCases) {
    struct Case {
        const char* name;
        StreamBuilder stream;
        std::function<void(TestDB&)> check;
    };
    const std::vector<Case> cases = {
        {"empty stream", StreamBuilder(),
         [](TestDB& d) {
             EXPECT_EQ(d.EntryCount(kTableGeneral), 0u);
             EXPECT_EQ(d.TextCount(), 0u);
             EXPECT_EQ(d.UndoStepCount(), 0u) << "loading records nothing";
         }},
        {"type 0 with a body between two entries",
         StreamBuilder().Note(1, 1, 0, 10).Header(2, 2, 0, 0, 12).Fill(12).Note(3, 3, 0, 30),
         [](TestDB& d) {
             EXPECT_EQ(d.Note(1)->value, 10u);
             EXPECT_EQ(d.Note(3)->value, 30u);
         }},
        {"unknown type passed over by its size",
         StreamBuilder().Header(5, 5, 999, 0, 20).Fill(20).Note(6, 6, 0, 60),
         [](TestDB& d) { EXPECT_EQ(d.Note(6)->value, 60u); }},
        {"text shorter than its body",
         StreamBuilder().Header(7, 7, kTypeText, 3, 8).Text(u"abc").Fill(2).Note(8, 8, 7, 80),
         [](TestDB& d) {
             // Three code units take 6 of the 8 body bytes. The other 2 must be skipped, or the
             // header of note 8 would be read from the wrong place.
             EXPECT_EQ(d.GetString(7), u"abc");
             EXPECT_EQ(d.CopyNote(8)->text, u"abc");
         }},
        {"empty text is loaded and then left out when written", StreamBuilder().Header(9, 9, kTypeText, 0, 0),
         [](TestDB& d) {
             // Filled beforehand, so that a lookup that finds the empty text but leaves the
             // argument alone would show.
             std::u16string text = u"junk";
             EXPECT_TRUE(d.GetString(9, text));
             EXPECT_TRUE(text.empty());
             EXPECT_TRUE(WrittenRecords(d).empty());
         }},
        {"an entry body longer than its kind reads is passed over",
         StreamBuilder()
             .Header(10, 10, kTypeNote, 1, 40)
             .U64(0)
             .U64(100)
             .U64(0)
             .Fill(16)
             .Note(11, 11, 0, 110),
         [](TestDB& d) {
             // The kind reads three 8-byte numbers, 24 of the 40 bytes; the 16 filler bytes behind
             // them are passed over by the size in the header.
             EXPECT_EQ(d.Note(10)->value, 100u);
             EXPECT_EQ(d.Note(11)->value, 110u);
         }},
        {"a marker has no body whatever its size says",
         StreamBuilder().Header(12, 12, kTypeDeletionMarker, kTypeNote, 24).Note(13, 13, 0, 130),
         [](TestDB& d) {
             EXPECT_NE(d.FindDeletionMarker(12), nullptr);
             // Note 13 follows the marker's header directly. Skipping the 24 bytes the marker
             // claims would swallow part of this note's header.
             EXPECT_EQ(d.Note(13)->value, 130u);
         }},
        {"an older layout is read and written in the current one",
         StreamBuilder().Header(14, 14, kTypeNote, 0, 16).U64(0).U64(140),
         [](TestDB& d) {
             EXPECT_EQ(d.Note(14)->value, 140u);
             // The older body has two numbers and is written back in the current layout. The stamp
             // remains 14: a change of layout is no edit and must not win a merge.
             EXPECT_EQ(WrittenRecords(d), StreamBuilder().Note(14, 14, 0, 140).bytes);
         }},
        {"the first of two entries, texts or markers with one id stays",
         StreamBuilder()
             .Note(15, 15, 0, 1)
             .Note(15, 99, 0, 2)
             .TextRecord(16, 1, u"first")
             .TextRecord(16, 2, u"second")
             .Marker(17, 1, kTypeNote)
             .Marker(17, 2, kTypeNote),
         [](TestDB& d) {
             EXPECT_EQ(d.Note(15)->value, 1u);
             // The repeat carries stamp 99 and is still dropped: loading goes by order of arrival,
             // unlike a merge.
             EXPECT_EQ(d.Note(15)->header.stamp, 15u);
             EXPECT_EQ(d.GetString(16), u"first");
             EXPECT_EQ(d.FindDeletionMarker(17)->stamp, 1u);
         }},
        {"the children of a parent, whatever the order and the repeats of their links",
         StreamBuilder()
             .Header(22, 1, kTypeTag, 0, 16)
             .U64(200)
             .U64(7)
             .Header(20, 1, kTypeTag, 0, 16)
             .U64(100)
             .U64(7)
             .Header(21, 1, kTypeTag, 0, 16)
             .U64(100)
             .U64(8)
             .Header(20, 2, kTypeTag, 0, 16)
             .U64(200)
             .U64(9) // the link of id 20 is under 100
             .Header(21, 2, kTypeTag, 0, 16)
             .U64(100)
             .U64(9),
         [](TestDB& d) {
             const auto children = [&d](uint64_t parent) {
                 std::vector<TBaseEntry*> links;
                 d.ListChildren(parent, kTypeTag, links);
                 std::vector<uint64_t> ids;
                 for (const TBaseEntry* link : links)
                     ids.push_back(link->header.id);
                 return ids;
             };
             // The links arrive as 22, 20, 21 and are listed by ascending id. The dropped repeats
             // must not reach the children either: 20 would then also appear under 200, and 21
             // twice under 100.
             EXPECT_EQ(children(100), (std::vector<uint64_t>{20, 21}));
             EXPECT_EQ(children(200), (std::vector<uint64_t>{22}));
         }},
        {"header fields but the kind's own come from the file",
         StreamBuilder().Header(18, 1234, kTypeNote, 1, 24, 9, 1, 1).U64(0).U64(0).U64(0),
         [](TestDB& d) {
             const THeader& h = d.Note(18)->header;
             EXPECT_EQ(h.stamp, 1234u);
             EXPECT_EQ(h.owner, 9u);
             EXPECT_EQ(h.hidden, 1);
             EXPECT_EQ(h.readOnly, 1);
             EXPECT_EQ(h.bodySize, TNote::kBodySize);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        // Loading mode, into a store that was just cleared, so whatever the check finds came from
        // this stream.
        const auto result = ReadRecordsFrom(db, c.stream.bytes, true);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(result.stoppedAt, static_cast<int64_t>(c.stream.bytes.size()));
        c.check(db);
    }
}

// The id generator is raised by the caller once it accepts the stream: a refused stream must not
// leave it at an id that no later add can stay above.
TEST_F(EngineRecordStreamTest, ReadingReportsTheLargestIdAndLeavesTheGeneratorAlone) {
    StreamBuilder stream;
    // An unknown type, a good note and a note with a refused layout. The last one's header is read
    // before its layout is turned down, so 9000 counts as the largest id although that entry is
    // not taken.
    stream.Header(5000, 1, 999, 0, 0).Note(7000, 1, 0, 0).Header(9000, 1, kTypeNote, 5, 24).Fill(24);
    SetLastEntryId(100);
    const auto result = ReadRecordsFrom(db, stream.bytes, true);
    EXPECT_FALSE(result.complete) << "layout 5 is unknown to the kind";
    EXPECT_EQ(result.largestId, 9000u);
    EXPECT_EQ(LastEntryId(), 100u);
}

TEST_F(EngineRecordStreamTest, DamagedStreamsStopWhereTheDamageIsAndSaySo) {
    // Two good records stand before the damage in each case. The note refers to text 2, which
    // follows it, so the text is looked up by id when the note is copied and not while it is read.
    const StreamBuilder good = StreamBuilder().Note(1, 1, 2, 10).TextRecord(2, 1, u"ok");
    const int64_t damageAt = static_cast<int64_t>(good.bytes.size());
    struct Case {
        const char* name;
        StreamBuilder tail;
    };
    // Sizes are tried as signed and as unsigned numbers: -2 is 0xFFFFFFFE, about 4 GiB. In the
    // huge text the two fields even agree, as 0x7FFFFFFF code units take 0xFFFFFFFE bytes, so
    // comparing them finds nothing and the bytes left in the stream have to decide. A text of 5
    // code units needs 10 bytes and is refused for its body of 8, although 16 bytes follow.
    const std::vector<Case> cases = {
        {"header cut short", StreamBuilder().Fill(17)},
        {"unknown kind's body past the end", StreamBuilder().Header(3, 3, 999, 0, 1000).Fill(10)},
        {"type 0 body past the end", StreamBuilder().Header(3, 3, 0, 0, 64)},
        {"body size near 4 GiB", StreamBuilder().Header(3, 3, 999, 0, -2).Fill(8)},
        {"entry body cut short", StreamBuilder().Header(3, 3, kTypeNote, 1, 24).U64(0).U64(0)},
        {"layout the kind does not know", StreamBuilder().Header(3, 3, kTypeNote, 7, 24).Fill(24)},
        {"entry body larger than its record", StreamBuilder().Header(3, 3, kTypeNote, 1, 8).Fill(24)},
        {"negative text length", StreamBuilder().Header(3, 3, kTypeText, -1, 8).Fill(8)},
        {"huge text length", StreamBuilder().Header(3, 3, kTypeText, 0x7FFFFFFF, -2).Fill(64)},
        {"text longer than its body", StreamBuilder().Header(3, 3, kTypeText, 5, 8).Fill(16)},
        {"text cut short", StreamBuilder().Header(3, 3, kTypeText, 4, 8).Fill(6)},
        {"long text cut short", StreamBuilder().Header(3, 3, kTypeText, 100'000, 200'000).Fill(1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        StreamBuilder stream = good;
        stream.bytes.insert(stream.bytes.end(), c.tail.bytes.begin(), c.tail.bytes.end());
        const auto result = ReadRecordsFrom(db, stream.bytes, true);
        EXPECT_FALSE(result.complete);
        EXPECT_FALSE(result);
        // The position reported is the start of the damaged record, not the byte at which reading
        // failed, so it also marks the end of the good part.
        EXPECT_EQ(result.stoppedAt, damageAt);
        EXPECT_EQ(result.records, 2u);
        EXPECT_EQ(db.CopyNote(1)->text, u"ok") << "what came before stays";
        // The damaged record must not leave a half-read entry behind.
        EXPECT_FALSE(db.HasEntry(3, kTableGeneral));
    }
}

TEST_F(EngineRecordStreamTest, IdsNearTheTopOfTheRangeAreReadWithoutWrapping) {
    StreamBuilder stream;
    // The largest possible id for the note and the one below it for its text: adding 1 to the
    // first would wrap to 0, which stands for no entry.
    stream.Note(kMax, 1, kMax - 1, 1).TextRecord(kMax - 1, 1, u"top");
    const auto result = ReadRecordsFrom(db, stream.bytes, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.largestId, kMax);
    EXPECT_EQ(db.CopyNote(kMax)->text, u"top");
    // The note comes before its text although its id is greater, since tables are written before
    // texts.
    EXPECT_EQ(WrittenRecords(db), stream.bytes);

    // Accepted, the stream leaves no greater id; adding still works, under ids nobody uses.
    RaiseLastEntryId(result.largestId);
    EXPECT_EQ(LastEntryId(), kMax);
    // No id is left above the last one, so the add must find a free one elsewhere without giving 0
    // or replacing the note at the top.
    const uint64_t added = db.AddNote(u"still room");
    EXPECT_NE(added, 0u);
    EXPECT_NE(added, kMax);
    const uint64_t text = db.PutString(0, u"still room");
    EXPECT_NE(text, 0u);
    EXPECT_NE(text, kMax - 1);
    EXPECT_EQ(db.EntryCount(kTableGeneral), 2u);
    EXPECT_EQ(db.CopyNote(kMax)->text, u"top");
}

// Merging another copy: the local store is loaded first, then the other copy is merged by stamp.
TEST_F(EngineRecordStreamTest, MergeCases) {
    // Local and Incoming are told apart by content: local notes have the value 1 and incoming ones
    // 2, and texts read "ours" or "theirs".
    enum class Outcome { Local, Incoming, Removed };
    struct Case {
        const char* name;
        // The local stream is loaded first; the incoming one is then merged into it.
        StreamBuilder local, incoming;
        uint64_t id; // the item looked at
        bool isText;
        Outcome outcome;
        bool markerAfter; // a marker under the id remains
        // Records that the undo step holds: a replaced or removed one counts as saved, one under
        // an id not in use before counts as added. Markers are not counted, so a case that only
        // gains a marker has 0 and 0.
        size_t saved, added;
    };
    // Two cases near the end differ in one stamp. Our marker has 70 and the incoming note 60, so
    // that note is dropped both times. Our own note stays with stamp 80, being newer than the
    // marker, but goes with 65, since the marker is newer than it.
    const std::vector<Case> cases = {
        // Under equal stamps both copies keep the greater record, whichever merges which.
        {"equal stamps keep the greater entry", StreamBuilder().Note(1, 100, 0, 1),
         StreamBuilder().Note(1, 100, 0, 2), 1, false, Outcome::Incoming, false, 1, 0},
        {"a newer entry wins", StreamBuilder().Note(1, 100, 0, 1), StreamBuilder().Note(1, 101, 0, 2), 1,
         false, Outcome::Incoming, false, 1, 0},
        {"an older entry loses", StreamBuilder().Note(1, 100, 0, 1), StreamBuilder().Note(1, 99, 0, 2), 1,
         false, Outcome::Local, false, 0, 0},
        {"a new entry is added", StreamBuilder(), StreamBuilder().Note(1, 5, 0, 2), 1, false,
         Outcome::Incoming, false, 0, 1},
        {"a newer text wins", StreamBuilder().TextRecord(1, 10, u"ours"),
         StreamBuilder().TextRecord(1, 11, u"theirs"), 1, true, Outcome::Incoming, false, 1, 0},
        {"equal text stamps keep the greater text", StreamBuilder().TextRecord(1, 10, u"ours"),
         StreamBuilder().TextRecord(1, 10, u"theirs"), 1, true, Outcome::Incoming, false, 1, 0},
        {"a new text is added", StreamBuilder(), StreamBuilder().TextRecord(1, 10, u"theirs"), 1, true,
         Outcome::Incoming, false, 0, 1},
        // A record as new as a deletion stays, and the deletion is not kept beside it, as the
        // copy that merges the other way ends without it too.
        {"a marker as new as our text keeps it", StreamBuilder().TextRecord(1, 50, u"ours"),
         StreamBuilder().Marker(1, 50, kTypeText), 1, true, Outcome::Local, false, 0, 0},
        {"a newer marker removes our text", StreamBuilder().TextRecord(1, 50, u"ours"),
         StreamBuilder().Marker(1, 51, kTypeText), 1, true, Outcome::Removed, true, 1, 0},
        {"a marker as new as our entry leaves it", StreamBuilder().Note(1, 50, 0, 1),
         StreamBuilder().Marker(1, 50, kTypeNote), 1, false, Outcome::Local, false, 0, 0},
        {"a newer marker removes our entry", StreamBuilder().Note(1, 50, 0, 1),
         StreamBuilder().Marker(1, 51, kTypeNote), 1, false, Outcome::Removed, true, 1, 0},
        {"a marker of another table leaves the entry", StreamBuilder().Note(1, 50, 0, 1),
         StreamBuilder().Marker(1, 51, kTypeLineNote), 1, false, Outcome::Local, true, 0, 0},
        {"a marker of an unknown kind is only kept", StreamBuilder().Note(1, 50, 0, 1),
         StreamBuilder().Marker(1, 51, 999), 1, false, Outcome::Local, true, 0, 0},
        {"a marker newer than ours and our entry takes the place of ours and removes the entry",
         StreamBuilder().Note(1, 50, 0, 1).Marker(1, 10, kTypeNote), StreamBuilder().Marker(1, 90, kTypeNote),
         1, false, Outcome::Removed, true, 1, 0},
        {"a marker older than ours does nothing", StreamBuilder().Marker(1, 90, kTypeNote),
         StreamBuilder().Marker(1, 10, kTypeNote), 1, false, Outcome::Removed, true, 0, 0},
        {"our newer marker drops an older entry", StreamBuilder().Marker(1, 70, kTypeNote),
         StreamBuilder().Note(1, 60, 0, 2), 1, false, Outcome::Removed, true, 0, 0},
        {"our marker as new as the entry gives way", StreamBuilder().Marker(1, 70, kTypeNote),
         StreamBuilder().Note(1, 70, 0, 2), 1, false, Outcome::Incoming, false, 0, 1},
        {"our newer marker drops an older text", StreamBuilder().Marker(1, 70, kTypeText),
         StreamBuilder().TextRecord(1, 60, u"theirs"), 1, true, Outcome::Removed, true, 0, 0},
        {"our marker as new as the text gives way", StreamBuilder().Marker(1, 70, kTypeText),
         StreamBuilder().TextRecord(1, 70, u"theirs"), 1, true, Outcome::Incoming, false, 0, 1},
        {"an older record never removes our entry changed after the marker",
         StreamBuilder().Note(1, 80, 0, 1).Marker(1, 70, kTypeNote), StreamBuilder().Note(1, 60, 0, 2), 1,
         false, Outcome::Local, true, 0, 0},
        {"an older record with our marker removes our entry older than the marker",
         StreamBuilder().Note(1, 65, 0, 1).Marker(1, 70, kTypeNote), StreamBuilder().Note(1, 60, 0, 2), 1,
         false, Outcome::Removed, true, 1, 0},
        {"an older record never removes our text changed after the marker",
         StreamBuilder().TextRecord(1, 80, u"ours").Marker(1, 70, kTypeText),
         StreamBuilder().TextRecord(1, 60, u"theirs"), 1, true, Outcome::Local, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Clear();
        ASSERT_TRUE(ReadRecordsFrom(db, c.local.bytes, true));
        // Begun after loading, so that the local records do not count among the changes of the
        // merge.
        db.BeginUndoStep(1);
        ASSERT_TRUE(ReadRecordsFrom(db, c.incoming.bytes, false));

        if (c.isText) {
            const TCoreDB::TTextRecord* text = db.FindText(c.id);
            // Stops the test before a missing record could be used, and at the same time checks
            // that a removed one is gone.
            ASSERT_EQ(text != nullptr, c.outcome != Outcome::Removed);
            if (text) {
                EXPECT_EQ(text->text, c.outcome == Outcome::Local ? u"ours" : u"theirs");
            }
        } else {
            const TNote* note = db.Note(c.id);
            ASSERT_EQ(note != nullptr, c.outcome != Outcome::Removed);
            if (note) {
                EXPECT_EQ(note->value, c.outcome == Outcome::Local ? 1u : 2u);
            }
        }
        EXPECT_EQ(db.FindDeletionMarker(c.id) != nullptr, c.markerAfter);
        const auto* step = db.FindUndoStep(db.CurrentUndoStep());
        // The step must exist even where the merge changes nothing, because its counts are then
        // checked to be 0.
        ASSERT_NE(step, nullptr);
        // Each case concerns one item, either an entry or a text, so the two lists can be added
        // up.
        EXPECT_EQ(step->SavedEntries.size() + step->SavedStrings.size(), c.saved);
        EXPECT_EQ(step->AddedEntries.size() + step->AddedStrings.size(), c.added);
    }
}

// Runs a merge between two real stores from end to end: the same start, changes on one side, a
// merge and an undo. The written stream has its markers last, behind the entries and texts.
TEST_F(EngineRecordStreamTest, MarkersOfAMergedCopyApplyAfterItsEntries) {
    // The other copy changed a note and deleted another: written by the other store, merged here.
    TestDB other;
    const uint64_t kept = other.AddNote(u"kept", 1, {5});
    const uint64_t deleted = other.AddNote(u"deleted", 2);
    // Both stores begin with the same content, so what differs later comes from the changes made
    // in the other one.
    ASSERT_TRUE(ReadRecordsFrom(db, WrittenRecords(other), true));
    // The changes need later stamps than the versions both stores hold, or the merge would not
    // prefer them.
    clock.seconds += 10;
    auto copy = other.CopyNote(kept);
    copy->text = u"kept, changed there";
    EXPECT_TRUE(other.StoreEntry(copy));
    EXPECT_TRUE(other.DeleteEntry(kTableGeneral, deleted, true));

    db.BeginUndoStep(1);
    ASSERT_TRUE(ReadRecordsFrom(db, WrittenRecords(other), false));
    EXPECT_EQ(db.CopyNote(kept)->text, u"kept, changed there");
    EXPECT_FALSE(db.HasEntry(deleted, kTableGeneral));
    // After the merge the two stores agree byte for byte, the markers of the deleted note
    // included.
    EXPECT_EQ(WrittenRecords(db), WrittenRecords(other));

    // One undo takes back the whole merge: the changed text returns to its earlier words, and the
    // deleted note comes back with its text.
    db.Undo();
    EXPECT_EQ(db.CopyNote(kept)->text, u"kept");
    EXPECT_EQ(db.CopyNote(deleted)->text, u"deleted");
}

} // namespace
} // namespace tavix::testing
