// Transactions, splits and scheduled transactions: defaults, older layouts, texts and tags in the
// store, quantity and price, and the copies between schedules and plain transactions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "FakeStore.h"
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
using testing::FakeStore;
using testing::Field;
using testing::Shifted;
using testing::Slice;

// Checks that transactions, splits and schedules survive being read, written, stored, released and
// copied. The layout tests build a body from listed fields, read it with an old or current layout
// number, check the members and then compare the bytes written back. The store tests run three
// kinds of entry through one loop, using a view that hides how each kind holds its texts. The copy
// tests start from a filled schedule and a target with an identity of its own, and check which
// parts a copy replaces and which it leaves alone.
class TransactionKinds : public testing::kinds::KindsTest {};

// Everything after the four references, from the source account to the tax, at its offsets in
// the 136-byte field block; the reserved fields carry values so that their handling shows.
const std::vector<Field> kFieldBlock = {
    {0, 8, 501},          {8, 8, 502},     {16, 8, 503},        {24, 8, 504},        {32, 8, 505},
    {40, 8, 506},         {48, 8, 507},    {56, 8, 508},        {64, 8, 509},        {72, 8, 510},
    {80, 4, 20001},       {84, 4, 0x7777}, {88, 8, Bits(-4.5)}, {96, 8, Bits(8.25)}, {104, 8, Bits(2.0)},
    {112, 1, 0},          {113, 1, 1},     {114, 2, 0x5555},    {116, 4, 0x6666},    {120, 8, Bits(3.5)},
    {128, 8, Bits(0.75)},
};
// Offsets within the field block, matching `reserved1` (4 bytes), `reserved2` (2 bytes) and
// `reserved3` (4 bytes).
const std::vector<size_t> kReservedOffsets = {84, 114, 116};

// Compares offsets relative to the block, so it has to run before `Shifted`; on shifted fields it
// would drop the wrong ones or none. A dropped field leaves zeros in the body that `BodyWith`
// builds, which is how an expected body states that the reserved bytes are written as zero.
std::vector<Field> WithoutReserved(const std::vector<Field>& block) {
    std::vector<Field> kept;
    for (const Field& f : block)
        if (std::find(kReservedOffsets.begin(), kReservedOffsets.end(), f.offset) == kReservedOffsets.end())
            kept.push_back(f);
    return kept;
}

// The field block as a body of the older layout holds it: the first 32 bytes, then family member,
// category and payee, then the rest.
std::vector<Field> Layout0Transaction(const std::vector<Field>& block) {
    // Family member stands before category here, while layout 1 has category first, so 12 and 11
    // are deliberately out of numeric order. These three references take 24 bytes, which pushes
    // the rest of the block back: the description id at block offset 32 lands at body offset 56.
    std::vector<Field> fields = {{32, 8, 12}, {40, 8, 11}, {48, 8, 13}};
    for (const Field& f : block)
        fields.push_back({f.offset < 32 ? f.offset : f.offset + 24, f.width, f.value});
    return fields;
}

// Leaves the reserved fields to the callers, because what becomes of them depends on the kind and
// layout read. Schedules are passed here too, as they are transactions themselves. Several
// expected values differ from the defaults of a new object, such as quantity 2.0 against 1.0 and
// uncleared against cleared, so a field that was skipped in reading shows up.
void ExpectFieldBlockRead(const TTransaction& t) {
    EXPECT_EQ(t.sourceAccount, 501u);
    EXPECT_EQ(t.targetAccount, 502u);
    EXPECT_EQ(t.splitId, 503u);
    EXPECT_EQ(t.loanId, 504u);
    EXPECT_EQ(t.descriptionId, 505u);
    EXPECT_EQ(t.commentId, 506u);
    EXPECT_EQ(t.customText1Id, 507u);
    EXPECT_EQ(t.customText2Id, 508u);
    EXPECT_EQ(t.secondCurrency, 509u);
    EXPECT_EQ(t.attachedFilesId, 510u);
    EXPECT_EQ(t.date, ADate{20001});
    EXPECT_EQ(t.amountOut, -4.5);
    EXPECT_EQ(t.amountIn, 8.25);
    EXPECT_EQ(t.quantity, 2.0);
    EXPECT_EQ(t.status, kTransactionUncleared);
    EXPECT_EQ(t.favourite, 1);
    EXPECT_EQ(t.secondAmount, 3.5);
    EXPECT_EQ(t.tax, 0.75);
}

