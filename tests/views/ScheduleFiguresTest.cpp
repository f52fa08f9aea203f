// A schedule of a dollar account, the data base's default being euros, entered when the file opens
// and once more by "Apply now": the account tree, the register's running balance, the calendar's
// day balance and the Today summary move alike, before and after.

#include "AccountTreeFixture.h"
#include "CalendarCells.h"
#include "NumberFormatting.h"
#include "TodaySummary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using namespace viewstest;

class ScheduleFigures : public GuiTest, public AccountData {
protected:
    ScheduleFigures() { db->defaultCurrency = eur; }

    // Every seven days from a week ago, 10.25 dollars out of the card, cleared.
    std::uint64_t AddWeeklyDollarPayment() {
        auto schedule = std::make_unique<TScheduledTransaction>();
        schedule->sourceAccount = card;
        schedule->amountOut = 10.25;
        schedule->status = kTransactionCleared;
        schedule->description = u"Dollar subscription";
        schedule->recurrence.kind = TRecurrence::kEveryNDays;
        schedule->recurrence.number = 7;
        schedule->recurrence.startDate = ADate{kToday - 7};
        return db->AddEntry(schedule, NewEntryId());
    }

    // The card's figures in dollars as each view reads them, and the Today summary's in euros.
    struct Figures {
        double tree = 0;            // the account's cleared balance
        double registerBalance = 0; // running balance of the card's last row dated today or before
        double calendar = 0;        // today's cell
        double nextWeek = 0;        // the calendar's cell a week ahead, a preview counted
        double today = 0;           // Today summary, euros, rounded as shown
        int enteredRows = 0;        // stored rows of the card
    };
    Figures Read() {
        Figures figures;
        std::vector<TAccount> accounts;
        db->QueryAccounts(accounts, 1, true, ADate{kToday});
        for (const TAccount& account : accounts)
            if (account.header.id == card) figures.tree = account.clearedBalance;

        std::vector<TTransaction> rows;
        TTransactionQuery query;
        query.firstDay = ADate{kToday - 30};
        query.lastDay = ADate{kToday + 10};
        query.accounts = {card};
        db->QueryTransactions(rows, usd, query);
        for (const TTransaction& row : rows) {
            if (row.date.count <= kToday) figures.registerBalance = row.runningBalance;
            if (!row.isOccurrence) ++figures.enteredRows;
        }

        calendar::TCellRequest request;
        request.firstDay = ADate{kToday};
        request.lastDay = ADate{kToday + 7};
        request.accounts = {card};
        request.currency = usd;
        for (const calendar::TCalendarCell& cell : calendar::BuildCells(*db, request, {}, {})) {
            if (cell.date.count == kToday) figures.calendar = cell.balance;
            if (cell.date.count == kToday + 7) figures.nextWeek = cell.balance;
        }
        figures.today = ComputeTodayTotals(*db, ADate{kToday}).accounts;
        return figures;
    }

    // Every view shows the card's balance alike; the Today summary holds it at half a euro the
    // dollar beside cash 100, bank 200 and the hidden 30 in euros.
    void ExpectFigures(const char* when, int enteredRows, double balance, double nextWeek) {
        SCOPED_TRACE(when);
        const Figures figures = Read();
        EXPECT_EQ(figures.enteredRows, enteredRows);
        EXPECT_DOUBLE_EQ(figures.tree, balance);
        EXPECT_DOUBLE_EQ(figures.registerBalance, balance);
        EXPECT_DOUBLE_EQ(figures.calendar, balance);
        EXPECT_DOUBLE_EQ(figures.nextWeek, nextWeek);
        EXPECT_DOUBLE_EQ(figures.today, Settings::RoundAsWritten(100 + 200 + 30 + balance * 0.5, 2));
    }
};

TEST_F(ScheduleFigures, ADollarScheduleMovesEveryFigureAlikeAtOpeningAndOnApplyNow) {
    const std::uint64_t schedule = AddWeeklyDollarPayment();

    // Opening the file enters last week's payment and today's; next week's is a preview.
    db->RefreshSchedules();
    const double afterTwo = 40 - 2 * 10.25;
    ExpectFigures("opened", 3, afterTwo, afterTwo - 10.25);

    // Opening again on the same day enters nothing twice.
    db->RefreshSchedules();
    EXPECT_EQ(Read().enteredRows, 3);

    // Apply now enters next week's payment today: today's figures take it, next week's stay, and
    // no preview of it is left to count it twice.
    ASSERT_NE(db->ApplyScheduledTransaction(schedule), 0u);
    const double afterThree = afterTwo - 10.25;
    ExpectFigures("applied", 4, afterThree, afterThree);

    // Undo takes the early payment back from every figure.
    db->Undo();
    ExpectFigures("undone", 3, afterTwo, afterTwo - 10.25);
}

} // namespace
