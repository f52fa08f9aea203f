// The event editor opened by the list's Add, Copy and Edit: what it shows, what it stores, one undo
// step per accepted dialog that one Undo reverts, and what it does when the entry is gone.

#include "EventsFrameSupport.h"

#include "CollapsiblePanel.h"
#include "FrameAccessRestrictions.h"
#include "FrameSchedule.h"
#include "StoredCopies.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitEditEvent.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

namespace {

using namespace tavix;
using namespace eventstest;
using tavix::testing::StoreChanged;

// The cast is unchecked, so use it only in scripts expected under the name FormEditEvent.
TFormEditEvent& Editor(QDialog& form) {
    return static_cast<TFormEditEvent&>(form);
}

// Clicks the real button instead of calling accept(), so the test takes the user's path and a
// disabled OK would leave the dialog open.
void Accept(QDialog& form) {
    QTest::mouseClick(Editor(form).FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
}

// Day counts start at 0 on January 1, 1970; 19889, for example, is June 15, 2024.
QDate ToQDate(ADate day) {
    return QDate(1970, 1, 1).addDays(day.count);
}

class EventEditor : public EventsFrameTest {
protected:
    // What the data base holds of events and scheduled events, to tell that an Undo restored it.
    using Snapshot = std::vector<std::tuple<std::uint64_t, std::u16string, std::int32_t, std::uint64_t, int>>;
    // Events come first, then scheduled events, in the order the data base returns them. Two
    // snapshots are equal only if that order matches too.
    Snapshot Contents() {
        Snapshot contents;
        std::vector<TEvent> events;
        db->GetEvents(events, true);
        for (const TEvent& e : events)
            contents.emplace_back(e.header.id, e.title, e.date.count, e.category, e.task);
        std::vector<TScheduledEvent> schedules;
        db->GetScheduledEvents(schedules, true);
        for (const TScheduledEvent& e : schedules)
            contents.emplace_back(e.header.id, e.title, e.recurrence.kind, e.category, e.task);
        return contents;
    }
    // Returns the first event with that title, or null. The pointer leads into found_, which the
    // next call clears and fills again, so use it before searching for another event.
    const TEvent* FindTitle(std::u16string_view title) {
        found_.clear();
        db->GetEvents(found_, true);
        for (const TEvent& e : found_)
            if (e.title == title) return &e;
        return nullptr;
    }
    // Searches the scheduled events alone and keeps them in a list of its own, so a pointer from
    // FindTitle stays good across this call. The next FindSchedule ends the life of its own
    // earlier result.
    const TScheduledEvent* FindSchedule(std::u16string_view title) {
        schedules_.clear();
        db->GetScheduledEvents(schedules_, true);
        for (const TScheduledEvent& e : schedules_)
            if (e.title == title) return &e;
        return nullptr;
    }
    std::vector<TEvent> found_;
    std::vector<TScheduledEvent> schedules_;
};

TEST_F(EventEditor, EachAcceptedCommandIsOneUndoStepThatOneUndoReverts) {
    const std::uint64_t party = AddEvent(u"Party", 1, home);
    const std::uint64_t gym = AddSchedule(u"Gym", 2);
    // A list of several days proposes the date saved last. Day(-3) is not today, so a proposal of
    // today would be noticed.
    GetSettings()->LastEntryDate = Day(-3).count;
    // command opens the dialog, script plays the user inside it and check looks at the data base
    // after it has closed. The cases share party and gym, which works because every round ends
    // with an Undo.
    const struct {
        const char* name;
        std::function<void()> command;
        TTestResponder::FormScript script;
        std::int32_t undoKind;
        std::function<void()> check;
    } cases[] = {
        {"Add on a list of several days: a task on the last date saved",
         [&] { QTest::mouseClick(frame.BtAdd, Qt::LeftButton); },
         [](QDialog& form) {
             TFormEditEvent& editor = Editor(form);
             EXPECT_TRUE(editor.BtTask->isChecked());
             // isVisibleTo asks whether the panel would show along with the form, so the answer
             // depends on the panel's own state and not on the window's.
             EXPECT_TRUE(editor.StatusPanel->isVisibleTo(&editor));
             EXPECT_EQ(editor.CBStatus->currentIndex(), kTaskInProgress);
             EXPECT_EQ(editor.CBPriority->currentIndex(), kDefaultTaskPriority);
             EXPECT_EQ(editor.EdDate->date(), ToQDate(Day(-3)));
             QTest::keyClicks(editor.EdName, QStringLiteral("Buy milk"));
             Accept(form);
         },
         kUndoAdd,
         [&] {
             const TEvent* added = FindTitle(u"Buy milk");
             ASSERT_NE(added, nullptr);
             EXPECT_EQ(added->task, 1);
             EXPECT_EQ(added->date, Day(-3));
         }},
        {"Add with a weekly rule: a scheduled task",
         [&] { frame.ExecuteCommand(static_cast<int>(PanelCommand::Add)); },
         [](QDialog& form) {
             TFormEditEvent& editor = Editor(form);
             EXPECT_EQ(editor.SchedulePanel->Caption(), QStringLiteral("Schedule: Not set"));
             EXPECT_EQ(editor.FilesPanel->Caption(), QStringLiteral("Files (0)"));
             editor.EdName->setText(QStringLiteral("Water plants"));
             editor.FrameSchedule1->TypeList()->setCurrentIndex(1);
             // Lets the form finish whatever the choice of a rule has queued before its date field
             // and captions are read.
             QCoreApplication::processEvents();
             EXPECT_FALSE(editor.EdDate->isEnabled()) << "the rule gives the dates";
             EXPECT_EQ(editor.SchedulePanel->Caption(), QStringLiteral("Schedule: Weekly"));
             // Opening one section closes the other two.
             if (!editor.RightPanelVisible()) editor.BtExSettings->trigger();
             // The action for the advanced settings toggles, so it is triggered above only while
             // the column is hidden; otherwise it would close the column whose header is clicked
             // here.
             QTest::mouseClick(editor.FilesPanel->Header(), Qt::LeftButton);
             EXPECT_FALSE(editor.FilesPanel->IsCollapsed());
             EXPECT_TRUE(editor.CategoriesPanel->IsCollapsed());
             EXPECT_TRUE(editor.SchedulePanel->IsCollapsed());
             Accept(form);
         },
         kUndoAdd,
         [&] {
             const TScheduledEvent* added = FindSchedule(u"Water plants");
             ASSERT_NE(added, nullptr);
             EXPECT_EQ(added->recurrence.kind, TRecurrence::kWeekly);
             EXPECT_EQ(added->task, 1);
             // The rule decides where the entry goes: it is stored as a scheduled event alone,
             // with no plain event of the same title beside it.
             EXPECT_EQ(FindTitle(u"Water plants"), nullptr);
         }},
        {"Edit an event, turned into a plain event",
         [&] {
             SelectEvents({party});
             frame.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
         },
         [](QDialog& form) {
             TFormEditEvent& editor = Editor(form);
             EXPECT_EQ(editor.EdName->text(), QStringLiteral("Party"));
             EXPECT_FALSE(editor.SchedulePanel->isVisibleTo(&editor));
             editor.EdName->setText(QStringLiteral("Garden party"));
             editor.BtTask->trigger();
             // Completed is chosen while the entry is a task, and then the kind changes to event.
             // The check expects kTaskInProgress, so a status picked in a panel that is hidden at
             // OK must not reach the stored event.
             editor.CBStatus->setCurrentIndex(kTaskCompleted);
             editor.BtEvent->trigger();
             EXPECT_FALSE(editor.StatusPanel->isVisibleTo(&editor));
             Accept(form);
         },
         kUndoEdit,
         [&] {
             const TEvent edited = Stored(party);
             EXPECT_EQ(edited.title, u"Garden party");
             EXPECT_EQ(edited.task, 0);
             EXPECT_EQ(edited.status, kTaskInProgress);
             EXPECT_EQ(edited.category, home);
         }},
        {"Edit an occurrence edits its scheduled event, without a date field",
         [&] {
             // An occurrence is only a row of its schedule. Editing it must change the scheduled
             // event itself, so the check expects the same id and the rule it had before.
             Select({Occurrences(gym).front()});
             frame.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
         },
         [](QDialog& form) {
             TFormEditEvent& editor = Editor(form);
             EXPECT_FALSE(editor.EdDate->isVisibleTo(&editor));
             EXPECT_TRUE(editor.RightPanelVisible());
             EXPECT_FALSE(editor.SchedulePanel->IsCollapsed());
             editor.EdName->setText(QStringLiteral("Swimming"));
             Accept(form);
         },
         kUndoEdit,
         [&] {
             ASSERT_NE(Schedule(gym), nullptr);
             EXPECT_EQ(FindSchedule(u"Swimming")->header.id, gym);
             EXPECT_EQ(Schedule(gym)->recurrence.kind, TRecurrence::kEveryNDays);
         }},
        {"Copy an event: a new one on the last date saved",
         [&] {
             SelectEvents({party});
             QTest::mouseClick(frame.BtCopy, Qt::LeftButton);
         },
         [](QDialog& form) {
             EXPECT_EQ(Editor(form).EdName->text(), QStringLiteral("Party"));
             Editor(form).EdName->setText(QStringLiteral("Party again"));
             Accept(form);
         },
         kUndoAdd,
         [&] {
             const TEvent* copy = FindTitle(u"Party again");
             ASSERT_NE(copy, nullptr);
             // A different id, and the old title still on the source, show that OK made a second
             // event instead of renaming the first.
             EXPECT_NE(copy->header.id, party);
             EXPECT_EQ(copy->category, home);
             EXPECT_EQ(copy->date, Day(-3));
             EXPECT_EQ(Stored(party).title, u"Party");
         }},
        {"Copy of a scheduled event is a plain event unless a rule is chosen",
         [&] {
             Select({Occurrences(gym).front()});
             frame.ExecuteCommand(static_cast<int>(PanelCommand::Copy));
         },
         [](QDialog& form) {
             // The rule is not taken over from the source. That is why the date field shows here,
             // although it is hidden when the same occurrence is edited.
             EXPECT_EQ(Editor(form).FrameSchedule1->Kind(), TRecurrence::kNotSet);
             EXPECT_TRUE(Editor(form).EdDate->isVisibleTo(&form));
             Editor(form).EdName->setText(QStringLiteral("Gym once"));
             Accept(form);
         },
         kUndoAdd,
         [&] {
             EXPECT_NE(FindTitle(u"Gym once"), nullptr);
             EXPECT_EQ(FindSchedule(u"Gym once"), nullptr);
         }},
        {"Copy on a category row starts in that category",
         [&] {
             // Fills the list again with category rows, since the plain filling at the top of the
             // loop has none to select.
             Show(true, false, true);
             Select({Find(kRowGroup, home)});
             frame.ExecuteCommand(static_cast<int>(PanelCommand::Copy));
         },
         [](QDialog& form) {
             Editor(form).EdName->setText(QStringLiteral("At home"));
             Accept(form);
         },
         kUndoAdd,
         [&] {
             const TEvent* added = FindTitle(u"At home");
             ASSERT_NE(added, nullptr);
             EXPECT_EQ(added->category, home);
         }},
        {"Copy on the Tasks row is a new entry",
         [&] {
             // A section row is no entry, so there is nothing to copy and the title starts empty.
             Select({Find(kRowSection, kKeyTasks)});
             frame.ExecuteCommand(static_cast<int>(PanelCommand::Copy));
         },
         [](QDialog& form) {
             EXPECT_TRUE(Editor(form).EdName->text().isEmpty());
             Editor(form).EdName->setText(QStringLiteral("Fresh"));
             Accept(form);
         },
         kUndoAdd, [&] { EXPECT_NE(FindTitle(u"Fresh"), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(true, false);
        // Taken after the filling and just before the command, so the only thing between the two
        // snapshots is the command and its Undo.
        const Snapshot before = Contents();
        const std::uint32_t stepBefore = db->CurrentUndoStep();
        {
            // The responder has to be in place first: the dialog is modal, so the command does not
            // return until the script has closed it. VerifyAllAnswered then catches a command that
            // opened no dialog at all.
            TTestResponder dialogs(FailTheTest());
            dialogs.ExpectModal(QStringLiteral("FormEditEvent"), c.script);
            c.command();
            dialogs.VerifyAllAnswered();
        }
        // Exactly one message is expected. The frame asks its host for a new filling instead of
        // filling itself.
        EXPECT_EQ(Messages(), std::vector<unsigned>{FrameMessage::Rebuild});
        // Has to run before the Undo below, which takes the stored result away again.
        c.check();
        // Exactly one step more: if the dialog stored its parts in several steps, a single Undo
        // would leave some of them behind.
        EXPECT_EQ(db->CurrentUndoStep(), stepBefore + 1);
        EXPECT_EQ(db->GetUndoKind(), c.undoKind);
        db->Undo();
        EXPECT_EQ(Contents(), before);
        // Saving an entry moves this date on, and later rows expect Day(-3) again, so it is put
        // back by hand.
        GetSettings()->LastEntryDate = Day(-3).count;
    }
}

// OK on an event or a scheduled event left as it was stores nothing: no undo step, and the change
// time stays, which a merge would otherwise take for a change after the other computer's.
TEST_F(EventEditor, OkOnAnUnchangedEventStoresNothing) {
    const std::uint64_t party = AddEvent(u"Party", 1, home);
    const std::uint64_t gym = AddSchedule(u"Gym", 2);
    const struct {
        const char* name;
        std::uint64_t id;
        // Scheduled events are found in the general table and events in their own, so each id has
        // to be looked up together with its table.
        tavix::EntryTable table;
        std::function<void()> select;
    } cases[] = {
        {"event", party, tavix::kTableEvents, [&] { SelectEvents({party}); }},
        {"scheduled event", gym, tavix::kTableGeneral, [&] { Select({Occurrences(gym).front()}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(true, false);
        // Once renamed, it is stored as the editor stores it.
        for (const bool rename : {true, false}) {
            // Read anew in each pass: the renaming pass moves both on, and the untouched pass must
            // be measured from there.
            const std::uint64_t stamp = db->FindEntry(c.id, c.table)->header.stamp;
            const std::uint32_t step = db->CurrentUndoStep();
            TTestResponder dialogs(FailTheTest());
            dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [rename](QDialog& form) {
                if (rename) Editor(form).EdName->setText(Editor(form).EdName->text() + QStringLiteral(" 2"));
                Accept(form);
            });
            c.select();
            frame.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
            dialogs.VerifyAllAnswered();
            EXPECT_EQ(db->CurrentUndoStep(), rename ? step + 1 : step);
            // The stamp has to differ after the rename and be equal after the bare OK. Comparing
            // the outcome with rename covers both directions in one line.
            EXPECT_EQ(db->FindEntry(c.id, c.table)->header.stamp != stamp, rename);
        }
    }
}

// The day's due date is entered while the schedule's editor is open, which moves the schedule's
// start on. OK after a change of the comment keeps the moved start; a start the user sets himself
// is stored as he set it.
TEST_F(EventEditor, AScheduleMovedOnWhileItsEditorIsOpenKeepsItsNewStartUnlessTheUserSetsOne) {
    for (const bool setStart : {false, true}) {
        SCOPED_TRACE(setStart ? "start set by the user" : "start left alone");
        // Each pass gets a schedule of its own under another name, so the start moved or set in
        // the first pass cannot leak into the second.
        const std::uint64_t gym = AddSchedule(setStart ? u"Swim" : u"Gym", 0);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [&](QDialog& form) {
            // Plays the change behind the open editor, which has loaded the earlier start by now.
            // The next line makes sure the start really moved; otherwise the test would prove
            // nothing.
            db->RefreshSchedules();
            ASSERT_EQ(Schedule(gym)->recurrence.startDate, Day(7));
            Editor(form).EdComment->setPlainText(QStringLiteral("bring a towel"));
            // Day(3) is neither the earlier start nor the moved one, Day(7), so the stored value
            // tells which of them won.
            if (setStart) Editor(form).FrameSchedule1->BeginDate()->setDate(ToQDate(Day(3)));
            Accept(form);
        });
        TFormEditEvent editor;
        // Returns the id of the stored entry. Where the dialog is cancelled or never opens, the
        // tests below expect 0.
        EXPECT_EQ(editor.ExecuteEdit(true, gym), gym);
        dialogs.VerifyAllAnswered();
        ASSERT_NE(Schedule(gym), nullptr);
        EXPECT_EQ(Schedule(gym)->recurrence.startDate, setStart ? Day(3) : Day(7));
        // A scheduled event holds only the id of its comment, so the text has to be fetched
        // through the data base.
        EXPECT_EQ(db->GetText(Schedule(gym)->commentTextId), u"bring a towel");
    }
}

TEST_F(EventEditor, AOneDayListProposesItsDayAndTheSavedDateIsRemembered) {
    frame.SetKindGrouping(true, false);
    frame.ShowEvents(false, 0, Day(4), Day(4));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        // A list of a single day proposes that day itself and not the date saved last.
        EXPECT_EQ(Editor(form).EdDate->date(), ToQDate(Day(4)));
        Editor(form).EdName->setText(QStringLiteral("Fourth"));
        Accept(form);
    });
    frame.BtMenuAddClick();
    EXPECT_EQ(GetSettings()->LastEntryDate, Day(4).count);
    // A range given backwards is swapped: a longer range proposes the date saved last.
    frame.ShowEvents(false, 0, Day(6), Day(-6));
    EXPECT_EQ(frame.FirstDay(), Day(-6));
    // Day(4) is neither end of the range. It comes from the entry saved a moment ago, by way of
    // LastEntryDate.
    EXPECT_EQ(frame.NewEntryDate(), Day(4));
}

TEST_F(EventEditor, TheSavedEntryIsSelectedAndFocusedByTheNextFill) {
    const std::uint64_t party = AddEvent(u"Party", 1);
    // The new entry takes the date saved last, inside the shown fortnight.
    GetSettings()->LastEntryDate = Day(2).count;
    Show(true, false);
    // Another entry is selected beforehand, so a selection that merely stayed where it was would
    // fail the checks below.
    SelectEvents({party});
    frame.setFocus(); // the focus elsewhere, as after the editor closes
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        Editor(form).EdName->setText(QStringLiteral("Fresh"));
        Accept(form);
    });
    frame.ExecuteCommand(1);
    dialogs.VerifyAllAnswered();
    // Used again after the list is refilled, so no other FindTitle may come in between: it would
    // replace the list this points into.
    const TEvent* fresh = FindTitle(u"Fresh");
    ASSERT_NE(fresh, nullptr);
    Show(true, false); // what the host does on the list's Rebuild
    const TVTNodeTree& nodes = frame.EventsTree->Nodes();
    ASSERT_NE(nodes.Focused(), nullptr);
    EXPECT_EQ(nodes.Focused(), Find(kRowEntry, fresh->header.id));
    EXPECT_EQ(nodes.SelectedCount(), 1u);
    // Asks the frame which of its children holds the focus within it, so the answer does not hang
    // on the window being active.
    EXPECT_EQ(frame.focusWidget(), frame.EventsTree);
    EXPECT_TRUE(frame.BtEdit->isEnabled());
    // A later fill leaves the selection to the user.
    SelectEvents({party});
    // The request to select the new entry must be used up by the first filling. If it were still
    // pending, this one would move the focus from Party back to Fresh.
    Show(true, false);
    EXPECT_EQ(nodes.Focused(), Find(kRowEntry, party));
}

// A scheduled event shows only as its occurrences: the keyboard goes on from the first one.
TEST_F(EventEditor, ANewScheduledEventSelectsItsFirstOccurrence) {
    const std::uint64_t party = AddEvent(u"Party", 1);
    Show(true, false);
    SelectEvents({party});
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        QTest::keyClicks(Editor(form).EdName, QStringLiteral("Stretch"));
        Editor(form).FrameSchedule1->SetKind(TRecurrence::kWeekly);
        // Return in the title works as OK, so this entry is stored from the keyboard alone.
        QTest::keyClick(Editor(form).EdName, Qt::Key_Return);
    });
    frame.ExecuteCommand(1);
    dialogs.VerifyAllAnswered();
    const TScheduledEvent* added = FindSchedule(u"Stretch");
    ASSERT_NE(added, nullptr);
    Show(true, false);
    const std::vector<TVTNode*> shown = Occurrences(added->header.id);
    // With a single occurrence the first would also be the last, and the focus check below could
    // not tell which of them was meant.
    ASSERT_GE(shown.size(), 2u);
    const TVTNodeTree& nodes = frame.EventsTree->Nodes();
    EXPECT_EQ(nodes.Focused(), shown.front());
    EXPECT_EQ(nodes.SelectedCount(), 1u);
    EXPECT_TRUE(frame.BtEdit->isEnabled());
}