TEST_F(TransactionKinds, NewObjectsHoldTheirDefaults) {
    const TTransaction t;
    EXPECT_EQ(t.date, ADate{kToday});
    EXPECT_EQ(t.status, kTransactionCleared);
    EXPECT_EQ(t.quantity, 1.0);
    EXPECT_EQ(t.category + t.familyMember + t.payee + t.project, 0u);
    EXPECT_EQ(t.sourceAccount + t.targetAccount + t.splitId + t.loanId + t.secondCurrency, 0u);
    EXPECT_EQ(t.amountOut + t.amountIn + t.secondAmount + t.tax, 0.0);
    EXPECT_TRUE(t.tags.empty());
    EXPECT_TRUE(t.description.empty() && t.attachedFiles.empty());
    EXPECT_EQ(t.netAmount + t.runningBalance, 0.0);
    EXPECT_EQ(t.isOccurrence + t.isVirtual + t.loanFlag, 0);
    EXPECT_EQ(t.scheduleId, 0u);

    const TSplit split;
    EXPECT_EQ(split.date, ADate{kToday});
    EXPECT_EQ(split.status, kTransactionCleared);
    EXPECT_TRUE(split.parts.empty());

    const TScheduledTransaction s;
    EXPECT_EQ(s.status, kTransactionCleared);
    EXPECT_EQ(s.quantity, 1.0);
    EXPECT_EQ(s.date, ADate{kToday});
    // A new schedule has no rule yet, but its dates already span 30 days from today.
    EXPECT_EQ(s.recurrence.kind, TRecurrence::kNotSet);
    EXPECT_EQ(s.recurrence.startDate, ADate{kToday});
    EXPECT_EQ(s.recurrence.endDate, ADate{kToday + 30});
}

TEST_F(TransactionKinds, Layout1ReservedFieldsReadAsZero) {
    std::vector<Field> fields = {{0, 8, 11}, {8, 8, 12}, {16, 8, 13}, {24, 8, 14}};
    for (const Field& f : Shifted(kFieldBlock, 32))
        fields.push_back(f);
    // 168 bytes are the four references (32) followed by the field block (136).
    ByteInput in(BodyWith(168, fields));
    TTransaction t;
    ASSERT_TRUE(t.ReadBody(in, 1));
    ExpectFieldBlockRead(t);
    // The body held 0x7777, 0x5555 and 0x6666 here. A plain transaction discards them on reading,
    // whereas a schedule read from its own layout 1 keeps them.
    EXPECT_EQ(t.reserved1, 0);
    EXPECT_EQ(t.reserved2, 0);
    EXPECT_EQ(t.reserved3, 0);

    // The references are not checked one by one in this test; a swapped or lost one would show in
    // this comparison of the whole body.
    std::vector<Field> expected = {{0, 8, 11}, {8, 8, 12}, {16, 8, 13}, {24, 8, 14}};
    for (const Field& f : Shifted(WithoutReserved(kFieldBlock), 32))
        expected.push_back(f);
    EXPECT_EQ(BodyOf(t), BodyWith(168, expected));
}

