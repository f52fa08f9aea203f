// The record form of the transaction, split, schedule, budget and budget filter kinds: header,
// golden body bytes in the current layout, and what the readers accept of each layout.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Budget.h"
#include "KindsSupport.h"
#include "RecordBytes.h"
#include "ScheduledTransaction.h"
#include "Transaction.h"

namespace tavix {
namespace {

using testing::Bits;
using testing::BodyOf;
using testing::BodyWith;
using testing::ByteInput;
using testing::Field;
using testing::RecordingOutput;
using testing::Shifted;

// Ids with a high byte set, so that a field written narrower than 64 bits shows.
constexpr uint64_t Id(uint64_t n) {
    // Small numbers leave the top byte at 0xA1 and show up in the lowest one: Id(3) is
    // 0xA100000000000003. Two id fields swapped by a writer therefore give different bytes.
    return 0xA100000000000000ull + n;
}

// The values here and the list kTransactionFields describe the same object, so a change to one
// needs the same change in the other. The scheduled transaction is filled through this function
// too.
void FillTransaction(TTransaction& t) {
    t.category = Id(1);
    t.familyMember = Id(2);
    t.payee = Id(3);
    t.project = Id(4);
    t.sourceAccount = Id(5);
    t.targetAccount = Id(6);
    t.splitId = Id(7);
    t.loanId = Id(8);
    t.descriptionId = Id(9);
    t.commentId = Id(10);
    t.customText1Id = Id(11);
    t.customText2Id = Id(12);
    t.secondCurrency = Id(13);
    t.attachedFilesId = Id(14);
    t.date = ADate{20000};
    t.amountOut = 12.25;
    t.amountIn = 30.5;
    t.quantity = 3.0;
    // Reconciled is expected as the single byte 2 at offset 144, with the favourite mark right
    // behind it at 145.
    t.status = kTransactionReconciled;
    t.favourite = 1;
    t.secondAmount = 99.75;
    t.tax = 1.5;
}

// The fields FillTransaction gives, at their layout-1 body offsets.
const std::vector<Field> kTransactionFields = {
    {0, 8, Id(1)},         {8, 8, Id(2)},        {16, 8, Id(3)},      {24, 8, Id(4)},   {32, 8, Id(5)},
    {40, 8, Id(6)},        {48, 8, Id(7)},       {56, 8, Id(8)},      {64, 8, Id(9)},   {72, 8, Id(10)},
    {80, 8, Id(11)},       {88, 8, Id(12)},      {96, 8, Id(13)},     {104, 8, Id(14)}, {112, 4, 20000},
    {120, 8, Bits(12.25)}, {128, 8, Bits(30.5)}, {136, 8, Bits(3.0)}, {144, 1, 2},      {145, 1, 1},
    {152, 8, Bits(99.75)}, {160, 8, Bits(1.5)},
};

// Works on the recurrence alone; the expected bytes are in kRecurrenceFields, with offsets counted
// from the start of the recurrence block.
void FillRecurrence(TRecurrence& r) {
    r.kind = TRecurrence::kMonthly;
    r.startDate = ADate{20010};
    r.endDate = ADate{20400};
    r.hasEnd = 1;
    // The last day of the month is kept as 32, one past the largest real day number, in two bytes
    // at offset 14.
    r.number = TRecurrence::kLastDayOfMonth;
    // Monday-style slots 0, 2 and 4 are set, which gives the ones at offsets 16, 18 and 20. The
    // gaps between them show a shifted or reversed array.
    const uint8_t weekdays[7] = {1, 0, 1, 0, 1, 0, 0};
    std::copy(std::begin(weekdays), std::end(weekdays), r.weekdays);
    r.weekParity = 2;
    // Clears whatever the constructor left, so that the two months set next are the only ones in
    // the expected bytes.
    std::fill(std::begin(r.months), std::end(r.months), 0);
    // The months start at offset 24, so index 1 lands at 25 and index 11, the last one, at 35.
    r.months[1] = r.months[11] = 1;
    r.isVirtual = 1;
}

// Offsets not listed, such as 1 to 3 after the kind and 13 after the end mark, must come out as
// zero, because the bodies are compared whole.
const std::vector<Field> kRecurrenceFields = {
    {0, 1, 4},  {4, 4, 20010}, {8, 4, 20400}, {12, 1, 1}, {14, 2, 32}, {16, 1, 1},
    {18, 1, 1}, {20, 1, 1},    {23, 1, 2},    {25, 1, 1}, {35, 1, 1},  {36, 1, 1},
};

// A scheduled transaction's body is the 40-byte recurrence followed by a complete transaction
// body. The outgoing amount at 120 thus moves to 160, and the whole takes 40 + 168 = 208 bytes.
std::vector<Field> ScheduledFields() {
    std::vector<Field> fields = kRecurrenceFields;
    for (const Field& f : Shifted(kTransactionFields, 40))
        fields.push_back(f);
    return fields;
}

// One row holds what the tests expect of a kind in its current layout. A new layout means changing
// the version, the size, the write sizes and the fields together.
struct KindCase {
    const char* name;
    // A maker rather than an object, so that each test starts from a new entry and nothing carries
    // over between tests.
    std::function<std::unique_ptr<TBaseEntry>()> fresh;
    std::function<void(TBaseEntry&)> fill;
    int32_t typeCode;
    int32_t layoutVersion;
    int32_t bodySize;
    uint8_t table;
    // The sizes of the separate writes that make up the body, in order. They add up to bodySize:
    // 40 + 32 + 136 = 208 for the scheduled transaction.
    std::vector<int32_t> bodyWrites;
    std::vector<Field> body; // every non-zero byte of the filled body
};

// Gives each kind a plain function that fits the table's maker type; the kind must be
// constructible without arguments.
template <typename T> std::unique_ptr<TBaseEntry> Make() {
    return std::make_unique<T>();
}

const std::vector<KindCase>& Kinds() {
    // Built at the first call, from a running test, when the field lists at namespace level are
    // already initialised.
    static const std::vector<KindCase> cases = {
        {"transaction",
         Make<TTransaction>,
         [](TBaseEntry& e) { FillTransaction(dynamic_cast<TTransaction&>(e)); },
         200,
         1,
         168,
         kTableTransactions,
         {32, 136},
         kTransactionFields},
        {"scheduled transaction",
         Make<TScheduledTransaction>,
         [](TBaseEntry& e) {
             // A cast to a reference throws if the maker and the filler of a row name different
             // kinds, so a mixed-up row fails at once.
             auto& s = dynamic_cast<TScheduledTransaction&>(e);
             FillTransaction(s);
             FillRecurrence(s.recurrence);
         },
         201,
         2,
         208,
         kTableGeneral,
         {40, 32, 136},
         ScheduledFields()},
        {"split",
         Make<TSplit>,
         [](TBaseEntry& e) {
             auto& s = dynamic_cast<TSplit&>(e);
             // The date takes four bytes and the account starts at 8, so bytes 4 to 7 are a gap
             // that must be zero.
             s.date = ADate{20000};
             s.account = Id(20);
             s.descriptionId = Id(21);
             s.commentId = Id(22);
             s.customText1Id = Id(23);
             s.customText2Id = Id(24);
             s.favourite = 1;
             s.attachedFilesId = Id(25);
             s.status = kTransactionReconciled;
         },
         202,
         0,
         72,
         kTableGeneral,
         {72},
         {{0, 4, 20000},
          {8, 8, Id(20)},
          {16, 8, Id(21)},
          {24, 8, Id(22)},
          {32, 8, Id(23)},
          {40, 8, Id(24)},
          {48, 1, 1},
          {56, 8, Id(25)},
          {64, 1, 2}}},
        {"budget",
         Make<TBudget>,
         [](TBaseEntry& e) {
             // Seven flags are set to 1 below, yet the expected body has eight single bytes of 1.
             // The eighth comes from a value not assigned here, so a changed default in a new
             // budget can break the golden bytes.
             auto& b = dynamic_cast<TBudget&>(e);
             b.category = Id(1);
             b.familyMember = Id(2);
             b.payee = Id(3);
             b.project = Id(4);
             b.nameId = Id(30);
             b.commentId = Id(31);
             b.currencyId = Id(32);
             b.amount = 250.5;
             b.interval = kBudgetIntervalMonth;
             b.hasStartDate = 1;
             b.startDate = ADate{19800};
             b.hasEndDate = 1;
             b.endDate = ADate{20200};
             b.accumulate = 1;
             b.historyDepth = 7;
             b.countsIncome = 1;
             // A zero has no entry in the expected fields, so a writer that stored 1 for this flag
             // would fail the comparison.
             b.countsExpenses = 0;
             b.includeTransfers = 1;
             b.includeUncleared = 1;
             b.excludeCustom = 1;
         },
         105,
         1,
         104,
         kTableGeneral,
         {32, 72},
         {{0, 8, Id(1)},   {8, 8, Id(2)},   {16, 8, Id(3)},       {24, 8, Id(4)}, {32, 8, Id(30)},
          {40, 8, Id(31)}, {48, 8, Id(32)}, {56, 8, Bits(250.5)}, {64, 4, 3},     {68, 1, 1},
          {69, 1, 1},      {72, 4, 19800},  {76, 1, 1},           {80, 4, 20200}, {84, 1, 1},
          {88, 4, 7},      {92, 1, 1},      {94, 1, 1},           {96, 1, 1},     {99, 1, 1}}},
        {"budget filter",
         Make<TBudgetFilter>,
         [](TBaseEntry& e) {
             auto& f = dynamic_cast<TBudgetFilter&>(e);
             // This id is what GetParentId must return for the filter, as the parent test checks.
             f.budgetId = Id(40);
             f.refId = Id(41);
             f.exclude = 1;
             f.kind = kBudgetFilterProject;
         },
         106,
         0,
         24,
         kTableChildren,
         {24},
         {{0, 8, Id(40)}, {8, 8, Id(41)}, {16, 1, 1}, {17, 1, 5}}},
    };
    return cases;
}

TEST(KindRecords, NewObjectHasEmptyHeaderAndTheKindsConstants) {
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE(c.name);
        const auto entry = c.fresh();
        testing::kinds::ExpectNewHeader(*entry, c.typeCode, c.layoutVersion, c.bodySize, c.table);
        // The size stated in the header and the number of bytes really written must agree, even
        // for an entry with nothing filled in.
        EXPECT_EQ(BodyOf(*entry).size(), static_cast<size_t>(c.bodySize));
    }
}

TEST(KindRecords, HeaderAndBodyAreTheGoldenBytes) {
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE(c.name);
        auto entry = c.fresh();
        c.fill(*entry);
        // Each byte of these three values is different, so a wrong byte order or a swap of id,
        // stamp and owner shows.
        entry->header.id = 0x0102030405060708ull;
        entry->header.stamp = 0x1112131415161718ull;
        entry->header.owner = 0x2122232425262728ull;
        // The owner passed is the one just set, so bytes 16 to 23 are expected to keep it while
        // the two access marks appear at 36 and 37.
        entry->SetAccess(1, 1, entry->header.owner);

        RecordingOutput out;
        entry->WriteHeader(out);
        entry->WriteBody(out);

        // The boundaries of the writes are fixed as well as the bytes: a transaction must give 40,
        // 32, 136. Joining the two body writes would fail here although the record stays the same.
        std::vector<int32_t> writes = {40};
        writes.insert(writes.end(), c.bodyWrites.begin(), c.bodyWrites.end());
        EXPECT_EQ(out.writes, writes);
        // Stops this test on a wrong length, because the slices below take the record apart at
        // byte 40.
        ASSERT_EQ(out.bytes.size(), 40u + static_cast<size_t>(c.bodySize));
        const auto header = BodyWith(40, {{0, 8, 0x0102030405060708ull},
                                          {8, 8, 0x1112131415161718ull},
                                          {16, 8, 0x2122232425262728ull},
                                          {24, 4, static_cast<uint64_t>(c.typeCode)},
                                          {28, 4, static_cast<uint64_t>(c.layoutVersion)},
                                          {32, 4, static_cast<uint64_t>(c.bodySize)},
                                          {36, 1, 1},
                                          {37, 1, 1}});
        EXPECT_EQ(testing::Slice(out.bytes, 0, 40), header);
        EXPECT_EQ(testing::Slice(out.bytes, 40, out.bytes.size()),
                  BodyWith(static_cast<size_t>(c.bodySize), c.body));
    }
}

