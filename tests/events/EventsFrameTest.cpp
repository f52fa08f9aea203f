// The events list's commands over the small data base: the button states, each bulk action, drops
// on each kind of row, Delete and "Apply now", with the rights of a second user and one undo step
// per command.

#include "EventsFrameSupport.h"

#include "ImageList.h"
#include "ProgramWindows.h"
#include "QtStrings.h"
#include "UnitColumnsFrame.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace tavix;
using namespace eventstest;

// The tests store no user entry under these ids. The numbers are compared with owners and access
// rights, so they need only differ from each other and from 0, which the tests put back into
// `currentUser`.
constexpr std::uint64_t kAnn = 7001;
constexpr std::uint64_t kBob = 7002;

// Adds entries with another owner to the frame fixture. A test prepares its data first and then
// sets `db->currentUser` to Ann, so the preparation itself does not run under her narrower rights.
class EventsCommands : public EventsFrameTest {
protected:
    // An entry of Bob's that others may only read.
    void GiveToBob(std::uint64_t id, bool scheduled) {
        // Scheduled events and categories both lie in the general table, so a category is passed
        // with `scheduled` true as well; only plain events are looked up in the events table.
        const TBaseEntry* stored = db->FindEntry(id, scheduled ? kTableGeneral : kTableEvents);
        // A failed ASSERT returns from this helper alone, and the calling test runs on with the
        // entry unchanged.
        ASSERT_NE(stored, nullptr);
        // The data base hands out its entries as const. The change is therefore made on a clone,
        // whose strings are fetched first, and goes back through `StoreEntry`.
        std::unique_ptr<TBaseEntry> copy = stored->Clone();
        copy->GetStrings(*db);
        copy->SetAccess(1, 0, kBob);
        ASSERT_TRUE(db->StoreEntry(copy));
    }
};

// A day's row reads in the order of the user's date pattern, as the program's other dates do: a
// German user reads "15. Juni", never the English order "Juni, 15".
TEST_F(EventsCommands, DayRowsReadInTheOrderOfTheUsersDatePattern) {
    AddEvent(u"Party", 0);
    // The expected month name is taken from the machine's own locale, so the test holds under any
    // system language; what it checks is the order of day and month.
    const QString june = QLocale().standaloneMonthName(6, QLocale::LongFormat);
    struct Case {
        std::u16string pattern;
        QString caption;
    };
    // With an English locale the one day, 15 June, must read "June, 15" under the first pattern
    // and "15. June" under the second.
    std::vector<Case> cases{{u"MM/dd/yyyy", june + ", 15"}, {u"dd.MM.yyyy", "15. " + june}};
    // A new user's pattern is his locale's.
    if (QLocale().language() == QLocale::German)
        cases.push_back({GetSettings()->LocaleFormats().ShortDatePattern, "15. " + june});
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.pattern).toStdString());
        // The pattern has to be set before the list is filled. Grouped by day alone and holding a
        // single event, the list has that event's day as its first top row.
        GetSettings()->SetNumberFormats(c.pattern, u'.', u' ');
        Show(false, true);
        EXPECT_EQ(frame.EventsTree->model()->index(0, 0).data().toString(), c.caption);
    }
}

TEST_F(EventsCommands, ButtonsFollowTheFocusedRowAndTheSelection) {
    const std::uint64_t party = AddEvent(u"Party", 1);
    const std::uint64_t call = AddTask(u"Call", 0);
    // Every 7 days from 17 June: the next occurrence falls on 24 June, past 22 June, the last day
    // `Show` asks for, so the schedule has one row here.
    const std::uint64_t gym = AddSchedule(u"Gym", 2);
    Show(true, false);
    // Copy and Edit need a single row, Delete needs at least one event or occurrence, and Apply
    // needs an occurrence. The Tasks row can be copied but neither edited nor deleted.
    const struct {
        const char* name;
        std::function<std::vector<TVTNode*>()> rows;
        bool copy, edit, remove, apply;
    } cases[] = {
        {"nothing", [] { return std::vector<TVTNode*>{}; }, false, false, false, false},
        {"an event", [&] { return std::vector<TVTNode*>{Find(kRowEntry, party)}; }, true, true, true, false},
        {"the Tasks row", [&] { return std::vector<TVTNode*>{Find(kRowSection, kKeyTasks)}; }, true, false,
         false, false},
        {"an occurrence", [&] { return std::vector<TVTNode*>{Occurrences(gym).front()}; }, true, true, true,
         true},
        {"several rows",
         [&] {
             return std::vector<TVTNode*>{Find(kRowEntry, party), Find(kRowEntry, call)};
         },
         false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.rows());
        // Selecting no rows need not move the focus, and the buttons look at the focused row too.
        // The focus is cleared by hand and the buttons are then brought up to date explicitly.
        if (c.rows().empty()) {
            frame.EventsTree->Nodes().SetFocused(nullptr);
            frame.UpdateButtons();
        }
        EXPECT_TRUE(frame.BtAdd->isEnabled());
        EXPECT_EQ(frame.BtCopy->isEnabled(), c.copy);
        EXPECT_EQ(frame.BtEdit->isEnabled(), c.edit);
        EXPECT_EQ(frame.BtDelete->isEnabled(), c.remove);
        // Apply is an action that is hidden where it does not fit, while the other commands stay
        // visible and are greyed, hence `isVisible` here and `isEnabled` elsewhere.
        EXPECT_EQ(frame.BtApply->isVisible(), c.apply);
        EXPECT_EQ(frame.BtMenuCopy->isEnabled(), c.copy);
        EXPECT_EQ(frame.BtMenuEdit->isEnabled(), c.edit);
        EXPECT_EQ(frame.BtMenuDelete->isEnabled(), c.remove);
    }
}