TEST_F(TransactionKinds, Layout0MovesTheReferencesAndIsWrittenInLayout1) {
    // 160 bytes are three references (24) and the field block (136); layout 0 has no place for a
    // project.
    ByteInput in(BodyWith(160, Layout0Transaction(kFieldBlock)));
    TTransaction t;
    ASSERT_TRUE(t.ReadBody(in, 0));
    // The reader must consume exactly the old length, since reading the 168 bytes of layout 1
    // would run past the end of this body.
    EXPECT_EQ(in.GetPosition(), 160);
    EXPECT_EQ(t.category, 11u);
    EXPECT_EQ(t.familyMember, 12u);
    EXPECT_EQ(t.payee, 13u);
    EXPECT_EQ(t.project, 0u);
    ExpectFieldBlockRead(t);
    EXPECT_EQ(t.reserved1 + t.reserved2 + t.reserved3, 0);

    // Category and family member change places on the way out, and the project's slot at offset 24
    // stays zero.
    std::vector<Field> expected = {{0, 8, 11}, {8, 8, 12}, {16, 8, 13}};
    for (const Field& f : Shifted(WithoutReserved(kFieldBlock), 32))
        expected.push_back(f);
    EXPECT_EQ(BodyOf(t), BodyWith(168, expected));
}

// The 36-byte recurrence of the older layouts: kind 3 from day 19000 without end, Tuesdays.
const std::vector<Field> kOldRecurrence = {{0, 1, 3}, {4, 4, 19000}, {8, 4, 19030}, {17, 1, 1}, {35, 1, 1}};

// Weekday 1 is the byte at offset 17 and month 11 the last byte, at offset 35, so the two flags
// check where both arrays lie. The old 36 bytes have no virtual flag, which must therefore come
// out as zero.
void ExpectOldRecurrence(const TRecurrence& r) {
    EXPECT_EQ(r.kind, TRecurrence::kWeekly);
    EXPECT_EQ(r.startDate, ADate{19000});
    EXPECT_EQ(r.endDate, ADate{19030});
    EXPECT_EQ(r.weekdays[0], 0);
    EXPECT_EQ(r.weekdays[1], 1);
    EXPECT_EQ(r.months[11], 1);
    EXPECT_EQ(r.isVirtual, 0);
}

