// Loan figures: amount to repay, paid amount, remainder and the loan's transactions.
#include <cmath>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "LoanFigures.h"
#include "PlanTestKit.h"

namespace tavix::testing {
namespace {

// Checks the loan arithmetic on two levels. The first tests hand FigureLoan and its helpers
// transactions built in memory, with no store involved; the fixture's tests put loans, repayments
// and schedules into a store and read them back through CalculateLoans. The last test joins the
// two by figuring query copies with FigureLoan and comparing them with the store's answer.
// Throughout, a lent loan has positive figures and a borrowed one negative, and the remainder is
// the repayment amount less the paid amount, held at 0 once settled.
constexpr uint64_t kLoanId = 500;
constexpr uint64_t kAccount = 7;
// Payments up to and including this day can count as paid. The last test also passes it to
// FigureLoan for the expected figures, so it has to be the same today that the fixture's store
// works with.
const ADate kToday = Ymd(2024, 5, 20);

// The defaults describe a lent loan of a fixed 1000 with an account and a repayment date well
// after today, so a case names just the terms in which it differs.
struct Terms {
    bool borrowed = false;
    bool fixed = true;
    uint64_t account = kAccount;
    double toPay = 1000;
    ADate repaymentDate = Ymd(2024, 12, 31);
};

// No currency is set, and the tests that use this loan pass no rate function to FigureLoan, so
// their amounts add up as plain numbers.
TLoan MakeLoan(const Terms& terms) {
    TLoan loan;
    loan.header.id = kLoanId;
    loan.borrowed = terms.borrowed;
    loan.fixed = terms.fixed;
    loan.accountId = terms.account;
    loan.totalToPay = terms.toPay;
    loan.repaymentDate = terms.repaymentDate;
    return loan;
}

// Money into the loan's account (`in`) or out of it, `days` from today.
TTransaction Paid(bool in, double amount, int days, uint8_t status = kTransactionCleared) {
    // One side alone gets an account and an amount. That is what makes this a payment on the loan:
    // the transfer case below has both sides filled and is ignored.
    TTransaction t;
    t.loanId = kLoanId;
    t.date = ADate{kToday.count + days};
    (in ? t.targetAccount : t.sourceAccount) = kAccount;
    (in ? t.amountIn : t.amountOut) = amount;
    t.status = status;
    return t;
}
TTransaction In(double amount, int days, uint8_t status = kTransactionCleared) {
    return Paid(true, amount, days, status);
}
TTransaction Out(double amount, int days, uint8_t status = kTransactionCleared) {
    return Paid(false, amount, days, status);
}
// The argument is a copy, so marking it leaves the caller's transaction as it was.
TTransaction Planned(TTransaction t) {
    t.isOccurrence = 1;
    return t;
}

// Each row lists the figures in the order they depend on each other. Borrowed into an account
// without a fixed amount, for example, 800 received gives -800, 300 paid back gives -300, and -800
// - (-300) leaves -500.
TEST(LoanFiguresTest, FiguresOfOneLoan) {
    struct Case {
        const char* name;
        Terms terms;
        std::vector<TTransaction> transactions;
        double repayment, paid, remainder;
        // Counts the transactions kept with the loan, which can be more than those that count as
        // paid: an uncleared or a future payment is listed but changes no figure.
        size_t listed;
    };
    // It carries this loan's id, so the second account alone is what keeps it out. If it counted,
    // the paid amount in its case would be 500 and not 100.
    const TTransaction transfer = [] {
        TTransaction t = In(400, -3);
        t.sourceAccount = 9;
        t.amountOut = 400;
        return t;
    }();
    const TTransaction otherLoan = [] {
        TTransaction t = In(400, -3);
        t.loanId = kLoanId + 1;
        return t;
    }();
    // The repayment amount depends on the terms. A fixed loan takes the amount to pay; one without
    // a fixed amount takes what left or entered its account, so the 800 paid out wins over the
    // default 1000; one without an account adds both, 100 + 50 = 150. In the case with a repayment
    // date of 30 June, a planned payment 30 days ahead falls on 19 June and is listed, while 60
    // days ahead is 19 July and is dropped.
    const Case cases[] = {
        {"lent, fixed, repaid in full", {}, {In(300, -10), In(700, -5)}, 1000, 1000, 0, 2},
        {"an overpayment reads 0", {}, {In(300, -10), In(700, -5), In(50, -1)}, 1000, 1050, 0, 3},
        {"an uncleared repayment is listed and does not count",
         {},
         {In(300, -10), In(700, -5, kTransactionUncleared)},
         1000,
         300,
         700,
         2},
        {"a repayment dated tomorrow is listed and does not count",
         {},
         {In(300, -10), In(700, 1)},
         1000,
         300,
         700,
         2},
        {"a repayment dated today counts", {}, {In(300, 0)}, 1000, 300, 700, 1},
        {"borrowed, fixed, nothing repaid", {.borrowed = true, .toPay = 500}, {}, -500, 0, -500, 0},
        {"borrowed, fixed, repaid from the account",
         {.borrowed = true, .toPay = 500},
         {Out(200, -9), Out(300, -2)},
         -500,
         -500,
         0,
         2},
        {"lent from an account without a fixed amount",
         {.fixed = false},
         {Out(800, -30), In(300, -10)},
         800,
         300,
         500,
         2},
        {"borrowed into an account without a fixed amount",
         {.borrowed = true, .fixed = false},
         {In(800, -30), Out(300, -10)},
         -800,
         -300,
         -500,
         2},
        {"no account: the amount to pay and the pay-outs",
         {.fixed = false, .account = 0, .toPay = 100},
         {Out(50, -30)},
         150,
         0,
         150,
         1},
        {"a remainder below a hundred-thousandth reads 0",
         {.toPay = 1000.000005},
         {In(1000, -1)},
         1000.000005,
         1000,
         0,
         1},
        {"also for a borrowed loan",
         {.borrowed = true, .toPay = 1000.000005},
         {Out(1000, -1)},
         -1000.000005,
         -1000,
         0,
         1},
        {"a planned repayment after the repayment date is not listed",
         {.repaymentDate = Ymd(2024, 6, 30)},
         {In(300, -10), Planned(In(100, 30)), Planned(In(100, 60))},
         1000,
         300,
         700,
         2},
        {"transfers and other loans' transactions are ignored",
         {},
         {transfer, otherLoan, In(100, -1)},
         1000,
         100,
         900,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLoan loan = MakeLoan(c.terms);
        // The pointers refer to the case's own transactions, which stay alive and unchanged while
        // FigureLoan reads them.
        std::vector<const TTransaction*> pointers;
        for (const TTransaction& t : c.transactions)
            pointers.push_back(&t);
        FigureLoan(loan, pointers, kToday);
        EXPECT_DOUBLE_EQ(loan.repaymentAmount, c.repayment);
        EXPECT_DOUBLE_EQ(loan.paidAmount, c.paid);
        EXPECT_DOUBLE_EQ(loan.remainder, c.remainder);
        EXPECT_EQ(loan.transactions.size(), c.listed);
    }
}

TEST(LoanFiguresTest, EachListedTransactionCarriesItsSignedAmountAndThePlanAfterIt) {
    // Without a fixed amount the first pay-out sets the amount to repay, so the column of
    // remainders starts at 800 and not at the default 1000.
    TLoan loan = MakeLoan({.fixed = false});
    const std::vector<TTransaction> transactions = {Out(800, -30), In(300, -10, kTransactionUncleared),
                                                    In(300, -5), Planned(In(500, 10))};
    std::vector<const TTransaction*> pointers;
    for (const TTransaction& t : transactions)
        pointers.push_back(&t);
    FigureLoan(loan, pointers, kToday);

    struct After {
        double signedAmount, progress, remainder;
    };
    // The uncleared 300 leaves progress and remainder as they were. The cleared 300 gives 300 /
    // 800 = 0.375 and leaves 500, and the planned 500 completes the plan at 800 / 800 = 1.
    const After expected[] = {{-800, 0, 800}, {300, 0, 800}, {300, 0.375, 500}, {500, 1, 0}};
    ASSERT_EQ(loan.transactions.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(loan.transactions[i].netAmount, expected[i].signedAmount);
        EXPECT_DOUBLE_EQ(loan.transactions[i].loanValues[kLoanProgressAfter], expected[i].progress);
        EXPECT_DOUBLE_EQ(loan.transactions[i].loanValues[kLoanRemainderAfter], expected[i].remainder);
    }
    // The planned payment moves the values listed beside it but not the loan's own remainder,
    // which stays at what is owed today.
    EXPECT_DOUBLE_EQ(loan.remainder, 500);
}

TEST(LoanFiguresTest, AmountsAreTakenInTheLoansCurrency) {
    TTransaction t = Out(100, 0);
    EXPECT_EQ(AmountInLoanCurrency(t, 3), 100);
    t.secondCurrency = 3;
    t.secondAmount = 90;
    // The second amount is used when its currency is the loan's; with currency 4 the main amount
    // stands.
    EXPECT_EQ(AmountInLoanCurrency(t, 3), 90);
    EXPECT_EQ(AmountInLoanCurrency(t, 4), 100);
    // A loan with no currency must fall back to the main amount and not take a second amount that
    // was never filled in.
    EXPECT_EQ(AmountInLoanCurrency(In(70, 0), 0), 70);
}

TEST(LoanFiguresTest, StateFilterAndSettling) {
    EXPECT_TRUE(PassesLoanState(true, 0));
    EXPECT_FALSE(PassesLoanState(false, 0));
    // A borrowed loan still open has a negative remainder, so being completed means a remainder of
    // 0, not one that is merely not above it.
    EXPECT_TRUE(PassesLoanState(false, -0.5));
    EXPECT_FALSE(PassesLoanState(true, 0.5));
    // A remainder whose sign is opposite to the loan's direction means more was repaid than owed,
    // and that reads as settled.
    EXPECT_EQ(SettledRemainder(false, -20), 0);
    EXPECT_EQ(SettledRemainder(true, 20), 0);
    EXPECT_EQ(SettledRemainder(true, -20), -20);
}

// Runs the figures through the store, so references, access rights and schedules take part as
// well. Loans go in before their repayments, because a repayment needs the id that adding the loan
// returns.
class CalculateLoansTest : public PlanFixture {
protected:
    uint64_t AddLoan(const char16_t* name, uint64_t category, bool borrowed, double toPay,
                     uint8_t hidden = 0) {
        return AddEntryOf<TLoan>([&](TLoan& loan) {
            loan.name = name;
            loan.category = category;
            loan.borrowed = borrowed;
            // A fixed amount lets these loans stand without an opening pay-out: the repayment
            // amount is the amount to pay.
            loan.fixed = 1;
            loan.accountId = cash;
            loan.currencyId = eur;
            loan.totalToPay = toPay;
            loan.repaymentDate = Ymd(2024, 9, 30);
            // A hidden loan belongs to bob, and a visible one has no owner.
            loan.SetAccess(0, hidden, hidden ? bob : 0);
        });
    }
    void Repay(uint64_t loan, bool borrowed, double amount, ADate date) {
        // Repaying a borrowed loan takes money out of cash, and a repayment of a lent one brings
        // it in. The other side stays 0, since a movement between two accounts would not count for
        // the loan.
        TTransaction t = borrowed ? Movement(date, cash, 0, amount) : Movement(date, 0, cash, amount);
        t.loanId = loan;
        AddEntryOf<TTransaction>([&](TTransaction& entry) { entry = t; });
    }
    std::vector<TLoan> Calculate(TLoanQuery query) {
        std::vector<TLoan> loans;
        // The query is this method's own copy, so the case tables can stay constant and the
        // pointer to the local result does not outlive the call.
        query.dataBase = &db;
        query.result = &loans;
        EXPECT_TRUE(db.CalculateLoans(query));
        return loans;
    }
    static std::vector<std::u16string> Names(const std::vector<TLoan>& loans) {
        std::vector<std::u16string> names;
        for (const TLoan& loan : loans)
            names.push_back(loan.name);
        return names;
    }
};

TEST_F(CalculateLoansTest, FiltersByReferencesStateAndId) {
    // The category sits below family, so that filtering by the parent has to find a loan filed
    // under the child.
    const uint64_t cousins = AddCategory(family, u"Cousins");
    const uint64_t toCousin = AddLoan(u"To cousin", cousins, false, 300);
    const uint64_t fromBank = AddLoan(u"From bank", 0, true, 1000);
    AddLoan(u"Bob's secret", family, false, 50, /*hidden=*/1);
    // This repays all 300 and completes the loan. The bank's loan still has 900 open and the
    // hidden one was never repaid, which gives the state filter both kinds to tell apart.
    Repay(toCousin, false, 300, Ymd(2024, 5, 1));
    Repay(fromBank, true, 100, Ymd(2024, 5, 1));

    struct Case {
        const char* name;
        TLoanQuery query;
        std::vector<std::u16string> names;
    };
    // The state filter without the wish for completed loans selects those in progress. The row
    // with a loan id shows that the id takes precedence: the loan is completed, yet it is returned
    // while the filter asks for open ones.
    const Case cases[] = {
        {"no filter", {}, {u"To cousin", u"From bank", u"Bob's secret"}},
        {"below a parent category; a loan without one fails",
         {.categories = {family}},
         {u"To cousin", u"Bob's secret"}},
        {"completed", {.statusFilterOn = true, .completedWanted = true}, {u"To cousin"}},
        {"in progress", {.statusFilterOn = true}, {u"From bank", u"Bob's secret"}},
        {"one loan, whatever its state", {.statusFilterOn = true, .loanId = toCousin}, {u"To cousin"}},
        {"a tag none carries", {.tags = {holiday}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(Calculate(c.query)), c.names);
    }

    // The hidden loan must vanish for ann, while the two visible ones keep their order. User 0
    // sees all three, as the first row expects, and is restored before the figures are read.
    db.currentUser = ann;
    EXPECT_EQ(Names(Calculate({})), (std::vector<std::u16string>{u"To cousin", u"From bank"}));
    db.currentUser = 0;
    const std::vector<TLoan> loans = Calculate({.loanId = fromBank});
    ASSERT_EQ(loans.size(), 1u);
    // The loan is borrowed, so each figure is negative: -1000 - (-100) = -900.
    EXPECT_DOUBLE_EQ(loans[0].repaymentAmount, -1000);
    EXPECT_DOUBLE_EQ(loans[0].paidAmount, -100);
    EXPECT_DOUBLE_EQ(loans[0].remainder, -900);
    ASSERT_EQ(loans[0].transactions.size(), 1u);
    EXPECT_DOUBLE_EQ(loans[0].transactions[0].netAmount, -100);
}

TEST_F(CalculateLoansTest, ScheduledRepaymentsShowUpToTheRepaymentDate) {
    const uint64_t loan = AddLoan(u"To cousin", 0, false, 300);
    // This is just the pattern for the schedule. Its own January date appears nowhere in the
    // result, where the first payment is on 15 April.
    TTransaction repayment = Movement(Ymd(2024, 1, 1), 0, cash, 50);
    repayment.loanId = loan;
    repayment.description = u"Cousin pays back";
    AddSchedule(Monthly(15, Ymd(2024, 4, 1)), repayment);

    const std::vector<TLoan> loans = Calculate({});
    ASSERT_EQ(loans.size(), 1u);
    // April and May are entered and count; June to September come as planned ones.
    EXPECT_DOUBLE_EQ(loans[0].paidAmount, 100);
    // The two entered payments give 300 - 2 * 50 = 200; the planned ones do not reduce what is
    // owed today.
    EXPECT_DOUBLE_EQ(loans[0].remainder, 200);
    // The list ends with September because the repayment date is the 30th; the payment of 15
    // October would come after it.
    ASSERT_EQ(DatesOf(loans[0].transactions),
              (std::vector<ADate>{Ymd(2024, 4, 15), Ymd(2024, 5, 15), Ymd(2024, 6, 15), Ymd(2024, 7, 15),
                                  Ymd(2024, 8, 15), Ymd(2024, 9, 15)}));
    EXPECT_EQ(loans[0].transactions[0].description, u"Cousin pays back");
    EXPECT_EQ(loans[0].transactions.back().isOccurrence, 1);
    // The plan runs on through the four planned payments: 300 - 6 * 50 = 0, although the loan
    // itself still has 200 open.
    EXPECT_DOUBLE_EQ(loans[0].transactions.back().loanValues[kLoanRemainderAfter], 0);
}

// Deleting a loan's account takes the money it paid out with it: what the loan was opened with
// is gone, while its repayments into another account stay. The loan is then one without an
// account, figured from its amount to pay: 1000 lent and 300 repaid leave 700 open, not a loan
// completed, and so it stays among those in progress.
TEST_F(CalculateLoansTest, ALoanWhoseAccountWasDeletedKeepsWhatIsOwed) {
    const uint64_t old = AddAccount(u"Old");
    const uint64_t loan = AddEntryOf<TLoan>([&](TLoan& entry) {
        entry.name = u"To cousin";
        entry.borrowed = 0;
        // Without a fixed amount the figures rest on the pay-out as long as the account exists, so
        // the deletion really changes where the 1000 comes from.
        entry.fixed = 0;
        entry.accountId = old;
        entry.currencyId = eur;
        entry.amount = entry.totalToPay = 1000;
        entry.repaymentDate = Ymd(2024, 9, 30);
    });
    TTransaction payout = Movement(Ymd(2024, 1, 1), old, 0, 1000);
    payout.loanId = loan;
    AddEntryOf<TTransaction>([&](TTransaction& entry) { entry = payout; });
    // The money goes into another account than the loan's. It has to count as repaid before the
    // deletion and remain afterwards.
    TTransaction repayment = Movement(Ymd(2024, 5, 1), 0, bank, 300);
    repayment.loanId = loan;
    AddEntryOf<TTransaction>([&](TTransaction& entry) { entry = repayment; });
    // The order matters, since the deletion is not undone: the first pass sets the figures that
    // the second must reproduce.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "account deleted" : "account there");
        if (deleted) {
            ASSERT_TRUE(db.DeleteAccount(old));
        }
        // Asking for loans in progress makes the list itself a check. A loan whose amount to repay
        // was lost with the account would read as settled and be missing here.
        const std::vector<TLoan> loans = Calculate({.statusFilterOn = true});
        ASSERT_EQ(loans.size(), 1u);
        EXPECT_DOUBLE_EQ(loans[0].repaymentAmount, 1000);
        EXPECT_DOUBLE_EQ(loans[0].paidAmount, 300);
        EXPECT_DOUBLE_EQ(loans[0].remainder, 700);
    }
}

// The loan figures read the query's rows where the store keeps them; over varied loans they must
// give what figuring the query's full copies gives: the same figures and the same listed copies,
// texts, tags and query figures included.
TEST_F(CalculateLoansTest, FiguresAgreeWithFiguringTheQuerysCopiesOverRandomStores) {
    const uint64_t usd = AddEntryOf<TCurrency>([](TCurrency& c) { c.name = u"Dollar"; });
    // Both directions are needed: a dollar account can carry payments for a loan in euros, and a
    // euro account payments for the loan in dollars.
    ASSERT_TRUE(db.SetExRate(usd, eur, 0.9));
    ASSERT_TRUE(db.SetExRate(eur, usd, 1 / 0.9));
    const uint64_t dollars = AddEntryOf<TAccount>([&](TAccount& a) {
        a.name = u"Dollars";
        a.currencyId = usd;
    });
    // The account, and the category below, are hidden from ann, so the second user's pass reads a
    // store with rows that refer to things she may not see.
    const uint64_t secret = AddEntryOf<TAccount>([&](TAccount& a) {
        a.name = u"Bob's account";
        a.currencyId = eur;
        a.SetAccess(0, 1, bob);
    });
    const uint64_t hiddenCategory = AddEntryOf<TCategory>([&](TCategory& c) {
        c.parentId = kRootExpense;
        c.name = u"Bob's hobby";
        c.SetAccess(0, 1, bob);
    });
    const uint64_t accounts[] = {cash, bank, dollars, secret};
    const uint64_t categories[] = {0, food, fruit, rent, hiddenCategory};
    const char16_t* texts[] = {u"", u"Rate", u"Payout", u"Back from Sam", u"Zinsen für März"};

    struct LoanPlan {
        bool borrowed;
        bool fixed;
        uint64_t account;
        uint64_t currency;
    };
    // The plans mix direction, fixed and open amounts, and currencies. The third keeps a euro loan
    // on a dollar account, so its amounts need converting; the fourth hangs on the hidden account.
    const LoanPlan plans[] = {{false, false, cash, eur},
                              {true, true, dollars, usd},
                              {true, false, dollars, eur},
                              {false, true, secret, eur}};
    std::vector<uint64_t> loanIds;
    for (const LoanPlan& plan : plans)
        loanIds.push_back(AddEntryOf<TLoan>([&](TLoan& loan) {
            loan.name = u"Loan";
            loan.borrowed = plan.borrowed;
            loan.fixed = plan.fixed;
            loan.accountId = plan.account;
            loan.currencyId = plan.currency;
            loan.totalToPay = 2000;
            loan.repaymentDate = Ymd(2025, 3, 31);
        }));

    // The store is not emptied between rounds, so each one adds 150 rows to those before it and
    // the last compares 600 rows along with four schedules. The fixed seeds repeat the same draws
    // when a round fails.
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // The distribution includes its upper bound, hence the size less one. The items must not
        // be empty, or that subtraction would wrap around.
        const auto pick = [&](auto& items) {
            return items[std::uniform_int_distribution<size_t>(0, std::size(items) - 1)(random)];
        };
        const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
        for (int i = 0; i < 150; ++i) {
            TTransaction t;
            // About one row in seven belongs to no loan and must not turn up in any loan's list.
            t.loanId = chance(0.85) ? pick(loanIds) : 0;
            // The repayment date lies 315 days after today, so rows up to 400 days ahead fall on
            // both sides of it.
            t.date = ADate{kToday.count + std::uniform_int_distribution<int>(-500, 400)(random)};
            const bool in = chance(0.5);
            (in ? t.targetAccount : t.sourceAccount) = pick(accounts);
            // One row in ten gets its other side filled too, which makes it a movement between
            // accounts.
            if (chance(0.1)) (in ? t.sourceAccount : t.targetAccount) = pick(accounts);
            // A side has an amount just where it has an account, from 0.01 to 500.00.
            t.amountOut =
                t.sourceAccount != 0 ? std::uniform_int_distribution<int>(1, 50000)(random) / 100.0 : 0;
            t.amountIn =
                t.targetAccount != 0 ? std::uniform_int_distribution<int>(1, 50000)(random) / 100.0 : 0;
            if (chance(0.3)) {
                t.secondCurrency = chance(0.5) ? usd : eur;
                t.secondAmount = std::uniform_int_distribution<int>(1, 50000)(random) / 100.0;
            }
            t.status = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 2)(random));
            t.category = pick(categories);
            t.description = pick(texts);
            if (chance(0.2)) t.comment = u"noted";
            if (chance(0.3)) t.tags = {holiday};
            if (chance(0.1)) t.SetAccess(0, 1, bob);
            AddEntryOf<TTransaction>([&](TTransaction& entry) { entry = t; });
        }
        // Half of these on average come from the dollar account and so have two sides; the others
        // are plain payments into cash.
        TTransaction planned = Movement(Ymd(2024, 1, 1), chance(0.5) ? dollars : 0, cash, 75);
        planned.loanId = pick(loanIds);
        planned.description = u"Planned";
        // Seeds 1 to 4 put the planned payments on days 4 to 7 of the month, a different day for
        // each round.
        AddSchedule(Monthly(static_cast<uint16_t>(seed + 3), Ymd(2024, 3, 1)), planned);

