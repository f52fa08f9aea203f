// The amount to pay that the editor's terms give, the figures the page shows for a loan, and the
// repayment the page offers.
#include "LoanMath.h"
#include "LoansTestSupport.h"
#include "ShownAmounts.h"

#include <cmath>
#include <limits>

namespace {

using loanmath::TLoanTerms;

TEST(LoanMathTest, AmountToPayOfEachKindOfTerms) {
    // An annuity's monthly part is the amount times r * q^n / (q^n - 1), with r = 12 % / 12 =
    // 0.01, q = 1.01 and n = 12. That is about 88.85 a month for 1000, and twelve such parts make
    // 1066.19.
    const double annuity12 = 12 * (0.01 * std::pow(1.01, 12) / (std::pow(1.01, 12) - 1)) * 1000;
    struct Case {
        const char* name;
        // Read in this order: amount, yearly rate in percent, repaid once, annuity, months. With
        // both flags false the loan is repaid in equal parts.
        TLoanTerms terms;
        double expected;
    };
    // Equal parts bear a twelfth of the rate on what is still owed: 1200 over 12 months costs 12 +
    // 11 + ... + 1 = 78, hence 1278. Over 100000 months 1.01^n no longer fits a double, and the
    // annuity is expected at its limit, amount * monthly rate * months = 1000000. Where the
    // interest itself overflows, the bare amount is expected.
    const Case cases[] = {
        {"once: 1000 at 12 %", {1000, 12, true, false, 12}, 1120},
        {"once ignores the months", {1000, 12, true, false, 36}, 1120},
        {"annual in equal parts: 1200 at 12 % over 12 months", {1200, 12, false, false, 12}, 1278},
        {"annual in equal parts over one month", {1000, 12, false, false, 1}, 1010},
        {"annuity: 1000 at 12 % over 12 months", {1000, 12, false, true, 12}, annuity12},
        {"a negative rate counts as positive", {1000, -12, true, false, 12}, 1120},
        {"0.1 % a year is below the least monthly rate", {1000, 0.1, false, true, 12}, 1000},
        {"no rate", {1000, 0, false, false, 12}, 1000},
        {"an empty months field: no interest, also once", {1000, 12, true, false, std::nullopt}, 1000},
        {"an empty months field, annual", {1000, 12, false, false, std::nullopt}, 1000},
        {"zero months: no interest", {1000, 12, false, false, 0}, 1000},
        {"negative months: no interest", {1000, 12, false, true, -5}, 1000},
        {"a long annuity stays finite", {1000, 12, false, true, 100000}, 1000 * 0.01 * 100000},
        {"an overflowing figure gives the amount", {1e308, 1e300, true, false, 12}, 1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double result = loanmath::AmountToPay(c.terms);
        EXPECT_TRUE(std::isfinite(result));
        // The tolerance is relative because the expected figures run from 1000 to 1e308, where no
        // fixed margin would suit both ends.
        EXPECT_NEAR(result, c.expected, std::fabs(c.expected) * 1e-9);
    }
    // The annuity of the worked example, as the window shows it.
    EXPECT_NEAR(annuity12, 1066.19, 0.005);
}

// Progress divides the paid amount by the amount to repay, so the signs of a borrowed loan cancel:
// -300 / -1200 = 0.25.
TEST(LoanMathTest, ProgressAndRepaymentOffer) {
    EXPECT_DOUBLE_EQ(loanmath::Progress(-300, -1200), 0.25);
    EXPECT_DOUBLE_EQ(loanmath::Progress(300, 1200), 0.25);
    // With nothing to repay the result must be 0, not the infinity a plain division would give.
    EXPECT_DOUBLE_EQ(loanmath::Progress(300, 0), 0);
    // Overpaid: the remainder is negative (lent) or positive (borrowed), the progress beyond 1.
    EXPECT_DOUBLE_EQ(loanmath::Progress(1200, 1000), 1.2);
    EXPECT_DOUBLE_EQ(loanmath::Progress(-1200, -1000), 1.2);
    EXPECT_DOUBLE_EQ(loanmath::FiniteOr(std::numeric_limits<double>::quiet_NaN(), 7), 7);
    EXPECT_DOUBLE_EQ(loanmath::FiniteOr(-std::numeric_limits<double>::infinity(), 7), 7);

    struct Case {
        const char* name;
        double remainder;
        // Units of the account's currency for one unit of the loan's: a remainder of 150 at 2 is
        // offered as 300.
        long double rate;
        double offered;
    };
    // The offer keeps the sign of the remainder, so a borrowed loan offers a negative figure. An
    // infinite remainder is offered as 0.
    const Case cases[] = {
        {"borrowed, same currency", -300, 1.0L, -300},
        {"lent, into an account of another currency", 150, 2.0L, 300},
        {"paid off", 0, 2.0L, 0},
        {"no usable figure", std::numeric_limits<double>::infinity(), 1.0L, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(loanmath::RepaymentOffer(c.remainder, c.rate), c.offered);
    }
}

// The figures the page takes from the data base: what is to be repaid, paid and still owed, and
// the remainder after each of the loan's transactions, also past 2038.
class LoanRemainderTest : public LoansTest {};

TEST_F(LoanRemainderTest, RemainderOfLentAndBorrowedLoans) {
    // Gives the day count of a calendar date. FromYmd is handed month - 1, so day(2040, 6, 1)
    // passes 5 for June.
    const auto day = [](int year, int month, int dayOfMonth) {
        return tavix::ADate::FromYmd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month - 1),
                                     static_cast<std::int16_t>(dayOfMonth))
            .count;
    };
    struct Repayment {
        std::int32_t day;
        double amount;
    };
    struct Case {
        const char* name;
        std::int32_t today;
        bool borrowed;
        std::vector<Repayment> repayments;
        // Both stop at today and carry the loan's sign, negative for a borrowed one;
        // remainderAfter runs on through repayments dated later.
        double paid, remainder;
        std::vector<double> remainderAfter;
    };
    // The loans are of 1000. In the last case the 100 of 2039 is paid by 2040, which leaves -900
    // owed today, while the 900 of 2041 brings the remainder after it to 0.
    const Case cases[] = {
        {"lent, two repayments",
         kLoansToday,
         false,
         {{kLoansToday - 5, 300}, {kLoansToday, 200}},
         500,
         500,
         {700, 500}},
        {"borrowed, figures negative", kLoansToday, true, {{kLoansToday - 5, 400}}, -400, -600, {-600}},
        {"repaid in full", kLoansToday, false, {{kLoansToday - 5, 1000}}, 1000, 0, {0}},
        {"a future repayment counts in the plan only",
         kLoansToday,
         false,
         {{kLoansToday + 3, 250}},
         0,
         1000,
         {750}},
        {"a repayment in 2039, today in 2040",
         day(2040, 6, 1),
         false,
         {{day(2039, 3, 1), 400}},
         400,
         600,
         {600}},
        {"a borrowed loan repaid in 2041, today in 2040",
         day(2040, 6, 1),
         true,
         {{day(2039, 3, 1), 100}, {day(2041, 1, 15), 900}},
         -100,
         -900,
         {-900, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Today decides which repayments count as paid, and the due day is reckoned from it, so it
        // is fixed before the loan is added.
        tavix::SetFixedToday(tavix::ADate{c.today});
        const std::uint64_t id =
            AddLoan({.borrowed = c.borrowed, .account = cash, .repaymentDay = c.today + 1000});
        for (const Repayment& repayment : c.repayments)
            ASSERT_NE(AddRepayment(id, c.borrowed, repayment.amount, repayment.day), 0u);
        // Keeps its default id when no listed loan matches, which the id check below catches
        // before a figure is read.
        tavix::TLoan figured;
        for (tavix::TLoan& loan : Figures())
            if (loan.header.id == id) figured = loan;
        ASSERT_EQ(figured.header.id, id);
        EXPECT_DOUBLE_EQ(figured.repaymentAmount, c.borrowed ? -1000 : 1000);
        EXPECT_DOUBLE_EQ(figured.paidAmount, c.paid);
        EXPECT_DOUBLE_EQ(figured.remainder, c.remainder);
        // AddLoan books no opening transaction even for a loan with an account, so the list holds
        // just the repayments. The sizes must agree before the loop uses them as indexes.
        ASSERT_EQ(figured.transactions.size(), c.remainderAfter.size());
        for (std::size_t i = 0; i < c.remainderAfter.size(); ++i)
            EXPECT_DOUBLE_EQ(figured.transactions[i].loanValues[tavix::kLoanRemainderAfter],
                             c.remainderAfter[i]);
        ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, id, true));
    }
}

// A repayment through an account of another currency than the loan's counts in the loan's
// currency (euros are worth 2 at home).
TEST_F(LoanRemainderTest, RepaymentsInAnotherCurrencyAreConverted) {
    struct Case {
        const char* name;
        LoanFields loan;
        bool fromEuros;
        double repaid;
        double paid, remainder;
    };
    // A home amount is halved for a euro loan: 50 at home pays 25 of 100 and leaves 75. A euro
    // amount is doubled for a home loan: 50 euros pay 100 of 150 and leave 50.
    const Case cases[] = {
        {"a euro loan without account, repaid at home", {.toPay = 100, .currency = euro}, false, 200, 100, 0},
        {"a euro loan, part repaid at home", {.toPay = 100, .currency = euro}, false, 50, 25, 75},
        {"a home loan, repaid in euros", {.toPay = 150}, true, 50, 100, 50},
        {"a euro loan, repaid in euros", {.toPay = 100, .currency = euro}, true, 40, 40, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t id = AddLoan(c.loan);
        ASSERT_NE(AddRepayment(id, false, c.repaid, kLoansToday - 1, c.fromEuros ? euros : cash), 0u);
        tavix::TLoan figured;
        for (tavix::TLoan& loan : Figures())
            if (loan.header.id == id) figured = loan;
        ASSERT_EQ(figured.header.id, id);
        EXPECT_DOUBLE_EQ(figured.paidAmount, c.paid);
        EXPECT_DOUBLE_EQ(figured.remainder, c.remainder);
        // Both figures must be in the loan's currency for the quotient to mean anything: 50 at
        // home on a loan of 100 euros is 25 / 100, not 50 / 100.
        EXPECT_DOUBLE_EQ(loanmath::Progress(figured.paidAmount, figured.repaymentAmount),
                         c.paid / c.loan.toPay);
        ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, id, true));
    }
}