TEST_F(EventEditor, CancelStoresNothingAndPostsNothing) {
    const std::uint64_t party = AddEvent(u"Party", 1);
    Show(true, false);
    SelectEvents({party});
    const std::uint32_t before = db->CurrentUndoStep();
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        // The title is changed before the cancel, so the test shows that input stays in the form
        // until OK.
        Editor(form).EdName->setText(QStringLiteral("Changed"));
        form.reject();
    });
    frame.BtMenuEditClick();
    dialogs.VerifyAllAnswered();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Stored(party).title, u"Party");
    EXPECT_EQ(db->CurrentUndoStep(), before);
}

TEST_F(EventEditor, AnEntryThatVanishedIsReportedAndNotOpened) {
    const std::uint64_t party = AddEvent(u"Party", 1);
    ASSERT_TRUE(db->DeleteEntry(kTableEvents, party, true));
    // Both kinds are asked for the same id. The event is deleted and no scheduled event has that
    // id, so either lookup finds nothing.
    for (bool scheduled : {false, true}) {
        SCOPED_TRACE(scheduled);
        TTestResponder dialogs(FailTheTest());
        // Only a message is expected, no form, so an editor that opened all the same would be a
        // dialog without an answer.
        dialogs.ExpectMessage(QStringLiteral("no longer exists"), MessageButton::Ok);
        TFormEditEvent editor;
        EXPECT_EQ(editor.ExecuteEdit(scheduled, party), 0u);
        dialogs.VerifyAllAnswered();
    }
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("no longer exists"), MessageButton::Ok);
    TFormEditEvent editor;
    // A copy needs its source just as an edit does: with the source gone, nothing is created and
    // the result is 0.
    EXPECT_EQ(editor.ExecuteCopy({.sourceId = party, .date = Day(0)}), 0u);
}

