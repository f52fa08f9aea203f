// The compressed body: level-1 zlib both ways, its bound against crafted files, and damaged bodies
// that must never open.
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <zlib.h>

#include "DataBaseTestKit.h"

namespace tavix::testing {
namespace {

TInflateResult InflateAll(const Bytes& compressed, Bytes& out, uint64_t limit) {
    TMemoryStream memory(compressed);
    InputStream in;
    in.Attach(memory);
    TInflatedBody body;
    const TInflateResult result = InflateBody(in, body, limit);
    out = body.Bytes();
    return result;
}

Bytes RandomishBytes(size_t size) {
    std::mt19937 random(7);
    Bytes bytes(size);
    // Runs of repeated bytes between random ones, so that the stream both compresses and spans buffers.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = i % 5 == 0 ? static_cast<uint8_t>(random()) : bytes[i - (i % 5)];
    return bytes;
}

// A zlib stream spoiled as a damaged file spoils it: a bit flipped half-way, the check sum wrong,
// and bytes after its end.
struct SpoiledStreams {
    Bytes flipped, badCheckSum, trailing;
};
SpoiledStreams Spoiled(const Bytes& compressed) {
    SpoiledStreams spoiled{compressed, compressed, compressed};
    spoiled.flipped[compressed.size() / 2] ^= 0x10;
    spoiled.badCheckSum.back() ^= 0x01;
    spoiled.trailing.insert(spoiled.trailing.end(), {1, 2, 3});
    return spoiled;
}

TEST(CompressedBodyTest, DeflatesAtTheFastestLevelAndInflatesBack) {
    for (size_t size : {size_t{0}, size_t{1}, kBodyBufferSize - 1, kBodyBufferSize * 3 + 17}) {
        SCOPED_TRACE(size);
        const Bytes original = RandomishBytes(size);
        const Bytes compressed = Deflated(original);
        ASSERT_GE(compressed.size(), 2u);
        EXPECT_EQ(compressed[0], 0x78);
        EXPECT_EQ(compressed[1], 0x01); // the zlib header of level 1

        Bytes zlibAlone(compressBound(static_cast<uLong>(size)));
        uLongf zlibSize = static_cast<uLongf>(zlibAlone.size());
        ASSERT_EQ(compress2(zlibAlone.data(), &zlibSize, original.data(), static_cast<uLong>(size), 1), Z_OK);
        zlibAlone.resize(zlibSize);
        EXPECT_EQ(compressed, zlibAlone);

        Bytes inflated;
        EXPECT_EQ(InflateAll(compressed, inflated, kMaxBodyBytes), TInflateResult::Done);
        EXPECT_EQ(inflated, original);

        // Records are written a few bytes at a time; the stream comes out the same.
        OutputStream out;
        out.CreateInMemory();
        TDeflatingStream deflating(out);
        for (size_t done = 0; done < size; done += 7) {
            const auto count = static_cast<int32_t>(std::min<size_t>(7, size - done));
            ASSERT_EQ(deflating.Write(original.data() + done, count), count);
        }
        EXPECT_EQ(deflating.GetPosition(), static_cast<int64_t>(size));
        ASSERT_TRUE(deflating.Finish());
        EXPECT_EQ(static_cast<TMemoryStream*>(out.GetStream())->Bytes(), zlibAlone);
    }
}

TEST(CompressedBodyTest, InflatingStopsAtTheLimit) {
    const Bytes original = RandomishBytes(100000);
    const Bytes compressed = Deflated(original);
    Bytes out;
    EXPECT_EQ(InflateAll(compressed, out, original.size()), TInflateResult::Done);
    EXPECT_EQ(InflateAll(compressed, out, original.size() - 1), TInflateResult::TooLarge);
    EXPECT_EQ(InflateAll(compressed, out, 0), TInflateResult::TooLarge);
}

TEST(CompressedBodyTest, LimitGrowsWithTheCompressedSizeUpToTheCap) {
    EXPECT_EQ(InflateLimitFor(0), kInflateAllowance);
    EXPECT_EQ(InflateLimitFor(1000), kInflateAllowance);
    EXPECT_EQ(InflateLimitFor(1u << 20), (1ull << 20) * kMaxInflateRatio);
    EXPECT_EQ(InflateLimitFor(1ull << 30), kMaxBodyBytes);
    EXPECT_EQ(InflateLimitFor(~0ull), kMaxBodyBytes);
}

TEST(CompressedBodyTest, DamagedStreamsAreRecognised) {
    const Bytes original = RandomishBytes(200000);
    const Bytes compressed = Deflated(original);
    const auto [flipped, badCheckSum, trailing] = Spoiled(compressed);
    struct Case {
        const char* name;
        Bytes bytes;
        TInflateResult result;
    };
    const Case cases[] = {
        {"empty", Bytes{}, TInflateResult::Damaged},
        {"not zlib", Bytes(100, 'x'), TInflateResult::Damaged},
        {"cut short", Slice(compressed, 0, compressed.size() - 5), TInflateResult::Damaged},
        {"header only", Slice(compressed, 0, 2), TInflateResult::Damaged},
        {"a bit flipped", flipped, TInflateResult::Damaged},
        {"check sum wrong", badCheckSum, TInflateResult::Damaged},
        {"bytes after the stream", trailing, TInflateResult::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(InflateAll(c.bytes, out, kMaxBodyBytes), c.result);
    }
}

// Reading while inflating must come to what inflating the whole body comes to, damaged or not,
// whether this thread inflates or one of its own does.
TEST(CompressedBodyTest, InflatingInputAgreesWithInflatingWhole) {
    const Bytes original = RandomishBytes(TInflatingInput::kWindowBytes * 9 + 17);
    const Bytes compressed = Deflated(original);
    const auto [flipped, badCheckSum, trailing] = Spoiled(compressed);
    // Headers whose own check holds: one asks for a preset dictionary, one for a 64 KiB window.
    Bytes dictionary = compressed;
    dictionary[1] = 0x20;
    Bytes wideWindow = compressed;
    wideWindow[0] = 0x88;
    wideWindow[1] = 0x1C;
    struct Case {
        const char* name;
        Bytes bytes;
        uint64_t limit;
    };
    const Case cases[] = {
        {"whole", compressed, kMaxBodyBytes},
        {"bytes after the stream", trailing, kMaxBodyBytes},
        {"cut short", Slice(compressed, 0, compressed.size() - 5), kMaxBodyBytes},
        {"cut in the first window", Slice(compressed, 0, 1000), kMaxBodyBytes},
        {"a bit flipped", flipped, kMaxBodyBytes},
        {"check sum wrong", badCheckSum, kMaxBodyBytes},
        {"not zlib", Bytes(100, 'x'), kMaxBodyBytes},
        {"preset dictionary", dictionary, kMaxBodyBytes},
        {"window too wide", wideWindow, kMaxBodyBytes},
        {"check sum cut", Slice(compressed, 0, compressed.size() - 2), kMaxBodyBytes},
        {"empty", Bytes{}, kMaxBodyBytes},
        {"one byte over the limit", compressed, original.size() - 1},
        {"over the limit in the first window", compressed, 1000},
        {"exactly the limit", compressed, original.size()},
    };
    for (const bool inBackground : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inBackground ? " (in the background)" : ""));
            Bytes whole;
            const TInflateResult expected = InflateAll(c.bytes, whole, c.limit);
            TMemoryStream memory(c.bytes);
            InputStream in;
            in.Attach(memory);
            TInflatingInput input(in, c.limit, inBackground);
            Bytes read;
            uint8_t piece[1000];
            for (int32_t got; (got = input.Read(piece, 40 + static_cast<int32_t>(read.size() % 900))) > 0;)
                read.insert(read.end(), piece, piece + got);
            EXPECT_EQ(input.Result(), expected);
            if (expected == TInflateResult::Done) {
                EXPECT_EQ(read, original);
            }
        }
    }
}

