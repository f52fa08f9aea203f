// The events list as a plain user of a shared data base: for every way an event or a scheduled
// event can be closed to him through its own flags or its references (hidden or read-only),
// Delete, the bulk actions, a drop and "Apply now" leave it as it was, and still change what he
// may change.

#include "EventsFrameSupport.h"

#include "FrameAccessRestrictions.h"
#include "PlainUserBase.h"
#include "UnitEditEvent.h"
#include "UnitFrameActions.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace tavix;
using namespace eventstest;
using tavix::testing::TBarrier;
using tavix::testing::TClosedCase;

struct TClosedEvent {
    const char* name;
    bool hidden;
    std::uint64_t event;
    std::uint64_t schedule;
};

class EventsPlainUser : public EventsFrameTest {
protected:
    EventsPlainUser() {
        base = tavix::testing::AddPlainUserBase(*db, db->defaultCurrency, Day(0));
        openEvent = AddEvent(u"Open", 0, work);
        openSchedule = AddSchedule(u"Open schedule", 2);
        for (const TClosedCase& closed : base.closed) {
            // Events have no account.
            if (closed.barrier == TBarrier::Account || closed.barrier == TBarrier::AccountGroup) continue;
            TEvent event = Stored(AddEvent(u"Closed", 0));
            closed.CloseEntry(event);
            auto eventCopy = std::make_unique<TEvent>(event);
            EXPECT_TRUE(db->StoreEntry(eventCopy)) << closed.name;
            const std::uint64_t scheduleId = AddSchedule(u"Closed schedule", 3);
            auto schedule = std::make_unique<TScheduledEvent>(*Schedule(scheduleId));
            schedule->GetStrings(*db);
            closed.CloseEntry(*schedule);
            EXPECT_TRUE(db->StoreEntry(schedule)) << closed.name;
            closedEvents.push_back({closed.name, closed.hidden, event.header.id, scheduleId});
        }
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    }
    ~EventsPlainUser() override { db->currentUser = 0; }

    // Every entry row shown: events and occurrences.
    std::vector<TVTNode*> EntryRows() {
        std::vector<TVTNode*> found;
        const std::function<void(TVTNode*)> walk = [&](TVTNode* node) {
            for (const auto& child : node->Children) {
                if (child->Row.Kind == kRowEntry) found.push_back(child.get());
                walk(child.get());
            }
        };
        walk(frame.EventsTree->Nodes().Root());
        return found;
    }
    // The closed events and schedules are as they were made.
    void ExpectClosedAsTheyWere() {
        for (const TClosedEvent& closed : closedEvents) {
            SCOPED_TRACE(closed.name);
            const TEvent event = Stored(closed.event);
            EXPECT_EQ(event.header.id, closed.event) << "still stored";
            EXPECT_EQ(event.title, u"Closed");
            EXPECT_EQ(event.date, Day(0));
            const TScheduledEvent* schedule = Schedule(closed.schedule);
            ASSERT_NE(schedule, nullptr);
            EXPECT_EQ(schedule->recurrence.startDate, Day(3));
            EXPECT_EQ(before_.at(closed.event), event.category);
            EXPECT_EQ(before_.at(closed.schedule), schedule->category);
        }
    }
    void NoteCategories() {
        for (const TClosedEvent& closed : closedEvents) {
            before_[closed.event] = Stored(closed.event).category;
            before_[closed.schedule] = Schedule(closed.schedule)->category;
        }
    }

    tavix::testing::TPlainUserBase base;
    std::uint64_t openEvent = 0, openSchedule = 0;
    std::vector<TClosedEvent> closedEvents;

private:
    std::map<std::uint64_t, std::uint64_t> before_;
};

TEST_F(EventsPlainUser, OnlyTheReadOnlyEntriesShowBesideHisOwn) {
    Show(true, false);
    for (const TClosedEvent& closed : closedEvents) {
        SCOPED_TRACE(closed.name);
        EXPECT_EQ(Find(kRowEntry, closed.event) != nullptr, !closed.hidden);
        EXPECT_EQ(Occurrences(closed.schedule).empty(), closed.hidden);
    }
}

TEST_F(EventsPlainUser, DeleteTakesOnlyWhatHeMayChange) {
    NoteCategories();
    Show(true, false);
    Select(EntryRows());
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    EXPECT_EQ(db->FindEntry(openEvent, kTableEvents), nullptr);
    EXPECT_EQ(Schedule(openSchedule), nullptr);
    ExpectClosedAsTheyWere();
}

