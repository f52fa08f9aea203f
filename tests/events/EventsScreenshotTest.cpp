// Renders the Events panel over the demo data base, by kind and by day, and the event editor, for
// people to look at.

#include "DataBase.h"
#include "DemoScreenshotTest.h"
#include "ProgramWindows.h"
#include "UnitEditEvent.h"
#include "UnitEventsFrame.h"
#include "UnitEventsView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using EventsScreenshot = DemoScreenshotTest;

TEST_F(EventsScreenshot, EventsPanelByKindAndByDayAndTheEditor) {
    ASSERT_EQ(OpenDemo(), DataBaseResult::Done);
    const tavix::ADate today = tavix::ADate::Today();
    // The second picture asks ShowEvents for these same hundred days, so both pictures cover one
    // period.
    db->periodStart = today;
    db->periodEnd = tavix::ADate{today.count + 100};
    TEventsViewFrame view(nullptr, ProgramEventsListMaker());
    auto* list = view.EventsFrame1->findChild<TEventsFrame*>();
    ASSERT_NE(list, nullptr) << "the maker handed in put the list into the panel";
    view.resize(1100, 600);
    view.Attach({}, db, "EventsScreenshot");
    view.Activate();
    view.show();
    QCoreApplication::processEvents();
    // Held across the regrouping below, where its child count is read again: this relies on the
    // tree keeping its root node when the rows change.
    const TVTNode* root = list->EventsTree->Nodes().Root();
    ASSERT_EQ(root->ChildCount(), 2) << "Tasks and Events";
    EXPECT_GE(root->Children[1]->ChildCount(), 2) << "the dentist and the birthday";
    Save(view, "events_by_kind.png");

    list->SetKindGrouping(false, true);
    list->SetDayNodeOptions(false, true);
    list->ShowEvents(false, 0, today, tavix::ADate{today.count + 100});
    QCoreApplication::processEvents();
    EXPECT_GE(root->ChildCount(), 3);
    Save(view, "events_by_day.png");

    // The editor on the demo's task, with its side panel open.
    std::uint64_t task = 0;
    // A std::function, since the lambda has to call itself by name. The walk does not stop at a
    // match: with several matching rows the last one in tree order is taken, with none `task`
    // stays 0 and the check after it ends the test.
    const std::function<void(const TVTNode&)> findTask = [&](const TVTNode& node) {
        for (const auto& row : node.Children) {
            if (row->Row.Kind == VTUtils::kRowEntry && row->Row.TaskCount == 1 && !row->Row.OwnerFlag)
                task = row->Row.Key;
            findTask(*row);
        }
    };
    findTask(*root);
    ASSERT_NE(task, 0u);
    const tavix::TBaseEntry* stored = db->FindEntry(task, tavix::kTableEvents);
    ASSERT_NE(stored, nullptr) << task;
    TTestResponder dialogs(FailTheTest());
    // Must be set up before ExecuteEdit, which blocks in the modal dialog until this handler
    // rejects it.
    dialogs.ExpectModal(QStringLiteral("FormEditEvent"), [](QDialog& form) {
        auto& editor = static_cast<TFormEditEvent&>(form);
        // Triggered only while the panel is closed, so that one already open is not switched shut.
        if (!editor.RightPanelVisible()) editor.BtExSettings->trigger();
        form.resize(876, 561);
        QCoreApplication::processEvents();
        Save(form, "event_editor.png");
        form.reject();
    });
    TFormEditEvent editor(&view);
    // The handler rejects the form, so no entry id comes back.
    EXPECT_EQ(editor.ExecuteEdit(false, task), 0u);
}

} // namespace
