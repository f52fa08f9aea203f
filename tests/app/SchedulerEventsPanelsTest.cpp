// The Scheduler and Events panels fill panels 6 and 7 of the main window; the Edit commands the
// active panel cannot carry out are disabled.

#include "AppTestSupport.h"

#include "UnitEventsView.h"
#include "UnitSchedulerView.h"

#include <QAction>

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
        // No events list yet: only the period moves.
        {"BtEvents", 7, {false, false, false, false, true, true, false}},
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

} // namespace
