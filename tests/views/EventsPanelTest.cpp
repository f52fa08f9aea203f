// The Events tool bar and panel over the demo data base: the shared period, the list commands
// disabled while no events list fills the host, and with a stand-in list the reload's grouping,
// status and period, the quick-filter relay and a screenshot.

#include "PanelTestSupport.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "UnitDateFrame.h"
#include "UnitEventsFilters.h"
#include "UnitEventsView.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Attaches the panel to the demo data base with known settings. Tests that need a list pass in the
// recording one, which keeps what the panel tells it. The list is declared before the panel and so
// outlives it, as the panel is given its address.
class EventsPanel : public GuiTest {
protected:
    EventsPanel() {
        db = OpenDemoDataBase();
        const tavix::ADate today = tavix::ADate::Today();
        // Month() and FromYmd both count from 0, so the month goes through unshifted. On the first
        // of a month the period is a single day.
        db->periodStart = tavix::ADate::FromYmd(today.Year(), today.Month(), 1);
        db->periodEnd = today;
        // Written before Attach so that every test starts from the same choices; the test of the
        // events and tasks item, for one, leaves a 0 stored.
        for (const auto& [key, value] :
             {std::pair{"ViewMode", 1}, {"EventFilterMode", 0}, {"ShowEventsTasks", 1}})
            GetSettings()->WriteInteger("EventsFrame", key, value);
        panel.resize(1180, 520);
        panel.Attach({}, db, "EventsFrame");
        panel.show();
    }
    ~EventsPanel() override {
        // Saving comes first, while the data base is still held.
        panel.SaveState();
        ReleaseDataBaseHolder();
    }
    TEventsFilterFrame& Bar() { return *panel.EventsFilterFrame1; }

    TDataBase* db = nullptr;
    RecordingEventsList events;
    TEventsViewFrame panel;
};

TEST_F(EventsPanel, WithoutAListTheListCommandsAreOff) {
    panel.Activate();
    Settle();
    EXPECT_FALSE(Bar().BtCustomizeColumns->isEnabled());
    EXPECT_FALSE(Bar().BtEventFilters->isEnabled());
    EXPECT_FALSE(Bar().BtActions->isEnabled());
    panel.ExecuteCommand(7);
    Settle();
    EXPECT_FALSE(Bar().QuickFilterShown()) << "no quick-filter bar to show";
    // The period still steps, and in shared mode it is the data base's.
    const tavix::ADate first = db->periodStart;
    panel.ExecuteCommand(5);
    Settle();
    // Code 5 steps back. The selector and the data base must then agree on the new first day.
    EXPECT_LT(db->periodStart, first);
    EXPECT_EQ(Bar().DateFrame1->FirstDay(), db->periodStart);
}

TEST_F(EventsPanel, CommandsOfferedWaitForTheList) {
    // Entry i of the result stands for code i + 1. Without a list only the fifth and sixth are
    // true, the two period steps, which the panel can carry out alone.
    const auto offered = [&] {
        std::vector<bool> codes;
        for (int code = 1; code <= 7; ++code)
            codes.push_back(panel.CommandAvailable(code));
        return codes;
    };
    EXPECT_EQ(offered(), (std::vector<bool>{false, false, false, false, true, true, false}));
    panel.SetEventsList(&events);
    EXPECT_EQ(offered(), std::vector<bool>(7, true));
}