TEST_F(TransactionKinds, ScheduledLayout1GainsTheVirtualFlagAndKeepsItsReservedFields) {
    std::vector<Field> fields = kOldRecurrence;
    for (const Field& f : std::vector<Field>{{36, 8, 11}, {44, 8, 12}, {52, 8, 13}, {60, 8, 14}})
        fields.push_back(f);
    for (const Field& f : Shifted(kFieldBlock, 68))
        fields.push_back(f);
    // 204 bytes are the recurrence (36), four references (32) and the field block (136), which is
    // why the block is shifted by 68.
    const auto old = BodyWith(204, fields);

    ByteInput in(old);
    TScheduledTransaction s;
    // Set beforehand so that the zero expected later proves that reading resets the flag, rather
    // than merely leaving a fresh object's value.
    s.recurrence.isVirtual = 1;
    ASSERT_TRUE(s.ReadBody(in, 1));
    ExpectOldRecurrence(s.recurrence);
    EXPECT_EQ(s.project, 14u);
    ExpectFieldBlockRead(s);
    EXPECT_EQ(s.reserved1, 0x7777);
    EXPECT_EQ(s.reserved2, 0x5555);
    EXPECT_EQ(s.reserved3, 0x6666);

    const auto written = BodyOf(s);
    ASSERT_EQ(written.size(), 208u);
    // The recurrence grows from 36 to 40 bytes: the old part stays as it was, four zero bytes
    // follow for the virtual flag, and everything after them moves up by four with the reserved
    // values intact.
    EXPECT_EQ(Slice(written, 0, 36), Slice(old, 0, 36));
    EXPECT_EQ(Slice(written, 36, 40), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(Slice(written, 40, 208), Slice(old, 36, 204));
}

TEST_F(TransactionKinds, ScheduledLayout0SpreadsAnOldTransactionBody) {
    std::vector<Field> fields = kOldRecurrence;
    for (const Field& f : Shifted(Layout0Transaction(kFieldBlock), 36))
        fields.push_back(f);
    // 196 bytes are the old recurrence (36) and a whole layout 0 transaction body (160), so each
    // offset of the latter is raised by 36.
    ByteInput in(BodyWith(196, fields));
    TScheduledTransaction s;
    ASSERT_TRUE(s.ReadBody(in, 0));
    EXPECT_EQ(in.GetPosition(), 196);
    ExpectOldRecurrence(s.recurrence);
    EXPECT_EQ(s.familyMember, 12u); // body offset 68
    EXPECT_EQ(s.category, 11u);     // 76
    EXPECT_EQ(s.payee, 13u);        // 84
    EXPECT_EQ(s.project, 0u);
    ExpectFieldBlockRead(s);
    EXPECT_EQ(s.reserved1 + s.reserved2 + s.reserved3, 0) << "layout 0 does not carry them over";

    std::vector<Field> expected = kOldRecurrence;
    for (const Field& f : std::vector<Field>{{40, 8, 11}, {48, 8, 12}, {56, 8, 13}})
        expected.push_back(f);
    // The block now starts at 72, after a recurrence of 40 bytes and references of 32.
    for (const Field& f : Shifted(WithoutReserved(kFieldBlock), 72))
        expected.push_back(f);
    EXPECT_EQ(BodyOf(s), BodyWith(208, expected));
}

// The transaction kinds that carry five texts, seen through one interface.
struct TextsCase {
    // `make` gives each case a fresh entry, and `tagged` tells whether tag links are expected in
    // the store.
    const char* name;
    std::function<std::unique_ptr<TBaseEntry>()> make;
    bool tagged;
};

// A text field of either kind: a transaction keeps its texts compact, a split in plain strings.
struct TextRef {
    // The constructors are left implicit so that `ViewOf` can list plain addresses of either type.
    // Exactly one of the two pointers is set, and `plain` being null selects the other. The text
    // belongs to the entry, which must outlive this reference.
    TextRef(TEntryText* text) : compact(text) {}
    TextRef(std::u16string* text) : plain(text) {}
    void Set(const std::u16string& text) const {
        if (plain)
            *plain = text;
        else
            *compact = text;
    }
    std::u16string Get() const { return plain ? *plain : compact->Str(); }

    TEntryText* compact = nullptr;
    std::u16string* plain = nullptr;
};

// `ids[i]` and `texts[i]` belong to the same text, with the comment at index 1 and the attached
// files at index 4. `tags` is null for a split, so callers test it before use. All pointers lead
// into the entry viewed.
struct TextsView {
    std::array<uint64_t*, 5> ids;
    std::array<TextRef, 5> texts;
    std::vector<uint64_t>* tags;
};

// The first cast also accepts a scheduled transaction, so only splits reach the second. That one
// casts to a reference and throws `std::bad_cast` for an entry of another kind.
TextsView ViewOf(TBaseEntry& e) {
    if (auto* t = dynamic_cast<TTransaction*>(&e))
        return {{&t->descriptionId, &t->commentId, &t->customText1Id, &t->customText2Id, &t->attachedFilesId},
                {&t->description, &t->comment, &t->customText1, &t->customText2, &t->attachedFiles},
                &t->tags};
    auto& s = dynamic_cast<TSplit&>(e);
    return {{&s.descriptionId, &s.commentId, &s.customText1Id, &s.customText2Id, &s.attachedFilesId},
            {&s.description, &s.comment, &s.customText1, &s.customText2, &s.attachedFiles},
            nullptr};
}

const TextsCase kTextKinds[] = {
    {"transaction", [] { return std::make_unique<TTransaction>(); }, true},
    {"scheduled transaction", [] { return std::make_unique<TScheduledTransaction>(); }, true},
    {"split", [] { return std::make_unique<TSplit>(); }, false},
};

// In the order of `TextsView`. The last one names two files but is stored and compared as a single
// text.
const std::u16string kTexts[5] = {u"Groceries", u"weekly", u"first", u"second", u"a.pdf;b.png"};

TEST_F(TransactionKinds, TextsAndTagsRoundTripThroughTheStore) {
    for (const TextsCase& c : kTextKinds) {
        SCOPED_TRACE(c.name);
        FakeStore store;
        store.existing = {5, 7};
        auto entry = c.make();
        // Tag links are filed under the id of their entry, so it needs one before its strings are
        // put.
        entry->header.id = 900;
        TextsView view = ViewOf(*entry);
        for (int i = 0; i < 5; ++i)
            view.texts[i].Set(kTexts[i]);
        *view.ids[1] = store.PutString(0, u"old comment"); // an existing text is updated in place
        const uint64_t commentId = *view.ids[1];
        // Tag 5 is given twice on purpose: the store must end up with two links, not three, and
        // the tags read back as 5 and 7.
        if (view.tags) *view.tags = {5, 7, 5};

        entry->PutStrings(store);
        entry->ClearStrings();
        // The id set beforehand survives both calls, and the text found under it below is the new
        // one, not "old comment".
        EXPECT_EQ(*view.ids[1], commentId);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NE(*view.ids[i], 0u);
            EXPECT_EQ(store.GetString(*view.ids[i]), kTexts[i]);
            EXPECT_TRUE(view.texts[i].Get().empty()) << "a stored object holds no texts";
        }
        if (view.tags) {
            EXPECT_TRUE(view.tags->empty());
        }
        EXPECT_EQ(store.children.size(), c.tagged ? 2u : 0u);

        // Cloned after the texts and tags were cleared, so whatever the copy shows next can only
        // have come from the store by way of the ids.
        auto copy = entry->Clone();
        copy->GetStrings(store);
        TextsView back = ViewOf(*copy);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(back.texts[i].Get(), kTexts[i]);
        if (back.tags) {
            EXPECT_EQ(*back.tags, (std::vector<uint64_t>{5, 7}));
        }
    }
}

