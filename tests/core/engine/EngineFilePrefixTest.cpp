// The 1024-byte file prefix: version codes, signature, header record, text slots and zeroed gaps.
#include <cstring>

#include "EngineTestKit.h"

namespace tavix::testing {
namespace {

// Checks the 1024 bytes that stand before the records of a stored database, both as written and as
// read back. WrittenPrefix lets the store write them into memory, and ReadPrefix hands kept,
// patched or shortened bytes to the same store and collects what came out. FillHeader first gives
// the record and the text slots content that can be recognised. Both directions share the
// fixture's one db, and a read alters that store's own record too, so a test copies the record it
// expects before it reads.
class EngineFilePrefixTest : public ClockedTest {
protected:
    std::vector<uint8_t> WrittenPrefix() {
        OutputStream out;
        out.CreateInMemory();
        EXPECT_TRUE(db.WriteFileHeader(out));
        EXPECT_EQ(out.GetPosition(), 1024);
        // One byte right behind the prefix: it must land at index 1024 of a 1025-byte vector, so a
        // writer that reports position 1024 without laying out all the gaps is caught.
        const uint8_t body = 0x5A;
        out.Write(&body, 1);
        return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
    }

    struct Read {
        uint8_t code;
        uint32_t version;
        int64_t position;
    };
    Read ReadPrefix(std::vector<uint8_t> bytes, TDataBaseHeader& into) {
        // Declared before the InputStream that is attached to it, so it is destroyed after it.
        TMemoryStream memory(std::move(bytes));
        InputStream in;
        in.Attach(memory);
        Read r{};
        // A version that no case uses, so an out-parameter left alone cannot pass for a reported
        // version.
        r.version = 12345;
        r.code = db.ReadFileHeader(in, into, r.version);
        r.position = in.GetPosition();
        return r;
    }

    // Every byte of the record different, so that a byte in the wrong place shows.
    void FillHeader() {
        uint8_t raw[TDataBaseHeader::kSize];
        // The record is 180 bytes long, so the values run from 1 to 180: each fits a byte, and
        // none is 0, the value of the gaps.
        for (size_t i = 0; i < sizeof raw; ++i)
            raw[i] = static_cast<uint8_t>(i + 1);
        db.dataBaseHeader.AssignBytes(raw);
        // The record must give back even values that a read would correct, such as 21 in byte 20,
        // or the later comparisons mean nothing. A failing ASSERT leaves this helper, not the test
        // that called it.
        ASSERT_EQ(0, std::memcmp(db.dataBaseHeader.ToBytes().data(), raw, sizeof raw));
        for (int i = 0; i < TCoreDB::kTextSlotCount; ++i)
            db.textSlots[i] = {100u + i, 200u + i};
    }