TEST_F(EventEditor, AnotherUsersReadOnlyEventOpensLockedAndACopyIsTheUsersOwn) {
    constexpr std::uint64_t kBob = 7002;
    constexpr std::uint64_t kAnn = 7001;
    const std::uint64_t party = AddEvent(u"Party", 1);
    {
        auto copy = std::make_unique<TEvent>(Stored(party));
        // The event becomes Bob's and read only before Ann is the current user, so the state she
        // meets is not her own doing.
        copy->SetAccess(1, 0, kBob);
        ASSERT_TRUE(db->StoreEntry(copy));
    }
    db->currentUser = kAnn;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        // OK is the lock: with it disabled the form can only be left by cancelling, and
        // ExecuteEdit returns 0.
        EXPECT_FALSE(Editor(form).FrameAccessRestrictions1->OkButton()->isEnabled());
        form.reject();
    });
    {
        TFormEditEvent editor;
        EXPECT_EQ(editor.ExecuteEdit(false, party), 0u);
    }
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        EXPECT_TRUE(Editor(form).FrameAccessRestrictions1->OkButton()->isEnabled());
        Editor(form).EdName->setText(QStringLiteral("Ann's party"));
        Accept(form);
    });
    TFormEditEvent editor;
    const std::uint64_t copy = editor.ExecuteCopy({.sourceId = party, .date = Day(2)});
    ASSERT_NE(copy, 0u);
    // Owner and flag must not come along from the source. A copy that stayed Bob's and read only
    // would be locked for Ann, who made it.
    EXPECT_EQ(Stored(copy).header.owner, kAnn);
    EXPECT_EQ(Stored(copy).header.readOnly, 0);
    EXPECT_EQ(Stored(copy).date, Day(2));
    db->currentUser = 0;
}

