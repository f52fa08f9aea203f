// The Transactions tool bar over the demo data base: its stored choices, the quick-filter toggle
// and the status filter, the shared period and the messages it passes to its host.

#include "DataBase.h"
#include "DemoDataBase.h"
#include "GuiTestSupport.h"
#include "Settingsstorage.h"
#include "UnitDateFrame.h"
#include "UnitTransactionsFilters.h"

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives one Transactions tool bar and checks three things after each action: the messages its
// owner received, the integers in the settings store and the shared period in the data base. The
// fixture's receiver records each message as a Posted entry, and Told runs the event loop, then
// hands over and empties that record. A test therefore calls Told once to drop messages it does
// not care about and again to compare the next ones. Each test attaches the bar itself, under a
// settings section named after the test.
struct Posted {
    unsigned message;
    std::int64_t lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};

// Comparing with a list of one entry also proves that no second message came.
std::vector<Posted> Just(unsigned message, std::int64_t lParam) {
    return {{message, lParam}};
}

class TransactionsToolBar : public GuiTest {
protected:
    // The section carries the test's name so that keys written by one test are not read by
    // another; several checks rely on a key still being absent and read back the fallback -1.
    TransactionsToolBar()
        : owner([this](unsigned message, std::int64_t, std::int64_t lParam) {
              posted.push_back({message, lParam});
              return std::int64_t{0};
          }) {
        section =
            std::string("ToolBarTest") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        db = OpenDemoDataBase();
        // Months count from zero, so this is 1 to 31 January 2024.
        db->periodStart = tavix::ADate::FromYmd(2024, 0, 1);
        db->periodEnd = tavix::ADate::FromYmd(2024, 0, 31);
    }
    // The bar is detached while the data base is still held. This also runs after tests that never
    // attached this bar, so Detach has to accept that.
    ~TransactionsToolBar() override {
        bar.Detach();
        ReleaseDataBaseHolder();
    }
    // Messages arrive through the event loop, and the second pass picks up those posted while the
    // first was being handled. Taking the list by exchange leaves it empty for the next call.
    std::vector<Posted> Told() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return std::exchange(posted, {});
    }

    TMessageReceiver owner;
    std::vector<Posted> posted;
    std::string section;
    TDataBase* db = nullptr;
    TFrameTransactionsFilters bar;
};

// Each round needs a new bar because the stored choice is read at Attach. The stored 9 checks
// BtSplit and is rewritten as 5, -3 checks BtFlat and becomes 0, and 3 stays as it is.
TEST_F(TransactionsToolBar, StoredChoicesAreClampedAtAttach) {
    const struct {
        int viewMode;
        QAction* TFrameTransactionsFilters::*checked;
    } cases[] = {{9, &TFrameTransactionsFilters::BtSplit},
                 {-3, &TFrameTransactionsFilters::BtFlat},
                 {3, &TFrameTransactionsFilters::BtPayee}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewMode);
        GetSettings()->WriteInteger(section, "ViewMode", c.viewMode);
        TFrameTransactionsFilters fresh;
        fresh.Attach(owner.Handle(), section, true);
        EXPECT_TRUE((fresh.*c.checked)->isChecked());
        // The clamped choice is written back at once.
        EXPECT_EQ(GetSettings()->ReadInteger(section, "ViewMode", -1),
                  c.viewMode < 0 ? 0 : std::min(c.viewMode, 5));
        fresh.Detach();
    }
}

// A view toggle such as BtTransfers tells the owner at once but reaches the store at Detach, so
// the first read still gives the fallback -1. The grouping chosen by BtPayee is stored
// immediately, as 3.
TEST_F(TransactionsToolBar, ViewTogglesAreWrittenOnlyAtDetach) {
    bar.Attach(owner.Handle(), section, true);
    bar.BtTransfers->trigger();
    EXPECT_EQ(Told(), Just(FrameMessage::Rebuild, 0));
    EXPECT_EQ(GetSettings()->ReadInteger(section, "ShowTransfers", -1), -1);
    bar.BtPayee->trigger();
    EXPECT_EQ(GetSettings()->ReadInteger(section, "ViewMode", -1), 3);
    bar.Detach();
    EXPECT_EQ(GetSettings()->ReadInteger(section, "ShowTransfers", -1), 1);
    // A second Attach without Detach changes nothing, not even the section.
    bar.Attach(owner.Handle(), section, true);
    bar.Attach(owner.Handle(), "Other", true);
    EXPECT_EQ(bar.Section(), section);
}

