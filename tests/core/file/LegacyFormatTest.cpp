// The legacy container: record framing and size classes, records passed over, texts in both
// encodings, and damaged files, which convert to nothing.
#include <cstdlib>

#include "LegacyTransactionFixtures.h"

namespace tavix::testing {
namespace {

// Builds legacy files byte by byte, runs them through the conversion and checks either the output
// bytes or the entries and texts loaded from them into a store. Old ids come out shifted by two id
// bases, which the conversion takes from its first two random numbers. The base fixture sets these
// once before each test, so a test that converts again and looks ids up or compares output has to
// call DrawKnownBases first. Framing is judged through a probe category placed behind the record
// under test, since a wrongly measured body would make the reader miss it.
class LegacyFormatTest : public LegacyTest {
protected:
    // A category that follows the record under test: found only when the framing was right.
    static void AddProbe(LegacyFileBuilder& b) { b.Record(102, 100, LegacyBody(16).U32(4, 42)); }
    // Checks the icon as well as the id: 42 was written at offset 4 of the body, so it comes back
    // only if the body was read from its true start. Old id 100 is looked up as 1,001,334.
    static bool HasProbe(const TTavixDB& db) {
        const auto* probe = Stored<TCategory>(db, EntryIdOf(100));
        return probe && probe->icon == 42;
    }
    // Sums the entries of all tables, so one that landed in an unexpected table still changes the
    // total. Texts are not included; the store counts them separately.
    static size_t Entries(const TTavixDB& db) {
        size_t total = 0;
        for (int table = 0; table < kTableCount; ++table)
            total += db.EntryCount(table);
        return total;
    }
};

// The fourth argument of Record is the size written in the record header. When it is 0 the length
// follows from the kind: 256 bytes for kind 3, nothing for kinds 110 and 255. The counts then tell
// a record that was passed over from one that was converted: a lone text gives 1 entry and 1 text,
// a currency gives 2 entries.
TEST_F(LegacyFormatTest, RecordsAreFramedBySizeOrSizeClass) {
    struct Case {
        const char* name;
        void (*add)(LegacyFileBuilder&);
        size_t entries; // the probe included
        size_t texts;
    };
    const Case cases[] = {
        {"a kind-3 text of size 0 fills 256 bytes",
         [](LegacyFileBuilder& b) {
             LegacyBytes body(256, 0);
             std::memcpy(body.data(), "Food", 4);
             // Also shows that the whole 256 bytes are consumed although the text ends after 4: a
             // reader that stopped at the zero would take the rest of the body for record headers.
             body[200] = 'X'; // past the closing zero: not part of the text
             b.Record(3, 10, body, 0u);
         },
         1, 1},
        {"a kind-105 currency of 40 bytes reads 16",
         [](LegacyFileBuilder& b) { b.Record(105, 200, LegacyBytes(40, 0xEE)); }, 2, 0},
        {"a kind-110 currency of size 0 has no body",
         [](LegacyFileBuilder& b) { b.Record(110, 202, LegacyBytes{}, 0u); }, 2, 0},
        {"a deleted currency is passed over",
         [](LegacyFileBuilder& b) { b.Deleted(105, 200, LegacyBody(16).U32(0, 1)); }, 1, 0},
        {"a deleted text is passed over",
         [](LegacyFileBuilder& b) { b.Record(1, 10, LegacyBytes(16, 'a'), 0u, 1); }, 1, 0},
        {"an empty block is passed over with its body",
         [](LegacyFileBuilder& b) { b.Record(0, 7, LegacyBytes(30, 0xFF)); }, 1, 0},
        {"unknown kinds are passed over with their bodies",
         [](LegacyFileBuilder& b) {
             // The bodies are filled with 0xFF so that a reader that skipped too little would meet
             // nonsense instead of a header, and the probe would be lost.
             b.Record(100, 9, LegacyBytes(50, 0xFF));
             b.Record(106, 9, LegacyBytes(3, 0xFF));
             b.Record(255, 9, LegacyBytes(17, 0xFF));
             b.Record(255, 9, LegacyBytes{}, 0u); // no size class: an empty body
         },
         1, 0},
        {"records with id 0 name nothing and are passed over",
         [](LegacyFileBuilder& b) {
             b.Record(102, 0, LegacyBody(16).U32(4, 1));
             b.AnsiText(0, "orphan");
         },
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass converts anew and uses up the two prepared random numbers. Without this, later
        // cases would get other bases and the probe would not be found under its expected id.
        DrawKnownBases();
        LegacyFileBuilder builder;
        c.add(builder);
        AddProbe(builder);
        const auto converted = ConvertInMemory(builder.Build());
        ASSERT_TRUE(converted);
        TTavixDB db;
        LoadConverted(*converted, db);
        EXPECT_TRUE(HasProbe(db));
        EXPECT_EQ(Entries(db), c.entries);
        EXPECT_EQ(db.TextCount(), c.texts);
    }
}

// A field that lies beyond the end of a short body has to come out as zero or empty. Both short
// records are followed by another one, so reading on would pick up that record's bytes, not the
// end of the file.
TEST_F(LegacyFormatTest, BodiesShorterThanTheirKindReadNothingOfTheNextRecord) {
    LegacyFileBuilder builder;
    builder.Record(110, 202, LegacyBytes{}, 0u);
    // Eight bytes hold just the name text id at offset 0 and the icon at offset 4. The fields
    // behind them are the ones that must stay zero.
    builder.Record(107, 400, LegacyBody(8).U32(0, 5).U32(4, 6));
    AddProbe(builder);
    const auto converted = ConvertInMemory(builder.Build());
    ASSERT_TRUE(converted);
    TTavixDB db;
    LoadConverted(*converted, db);
    const auto* currency = Stored<TCurrency>(db, EntryIdOf(202));
    ASSERT_NE(currency, nullptr);
    // A missing text id stays 0 and is not shifted; adding the base would turn "no text" into a
    // reference to text 3,000,567.
    EXPECT_EQ(currency->symbolTextId, 0u);
    EXPECT_EQ(currency->decimals, 0);
    EXPECT_EQ(currency->GetCode(), u"");
    const auto* account = Stored<TAccount>(db, EntryIdOf(400));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->nameTextId, TextIdOf(5));
    EXPECT_EQ(account->icon, 6);
    EXPECT_EQ(account->currencyId, 0u) << "the bytes after the body belong to the next record";
    EXPECT_EQ(account->initialBalance, 0.0);
}

TEST_F(LegacyFormatTest, TextsInBothEncodings) {
    struct Case {
        const char* name;
        uint8_t kind;
        LegacyBytes body;
        std::u16string text;
    };
    // Eight-bit texts give up their last byte even when it is not zero, so 16 bytes of q yield 15
    // characters. UTF-16 is little-endian, 0x16 0x04 being U+0416, and loses only an odd trailing
    // byte: five bytes give two units.
    const Case cases[] = {
        {"windows-1252", 2, LegacyBytes{'C', 'a', 'f', 0xE9, ' ', 0x80, 0}, u"Caf\u00E9 \u20AC"},
        {"ends at the first zero", 1, LegacyBytes{'a', 'b', 0, 'c', 'd', 0}, u"ab"},
        {"the last byte is never text", 1, LegacyBytes{'x', 'y', 'z'}, u"xy"},
        {"a full body without a zero", 1, LegacyBytes(16, 'q'), std::u16string(15, u'q')},
        {"a byte the code page lacks", 1, LegacyBytes{'a', 0x81, 0}, u"a\uFFFD"},
        {"UTF-16", 8, LegacyBytes{0x16, 0x04, 0xAC, 0x20, 0, 0}, u"\u0416\u20AC"},
        {"UTF-16 ends at the first zero unit", 9, LegacyBytes{'A', 0, 0, 0, 'B', 0}, u"A"},
        {"UTF-16 of odd size: the last whole unit", 14, LegacyBytes{'A', 0, 'B', 0, 'C'}, u"AB"},
        {"UTF-16 without a body", 8, LegacyBytes{}, u""},
    };
    LegacyFileBuilder builder;
    // The nine texts share one file under ids 10 to 18. The checking loop counts through the same
    // ids again, so both loops must keep the order of the table.
    uint32_t id = 10;
    for (const Case& c : cases)
        builder.Record(c.kind, id++, c.body);
    const auto converted = ConvertInMemory(builder.Build());
    ASSERT_TRUE(converted);
    TTavixDB db;
    LoadConverted(*converted, db);
    id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCoreDB::TTextRecord* text = db.FindText(TextIdOf(id++));
        ASSERT_NE(text, nullptr) << "an empty text is written too";
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->stamp, 0u);
    }
}

