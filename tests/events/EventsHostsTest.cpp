// The events list in its four hosts over the demo data base: the Today panel by day, the
// Scheduler panel's scheduled events, the Events panel and the Events window, each filled as its
// tool bar says and taking the host's Edit commands.

#include "DataBase.h"
#include "DemoDataBase.h"
#include "GuiTestSupport.h"
#include "ProgramWindows.h"
#include "ScreenshotFolder.h"
#include "UnitEventsFilters.h"
#include "UnitEventsForm.h"
#include "UnitEventsFrame.h"
#include "UnitEventsView.h"
#include "UnitSchedulerFilters.h"
#include "UnitSchedulerView.h"
#include "UnitTodayFilters.h"
#include "UnitTodayView.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace tavix;
using namespace VTUtils;

// Fixture for the host tests. GoogleTest builds a new object for each test, so every test starts
// from its own opening of the demo data base, with user 0 and the same period, and releases it at
// the end.
class EventsHosts : public GuiTest {
protected:
    // Today is read once and kept, so the period set here and the dates the tests pass later come
    // from one value. Checks here are EXPECT because an ASSERT cannot be used in a constructor.
    EventsHosts() {
        db = OpenDemoDataBase();
        EXPECT_TRUE(db->SetCurrentUser(0));
        today = ADate::Today();
        db->periodStart = today;
        db->periodEnd = ADate{today.count + 30};
    }
    ~EventsHosts() override { ReleaseDataBaseHolder(); }
    // Searches all levels below the place. An ASSERT cannot return from a function with a result,
    // so a missing list is only recorded here and callers must test the pointer before using it.
    static TEventsFrame* ListIn(QWidget* place) {
        auto* list = place->findChild<TEventsFrame*>();
        EXPECT_NE(list, nullptr);
        return list;
    }
    // The first event row whose title is the text, anywhere in the tree.
    static TVTNode* Row(TEventsFrame& list, std::u16string_view title) {
        TVTNode* found = nullptr;
        // A std::function because the lambda calls itself. It visits a node before that node's
        // children, and the test for a null found keeps the first match while the walk runs on
        // through the rest.
        const std::function<void(TVTNode*)> walk = [&](TVTNode* node) {
            for (const auto& child : node->Children) {
                // Rows may lack this cell, so the pointer is tested before its text is read.
                // Section rows with the same text are passed over by the kind test.
                const VTColumn* name = child->Row.CellOf(kEvName);
                if (found == nullptr && child->Row.Kind == kRowEntry && name != nullptr &&
                    name->Text == title)
                    found = child.get();
                walk(child.get());
            }
        };
        walk(list.EventsTree->Nodes().Root());
        return found;
    }
    // Makes the node's row the current and only selected one, which the commands sent afterwards
    // act on. A failed ASSERT leaves this helper only, not the test that called it.
    static void Select(TEventsFrame& list, TVTNode* node) {
        ASSERT_NE(node, nullptr);
        TVirtualDrawTree& tree = *list.EventsTree;
        tree.selectionModel()->setCurrentIndex(tree.IndexOf(node, 0), QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
    }
    // Counts in the data base rather than in the list, so a delete is proved by what is stored and
    // not by what is drawn.
    std::size_t StoredEvents() {
        std::vector<TEvent> events;
        db->GetEvents(events, false);
        return events.size();
    }

    // Not deleted through this pointer; the destructor lets the data base go through its holder.
    TDataBase* db = nullptr;
    ADate today;
};

TEST_F(EventsHosts, TheTodayPanelShowsTheEventsByDayAndPassesOnItsCommands) {
    TTodayViewFrame panel(nullptr, ProgramEventsListMaker());
    panel.resize(1200, 700);
    panel.Attach({}, db, "TodayView");
    panel.show();
    panel.Activate();
    panel.TodayFiltersFrame1->BtEvents->trigger();
    Settle();
    TEventsFrame* list = ListIn(panel.EventsFrame1);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    const TVTNode* root = list->EventsTree->Nodes().Root();
    // Without this check an empty tree would pass the loop below with nothing tested.
    ASSERT_GT(root->ChildCount(), 0);
    for (const auto& top : root->Children)
        EXPECT_EQ(top->Row.Kind, kRowSection) << "days and the awaiting row at the top";
    TVTNode* dentist = Row(*list, u"Dentist appointment");
    Select(*list, dentist);
    const std::size_t before = StoredEvents();
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    Settle();
    EXPECT_EQ(StoredEvents(), before - 1);
    // Looked up again by title because the refill may have freed the node found earlier; nodes
    // belong to their parent's Children.
    EXPECT_EQ(Row(*list, u"Dentist appointment"), nullptr) << "the panel filled the list again";
    db->Undo();
    panel.SaveState();
}

TEST_F(EventsHosts, TheSchedulerPanelListsTheScheduledEvents) {
    TSchedulerViewFrame panel(nullptr, ProgramEventsListMaker());
    panel.resize(1100, 600);
    panel.Attach({}, db, "SchedulerView");
    panel.show();
    panel.Activate();
    panel.SchedulerFiltersFrame1->BtEvents->trigger();
    Settle();
    TEventsFrame* list = ListIn(panel.EventsFrame1);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsScheduledList());
    TVTNode* birthday = Row(*list, u"Sam's birthday");
    ASSERT_NE(birthday, nullptr);
    EXPECT_TRUE(birthday->Row.OwnerFlag);
    // The row's key is its owner's id, so the row stands for the schedule itself, and deleting it
    // must remove that entry.
    EXPECT_EQ(birthday->Row.Key, birthday->Row.OwnerId);
    EXPECT_EQ(Row(*list, u"Dentist appointment"), nullptr) << "plain events are not scheduled";
    // "Apply now" is offered on it, and Delete from the panel removes the whole schedule.
    Select(*list, birthday);
    EXPECT_TRUE(list->BtApply->isVisible());
    // The id is copied before the delete, since the node it comes from may not outlive the refill.
    const std::uint64_t schedule = birthday->Row.OwnerId;
    panel.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    Settle();
    EXPECT_EQ(db->FindEntry(schedule, kTableGeneral), nullptr);
    db->Undo();
    EXPECT_NE(db->FindEntry(schedule, kTableGeneral), nullptr);
    panel.SaveState();
}