// Each case puts a choice into the action panel, posts the action's code to the frame and reads
// the stored events back. The Undo at the end of a case restores the data for the next one.
TEST_F(EventsCommands, EachBulkActionChangesTheSelectedEventsInOneUndoStep) {
    const std::uint64_t a = AddTask(u"A", 0, kTaskInProgress, work);
    const std::uint64_t b = AddEvent(u"B", 1, work);
    // Starts in the same category as the two selected events but is never selected, so a change to
    // it would mean the action reached beyond the selection.
    const std::uint64_t untouched = AddEvent(u"C", 2, work);
    TFrameActions& panel = *frame.FrameActions1;
    // Tags are chosen twice and must be stored once. Priority and status take the last item of
    // their menus, which gives priority 4 and `kTaskCompleted`; both reach the plain event B as
    // well as the task A.
    const struct {
        const char* name;
        int code;
        std::function<void()> choose;
        // Must be false for an event as first made, since it is also asked about the untouched
        // event and about both changed events after the Undo.
        std::function<bool(const TEvent&)> done;
    } cases[] = {
        {"category", TFrameActions::kCategory, [&] { panel.ChosenCategoryId = home; },
         [&](const TEvent& e) { return e.category == home; }},
        {"family member", TFrameActions::kFamilyMember, [&] { panel.ChosenFamilyMemberId = me; },
         [&](const TEvent& e) { return e.familyMember == me; }},
        {"payee", TFrameActions::kPayee, [&] { panel.ChosenPayeeId = shop; },
         [&](const TEvent& e) { return e.payee == shop; }},
        {"project", TFrameActions::kProject, [&] { panel.ChosenProjectId = garden; },
         [&](const TEvent& e) { return e.project == garden; }},
        {"tags", TFrameActions::kTags,
         [&] {
             panel.ChosenTagIds = {urgent, urgent};
         },
         [&](const TEvent& e) { return e.tags == std::vector<std::uint64_t>{urgent}; }},
        {"title", TFrameActions::kRenameDescription, [&] { panel.ChosenText = u"Renamed"; },
         [&](const TEvent& e) { return e.title == u"Renamed"; }},
        {"empty title", TFrameActions::kRenameDescription, [&] { panel.ChosenText.clear(); },
         [&](const TEvent& e) { return e.title.empty(); }},
        {"comment", TFrameActions::kRenameComment, [&] { panel.ChosenText = u"note"; },
         [&](const TEvent& e) { return e.comment == u"note"; }},
        {"read only", TFrameActions::kReadOnly, [&] { panel.ChosenReadOnly = true; },
         [&](const TEvent& e) { return e.header.readOnly == 1; }},
        {"hidden", TFrameActions::kHidden, [&] { panel.ChosenHidden = true; },
         [&](const TEvent& e) { return e.header.hidden == 1; }},
        {"owner", TFrameActions::kOwner, [&] { panel.ChosenOwnerId = kAnn; },
         [&](const TEvent& e) { return e.header.owner == kAnn; }},
        {"priority, tasks and events alike", TFrameActions::kPriority,
         [&] { panel.PriorityMenu->actions().back()->trigger(); },
         [&](const TEvent& e) { return e.priority == 4; }},
        {"status", TFrameActions::kEventStatus, [&] { panel.EventStatusMenu->actions().back()->trigger(); },
         [&](const TEvent& e) { return e.status == kTaskCompleted; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(true, false);
        // The header row among them is passed over.
        Select({Find(kRowEntry, a), Find(kRowSection, kKeyEvents), Find(kRowEntry, b)});
        c.choose();
        // Drops whatever the selection or the choice may have posted, so the later comparison sees
        // the messages of the action alone.
        Messages();
        PostAction(c.code);
        EXPECT_TRUE(c.done(Stored(a)));
        EXPECT_TRUE(c.done(Stored(b)));
        EXPECT_FALSE(c.done(Stored(untouched)));
        EXPECT_EQ(db->GetUndoKind(), kUndoEdit);
        // Three rows were selected, but the section row has no entry behind it: two earlier
        // versions are kept, one for each event.
        EXPECT_EQ(SavedEvents(), 2u);
        // One refresh for the whole action, not one per changed event.
        EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
        db->Undo();
        EXPECT_FALSE(c.done(Stored(a)));
        EXPECT_FALSE(c.done(Stored(b)));
    }
}

TEST_F(EventsCommands, ActionsReachAScheduledEventOnceAndSkipWhatTheUserMayNotChange) {
    // Every 2 days from 16 June gives 16, 18, 20 and 22 June within the days shown, enough for the
    // three occurrences selected below.
    const std::uint64_t daily = AddSchedule(u"Daily", 1, 2);
    const std::uint64_t mine = AddEvent(u"Mine", 0);
    const std::uint64_t bobs = AddEvent(u"Bob's", 0);
    GiveToBob(bobs, false);
    const std::uint64_t bobsCategory = AddCategory(kRootEvents, u"Bob's kind");
    GiveToBob(bobsCategory, true);
    // Set after the entries are prepared. From here on Bob's event and category are read-only to
    // the current user, while entries without an owner can still be changed.
    db->currentUser = kAnn;
    Show(true, false);
    const std::vector<TVTNode*> occurrences = Occurrences(daily);
    ASSERT_GE(occurrences.size(), 3u);
    std::vector<TVTNode*> selected(occurrences.begin(), occurrences.begin() + 3);
    selected.push_back(Find(kRowEntry, mine));
    selected.push_back(Find(kRowEntry, bobs));
    Select(selected);
    // The first item of the status menu is `kTaskFailed`, a value none of the entries has yet, so
    // a skipped entry can be told from a changed one.
    frame.FrameActions1->EventStatusMenu->actions().front()->trigger();
    Messages();
    PostAction(TFrameActions::kEventStatus);
    // An occurrence has no status of its own to store; the change goes to the schedule. Five
    // selected rows thus come down to three entries, of which two may be written.
    EXPECT_EQ(Schedule(daily)->status, kTaskFailed);
    EXPECT_EQ(Stored(mine).status, kTaskFailed);
    EXPECT_EQ(Stored(bobs).status, kTaskInProgress);
    EXPECT_EQ(SavedEvents(), 2u) << "the schedule is written once, Bob's event not at all";

    // A read-only category of another user is no choice; the owner is the administrator's to give.
    Show(true, false);
    SelectEvents({mine});
    // Ann has just changed the status of this same event, so it is the chosen category and not the
    // event that stops the action here.
    frame.FrameActions1->ChosenCategoryId = bobsCategory;
    PostAction(TFrameActions::kCategory);
    EXPECT_EQ(Stored(mine).category, 0u);
    frame.FrameActions1->ChosenOwnerId = kBob;
    PostAction(TFrameActions::kOwner);
    EXPECT_EQ(Stored(mine).header.owner, 0u);
    db->currentUser = 0;

    // Nothing selected: no step, yet the list is refreshed.
    Show(true, false);
    Select({});
    // An action on an empty selection must not open a step, or the next Undo would appear to do
    // nothing.
    const std::uint32_t before = db->CurrentUndoStep();
    PostAction(TFrameActions::kCategory);
    EXPECT_EQ(db->CurrentUndoStep(), before);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
}

// The cases share three events and one schedule. Each fills the list with its own grouping, drags
// A and B to the target, and undoes the drop, so the next case finds both in "Work" again.
TEST_F(EventsCommands, DropsFileTheDraggedEventsUnderTheTargetRow) {
    const std::uint64_t a = AddEvent(u"A", 0, work);
    const std::uint64_t b = AddTask(u"B", 1, kTaskInProgress, work);
    // Gives the "Home" row and the row of 17 June, both used as targets, something to hold. It is
    // not dragged and must keep its category throughout.
    const std::uint64_t c = AddEvent(u"C", 2, home);
    // Has no category, so its occurrence sits directly below the Events row. A drop on it
    // therefore clears the category, just as a drop on the Events row does.
    const std::uint64_t gym = AddSchedule(u"Gym", 3);
    const struct {
        const char* name;
        bool byKind, byDay, byCategory;
        // A function rather than a node, because the table is built before the list is first
        // filled and each case fills it anew; the row can be looked up only after that.
        std::function<TVTNode*()> target;
        bool posted;
        std::function<bool()> moved;
    } cases[] = {
        {"empty space", true, false, true, [] { return nullptr; }, false,
         [&] { return Stored(a).category == work && Stored(b).category == work; }},
        {"a category row", true, false, true, [&] { return Find(kRowGroup, home); }, true,
         [&] { return Stored(a).category == home && Stored(b).category == home && Stored(b).task == 1; }},
        {"the Events row clears the category, tasks stay tasks", true, false, true,
         [&] { return Find(kRowSection, kKeyEvents); }, true,
         [&] { return Stored(a).category == 0 && Stored(b).category == 0 && Stored(b).task == 1; }},
        {"an occurrence stands for the row that holds it", true, false, true,
         [&] { return Occurrences(gym).front(); }, true,
         [&] { return Stored(a).category == 0 && Stored(b).category == 0; }},
        {"a day row moves plain events to that day", false, true, false,
         [&] { return Find(kRowSection, static_cast<std::uint64_t>(Day(2).count)); }, true,
         [&] { return Stored(a).date == Day(2) && Stored(b).date == Day(2); }},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Show(t.byKind, t.byDay, t.byCategory);
        Select({Find(kRowEntry, a), Find(kRowEntry, b)});
        ASSERT_TRUE(frame.DragAllowed());
        const std::uint32_t before = db->CurrentUndoStep();
        // The selection is copied before the drop, which changes entries and may alter what is
        // selected.
        const std::vector<TVTNode*> dragged(frame.EventsTree->Nodes().SelectedNodes().begin(),
                                            frame.EventsTree->Nodes().SelectedNodes().end());
        // A drop on empty space also returns true. That nothing happened shows in the unchanged
        // categories, the absence of a message and the unchanged undo step.
        EXPECT_TRUE(frame.EventsTree->DropNodes(dragged, t.target(), TVTDropMode::OnNode));
        EXPECT_TRUE(t.moved());
        EXPECT_EQ(Stored(c).category, home);
        EXPECT_EQ(Messages().size(), t.posted ? 1u : 0u);
        if (!t.posted) {
            EXPECT_EQ(db->CurrentUndoStep(), before);
            continue;
        }
        EXPECT_EQ(db->GetUndoKind(), kUndoEdit);
        // One Undo must take back both events together, whether the drop changed the category or
        // the day.
        db->Undo();
        EXPECT_EQ(Stored(a).category, work);
        EXPECT_EQ(Stored(b).category, work);
        EXPECT_EQ(Stored(a).date, Day(0));
    }

    // Only group rows selected: no drag starts.
    Show(true, false, true);
    // A group row and a section row carry no event that could be moved, so a selection made up of
    // them gives nothing to drag.
    Select({Find(kRowGroup, work), Find(kRowSection, kKeyTasks)});
    EXPECT_FALSE(frame.DragAllowed());
}

TEST_F(EventsCommands, ADroppedOccurrenceLeavesItsScheduleAndAnotherUsersScheduleStays) {
    const std::uint64_t gym = AddSchedule(u"Gym", 3);
    const std::uint64_t bobsGym = AddSchedule(u"Bob's gym", 4);
    {
        // Filed under "Work" so that the later drop on the Events row would have a category to
        // clear. This comes before the schedule passes to Bob, whose version is cloned from the
        // stored one and keeps the category.
        auto filed = std::make_unique<TScheduledEvent>(*Schedule(bobsGym));
        filed->GetStrings(*db);
        filed->category = work;
        ASSERT_TRUE(db->StoreEntry(filed));
    }
    GiveToBob(bobsGym, true);
    const std::uint64_t party = AddEvent(u"Party", 1);
    Show(false, true);
    // `Show` turns both day options off, so the first is turned on afterwards and the list filled
    // again. The target, 20 June, has no entry of its own: the rows fall on 16, 18 and 19 June.
    frame.SetDayNodeOptions(true, false);
    frame.ShowEvents(false, 0, Day(-7), Day(7));
    Select({Occurrences(gym).front(), Find(kRowEntry, party)});
    // A copy by value: the pointer from `Schedule` leads into the data base and could not tell the
    // state before the drop from the state after it.
    const TScheduledEvent before = *Schedule(gym);
    // `DropOnNode` takes only the target and works on the current selection. Of the two selected
    // rows the plain event moves to the new day; the occurrence's day follows from its schedule's
    // rule and stays.
    frame.DropOnNode(Find(kRowSection, static_cast<std::uint64_t>(Day(5).count)));
    EXPECT_EQ(Stored(party).date, Day(5));
    EXPECT_EQ(Schedule(gym)->recurrence.startDate, before.recurrence.startDate);
    EXPECT_EQ(Schedule(gym)->header.stamp, before.header.stamp) << "nothing changed, nothing written";

    // Grouped by category, Ann's drop leaves Bob's schedule as it is.
    db->currentUser = kAnn;
    Show(true, false, true);
    Select({Occurrences(bobsGym).front()});
    // The same drop cleared the category of events the user may change; here the schedule is
    // Bob's, so "Work" has to remain.
    frame.DropOnNode(Find(kRowSection, kKeyEvents));
    EXPECT_EQ(Schedule(bobsGym)->category, work);
    db->currentUser = 0;
}

TEST_F(EventsCommands, DeletingAnOccurrenceDeletesItsScheduleAndOneUndoBringsItBack) {
    // Every 2 days from 16 June, so several occurrences are shown and two of them can be selected
    // for one delete.
    const std::uint64_t gym = AddSchedule(u"Gym", 1, 2);
    const std::uint64_t party = AddEvent(u"Party", 1);
    Show(true, false);
    // Two occurrences of one schedule and an event, with the Events row.
    const std::vector<TVTNode*> occurrences = Occurrences(gym);
    ASSERT_GE(occurrences.size(), 2u);
    // Four rows stand for two entries: both occurrences lead to the one schedule, which must be
    // deleted once, and the Events row is passed over.
    Select({occurrences[0], occurrences[1], Find(kRowEntry, party), Find(kRowSection, kKeyEvents)});
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    EXPECT_EQ(Schedule(gym), nullptr);
    EXPECT_EQ(db->FindEntry(party, kTableEvents), nullptr);
    EXPECT_EQ(db->GetUndoKind(), kUndoDelete);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    // A single Undo brings back the schedule and the event, though they lie in different tables.
    db->Undo();
    EXPECT_NE(Schedule(gym), nullptr);
    EXPECT_NE(db->FindEntry(party, kTableEvents), nullptr);

    // Header rows only: nothing deleted, no step, the list refreshed all the same.
    Show(true, false);
    Select({Find(kRowSection, kKeyTasks)});
    const std::uint32_t before = db->CurrentUndoStep();
    frame.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    EXPECT_EQ(db->CurrentUndoStep(), before);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});

    // Another user's read-only event stays.
    GiveToBob(party, false);
    db->currentUser = kAnn;
    Show(true, false);
    SelectEvents({party});
    frame.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    EXPECT_NE(db->FindEntry(party, kTableEvents), nullptr);
    Show(true, false);
    // The event was refused for deletion, so after the next fill its row still exists and must
    // hold the focus again.
    ASSERT_NE(frame.EventsTree->Nodes().Focused(), nullptr);
    EXPECT_EQ(frame.EventsTree->Nodes().Focused()->Row.Key, party) << "what may not go keeps the keys";
    db->currentUser = 0;

    // The keys go on from the row that took the deleted one's place, so a second Delete goes on.
    const std::uint64_t picnic = AddEvent(u"Picnic", 1);
    Show(true, false);
    ASSERT_NE(Find(kRowEntry, picnic), nullptr);
    const TVTNode* const picnicRow = Find(kRowEntry, picnic);
    const TVTNode* const below = picnicRow->NextSibling();
    // Party is still stored, so Picnic has at least one neighbour in its section and either
    // `below` or `above` is set.
    const TVTNode* const above =
        picnicRow->Index() > 0 ? picnicRow->Parent->Children[picnicRow->Index() - 1].get() : nullptr;
    // The key is read before the delete, because the nodes belong to the present fill. The row
    // below is expected to take the focus, or the row above if Picnic was the last.
    const std::uint64_t expected = below != nullptr ? below->Row.Key.get() : above->Row.Key.get();
    SelectEvents({picnic});
    frame.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    EXPECT_EQ(db->FindEntry(picnic, kTableEvents), nullptr);
    Show(true, false);
    ASSERT_NE(frame.EventsTree->Nodes().Focused(), nullptr);
    EXPECT_EQ(frame.EventsTree->Nodes().Focused()->Row.Key, expected);
    EXPECT_EQ(frame.EventsTree->Nodes().SelectedCount(), 1u);
}