TEST(KindRecords, CurrentLayoutReadsBackToTheSameBytesAndStopsAtTheBodyEnd) {
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE(c.name);
        // The input is built from the field list and not by the writer, so a mistake made alike in
        // reading and writing is still found.
        const auto body = BodyWith(static_cast<size_t>(c.bodySize), c.body);
        auto withNextRecord = body;
        // Bytes of a following record: a reader that takes too much moves past bodySize instead of
        // failing at the end of the input.
        withNextRecord.insert(withNextRecord.end(), 16, 0xEE);

        ByteInput in(withNextRecord);
        auto entry = c.fresh();
        ASSERT_TRUE(entry->ReadBody(in, c.layoutVersion));
        EXPECT_EQ(in.GetPosition(), c.bodySize);
        EXPECT_EQ(BodyOf(*entry), body);
        EXPECT_EQ(entry->header.id, 0u) << "reading a body leaves the header alone";
    }
}

TEST(KindRecords, ShortBodyOrNewerLayoutIsRefused) {
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE(c.name);
        const auto body = BodyWith(static_cast<size_t>(c.bodySize), c.body);

        // The missing byte need not belong to a field. The split's last field is at 64 and byte 71
        // is filler, yet a body of 71 bytes must be refused.
        ByteInput shortIn(testing::Slice(body, 0, body.size() - 1));
        EXPECT_FALSE(c.fresh()->ReadBody(shortIn, c.layoutVersion));

        ByteInput newerIn(body);
        EXPECT_FALSE(c.fresh()->ReadBody(newerIn, c.layoutVersion + 1));
        EXPECT_EQ(newerIn.GetPosition(), 0) << "nothing is read of an unknown layout";

        // The body is complete here, so the refusal can only come from the negative version.
        ByteInput negativeIn(body);
        EXPECT_FALSE(c.fresh()->ReadBody(negativeIn, -1));
    }
}

