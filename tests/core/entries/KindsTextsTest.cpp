// Texts, tags and child entries of the kinds in the store; the currency code; copies of events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "Account.h"
#include "Category.h"
#include "Currency.h"
#include "Event.h"
#include "FakeStore.h"
#include "KindsSupport.h"
#include "Loan.h"
#include "User.h"

using namespace tavix;
using tavix::testing::FakeStore;
using tavix::testing::kinds::KindsTest;

namespace {

using TextRefs = std::vector<std::u16string*>;
using IdRefs = std::vector<uint64_t*>;

// A kind, and where its texts and their ids are, in the order the texts move.
struct TextCase {
    const char* name;
    std::function<std::unique_ptr<TBaseEntry>()> make;
    // Both functions return pointers into the entry they are given, valid while it lives. Equal
    // positions in the two lists belong together: the text at index 1 is stored under the id at
    // index 1.
    std::function<TextRefs(TBaseEntry&)> texts;
    std::function<IdRefs(TBaseEntry&)> ids;
};

// The kind has to be named at the call, since it cannot be deduced from the lambdas. The casts
// hold because the maker in the same row creates that very kind.
template <typename Kind>
TextCase Case(const char* name, std::function<TextRefs(Kind&)> texts, std::function<IdRefs(Kind&)> ids) {
    return {name, [] { return std::make_unique<Kind>(); },
            [texts](TBaseEntry& e) { return texts(static_cast<Kind&>(e)); },
            [ids](TBaseEntry& e) { return ids(static_cast<Kind&>(e)); }};
}

// For kinds that carry a name and a comment under these member names; a kind lacking one of them
// does not compile.
template <typename Kind> TextCase TreeCase(const char* name) {
    return Case<Kind>(
        name,
        [](Kind& e) {
            return TextRefs{&e.name, &e.comment};
        },
        [](Kind& e) {
            return IdRefs{&e.nameTextId, &e.commentTextId};
        });
}
template <typename Kind> TextCase EventCase(const char* name) {
    return Case<Kind>(
        name,
        [](Kind& e) {
            return TextRefs{&e.title, &e.comment, &e.attachedFiles};
        },
        [](Kind& e) {
            return IdRefs{&e.titleTextId, &e.commentTextId, &e.attachedFilesTextId};
        });
}
// With empty lists the loops over texts do nothing, but the checks on the store still run and
// require that the kind leaves no text there.
template <typename Kind> TextCase NoTextCase(const char* name) {
    return Case<Kind>(
        name, [](Kind&) { return TextRefs{}; }, [](Kind&) { return IdRefs{}; });
}

// The order within each list is part of the expectation, because the round trip test derives the
// text ids from it. Adding a text to a kind means adding it here at the place where PutStrings
// stores it.
std::vector<TextCase> TextCases() {
    return {
        Case<TCurrency>(
            "currency",
            [](TCurrency& c) {
                return TextRefs{&c.name, &c.symbol};
            },
            [](TCurrency& c) {
                return IdRefs{&c.nameTextId, &c.symbolTextId};
            }),
        NoTextCase<TExRate>("exchange rate"),
        TreeCase<TAccount>("account"),
        TreeCase<TAccGroup>("account group"),
        TreeCase<TCategory>("category"),
        Case<TUser>(
            "user",
            [](TUser& u) {
                return TextRefs{&u.name, &u.comment, &u.password, &u.passwordHint};
            },
            [](TUser& u) {
                return IdRefs{&u.nameTextId, &u.commentTextId, &u.passwordTextId, &u.passwordHintTextId};
            }),
        NoTextCase<TSortOrder>("sort order"),
        EventCase<TEvent>("event"),
        EventCase<TScheduledEvent>("scheduled event"),
        Case<TLoan>(
            "loan",
            [](TLoan& l) {
                return TextRefs{&l.name, &l.comment};
            },
            [](TLoan& l) {
                return IdRefs{&l.nameTextId, &l.commentTextId};
            }),
    };
}

constexpr uint64_t kOwnId = 500;
// Stands for another item, whose children must survive when the entry under test is released.
constexpr uint64_t kOtherId = 501;

// Index 0 gives "text A" and index 3 "text D", so texts that change places are noticed.
std::u16string TextNumber(size_t i) {
    return u"text " + std::u16string(1, static_cast<char16_t>(u'A' + i));
}

// The store's children, as (parent, type code) pairs.
std::multiset<std::pair<uint64_t, int32_t>> ChildrenOf(const FakeStore& store) {
    // Equal pairs must be counted: an entry with tags 5 and 7 has two links that both read as
    // (entry, kTypeTag), and a plain set would merge them.
    std::multiset<std::pair<uint64_t, int32_t>> out;
    for (const auto& [id, child] : store.children)
        out.insert({child->GetParentId(), child->header.typeCode});
    return out;
}

// Puts the child straight into the store's map, so a test can set up children without going
// through the entry's own saving.
void AddSortOrder(FakeStore& store, uint64_t item, uint64_t user) {
    auto order = std::make_unique<TSortOrder>();
    order->itemId = item;
    order->userId = user;
    order->header.id = store.nextId++;
    // The key can still be read here: std::move is only a cast, and the pointer is emptied in the
    // assignment, after both sides have been evaluated.
    store.children[order->header.id] = std::move(order);
}

void AddTagLink(FakeStore& store, uint64_t parent, uint64_t tag) {
    auto link = std::make_unique<TTag>(parent, tag);
    link->header.id = store.nextId++;
    store.children[link->header.id] = std::move(link);
}

class KindTextsTest : public KindsTest {};

TEST_F(KindTextsTest, TextsAndTagsRoundTripThroughTheStore) {
    for (const TextCase& c : TextCases()) {
        SCOPED_TRACE(c.name);
        FakeStore store;
        store.existing = {5, 7};
        auto e = c.make();
        // The id is given before PutStrings because the tag links are expected to name it as their
        // parent.
        e->header.id = kOwnId;
        // The pointers stay good through PutStrings and ClearStrings, which change the strings in
        // place in the same object.
        const TextRefs texts = c.texts(*e);
        for (size_t i = 0; i < texts.size(); ++i)
            *texts[i] = TextNumber(i);
        // Null for a kind without tags; for those the store must end up with no children at all.
        auto* tagged = dynamic_cast<TTaggedEntry*>(e.get());
        if (tagged) tagged->tags = {5, 7, 5};

        // Taken before saving, since new texts must get consecutive ids from here on. If it is 10,
        // the user's four texts get 10 to 13.
        const uint64_t firstId = store.nextId;
        e->PutStrings(store);
        const IdRefs ids = c.ids(*e);
        // Ends the test on unequal lists, because the loops below use one index for both.
        ASSERT_EQ(ids.size(), texts.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(*ids[i], firstId + i) << "texts move in their fixed order";
            EXPECT_EQ(store.GetString(*ids[i]), TextNumber(i));
        }
        EXPECT_EQ(store.texts.size(), texts.size());
        using Children = std::multiset<std::pair<uint64_t, int32_t>>;
        // Tags 5, 7, 5 give two links with the same pair of parent and type, hence the pair
        // written twice.
        const Children links = tagged ? Children{{kOwnId, kTypeTag}, {kOwnId, kTypeTag}} : Children{};
        EXPECT_EQ(ChildrenOf(store), links) << "a repeated tag yields one link";

        e->ClearStrings();
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(texts[i]->empty());
            EXPECT_EQ(*ids[i], firstId + i) << "text ids stay";
        }
        if (tagged) {
            EXPECT_TRUE(tagged->tags.empty());
        }

        // The copy is made from the cleared entry, so it carries the ids but no texts. Whatever
        // GetStrings puts into it must have come from the store.
        auto copy = e->Clone();
        copy->GetStrings(store);
        const TextRefs copyTexts = c.texts(*copy);
        for (size_t i = 0; i < copyTexts.size(); ++i)
            EXPECT_EQ(*copyTexts[i], TextNumber(i));
        if (tagged) {
            // The tags are compared as a vector: the repeat is gone and the order of first use is
            // kept.
            EXPECT_EQ(dynamic_cast<TTaggedEntry&>(*copy).tags, (std::vector<uint64_t>{5, 7}));
        }

        // Storing a changed copy again updates the same text records.
        if (!copyTexts.empty()) {
            *copyTexts[0] = u"changed";
            copy->PutStrings(store);
            EXPECT_EQ(*c.ids(*copy)[0], firstId);
            EXPECT_EQ(store.GetString(firstId), u"changed");
        }
    }
}