// The host fills the list again after Undo and Redo: the rows the step touched are then the
// selection, the first of them focused and scrolled into view. Any other fill keeps the selection.
TEST_F(EventsCommands, AFillAfterUndoOrRedoSelectsTheRowsTheStepTouched) {
    // Enough rows for the list to scroll; by name, descending, the lowest names come last.
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 40; ++i) {
        // The tens choose the letter and the units the digit: 0 gives "Event A0", 23 gives "Event
        // C3" and 39 gives "Event D9". The titles thus sort by name in the order they were made,
        // and the days stay within 15 to 21 June.
        const std::u16string title = u"Event " + std::u16string(1, static_cast<char16_t>(u'A' + i / 10)) +
                                     std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
        ids.push_back(AddEvent(title.c_str(), i % 7));
    }
    // Too low for 40 rows, so the bottom ones are out of sight while the list stands at its top.
    frame.resize(700, 260);
    const std::uint64_t lowest = ids[0], secondLowest = ids[1], highest = ids.back();
    TVirtualDrawTree& tree = *frame.EventsTree;
    // `visualRect` is in viewport coordinates, so a row counts as visible when the centre of its
    // first column lies inside the viewport. A row that is not in the list counts as not visible.
    const auto inView = [&](std::uint64_t id) {
        TVTNode* row = Find(kRowEntry, id);
        return row != nullptr &&
               tree.viewport()->rect().contains(tree.visualRect(tree.IndexOf(row, 0)).center());
    };
    const auto selected = [&] {
        std::vector<std::uint64_t> keys;
        for (const TVTNode* node : tree.Nodes().SelectedNodes())
            keys.push_back(node->Row.Key);
        // The order of the selected rows is not what is tested; sorting makes the keys comparable
        // with the expected lists, which are sorted too.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // The user goes back to the top row before the step is taken back or done again.
    const auto moveToTheTop = [&] {
        Show(true, false);
        SelectEvents({highest});
        tree.scrollToTop();
        QCoreApplication::processEvents();
        // Without this the check that a row was scrolled into view could pass on a list that never
        // moved. A deleted row meets it by being absent.
        ASSERT_FALSE(inView(lowest));
    };
    const struct {
        const char* name;
        std::function<void()> command;
        std::vector<std::uint64_t> touched; // sorted
        bool redoneRowsStay;
    } cases[] = {
        {"delete",
         [&] {
             SelectEvents({lowest});
             QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
         },
         {lowest},
         false},
        {"bulk rename",
         [&] {
             SelectEvents({lowest, secondLowest});
             // A digit sorts before a letter, so in descending order both renamed rows stay at the
             // bottom, out of sight when `moveToTheTop` checks the lowest one.
             frame.FrameActions1->ChosenText = u"Event 0";
             PostAction(TFrameActions::kRenameDescription);
         },
         {lowest, secondLowest},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(true, false);
        c.command();
        Messages();

        moveToTheTop();
        // The user's selection is the top row at this point, so the fill has to replace it with
        // the touched rows rather than merely keep it.
        db->Undo();
        Show(true, false);
        EXPECT_EQ(selected(), c.touched);
        ASSERT_NE(tree.Nodes().Focused(), nullptr);
        EXPECT_TRUE(std::count(c.touched.begin(), c.touched.end(), tree.Nodes().Focused()->Row.Key));
        EXPECT_TRUE(inView(tree.Nodes().Focused()->Row.Key));

        // A fill of its own, with no Undo or Redo before it, leaves the user's selection.
        moveToTheTop();
        // `moveToTheTop` filled the list before making its selection, so this second fill has no
        // step left to show and must leave that selection alone.
        Show(true, false);
        EXPECT_EQ(selected(), std::vector<std::uint64_t>{highest});

        // Redo: the rows still shown are selected again; a deleted row leaves the selection.
        db->Redo();
        Show(true, false);
        // After redoing the delete its row is gone, so the selection remains on the top row. After
        // redoing the rename both rows are still listed and become the selection.
        EXPECT_EQ(selected(), c.redoneRowsStay ? c.touched : std::vector<std::uint64_t>{highest});
        // Restores the titles and the deleted event, so the next case starts from the full list of
        // 40.
        db->Undo();
    }
}

TEST_F(EventsCommands, ApplyNowEntersTheNextOccurrenceOrSaysWhyNot) {
    const std::uint64_t gym = AddSchedule(u"Gym", 3);
    const std::uint64_t bobsGym = AddSchedule(u"Bob's gym", 4);
    GiveToBob(bobsGym, true);
    Show(true, false);
    Select({Occurrences(gym).front()});
    ASSERT_TRUE(frame.BtApply->isVisible());
    frame.BtApply->trigger();
    // The rule started on 18 June, today is 15 June. Applying enters an event dated today, which
    // the query below finds, and moves the schedule's start beyond the 18th.
    EXPECT_GT(Schedule(gym)->recurrence.startDate, Day(3)) << "the schedule moved past the entered day";
    std::vector<TEvent> today;
    TEventQuery query;
    query.firstDay = query.lastDay = Day(0);
    db->QueryEvents(today, query);
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today.front().title, u"Gym");
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});

    db->currentUser = kAnn;
    Show(true, false);
    Select({Occurrences(bobsGym).front()});
    TTestResponder dialogs(FailTheTest());
    // The expected message has to be announced before the trigger, as the box would otherwise open
    // with no answer ready for it.
    dialogs.ExpectMessage(QStringLiteral("was not applied"), MessageButton::Ok);
    frame.BtApply->trigger();
    dialogs.VerifyAllAnswered();
    // The start is still 19 June: a refused apply must tell the user why and leave the schedule as
    // it was.
    EXPECT_EQ(Schedule(bobsGym)->recurrence.startDate, Day(4));
    db->currentUser = 0;
}