TEST_F(LegacyFormatTest, EightBitTextsFollowTheCodePageOfTheSettings) {
    // 0x88 is the euro sign in windows-1251 but a circumflex in windows-1252, so the result shows
    // which table was used.
    const auto converted =
        ConvertInMemory(LegacyFileBuilder().AnsiText(10, "\xC4\xE0 \x88").Build(), "windows-1251");
    ASSERT_TRUE(converted);
    TTavixDB db;
    LoadConverted(*converted, db);
    EXPECT_EQ(db.GetText(TextIdOf(10)), u"\u0414\u0430 \u20AC");

    DrawKnownBases();
    // 0xE9 would be a Cyrillic letter in windows-1251, so this also shows that the code page of
    // the first conversion does not linger.
    const auto fallback =
        ConvertInMemory(LegacyFileBuilder().AnsiText(10, "\xE9").Build(), "no-such-code-page");
    ASSERT_TRUE(fallback);
    TTavixDB again;
    LoadConverted(*fallback, again);
    EXPECT_EQ(again.GetText(TextIdOf(10)), u"\u00E9") << "an unknown code page reads as windows-1252";
}

TEST_F(LegacyFormatTest, DamagedFilesConvertToNothing) {
    struct Case {
        const char* name;
        LegacyBytes file;
    };
    // Hands out a fresh builder on each call, already holding good categories. Reading therefore
    // gets past sound records before it meets the damage added by a case.
    auto valid = [] {
        LegacyFileBuilder b;
        AddCategories(b);
        return b;
    };
    LegacyBytes cutHeader = valid().Raw({0, 102, 0, 0, 5}).Build();
    LegacyBytes cutBody = valid().Build();
    cutBody.pop_back();
    LegacyBytes shortFile = valid().Build();
    shortFile.resize(300);
    // Sizes are checked against the end of the file even for records that would be passed over, as
    // the deleted one claiming 64 bytes with 4 present shows. The size 0xFFFFFFFF guards the check
    // itself: in 32 bits, 2000 plus that size wraps to 1999 and would seem to fit.
    const Case cases[] = {
        {"the last body reaches past the end", valid().Record(102, 103, LegacyBytes(16, 0), 17u).Build()},
        {"a body cut short", cutBody},
        {"a record header cut short", cutHeader},
        {"a size class past the end", valid().Record(7, 10, LegacyBytes(100, 'a'), 0u).Build()},
        {"a body size near 4 GiB", valid().Record(1, 10, LegacyBytes{}, 0xFFFFFFFFu).Build()},
        {"a deleted record past the end", valid().Record(105, 10, LegacyBytes(4, 0), 64u, 1).Build()},
        {"the body offset past the end", valid().BodyOffset(100000).Build()},
        {"the body offset inside the header fields", valid().BodyOffset(300).Build()},
        {"a negative body offset", valid().BodyOffset(-1).Build()},
        {"a file that ends in the header fields", shortFile},
        {"no file", LegacyBytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the conversion directly because ConvertInMemory drops the output stream on
        // failure, and here its size has to be looked at.
        TMemoryStream memory(c.file);
        InputStream in;
        in.Attach(memory);
        OutputStream out;
        out.CreateInMemory();
        EXPECT_FALSE(ConvertOldDataBase(in, out, "windows-1252", kSettingsFirstDay));
        EXPECT_EQ(out.GetSize(), 0) << "damage is found before anything is written";
    }
}

TEST_F(LegacyFormatTest, AFileWithoutRecordsConvertsToItsHeaderAlone) {
    const LegacyBytes legacy = LegacyFileBuilder(280).SlotText(0, 7).Build();
    ASSERT_EQ(legacy.size(), 1024u);
    const auto converted = ConvertInMemory(legacy);
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->size(), 1024u);
    EXPECT_EQ(le::Get<int32_t>(converted->data()), 1024);
    EXPECT_EQ(le::Get<int32_t>(converted->data() + 4), 410);
    EXPECT_EQ(std::memcmp(converted->data() + 8, "Tavix DBE", 9), 0);
    // The text slots are eight bytes each from offset 512. Slot 0 held old text 7 and becomes
    // 3,000,574; the unused slots stay 0 without the base.
    EXPECT_EQ(le::Get<uint64_t>(converted->data() + 512), TextIdOf(7));
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ(le::Get<uint64_t>(converted->data() + 512 + 8 * slot), 0u);
    TTavixDB db;
    LoadConverted(*converted, db);
    EXPECT_EQ(Entries(db), 0u);
}