// The first 100 euros count 300 and the second 200, so 500 of 1000 is paid and 700 is left after
// the first. A single rate for both would give 600 or 400 instead.
TEST_F(LoanRemainderTest, EachRepaymentCountsAtTheRateOfItsDay) {
    // Euros were worth 3 until today's rate of 2.
    auto older = std::make_unique<tavix::TExRate>();
    // The rate says how many units of the second currency one unit of the first is worth, so the
    // order of the two matters.
    older->firstCurrencyId = euro;
    older->secondCurrencyId = home;
    older->rate = 3.0;
    older->date = tavix::ADate{kLoansToday - 20};
    ASSERT_NE(db->AddEntry(older, tavix::NewEntryId()), 0u);
    // The rate went in as a plain entry, not through SetExRate, so the cache is rebuilt here
    // before any repayment is converted.
    db->RebuildExRateCache();
    const std::uint64_t id = AddLoan({.toPay = 1000});
    ASSERT_NE(AddRepayment(id, false, 100, kLoansToday - 10, euros), 0u);
    ASSERT_NE(AddRepayment(id, false, 100, kLoansToday, euros), 0u);
    const std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_DOUBLE_EQ(loans[0].paidAmount, 500);
    EXPECT_DOUBLE_EQ(loans[0].remainder, 500);
    ASSERT_EQ(loans[0].transactions.size(), 2u);
    EXPECT_DOUBLE_EQ(loans[0].transactions[0].loanValues[tavix::kLoanRemainderAfter], 700);
}