TEST_F(EventsCommands, ARefreshFromTheFilterBarTravelsToTheOwnerAndOtherCodesDoNothing) {
    AddEvent(u"Party", 0);
    Show(true, false);
    // Posted to the frame itself, as its filter bar would do. The frame handles it and posts a
    // refresh on to the owner, which is what `Messages` collects.
    PostWindowMessage(frame.Handle(), FrameMessage::Rebuild, 0, 0);
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    const std::uint32_t before = db->CurrentUndoStep();
    for (int code : {5, 6, 7})
        frame.ExecuteCommand(code);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(db->CurrentUndoStep(), before);
    // After Detach the list posts to nobody.
    frame.Detach();
    frame.PostRefresh();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EventsCommands, TypingInTheTreeJumpsToTheRowThatStartsSo) {
    AddEvent(u"Alpha", 0);
    const std::uint64_t beta = AddEvent(u"Beta", 0);
    Show(false, false);
    frame.EventsTree->setFocus();
    // The text is given in one piece and in mixed case: "bE" must find "Beta", so case plays no
    // part and the beginning of the name decides.
    frame.EventsTree->keyboardSearch(QStringLiteral("bE"));
    QCoreApplication::processEvents();
    ASSERT_NE(frame.EventsTree->Nodes().Focused(), nullptr);
    EXPECT_EQ(frame.EventsTree->Nodes().Focused()->Row.Key, beta);
    // A result of 0 means a match. A row without any cells must not match typed text, or the
    // search would stop on it.
    EXPECT_NE(TEventsFrame::CompareSearchText(VTUtils::VTRow(), QStringLiteral("b")), 0);
}