// A copy is the user's new event: it takes only the tags he sees, since a tag hidden from him
// would go on it unseen and he could not take it off.
TEST_F(EventEditor, ACopyTakesOnlyTheTagsTheUserSees) {
    constexpr std::uint64_t kAnn = 7001;
    // Marked hidden and not read only, so user 0 sees the tag and Ann does not.
    const std::uint64_t secret = AddMarkedCategoryBelow(*db, kRootTags, u"Secret", 0, 1);
    TEvent party = Make(u"Party", 1, false);
    party.tags = {urgent, secret};
    const std::uint64_t partyId = Add(party);
    const struct {
        const char* name;
        std::uint64_t user;
        std::vector<std::uint64_t> tags;
    } cases[] = {
        {"administrator", 0, {urgent, secret}},
        {"another user", kAnn, {urgent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->currentUser = c.user;
        TTestResponder dialogs(FailTheTest());
        // OK without touching a field still stores the copy, unlike an edit left as it was,
        // because the copy is a new entry.
        dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) { Accept(form); });
        TFormEditEvent editor;
        const std::uint64_t copy = editor.ExecuteCopy({.sourceId = partyId, .date = Day(2)});
        dialogs.VerifyAllAnswered();
        ASSERT_NE(copy, 0u);
        // The result is read back as user 0, so that a hidden tag which did get onto the copy
        // would show.
        db->currentUser = 0;
        std::vector<std::uint64_t> tags = Stored(copy).tags;
        // The order of the tags is not the subject here, so both lists are sorted before they are
        // compared.
        std::sort(tags.begin(), tags.end());
        std::vector<std::uint64_t> expected = c.tags;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tags, expected);
    }
}