// Delete, its menu item and the host's command are on only while an entry he may delete is
// picked: on an event or an occurrence he may only read it would do nothing and tell nothing. Edit
// stays on and opens the entry to read.
TEST_F(EventsPlainUser, DeleteIsOnOnlyForAnEntryHeMayDelete) {
    Show(true, false);
    const auto deleteOn = [&] {
        const bool button = frame.BtDelete->isEnabled();
        EXPECT_EQ(frame.BtMenuDelete->isEnabled(), button);
        EXPECT_EQ(frame.CommandAvailable(static_cast<int>(PanelCommand::Delete)), button);
        // The actions panel changes what Delete would take: with nothing of that, it is off.
        EXPECT_EQ(frame.FrameActions1->isEnabled(), button);
        return button;
    };
    Select({});
    EXPECT_FALSE(deleteOn()) << "nothing picked";
    for (const std::uint64_t open : {openEvent, openSchedule}) {
        TVTNode* row = open == openEvent ? Find(kRowEntry, open) : Occurrences(open).front();
        ASSERT_NE(row, nullptr);
        Select({row});
        EXPECT_TRUE(deleteOn());
    }
    std::vector<TVTNode*> readOnly;
    for (const TClosedEvent& closed : closedEvents) {
        if (closed.hidden) continue;
        SCOPED_TRACE(closed.name);
        for (TVTNode* row : {Find(kRowEntry, closed.event), Occurrences(closed.schedule).front()}) {
            ASSERT_NE(row, nullptr);
            Select({row});
            EXPECT_FALSE(deleteOn());
            EXPECT_TRUE(frame.BtEdit->isEnabled());
            readOnly.push_back(row);
        }
    }
    // Only rows he may read: nothing to take.
    Select(readOnly);
    EXPECT_FALSE(deleteOn());
    readOnly.push_back(Find(kRowEntry, openEvent));
    Select(readOnly);
    EXPECT_TRUE(deleteOn());
}

TEST_F(EventsPlainUser, BulkActionsAndADropLeaveTheClosedEntriesAsTheyWere) {
    NoteCategories();
    const struct {
        const char* name;
        std::function<void()> command;
        std::function<bool()> openChanged;
    } cases[] = {
        {"category",
         [&] {
             frame.FrameActions1->ChosenCategoryId = home;
             PostAction(TFrameActions::kCategory);
         },
         [&] { return Stored(openEvent).category == home && Schedule(openSchedule)->category == home; }},
        {"rename",
         [&] {
             frame.FrameActions1->ChosenText = u"Renamed";
             PostAction(TFrameActions::kRenameDescription);
         },
         [&] { return Stored(openEvent).title == u"Renamed"; }},
        {"drop on the Events row",
         [&] {
             const std::vector<TVTNode*> dragged = EntryRows();
             EXPECT_TRUE(
                 frame.EventsTree->DropNodes(dragged, Find(kRowSection, kKeyEvents), TVTDropMode::OnNode));
         },
         [&] { return Stored(openEvent).category == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(true, false, true);
        Select(EntryRows());
        c.command();
        EXPECT_TRUE(c.openChanged());
        ExpectClosedAsTheyWere();
    }
}

// Dragged onto the row of a category read-only for him, or of one below a read-only parent, his
// event is refused at the drop: filed there it would be his no more, and the drop changed nothing.
// Onto an open category it goes.
TEST_F(EventsPlainUser, ADropOntoAReadOnlyCategoryIsRefused) {
    for (const auto& c : base.DropTargets()) {
        SCOPED_TRACE(c.name);
        Show(true, false, true);
        TVTNode* his = Find(kRowEntry, openEvent);
        ASSERT_NE(his, nullptr);
        Select({his});
        TVTNode* group = Find(kRowGroup, c.category);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(frame.EventsTree->DropNodes({his}, group, TVTDropMode::OnNode), c.taken);
        QCoreApplication::processEvents();
        EXPECT_EQ(Stored(openEvent).category == c.category, c.taken);
        if (c.taken) db->Undo();
    }
}

TEST_F(EventsPlainUser, ApplyNowEntersOnlyTheScheduleHeMayChange) {
    Show(true, false);
    Select({Occurrences(openSchedule).front()});
    frame.BtApply->trigger();
    EXPECT_GT(Schedule(openSchedule)->recurrence.startDate, Day(2));
    for (const TClosedEvent& closed : closedEvents) {
        if (closed.hidden) continue;
        SCOPED_TRACE(closed.name);
        Show(true, false);
        const std::vector<TVTNode*> occurrences = Occurrences(closed.schedule);
        ASSERT_FALSE(occurrences.empty());
        Select({occurrences.front()});
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectMessage(QStringLiteral("was not applied"), MessageButton::Ok);
        frame.BtApply->trigger();
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(Schedule(closed.schedule)->recurrence.startDate, Day(3));
    }
}

// The editor opens each read-only event and schedule locked; OK, clicked all the same after a
// change of name, stores nothing.
TEST_F(EventsPlainUser, TheEditorsOkLeavesAClosedEntryAsItWas) {
    NoteCategories();
    for (const TClosedEvent& closed : closedEvents) {
        if (closed.hidden) continue;
        SCOPED_TRACE(closed.name);
        for (const bool scheduled : {false, true}) {
            TTestResponder dialogs(FailTheTest());
            dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
                auto& editor = static_cast<TFormEditEvent&>(form);
                EXPECT_FALSE(editor.FrameAccessRestrictions1->OkButton()->isEnabled());
                editor.EdName->setText(QStringLiteral("Changed"));
                QTest::mouseClick(editor.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
                if (form.isVisible()) form.reject();
            });
            TFormEditEvent editor;
            EXPECT_EQ(editor.ExecuteEdit(scheduled, scheduled ? closed.schedule : closed.event), 0u);
            dialogs.VerifyAllAnswered();
        }
    }
    ExpectClosedAsTheyWere();
}

} // namespace