TEST_F(EventsCommands, TypingQuicklyFindsTheWholeTypedNameBeforeAShorterOne) {
    const std::uint64_t car = AddEvent(u"Car", 0);
    const std::uint64_t cards = AddEvent(u"Cards", 0);
    AddEvent(u"Bus", 0);
    Show(false, false);
    struct Case {
        const char* typed;
        std::uint64_t found;
    };
    // Ungrouped, the events are direct children of the root, so one level is enough to find the
    // row by its key.
    TVTNode* carRow = nullptr;
    for (const auto& node : frame.EventsTree->Nodes().Root()->Children)
        if (node->Row.Key == car) carRow = node.get();
    ASSERT_NE(carRow, nullptr);
    // The search runs on from the focused row, so it starts on "Car", which agrees with every
    // beginning of "Cards" over its own length; "cars": no row begins so, and "Car" still agrees.
    for (const Case& c :
         {Case{"cards", cards}, Case{"CARDS", cards}, Case{"card", cards}, Case{"cars", car}}) {
        SCOPED_TRACE(c.typed);
        // Puts each case back on "Car"; otherwise it would start from "Cards", where the case
        // before may have ended.
        frame.EventsTree->FocusNode(carRow);
        frame.EventsTree->setFocus();
        // A pause longer than the typing interval starts a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        // Sent key by key, unlike a call with the whole text, so the search runs again for each
        // longer beginning: "c", "ca", "car" and so on.
        QTest::keyClicks(frame.EventsTree, QString::fromLatin1(c.typed));
        QCoreApplication::processEvents();
        ASSERT_NE(frame.EventsTree->Nodes().Focused(), nullptr);
        EXPECT_EQ(frame.EventsTree->Nodes().Focused()->Row.Key, c.found);
    }
}