TEST_F(KindTextsTest, TreeItemsTakeTheCurrentUsersOrder) {
    for (const TextCase& c : TextCases()) {
        auto e = c.make();
        auto* item = dynamic_cast<TTreeItem*>(e.get());
        // Kinds that are not tree items have no position or expanded state to check.
        if (!item) continue;
        SCOPED_TRACE(c.name);
        FakeStore store;
        e->header.id = kOwnId;
        e->GetStrings(store);
        EXPECT_EQ(item->position, 0u) << "no order kept: the defaults stay";
        EXPECT_TRUE(item->expanded);

        // Both values differ from the defaults, 4 from 0 and false from true, so the second load
        // has to set each of them.
        store.sortOrders[kOwnId] = {4, false};
        e->GetStrings(store);
        EXPECT_EQ(item->position, 4u);
        EXPECT_FALSE(item->expanded);
    }
}

TEST_F(KindTextsTest, ReleaseDeletesTextsWithMarkersAndOnlyItsOwnChildren) {
    for (const TextCase& c : TextCases()) {
        SCOPED_TRACE(c.name);
        FakeStore store;
        // Stored under a new id and never attached to the entry, so it must be the one text left
        // after the release.
        const uint64_t foreignText = store.PutString(0, u"someone else's");
        auto e = c.make();
        e->header.id = kOwnId;
        const TextRefs texts = c.texts(*e);
        for (size_t i = 0; i < texts.size(); ++i)
            *texts[i] = TextNumber(i);
        e->PutStrings(store);

        // Children of both kinds for the entry and for another item, of two users.
        AddSortOrder(store, kOwnId, 0);
        // Orders of two users for the same item: a release that removed just one user's order
        // would leave a child behind.
        AddSortOrder(store, kOwnId, 9);
        AddSortOrder(store, kOtherId, 0);
        AddTagLink(store, kOwnId, 5);
        AddTagLink(store, kOtherId, 5);

        // Collected before the release, so the comparison does not depend on what Release does to
        // the id fields. For a kind without texts the set is empty and no marker may appear.
        std::set<uint64_t> ownTexts;
        for (uint64_t* id : c.ids(*e))
            ownTexts.insert(*id);
        auto* tagged = dynamic_cast<TTaggedEntry*>(e.get());
        if (tagged) tagged->tags = {7}; // Release must not write back what the object still holds

        e->Release(store);
        EXPECT_EQ(store.markedTexts, ownTexts);
        EXPECT_EQ(store.texts.size(), 1u);
        EXPECT_EQ(store.GetString(foreignText), u"someone else's");
        for (std::u16string* t : texts)
            EXPECT_TRUE(t->empty());

        // The other item's two children are expected in each case. The entry's own children are
        // added back where its kind does not own them, so a kind that is neither a tree item nor
        // tagged leaves all five in place.
        std::multiset<std::pair<uint64_t, int32_t>> expected = {{kOtherId, kTypeSortOrder},
                                                                {kOtherId, kTypeTag}};
        if (!dynamic_cast<TTreeItem*>(e.get())) {
            // Inserted twice because the orders of both users read as the same pair.
            expected.insert({kOwnId, kTypeSortOrder});
            expected.insert({kOwnId, kTypeSortOrder});
        }
        // An untagged kind must leave tag links alone even if they carry its id.
        if (!tagged) expected.insert({kOwnId, kTypeTag});
        EXPECT_EQ(ChildrenOf(store), expected);
    }
}