TEST(CompressedBodyTest, InflatingInputSeeksForwardAndBackWithinItsWindow) {
    constexpr auto kWindow = static_cast<int64_t>(TInflatingInput::kWindowBytes);
    const Bytes original = RandomishBytes(TInflatingInput::kWindowBytes * 9 + 17);
    const int64_t size = static_cast<int64_t>(original.size());
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "in the background" : "in this thread");
        const Bytes compressed = Deflated(original);
        TMemoryStream memory(compressed);
        InputStream in;
        in.Attach(memory);
        TInflatingInput input(in, kMaxBodyBytes, inBackground);
        auto readsAt = [&](int64_t position) {
            uint8_t bytes[8] = {};
            if (input.GetPosition() != position || input.Read(bytes, 8) != 8) return false;
            return std::equal(bytes, bytes + 8, original.begin() + position);
        };
        EXPECT_TRUE(readsAt(0));
        EXPECT_TRUE(input.Seek(3)) << "back inside the window";
        EXPECT_TRUE(readsAt(3));
        EXPECT_TRUE(input.Seek(2 * kWindow + 5)) << "forward past the window";
        EXPECT_TRUE(readsAt(2 * kWindow + 5));
        EXPECT_FALSE(input.Seek(3)) << "back past the window";
        EXPECT_TRUE(input.Seek(7 * kWindow - 4)) << "past the windows the thread may have made";
        EXPECT_TRUE(readsAt(7 * kWindow - 4)) << "across two windows";
        EXPECT_FALSE(input.AtEnd());
        EXPECT_TRUE(input.Seek(size - 8));
        EXPECT_TRUE(readsAt(size - 8));
        EXPECT_TRUE(input.AtEnd());
        EXPECT_TRUE(input.Seek(size));
        EXPECT_FALSE(input.Seek(size + 1)) << "past the end";
        EXPECT_EQ(input.Result(), TInflateResult::Done);
    }
}