    TestDB db;
};

// The offsets belong to the file format. Each field is set, looked for at its fixed place as a
// little-endian number, and the bytes are then turned back into an equal record.
TEST_F(EngineFilePrefixTest, HeaderRecordFieldsStandAtTheirOffsets) {
    TDataBaseHeader h;
    h.dataBaseId = 0x0102030405060708;
    h.stamp = 0x1112131415161718;
    h.reserved = 10000;
    h.firstDayOfWeek = 6;
    h.reservedFlags = {0xA1, 0xA2, 0xA3};
    h.defaultCurrencyId = 100000;
    h.defaultAccountId = 0x2122232425262728;
    h.periodStart = ADate{19'000};
    // A negative day shows that the date is stored as a signed 32-bit number.
    h.periodEnd = ADate{-5};
    h.passwordLength = 2;
    h.password[0] = u'p';
    // Code unit 59 starts at 50 + 2 * 59 = 168 and ends before 170, short of passwordStamp at 172.
    h.password[59] = u'\u20ac';
    h.passwordStamp = 0x3132333435363738;
    const auto bytes = h.ToBytes();
    EXPECT_EQ(le::Get<uint64_t>(&bytes[0]), h.dataBaseId);
    EXPECT_EQ(le::Get<uint64_t>(&bytes[8]), h.stamp);
    EXPECT_EQ(le::Get<int32_t>(&bytes[16]), 10000);
    EXPECT_EQ(bytes[20], 6);
    EXPECT_EQ(bytes[23], 0xA3);
    EXPECT_EQ(le::Get<uint64_t>(&bytes[24]), 100000u);
    EXPECT_EQ(le::Get<uint64_t>(&bytes[32]), h.defaultAccountId);
    EXPECT_EQ(le::Get<int32_t>(&bytes[40]), 19'000);
    EXPECT_EQ(le::Get<int32_t>(&bytes[44]), -5);
    EXPECT_EQ(bytes[48], 2);
    EXPECT_EQ(le::Get<uint16_t>(&bytes[50]), u'p');
    EXPECT_EQ(le::Get<uint16_t>(&bytes[168]), 0x20AC);
    EXPECT_EQ(le::Get<uint64_t>(&bytes[172]), h.passwordStamp);
    TDataBaseHeader back;
    back.AssignBytes(bytes.data());
    EXPECT_EQ(back, h);
}

TEST_F(EngineFilePrefixTest, WrittenPrefixIsByteExactWithZeroGaps) {
    FillHeader();
    const std::vector<uint8_t> bytes = WrittenPrefix();
    ASSERT_EQ(bytes.size(), 1025u);
    // Little-endian: 00 04 00 00 is the body offset 1024, B8 01 00 00 is version 440, and the nine
    // signature bytes fill 8 to 16.
    const uint8_t start[17] = {0x00, 0x04, 0,   0,   0xB8, 0x01, 0,   0,  'T',
                               'a',  'v',  'i', 'x', ' ',  'D',  'B', 'E'};
    EXPECT_EQ(0, std::memcmp(bytes.data(), start, sizeof start));
    for (size_t i = 0; i < TDataBaseHeader::kSize; ++i)
        ASSERT_EQ(bytes[32 + i], i + 1) << "header byte " << i;
    for (int i = 0; i < TCoreDB::kTextSlotCount; ++i) {
        // Each slot is a pair of 8-byte numbers, so slot i starts at 512 + 16 * i, and five slots
        // end at 592.
        EXPECT_EQ(le::Get<uint64_t>(bytes.data() + 512 + 16 * i), 100u + i);
        EXPECT_EQ(le::Get<uint64_t>(bytes.data() + 520 + 16 * i), 200u + i);
    }
    // Half-open ranges. Together with the start, the record (32 to 211) and the slots they cover
    // every byte of the prefix.
    for (auto [from, to] : {std::pair{17, 32}, std::pair{212, 512}, std::pair{592, 1024}})
        for (int i = from; i < to; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(bytes[1024], 0x5A);
}

TEST_F(EngineFilePrefixTest, VersionAndSignatureCodes) {
    struct Case {
        const char* name;
        uint32_t version;
        const char* signature; // nine bytes
        uint8_t code;
        bool headerRead;
    };
    const Case cases[] = {
        {"current", 440, "Tavix DBE", TCoreDB::kPrefixCurrent, true},
        {"newer", 441, "Tavix DBE", TCoreDB::kPrefixNewer, false},
        {"negative as i32 is newer", 0x80000000u, "Tavix DBE", TCoreDB::kPrefixNewer, false},
        {"upgrade, lowest", 400, "Tavix DBE", TCoreDB::kPrefixUpgrade, true},
        {"upgrade, highest", 439, "Tavix DBE", TCoreDB::kPrefixUpgrade, true},
        {"convert, lowest", 280, "Tavix DBE", TCoreDB::kPrefixConvert, false},
        {"convert, highest", 399, "Tavix DBE", TCoreDB::kPrefixConvert, false},
        {"too old", 279, "Tavix DBE", TCoreDB::kPrefixTooOld, false},
        {"wrong signature with a good version", 440, "Tavix DBX", TCoreDB::kPrefixNotDataBase, false},
        {"zero byte inside the signature", 440, "Tavix\0DBE", TCoreDB::kPrefixNotDataBase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled anew for each case, because the read of the case before cleared the reserved
        // flags in db's own record.
        FillHeader();
        std::vector<uint8_t> bytes = WrittenPrefix();
        le::Put<uint32_t>(bytes.data() + 4, c.version);
        // Copied by count and not as a C string: one signature has a zero after "Tavix", where a
        // string copy would end and leave the old tail in place.
        std::memcpy(bytes.data() + 8, c.signature, 9);
        bytes[17] = 0xEE; // byte 17 is read and ignored
        TDataBaseHeader written = db.dataBaseHeader;
        written.firstDayOfWeek = 6; // the filled byte lies beyond Sunday
        TDataBaseHeader other;
        const TDataBaseHeader untouched = other;
        const Read r = ReadPrefix(bytes, other);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.version, c.version) << "the version is reported in every case";
        // Without the record the read ends after 4 + 4 + 9 + 1 = 18 bytes; with it the stream is
        // moved on to the body offset.
        EXPECT_EQ(r.position, c.headerRead ? 1024 : 18);
        const TDataBaseHeader& expected = c.headerRead ? written : untouched;
        EXPECT_EQ(other, expected);
    }
}

TEST_F(EngineFilePrefixTest, ReadingClearsBytes21To23OfTheStoresOwnRecordOnly) {
    FillHeader();
    const std::vector<uint8_t> bytes = WrittenPrefix();
    TDataBaseHeader written = db.dataBaseHeader;
    written.firstDayOfWeek = 6; // the filled byte lies beyond Sunday

    TDataBaseHeader separate;
    EXPECT_EQ(ReadPrefix(bytes, separate).code, TCoreDB::kPrefixCurrent);
    EXPECT_EQ(separate, written) << "a separate buffer keeps the file's bytes";
    // The store's own flags are cleared although the record went into another buffer.
    EXPECT_EQ(db.dataBaseHeader.reservedFlags, (std::array<uint8_t, 3>{0, 0, 0}));

    // Here the target is the store's own record, so the clearing has to come after the bytes are
    // taken; otherwise the file's 22, 23 and 24 would remain in the flags.
    db.dataBaseHeader = TDataBaseHeader();
    EXPECT_EQ(ReadPrefix(bytes, db.dataBaseHeader).code, TCoreDB::kPrefixCurrent);
    TDataBaseHeader expected = written;
    expected.reservedFlags.fill(0);
    EXPECT_EQ(db.dataBaseHeader, expected);
}

// A damaged first day of the week would send the week arithmetic of the reports past Sunday.
TEST_F(EngineFilePrefixTest, TheFirstDayOfTheWeekIsReadWithinMondayToSunday) {
    // Values past 6 are held at 6 and not wrapped: 7 gives 6, not 0.
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {3, 3}, {6, 6}, {7, 6}, {200, 6}, {255, 6}};
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(static_cast<int>(stored));
        FillHeader();
        std::vector<uint8_t> bytes = WrittenPrefix();
        // The record starts at 32 and the field lies at 20 within it.
        bytes[32 + 20] = stored;
        TDataBaseHeader header;
        ASSERT_EQ(ReadPrefix(bytes, header).code, TCoreDB::kPrefixCurrent);
        EXPECT_EQ(header.firstDayOfWeek, read);
    }
}

TEST_F(EngineFilePrefixTest, TheBodyOffsetIsHonoured) {
    std::vector<uint8_t> bytes = WrittenPrefix();
    le::Put<uint32_t>(bytes.data(), 2048);
    TDataBaseHeader header;
    // The offset is followed even past the end: these bytes number 1025, yet the position reported
    // is 2048.
    EXPECT_EQ(ReadPrefix(bytes, header).position, 2048);
}

TEST_F(EngineFilePrefixTest, ShortFilesAreNotDataBases) {
    FillHeader();
    const std::vector<uint8_t> full = WrittenPrefix();
    struct Case {
        const char* name;
        size_t length;
    };
    // The record ends at 32 + 180 = 212, so 211 is the longest length that must be refused.
    const Case cases[] = {{"empty", 0},
                          {"inside the signature", 12},
                          {"inside the header record", 100},
                          {"one byte short", 211}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataBaseHeader header;
        const TDataBaseHeader untouched = header;
        const Read r = ReadPrefix(std::vector<uint8_t>(full.begin(), full.begin() + c.length), header);
        EXPECT_EQ(r.code, TCoreDB::kPrefixNotDataBase);
        EXPECT_EQ(header, untouched) << "half a header is never taken";
    }
    // From 212 bytes on the prefix is accepted, although the text slots and the body are absent.
    TDataBaseHeader header;
    EXPECT_EQ(ReadPrefix(std::vector<uint8_t>(full.begin(), full.begin() + 212), header).code,
              TCoreDB::kPrefixCurrent);
}

} // namespace
} // namespace tavix::testing