        for (const uint64_t user : {uint64_t{0}, ann}) {
            SCOPED_TRACE(user == 0 ? "administrator" : "plain user");
            db.currentUser = user;
            const std::vector<TLoan> loans = Calculate({});

            // The same figures over full copies of the query's rows.
            ADate lastDay = kToday;
            // One query has to serve all the loans, so it runs to the latest repayment date;
            // FigureLoan then applies each loan's own date.
            for (const TLoan& loan : loans)
                lastDay = std::max(lastDay, loan.repaymentDate);
            TTransactionQuery query{.firstDay = ADate{0}, .lastDay = lastDay, .loansOnly = true};
            db.GetAccountIds(query.accounts);
            std::vector<TTransaction> copies;
            db.QueryTransactions(copies, db.defaultCurrency, query);
            // The map points into the copies, so that vector must not grow or move once this is
            // filled.
            std::unordered_map<uint64_t, std::vector<const TTransaction*>> byLoan;
            for (const TTransaction& copy : copies)
                byLoan[copy.loanId].push_back(&copy);
            for (const TLoan& loan : loans) {
                SCOPED_TRACE(loan.header.id);
                // The copy brings the loan's terms along, but also the figures under test. A
                // figure that FigureLoan did not set itself would therefore compare equal without
                // being checked.
                TLoan expected = loan;
                // The rate runs from the currency of the paying account, or of the receiving one
                // when there is no source, to the loan's currency on the transaction's day. If
                // either currency is unknown the amount counts unchanged.
                const TLoanRateOf rateOf = [&](const TTransaction& transaction) {
                    const uint64_t account = transaction.sourceAccount != 0 ? transaction.sourceAccount
                                                                            : transaction.targetAccount;
                    const uint64_t currency = db.GetAccountCurrency(account);
                    if (currency == 0 || loan.currencyId == 0) return 1.0;
                    return static_cast<double>(db.GetExRateOn(currency, loan.currencyId, transaction.date));
                };
                // Looking up a loan with no rows adds an empty list, so such a loan is figured as
                // well.
                FigureLoan(expected, byLoan[loan.header.id], kToday, rateOf);
                // The comparison is exact, without the tolerance used earlier in these tests, so
                // both ways must add and convert in the same order.
                EXPECT_EQ(loan.repaymentAmount, expected.repaymentAmount);
                EXPECT_EQ(loan.paidAmount, expected.paidAmount);
                EXPECT_EQ(loan.remainder, expected.remainder);
                // The sizes must agree before the loop indexes both lists by the same position.
                ASSERT_EQ(loan.transactions.size(), expected.transactions.size());
                for (size_t i = 0; i < expected.transactions.size(); ++i) {
                    const TTransaction& got = loan.transactions[i];
                    const TTransaction& want = expected.transactions[i];
                    SCOPED_TRACE(i);
                    EXPECT_EQ(got.header.id, want.header.id);
                    EXPECT_EQ(got.date, want.date);
                    EXPECT_EQ(got.sourceAccount, want.sourceAccount);
                    EXPECT_EQ(got.targetAccount, want.targetAccount);
                    EXPECT_EQ(got.netAmount, want.netAmount);
                    EXPECT_EQ(got.runningBalance, want.runningBalance);
                    EXPECT_EQ(got.loanValues[0], want.loanValues[0]);
                    EXPECT_EQ(got.loanValues[1], want.loanValues[1]);
                    EXPECT_EQ(got.isOccurrence, want.isOccurrence);
                    EXPECT_EQ(got.category, want.category);
                    EXPECT_EQ(got.description.Str(), want.description.Str());
                    EXPECT_EQ(got.comment.Str(), want.comment.Str());
                    EXPECT_EQ(got.tags, want.tags);
                }
            }
        }
        // The next round must add its entries as the administrator again, not as the user the last
        // pass ended with.
        db.currentUser = 0;
    }
}

} // namespace
} // namespace tavix::testing