TEST_F(TransactionKinds, ReleaseDeletesTextsWithMarkersAndOnlyItsOwnTagLinks) {
    for (const TextsCase& c : kTextKinds) {
        SCOPED_TRACE(c.name);
        FakeStore store;
        store.existing = {5};
        // A second entry with the same tag but another id, 901. Release that matched links by tag
        // alone would remove this one's link as well.
        TTransaction other;
        other.header.id = 901;
        other.tags = {5};
        other.PutStrings(store);
        const size_t otherTexts = store.texts.size();

        auto entry = c.make();
        entry->header.id = 900;
        TextsView view = ViewOf(*entry);
        for (int i = 0; i < 5; ++i)
            view.texts[i].Set(kTexts[i]);
        if (view.tags) *view.tags = {5};
        entry->PutStrings(store);
        // The ids are noted before the release, so the check does not depend on what it leaves in
        // the entry.
        std::set<uint64_t> ids;
        for (uint64_t* id : view.ids)
            ids.insert(*id);

        entry->Release(store);
        EXPECT_EQ(store.texts.size(), otherTexts);
        // The markers must match the five texts of this entry exactly, with none for those of the
        // other.
        EXPECT_EQ(store.markedTexts, ids);
        ASSERT_EQ(store.children.size(), 1u) << "the other entry's tag link stays";
        EXPECT_EQ(store.children.begin()->second->GetParentId(), 901u);
    }
}