// The thread that inflates runs ahead around a ring of windows; however far it gets while the
// reader holds a window, the bytes of that window stay the ones it was handed.
TEST(CompressedBodyTest, InflatingAheadNeverOverwritesTheWindowBeingRead) {
    constexpr size_t kWindow = TInflatingInput::kWindowBytes;
    const Bytes original = RandomishBytes(kWindow * 20);
    const Bytes compressed = Deflated(original);
    TMemoryStream memory(compressed);
    InputStream in;
    in.Attach(memory);
    TInflatingInput input(in, kMaxBodyBytes, true);
    Bytes window(kWindow);
    for (size_t index = 0; index < 20; ++index) {
        SCOPED_TRACE(index);
        const auto start = static_cast<int64_t>(index * kWindow);
        uint8_t first = 0;
        ASSERT_EQ(input.Read(&first, 1), 1); // takes the window
        if (index < 4) {
            // Time for the thread to fill every window of the ring it may.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        ASSERT_TRUE(input.Seek(start));
        ASSERT_EQ(input.Read(window.data(), static_cast<int32_t>(kWindow)), static_cast<int32_t>(kWindow));
        ASSERT_TRUE(std::equal(window.begin(), window.end(), original.begin() + start));
    }
    EXPECT_EQ(input.Result(), TInflateResult::Done);
}

// A reader that stops early (a damaged record) leaves the thread that inflates waiting for room;
// asking for the result, or dropping the input, must end it rather than wait for it.
TEST(CompressedBodyTest, InflatingInTheBackgroundEndsWhenTheReaderStops) {
    const Bytes original = RandomishBytes(TInflatingInput::kWindowBytes * 40);
    const Bytes compressed = Deflated(original);
    for (const bool askResult : {false, true}) {
        SCOPED_TRACE(askResult ? "result asked" : "input dropped");
        TMemoryStream memory(compressed);
        InputStream in;
        in.Attach(memory);
        {
            TInflatingInput input(in, kMaxBodyBytes, true);
            uint8_t piece[100];
            ASSERT_EQ(input.Read(piece, 100), 100);
            if (askResult) {
                EXPECT_EQ(input.Result(), TInflateResult::Damaged) << "the stream was not read to its end";
                EXPECT_EQ(input.Read(piece, 100), 100) << "the window in hand stays readable";
            }
        }
        // The input is this thread's again.
        EXPECT_TRUE(in.Seek(0));
        uint8_t header[2] = {};
        EXPECT_EQ(in.Read(header, 2), 2);
        EXPECT_EQ(header[0], 0x78);
    }
}

class DataBaseBodyTest : public DataBaseTest {
protected:
    // `bytes` as the file: opening it is refused as no data base, loads nothing and leaves the file
    // as it was.
    void ExpectRefused(TDataBase& db, const Bytes& bytes) {
        WriteFileBytes(file, bytes);
        EXPECT_EQ(db.Open(file), DataBaseResult::NotDataBase);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(TotalEntries(db), 0u);
        EXPECT_EQ(db.TextCount(), 0u);
        EXPECT_EQ(ReadFileBytes(file), bytes);
    }
};

TEST_F(DataBaseBodyTest, DamagedBodiesNeverOpenAndLeaveNothingLoaded) {
    {
        TDataBase db;
        OpenNew(db, file);
        for (int i = 0; i < 50; ++i)
            AddExpense(db, u"Transaction number " + std::u16string(1, u'A' + i % 26), i);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    }
    const Bytes good = ReadFileBytes(file);
    const Bytes prefix = Slice(good, 0, 1024);
    const Bytes body = Slice(good, 1024, good.size());
    auto withBody = [&](const Bytes& newBody) {
        Bytes bytes = prefix;
        bytes.insert(bytes.end(), newBody.begin(), newBody.end());
        return bytes;
    };
    TDataBase reader;
    ASSERT_EQ(reader.Open(file), DataBaseResult::Done);
    Bytes records = WrittenRecords(reader);
    ASSERT_EQ(reader.Close(true), DataBaseResult::Done);
    Bytes recordCutShort = Slice(records, 0, records.size() - 7);
    Bytes negativeSize = records;
    le::Put<int32_t>(negativeSize.data() + 32, -5); // the first record's body size
    Bytes flipped = good;
    flipped[1024 + body.size() / 2] ^= 0x04;

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"truncated", Slice(good, 0, good.size() - 20)},
        {"truncated to a few bytes", Slice(good, 0, 1030)},
        {"a bit flipped", flipped},
        {"not zlib", withBody(Bytes(500, 0x55))},
        {"records cut short", withBody(Deflated(recordCutShort))},
        {"a negative body size", withBody(Deflated(negativeSize))},
        {"records of garbage", withBody(Deflated(Bytes(4000, 0xEE)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataBase db;
        ExpectRefused(db, c.file);
        EXPECT_EQ(db.Save(true), DataBaseResult::Done);
        EXPECT_EQ(ReadFileBytes(file), c.file) << "a closed data base writes nothing";
    }
}

TEST_F(DataBaseBodyTest, PlainBodyCutInTheMiddleOfARecordDoesNotOpen) {
    TTavixDB source;
    auto account = std::make_unique<TAccount>();
    account->name = u"Cash";
    EXPECT_NE(source.AddEntry(account, NewEntryId()), 0u);
    const Bytes whole = FileOfVersion(source, 425);
    TDataBase db;
    ExpectRefused(db, Slice(whole, 0, whole.size() - 3));
}

TEST_F(DataBaseBodyTest, BodyThatWouldInflateWithoutBoundIsRefused) {
    // 80 MiB of zeros deflate to about 80 KiB, far beyond what that size may inflate to.
    Bytes bomb;
    {
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, 9), Z_OK);
        const Bytes zeros(1 << 20, 0);
        Bytes out(1 << 16);
        for (int mib = 0; mib < 80; ++mib) {
            z.next_in = const_cast<Bytef*>(zeros.data());
            z.avail_in = static_cast<uInt>(zeros.size());
            const int flush = mib == 79 ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                bomb.insert(bomb.end(), out.begin(), out.end() - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    ASSERT_LT(bomb.size() * kMaxInflateRatio, kInflateAllowance);
    TTavixDB empty;
    Bytes bytes = FileOfVersion(empty, 440);
    bytes.resize(1024);
    bytes.insert(bytes.end(), bomb.begin(), bomb.end());
    TDataBase db;
    ExpectRefused(db, bytes);
}

// Zeros inflate to records of type 0, which no reader keeps: within the size bound such a body used
// to open as an empty data base after inflating all of it. It is refused as soon as the ignored
// records pass their own small bound.
TEST_F(DataBaseBodyTest, BodyOfZerosIsRefusedQuicklyWithinTheSizeBound) {
    const Bytes zeros(48u << 20, 0);
    const Bytes body = Deflated(zeros);
    ASSERT_LT(zeros.size(), InflateLimitFor(body.size()));
    TTavixDB empty;
    for (const bool withRecordsFirst : {false, true}) {
        SCOPED_TRACE(withRecordsFirst ? "after good records" : "zeros alone");
        Bytes records;
        if (withRecordsFirst) {
            TDataBase source;
            ASSERT_EQ(source.New(folder / "Source.lgd"), DataBaseResult::Done);
            ASSERT_EQ(source.Open(folder / "Source.lgd"), DataBaseResult::Done);
            records = WrittenRecords(source);
        }
        records.insert(records.end(), zeros.begin(), zeros.end());
        Bytes bytes = FileOfVersion(empty, 440);
        bytes.resize(1024);
        const Bytes compressed = withRecordsFirst ? Deflated(records) : body;
        bytes.insert(bytes.end(), compressed.begin(), compressed.end());
        WriteFileBytes(file, bytes);
        TDataBase db;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(db.Open(file), DataBaseResult::NotDataBase);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(300));
        EXPECT_FALSE(db.IsOpen());
    }
}

// Opening reads the records while it inflates them, so a body that breaks off must still be refused
// whole, wherever it breaks: at every 4 KiB of the compressed body, and at every 4 KiB of the
// record stream that falls inside a record, deflated again as a complete zlib stream.
TEST_F(DataBaseBodyTest, BodyCutAtEvery4KiBIsRefusedWhole) {
    {
        TDataBase db;
        OpenNew(db, file);
        std::mt19937 random(11);
        for (int i = 0; i < 3000; ++i) // texts that differ, so that the body spans many blocks
            AddExpense(db,
                       u"Expense " +
                           std::u16string(1 + random() % 40, static_cast<char16_t>(u'a' + random() % 26)),
                       static_cast<double>(random() % 100000) / 100);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    }
    const Bytes good = ReadFileBytes(file);
    const Bytes prefix = Slice(good, 0, 1024);
    const Bytes body = Slice(good, 1024, good.size());
    TDataBase reader;
    ASSERT_EQ(reader.Open(file), DataBaseResult::Done);
    const Bytes records = WrittenRecords(reader);
    ASSERT_EQ(reader.Close(true), DataBaseResult::Done);
    constexpr size_t kBlock = 4096;
    ASSERT_GT(body.size(), 16 * kBlock);
    ASSERT_GT(records.size(), 2 * TInflatingInput::kWindowBytes) << "the reader's window must be crossed";

    std::vector<size_t> recordStarts;
    for (size_t at = 0; at < records.size();) {
        recordStarts.push_back(at);
        const auto typeCode = le::Get<int32_t>(records.data() + at + 24);
        at += 40 + (typeCode == kTypeDeletionMarker ? 0 : le::Get<int32_t>(records.data() + at + 32));
    }
    auto fileWithBody = [&](const Bytes& newBody) {
        Bytes bytes = prefix;
        bytes.insert(bytes.end(), newBody.begin(), newBody.end());
        return bytes;
    };
    struct Cut {
        std::string name;
        Bytes file;
    };
    std::vector<Cut> cuts;
    for (size_t at = kBlock; at < body.size(); at += kBlock)
        cuts.push_back({"compressed body cut at " + std::to_string(at), fileWithBody(Slice(body, 0, at))});
    for (size_t at = kBlock; at < records.size(); at += kBlock)
        if (!std::binary_search(recordStarts.begin(), recordStarts.end(), at))
            cuts.push_back(
                {"records cut at " + std::to_string(at), fileWithBody(Deflated(Slice(records, 0, at)))});

    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        TDataBase db;
        ExpectRefused(db, cut.file);
        EXPECT_EQ(db.DeletionMarkerCount(), 0u);
        EXPECT_EQ(db.dataBaseHeader, TDataBaseHeader());
    }
    // The whole body still opens with every record.
    WriteFileBytes(file, good);
    TDataBase db;
    ASSERT_EQ(db.Open(file), DataBaseResult::Done);
    EXPECT_EQ(WrittenRecords(db), records);
}

// A large body is inflated on a thread of its own while its records are read, and its entries come
// from chunks made ready in the background: cut anywhere, it is still refused whole, and the
// threads are gone when the open returns.
TEST_F(DataBaseBodyTest, LargeBodyCutAnywhereIsRefusedWhole) {
    {
        TDataBase db;
        OpenNew(db, file);
        std::mt19937 random(5);
        for (int i = 0; i < 6000; ++i) { // long texts that barely compress, so that the body is large
            std::u16string text(400, u' ');
            for (char16_t& c : text)
                c = static_cast<char16_t>(u'a' + random() % 26);
            AddExpense(db, text, static_cast<double>(random() % 100000) / 100);
        }
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    }
    const Bytes good = ReadFileBytes(file);
    const Bytes prefix = Slice(good, 0, 1024);
    const Bytes body = Slice(good, 1024, good.size());
    ASSERT_GE(body.size(), kLargeBodyBytes);
    TDataBase reader;
    ASSERT_EQ(reader.Open(file), DataBaseResult::Done);
    const Bytes records = WrittenRecords(reader);
    ASSERT_EQ(reader.Close(true), DataBaseResult::Done);

    auto fileWithBody = [&](const Bytes& newBody) {
        Bytes bytes = prefix;
        bytes.insert(bytes.end(), newBody.begin(), newBody.end());
        return bytes;
    };
    constexpr size_t kCuts = 20;
    for (size_t cut = 1; cut < kCuts; ++cut) {
        const size_t at = body.size() * cut / kCuts + cut; // rarely on a window's edge
        SCOPED_TRACE(at);
        TDataBase db;
        ExpectRefused(db, fileWithBody(Slice(body, 0, at)));
    }
    Bytes flipped = body;
    flipped[body.size() * 3 / 4] ^= 0x40;
    {
        TDataBase db;
        ExpectRefused(db, fileWithBody(flipped));
    }
    WriteFileBytes(file, good);
    TDataBase db;
    ASSERT_EQ(db.Open(file), DataBaseResult::Done);
    EXPECT_EQ(WrittenRecords(db), records);
}

} // namespace
} // namespace tavix::testing