// The stored mode is one above the status reported: BtCleared stores 2 and reports 1, BtUncleared
// stores 1 and reports 0. Showing the quick filter switches the status filter off without losing
// the choice.
TEST_F(TransactionsToolBar, QuickFilterSuspendsTheStatusFilter) {
    bar.Attach(owner.Handle(), section, true);
    bar.BtCleared->trigger();
    EXPECT_TRUE(bar.StatusFilterActive());
    EXPECT_EQ(bar.GetStatusFilter(), 1);
    EXPECT_EQ(GetSettings()->ReadInteger(section, "FilterMode", -1), 2);
    Told();

    bar.ExecuteCommand(7);
    EXPECT_EQ(Told(), Just(FrameMessage::QuickFilterShown, 1));
    EXPECT_TRUE(bar.BtFilters->isChecked());
    EXPECT_FALSE(bar.StatusFilterActive());
    // A status chosen while the bar is shown is checked but not written.
    bar.BtUncleared->trigger();
    EXPECT_EQ(GetSettings()->ReadInteger(section, "FilterMode", -1), 2);
    Told();
    // Hiding the quick filter makes the status active again and writes the choice made meanwhile,
    // so the stored mode goes from 2 to 1 only here.
    bar.BtFilters->click();
    EXPECT_EQ(Told(), Just(FrameMessage::QuickFilterShown, 0));
    EXPECT_TRUE(bar.StatusFilterActive());
    EXPECT_EQ(bar.GetStatusFilter(), 0);
    EXPECT_EQ(GetSettings()->ReadInteger(section, "FilterMode", -1), 1);
}

// Command 6 steps forward, from January to the 29 days of February 2024, and the shared period
// follows. Command 5 steps back by the length in use: the own period of the whole of 2023 moves to
// 2022, while the shared one stays in February.
TEST_F(TransactionsToolBar, SharedPeriodFollowsThePanelsButNotOwnPeriods) {
    bar.Attach(owner.Handle(), section, true);
    bar.Activate();
    EXPECT_EQ(bar.DateFrame1->FirstDay(), db->periodStart);
    EXPECT_EQ(Told(), Just(FrameMessage::SidePanel, 0)) << "taking the period tells nothing more";
    // The selector's change goes through the tool bar, which copies it first.
    bar.ExecuteCommand(6);
    EXPECT_EQ(Told(), Just(FrameMessage::Rebuild, 0));
    EXPECT_EQ(db->periodStart, tavix::ADate::FromYmd(2024, 1, 1));
    EXPECT_EQ(db->periodEnd, tavix::ADate::FromYmd(2024, 1, 29));

    bar.ActivateWithPeriod(tavix::ADate::FromYmd(2023, 0, 1), tavix::ADate::FromYmd(2023, 11, 31));
    Told();
    bar.ExecuteCommand(5);
    EXPECT_EQ(Told(), Just(FrameMessage::Rebuild, 0));
    EXPECT_EQ(bar.DateFrame1->FirstDay(), tavix::ADate::FromYmd(2022, 0, 1));
    EXPECT_EQ(db->periodStart, tavix::ADate::FromYmd(2024, 1, 1)) << "an own period leaves the shared one";
}

// Activate before Attach records the shared mode but sends nothing, and the later Attach does not
// make up for it by loading the period.
TEST_F(TransactionsToolBar, UnattachedBarOnlySetsSharedMode) {
    bar.Activate();
    EXPECT_TRUE(bar.IsSharedMode());
    EXPECT_TRUE(Told().empty());
    bar.Attach(owner.Handle(), section, true);
    EXPECT_NE(bar.DateFrame1->FirstDay(), db->periodStart) << "Attach does not load the shared period";
}

} // namespace