TEST_F(EventEditor, TheKindAndTheAdvancedSettingsAreReachedByTab) {
    Show(true, false);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        TFormEditEvent& editor = Editor(form);
        std::vector<QWidget*> reached;
        // The focus chain is a ring, so the walk ends when it is back at the title. Keeping only
        // visible, enabled widgets that accept Tab leaves the stops a user would really reach.
        for (QWidget* w = editor.EdName->nextInFocusChain(); w != editor.EdName; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&form) && w->isEnabled())
                reached.push_back(w);
        const auto reachable = [&](QAction* action) {
            // An action cannot take the focus itself; the button that the tool bar made for it is
            // what has to be in the chain.
            QWidget* button = editor.TransactionType->widgetForAction(action);
            return std::find(reached.begin(), reached.end(), button) != reached.end();
        };
        EXPECT_TRUE(reachable(editor.BtTask));
        EXPECT_TRUE(reachable(editor.BtEvent));
        ASSERT_TRUE(reachable(editor.BtExSettings));
        const bool shown = editor.AdvancedSettingsPanel->isVisibleTo(&form);
        QTest::keyClick(editor.TransactionType->widgetForAction(editor.BtExSettings), Qt::Key_Space);
        // The column may start open or closed, depending on the saved setting, so the test asks
        // for a flip and not for a fixed state.
        EXPECT_NE(editor.AdvancedSettingsPanel->isVisibleTo(&form), shown);
        form.reject();
    });
    frame.BtMenuAddClick();
    dialogs.VerifyAllAnswered();
}