TEST(CurrencyCode, SetAndGet) {
    struct CodeCase {
        std::u16string given;
        std::array<uint8_t, 3> stored;
        std::u16string read;
    };
    // Short codes are filled up with zeros and long ones cut after three characters. U+0141 keeps
    // its low byte 0x41 and so reads back as the letter A.
    const CodeCase cases[] = {
        {u"EUR", {0x45, 0x55, 0x52}, u"EUR"},
        {u"US", {0x55, 0x53, 0x00}, u"US"},
        {u"ABCD", {'A', 'B', 'C'}, u"ABC"},
        {u"", {0, 0, 0}, u""},
        {u"\u0141\u00C9X", {0x41, 0xC9, 'X'}, u"A\u00C9X"}, // only the low 8 bits are kept
    };
    for (const CodeCase& c : cases) {
        TCurrency currency;
        // Non-zero bytes beforehand show that SetCode writes all three places: after "US" the
        // third must be 0 and not the old 9.
        currency.code = {9, 9, 9};
        currency.SetCode(c.given);
        EXPECT_EQ(currency.code, c.stored);
        EXPECT_EQ(currency.GetCode(), c.read);
    }
    TCurrency cut;
    // The letters behind the zero must not be read, so the result is empty and not "SD".
    cut.code = {0, 'S', 'D'};
    EXPECT_EQ(cut.GetCode(), u"") << "a zero first byte ends the code";
}

TEST(ParentIds, OnlyTheSortOrderNamesAStoreParent) {
    TCategory category;
    // This is the category's place in its tree. GetParentId must not report it, since it speaks of
    // the parent of a child record in the store.
    category.parentId = 3;
    EXPECT_EQ(category.GetParentId(), 0u);
    TSortOrder order;
    order.itemId = 77;
    EXPECT_EQ(order.GetParentId(), 77u);
}