TEST_F(EventsCommands, TheQuickFilterBarReplacesTheHostsFilters) {
    AddTask(u"Open", 0);
    AddTask(u"Done", 0, kTaskCompleted);
    AddEvent(u"Party", 0);
    // Goes exactly two levels down, kind rows and then their events, so it fits a list grouped by
    // kind alone. Sorting makes the result independent of the list's own order.
    const auto titles = [&] {
        std::vector<std::u16string> shown;
        for (const auto& kind : frame.EventsTree->Nodes().Root()->Children)
            for (const auto& row : kind->Children)
                shown.push_back(std::u16string(row->Row.CellOf(kEvName)->Text));
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    frame.SetKindGrouping(true, false);
    frame.ShowEvents(true, kTaskCompleted, Day(0), Day(0));
    EXPECT_EQ(titles(), (std::vector<std::u16string>{u"Done", u"Party"})) << "the status filter keeps events";
    // Shown, the bar's own status choice (off) replaces the host's; its search box narrows.
    frame.ShowFilterPanel(true);
    frame.FrameFilters1->EdSearch->setText(QStringLiteral("part"));
    // The host still asks for completed tasks, yet the bar's values count. With its status filter
    // off, the search text alone excludes "Open" and "Done".
    frame.ShowEvents(true, kTaskCompleted, Day(0), Day(0));
    EXPECT_EQ(titles(), std::vector<std::u16string>{u"Party"});
    frame.ShowFilterPanel(false);
    frame.ShowEvents(false, 0, Day(0), Day(0));
    EXPECT_EQ(titles().size(), 3u);
}

} // namespace