// Every layout a kind reads takes exactly its own size, and one byte less is refused.
TEST(KindRecords, EveryKnownLayoutTakesExactlyItsSize) {
    struct LayoutCase {
        const char* name;
        std::function<std::unique_ptr<TBaseEntry>()> fresh;
        int32_t version;
        size_t size;
    };
    // The sizes step alike: transaction layout 0 is 8 bytes shorter than 1, and so is scheduled 0
    // than scheduled 1 (196 and 204). Scheduled 2 adds 4 more, giving 208.
    const LayoutCase cases[] = {
        {"transaction 1", Make<TTransaction>, 1, 168},
        {"transaction 0", Make<TTransaction>, 0, 160},
        {"scheduled 2", Make<TScheduledTransaction>, 2, 208},
        {"scheduled 1", Make<TScheduledTransaction>, 1, 204},
        {"scheduled 0", Make<TScheduledTransaction>, 0, 196},
        {"split 0", Make<TSplit>, 0, 72},
        {"budget 1", Make<TBudget>, 1, 104},
        {"budget 0", Make<TBudget>, 0, 96},
        {"budget filter 0", Make<TBudgetFilter>, 0, 24},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The content is arbitrary, since this test is about length: fields full of 0x01 bytes
        // must still be accepted.
        std::vector<uint8_t> bytes(c.size, 0x01);
        bytes.insert(bytes.end(), 16, 0xEE);
        ByteInput in(bytes);
        EXPECT_TRUE(c.fresh()->ReadBody(in, c.version));
        EXPECT_EQ(in.GetPosition(), static_cast<int64_t>(c.size));

        // For a size of 168 the cuts are 0, 84 and 167 bytes. The middle one ends the input after
        // a reader that works in pieces may already have taken some.
        for (size_t cut : {size_t{0}, c.size / 2, c.size - 1}) {
            ByteInput shortIn(std::vector<uint8_t>(cut, 0x01));
            EXPECT_FALSE(c.fresh()->ReadBody(shortIn, c.version)) << cut << " bytes";
        }
    }
}

TEST(KindRecords, OnlyTheBudgetFilterHasAParent) {
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE(c.name);
        auto entry = c.fresh();
        c.fill(*entry);
        // The other kinds hold filled ids too, such as category or account, but those are
        // references and must not be reported as a parent.
        EXPECT_EQ(entry->GetParentId(), c.typeCode == kTypeBudgetFilter ? Id(40) : 0u);
    }
}

TEST(KindRecords, CloneIsADeepCopyOfTheSameKind) {
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE(c.name);
        auto entry = c.fresh();
        c.fill(*entry);
        // A new entry has id 0, so a value is needed to show that the copy takes over the header
        // and not just the body.
        entry->header.id = 77;
        const auto copy = entry->Clone();
        EXPECT_EQ(copy->header.typeCode, c.typeCode);
        EXPECT_EQ(copy->header.id, 77u);
        EXPECT_EQ(BodyOf(*copy), BodyOf(*entry));
    }
}

} // namespace
} // namespace tavix