TEST_F(TransactionKinds, QuantityAndPrice) {
    struct Case {
        const char* name;
        uint64_t source, target;
        double quantity, net;
        bool transfer;
        double expectedQuantity, price;
    };
    // The price is the net amount without its sign, divided by the quantity: -30 over 3 gives 10,
    // and 10 over 4 gives 2.5. With both accounts set the quantity counts as 1, so the 5 is
    // ignored and the price is 30. A quantity that is zero, negative or not a number is returned
    // as it stands, but the price is then 0.
    const Case cases[] = {
        {"expense", 1, 0, 3, -30, false, 3, 10},
        {"income", 0, 2, 4, 10, false, 4, 2.5},
        {"transfer ignores the quantity field", 1, 2, 5, -30, true, 1, 30},
        {"no quantity", 1, 0, 0, -30, false, 0, 0},
        {"negative quantity", 1, 0, -2, -30, false, -2, 0},
        {"quantity not a number", 1, 0, std::nan(""), -30, false, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTransaction t;
        t.sourceAccount = c.source;
        t.targetAccount = c.target;
        t.quantity = c.quantity;
        t.netAmount = c.net;
        EXPECT_EQ(t.IsTransfer(), c.transfer);
        // NaN compares unequal even to itself, so `EXPECT_EQ` could not pass here.
        if (std::isnan(c.expectedQuantity)) {
            EXPECT_TRUE(std::isnan(t.GetQuantity()));
        } else {
            EXPECT_EQ(t.GetQuantity(), c.expectedQuantity);
        }
        EXPECT_EQ(t.GetPrice(), c.price);
    }
}

// The values are chosen so that each side can be recognised after a copy: the schedule has its own
// id, stamp, access and rule, and the target has a different id and stamp and working values that
// are not the defaults.
class TransactionCopies : public TransactionKinds {
protected:
    void SetUp() override {
        TransactionKinds::SetUp();
        schedule.header.id = 4242;
        schedule.header.stamp = 17;
        // Read-only, hidden and owner, in that order.
        schedule.SetAccess(1, 1, 9);
        schedule.recurrence.isVirtual = 1;
        schedule.category = 11;
        schedule.project = 14;
        schedule.tags = {5, 7};
        schedule.sourceAccount = 21;
        schedule.amountOut = 40;
        schedule.secondCurrency = 33;
        schedule.descriptionId = 501;
        schedule.attachedFilesId = 505;
        schedule.description = u"Rent";
        schedule.attachedFiles = u"lease.pdf";
        target.header.id = 77;
        target.header.stamp = 3;
        target.isOccurrence = 1;
        target.netAmount = 2.5;
    }
    TScheduledTransaction schedule;
    TTransaction target;
};

TEST_F(TransactionCopies, CopyDataToGivesAPlainTransactionWithoutTextIds) {
    // Text ids are dropped by default because putting strings updates a text in place when its id
    // is set: a copy that kept id 501 would overwrite the schedule's own description when stored.
    // The texts themselves are still copied.
    TTransaction::CopyDataTo(schedule, target);
    EXPECT_EQ(target.header.id, 77u);
    EXPECT_EQ(target.header.stamp, 3u);
    EXPECT_EQ(target.header.typeCode, kTypeTransaction);
    EXPECT_EQ(target.category, 11u);
    EXPECT_EQ(target.project, 14u);
    EXPECT_EQ(target.tags, (std::vector<uint64_t>{5, 7}));
    EXPECT_EQ(target.sourceAccount, 21u);
    EXPECT_EQ(target.amountOut, 40);
    EXPECT_EQ(target.secondCurrency, 33u) << "it lies among the text ids but is none";
    EXPECT_EQ(target.description, u"Rent");
    EXPECT_EQ(target.attachedFiles, u"lease.pdf");
    EXPECT_EQ(target.descriptionId + target.commentId + target.customText1Id + target.customText2Id +
                  target.attachedFilesId,
              0u);
    // The schedule's own id becomes the link back to it, and the virtual flag comes from its
    // recurrence.
    EXPECT_EQ(target.scheduleId, 4242u);
    EXPECT_EQ(target.isVirtual, 1);
    EXPECT_EQ(target.header.readOnly, 1);
    EXPECT_EQ(target.header.hidden, 1);
    EXPECT_EQ(target.header.owner, 9u);
    EXPECT_EQ(target.isOccurrence, 1) << "working values stay";
    EXPECT_EQ(target.netAmount, 2.5);

    TTransaction kept;
    // With the third argument true, the copy refers to the same stored texts as the schedule.
    TTransaction::CopyDataTo(schedule, kept, true);
    EXPECT_EQ(kept.descriptionId, 501u);
    EXPECT_EQ(kept.attachedFilesId, 505u);
}

TEST_F(TransactionCopies, CopyDataFromKeepsTextIdsAndTheSchedulesOwnParts) {
    TTransaction edited;
    edited.header.id = 55;
    edited.SetAccess(0, 1, 4);
    edited.payee = 13;
    edited.tags = {8};
    edited.targetAccount = 22;
    edited.amountIn = 12;
    edited.descriptionId = 601;
    edited.description = u"Salary";
    const TRecurrence rule = schedule.recurrence;

    schedule.CopyDataFrom(edited);
    EXPECT_EQ(schedule.header.id, 4242u);
    EXPECT_EQ(schedule.header.typeCode, kTypeScheduledTransaction);
    EXPECT_EQ(schedule.payee, 13u);
    // The schedule had category 11 and source account 21. Both become 0, since the copy replaces
    // the fields with those of the edited transaction, empty ones included, instead of merging
    // them.
    EXPECT_EQ(schedule.category, 0u);
    EXPECT_EQ(schedule.tags, (std::vector<uint64_t>{8}));
    EXPECT_EQ(schedule.sourceAccount, 0u);
    EXPECT_EQ(schedule.targetAccount, 22u);
    EXPECT_EQ(schedule.descriptionId, 601u);
    EXPECT_EQ(schedule.description, u"Salary");
    // The rule was saved before the copy and must be unchanged byte for byte, as a plain
    // transaction has none to give.
    EXPECT_EQ(std::memcmp(&schedule.recurrence, &rule, sizeof rule), 0);
    // Access does follow the edited transaction: read-only goes from 1 to 0 and the owner from 9
    // to 4.
    EXPECT_EQ(schedule.header.readOnly, 0);
    EXPECT_EQ(schedule.header.hidden, 1);
    EXPECT_EQ(schedule.header.owner, 4u);
}

TEST_F(TransactionCopies, CopyOntoItselfKeepsTheTags) {
    // Source and target are one object, so emptying the target's tags before copying them would
    // lose them. The text ids are still dropped, as in any copy made with the default argument.
    TTransaction::CopyDataTo(schedule, schedule);
    EXPECT_EQ(schedule.tags, (std::vector<uint64_t>{5, 7}));
    EXPECT_EQ(schedule.description, u"Rent");
    EXPECT_EQ(schedule.descriptionId, 0u);
}

TEST(DeleteTransactionEntry, DeletesFromTheTransactionsTableWithAMarker) {
    // A local type with no base class is enough, because the function takes whatever store offers
    // a matching `DeleteEntry`. It succeeds for id 5 alone, which shows that the store's answer is
    // passed on.
    struct Store {
        bool DeleteEntry(uint8_t table, uint64_t id, bool mark) {
            calls.push_back({table, id, mark});
            return id == 5;
        }
        std::vector<std::tuple<uint8_t, uint64_t, bool>> calls;
    } store;
    EXPECT_TRUE(DeleteTransactionEntry(store, 5));
    EXPECT_FALSE(DeleteTransactionEntry(store, 6));
    // One call for each deletion, on table 1 and with the marker requested, even when the store
    // reports failure.
    EXPECT_EQ(store.calls, (std::vector<std::tuple<uint8_t, uint64_t, bool>>{{1, 5, true}, {1, 6, true}}));
}

} // namespace
} // namespace tavix