namespace {

using namespace tavix;
using namespace eventstest;

// Tests of columns, widths and sorting. The column tags are fixed numbers, while positions come
// from the tree, so each check first turns a tag into a position.
class EventsColumns : public EventsFrameTest {
protected:
    EventsColumns() { frame.SetServices(ProgramRegisterServices()); }
    // Returns -1 for a hidden column as well as for a missing one, which lets a test ask whether a
    // column is shown. The position also serves as the header's section number.
    int ColumnOf(int tag) {
        const auto& columns = frame.EventsTree->Nodes().Columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].Tag == tag && columns[i].Visible) return static_cast<int>(i);
        return -1;
    }
    // Reads the top level alone and keeps the order shown, so it needs an ungrouped list and can
    // be used to check the sort.
    std::vector<std::u16string> Titles() {
        std::vector<std::u16string> titles;
        for (const auto& row : frame.EventsTree->Nodes().Root()->Children)
            titles.emplace_back(row->Row.CellOf(kEvName)->Text);
        return titles;
    }
    void ClickHeader(int column) {
        QHeaderView& header = *frame.EventsTree->header();
        // The section's viewport position allows for horizontal scrolling; the click lands 5
        // pixels inside its left edge, at half the header's height.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(column) + 5, header.height() / 2));
        QCoreApplication::processEvents();
    }
};

