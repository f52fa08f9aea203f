/*
 * Checks the parts that stored entries are built from: the 40-byte header, tag links, byte streams
 * and the recurrence rule. Entries are written through an output interface into memory and
 * compared byte by byte, while reads go through an input stream attached to prepared bytes. Tag
 * lists are saved to and loaded from a fake store whose links are then counted. The recurrence
 * tests cover the defaults, the byte layout with its shorter old form, and the days a rule falls
 * on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <unistd.h>

#include "ByteStreams.h"
#include "FakeStore.h"
#include "Recurrence.h"
#include "TaggedEntry.h"

using namespace tavix;

namespace {

// Returns the whole record of an entry: the header in the first 40 bytes and the body directly
// after it, so the two calls must keep this order.
std::vector<uint8_t> Written(const TBaseEntry& e) {
    TMemoryStream memory;
    // Write through the interface the record stream uses.
    struct Sink : IOutputStream {
        // Held by reference, so the memory stream has to be declared before the sink and outlive
        // it.
        TMemoryStream& m;
        explicit Sink(TMemoryStream& mm) : m(mm) {}
        int32_t Write(const void* b, int32_t n) override { return static_cast<int32_t>(m.Write(b, n)); }
        int64_t GetPosition() override { return m.Position(); }
        bool Seek(int64_t p) override {
            m.SetPosition(p);
            return true;
        }
    } sink(memory);
    e.WriteHeader(sink);
    e.WriteBody(sink);
    return memory.Bytes();
}

TEST(EntryBase, HeaderLayoutAndAccess) {
    // The two constructor arguments come out as the two 64-bit halves of the 16-byte body.
    TTag tag(0x1122334455667788ull, 9);
    tag.header.id = 0x0102030405060708ull;
    tag.header.stamp = 0xFFFFFFFFull;
    tag.AdvanceStamp(3); // the carry reaches the upper half
    EXPECT_EQ(tag.header.stamp, 0x100000002ull);
    // The arguments are read-only, hidden, owner, but the record stores hidden before read-only.
    // Giving the two flags different values lets the bytes 0, 1 at the end of the header show a
    // swap.
    tag.SetAccess(1, 0, 5);
    EXPECT_EQ(tag.header.readOnly, 1);
    EXPECT_EQ(tag.header.hidden, 0);
    EXPECT_EQ(tag.header.owner, 5u);

    const auto bytes = Written(tag);
    ASSERT_EQ(bytes.size(), 40u + 16u);
    // Numbers are little-endian: three of 8 bytes, three of 4, two flag bytes and two of padding
    // make 40.
    const uint8_t expectedHeader[40] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // id
                                        0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // stamp
                                        0x05, 0,    0,    0,    0,    0,    0,    0,    // owner
                                        109,  0,    0,    0,                            // type code
                                        0,    0,    0,    0,                            // layout version
                                        16,   0,    0,    0,                            // body size
                                        0,    1,    0,    0}; // hidden, read-only, padding
    EXPECT_EQ(0, std::memcmp(bytes.data(), expectedHeader, 40));
    // The length is passed explicitly because the expected body contains zero bytes, which would
    // end a C string.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 40, "\x88\x77\x66\x55\x44\x33\x22\x11\x09\0\0\0\0\0\0\0", 16));
}

TEST(EntryBase, TagLinkReadsOnlyItsOwnLayout) {
    // With each byte set to 1, a 64-bit value read from here is 0x0101010101010101 wherever it
    // starts.
    TMemoryStream memory(std::vector<uint8_t>(16, 0x01));
    InputStream in;
    in.Attach(memory);
    TTag tag;
    EXPECT_FALSE(tag.ReadBody(in, 1));
    EXPECT_EQ(in.GetPosition(), 0); // nothing read for an unknown layout
    // This works on the same stream only because the refused layout above consumed nothing.
    EXPECT_TRUE(tag.ReadBody(in, 0));
    EXPECT_EQ(tag.GetParentId(), 0x0101010101010101ull);
    EXPECT_EQ(tag.GetTable(), kTableChildren);

    // One byte short of the 16 a link needs, so the read must report failure.
    TMemoryStream shortBody(std::vector<uint8_t>(15, 0));
    InputStream shortIn;
    shortIn.Attach(shortBody);
    EXPECT_FALSE(TTag().ReadBody(shortIn, 0));
}

TEST(TaggedEntry, SaveAndLoadTags) {
    tavix::testing::FakeStore store;
    // The ids of the tags that exist; loading leaves out links to others.
    store.existing = {5, 7, 9};
    TTaggedEntry entry;
    entry.tags = {5, 7, 5};
    entry.SaveTags(42, store);
    EXPECT_EQ(store.children.size(), 2u); // the repeated tag yields one link

    TTaggedEntry other; // another parent's links must survive
    other.tags = {9};
    // Adds a third link beside the two of parent 42.
    other.SaveTags(43, store);

    TTaggedEntry copy;
    copy.LoadTags(42, store);
    EXPECT_EQ(copy.tags, (std::vector<uint64_t>{5, 7}));

    store.existing.erase(7); // a deleted tag is skipped, its link stays
    // Loading replaces the list and does not append: the copy still held {5, 7} from the first
    // load and ends as {5}.
    copy.LoadTags(42, store);
    EXPECT_EQ(copy.tags, (std::vector<uint64_t>{5}));
    EXPECT_EQ(store.children.size(), 3u);

    TTaggedEntry emptied;
    // Saving an empty list removes all links of parent 42, the one to the deleted tag 7 included,
    // and leaves parent 43's link as the single one.
    emptied.SaveTags(42, store);
    EXPECT_EQ(store.children.size(), 1u);
    EXPECT_EQ(store.children.begin()->second->GetParentId(), 43u);
}

TEST(TaggedEntry, AddTag) {
    TTaggedEntry e;
    e.tags = {5, 7};
    // A tag already in the list is reported with false and not added again; a new one goes to the
    // end.
    EXPECT_FALSE(e.AddTag(7));
    EXPECT_TRUE(e.AddTag(9));
    EXPECT_EQ(e.tags, (std::vector<uint64_t>{5, 7, 9}));
}

TEST(ByteStreams, MemoryReadsAndWrites) {
    OutputStream out;
    ASSERT_TRUE(out.CreateInMemory());
    EXPECT_EQ(out.Write("abc", 0), 0);
    EXPECT_EQ(out.GetPosition(), 0);
    EXPECT_EQ(out.Write("abcdef", 6), 6);
    EXPECT_EQ(out.GetSize(), 6);

    // The cast relies on CreateInMemory having put a memory stream behind the writer.
    auto* written = static_cast<TMemoryStream*>(out.GetStream());
    InputStream in;
    in.Attach(*written); // reads on from where the writer stopped
    EXPECT_TRUE(in.AtEnd());
    in.Seek(0);
    char buf[8] = {};
    EXPECT_EQ(in.Read(buf, 0), 0);
    EXPECT_EQ(in.Read(buf, 4), 4);
    EXPECT_FALSE(in.AtEnd());
    EXPECT_EQ(in.Read(buf, 8), 2); // only what remained
    EXPECT_EQ(in.Read(buf, 8), 0);
    EXPECT_TRUE(in.AtEnd());
    // Seeking beyond the 6 bytes succeeds, and a position past the size counts as the end just as
    // position 6 does.
    EXPECT_TRUE(in.Seek(100));
    EXPECT_TRUE(in.AtEnd());
}

TEST(ByteStreams, AttachedStreamOutlivesTheReader) {
    TMemoryStream memory(std::vector<uint8_t>{1, 2, 3});
    {
        InputStream in;
        in.Attach(memory);
        uint8_t b;
        in.Read(&b, 1);
    }
    EXPECT_EQ(memory.Size(), 3);
    // The reader moves the attached stream's own position, so the one byte read stays consumed
    // after the reader is gone.
    EXPECT_EQ(memory.Position(), 1);
}

TEST(ByteStreams, FilesAreHeldExclusively) {
    // A name of this process's own: test programs of other builds run beside this one.
    const auto path = std::filesystem::temp_directory_path() /
                      ("verodavo_stream_test_" + std::to_string(getpid()) + ".bin");
    {
        // The inner scope closes the writer; the open after it can succeed only once the file is
        // no longer held.
        OutputStream out;
        ASSERT_TRUE(out.Create(path));
        EXPECT_EQ(out.Write("hello", 5), 5);
        InputStream second;
        // The file is held even against the same process, for reading here and for creating below.
        EXPECT_FALSE(second.Open(path));
        OutputStream third;
        EXPECT_FALSE(third.Create(path));
    }
    InputStream in;
    ASSERT_TRUE(in.Open(path));
    EXPECT_EQ(in.GetSize(), 5);
    InputStream missing;
    EXPECT_FALSE(missing.Open(path.string() + ".missing"));
    std::filesystem::remove(path);
}

TEST(Recurrence, NewBlockDefaults) {
    // The constructor takes its start date from today, so the day has to be fixed before the
    // object is made. It can be released at once, since the dates are already stored in it.
    SetFixedToday(ADate{19000});
    TRecurrence r;
    ReleaseFixedToday();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.startDate.count, 19000);
    // The default end lies 30 days after the start, though it has no effect until hasEnd is set.
    EXPECT_EQ(r.endDate.count, 19030);
    EXPECT_EQ(r.hasEnd, 0);
    EXPECT_EQ(r.number, 0);
    for (auto w : r.weekdays)
        EXPECT_EQ(w, 1);
    for (auto m : r.months)
        EXPECT_EQ(m, 1);
    EXPECT_EQ(r.weekParity, 0);
    EXPECT_EQ(r.isVirtual, 0);
}

TEST(Recurrence, BytesAndOldForm) {
    TRecurrence r;
    r.kind = TRecurrence::kMonthly;
    r.startDate = ADate{0x01020304};
    r.endDate = ADate{0x05060708};
    r.hasEnd = 1;
    r.number = 32;
    r.weekParity = 2;
    r.months[11] = 0;
    r.isVirtual = 1;
    // The object's own memory is compared, so member order and padding are part of the format.
    // Kind is at 0, the dates at 4 and 8, hasEnd at 12, number at 14, the weekdays at 16 to 22,
    // parity at 23, the months at 24 to 35 and the virtual flag at 36.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(le::Get<int32_t>(bytes + 4), 0x01020304);
    EXPECT_EQ(le::Get<int32_t>(bytes + 8), 0x05060708);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(le::Get<uint16_t>(bytes + 14), 32);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[23], 2);
    // The twelfth month: 24 + 11 = 35.
    EXPECT_EQ(bytes[35], 0);
    EXPECT_EQ(bytes[36], 1);

    // The older 36-byte form carries no virtual flag.
    std::vector<uint8_t> old(bytes, bytes + 36);
    TMemoryStream memory(old);
    InputStream in;
    in.Attach(memory);
    TRecurrence read;
    ASSERT_TRUE(read.Read(in, TRecurrence::kOldSize));
    EXPECT_EQ(read.isVirtual, 0);
    EXPECT_EQ(read.number, 32);
    EXPECT_EQ(read.endDate.count, 0x05060708);
    EXPECT_EQ(in.GetPosition(), 36);
}

// Takes months from 1 to 12 and shifts them to the zero-based months of FromYmd, so April is
// passed as 4 and arrives as 3.
ADate Ymd(int y, int m, int d) {
    return ADate::FromYmd(static_cast<int16_t>(y), static_cast<int16_t>(m - 1), static_cast<int16_t>(d));
}

TEST(Recurrence, WhichDaysARuleFallsOn) {
    // Members not set here keep their defaults: no end date, no parity, and all weekdays and
    // months switched on, so they exclude no day.
    auto rule = [](uint8_t kind, uint16_t number, ADate start) {
        TRecurrence r;
        r.kind = kind;
        r.number = number;
        r.startDate = start;
        return r;
    };
    // Number 32 stands for the last day of whatever length the month has, while 31 below means the
    // 31st itself and skips shorter months.
    TRecurrence lastDay = rule(TRecurrence::kMonthly, 32, Ymd(2024, 1, 1));
    TRecurrence day31 = rule(TRecurrence::kMonthly, 31, Ymd(2024, 1, 1));
    TRecurrence every3 = rule(TRecurrence::kEveryNDays, 3, Ymd(2024, 1, 10));
    // An interval of 0 is treated as 1, so the day after the start falls too.
    TRecurrence everyZero = rule(TRecurrence::kEveryNDays, 0, Ymd(2024, 1, 10));
    // The start is both a Monday and 1 January, so weeks counted from it and weeks of the year
    // agree. 17 January is 16 days later, 16 / 7 = 2, an even index that parity 1 accepts.
    TRecurrence oddWeeks = rule(TRecurrence::kWeekly, 0, Ymd(2018, 1, 1));
    oddWeeks.weekParity = 1;
    TRecurrence evenWeeks = oddWeeks;
    evenWeeks.weekParity = 2;
    TRecurrence notSet = rule(0, 0, Ymd(2024, 1, 1));
    TRecurrence kindOne = rule(1, 1, Ymd(2024, 1, 1));
    // Due days are 10, 13, 16 January and so on; the end on the 15th cuts off the 16th.
    TRecurrence ended = every3;
    ended.hasEnd = 1;
    ended.endDate = Ymd(2024, 1, 15);

    struct Case {
        const char* name;
        // A reference to one of the rules above, which therefore have to live as long as the
        // table.
        const TRecurrence& rule;
        ADate day;
        bool falls;
    };
    const Case cases[] = {
        {"last day: 31 January", lastDay, Ymd(2024, 1, 31), true},
        {"last day: 29 February 2024", lastDay, Ymd(2024, 2, 29), true},
        {"last day: not 28 February 2024", lastDay, Ymd(2024, 2, 28), false},
        {"last day: 28 February 2025", lastDay, Ymd(2025, 2, 28), true},
        {"last day: 30 April", lastDay, Ymd(2024, 4, 30), true},
        {"day 31: 31 March", day31, Ymd(2024, 3, 31), true},
        {"day 31: nothing in April", day31, Ymd(2024, 4, 30), false},
        {"every 3: start", every3, Ymd(2024, 1, 10), true},
        {"every 3: start + 3", every3, Ymd(2024, 1, 13), true},
        {"every 3: start + 6", every3, Ymd(2024, 1, 16), true},
        {"every 3: start + 4", every3, Ymd(2024, 1, 14), false},
        {"every 3: before start", every3, Ymd(2024, 1, 7), false},
        {"every 0 counts as every day", everyZero, Ymd(2024, 1, 11), true},
        {"end date is included", ended, Ymd(2024, 1, 13), true},
        {"past the end date", ended, Ymd(2024, 1, 16), false},
        {"odd weeks: week 0", oddWeeks, Ymd(2018, 1, 3), true},
        {"odd weeks: week 1", oddWeeks, Ymd(2018, 1, 10), false},
        {"odd weeks: week 2", oddWeeks, Ymd(2018, 1, 17), true},
        {"even weeks: week 0", evenWeeks, Ymd(2018, 1, 3), false},
        {"even weeks: week 1", evenWeeks, Ymd(2018, 1, 10), true},
        {"kind 0 never", notSet, Ymd(2024, 1, 1), false},
        {"kind 1 never", kindOne, Ymd(2024, 1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule.FallsOn(c.day), c.falls);
    }
}

} // namespace
