// The Today tool bar driven as its panel drives it: one quick-filter flag per list, the status
// filters suspended while a list's bar is shown, the view switch between the two Filters buttons,
// the period always going to the shared period, keys written at once or at Detach, and the
// messages it passes to its host.

#include "Settingsstorage.h"
#include "ShownToolBarFixture.h"
#include "UnitDateFrame.h"
#include "UnitTodayFilters.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class TodayToolBar : public ShownToolBarTest<TTodayFiltersFrame> {
protected:
    TodayToolBar() : ShownToolBarTest("TodayBarTest") {}
    // A click on the main part of a Filters button.
    void ClickMainPart(QToolButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button.height() / 2));
    }
};

TEST_F(TodayToolBar, EachListHasItsOwnQuickFilter) {
    bar.Attach(owner.Handle(), section);
    bar.BtUncleared->trigger();
    bar.BtFailed->trigger();
    Told();
    EXPECT_TRUE(bar.StatusFilterActive());
    EXPECT_TRUE(bar.EventStatusFilterActive());

    // The transactions button shows while the view is Transactions.
    ASSERT_TRUE(bar.BtFilters->isVisible());
    ClickMainPart(*bar.BtFilters);
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::QuickFilterShown, 1}}));
    EXPECT_TRUE(bar.BtFilters->isChecked());
    EXPECT_TRUE(bar.QuickFilterShown(true));
    EXPECT_FALSE(bar.StatusFilterActive()) << "the register's bar replaces the menu's status";
    EXPECT_TRUE(bar.EventStatusFilterActive());

    // While the bar is shown a status choice is not written.
    bar.BtCleared->trigger();
    EXPECT_EQ(Stored("FilterMode"), 1);

    // The panel toggles the events list's flag with lParam 0; the transactions flag stays.
    bar.BtEvents->trigger();
    Told();
    EXPECT_TRUE(bar.BtEventFilters->isVisible());
    EXPECT_FALSE(bar.BtFilters->isVisible());
    PostWindowMessage(bar.Handle(), FrameMessage::Toggle, 0, TTodayFiltersFrame::kEventsTag);
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::QuickFilterShown, 1}}));
    EXPECT_TRUE(bar.BtEventFilters->isChecked());
    EXPECT_TRUE(bar.BtFilters->isChecked());
    EXPECT_TRUE(bar.QuickFilterShown(true));
    EXPECT_FALSE(bar.EventStatusFilterActive());

    // Hiding the register's bar brings the chosen status back and writes it.
    PostWindowMessage(bar.Handle(), FrameMessage::Toggle, 0, TTodayFiltersFrame::kTransactionsTag);
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::QuickFilterShown, 0}}));
    EXPECT_TRUE(bar.StatusFilterActive());
    EXPECT_EQ(bar.GetStatusFilter(), 1);
    EXPECT_EQ(Stored("FilterMode"), 2);
    EXPECT_TRUE(bar.QuickFilterShown(false));
}

TEST_F(TodayToolBar, StatusGettersAndKeys) {
    GetSettings()->WriteInteger(section, "GroupMode", 9);
    GetSettings()->WriteInteger(section, "ViewMode", 1);
    GetSettings()->WriteInteger(section, "DateSorting", 1);
    GetSettings()->WriteInteger(section, "EventFilterMode", 2);
    bar.Attach(owner.Handle(), section);
    EXPECT_TRUE(bar.BtProjects->isChecked());
    EXPECT_EQ(Stored("GroupMode"), 4) << "the clamped choice is written back";
    EXPECT_TRUE(bar.BtEvents->isChecked());
    EXPECT_TRUE(bar.BtDescending->isChecked());
    EXPECT_EQ(bar.BtDateSort->icon().cacheKey(), bar.BtDescending->icon().cacheKey());
    EXPECT_TRUE(bar.BtInProgress->isChecked());
    EXPECT_EQ(bar.GetEventStatusFilter(), 1);

    const struct {
        QAction* item;
        int transactionStatus, eventStatus;
    } cases[] = {
        {bar.BtUncleared, 0, 1}, {bar.BtReconciled, 2, 1}, {bar.BtFailed, 2, 0}, {bar.BtCompleted, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        c.item->trigger();
        EXPECT_EQ(bar.GetStatusFilter(), c.transactionStatus);
        EXPECT_EQ(bar.GetEventStatusFilter(), c.eventStatus);
    }
    EXPECT_EQ(Stored("FilterMode"), 3);
    EXPECT_EQ(Stored("EventFilterMode"), 3);

    // All days and the date order are written only at Detach.
    bar.BtAllDays->trigger();
    bar.BtAscending->trigger();
    EXPECT_EQ(bar.BtDateSort->icon().cacheKey(), bar.BtAscending->icon().cacheKey());
    EXPECT_EQ(Stored("AllDays"), -1);
    EXPECT_EQ(Stored("DateSorting"), 1);
    bar.BtTransactions->trigger();
    EXPECT_EQ(Stored("ViewMode"), 0);
    bar.Detach();
    EXPECT_EQ(Stored("AllDays"), 1);
    EXPECT_EQ(Stored("DateSorting"), 0);
}

TEST_F(TodayToolBar, PeriodAlwaysGoesToTheSharedPeriod) {
    bar.Attach(owner.Handle(), section);
    // Not activated yet: the Today tool bar has no period of its own all the same.
    bar.DateFrame1->SetPeriod(tavix::ADate::FromYmd(2024, 2, 1), tavix::ADate::FromYmd(2024, 2, 31));
    bar.ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::Rebuild, 0}}));
    EXPECT_EQ(db->periodStart, tavix::ADate::FromYmd(2024, 3, 1));
    EXPECT_EQ(db->periodEnd, tavix::ADate::FromYmd(2024, 3, 30));

    // Activation takes the shared period without telling the host.
    db->periodStart = tavix::ADate::FromYmd(2023, 6, 1);
    db->periodEnd = tavix::ADate::FromYmd(2023, 6, 31);
    bar.Activate();
    EXPECT_EQ(bar.DateFrame1->FirstDay(), db->periodStart);
    EXPECT_TRUE(Told().empty());

    // Code 7 is the panel's to post: the tool bar itself does nothing with it.
    bar.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    EXPECT_TRUE(Told().empty());
    EXPECT_FALSE(bar.BtFilters->isChecked());
}

TEST_F(TodayToolBar, ActionsColumnsAndTotalReachTheHostOnlyWhileAttached) {
    bar.BtCustomizeColumns->trigger();
    bar.BtGroup->menu()->actions()[0]->trigger();
    EXPECT_TRUE(Told().empty());

    bar.Attach(owner.Handle(), section);
    EXPECT_FALSE(bar.BtActions->isChecked()) << "released at first";
    bar.BtCustomizeColumns->trigger();
    QTest::mouseClick(bar.BtActions, Qt::LeftButton);
    EXPECT_EQ(Told(), (std::vector<Posted>{{FrameMessage::CustomizeColumns, 0},
                                           {FrameMessage::ButtonsPanelShown, 1}}));
    bar.SetTotalText(QStringLiteral("12.00"));
    EXPECT_EQ(bar.LbTotalAmount->text(), QStringLiteral("12.00"));

    // A second Attach changes nothing, not even the section.
    bar.Attach(owner.Handle(), "Elsewhere");
    EXPECT_EQ(bar.Section(), section);
}

} // namespace
