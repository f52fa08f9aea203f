// The events list's rows without a window: where each entry is filed under each grouping, the
// search, the struck-out and dimmed rows, the group progress, the cells and the stored layout.

#include "EventRows.h"
#include "Category.h"
#include "EventsFixture.h"
#include "HiddenTagCases.h"
#include "ShownColumns.h"
#include "User.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavix;
using namespace VTUtils;

// The length is passed along, so the view needs no terminating zero. The tests compare in UTF-8
// because narrow strings can be concatenated with literals and printed readably when an
// expectation fails.
std::string Utf8(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// A day row's caption after the fixture's year-first date pattern: the day, then the month as the
// system's language names it.
std::u16string JuneDay(int day) {
    // The month's name depends on the locale the test runs under, so the expected caption is
    // computed instead of spelled out. Under an English locale JuneDay(15) gives "15 June". Day(0)
    // is 15 June 2024, so Day(-1) matches 14 and Day(1) matches 16.
    return (QString::number(day) + u' ' + QLocale().standaloneMonthName(6, QLocale::LongFormat))
        .toStdU16String();
}
std::string June(int day) {
    return Utf8(JuneDay(day));
}

// The tree as "caption{children}" joined by " | ", in the order shown.
std::string Describe(const TVTNode* node) {
    // Works depth first: a node's own caption comes first, then its children in braces, built by
    // the recursive call. Meetings below Work with one entry reads "Work{Meetings{Standup}}". A
    // row without children gets no braces, a row without cells reads "?", and an empty tree gives
    // an empty string, which is what a search without matches expects. The caption is the first
    // cell, so the name column has to stay in front.
    std::string text;
    for (const auto& child : node->Children) {
        if (!text.empty()) text += " | ";
        const VTRow& row = child->Row;
        text += row.Cells.empty() ? std::string("?") : Utf8(row.Cells.front().Text);
        if (!child->Children.empty()) text += "{" + Describe(child.get()) + "}";
    }
    return text;
}

// Joins the test framework's fixture with the sample data, so a test can use db, the category ids
// and Make directly. GoogleTest builds a new object for each test, so tree and rows start afresh
// there. Within one test they keep their state from fill to fill, and loops over cases must set
// again whatever an earlier case changed.
class EventRows : public ::testing::Test, protected eventstest::EventsData {
protected:
    EventRows() {
        // Every column shown, in tag order, sorted by name from A.
        SetupHeaderColumns(tree, EveryColumnInTagOrder(kEventColumnCount), kEvName);
        tree.SetSortAscending(true);
        // Today is pinned to the sample data's day instead of the clock, because dimming and the
        // awaiting row depend on it. The range starts as that single day; tests that group over
        // several days widen it themselves.
        rows.Today = Day(0);
        rows.FirstDay = Day(0);
        rows.LastDay = Day(0);
    }
    // Does not clear the tree first. A second call therefore exercises the refill of existing
    // rows, while a test that wants a fill from nothing calls tree.Clear() before it.
    void Fill(const std::vector<TEvent>& events) { rows.FillTree(tree, *db, events); }
    // Searches depth first below the given node, or below the root when none is given, and returns
    // the first row whose first cell equals the caption exactly. The starting node itself is not
    // compared. The result is null when nothing matches, and the tree keeps ownership, so the
    // pointer must not be used after tree.Clear().
    TVTNode* Find(std::u16string_view caption, TVTNode* from = nullptr) {
        TVTNode* start = from != nullptr ? from : tree.Root();
        for (const auto& child : start->Children) {
            if (!child->Row.Cells.empty() && child->Row.Cells.front().Text == caption) return child.get();
            if (TVTNode* found = Find(caption, child.get())) return found;
        }
        return nullptr;
    }

    TVTNodeTree tree;
    TEventRows rows;
};

TEST_F(EventRows, EachGroupingFilesTheEntriesUnderItsRows) {
    // Make takes the title, the days from Day(0), whether it is a task, then the status and
    // category. With today at Day(0), Overdue (day -2) and Open (day 0) are unfinished tasks whose
    // day has come, Later (day 1) is still ahead, Done is completed, and Party is no task at all.
    // Grouping by day therefore sends the five entries to three different rows.
    const std::vector<TEvent> mixed = {
        Make(u"Overdue", -2, true), Make(u"Done", 0, true, kTaskCompleted),
        Make(u"Open", 0, true),     Make(u"Party", 0, false),
        Make(u"Later", 1, true),
    };
    // Standup's category lies below Work, Dinner's stands at the top level and Loose has none, so
    // one list covers a nested group, a plain group and an entry left outside the groups.
    const std::vector<TEvent> referenced = {
        Make(u"Standup", 0, false, kTaskInProgress, meetings),
        Make(u"Dinner", 0, false, kTaskInProgress, home),
        Make(u"Loose", 0, false),
    };
    const struct {
        const char* name;
        TEventGrouping grouping;
        // Days from Day(0), both inclusive. The range does not filter the entries: grouped by kind
        // with 0 to 0, Overdue of day -2 and Later of day 1 are still expected.
        int first, last;
        // A reference, so that several cases can share one list. The lists written in place, such
        // as {}, are temporaries bound during aggregate initialisation, which extends their
        // lifetime to that of the array. Filling the cases by assignment or through a constructor
        // would lose that.
        const std::vector<TEvent>& events;
        std::string shown;
    } cases[] = {
        {"by kind", {.ByKind = true}, 0, 0, mixed, "Tasks{Done | Later | Open | Overdue} | Events{Party}"},
        {"by kind, the two rows stay when empty", {.ByKind = true}, 0, 0, {}, "Tasks | Events"},
        // Open tasks whose day has come wait above the days; the latest day comes first.
        {"by day",
         {.ByDay = true},
         0,
         1,
         mixed,
         "Awaiting approval{Open | Overdue} | " + June(16) + "{Later} | " + June(15) + "{Done | Party}"},
        {"by day and by kind: the days win",
         {.ByKind = true, .ByDay = true},
         0,
         1,
         mixed,
         "Awaiting approval{Open | Overdue} | " + June(16) + "{Later} | " + June(15) + "{Done | Party}"},
        {"every day of the range, earliest first",
         {.ByDay = true, .AllDays = true, .DaysAscending = true},
         -1,
         1,
         {Make(u"Party", 0, false)},
         June(14) + " | " + June(15) + "{Party} | " + June(16)},
        {"by day without every day: only days with entries",
         {.ByDay = true},
         -1,
         1,
         {Make(u"Party", 0, false)},
         June(15) + "{Party}"},
        {"by category, parents above their children, groups before entries",
         {.ByCategory = true},
         0,
         0,
         referenced,
         "Home{Dinner} | Work{Meetings{Standup}} | Loose"},
        {"by kind and by category",
         {.ByKind = true, .ByCategory = true},
         0,
         0,
         referenced,
         "Tasks | Events{Home{Dinner} | Work{Meetings{Standup}} | Loose}"},
        {"no grouping", {}, 0, 0, referenced, "Dinner | Loose | Standup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, rows of the previous grouping would still be in the tree and the case
        // would test a refill instead of a fill from nothing.
        tree.Clear();
        rows.Grouping = c.grouping;
        rows.FirstDay = Day(c.first);
        rows.LastDay = Day(c.last);
        Fill(c.events);
        EXPECT_EQ(Describe(tree.Root()), c.shown);
    }
}

TEST_F(EventRows, EveryDayRowsWithoutEntriesAreDimmed) {
    rows.Grouping = {.ByDay = true, .AllDays = true};
    rows.FirstDay = Day(-3);
    rows.LastDay = Day(3);
    Fill({Make(u"Party", 1, false)});
    // Day -3 to day 3 inclusive makes seven rows, though a single day has an entry. An assertion
    // that stops the test is used because the loop below would prove nothing on an empty tree.
    ASSERT_EQ(tree.Root()->ChildCount(), 7);
    for (const auto& day : tree.Root()->Children) {
        SCOPED_TRACE(day->Row.Order);
        // A day row's Order is its day number, so the row of Day(1), where Party lies, is the one
        // expected undimmed; the other six are dimmed.
        EXPECT_EQ(day->Row.Dimmed, day->Row.Order != Day(1).count);
        EXPECT_TRUE(day->Expanded);
        // The key is the same day number, widened to 64 bits. It depends on nothing but the date,
        // so a later fill can recognise the row of that day.
        EXPECT_EQ(day->Row.Key, static_cast<std::uint64_t>(day->Row.Order));
    }
    // A range given backwards yields the same days.
    tree.Clear();
    // FirstDay becomes Day(3) and LastDay Day(-3). The list is empty this time, so the seven rows
    // can come from the range alone.
    std::swap(rows.FirstDay, rows.LastDay);
    Fill({});
    EXPECT_EQ(tree.Root()->ChildCount(), 7);
}

TEST_F(EventRows, SearchKeepsMatchingEntriesAndTheRowsThatMustStay) {
    const std::vector<TEvent> events = {
        Make(u"Dentist", 0, true, kTaskCompleted, home),
        Make(u"Standup", 0, false, kTaskInProgress, meetings),
        Make(u"Team lunch", 1, false, kTaskInProgress, work),
    };
    const struct {
        const char* name;
        TEventGrouping grouping;
        std::u16string search; // as the frame hands it: upper-cased
        // The titles are in mixed case while the search text is in capitals, so a match needs the
        // entry's text folded to upper case: "ENTI" is found in "Dentist". "MEET" occurs in no
        // title and reaches Standup through its category, Meetings.
        std::string shown;
    } cases[] = {
        {"inside the name", {}, u"ENTI", "Dentist"},
        {"the category's name", {}, u"MEET", "Standup"},
        {"a status name", {}, u"COMPLETED", "Dentist"},
        {"nothing matches", {}, u"XYZ", ""},
        // Category rows go with their last entry; the kind rows stay.
        {"by kind and category",
         {.ByKind = true, .ByCategory = true},
         u"LUNCH",
         "Tasks | Events{Work{Team lunch}}"},
        {"by kind and category, nothing left",
         {.ByKind = true, .ByCategory = true},
         u"XYZ",
         "Tasks | Events"},
        // A day whose entries are all filtered out keeps its row.
        {"by day", {.ByDay = true}, u"LUNCH", June(16) + "{Team lunch} | " + June(15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.Clear();
        rows.Grouping = c.grouping;
        rows.LastDay = Day(1);
        rows.SearchText = c.search;
        Fill(events);
        // In the last case LUNCH leaves Team lunch on day 16, while Dentist and Standup of day 15
        // both drop out, so "15" appears without braces after "16".
        EXPECT_EQ(Describe(tree.Root()), c.shown);
    }
    // The day left without entries is dimmed.
    TVTNode* emptyDay = Find(JuneDay(15));
    // Works on the tree as the last case left it, so the case grouped by day has to stay at the
    // end of the table.
    ASSERT_NE(emptyDay, nullptr);
    EXPECT_TRUE(emptyDay->Row.Dimmed);
}

TEST_F(EventRows, FinishedTasksAreStruckOutAndOtherRowsDimmedByDateAndKind) {
    // An occurrence carries the id of the schedule it comes from. The loop below expects that id,
    // 4242, as the row's OwnerId with OwnerFlag set; entries that are no occurrence have OwnerId
    // 0.
    TEvent occurrence = Make(u"Weekly", 0, false);
    occurrence.occurrence = 1;
    occurrence.scheduleId = 4242;
    const struct {
        const char* name;
        TEvent event;
        // The same occurrence appears with both values: dimmed in the ordinary list, not dimmed in
        // the scheduler's, which shows that the list decides and not the event.
        bool scheduledList;
        bool struck;
        bool dimmed;
    } cases[] = {
        {"open task of today", Make(u"A", 0, true), false, false, false},
        {"completed task", Make(u"B", -1, true, kTaskCompleted), false, true, true},
        {"failed task", Make(u"C", -1, true, kTaskFailed), false, true, true},
        {"open task of tomorrow", Make(u"D", 1, true), false, false, true},
        {"event of yesterday", Make(u"E", -1, false), false, false, false},
        {"event of tomorrow", Make(u"F", 1, false), false, false, true},
        {"occurrence of a scheduled event", occurrence, false, false, true},
        // In the scheduler's list only the schedule's virtual mark dims.
        {"schedule in the scheduler's list", occurrence, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.Clear();
        rows.ScheduledList = c.scheduledList;
        Fill({c.event});
        // Without grouping the single event lies directly below the root, so FirstChild() is its
        // row.
        ASSERT_EQ(tree.Root()->ChildCount(), 1);
        const VTRow& row = tree.Root()->FirstChild()->Row;
        EXPECT_EQ(row.Excluded, c.struck);
        EXPECT_EQ(row.Dimmed, c.dimmed);
        EXPECT_EQ(row.OwnerFlag, c.event.occurrence != 0);
        EXPECT_EQ(row.OwnerId, c.event.occurrence != 0 ? 4242u : 0u);
    }
    rows.ScheduledList = true;
    // The one field that differs from the last case of the table, so the dimming expected below
    // can come from nothing else.
    occurrence.isVirtual = 1;
    tree.Clear();
    Fill({occurrence});
    EXPECT_TRUE(tree.Root()->FirstChild()->Row.Dimmed);
}

TEST_F(EventRows, GroupRowsShowTheShareOfCompletedTasksBelowThem) {
    // Work holds one completed task of two, hence 1 / 2 = 0.5. Home holds an event but no task, so
    // there is no share to compute and no bar is expected, rather than a bar at 0.
    const std::vector<TEvent> events = {
        Make(u"Done", 0, true, kTaskCompleted, work),
        Make(u"Open", 0, true, kTaskInProgress, work),
        Make(u"Party", 0, false, kTaskInProgress, home),
    };
    const struct {
        const char* name;
        TEventGrouping grouping;
        std::u16string row;
        double progress; // below 0: no progress bar
    } cases[] = {
        {"the Tasks row", {.ByKind = true}, u"Tasks", 0.5},
        {"the Events row holds events only", {.ByKind = true}, u"Events", -1},
        {"a category with tasks", {.ByCategory = true}, u"Work", 0.5},
        {"a category with events only", {.ByCategory = true}, u"Home", -1},
        {"a day row", {.ByDay = true}, JuneDay(15), -1},
        {"the awaiting row", {.ByDay = true}, u"Awaiting approval", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.Clear();
        rows.Grouping = c.grouping;
        Fill(events);
        TVTNode* node = Find(c.row);
        ASSERT_NE(node, nullptr);
        const VTColumn* status = node->Row.CellOf(kEvStatus);
        ASSERT_NE(status, nullptr);
        // Day 15 does hold the completed task, and the awaiting row an open one, yet neither shows
        // a bar: the share belongs to the kind and category rows.
        if (c.progress < 0) {
            EXPECT_NE(status->Kind, kCellProgress);
        } else {
            EXPECT_EQ(status->Kind, kCellProgress);
            EXPECT_DOUBLE_EQ(status->Value, c.progress);
        }
    }
}

TEST_F(EventRows, CellsShowTheEntryAndWhatItRefersTo) {
    TEvent task = Make(u"Plan", 0, true, kTaskCompleted, meetings);
    task.comment = u"with slides";
    task.priority = 3;
    task.familyMember = me;
    task.payee = shop;
    task.project = garden;
    task.tags = {urgent};
    task.attachedFiles = u"/tmp/plan.pdf";
    // The arguments are the read-only mark, the hidden mark and the owner's id. Both marks are
    // set, so the access cell shows two icons, with the hidden one first. Owner 999 matches no
    // stored user, and the owner cell then reads "Administrator".
    task.SetAccess(1, 1, 999); // an owner that is no stored user
    Fill({task});
    const VTRow& row = tree.Root()->FirstChild()->Row;
    // Looks the cell up by its column's tag, not by position, and dereferences it unchecked, which
    // relies on the fixture showing all columns. It captures row by reference, so it must not be
    // called after the next tree.Clear(), which destroys that row; the later parts take references
    // of their own.
    const auto text = [&](int tag) { return Utf8(row.CellOf(tag)->Text); };
    EXPECT_EQ(text(kEvName), "Plan");
    EXPECT_EQ(text(kEvComment), "with slides");
    EXPECT_EQ(text(kEvDate), "2024-06-15");
    // Beside its text the cell carries the day number, just as the status cell carries the status
    // value.
    EXPECT_EQ(row.CellOf(kEvDate)->Number, Day(0).count);
    EXPECT_EQ(text(kEvStatus), "Completed");
    EXPECT_EQ(row.CellOf(kEvStatus)->Number, kTaskCompleted);
    EXPECT_EQ(text(kEvPriority), "Hi");
    EXPECT_EQ(text(kEvCategory), "Meetings");
    EXPECT_EQ(text(kEvFamilyMember), "Me");
    EXPECT_EQ(text(kEvPayee), "Shop");
    EXPECT_EQ(text(kEvProject), "Garden");
    EXPECT_EQ(text(kEvTags), "Urgent");
    EXPECT_EQ(text(kEvOwner), "Administrator");
    EXPECT_EQ(row.CellOf(kEvFiles)->Icons, TIconList{kIconFiles});
    EXPECT_EQ(row.CellOf(kEvAccess)->Icons, (TIconList{kIconHidden, kIconReadOnly}));
    EXPECT_EQ(row.CellOf(kEvName)->Icons, TIconList{kIconTask});

    // A plain event shows no status or priority, whatever it holds; two tags show no name.
    TEvent event = Make(u"Fair", 0, false, kTaskCompleted);
    event.tags = {urgent, garden};
    tree.Clear();
    Fill({event});
    const VTRow& plain = tree.Root()->FirstChild()->Row;
    EXPECT_TRUE(plain.CellOf(kEvStatus)->Text.empty());
    EXPECT_TRUE(plain.CellOf(kEvPriority)->Text.empty());
    EXPECT_FALSE(plain.Excluded);
    EXPECT_TRUE(plain.CellOf(kEvTags)->Text.empty());
    EXPECT_EQ(plain.CellOf(kEvTags)->Icons.size(), 2u);
    EXPECT_EQ(plain.CellOf(kEvName)->Icons, TIconList{kIconEvent});

    // A stored user shows by his name and icon.
    auto user = std::make_unique<TUser>();
    user->name = u"Ann";
    user->icon = 5;
    // The id returned here is what an event stores as its owner, so the user has to be added
    // before the event can name her.
    const std::uint64_t ann = db->AddEntry(user, NewEntryId());
    TEvent owned = Make(u"Owned", 0, false);
    owned.SetAccess(0, 0, ann);
    tree.Clear();
    Fill({owned});
    const VTRow& ownedRow = tree.Root()->FirstChild()->Row;
    EXPECT_EQ(Utf8(ownedRow.CellOf(kEvOwner)->Text), "Ann");
    EXPECT_EQ(ownedRow.CellOf(kEvOwner)->Icons, TIconList{5});

    // A plain user sees an event whose owner's user entry is hidden from him, but not who it is.
    auto carol = std::make_unique<TUser>();
    carol->name = u"Carol";
    carol->icon = 6;
    // The hidden mark sits on Carol's user entry, while the event she owns carries no mark. Bob
    // therefore gets the row but not her name. The cell is empty and does not fall back to
    // "Administrator", as it does for an owner that is not stored.
    carol->SetAccess(0, 1, 0);
    const std::uint64_t hiddenOwner = db->AddEntry(carol, NewEntryId());
    const std::uint64_t bob = AddUserIn(*db, u"Bob");
    TEvent hers = Make(u"Hers", 0, false);
    hers.SetAccess(0, 0, hiddenOwner);
    db->currentUser = bob;
    tree.Clear();
    Fill({hers});
    const VTRow& hersRow = tree.Root()->FirstChild()->Row;
    EXPECT_EQ(Utf8(hersRow.CellOf(kEvOwner)->Text), "");
    EXPECT_TRUE(hersRow.CellOf(kEvOwner)->Icons.empty());
    // Back to the administrator, so that the part below is not filled with Bob's restricted view.
    db->currentUser = 0;

    // The scheduler's list: the next date, or none.
    rows.ScheduledList = true;
    TEvent ended = Make(u"Ended", 0, false);
    // Day number 0 stands for a schedule with no further date: the date cell stays empty and shows
    // an icon instead. In this list the row's key is the schedule's id, 77.
    ended.date = ADate{0};
    ended.occurrence = 1;
    ended.scheduleId = 77;
    tree.Clear();
    Fill({ended});
    const VTRow& schedule = tree.Root()->FirstChild()->Row;
    EXPECT_TRUE(schedule.CellOf(kEvDate)->Text.empty());
    EXPECT_EQ(schedule.CellOf(kEvDate)->Icons, TIconList{kIconNoNext});
    EXPECT_EQ(schedule.Key, 77u);
}

// A tag hidden from a plain user stays off his rows, by name and by icon; a tag he may only read
// shows as any other.
TEST_F(EventRows, TagsHiddenFromThePlainUserStayOffHisRows) {
    const std::uint64_t bob = AddUserIn(*db, u"Bob");
    const std::uint64_t secret = AddMarkedCategoryBelow(*db, kRootTags, u"Secret", 0, 1);
    const std::uint64_t locked = AddMarkedCategoryBelow(*db, kRootTags, u"Locked", 1, 0);
    // The shared helper combines the visible, hidden and read-only tags into cases, each with its
    // tags, the text expected in the cell and the number of icons.
    const std::vector<HiddenTagCase> cases = HiddenTagCases({urgent, u"Urgent"}, secret, {locked, u"Locked"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEvent event = Make(u"Tagged", 0, false);
        event.tags = c.tags;
        tree.Clear();
        // Filled for the administrator first: the same list filled again after Bob logged in
        // must not keep the administrator's cells.
        db->currentUser = 0;
        Fill({event});
        db->currentUser = bob;
        // There is no Clear() between the two fills and the event is unchanged. The user is the
        // only difference, so the fill must notice that by itself.
        Fill({event});
        const VTRow& row = tree.Root()->FirstChild()->Row;
        EXPECT_EQ(Utf8(row.CellOf(kEvTags)->Text), Utf8(c.text));
        EXPECT_EQ(row.CellOf(kEvTags)->Icons.size(), c.icons);
    }
    db->currentUser = 0;
}

TEST_F(EventRows, NewGroupRowsOpenAndKnownOnesKeepTheirState) {
    rows.Grouping = {.ByKind = true, .ByCategory = true};
    const std::vector<TEvent> events = {Make(u"Standup", 0, false, kTaskInProgress, meetings)};
    Fill(events);
    TVTNode* group = Find(u"Work");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->Expanded);
    EXPECT_TRUE(Find(u"Meetings")->Expanded);
    // Closes the row as a user would. The next fill gets the same events, and the row must come
    // back as the same node, since the closed state is kept in it.
    tree.SetExpanded(group, false);
    Fill(events);
    EXPECT_EQ(Find(u"Work"), group);
    EXPECT_FALSE(group->Expanded) << "the user closed it";
}

TEST_F(EventRows, AFillKeepsTheRowsItFindsAgain) {
    rows.Grouping = {.ByKind = true};
    const std::uint64_t id = AddTask(u"Keep", 0);
    Fill({Stored(id)});
    TVTNode* kept = Find(u"Keep");
    ASSERT_NE(kept, nullptr);
    tree.SetSelected(kept, true);
    // Same id, different title: the row is recognised by the entry's id, so the node and its
    // selection survive although its caption changes.
    TEvent changed = Stored(id);
    changed.title = u"Kept";
    Fill({changed});
    EXPECT_EQ(Find(u"Kept"), kept);
    EXPECT_TRUE(kept->Selected);
    // An occurrence is found again by its schedule and day, though each query gives it a new id.
    TEvent occurrence = Make(u"Weekly", 2, false);
    occurrence.occurrence = 1;
    occurrence.scheduleId = 4242;
    occurrence.header.id = 1;
    Fill({occurrence});
    TVTNode* first = Find(u"Weekly");
    occurrence.header.id = 2;
    Fill({occurrence});
    EXPECT_EQ(Find(u"Weekly"), first);
}

// A merge rewrites texts without the stamps of the entries that show them: the rows hold what
// they show, so a refill after one shows the new title, category and tag names.
TEST_F(EventRows, TextsRewrittenWithoutAStampShowAfterARefill) {
    rows.Grouping = {};
    TEvent event = Make(u"Old title", 0, false, kTaskInProgress, meetings);
    event.tags = {urgent};
    const std::uint64_t id = Add(event);
    Fill({Stored(id)});
    ASSERT_NE(Find(u"Old title"), nullptr);
    // Remembered to prove the test's premise: the assertion after the rewrites checks that the
    // stamp has not moved. If it had, a fill that merely compared stamps would pass as well.
    const std::uint64_t stamp = db->FindEntry(id, kTableEvents)->header.stamp;
    // Finds the id under which a category's name is stored. Tags are looked up the same way, in
    // the same table, so it serves both meetings and urgent.
    const auto nameText = [&](std::uint64_t category) {
        return static_cast<const TCategory*>(db->FindEntry(category, kTableGeneral))->nameTextId;
    };
    (void)db->PutString(static_cast<const TEvent*>(db->FindEntry(id, kTableEvents))->titleTextId,
                        u"New title");
    (void)db->PutString(nameText(meetings), u"Talks");
    (void)db->PutString(nameText(urgent), u"Soon");
    ASSERT_EQ(db->FindEntry(id, kTableEvents)->header.stamp, stamp);
    Fill({Stored(id)});
    TVTNode* row = Find(u"New title");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Find(u"Old title"), nullptr);
    EXPECT_EQ(Utf8(row->Row.CellOf(kEvCategory)->Text), "Talks");
    EXPECT_EQ(Utf8(row->Row.CellOf(kEvTags)->Text), "Soon");
}

// Occurrences are keyed by schedule and day: two schedules whose ids are equal modulo a day's
// seconds each keep a row on every day, and so does an entry whose id happens to be an
// occurrence's key.
TEST_F(EventRows, EveryOccurrenceHasARowOfItsOwn) {
    const auto occurrence = [&](const char16_t* title, std::uint64_t schedule, int day) {
        TEvent event = Make(title, day, false);
        event.occurrence = 1;
        event.scheduleId = schedule;
        // All occurrences get the same id 0, so nothing but schedule and day can tell their rows
        // apart.
        event.header.id = 0;
        return event;
    };
    TEvent stored = Make(u"Stored", 1, false);
    // Gives a stored event the very number that is the key of schedule 4242 on Day(1), an
    // occurrence also in the list. Both must still get a row.
    stored.header.id = OccurrenceRowKey(4242, Day(1));
    // The schedules differ by exactly 86400. A key computed as schedule plus day times 86400 would
    // be equal for A on Day(1) and B on Day(0), since 4242 + 86400 is the same sum either way, and
    // one of the rows would be lost.
    const std::vector<TEvent> events = {occurrence(u"A", 4242, 0), occurrence(u"B", 4242 + 86400, 0),
                                        occurrence(u"A", 4242, 1), occurrence(u"B", 4242 + 86400, 1), stored};
    for (const bool byDay : {false, true}) {
        SCOPED_TRACE(byDay ? "by day" : "ungrouped");
        rows.Grouping = {.ByDay = byDay};
        rows.LastDay = Day(1);
        // The first pass creates the rows; the second has to find them again by key, where a
        // shared key would drop or double a row.
        for (int fill = 0; fill < 2; ++fill) {
            Fill(events);
            std::vector<std::pair<std::uint64_t, std::int32_t>> shown; // schedule, day
            // A std::function, because the lambda calls itself by name. It passes through day rows
            // but records entries alone, so the same expectation serves both groupings.
            std::function<void(const TVTNode*)> walk = [&](const TVTNode* node) {
                for (const auto& child : node->Children) {
                    if (child->Row.Kind == kRowEntry)
                        shown.emplace_back(child->Row.OwnerId, child->Row.Order);
                    walk(child.get());
                }
            };
            walk(tree.Root());
            // The display order differs between the groupings, so the pairs are sorted by
            // schedule, then day. The stored event belongs to no schedule and comes first with 0.
            std::sort(shown.begin(), shown.end());
            const std::vector<std::pair<std::uint64_t, std::int32_t>> expected = {
                {0, Day(1).count},
                {4242, Day(0).count},
                {4242, Day(1).count},
                {4242 + 86400, Day(0).count},
                {4242 + 86400, Day(1).count}};
            EXPECT_EQ(shown, expected);
        }
    }
}

// Every row with every cell, in the order shown.
std::string DescribeCells(const TVTNode* node) {
    // Writes a cell as its text, "#", the number of icons and "/", so "Work" without icons gives
    // "Work#0/". The dimmed, excluded and stripe flags follow as numbers, then the children inside
    // the same brackets. Two trees thus compare equal only if nesting and order agree too.
    std::string text;
    for (const auto& child : node->Children) {
        text += "[";
        for (const VTColumn& cell : child->Row.Cells)
            text += Utf8(cell.Text) + "#" + std::to_string(cell.Icons.size()) + "/";
        text += std::to_string(child->Row.Dimmed) + std::to_string(child->Row.Excluded) +
                std::to_string(child->Row.Stripe) + DescribeCells(child.get()) + "]";
    }
    return text;
}

// A fill of the events of the last one, where only some changed, fills again only their rows;
// whatever changed, the list then shows what a fill from nothing shows.
TEST_F(EventRows, AFillAfterAChangeShowsWhatAFillFromNothingShows) {
    auto user = std::make_unique<TUser>();
    user->name = u"Ann";
    user->icon = 5;
    // Ann is stored before the first fill, but no event names her yet. The owner case then needs a
    // user that the rows have not shown so far.
    const std::uint64_t ann = db->AddEntry(user, NewEntryId());
    rows.Grouping = {.ByKind = true, .ByCategory = true};
    const std::vector<TEvent> events = {
        Make(u"Alpha", 0, true, kTaskInProgress, work), Make(u"Beta", 0, false, kTaskInProgress, home),
        Make(u"Gamma", 1, false, kTaskInProgress, meetings), Make(u"Delta", 2, true, kTaskCompleted, work),
        Make(u"Probe", 1, false, kTaskInProgress, home)};
    // Stores a changed copy of the category under its existing id, while the events themselves
    // stay as they were. The new name remains in the database for the rest of the test, so the
    // case using it comes last. ASSERT_TRUE needs a function returning void and leaves just this
    // lambda on failure.
    const auto renameWork = [&] {
        auto copy =
            std::make_unique<TCategory>(static_cast<const TCategory&>(*db->FindEntry(work, kTableGeneral)));
        copy->GetStrings(*db);
        copy->name = u"Job";
        ASSERT_TRUE(db->StoreEntry(copy));
    };
    const struct {
        const char* name;
        std::function<void(std::vector<TEvent>&)> change;
        // False where an event changes its group, the set of events changes or a name shared by
        // several rows does; then the untouched rows are filled again as well.
        bool inPlace; // only the changed rows are filled again
    } cases[] = {
        {"nothing", [](std::vector<TEvent>&) {}, true},
        {"a title, which moves the row among its own", [](std::vector<TEvent>& e) { e[0].title = u"Zulu"; },
         true},
        {"priority, comment and a tag not shown before",
         [&](std::vector<TEvent>& e) {
             e[3].priority = 4;
             e[3].comment = u"now";
             e[3].tags = {urgent};
         },
         true},
        {"an owner not shown before", [&](std::vector<TEvent>& e) { e[1].SetAccess(1, 0, ann); }, true},
        {"a status, which files the task elsewhere",
         [](std::vector<TEvent>& e) { e[0].status = kTaskCompleted; }, false},
        {"a category", [&](std::vector<TEvent>& e) { e[2].category = home; }, false},
        {"a day", [](std::vector<TEvent>& e) { e[2].date = e[2].secondDate = Day(5); }, false},
        {"one event fewer", [](std::vector<TEvent>& e) { e.erase(e.begin() + 1); }, false},
        {"the name of a category the rows show", [&](std::vector<TEvent>&) { renameWork(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.Clear();
        Fill(events);
        // A mark in a row no case changes tells whether the next fill filled it again.
        TVTNode* probe = Find(u"Probe");
        ASSERT_NE(probe, nullptr);
        // Written into the cell and not into the event, whose comment is empty. A row that is
        // filled again therefore loses the mark, while a row left alone keeps it.
        probe->Row.SetCellText(kEvComment, u"mark");
        std::vector<TEvent> changed = events;
        c.change(changed);
        Fill(changed);
        // The node must be the same even where its cells are filled anew: a full refill reuses
        // rows instead of recreating them.
        EXPECT_EQ(Find(u"Probe"), probe);
        EXPECT_EQ(Utf8(probe->Row.CellOf(kEvComment)->Text), c.inPlace ? "mark" : "");
        // Where the row was left alone the mark is still there, and the fresh tree has none, so it
        // must go before the two are compared.
        probe->Row.SetCellText(kEvComment, u"");

        // The comparison needs a tree and a TEventRows that have seen no earlier fill. Columns,
        // sorting, grouping and dates are copied, because a difference in any of them would show
        // up as a difference in the rows.
        TVTNodeTree fresh;
        fresh.Columns() = tree.Columns();
        fresh.SetSortColumn(tree.SortColumn());
        fresh.SetSortAscending(tree.SortAscending());
        TEventRows freshRows;
        freshRows.Grouping = rows.Grouping;
        freshRows.Today = rows.Today;
        freshRows.FirstDay = rows.FirstDay;
        freshRows.LastDay = rows.LastDay;
        freshRows.FillTree(fresh, *db, changed);
        EXPECT_EQ(DescribeCells(tree.Root()), DescribeCells(fresh.Root()));
    }
}

TEST(EventColumns, ANewDataBaseShowsFiveColumnsSortedByNameDescending) {
    TVTNodeTree tree;
    // Nothing has been written under this settings name in the test, so the defaults apply. The
    // second half uses another name to keep the two apart.
    LoadEventColumns("EventColumnsTest_1", tree);
    std::vector<int> shown, widths;
    for (const TVTHeaderColumn& column : tree.Columns())
        if (column.Visible) {
            shown.push_back(column.Tag);
            widths.push_back(column.Width);
        }
    EXPECT_EQ(shown, (std::vector<int>{kEvName, kEvDate, kEvStatus, kEvPriority, kEvCategory}));
    EXPECT_EQ(widths, (std::vector<int>{150, 110, 110, 110, 110}));
    // The hidden columns are still in the header, merely not visible, so a column can be shown
    // later without being created.
    EXPECT_EQ(tree.Columns().size(), static_cast<std::size_t>(kEventColumnCount));
    // SortColumn() is a position in the header, so the tag is read from the column found there.
    EXPECT_EQ(tree.Columns()[static_cast<std::size_t>(tree.SortColumn())].Tag, kEvName);
    EXPECT_FALSE(tree.SortAscending());

    // What the user chose is read back: a shown comment, the date ascending.
    GetSettings()->WriteInteger("EventColumnsTest_2", "ShowColumns_1", 1);
    GetSettings()->WriteInteger("EventColumnsTest_2", "SortIndex", kEvDate);
    GetSettings()->WriteInteger("EventColumnsTest_2", "SortOrder", 1);
    // Loads into the same tree, so the stored choices must replace the descending sort by name
    // that the first load left behind.
    LoadEventColumns("EventColumnsTest_2", tree);
    EXPECT_TRUE(tree.Columns()[1].Visible);
    EXPECT_EQ(tree.Columns()[static_cast<std::size_t>(tree.SortColumn())].Tag, kEvDate);
    EXPECT_TRUE(tree.SortAscending());
}

TEST(EventColumns, CaptionsNameEveryTag) {
    EXPECT_EQ(EventColumnCaption(kEvPayee), u"Payee");
    EXPECT_EQ(EventColumnCaption(kEvAccess), u"Access rights");
    // A tag without a caption of its own gets one made from its number instead of an empty text.
    EXPECT_EQ(EventColumnCaption(13), u"Column #13");
}

} // namespace
