// New objects of each kind, and every kind's current layout against golden bytes.
#include <gtest/gtest.h>

#include <functional>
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

// The constants a new entry of one kind must carry in its header, with the table it belongs to.
// The body size is what the golden bodies further down have to add up to.
struct KindRow {
    const char* name;
    Make make;
    int32_t typeCode;
    int32_t layoutVersion;
    int32_t bodySize;
    uint8_t table;
};

// A new kind needs a row here and a pair of golden cases, as neither list is derived from the
// other.
const KindRow kKindRows[] = {
    {"currency", New<TCurrency>(), 100, 0, 32, 0},
    {"account", New<TAccount>(), 101, 1, 56, 0},
    {"account group", New<TAccGroup>(), 102, 1, 40, 0},
    {"category", New<TCategory>(), 103, 0, 32, 0},
    {"exchange rate", New<TExRate>(), 104, 0, 32, 4},
    {"loan", New<TLoan>(), 107, 2, 128, 0},
    {"event", New<TEvent>(), 108, 1, 72, 2},
    {"user", New<TUser>(), 110, 0, 64, 0},
    {"sort order", New<TSortOrder>(), 111, 0, 24, 3},
    {"scheduled event", New<TScheduledEvent>(), 203, 1, 112, 0},
};

// Adds nothing to the shared fixture but a suite name. The tests expect dates at kToday without
// setting the day themselves, so today has to be fixed to it while they run.
class NewEntryTest : public KindsTest {};

TEST_F(NewEntryTest, HeaderCarriesTheConstantsOfItsKind) {
    for (const KindRow& row : kKindRows) {
        SCOPED_TRACE(row.name);
        const auto e = row.make();
        ExpectNewHeader(*e, row.typeCode, row.layoutVersion, row.bodySize, row.table);
        EXPECT_EQ(e->GetParentId(), 0u);

        // The copy is made through the base class, so its type code shows that the header came
        // along.
        const auto copy = e->Clone();
        EXPECT_EQ(copy->header.typeCode, row.typeCode) << "a copy keeps its kind";
    }
}

TEST_F(NewEntryTest, DefaultsOfTheInMemoryMembers) {
    // Objects that take their dates from today are built inside the test body, once the fixture is
    // set up. Built earlier, as globals, they would carry another day.
    const TAccount account;
    EXPECT_TRUE(account.name.empty() && account.comment.empty());
    EXPECT_EQ(account.position, 0u);
    EXPECT_TRUE(account.expanded);
    EXPECT_EQ(account.balance, 0.0);
    EXPECT_EQ(account.futureExpense, 0.0);

    const TEvent event;
    EXPECT_EQ(event.task, 1);
    EXPECT_EQ(event.status, kTaskInProgress);
    EXPECT_EQ(event.priority, 2);
    EXPECT_EQ(event.date, MakeDate(kToday));
    EXPECT_EQ(event.secondDate, MakeDate(kToday));
    EXPECT_TRUE(event.tags.empty());
    EXPECT_EQ(event.occurrence, 0);
    EXPECT_EQ(event.scheduleId, 0u);

    const TScheduledEvent scheduled;
    EXPECT_EQ(scheduled.recurrence.startDate, MakeDate(kToday));
    // The end is derived from the start: 30 days later, as for a loan's repayment date below.
    EXPECT_EQ(scheduled.recurrence.endDate, MakeDate(kToday + 30));

    const TLoan loan;
    EXPECT_EQ(loan.repaymentDate, MakeDate(kToday + 30));
    EXPECT_EQ(loan.remainder, 0.0);
}

// What one entry writes: the body, and the sizes of the writes it is made of.
struct GoldenCase {
    const char* name;
    Make make;
    std::vector<int32_t> writes;
    Bytes body;
};

