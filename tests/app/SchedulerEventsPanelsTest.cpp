// The Scheduler and Events panels fill panels 6 and 7 of the main window; the Edit commands the
// active panel cannot carry out, there and on the Calendar panel, are disabled.

#include "AppTestSupport.h"
#include "NamedChild.h"

#include "Transactionstreeutils.h"
#include "UnitEventsFrame.h"
#include "UnitEventsView.h"
#include "UnitSchedulerView.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QPushButton>

namespace {

// Drives the main window over the demo data base through its named actions, then checks the result
// in the actions' enabled states, in a panel's tree and in the data base itself. The fixture adds
// nothing to AppTest, so each test starts its own window with StartDemo. The tests that add and
// undo walk the tree both before and after the command, so they compare what the panel shows as
// well as what is stored.
class SchedulerEventsPanels : public AppTest {};

TEST_F(SchedulerEventsPanels, PanelsFillTheirHostsAndTheEditCommandsFollowThem) {
    TFormMain& main = StartDemo();
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_NE(main.findChild<TSchedulerViewFrame*>(), nullptr);
    ASSERT_NE(main.findChild<TEventsViewFrame*>(), nullptr);
    const char* const items[] = {"BtAddEntry",         "BtCopyEntry",    "BtEditEntry", "BtDeleteEntry",
                                 "BtPreviousInterval", "BtNextInterval", "BtSearch"};
    // Reads the states afresh on each call, in the order of items; the expected lists below rely
    // on that order. For BtScheduler the two false values at positions five and six are
    // BtPreviousInterval and BtNextInterval.
    const auto enabled = [&] {
        std::vector<bool> states;
        for (const char* name : items)
            states.push_back(main.Action(name)->isEnabled());
        return states;
    };
    const struct {
        const char* button;
        int panel;
        std::vector<bool> expected;
    } cases[] = {
        // The register of schedules, its first schedule picked: no period.
        {"BtScheduler", 6, {true, true, true, true, false, false, true}},
        // The events list takes every Edit command, on its first event when none was picked; the
        // period moves.
        {"BtEvents", 7, {true, true, true, true, true, true, true}},
        // The calendar grid opens a day and nothing more; the period moves.
        {"BtCalendar", 2, {false, false, true, false, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        main.Action(c.button)->trigger();
        QCoreApplication::processEvents();
        // Stops the test if the switch failed, since the states read next would belong to another
        // panel.
        ASSERT_EQ(main.ActivePanel(), c.panel);
        EXPECT_EQ(enabled(), c.expected);
    }
    main.Action("BtTransactions")->trigger();
    EXPECT_TRUE(main.Action("BtNextInterval")->isEnabled());
    EXPECT_TRUE(main.Action("BtSearch")->isEnabled());
}

TEST_F(SchedulerEventsPanels, AddOnTheSchedulerEntersAScheduleShownInItsRegister) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemo();
    ASSERT_TRUE(Db().IsOpen());
    main.Action("BtScheduler")->trigger();
    auto* panel = main.findChild<TSchedulerViewFrame*>();
    ASSERT_NE(panel, nullptr);
    std::vector<tavix::TScheduledTransaction> before;
    Db().GetScheduledTransactions(before, false);
    // Walks the tree with an explicit stack from the root, which is itself not counted. Rows of
    // other kinds add nothing to the count, but their children are still visited, so entries at
    // any depth are found.
    const auto entries = [&] {
        int count = 0;
        std::vector<const TVTNode*> open{panel->TransactionsFrame1->Tree().Nodes().Root()};
        while (!open.empty()) {
            const TVTNode* node = open.back();
            open.pop_back();
            for (const auto& child : node->Children) {
                if (child->Row.Kind == VTUtils::kRowEntry) ++count;
                open.push_back(child.get());
            }
        }
        return count;
    };
    const int shown = entries();
    // One row per stored schedule is the baseline that makes the final check of shown + 1
    // meaningful.
    EXPECT_EQ(shown, static_cast<int>(before.size()));

    // Registered before the action is triggered, because the handler has to be in place when the
    // modal dialog opens.
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        EXPECT_TRUE(form.ScheduledMode()) << "the Scheduler adds schedules";
        QCoreApplication::processEvents();
        // An entry without an amount is refused: the user gives one.
        form.BasicFields().SetAmount(12);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    main.Action("BtAddEntry")->trigger();
    Settle();
    std::vector<tavix::TScheduledTransaction> after;
    Db().GetScheduledTransactions(after, false);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(entries(), shown + 1);
}

// Edit > Undo brings back an event deleted on the Events panel and selects its row.
TEST_F(SchedulerEventsPanels, UndoOnTheEventsPanelSelectsTheRowItBroughtBack) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemo();
    ASSERT_TRUE(Db().IsOpen());
    main.Action("BtEvents")->trigger();
    QCoreApplication::processEvents();
    auto* list = main.findChild<TEventsViewFrame*>()->findChild<TEventsFrame*>();
    ASSERT_NE(list, nullptr);
    TVirtualDrawTree& tree = *list->EventsTree;
    // Collects entry rows without OwnerFlag; a flagged row is left out, yet its children are still
    // searched. The pointers belong to the tree, so the list is collected again after the
    // deletion.
    const auto entryRows = [&] {
        std::vector<TVTNode*> rows;
        std::vector<TVTNode*> open{tree.Nodes().Root()};
        while (!open.empty()) {
            TVTNode* node = open.back();
            open.pop_back();
            for (const auto& child : node->Children) {
                if (child->Row.Kind == VTUtils::kRowEntry && !child->Row.OwnerFlag)
                    rows.push_back(child.get());
                open.push_back(child.get());
            }
        }
        return rows;
    };
    std::vector<TVTNode*> rows = entryRows();
    // Two rows are needed: one to delete and another to take the focus before the undo.
    ASSERT_GE(rows.size(), 2u) << "the demo shows events in its period";
    // Keys are copied out because they stay usable for lookups once the deleted row's node is
    // gone.
    const std::uint64_t deleted = rows.front()->Row.Key;
    const std::uint64_t other = rows.back()->Row.Key;
    tree.FocusNode(rows.front());
    main.Action("BtDeleteEntry")->trigger();
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(Db().FindEntry(deleted, tavix::kTableEvents), nullptr);
    // Moves the focus to another event, so the final checks pass only if the undo itself brings
    // the focus back.
    for (TVTNode* row : entryRows())
        if (row->Row.Key == other) tree.FocusNode(row);

    main.BtUndo->trigger();
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    ASSERT_NE(Db().FindEntry(deleted, tavix::kTableEvents), nullptr);
    ASSERT_NE(tree.Nodes().Focused(), nullptr);
    EXPECT_EQ(tree.Nodes().Focused()->Row.Key, deleted);
    // A count of one shows that the row focused before the undo did not stay selected beside the
    // restored one.
    EXPECT_EQ(tree.Nodes().SelectedCount(), 1u);
}

} // namespace
