// What one bulk action and one drop do to an event, and when a changed copy is worth storing.

#include "EventChanges.h"
#include "UnitFrameActions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tavix;
using namespace VTUtils;

// References, tags, title and comment start filled, so an action that clears one of them shows up
// as a change. Each call builds an equal event, which lets the tests take a fresh Sample() as the
// state before the action.
TEvent Sample() {
    TEvent event;
    event.title = u"Dentist";
    event.comment = u"bring the card";
    event.category = 11;
    event.familyMember = 12;
    event.payee = 13;
    event.project = 14;
    event.tags = {21, 22};
    event.priority = 2;
    event.status = kTaskInProgress;
    event.date = ADate{19889};
    // Neither flag is set and user 7 is the owner. The access rows and the owner test below rely
    // on these three values.
    event.SetAccess(0, 0, 7);
    return event;
}

TEST(EventActions, EachCodeChangesItsOneField) {
    // A row fills just the value its code reads. With {} that value is the default, which for tags
    // and the title means clearing them rather than leaving them alone.
    const struct {
        const char* name;
        int code;
        listrules::TActionValues values;
        std::function<bool(const TEvent&)> check;
    } cases[] = {
        {"category",
         TFrameActions::kCategory,
         {.category = 31},
         [](const TEvent& e) { return e.category == 31; }},
        {"family member",
         TFrameActions::kFamilyMember,
         {.familyMember = 32},
         [](const TEvent& e) { return e.familyMember == 32; }},
        {"payee", TFrameActions::kPayee, {.payee = 33}, [](const TEvent& e) { return e.payee == 33; }},
        {"project",
         TFrameActions::kProject,
         {.project = 34},
         [](const TEvent& e) { return e.project == 34; }},
        {"no category",
         TFrameActions::kCategory,
         {.category = 0},
         [](const TEvent& e) { return e.category == 0; }},
        {"tags appended once",
         TFrameActions::kTags,
         {.tags = {22, 23}},
         [](const TEvent& e) {
             // Tag 22 is on the event already and must not come twice: {21, 22} with {22, 23}
             // gives {21, 22, 23}.
             return e.tags == std::vector<std::uint64_t>{21, 22, 23};
         }},
        {"no tags empties the list",
         TFrameActions::kTags,
         {},
         [](const TEvent& e) { return e.tags.empty(); }},
        {"title",
         TFrameActions::kRenameDescription,
         {.text = u"Doctor"},
         [](const TEvent& e) { return e.title == u"Doctor"; }},
        {"empty title",
         TFrameActions::kRenameDescription,
         {},
         [](const TEvent& e) { return e.title.empty(); }},
        {"comment",
         TFrameActions::kRenameComment,
         {.text = u"x"},
         [](const TEvent& e) { return e.comment == u"x"; }},
        {"read only keeps the rest",
         TFrameActions::kReadOnly,
         {.readOnly = true},
         [](const TEvent& e) {
             // Setting one of the three access values must leave the other two as Sample() made
             // them, so all three are compared.
             return e.header.readOnly == 1 && e.header.hidden == 0 && e.header.owner == 7;
         }},
        {"hidden keeps the rest",
         TFrameActions::kHidden,
         {.hidden = true},
         [](const TEvent& e) {
             return e.header.hidden == 1 && e.header.readOnly == 0 && e.header.owner == 7;
         }},
        {"owner by the administrator",
         TFrameActions::kOwner,
         {.owner = 9},
         [](const TEvent& e) { return e.header.owner == 9; }},
        {"priority",
         TFrameActions::kPriority,
         {.priority = 4},
         [](const TEvent& e) { return e.priority == 4; }},
        {"status",
         TFrameActions::kEventStatus,
         {.eventStatus = kTaskCompleted},
         [](const TEvent& e) { return e.status == kTaskCompleted; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEvent event = Sample();
        ApplyEventAction(c.code, c.values, event, 0);
        EXPECT_TRUE(c.check(event));
        // The action works on the event in place, so the earlier state has to come from a new
        // Sample(). This also proves that EventChanged looks at the field in question; if it
        // missed one, that bulk change would not count as worth storing.
        EXPECT_TRUE(EventChanged(Sample(), event, 0));
    }
    // Codes the list does not offer, or does not know, change nothing.
    for (int code : std::vector<int>{0, TFrameActions::kFavourite, TFrameActions::kTransactionStatus,
                                     TFrameActions::kRenameCustom1, TFrameActions::kRenameCustom2, 17}) {
        SCOPED_TRACE(code);
        TEvent event = Sample();
        // Several values are filled on purpose: a code mistaken for category, title or read only
        // would then alter the event and be noticed.
        const listrules::TActionValues values{
            .category = 5, .text = u"x", .readOnly = true, .favourite = true, .transactionStatus = 1};
        ApplyEventAction(code, values, event, 0);
        EXPECT_FALSE(EventChanged(Sample(), event, 0));
    }
}

TEST(EventActions, OnlyTheAdministratorChangesOwnersAndUsersTheFlagsOfTheirOwn) {
    TEvent event = Sample();
    // The last argument is the acting user. User 7 owns the event, yet cannot hand it to 9; the
    // owner row above does the same kind of change as user 0 and succeeds.
    ApplyEventAction(TFrameActions::kOwner, {.owner = 9}, event, 7);
    EXPECT_EQ(event.header.owner, 7u);
    // The store keeps another user's flags: such a change is not worth a write.
    TEvent others = Sample();
    // ApplyEventAction sets the flag on the copy even for user 8. The distinction is made in
    // EventChanged: the same copy counts as unchanged for 8, but as changed for the owner 7 and
    // for user 0.
    ApplyEventAction(TFrameActions::kReadOnly, {.readOnly = true}, others, 8);
    EXPECT_FALSE(EventChanged(Sample(), others, 8));
    EXPECT_TRUE(EventChanged(Sample(), others, 7));
    EXPECT_TRUE(EventChanged(Sample(), others, 0));
}

// Rows are built by hand, without a list or a data base, since ResolveEventDrop needs only the
// target row, its place in the tree and the grouping.
class EventDrops : public ::testing::Test {
protected:
    // For a category row the key is the category's id, which a drop hands on as the reference. Day
    // rows get their day number both as key and as order; other rows leave the order at 0.
    TVTNode* Add(TVTNode* parent, std::uint64_t key, std::int32_t kind, std::int32_t groupType,
                 std::int32_t day = 0) {
        TVTNode* node = tree.AddChild(parent, key);
        node->Row.Kind = kind;
        node->Row.GroupType = groupType;
        node->Row.Order = day;
        return node;
    }
    TVTNodeTree tree;
};

TEST_F(EventDrops, TheTargetRowDecidesWhatTheDraggedEventsGet) {
    // One tree holds rows that belong to differently grouped lists. The grouping given with each
    // case says which list it stands for, so the same Events row clears the category in one case
    // and changes nothing in another.
    TVTNode* root = tree.Root();
    TVTNode* events = Add(root, 2, kRowSection, 2);
    TVTNode* work = Add(events, 31, kRowGroup, kGroupCategory);
    TVTNode* inWork = Add(work, 1001, kRowEntry, kGroupNone);
    TVTNode* underEvents = Add(events, 1002, kRowEntry, kGroupNone);
    TVTNode* day = Add(root, 19890, kRowSection, kGroupDate, 19890);
    TVTNode* onDay = Add(day, 1003, kRowEntry, kGroupNone);
    TVTNode* awaiting = Add(root, 0, kRowSection, 0);
    TVTNode* topLevel = Add(root, 1004, kRowEntry, kGroupNone);

    const TEventGrouping byCategory{.ByKind = true, .ByCategory = true};
    const TEventGrouping byDay{.ByDay = true};
    const TEventGrouping byDayAndCategory{.ByDay = true, .ByCategory = true};
    const struct {
        const char* name;
        const TVTNode* target;
        TEventGrouping grouping;
        bool valid;
        // Kept apart from the category because 0 is a real result: true with 0 takes the category
        // off, while false leaves the event's category as it is.
        bool setsCategory;
        std::uint64_t category;
        bool setsDate;
    } cases[] = {
        {"empty space", nullptr, byCategory, false, false, 0, false},
        {"a top-level event of an ungrouped list", topLevel, {}, false, false, 0, false},
        {"a category row", work, byCategory, true, true, 31, false},
        {"an event inside the category", inWork, byCategory, true, true, 31, false},
        {"the Events row clears the category", events, byCategory, true, true, 0, false},
        {"an event right under the Events row", underEvents, byCategory, true, true, 0, false},
        {"the Events row of an ungrouped list changes nothing",
         events,
         {.ByKind = true},
         true,
         false,
         0,
         false},
        {"a day row", day, byDay, true, false, 0, true},
        {"an event of the day", onDay, byDay, true, false, 0, true},
        {"a day row clears the grouped category", day, byDayAndCategory, true, true, 0, true},
        {"the awaiting row has no day", awaiting, byDayAndCategory, true, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TEventDrop drop = ResolveEventDrop(c.target, c.grouping);
        EXPECT_EQ(drop.valid, c.valid);
        // Index 0 is the category among the references.
        EXPECT_EQ(drop.setReference[0], c.setsCategory);
        EXPECT_EQ(drop.reference[0], c.category);
        EXPECT_EQ(drop.setDate, c.setsDate);
        // The date is compared only where the drop sets one; the awaiting row, for example, gives
        // no day to compare.
        if (c.setsDate) {
            EXPECT_EQ(drop.date.count, 19890);
        }
    }
}

// One drop is applied twice. The plain event moves from day 19889 to 19890, and with true as last
// argument the date stays, so it is that argument and not the drop which holds the occurrence
// back.
TEST_F(EventDrops, AnOccurrenceKeepsItsScheduleWhereItIs) {
    TVTNode* day = Add(tree.Root(), 19890, kRowSection, kGroupDate, 19890);
    const TEventDrop drop = ResolveEventDrop(day, {.ByDay = true});
    TEvent plain = Sample();
    ApplyEventDrop(drop, plain, false);
    EXPECT_EQ(plain.date.count, 19890);
    TEvent schedule = Sample();
    ApplyEventDrop(drop, schedule, true);
    EXPECT_EQ(schedule.date.count, Sample().date.count);
    EXPECT_FALSE(EventChanged(Sample(), schedule, 0));
}

} // namespace