TEST_F(EventsColumns, TheLayoutAndTheSortAreKeptPerDataBase) {
    AddEvent(u"Early", -2);
    AddEvent(u"Late", 2);
    Show(false, false);
    const std::string section = frame.LayoutSection();
    EXPECT_EQ(section, "EventsFrameTest_" + std::to_string(db->dataBaseHeader.dataBaseId));
    EXPECT_EQ(ColumnOf(kEvComment), -1);
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Late", u"Early"})) << "by name, descending";

    TTestResponder dialogs(FailTheTest());
    // The answer is registered first and runs while the form is open: it ticks the second entry,
    // the comment column, and closes the form with its OK button.
    dialogs.ExpectModal(QStringLiteral("TFormColumns"), [](QDialog& form) {
        auto* chooser = form.findChild<TColumnsFrame*>();
        ASSERT_NE(chooser, nullptr);
        chooser->ColumnsList->item(1)->setCheckState(Qt::Checked);
        form.findChild<QPushButton*>(QStringLiteral("BtOk"))->click();
    });
    frame.CustomizeColumns();
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
    EXPECT_EQ(GetSettings()->ReadInteger(section, "ShowColumns_1", -1), 1);
    EXPECT_TRUE(frame.EventsTree->Nodes().Root()->Children.empty()) << "emptied for the host to fill";
    Show(false, false);
    EXPECT_GE(ColumnOf(kEvComment), 0);

    // A click on Date sorts by it in the same direction; a second click turns the direction.
    ClickHeader(ColumnOf(kEvDate));
    EXPECT_EQ(GetSettings()->ReadInteger(section, "SortIndex", -1), kEvDate);
    EXPECT_EQ(GetSettings()->ReadInteger(section, "SortOrder", -1), 0);
    // By name descending "Late" already came first, and by date descending 17 June also precedes
    // 13 June. The titles cannot show the new sort column, so the stored settings are read as
    // well.
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Late", u"Early"}));
    ClickHeader(ColumnOf(kEvDate));
    EXPECT_EQ(GetSettings()->ReadInteger(section, "SortOrder", -1), 1);
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Early", u"Late"}));

    // Another data-base file has its own layout, loaded at its first fill.
    db->dataBaseHeader.dataBaseId += 1;
    Show(false, false);
    EXPECT_NE(frame.LayoutSection(), section);
    EXPECT_EQ(ColumnOf(kEvComment), -1);
}

TEST_F(EventsColumns, DefaultWidthsShowTheUsualTextsWhole) {
    const std::uint64_t appointments = AddCategory(kRootEvents, u"Appointments");
    const std::uint64_t task = AddTask(u"Dentist", 1, kTaskInProgress, appointments);
    // The program's category pictures, which the list takes as it starts.
    ImageList icons(QSize(24, 24));
    icons.Add(DrawPlaceholderIcon(QSize(24, 24), 0));
    GetSettings()->CategoriesIcons24 = &icons;
    // The fixture's constructor has already started the frame without pictures. It is detached and
    // started again while the settings point to the icons, which is when the list takes them.
    frame.Detach();
    frame.Initialize(owner.Handle(), "EventsFrameTest", {});
    frame.Localize();
    // The image list is local to this test, so the settings must not go on pointing to it.
    GetSettings()->CategoriesIcons24 = nullptr;
    Show(false, false);
    const TVTNode* row = Find(kRowEntry, task);
    ASSERT_NE(row, nullptr);
    const QFontMetrics metrics(frame.EventsTree->font());
    for (const int tag : {kEvStatus, kEvCategory}) {
        SCOPED_TRACE(tag);
        const VTUtils::VTColumn* cell = row->Row.CellOf(tag);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->Images, nullptr);
        // Each icon takes its own width and a quarter more as a gap: at 24 pixels that is 24 + 6 =
        // 30. What remains of the section must hold the whole text.
        const int iconRoom =
            static_cast<int>(cell->Icons.size()) * (cell->Images->Width() + cell->Images->Width() / 4);
        const int room = frame.EventsTree->header()->sectionSize(ColumnOf(tag)) - iconRoom;
        EXPECT_GE(room, metrics.horizontalAdvance(ToQString(cell->Text)))
            << ToQString(cell->Text).toStdString();
    }
    // A width the user chose stays as he left it.
    db->dataBaseHeader.dataBaseId += 1;
    // Written after the id has changed, so it goes to the new section, and before the fill that
    // loads this layout. The stored 60 pixels must then win over the default width.
    GetSettings()->WriteColumnWidth(frame.LayoutSection(), kEvCategory, 60);
    Show(false, false);
    EXPECT_EQ(frame.EventsTree->header()->sectionSize(ColumnOf(kEvCategory)), 60);
}

} // namespace