class EventCopyTest : public KindsTest {
protected:
    void SetUp() override {
        // The base fixture fixes the day, and overriding SetUp without this call would leave the
        // tests on the real date.
        KindsTest::SetUp();
        // CopyDataTo must hand this id on as the scheduleId of the occurrence.
        schedule.header.id = 77;
        schedule.SetAccess(1, 1, 9);
        // Differs from the 0 of a new target, so a copy that wrongly took the recurrence along
        // would show.
        schedule.recurrence.isVirtual = 1;
        // Non-zero ids separate the two copies: CopyDataTo must reset them to 0 in the target,
        // CopyDataFrom must carry them over.
        schedule.titleTextId = 1;
        schedule.commentTextId = 2;
        schedule.attachedFilesTextId = 3;
        schedule.title = u"Dentist";
        schedule.comment = u"bring the card";
        schedule.attachedFiles = u"a.pdf;b.pdf";
        // The schedule is a member and is built before SetUp fixes the day, so its dates are given
        // here and do not depend on the day of the run.
        schedule.date = MakeDate(19000);
        schedule.secondDate = MakeDate(19001);
        schedule.flag = 1;
        schedule.task = 0;
        schedule.status = kTaskCompleted;
        schedule.priority = 4;
        schedule.category = 11;
        schedule.familyMember = 12;
        schedule.payee = 13;
        schedule.project = 14;
        schedule.tags = {5, 7};
    }

    // Compares what both copies must transfer, including the access marks and the owner. Text ids,
    // the header id, scheduleId and the recurrence are left out, because the copies treat them
    // differently or leave them alone; each test checks those itself.
    static void ExpectSameEventData(const TEvent& got, const TEvent& want) {
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.comment, want.comment);
        EXPECT_EQ(got.attachedFiles, want.attachedFiles);
        EXPECT_EQ(got.date, want.date);
        EXPECT_EQ(got.secondDate, want.secondDate);
        EXPECT_EQ(got.flag, want.flag);
        EXPECT_EQ(got.task, want.task);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.priority, want.priority);
        EXPECT_EQ(got.category, want.category);
        EXPECT_EQ(got.familyMember, want.familyMember);
        EXPECT_EQ(got.payee, want.payee);
        EXPECT_EQ(got.project, want.project);
        EXPECT_EQ(got.tags, want.tags);
        EXPECT_EQ(got.header.readOnly, want.header.readOnly);
        EXPECT_EQ(got.header.hidden, want.header.hidden);
        EXPECT_EQ(got.header.owner, want.header.owner);
    }

    TScheduledEvent schedule;
};

TEST_F(EventCopyTest, CopyDataToMakesAnOccurrenceWithNewTexts) {
    TEvent target;
    // This id and the occurrence below are set beforehand to show that the copy does not overwrite
    // them.
    target.header.id = 55;
    target.occurrence = 1;
    TEvent::CopyDataTo(schedule, target);

    ExpectSameEventData(target, schedule);
    // With id 0 a later PutStrings stores the text as a new record. Had the ids been copied,
    // saving the occurrence would change the texts of its schedule.
    EXPECT_EQ(target.titleTextId, 0u);
    EXPECT_EQ(target.commentTextId, 0u);
    EXPECT_EQ(target.attachedFilesTextId, 0u);
    EXPECT_EQ(target.scheduleId, 77u);
    EXPECT_EQ(target.isVirtual, 1);
    EXPECT_EQ(target.header.id, 55u) << "the header stays";
    // The source is a scheduled event, but the target keeps the type code of its own kind.
    EXPECT_EQ(target.header.typeCode, kTypeEvent);
    EXPECT_EQ(target.occurrence, 1);
}

TEST_F(EventCopyTest, CopyDataFromKeepsTextIdsHeaderRecurrenceAndWorkingValues) {
    TScheduledEvent target;
    target.header.id = 66;
    target.scheduleId = 3;
    target.recurrence.kind = TRecurrence::kMonthly;
    // Unlike CopyDataTo, this leaves the target pointing at the same text records as the source.
    target.CopyDataFrom(schedule);

    ExpectSameEventData(target, schedule);
    EXPECT_EQ(target.titleTextId, 1u);
    EXPECT_EQ(target.commentTextId, 2u);
    EXPECT_EQ(target.attachedFilesTextId, 3u);
    EXPECT_EQ(target.header.id, 66u);
    // The target's earlier value stays; it does not become 77, the id of the source.
    EXPECT_EQ(target.scheduleId, 3u);
    EXPECT_EQ(target.recurrence.kind, TRecurrence::kMonthly);
    EXPECT_EQ(target.recurrence.isVirtual, 0);
}

TEST_F(EventCopyTest, CopyOntoItselfKeepsTheData) {
    // Source and target are one object, so a copy that emptied the target before reading the
    // source would lose the title and tags. The other effects still apply: the text ids become 0
    // and scheduleId becomes the object's own id.
    TEvent::CopyDataTo(schedule, schedule);
    EXPECT_EQ(schedule.tags, (std::vector<uint64_t>{5, 7}));
    EXPECT_EQ(schedule.title, u"Dentist");
    EXPECT_EQ(schedule.titleTextId, 0u);
    EXPECT_EQ(schedule.scheduleId, 77u);
}

} // namespace