// A stream that cannot tell its size: the reader measures it.
class PlainInput final : public IInputStream {
public:
    explicit PlainInput(LegacyBytes bytes) : memory_(std::move(bytes)) {}
    int32_t Read(void* buffer, int32_t count) override {
        return static_cast<int32_t>(memory_.Read(buffer, count));
    }
    int64_t GetPosition() override { return memory_.Position(); }
    bool Seek(int64_t position) override {
        // Reports success for whatever position is asked, so the reader gets no refusal from the
        // stream for a bad offset.
        memory_.SetPosition(position);
        return true;
    }
    bool AtEnd() override { return memory_.Position() >= memory_.Size(); }

private:
    TMemoryStream memory_;
};

TEST_F(LegacyFormatTest, AnyInputStreamIsRead) {
    const LegacyBytes legacy = EveryKindFile().Build();
    const auto viaFile = ConvertInMemory(legacy);
    ASSERT_TRUE(viaFile);
    DrawKnownBases();
    PlainInput in(legacy);
    OutputStream out;
    out.CreateInMemory();
    ASSERT_TRUE(ConvertOldDataBase(in, out, "windows-1252", kSettingsFirstDay));
    // The cast holds only because the output was created in memory.
    Bytes plain = static_cast<TMemoryStream*>(out.GetStream())->Bytes();
    Bytes expected = *viaFile;
    // Only the new data-base id differs: each conversion draws one.
    std::fill_n(plain.begin() + 32, 8, 0);
    std::fill_n(expected.begin() + 32, 8, 0);
    EXPECT_EQ(plain, expected);
}

