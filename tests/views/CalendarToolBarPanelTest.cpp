// The Calendar panel's tool bar: one quick-filter flag for both Filters buttons, the cell height,
// the strips' keys written at Detach, the period copied only in shared mode, and code 7.

#include "Settingsstorage.h"
#include "ShownToolBarFixture.h"
#include "UnitCalendarFilters.h"
#include "UnitDateFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Tests drive the bar without its panel: they trigger actions or send command codes, then compare
// the messages posted to the owner through Told, the settings through Stored, and the period held
// in db.
class CalendarToolBar : public ShownToolBarTest<TCalendarFiltersFrame> {
protected:
    CalendarToolBar() : ShownToolBarTest("CalendarBarTest") {}
};

TEST_F(CalendarToolBar, OneQuickFilterFlagForBothButtons) {
    bar.Attach(owner.Handle(), section);
    bar.BtCleared->trigger();
    bar.BtCompleted->trigger();
    // Drops the messages queued so far. Told hands over what was posted since its last call, so
    // the next comparison sees the toggle alone.
    Told();

    // Code 7 toggles; the lParam of the message is not read.
    bar.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    // One message goes out although two buttons change state.
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::QuickFilterShown, 1}}));
    EXPECT_TRUE(bar.BtFilters->isChecked());
    EXPECT_TRUE(bar.BtEventFilters->isChecked());
    EXPECT_FALSE(bar.StatusFilterActive());
    EXPECT_FALSE(bar.EventStatusFilterActive());

    // Either button's main part toggles the one flag back.
    bar.BtEvents->trigger();
    // The click needs the events button on screen, and only the switch to events shows it; the
    // messages of that switch are dropped here.
    Told();
    ASSERT_TRUE(bar.BtEventFilters->isVisible());
    QTest::mouseClick(bar.BtEventFilters, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, bar.BtEventFilters->height() / 2));
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::QuickFilterShown, 0}}));
    EXPECT_FALSE(bar.BtFilters->isChecked());
    EXPECT_FALSE(bar.BtEventFilters->isChecked());
    EXPECT_TRUE(bar.StatusFilterActive());
    // The choices made before the toggle, 1 for cleared and 2 for completed, outlive the time the
    // quick filter was shown.
    EXPECT_EQ(bar.GetStatusFilter(), 1);
    EXPECT_TRUE(bar.EventStatusFilterActive());
    EXPECT_EQ(bar.GetEventStatusFilter(), 2);
}

TEST_F(CalendarToolBar, CellHeightAndStripsAreWrittenAtDetach) {
    GetSettings()->WriteInteger(section, "CellHeight", 2);
    GetSettings()->WriteInteger(section, "ShowBalance", 0);
    bar.Attach(owner.Handle(), section);
    EXPECT_TRUE(bar.BtCell300->isChecked());
    EXPECT_EQ(bar.GetCellHeight(), 300);
    EXPECT_FALSE(bar.BtBalance->isChecked());
    EXPECT_TRUE(bar.BtCashFlow->isChecked());

    bar.BtCell500->trigger();
    bar.BtCashFlow->trigger();
    // The list holds just the two triggers' messages, so restoring the settings in Attach posted
    // nothing.
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::Rebuild, 0}, {FrameMessage::Rebuild, 0}}));
    EXPECT_EQ(bar.GetCellHeight(), 500);
    // The setting is an index, not pixels: 2 stands for 300. It still reads 2 here although the
    // bar already reports 500.
    EXPECT_EQ(Stored("CellHeight"), 2);
    EXPECT_EQ(Stored("ShowCashFlow"), -1);
    bar.BtFamily->trigger();
    EXPECT_EQ(Stored("GroupMode"), 2) << "the grouping is written at once";

    // With no height item chosen the grid gets 80 pixels.
    bar.BtCell500->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    bar.BtCell500->setChecked(false);
    EXPECT_EQ(bar.GetCellHeight(), 80);
    // A height is chosen again so that Detach has one to write: 200 pixels is stored as index 1.
    bar.BtCell200->setChecked(true);

    bar.Detach();
    EXPECT_EQ(Stored("CellHeight"), 1);
    EXPECT_EQ(Stored("ShowCashFlow"), 0);
    EXPECT_EQ(Stored("ShowBalance"), 0);
}

TEST_F(CalendarToolBar, PeriodIsSharedOnlyAfterActivation) {
    bar.Attach(owner.Handle(), section);
    // Months count from 0, so this is March 2024.
    bar.DateFrame1->SetPeriod(tavix::ADate::FromYmd(2024, 2, 1), tavix::ADate::FromYmd(2024, 2, 31));
    bar.ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    // Rebuild is posted even while the step stays private to the bar, so the message alone doesn't
    // show that db changed.
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::Rebuild, 0}}));
    EXPECT_EQ(db->periodStart, tavix::ADate::FromYmd(2024, 0, 1)) << "not yet in shared mode";

    bar.Activate();
    // Activation copies from db to the bar, discarding the period the bar had stepped to.
    EXPECT_EQ(bar.DateFrame1->FirstDay(), tavix::ADate::FromYmd(2024, 0, 1));
    bar.ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::Rebuild, 0}}));
    // From January 2024 the step crosses the year to month 11 of 2023, and both ends reach db.
    EXPECT_EQ(db->periodStart, tavix::ADate::FromYmd(2023, 11, 1));
    EXPECT_EQ(db->periodEnd, tavix::ADate::FromYmd(2023, 11, 31));
}

} // namespace