TEST_F(EventsHosts, AHostGivenNoMakerKeepsItsListPlaceEmpty) {
    // The program's maker is at hand in this process; a host not handed it still shows no list.
    const auto showEvents = [this](auto& panel) {
        panel.resize(1000, 600);
        panel.Attach({}, db, "NoListHost");
        panel.show();
        panel.Activate();
    };
    {
        TTodayViewFrame panel;
        showEvents(panel);
        panel.TodayFiltersFrame1->BtEvents->trigger();
        // An explicit reload asks for the list once more, so its absence is not just a fill that
        // never happened.
        panel.Reload();
        Settle();
        EXPECT_EQ(panel.EventsFrame1->findChild<TEventsFrame*>(), nullptr);
        EXPECT_FALSE(panel.HasPrintableList());
    }
    {
        TSchedulerViewFrame panel;
        showEvents(panel);
        panel.SchedulerFiltersFrame1->BtEvents->trigger();
        panel.Reload();
        Settle();
        EXPECT_EQ(panel.EventsFrame1->findChild<TEventsFrame*>(), nullptr);
        EXPECT_FALSE(panel.HasPrintableList());
    }
    {
        TEventsViewFrame panel;
        showEvents(panel);
        panel.Reload();
        Settle();
        EXPECT_EQ(panel.EventsFrame1->findChild<TEventsFrame*>(), nullptr);
        EXPECT_FALSE(panel.HasPrintableList());
        EXPECT_FALSE(panel.CommandAvailable(static_cast<int>(PanelCommand::Add)));
    }
    TFormEvents window;
    TTestResponder dialogs(FailTheTest());
    // The answer is registered before the window is shown, because ShowPeriod returns only after
    // the dialog closes; reject ends it from inside the handler.
    dialogs.ExpectModal(QStringLiteral("FormEvents"), [](QDialog& dialog) {
        auto& form = static_cast<TFormEvents&>(dialog);
        Settle();
        EXPECT_EQ(form.EventsFrame1->findChild<TEventsFrame*>(), nullptr);
        EXPECT_FALSE(form.ActionAdd->isEnabled());
        form.reject();
    });
    window.ShowPeriod(today, today);
    dialogs.VerifyAllAnswered();
}