// Enter on a button that has the keys presses it, as Space does; it had gone to OK, which stored
// the entry and closed the editor.
TEST_F(EventEditor, EnterPressesTheButtonWithTheKeysAndLeavesTheEditorOpen) {
    Show(true, false);
    const Snapshot before = Contents();
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        // A widget gets the keyboard focus only in the active window, and without this wait the
        // hasFocus checks below could fail. An ASSERT in a script leaves the script only, not the
        // test around it.
        ASSERT_TRUE(QTest::qWaitFor([&form] { return QApplication::activeWindow() == &form; }));
        TFormEditEvent& editor = Editor(form);
        QWidget* advanced = editor.TransactionType->widgetForAction(editor.BtExSettings);
        QWidget* eventKind = editor.TransactionType->widgetForAction(editor.BtEvent);
        // The starting states of the column and the files section are noted, since pressing a
        // button toggles them and the cases look for the opposite.
        const bool shown = editor.AdvancedSettingsPanel->isVisibleTo(&form);
        const bool filesOpen = !editor.FilesPanel->IsCollapsed();
        QWidget* access = editor.FrameAccessRestrictions1->findChild<QWidget*>(QStringLiteral("BtAccess"));
        ASSERT_NE(access, nullptr);
        const struct {
            const char* name;
            QWidget* button;
            std::function<bool()> pressed;
        } cases[] = {
            {"the advanced settings", advanced,
             [&] { return editor.AdvancedSettingsPanel->isVisibleTo(&form) != shown; }},
            {"the kind", eventKind, [&] { return editor.BtEvent->isChecked(); }},
            {"a section's header", editor.FilesPanel->Header(),
             [&] { return editor.FilesPanel->IsCollapsed() == filesOpen; }},
            {"the access button", access,
             [&] {
                 // The menu is closed again before the answer is returned; left open, it would go
                 // on taking the keys.
                 QMenu* menu = editor.FrameAccessRestrictions1->AccessMenu();
                 const bool open = menu->isVisible();
                 menu->hide();
                 return open;
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The first case may have closed the column that holds the section's header. Space on
            // the advanced settings opens it again, since a hidden button cannot take the focus.
            if (!c.button->isVisible()) QTest::keyClick(advanced, Qt::Key_Space);
            c.button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(c.button->hasFocus());
            QTest::keyClick(c.button, Qt::Key_Return);
            QCoreApplication::processEvents();
            // Fatal, because the remaining cases need the open form.
            ASSERT_TRUE(form.isVisible()) << "Enter closed the editor";
            EXPECT_TRUE(c.pressed());
        }
        form.reject();
    });
    frame.BtMenuAddClick();
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(Contents(), before);
}