TEST_F(LoanRemainderTest, LoansHiddenFromTheUserAreNotFigured) {
    const std::uint64_t mine = AddLoan({.name = u"Mine"});
    AddLoan({.name = u"Hidden by its flag", .hidden = 1});
    // The last argument hides the category. The loan filed under it has no flag of its own, so it
    // can drop out of the figures through this reference alone.
    const std::uint64_t secret = AddCategory(tavix::kRootLoans, u"Secret", 0, 0, 1);
    AddLoan({.name = u"Hidden by its category", .category = secret});
    // The user changes after the entries are stored, so Bob's rights decide what is figured and
    // not what could be added.
    ASSERT_TRUE(db->SetCurrentUser(bob));
    const std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_EQ(loans[0].header.id, mine);
}

} // namespace

namespace {

// Repayments of 10 euros at 1.2345 are 12.345 at home each. The list of the loan's transactions
// shows each repayment as 12.35, so the remainder after it reads 87.65, 75.30, 62.95: the one
// before less the repayment beside it, not the unrounded 87.655 rounded to 87.66.
TEST_F(LoanRemainderTest, TheRemainderAfterEachRepaymentIsWorkedOutAsShown) {
    ASSERT_TRUE(db->SetExRate(euro, home, 1.2345));
    struct Case {
        const char* name;
        bool borrowed;
        std::vector<double> shown;
    };
    // Rounding after the subtraction would drift further with each row: the third would read 62.97
    // (100 - 37.035) instead of 62.95.
    const Case cases[] = {
        {"lent", false, {87.65, 75.30, 62.95}},
        {"borrowed", true, {-87.65, -75.30, -62.95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t id = AddLoan({.borrowed = c.borrowed, .toPay = 100});
        // Added oldest first, so that index i of the transactions is the i-th repayment and
        // matches shown[i].
        for (int day : {3, 2, 1})
            ASSERT_NE(AddRepayment(id, c.borrowed, 10, kLoansToday - day, euros), 0u);
        tavix::TLoan figured;
        for (tavix::TLoan& loan : Figures())
            if (loan.header.id == id) figured = loan;
        ASSERT_EQ(figured.transactions.size(), 3u);
        // Works on the loan in place: the remainders checked below are the ones it leaves in the
        // transactions, not those Figures gave.
        LoanScheduleAsShown(*db, figured);
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_DOUBLE_EQ(figured.transactions[i].loanValues[tavix::kLoanRemainderAfter], c.shown[i])
                << "after repayment " << i;
        ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, id, true));
    }
}

} // namespace