// Seeds for the fuzz target over the legacy reader. With VERODAVO_LEGACY_CORPUS naming a folder
// they are written there; either way each must behave as its name says.
TEST_F(LegacyFormatTest, FuzzSeeds) {
    struct Seed {
        const char* name;
        LegacyBytes bytes;
        bool converts;
    };
    LegacyBytes truncated = EveryKindFile().Build();
    // Seven bytes are taken off the end, so the last record is incomplete and the whole file must
    // be refused, not converted up to that point.
    truncated.erase(truncated.end() - 7, truncated.end());
    LegacyFileBuilder texts;
    texts.AnsiText(1, "Caf\xE9")
        .WideText(2, u"\u0416")
        .Record(3, 3, LegacyBytes(256, 'x'), 0u)
        .Record(0, 0, {});
    const Seed seeds[] = {
        {"every-kind.bin", EveryKindFile().Build(), true},
        {"texts.bin", texts.Build(), true},
        {"empty.bin", LegacyFileBuilder(280).Build(), true},
        {"truncated.bin", truncated, false},
    };
    const char* folder = std::getenv("VERODAVO_LEGACY_CORPUS");
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        DrawKnownBases();
        // An expectation, not an assertion, so a seed that behaves wrongly is still written and
        // the remaining ones still run.
        EXPECT_EQ(ConvertInMemory(seed.bytes).has_value(), seed.converts);
        if (folder) WriteFileBytes(fs::path(folder) / seed.name, seed.bytes);
    }
}

} // namespace
} // namespace tavix::testing