TEST_F(EventsPanel, ReloadReadsTheToolBarAndTheSharedPeriod) {
    // Setting the list is enough to enable the commands and hand over the settings section; the
    // period and grouping are checked only after Activate.
    panel.SetEventsList(&events);
    EXPECT_TRUE(Bar().BtCustomizeColumns->isEnabled());
    EXPECT_EQ(events.section, "EventsFrame");
    EXPECT_FALSE(events.scheduledEvents);
    panel.Activate();
    Settle();
    EXPECT_EQ(events.firstDay, db->periodStart);
    EXPECT_EQ(events.lastDay, db->periodEnd);
    EXPECT_TRUE(events.kindGroups);
    EXPECT_FALSE(events.days);
    EXPECT_EQ(events.groupBy, (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(events.statusFilterOn);

    // "List (none)" and "Events and tasks" unticked: no grouping of any kind.
    Bar().BtFlat->trigger();
    // The fixture stored 1 for this item, so one trigger unticks it.
    Bar().BtEventsTasks->trigger();
    Settle();
    EXPECT_FALSE(events.kindGroups);
    EXPECT_EQ(events.groupBy, (std::vector<bool>{false, false, false, false}));

    // The stored mode is one above the status the list receives: BtFailed stores 1 and filters on
    // 0. Mode 0 means no filter, so the status in the last row is never compared.
    const struct {
        const char* item;
        int stored;
        bool on;
        int status;
    } cases[] = {{"BtFailed", 1, true, 0},
                 {"BtInProgress", 2, true, 1},
                 {"BtCompleted", 3, true, 2},
                 {"BtEventFilterNone", 0, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        FindMenuItemByName(*Bar().EventFiltersMenu, QString::fromLatin1(c.item))->trigger();
        Settle();
        // The choice is stored at once. The default of -1 is no valid mode, so a missing value
        // cannot pass for a stored one.
        EXPECT_EQ(GetSettings()->ReadInteger("EventsFrame", "EventFilterMode", -1), c.stored);
        EXPECT_EQ(events.statusFilterOn, c.on);
        if (c.on) {
            EXPECT_EQ(events.status, c.status);
        }
    }

    // A period step reaches the list and the shared period.
    const tavix::ADate before = events.firstDay;
    panel.ExecuteCommand(6);
    Settle();
    EXPECT_GT(events.firstDay, before);
    EXPECT_EQ(events.firstDay, db->periodStart);
}

TEST_F(EventsPanel, QuickFilterSuspendsTheStatusAndCommandsReachTheList) {
    panel.SetEventsList(&events);
    panel.Activate();
    FindMenuItemByName(*Bar().EventFiltersMenu, QStringLiteral("BtFailed"))->trigger();
    Settle();
    ASSERT_TRUE(events.statusFilterOn);
    // Taken after the status choice has settled, so that only a rebuild caused by the quick-filter
    // bar can raise the count.
    const int fills = events.fills;
    panel.ExecuteCommand(7);
    Settle();
    EXPECT_TRUE(events.filterPanel);
    EXPECT_TRUE(Bar().BtEventFilters->isChecked());
    EXPECT_GT(events.fills, fills) << "showing the bar rebuilds";
    EXPECT_FALSE(events.statusFilterOn) << "the menu's status waits while the bar is shown";
    // Choosing a status meanwhile writes nothing.
    FindMenuItemByName(*Bar().EventFiltersMenu, QStringLiteral("BtCompleted"))->trigger();
    Settle();
    // Still the 1 of BtFailed: the new choice is held back while the bar is shown.
    EXPECT_EQ(GetSettings()->ReadInteger("EventsFrame", "EventFilterMode", -1), 1);
    panel.ExecuteCommand(7);
    Settle();
    EXPECT_FALSE(events.filterPanel);
    // Hiding the bar stores the held choice, 3 for BtCompleted, and brings the status filter back.
    EXPECT_EQ(GetSettings()->ReadInteger("EventsFrame", "EventFilterMode", -1), 3);
    EXPECT_TRUE(events.statusFilterOn);

    for (int code : {1, 2, 3, 4})
        panel.ExecuteCommand(code);
    Bar().BtCustomizeColumns->trigger();
    Bar().BtActions->click();
    Settle();
    // Every code reaches the list (it acts on 1 to 4), the two 7s above included.
    EXPECT_EQ(events.commands, (std::vector<int>{7, 7, 1, 2, 3, 4}));
    // The column chooser reaches the list by a call of its own and adds no code to the commands
    // above.
    EXPECT_EQ(events.columnChoosers, 1);
    EXPECT_FALSE(events.buttonsPanel);
}

// The fixture stored 1. Unticking changes only the panel's state, and the 0 appears in the
// settings once SaveState runs.
TEST_F(EventsPanel, EventsAndTasksIsWrittenOnlyAtDetach) {
    panel.Activate();
    Bar().BtEventsTasks->trigger();
    Settle();
    EXPECT_EQ(GetSettings()->ReadInteger("EventsFrame", "ShowEventsTasks", -1), 1);
    panel.SaveState();
    EXPECT_EQ(GetSettings()->ReadInteger("EventsFrame", "ShowEventsTasks", -1), 0);
}

// No list is set, so the picture shows the tool bar and panel with an empty host.
TEST_F(EventsPanel, ScreenshotOverTheDemo) {
    panel.Activate();
    Settle();
    ASSERT_TRUE(SaveScreenshot(panel, "events_panel"));
}

} // namespace
