// The main window's Edit commands reach the Transactions panel that fills panel 1: the period
// moves and is kept in the data base across a save and a new start, and Search shows the register's
// quick-filter bar. The Today and Calendar panels fill panels 0 and 2 and share the period.

#include "AppTestSupport.h"
#include "NamedChild.h"

#include "UnitCalendarFilters.h"
#include "UnitCalendarFrame.h"
#include "UnitCalendarView.h"
#include "UnitDateFrame.h"
#include "UnitTodayFilters.h"
#include "UnitTodayView.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"

#include <QAction>

namespace {

class TransactionsPanelCommands : public AppTest {};

TEST_F(TransactionsPanelCommands, PeriodAndSearchCommandsReachThePanel) {
    const std::filesystem::path path = MakeDataBase(folder / "Home.lgd");
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_EQ(main.ActivePanel(), 1);
    auto* panel = main.findChild<TTransactionsViewFrame*>();
    ASSERT_NE(panel, nullptr);
    QCoreApplication::processEvents();
    const TTransactionRows& rows = panel->TransactionsFrame1->Rows();
    // A new data base starts on the current month.
    EXPECT_EQ(rows.DateFrom, tavix::MakeDate(Ymd(kTestYear, 3, 1)));
    EXPECT_EQ(rows.DateTo, tavix::MakeDate(Ymd(kTestYear, 3, 31)));

    main.Action("BtPreviousInterval")->trigger();
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(rows.DateFrom, tavix::MakeDate(Ymd(kTestYear, 2, 1)));
    EXPECT_EQ(rows.DateTo, tavix::MakeDate(Ymd(kTestYear, 2, 28)));

    main.Action("BtSearch")->trigger();
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(Named<QWidget>(*panel->TransactionsFrame1, "FilterPanel")->isHidden());

    // The period is the data base's: saved with it and there again at the next start.
    EXPECT_EQ(Db().Save(true), DataBaseResult::Done);
    window.reset();
    TFormMain& again = Start({PathToQString(path)});
    QCoreApplication::processEvents();
    EXPECT_EQ(again.findChild<TTransactionsViewFrame*>()->TransactionsFrame1->Rows().DateFrom,
              tavix::MakeDate(Ymd(kTestYear, 2, 1)));
}

TEST_F(TransactionsPanelCommands, PeriodFollowsFromPanelToPanel) {
    const std::filesystem::path path = MakeDataBase(folder / "Home.lgd");
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_TRUE(Db().IsOpen());
    const auto settle = [] {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    main.Action("BtPreviousInterval")->trigger();
    settle();
    const tavix::ADate february = tavix::MakeDate(Ymd(kTestYear, 2, 1));

    main.Action("BtCalendar")->trigger();
    settle();
    ASSERT_EQ(main.ActivePanel(), 2);
    auto* calendar = main.findChild<TCalendarViewFrame*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_FALSE(calendar->CalendarFrame1->Cells().empty());
    EXPECT_EQ(calendar->CalendarFiltersFrame1->DateFrame1->FirstDay(), february);
    main.Action("BtPreviousInterval")->trigger();
    settle();

    main.Action("BtToday")->trigger();
    settle();
    ASSERT_EQ(main.ActivePanel(), 0);
    auto* today = main.findChild<TTodayViewFrame*>();
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->TodayFiltersFrame1->DateFrame1->FirstDay(), tavix::MakeDate(Ymd(kTestYear, 1, 1)));
    EXPECT_EQ(today->TransactionsFrame1->Rows().DateFrom, tavix::MakeDate(Ymd(kTestYear, 1, 1)));
    main.Action("BtSearch")->trigger();
    settle();
    EXPECT_FALSE(Named<QWidget>(*today->TransactionsFrame1, "FilterPanel")->isHidden());
}

} // namespace