// Enter on the focused Cancel cancels: it had gone on to OK, which stored what was typed. Back in the
// title, Enter stores again.
TEST_F(EventEditor, EnterOnTheFocusedCancelStoresNothing) {
    Show(true, false);
    const Snapshot before = Contents();
    TTestResponder dialogs(FailTheTest());
    for (const bool backToTheTitle : {false, true}) {
        SCOPED_TRACE(backToTheTitle ? "back in the title" : "on Cancel");
        dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [backToTheTitle](QDialog& form) {
            ASSERT_TRUE(QTest::qWaitFor([&form] { return QApplication::activeWindow() == &form; }));
            TFormEditEvent& editor = Editor(form);
            QTest::keyClicks(editor.EdName, QStringLiteral("Typed"));
            QPushButton* cancel = editor.FrameAccessRestrictions1->CancelButton();
            // Both passes visit Cancel. The second then returns to the title, which checks that
            // having had the focus there does not change what Enter does afterwards.
            cancel->setFocus(Qt::TabFocusReason);
            QWidget* target = cancel;
            if (backToTheTitle) {
                editor.EdName->setFocus(Qt::BacktabFocusReason);
                target = editor.EdName;
            }
            QTest::keyClick(target, Qt::Key_Return);
            EXPECT_FALSE(form.isVisible());
            // The form closes either way, so only its result tells OK from Cancel.
            EXPECT_EQ(form.result(), backToTheTitle ? QDialog::Accepted : QDialog::Rejected);
        });
        frame.BtMenuAddClick();
        dialogs.VerifyAllAnswered();
        // Only the pass on Cancel must leave the data base as it was; the other one is meant to
        // store "Typed", which is looked for after the loop.
        if (!backToTheTitle) {
            EXPECT_EQ(Contents(), before);
        }
    }
    EXPECT_NE(FindTitle(u"Typed"), nullptr);
}

TEST_F(EventEditor, OkFollowsTheChosenReferencesAndTheFormKeepsItsSettings) {
    constexpr std::uint64_t kBob = 7002;
    const std::uint64_t bobsKind = AddCategory(kRootEvents, u"Bob's kind");
    {
        ASSERT_TRUE(StoreChanged<TCategory>(*db, bobsKind, kTableGeneral,
                                            [&](TCategory& copy) { copy.SetAccess(1, 0, kBob); }));
    }
    // Neither the owner of the category nor the administrator, so the read-only flag applies to
    // this user.
    db->currentUser = 7001;
    bool rightPanel = false;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [&](QDialog& form) {
        TFormEditEvent& editor = Editor(form);
        QPushButton* ok = editor.FrameAccessRestrictions1->OkButton();
        EXPECT_TRUE(ok->isEnabled());
        // Puts a category into the selector as a choice would. The queued events and the layout
        // then have to be worked off before the state of OK is asked.
        const auto choose = [&](std::uint64_t category) {
            TEvent references;
            references.category = category;
            editor.FrameCategorySelector1->LoadFrom(references, {});
            QCoreApplication::processEvents();
            editor.UpdateLayout();
        };
        choose(bobsKind);
        EXPECT_FALSE(ok->isEnabled()) << "a read-only category of another user";
        // Back to a free category: OK must be enabled again and not stay locked after one refused
        // choice.
        choose(home);
        EXPECT_TRUE(ok->isEnabled());
        const bool shown = editor.RightPanelVisible();
        editor.BtExSettings->trigger();
        EXPECT_NE(editor.RightPanelVisible(), shown);
        EXPECT_EQ(editor.AdvancedSettingsPanel->isVisible(), !shown);
        // Carried out of the script, because the setting can be compared only after the form has
        // closed.
        rightPanel = editor.RightPanelVisible();
        form.reject();
    });
    TFormEditEvent editor;
    EXPECT_EQ(editor.ExecuteNew(false, Day(0)), 0u);
    // The default of -1 matches neither state, so a setting that was never written fails instead
    // of passing for a closed column.
    EXPECT_EQ(GetSettings()->ReadInteger("EventForm", "RightPanelVisible", -1), rightPanel ? 1 : 0)
        << "written on Cancel too";
    db->currentUser = 0;
}

// Opening the panel column widens the window by it, so the fields keep their width and the
// column its headers; closing it gives the width back.
TEST_F(EventEditor, TheWindowGrowsForTheAdvancedSettings) {
    // Fixed starting values: with the column closed and a known size, the first trigger below is
    // sure to open it.
    GetSettings()->WriteInteger("EventForm", "RightPanelVisible", 0);
    GetSettings()->WriteInteger("EventForm", "WindowWidth", 600);
    GetSettings()->WriteInteger("EventForm", "WindowHeight", 340);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        TFormEditEvent& editor = Editor(form);
        QCoreApplication::processEvents();
        ASSERT_FALSE(editor.RightPanelVisible());
        const int closedWidth = form.width();
        const int fieldsWidth = editor.LeftPanel->width();
        editor.BtExSettings->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor.RightPanelVisible());
        // The widest the form can get on this screen: the available width less the window's
        // borders. With 1920 available and a frame 16 wider than the form, that is 1904.
        const int room =
            form.screen()->availableGeometry().width() - (form.frameGeometry().width() - form.width());
        // On a screen too small for the extra column the window cannot grow, so growth is asked
        // for only where there is room.
        if (closedWidth + editor.AdvancedSettingsPanel->minimumWidth() < room) {
            EXPECT_GT(form.width(), closedWidth);
            EXPECT_GE(editor.LeftPanel->width(), fieldsWidth) << "the fields keep their width";
        }
        // The header lies deep inside the panel, so its corner is converted to the form's
        // coordinates before the right edges are compared.
        const QRect header(editor.FilesPanel->Header()->mapTo(&form, QPoint(0, 0)),
                           editor.FilesPanel->Header()->size());
        EXPECT_LE(header.right(), form.rect().right());
        EXPECT_GE(editor.FilesPanel->Header()->width(),
                  editor.FilesPanel->Header()->minimumSizeHint().width());
        editor.BtExSettings->trigger();
        QCoreApplication::processEvents();
        // Exactly the earlier width: a few pixels kept each time would let the window creep wider
        // with every opening.
        EXPECT_EQ(form.width(), closedWidth);
        form.reject();
    });
    TFormEditEvent editor;
    EXPECT_EQ(editor.ExecuteNew(false, Day(0)), 0u);
}