// Counts the Rebuild messages that reach an object.
class MessageCounter final : public QObject {
public:
    // The event type is tested first, which makes the cast to MessageEvent valid. Returning false
    // lets every event go on to its receiver, so counting changes nothing.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == MessageEvent::EventType() &&
            static_cast<MessageEvent*>(event)->Message() == FrameMessage::Rebuild)
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(EventsHosts, TheEventsWindowShowsItsPeriodAndClosesByItsButton) {
    TFormEvents window(nullptr, ProgramEventsListMaker());
    // The window fills its list once it runs, without a message to itself.
    MessageCounter toItself;
    // Installed before the window runs, so a Rebuild sent during opening is counted too.
    window.Handle()->installEventFilter(&toItself);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEvents"), [&toItself](QDialog& form) {
        Settle();
        EXPECT_EQ(toItself.count, 0);
        TEventsFrame* list = ListIn(static_cast<TFormEvents&>(form).EventsFrame1);
        ASSERT_NE(list, nullptr);
        EXPECT_NE(Row(*list, u"Pay car insurance"), nullptr);
        ASSERT_TRUE(list->BtClose->isVisible());
        // Nothing else in this handler closes the form, so the click has to end the modal run for
        // ShowPeriod to return.
        QTest::mouseClick(list->BtClose, Qt::LeftButton);
    });
    EXPECT_EQ(window.ShowPeriod(today, ADate{today.count + 30}), 11);
    dialogs.VerifyAllAnswered();
}

TEST_F(EventsHosts, TheEventsWindowShowsTheListHandedToItAndDropsWhatIsDeleted) {
    std::vector<TEvent> stored;
    db->GetEvents(stored, true);
    // Guards the two indexed reads that follow.
    ASSERT_GE(stored.size(), 2u);
    // The window shows the events handed to it alone, in no group.
    const std::vector<TEvent> handed{stored[0], stored[1]};
    TFormEvents window(nullptr, ProgramEventsListMaker());
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEvents"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormEvents&>(dialog);
        Settle();
        EXPECT_TRUE(form.EventsFilterFrame1->isHidden());
        TEventsFrame* list = ListIn(form.EventsFrame1);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->FilterPanel->isHidden());
        const TVTNode* root = list->EventsTree->Nodes().Root();
        ASSERT_EQ(root->Children.size(), 2u);
        for (const auto& child : root->Children)
            EXPECT_EQ(child->Row.Kind, kRowEntry);
        const QString folder = ScreenshotFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        // Taken before the delete, so the picture shows both handed events.
        EXPECT_TRUE(form.grab().toImage().save(folder + QStringLiteral("/events_window_list.png")));
        // Rows are found by title, so the two handed events need different titles; with equal ones
        // the check after the delete would find the second event and fail.
        TVTNode* first = Row(*list, handed[0].title);
        ASSERT_NE(first, nullptr);
        Select(*list, first);
        list->EventsTree->setFocus();
        // The key is sent to the form while the tree has the focus, so the form's own way of
        // passing on Delete is tested, not a direct call.
        QTest::keyClick(&form, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(root->Children.size(), 1u);
        EXPECT_EQ(Row(*list, handed[0].title), nullptr);
        EXPECT_NE(Row(*list, handed[1].title), nullptr);
        form.reject();
    });
    window.ShowEventList(handed);
    dialogs.VerifyAllAnswered();
    // Read after the window has closed: of two handed events one was deleted, leaving 2 - 1 = 1,
    // and the id shows that the second one stayed.
    ASSERT_EQ(window.HandedEvents().size(), 1u);
    EXPECT_EQ(window.HandedEvents()[0].header.id, handed[1].header.id);
}

} // namespace
