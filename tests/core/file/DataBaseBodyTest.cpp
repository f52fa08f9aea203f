// The compressed body: level-1 zlib both ways, its bound against crafted files, and damaged bodies
// that must never open.
#include <chrono>
#include <random>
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
    Bytes flipped = compressed;
    flipped[compressed.size() / 2] ^= 0x10;
    Bytes badCheckSum = compressed;
    badCheckSum.back() ^= 0x01;
    Bytes trailing = compressed;
    trailing.insert(trailing.end(), {1, 2, 3});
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

using DataBaseBodyTest = DataBaseTest;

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
        WriteFileBytes(file, c.file);
        TDataBase db;
        EXPECT_EQ(db.Open(file), DataBaseResult::NotDataBase);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(TotalEntries(db), 0u);
        EXPECT_EQ(db.TextCount(), 0u);
        EXPECT_EQ(db.Save(true), DataBaseResult::Done) << "a closed data base writes nothing";
        EXPECT_EQ(ReadFileBytes(file), c.file);
    }
}

TEST_F(DataBaseBodyTest, PlainBodyCutInTheMiddleOfARecordDoesNotOpen) {
    TTavixDB source;
    auto account = std::make_unique<TAccount>();
    account->name = u"Cash";
    EXPECT_NE(source.AddEntry(account, NewEntryId()), 0u);
    const Bytes whole = FileOfVersion(source, 425);
    WriteFileBytes(file, Slice(whole, 0, whole.size() - 3));
    TDataBase db;
    EXPECT_EQ(db.Open(file), DataBaseResult::NotDataBase);
    EXPECT_EQ(TotalEntries(db), 0u);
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
    WriteFileBytes(file, bytes);
    TDataBase db;
    EXPECT_EQ(db.Open(file), DataBaseResult::NotDataBase);
    EXPECT_FALSE(db.IsOpen());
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

} // namespace
} // namespace tavix::testing
