// Older body layouts read into the current one, and bodies that must be refused.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "Account.h"
#include "Category.h"
#include "Currency.h"
#include "Event.h"
#include "KindsSupport.h"
#include "Loan.h"
#include "User.h"

using namespace tavix;
using namespace tavix::testing::kinds;

namespace {

// Put after each stored body, so a read that runs too far finds bytes to take and is caught by its
// position.
const Bytes kJunk(8, 0xEE);

// Older loan layouts had no fixed flag: reading them must set it, not inherit it.
std::unique_ptr<TBaseEntry> LoanNotFixed() {
    auto loan = std::make_unique<TLoan>();
    // Cleared beforehand, so the 1 expected at offset 96 can only come from the read.
    loan->fixed = 0;
    return loan;
}

// One older body and what it must turn into. Both are whole bodies without the header, so a case
// also settles which reserved bytes are cleared.
struct OldLayoutCase {
    const char* name;
    Make make;
    // Handed to ReadBody apart from the entry's own header, which keeps the current version.
    int32_t storedLayout;
    Bytes stored;  // the older body as a file holds it
    Bytes current; // what the entry writes after reading it
};

std::vector<OldLayoutCase> OldLayoutCases(int32_t today) {
    // Serves both as input and as the start of the expected body. The older scheduled event has 36
    // + 32 + 40 = 108 bytes; the current one has four zero bytes after the recurrence, which makes
    // 112.
    const Bytes recurrence36 = Block(36, {{0, {2}},
                                          {4, I32(19000)},
                                          {8, I32(19100)},
                                          {12, {1}},
                                          {14, U16(3)},
                                          {16, Bytes(7, 1)},
                                          {23, {2}},
                                          {24, Bytes(12, 1)}});
    const Bytes eventFields =
        Block(40, {{0, U64s({51, 52, 53})}, {24, I32(19001)}, {32, I32(19002)}, {36, {0, 2, 3}}});
    // Fields not listed in an expected body are zero. The account's icon 5 becomes 606, while the
    // group's -601 becomes 0 and so is missing from its expected body. The older event's single
    // date 19000 fills both 56 and 64, and its completed byte at 48 turns into 2 or 1 at offset
    // 69. In the loan of layout 1 the new flag at 96 pushes everything from the 5.0 onwards back
    // by eight bytes.
    return {
        {"account, layout 0: icons move by 601, offset 36 cleared", New<TAccount>(), 0,
         Block(56, {{0, U64s({11, 12, 13, 14})},
                    {32, I32(5)},
                    {36, I32(7)},
                    {40, F64(2.5)},
                    {48, I32(100)},
                    {52, {1, 0xEE, 0xEE, 0xEE}}}),
         Block(56, {{0, U64s({11, 12, 13, 14})}, {32, I32(606)}, {40, F64(2.5)}, {48, I32(100)}, {52, {1}}})},
        {"account, layout 1 as stored", New<TAccount>(), 1,
         Block(56, {{32, I32(5)}, {36, I32(7)}, {52, {0}}}), Block(56, {{32, I32(5)}, {36, I32(7)}})},
        {"account group, layout 0", New<TAccGroup>(), 0,
         Block(40, {{0, U64s({99, 21, 22, 23})}, {32, I32(-601)}, {36, I32(7)}}),
         Block(40, {{0, U64s({99, 21, 22, 23})}})},
        {"event, layout 0, completed", New<TEvent>(), 0,
         Block(56, {{0, U64s({21, 22, 23, 24, 25})},
                    {40, I32(19000)},
                    {44, Bytes(4, 0xEE)},
                    {48, {1}},
                    {49, Bytes(7, 0xEE)}}),
         Block(72, {{0, U64s({23, 24, 25})},
                    {32, U64(21)},
                    {40, U64(22)},
                    {56, I32(19000)},
                    {64, I32(19000)},
                    {68, {1, 2, 2}}})},
        {"event, layout 0, not completed", New<TEvent>(), 0, Block(56, {{0, U64(21)}, {40, I32(19000)}}),
         Block(72, {{32, U64(21)}, {56, I32(19000)}, {64, I32(19000)}, {68, {1, 1, 2}}})},
        {"scheduled event, layout 0: 36-byte recurrence, virtual 0", New<TScheduledEvent>(), 0,
         Concat({recurrence36, Block(32, {{0, U64s({0x01, 2, 3, 4})}}), eventFields}),
         Concat({recurrence36, Bytes(4, 0), Block(32, {{0, U64s({0x01, 2, 3, 4})}}), eventFields})},
        {"loan, layout 1: no fixed flag", LoanNotFixed, 1,
         Concat({Block(32, {{0, U64s({1, 2, 3, 4})}}), Block(88, {{0, U64s({5, 6, 7, 8, 9})},
                                                                  {40, {0}},
                                                                  {41, Bytes(7, 0xEE)},
                                                                  {48, F64(100.0)},
                                                                  {56, F64(110.0)},
                                                                  {64, F64(5.0)},
                                                                  {72, I32(6)},
                                                                  {76, {0, 1, 0xEE, 0xEE}},
                                                                  {80, I32(19000)},
                                                                  {84, I32(19180)}})}),
         Block(128, {{0, U64s({1, 2, 3, 4, 5, 6, 7, 8, 9})},
                     {80, F64(100.0)},
                     {88, F64(110.0)},
                     {96, {1}},
                     {104, F64(5.0)},
                     {112, I32(6)},
                     {116, {0, 1}},
                     {120, I32(19000)},
                     {124, I32(19180)}})},
        {"loan, layout 0: references moved, no project", LoanNotFixed, 0,
         Block(112, {{0, U64s({5, 6, 7, 8, 31, 32, 33, 9})},
                     {64, {1}},
                     {65, Bytes(7, 0xEE)},
                     {72, F64(100.0)},
                     {80, F64(110.0)},
                     {88, F64(5.0)},
                     {96, I32(6)},
                     {100, {1, 0, 0xEE, 0xEE}},
                     {104, I32(19000)},
                     {108, I32(19180)}}),
         Block(128, {{0, U64s({31, 32, 33})},
                     {32, U64s({5, 6, 7, 8, 9})},
                     {72, {1}},
                     {80, F64(100.0)},
                     {88, F64(110.0)},
                     {96, {1}},
                     {104, F64(5.0)},
                     {112, I32(6)},
                     {116, {1, 0}},
                     {120, I32(19000)},
                     {124, I32(19180)}})},
        {"loan, layout 2: reserved fields cleared, fixed as stored", New<TLoan>(), 2,
         Block(128, {{72, {1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                     {96, {0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                     {112, I32(12)},
                     {116, {1, 0, 0xEE, 0xEE}},
                     {120, I32(today)},
                     {124, I32(today)}}),
         Block(128, {{72, {1}}, {112, I32(12)}, {116, {1}}, {120, I32(today)}, {124, I32(today)}})},
    };
}

class OldLayoutTest : public KindsTest {};

TEST_F(OldLayoutTest, ReadsIntoTheCurrentLayout) {
    for (const OldLayoutCase& c : OldLayoutCases(kToday)) {
        SCOPED_TRACE(c.name);
        auto e = c.make();
        // Noted before the read, so the later check would show a read that put the stored version
        // into the header.
        const int32_t currentLayout = e->header.layoutVersion;
        MemoryInput input(Concat({c.stored, kJunk}));
        ASSERT_TRUE(e->ReadBody(input.in(), c.storedLayout));
        EXPECT_EQ(input.position(), static_cast<int64_t>(c.stored.size())) << "reads its body and no further";
        EXPECT_EQ(e->header.layoutVersion, currentLayout) << "held, and written again, in the current layout";

        RecordingOutput out;
        e->WriteHeader(out);
        e->WriteBody(out);
        // The header takes 40 bytes. bodySize must describe the current layout by now, such as 128
        // for a loan that was read from 112 bytes.
        EXPECT_EQ(out.bytes.size(), 40u + static_cast<size_t>(e->header.bodySize));
        EXPECT_EQ(Bytes(out.bytes.begin() + 40, out.bytes.end()), c.current);
    }
}

// The fields are given values of their own and the body has only its completed byte set, so what
// is found afterwards was left alone by the read. This differs from the loan's fixed flag, which
// the read must set. Only status follows from the body.
TEST_F(OldLayoutTest, LayoutZeroEventKeepsTheFieldsItDidNotKnow) {
    TEvent e;
    e.project = 8;
    e.attachedFilesTextId = 9;
    e.flag = 1;
    e.task = 0;
    e.priority = 4;
    MemoryInput input(Block(56, {{48, {1}}}));
    ASSERT_TRUE(e.ReadBody(input.in(), 0));
    EXPECT_EQ(e.project, 8u);
    EXPECT_EQ(e.attachedFilesTextId, 9u);
    EXPECT_EQ(e.flag, 1);
    EXPECT_EQ(e.task, 0);
    EXPECT_EQ(e.priority, 4);
    EXPECT_EQ(e.status, kTaskCompleted);
}

TEST_F(OldLayoutTest, OldAccountIconNearTheLimitWrapsInsteadOfOverflowing) {
    TAccount a;
    MemoryInput input(Block(56, {{32, I32(INT32_MAX)}}));
    ASSERT_TRUE(a.ReadBody(input.in(), 0));
    // INT32_MAX + 601 does not fit in 32 bits and wraps round to INT32_MIN + 600. Signed overflow
    // is undefined in C++, so the sum must not be made as a plain int32_t addition.
    EXPECT_EQ(a.icon, INT32_MIN + 600);
}

// The layouts a kind reads, with their body sizes, and the first layout it does not know.
struct KnownLayouts {
    const char* name;
    Make make;
    // Body size by layout number; both the full set of known layouts and the cut lengths are taken
    // from here.
    std::map<int32_t, int32_t> sizes;
    int32_t newer;
};

// Holds makers and not entries, so each check starts with a fresh entry that no earlier read has
// touched.
const KnownLayouts kKnown[] = {
    {"currency", New<TCurrency>(), {{0, 32}}, 1},
    {"exchange rate", New<TExRate>(), {{0, 32}}, 1},
    {"account", New<TAccount>(), {{0, 56}, {1, 56}}, 2},
    {"account group", New<TAccGroup>(), {{0, 40}, {1, 40}}, 2},
    {"category", New<TCategory>(), {{0, 32}}, 1},
    {"user", New<TUser>(), {{0, 64}}, 1},
    {"sort order", New<TSortOrder>(), {{0, 24}}, 1},
    {"event", New<TEvent>(), {{0, 56}, {1, 72}}, 2},
    {"scheduled event", New<TScheduledEvent>(), {{0, 108}, {1, 112}}, 2},
    {"loan", New<TLoan>(), {{0, 112}, {1, 120}, {2, 128}}, 3},
};

class RefusedBodyTest : public KindsTest {};

TEST_F(RefusedBodyTest, UnknownLayoutIsRefusedWithoutReading) {
    for (const KnownLayouts& k : kKnown) {
        SCOPED_TRACE(k.name);
        // For the loan these are 3, 4 and -1. The negative one catches a check that only looks at
        // the upper limit.
        for (int32_t layout : {k.newer, k.newer + 1, -1}) {
            SCOPED_TRACE(layout);
            auto e = k.make();
            const Bytes before = BodyOf(*e);
            // 256 bytes are more than the largest known body, 128, so the refusal cannot come from
            // input running short.
            MemoryInput input(Bytes(256, 0x11));
            EXPECT_FALSE(e->ReadBody(input.in(), layout));
            EXPECT_EQ(input.position(), 0);
            EXPECT_EQ(BodyOf(*e), before);
        }
    }
}

TEST_F(RefusedBodyTest, CutBodyIsRefusedAndChangesNothing) {
    for (const KnownLayouts& k : kKnown) {
        SCOPED_TRACE(k.name);
        for (const auto& [layout, size] : k.sizes) {
            // Cuts inside the first block, at the block joints of the multi-block layouts, and one short.
            for (int32_t length : {0, 1, 32, 36, 40, 68, 72, size - 1}) {
                // A length that reaches the full size is no cut. For a 32-byte body this leaves 0,
                // 1 and 31. The joints 36 and 68 belong to the older scheduled event, 40 and 72 to
                // the current one.
                if (length >= size) continue;
                SCOPED_TRACE(::testing::Message() << "layout " << layout << ", " << length << " of " << size);
                auto e = k.make();
                const Bytes before = BodyOf(*e);
                MemoryInput input(Bytes(static_cast<size_t>(length), 0x11));
                EXPECT_FALSE(e->ReadBody(input.in(), layout));
                // Whole blocks before the cut may have been consumed, so the position need not be
                // 0 as it is for an unknown layout.
                EXPECT_LE(input.position(), length);
                // No field may be set until every block has been read: a scheduled event cut at 68
                // has its first two blocks complete and must still stay as it was.
                EXPECT_EQ(BodyOf(*e), before);
            }
        }
    }
}

} // namespace
