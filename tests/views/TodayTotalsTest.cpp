// The Today panel's summary figures without a widget: every account's balance (hidden ones
// included) and the open loans, both in the default currency, and the month of the compact
// calendar.

#include "AccountTreeFixture.h"
#include "Loan.h"
#include "TodaySummary.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;

class TodayTotals : public GuiTest, public AccountData {
protected:
    void AddLoan(const char16_t* name, bool borrowed, double toPay, std::uint64_t currency) {
        auto loan = std::make_unique<TLoan>();
        loan->name = name;
        loan->borrowed = borrowed ? 1 : 0;
        loan->fixed = 1;
        loan->accountId = cash;
        loan->currencyId = currency;
        loan->totalToPay = toPay;
        loan->date = ADate{kToday - 30};
        loan->repaymentDate = ADate{kToday + 300};
        EXPECT_NE(db->AddEntry(loan, NewEntryId()), 0u);
    }
};

TEST_F(TodayTotals, AccountsIncludeHiddenOnesInTheDefaultCurrency) {
    const TTodayTotals totals = ComputeTodayTotals(*db, ADate{kToday});
    // Cash 100, bank 200, card 40 dollars at half a euro, the hidden account 30.
    EXPECT_DOUBLE_EQ(totals.accounts, 100 + 200 + 40 * 0.5 + 30);
    EXPECT_DOUBLE_EQ(totals.loans, 0);
    EXPECT_DOUBLE_EQ(totals.Sum(), totals.accounts);
}

TEST_F(TodayTotals, AccountsCountTheClearedBalanceAsTheAccountTreeDoes) {
    const struct {
        const char* name;
        std::uint8_t status;
        int dayOffset;
        double added;
    } cases[] = {
        {"an uncleared income of yesterday", kTransactionUncleared, -1, 0},
        {"a reconciled income of yesterday", kTransactionReconciled, -1, 7},
        {"a cleared income of tomorrow", kTransactionCleared, 1, 0},
    };
    double expected = 100 + 200 + 40 * 0.5 + 30;
    // The cases add up: each adds its income to the ones before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Income(cash, 7, c.dayOffset, c.status);
        expected += c.added;
        EXPECT_DOUBLE_EQ(ComputeTodayTotals(*db, ADate{kToday}).accounts, expected);
    }
}

TEST_F(TodayTotals, LentLoansCountLessBorrowedOnes) {
    struct Loan {
        const char16_t* name;
        bool borrowed;
        double toPay;
        bool inDollars;
    };
    const struct {
        const char* name;
        std::vector<Loan> loans;
        double expected;
    } cases[] = {
        {"lent 700, borrowed 500", {{u"To Ann", false, 700, false}, {u"From bank", true, 500, false}}, 200},
        {"a dollar loan converted", {{u"To Bob", false, 100, true}}, 200 + 50},
        {"borrowed more than lent", {{u"Mortgage", true, 1000, false}}, 250 - 1000},
    };
    // The cases add up: each adds its loans to the ones before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Loan& loan : c.loans)
            AddLoan(loan.name, loan.borrowed, loan.toPay, loan.inDollars ? usd : eur);
        const TTodayTotals totals = ComputeTodayTotals(*db, ADate{kToday});
        EXPECT_DOUBLE_EQ(totals.loans, c.expected);
        EXPECT_DOUBLE_EQ(totals.Sum(), 350 + c.expected);
    }
}

// A rate of four decimals leaves parts of a cent: 50 dollars at 1.2345 are 61.725 euros and a
// loan of 10 dollars is 12.345. Each line of the summary shows its figure rounded, and the third
// line is the sum of the two above it as the user adds them: 391.73 + 12.35 = 404.08, not the
// 404.07 of the unrounded figures.
TEST_F(TodayTotals, TheTotalAddsTheTwoFiguresAsShown) {
    ASSERT_TRUE(db->SetExRate(usd, eur, 1.2345));
    Income(card, 10);
    AddLoan(u"To Bob", false, 10, usd);
    const TTodayTotals totals = ComputeTodayTotals(*db, ADate{kToday});
    EXPECT_DOUBLE_EQ(totals.accounts, 391.73);
    EXPECT_DOUBLE_EQ(totals.loans, 12.35);
    EXPECT_EQ(db->FormatAmount(totals.Sum(), eur, true), db->FormatAmount(404.08, eur, true));
    EXPECT_EQ(db->FormatAmount(totals.Sum() * 10, eur, false), Shown(u"4,040.80"))
        << "in the marks of the locale in force";
}

TEST(TodayMonth, MonthRangeEndsOnTheMonthsLastDay) {
    const auto ymd = [](int year, int month, int day) {
        return ADate::FromYmd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month - 1),
                              static_cast<std::int16_t>(day));
    };
    const struct {
        const char* name;
        ADate day;
        ADate first, last;
    } cases[] = {
        {"February of a leap year", ymd(2024, 2, 10), ymd(2024, 2, 1), ymd(2024, 2, 29)},
        {"February of a common year", ymd(2023, 2, 28), ymd(2023, 2, 1), ymd(2023, 2, 28)},
        {"February of 2100, no leap year", ymd(2100, 2, 1), ymd(2100, 2, 1), ymd(2100, 2, 28)},
        {"December", ymd(2026, 12, 31), ymd(2026, 12, 1), ymd(2026, 12, 31)},
        {"a 30-day month", ymd(2024, 4, 1), ymd(2024, 4, 1), ymd(2024, 4, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [first, last] = MonthOf(c.day);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

} // namespace