// The window opens as it was left, at its narrowest, but with the panel column shown (the last
// entry was a scheduled one, or the user left it open): the fields keep the width their texts ask
// for, the long date with its day's name whole, and the window grows for the column.
TEST_F(EventEditor, AWindowLeftNarrowOpensWideEnoughForTheFieldsBesideTheColumn) {
    GetSettings()->WriteInteger("EventForm", "RightPanelVisible", 1);
    GetSettings()->WriteInteger("EventForm", "WindowWidth", 600);
    GetSettings()->WriteInteger("EventForm", "WindowHeight", 340);
    // A yearly birthday: the monthly rule with its day and its list of months.
    TScheduledEvent birthday;
    birthday.title = u"Birthday";
    birthday.recurrence.kind = TRecurrence::kMonthly;
    birthday.recurrence.number = 14;
    // All months are cleared and one is switched on, which makes the monthly rule come once a
    // year, whatever months a new rule starts with.
    std::fill(std::begin(birthday.recurrence.months), std::end(birthday.recurrence.months), 0);
    birthday.recurrence.months[1] = 1;
    birthday.recurrence.startDate = Day(0);
    const std::uint64_t birthdayId = db->AddScheduledEvent(birthday);
    ASSERT_NE(birthdayId, 0u);
    for (const bool scheduled : {false, true}) {
        SCOPED_TRACE(scheduled ? "scheduled event" : "event");
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
            TFormEditEvent& editor = Editor(form);
            QCoreApplication::processEvents();
            ASSERT_TRUE(editor.RightPanelVisible());
            // Any day of the year, September's longest names included.
            const QFontMetrics metrics = editor.EdDate->fontMetrics();
            int widest = 0;
            for (QDate day(2027, 1, 1); day.year() == 2027; day = day.addDays(1))
                widest = std::max(widest, metrics.horizontalAdvance(editor.EdDate->locale().toString(
                                              day, editor.EdDate->displayFormat())));
            // The line edit inside the date field is the room the text really has; the whole field
            // also includes its frame and buttons.
            const QLineEdit* text = editor.EdDate->findChild<QLineEdit*>();
            ASSERT_NE(text, nullptr);
            // A scheduled event has no date of its own: its schedule gives the days.
            if (editor.EdDate->isVisibleTo(&form)) {
                EXPECT_GE(text->width(), widest) << "the date shows whole";
            }
            // The column shows the schedule's fields whole, not cut at its right edge.
            const QWidget* viewport = editor.AdvancedSettingsPanel->viewport();
            // The viewport's edge is used, not the panel's, because a vertical scroll bar takes
            // its width from the panel and would cover a field there.
            const int columnRight = viewport->mapTo(&form, QPoint(viewport->width(), 0)).x();
            for (const QWidget* field : editor.FrameSchedule1->findChildren<QWidget*>()) {
                // Fields that the chosen rule does not use stay hidden, and their position says
                // nothing about what the user sees.
                if (!field->isVisibleTo(&form)) continue;
                EXPECT_LE(field->mapTo(&form, QPoint(field->width(), 0)).x(), columnRight)
                    << field->metaObject()->className();
            }
            form.reject();
        });
        TFormEditEvent editor;
        // Both calls return 0 because the script cancels, so the window's size is the only
        // subject. The scheduled pass opens the stored birthday, the other an empty new event.
        EXPECT_EQ(scheduled ? editor.ExecuteEdit(true, birthdayId) : editor.ExecuteNew(false, Day(0)), 0u);
    }
}

TEST_F(EventEditor, TheScheduledListAddsScheduledEventsEvenWithoutARule) {
    // The frame is detached first and then set up again as a list of scheduled events, with the
    // language and grouping applied once more.
    frame.Detach();
    frame.Initialize(owner.Handle(), "EventEditorScheduled", {.scheduledEvents = true});
    frame.Localize();
    frame.SetKindGrouping(true, false);
    frame.ShowScheduledEvents(false, false);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        EXPECT_TRUE(Editor(form).ScheduledMode());
        EXPECT_TRUE(Editor(form).RightPanelVisible());
        Editor(form).EdName->setText(QStringLiteral("Someday"));
        Accept(form);
    });
    frame.BtMenuAddClick();
    const TScheduledEvent* added = FindSchedule(u"Someday");
    ASSERT_NE(added, nullptr);
    // The list decides the kind of the entry. In the list of events an entry without a rule
    // becomes a plain event; here it stays a scheduled event with kNotSet.
    EXPECT_EQ(added->recurrence.kind, TRecurrence::kNotSet);
}

} // namespace