// Lists each kind twice in a row, first new and then filled, an order the read-back test depends
// on. In Block each part is an offset with its bytes, and a member expected to be zero has no
// part. The parameter is the day that new objects take their dates from.
std::vector<GoldenCase> GoldenCases(int32_t today) {
    const Bytes allWeekdays(7, 1);
    const Bytes allMonths(12, 1);
    return {
        {"currency, new", New<TCurrency>(), {32}, Block(32, {{21, {2, 1}}})},
        {"currency",
         Filled<TCurrency>([](TCurrency& c) {
             // Each byte of the number differs, so a wrong byte order or a shifted offset shows in
             // the comparison.
             c.symbolTextId = 0x0102030405060708;
             c.nameTextId = 0x1112131415161718;
             // Reserved members are stored and read like the others, so they too get a value that
             // must appear in the body.
             c.reservedAt16 = 0x21222324;
             // Five single bytes start at offset 20: symbolAfter, decimals, shown, builtIn and
             // updateRate, giving 1, 3, 0, 1, 1. The values of decimals and shown differ from the
             // defaults 2 and 1.
             c.symbolAfter = 1;
             c.decimals = 3;
             c.shown = 0;
             c.builtIn = 1;
             c.updateRate = 1;
             // Given as UTF-16 but stored as three one-byte letters, at offsets 25 to 27.
             c.SetCode(u"EUR");
             c.reservedAt28 = 0x31323334;
         }),
         {32},
         Block(32, {{0, U64(0x0102030405060708)},
                    {8, U64(0x1112131415161718)},
                    {16, U32(0x21222324)},
                    {20, {1, 3, 0, 1, 1, 'E', 'U', 'R'}},
                    {28, U32(0x31323334)}})},
        {"exchange rate, new", New<TExRate>(), {32}, Block(32, {{16, F64(1.0)}})},
        {"exchange rate",
         Filled<TExRate>([](TExRate& r) {
             r.firstCurrencyId = 100001;
             r.secondCurrencyId = 100002;
             // 1.25 has an exact binary form, so its eight bytes can be compared without a
             // tolerance; the default is 1.0.
             r.rate = 1.25;
             r.date = MakeDate(19000);
             r.reservedAt28 = -5;
         }),
         {32},
         Block(32, {{0, U64(100001)}, {8, U64(100002)}, {16, F64(1.25)}, {24, I32(19000)}, {28, I32(-5)}})},
        {"account, new", New<TAccount>(), {56}, Block(56, {{52, {1}}})},
        {"account",
         Filled<TAccount>([](TAccount& a) {
             // Neighbouring ids get different numbers, so two members written in swapped order
             // would be noticed.
             a.nameTextId = 11;
             a.commentTextId = 12;
             a.currencyId = 13;
             a.groupId = 14;
             a.icon = 615;
             a.reservedAt36 = 9;
             a.initialBalance = -12.5;
             a.carriedDate = MakeDate(12345);
             // Shown defaults to 1 at byte 52. Cleared here, it is zero in the body and has no
             // part of its own below.
             a.shown = 0;
         }),
         {56},
         Block(56, {{0, U64s({11, 12, 13, 14})},
                    {32, I32(615)},
                    {36, I32(9)},
                    {40, F64(-12.5)},
                    {48, I32(12345)}})},
        {"account group, new", New<TAccGroup>(), {40}, Block(40, {})},
        {"account group",
         Filled<TAccGroup>([](TAccGroup& g) {
             // A group begins with a reserved 64-bit member, so its name is at offset 8 where an
             // account has it at 0.
             g.reservedAt0 = 0xA1A2A3A4A5A6A7A8;
             g.nameTextId = 21;
             g.commentTextId = 22;
             g.currencyId = 23;
             g.icon = 24;
             g.reservedAt36 = 25;
         }),
         {40},
         Block(40, {{0, U64s({0xA1A2A3A4A5A6A7A8, 21, 22, 23})}, {32, I32(24)}, {36, I32(25)}})},
        {"category, new", New<TCategory>(), {32}, Block(32, {})},
        {"category",
         Filled<TCategory>([](TCategory& c) {
             c.nameTextId = 31;
             c.commentTextId = 32;
             c.parentId = 4;
             c.icon = 7;
             // A negative value fills all four bytes with 0xFF, which a narrower write would miss.
             c.reservedAt28 = -1;
         }),
         {32},
         Block(32, {{0, U64s({31, 32, 4})}, {24, I32(7)}, {28, I32(-1)}})},
        {"user, new", New<TUser>(), {64}, Block(64, {{56, I32(today)}, {60, I32(today)}})},
        {"user",
         Filled<TUser>([](TUser& u) {
             u.nameTextId = 41;
             u.commentTextId = 42;
             u.passwordTextId = 43;
             u.passwordHintTextId = 44;
             // One byte at offset 32. The icon after it is aligned to 4 and starts at 36, with 33
             // to 35 left zero.
             u.flag = 1;
             u.icon = 3;
             u.defaultCurrencyId = 100001;
             u.lastAccountId = 45;
             // In a new user both dates are today and could be swapped unnoticed; two different
             // days tell them apart.
             u.periodStart = MakeDate(19000);
             u.periodEnd = MakeDate(19030);
         }),
         {64},
         Block(64, {{0, U64s({41, 42, 43, 44})},
                    {32, {1}},
                    {36, I32(3)},
                    {40, U64(100001)},
                    {48, U64(45)},
                    {56, I32(19000)},
                    {60, I32(19030)}})},
        {"sort order, new", New<TSortOrder>(), {24}, Block(24, {{20, {1}}})},
        {"sort order",
         Filled<TSortOrder>([](TSortOrder& s) {
             s.userId = 5;
             s.itemId = 6;
             s.position = 7;
             // Clears byte 20, the one byte that is set in a new sort order.
             s.expanded = 0;
         }),
         {24},
         Block(24, {{0, U64(5)}, {8, U64(6)}, {16, U32(7)}})},
        {"event, new",
         New<TEvent>(),
         {32, 40},
         Block(72, {{56, I32(today)}, {64, I32(today)}, {68, {1, 1, 2}}})},
        {"event",
         Filled<TEvent>([](TEvent& e) {
             // The first four members fill the 32 bytes of the first write; the three text ids,
             // the dates and the flags make up the second, of 40.
             e.category = 1;
             e.familyMember = 2;
             e.payee = 3;
             e.project = 4;
             e.titleTextId = 5;
             e.commentTextId = 6;
             e.attachedFilesTextId = 7;
             e.date = MakeDate(19001);
             e.flag = 1;
             e.secondDate = MakeDate(19002);
             // Task, status and priority are single bytes from offset 68: 0, 2, 4 here against 1,
             // 1, 2 in a new event.
             e.task = 0;
             e.status = kTaskCompleted;
             e.priority = 4;
         }),
         {32, 40},
         Block(72, {{0, U64s({1, 2, 3, 4, 5, 6, 7})},
                    {56, I32(19001)},
                    {60, {1}},
                    {64, I32(19002)},
                    {68, {0, 2, 4}}})},
        {"scheduled event, new",
         New<TScheduledEvent>(),
         {40, 32, 40},
         Block(112, {{4, I32(today)},
                     {8, I32(today + 30)},
                     {16, allWeekdays},
                     {24, allMonths},
                     {96, I32(today)},
                     {104, I32(today)},
                     {108, {1, 1, 2}}})},
        {"scheduled event",
         Filled<TScheduledEvent>([](TScheduledEvent& e) {
             // The rule is written before the event's own members and takes 40 bytes: its last
             // member is at 36, and padding fills the rest. Every event offset therefore moves up
             // by 40, the date from 56 to 96.
             e.recurrence.kind = TRecurrence::kWeekly;
             e.recurrence.startDate = MakeDate(19000);
             e.recurrence.endDate = MakeDate(19100);
             e.recurrence.hasEnd = 1;
             e.recurrence.number = 2;
             // The long part at offset 16 covers four members in a row: 7 weekdays, the parity, 12
             // months and the virtual flag, 21 bytes ending at 36. Only January is cleared among
             // the months, so its zero is the ninth byte.
             const uint8_t weekdays[7] = {1, 0, 1, 0, 1, 0, 0};
             std::copy(weekdays, weekdays + 7, e.recurrence.weekdays);
             e.recurrence.weekParity = 1;
             e.recurrence.months[0] = 0;
             e.recurrence.isVirtual = 1;
             // familyMember, payee and the comment keep their zero ids, which is why the expected
             // body has no parts at 48, 56 and 80.
             e.category = 1;
             e.project = 4;
             e.titleTextId = 5;
             e.attachedFilesTextId = 7;
             e.date = MakeDate(19001);
             e.secondDate = MakeDate(19002);
             // The failed status is stored as 0, so the bytes from 108 are 1, 0, 0, the first
             // being the default task flag.
             e.status = kTaskFailed;
             e.priority = 0;
         }),
         {40, 32, 40},
         Block(112, {{0, {3}},
                     {4, I32(19000)},
                     {8, I32(19100)},
                     {12, {1}},
                     {14, U16(2)},
                     {16, {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                     {40, U64(1)},
                     {64, U64(4)},
                     {72, U64(5)},
                     {88, U64(7)},
                     {96, I32(19001)},
                     {104, I32(19002)},
                     {108, {1, 0, 0}}})},
        {"loan, new",
         New<TLoan>(),
         {32, 96},
         Block(
             128,
             {{72, {1}}, {96, {1}}, {112, I32(12)}, {116, {1}}, {120, I32(today)}, {124, I32(today + 30)}})},
        {"loan",
         Filled<TLoan>([](TLoan& l) {
             // Nine 64-bit ids fill offsets 0 to 71, running across the border between the two
             // writes at 32.
             l.category = 1;
             l.familyMember = 2;
             l.payee = 3;
             l.project = 4;
             l.nameTextId = 5;
             l.commentTextId = 6;
             l.accountId = 7;
             l.currencyId = 8;
             l.payoutTransactionId = 9;
             // Borrowed, fixed and interestOnce are 1 in a new loan, at bytes 72, 96 and 116. All
             // three are cleared here, so a constructor default that wrongly survives a read is
             // noticed.
             l.borrowed = 0;
             l.amount = 1000.5;
             l.totalToPay = 1100.25;
             l.fixed = 0;
             l.interestRate = 3.5;
             l.period = 24;
             l.interestOnce = 0;
             // The byte right after interestOnce, at 117. Setting one and clearing the other tells
             // the two apart.
             l.fixedPayments = 1;
             l.date = MakeDate(19000);
             l.repaymentDate = MakeDate(19365);
         }),
         {32, 96},
         Block(128, {{0, U64s({1, 2, 3, 4, 5, 6, 7, 8, 9})},
                     {80, F64(1000.5)},
                     {88, F64(1100.25)},
                     {104, F64(3.5)},
                     {112, I32(24)},
                     {117, {1}},
                     {120, I32(19000)},
                     {124, I32(19365)}})},
    };
}

// Type code, layout version and body size come from the entry itself, because their values are
// checked against the table of kinds above. Both flags are 1, so this does not tell hidden from
// read-only; the tag header test does that with different values.
Bytes ExpectedHeader(const TBaseEntry& e) {
    return Concat({U64(0x0807060504030201),
                   U64(0x1817161514131211),
                   U64(0x2827262524232221),
                   I32(e.header.typeCode),
                   I32(e.header.layoutVersion),
                   I32(e.header.bodySize),
                   {1, 1, 0, 0}});
}

class GoldenBytesTest : public KindsTest {};

TEST_F(GoldenBytesTest, HeaderAndBodyMakeOneWholeRecord) {
    for (const GoldenCase& c : GoldenCases(kToday)) {
        SCOPED_TRACE(c.name);
        auto e = c.make();
        e->header.id = 0x0807060504030201;
        e->header.stamp = 0x1817161514131211;
        // The third argument is the owner, stored after the id and the stamp as the third 64-bit
        // number.
        e->SetAccess(1, 1, 0x2827262524232221);

        RecordingOutput out;
        e->WriteHeader(out);
        e->WriteBody(out);
        // Stops the test on a short record, since the slices at byte 40 below need that many bytes
        // to exist.
        ASSERT_EQ(out.bytes.size(), 40u + static_cast<size_t>(e->header.bodySize));
        // One more than the body's writes, for the header; it also makes sure that there is a
        // first element to look at.
        ASSERT_EQ(out.writes.size(), c.writes.size() + 1);
        EXPECT_EQ(out.writes[0], 40) << "the header is one write";
        EXPECT_EQ(std::vector<int32_t>(out.writes.begin() + 1, out.writes.end()), c.writes);
        EXPECT_EQ(Bytes(out.bytes.begin(), out.bytes.begin() + 40), ExpectedHeader(*e));
        EXPECT_EQ(Bytes(out.bytes.begin() + 40, out.bytes.end()), c.body);
    }
}

TEST_F(GoldenBytesTest, CurrentLayoutReadsBackIntoAnotherObject) {
    // The cases come in pairs of one kind, new and filled: each body is read into the other
    // object, so every stored field must come from the bytes read.
    const auto cases = GoldenCases(kToday);
    // An odd count would leave the last case without a partner and send the lookup past the end.
    ASSERT_EQ(cases.size() % 2, 0u);
    for (size_t i = 0; i < cases.size(); ++i) {
        const GoldenCase& source = cases[i];
        // Flipping the lowest bit gives the partner: 0 and 1 belong together, then 2 and 3.
        const GoldenCase& target = cases[i ^ 1];
        SCOPED_TRACE(source.name);
        auto e = target.make();
        // Eight extra bytes follow the body, so a read that goes too far finds data and shows up
        // in the position check instead of failing at the end of input.
        MemoryInput input(Concat({source.body, Bytes(8, 0xFF)}));
        ASSERT_TRUE(e->ReadBody(input.in(), e->header.layoutVersion));
        EXPECT_EQ(input.position(), e->header.bodySize) << "reads its body and no further";
        // Writing the object again compares all stored members at once; one that ReadBody left out
        // would still hold the partner's value.
        EXPECT_EQ(BodyOf(*e), source.body);
    }
}

} // namespace
