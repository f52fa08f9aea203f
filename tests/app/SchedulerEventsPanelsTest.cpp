// The Scheduler and Events panels fill panels 6 and 7 of the main window; the Edit commands the
// active panel cannot carry out are disabled.

#include "AppTestSupport.h"
#include "NamedChild.h"

#include "Transactionstreeutils.h"
#include "UnitEventsView.h"
#include "UnitSchedulerView.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QPushButton>

namespace {

class SchedulerEventsPanels : public AppTest {};

TEST_F(SchedulerEventsPanels, PanelsFillTheirHostsAndTheEditCommandsFollowThem) {
    InstallDemoFolder();
    TFormMain& main = Start({PathToQString(DemoFolder() / "demo_english.lgd")});
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_NE(main.findChild<TSchedulerViewFrame*>(), nullptr);
    ASSERT_NE(main.findChild<TEventsViewFrame*>(), nullptr);
    const char* const items[] = {"BtAddEntry",         "BtCopyEntry",    "BtEditEntry", "BtDeleteEntry",
                                 "BtPreviousInterval", "BtNextInterval", "BtSearch"};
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
        // The register of schedules: no period; editing and deleting wait for the register.
        {"BtScheduler", 6, {true, true, false, false, false, false, true}},
        // The events list takes every Edit command; the period moves.
        {"BtEvents", 7, {true, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        main.Action(c.button)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(main.ActivePanel(), c.panel);
        EXPECT_EQ(enabled(), c.expected);
    }
    main.Action("BtTransactions")->trigger();
    EXPECT_TRUE(main.Action("BtNextInterval")->isEnabled());
    EXPECT_TRUE(main.Action("BtSearch")->isEnabled());
}

TEST_F(SchedulerEventsPanels, AddOnTheSchedulerEntersAScheduleShownInItsRegister) {
    InstallDemoFolder();
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(DemoFolder() / "demo_english.lgd")});
    ASSERT_TRUE(Db().IsOpen());
    main.Action("BtScheduler")->trigger();
    auto* panel = main.findChild<TSchedulerViewFrame*>();
    ASSERT_NE(panel, nullptr);
    std::vector<tavix::TScheduledTransaction> before;
    Db().GetScheduledTransactions(before, false);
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
    EXPECT_EQ(shown, static_cast<int>(before.size()));

    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        EXPECT_TRUE(form.ScheduledMode()) << "the Scheduler adds schedules";
        QCoreApplication::processEvents();
        // An entry without an amount is refused: the user gives one.
        form.BasicFields().SetAmount(12);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
    });
    main.Action("BtAddEntry")->trigger();
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    std::vector<tavix::TScheduledTransaction> after;
    Db().GetScheduledTransactions(after, false);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(entries(), shown + 1);
}

} // namespace
