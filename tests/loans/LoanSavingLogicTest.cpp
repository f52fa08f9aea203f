// Storing a loan with its opening transaction: one undo step, the transaction's sides and link,
// edits that move, keep or delete it, and the rights that refuse a store.
#include "LoanSaving.h"
#include "LoansTestSupport.h"

#include <limits>

namespace {

// Loans are built in memory by NewLoan, stored through Save and then read back from the data base,
// so the checks look at what was stored and not at the object handed in.
class LoanSavingTest : public LoansTest {
protected:
    // The loan has no id yet, so saving it adds a new entry. An account of 0 means none. It bears
    // no interest, as the total equals the amount, and its payee, project and family member are
    // set so that a test can find them again in the opening transaction.
    tavix::TLoan NewLoan(bool borrowed, std::uint64_t account, double amount = 500) const {
        tavix::TLoan loan;
        loan.name = u"Ann";
        loan.borrowed = borrowed ? 1 : 0;
        loan.amount = amount;
        loan.totalToPay = amount;
        loan.accountId = account;
        loan.currencyId = home;
        loan.date = tavix::ADate{kLoansToday - 2};
        loan.payee = shop;
        loan.project = house;
        loan.familyMember = me;
        return loan;
    }

    // The loan just added: the newest loan entry.
    const tavix::TLoan* OnlyLoan() const {
        // Works while the data base holds exactly one loan; tests that keep several ask SaveLoan
        // for the id instead. An empty list gives null, so callers check the pointer before using
        // it.
        std::vector<tavix::TLoan> loans;
        db->GetLoans(loans, true);
        EXPECT_EQ(loans.size(), 1u);
        return loans.empty() ? nullptr : StoredLoan(loans.front().header.id);
    }

    // The loan is taken by const reference, so the caller's object learns neither a new id nor a
    // changed link; both have to be read back from the stored loan.
    loansaving::SaveResult Save(const tavix::TLoan& loan) {
        return loansaving::SaveLoan(*db, loan, u"Loan: Ann");
    }
};

TEST_F(LoanSavingTest, NewLoanAndItsOpeningTransactionAreOneUndoStep) {
    struct Case {
        const char* name;
        bool borrowed;
        // Factors for the id of the cash account: 1 * cash is that account, 0 * cash is no
        // account. Lending takes 500 out of the source, borrowing brings 500 into the target, and
        // the other side stays empty.
        std::uint64_t source, target;
        double out, in;
    };
    for (const Case& c : {Case{"lent", false, 1, 0, 500, 0}, Case{"borrowed", true, 0, 1, 0, 500}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Save(NewLoan(c.borrowed, cash)), loansaving::SaveResult::Stored);
        EXPECT_EQ(db->GetUndoKind(), tavix::kUndoAdd);
        const tavix::TLoan* loan = OnlyLoan();
        ASSERT_NE(loan, nullptr);
        const tavix::TTransaction* opening = StoredTransaction(loan->payoutTransactionId);
        ASSERT_NE(opening, nullptr);
        // The link runs both ways: the loan names its opening transaction, and the transaction
        // names the loan.
        EXPECT_EQ(opening->loanId, loan->header.id);
        EXPECT_EQ(opening->sourceAccount, c.source * cash);
        EXPECT_EQ(opening->targetAccount, c.target * cash);
        EXPECT_DOUBLE_EQ(opening->amountOut, c.out);
        EXPECT_DOUBLE_EQ(opening->amountIn, c.in);
        // The second amount holds the loan's own amount in the loan's currency, and is filled even
        // when the account has the same currency.
        EXPECT_EQ(opening->secondCurrency, home);
        EXPECT_DOUBLE_EQ(opening->secondAmount, 500);
        EXPECT_EQ(opening->date.count, kLoansToday - 2);
        EXPECT_EQ(opening->payee, shop);
        EXPECT_EQ(opening->project, house);
        EXPECT_EQ(opening->familyMember, me);
        EXPECT_EQ(opening->category, 0u);
        EXPECT_EQ(db->GetString(opening->descriptionId), u"Loan: Ann");

        // One Undo takes both away.
        const std::uint64_t openingId = loan->payoutTransactionId;
        // Both ids are copied before the Undo, since the loan pointer refers to an entry that the
        // Undo removes. Taking it away also lets OnlyLoan find a single loan in the next case.
        const std::uint64_t loanId = loan->header.id;
        db->Undo();
        EXPECT_EQ(StoredLoan(loanId), nullptr);
        EXPECT_EQ(StoredTransaction(openingId), nullptr);
    }
}

TEST_F(LoanSavingTest, TheOpeningTransactionMovesTheAccountsOwnMoneyAtTheRateOfItsDay) {
    // A euro was worth 1.5 home units until the week before today and 2 since.
    auto older = std::make_unique<tavix::TExRate>();
    older->firstCurrencyId = euro;
    older->secondCurrencyId = home;
    older->rate = 1.5;
    older->date = tavix::ADate{kLoansToday - 20};
    // Copied from the older rate before that one is handed to the data base, so the currencies
    // agree and just rate and date differ.
    auto newer = std::make_unique<tavix::TExRate>(*older);
    newer->rate = 2.0;
    newer->date = tavix::ADate{kLoansToday - 7};
    ASSERT_NE(db->AddEntry(older, tavix::NewEntryId()), 0u);
    ASSERT_NE(db->AddEntry(newer, tavix::NewEntryId()), 0u);
    db->RebuildExRateCache();
    // Asks for balances up to a day far ahead, so every booking of this test is included. An
    // account that is not listed fails the test and reads as 0.
    auto balance = [this](std::uint64_t account) {
        std::vector<tavix::TAccount> accounts;
        db->QueryAccounts(accounts, 0, true, tavix::ADate{kLoansToday + 1000});
        for (const tavix::TAccount& listed : accounts)
            if (listed.header.id == account) return listed.balance;
        ADD_FAILURE() << "account not listed";
        return 0.0;
    };

    struct Case {
        const char* name;
        bool borrowed;
        std::uint64_t account, loanCurrency;
        double movedThen, movedLater; // the account's balance change, dated before and after the new rate
    };
    // Lending 600 at home from the euro account takes 600 / 1.5 = 400 euros before the new rate
    // and 600 / 2 = 300 after it. Lending 600 euros from the home account takes 900, then 1200.
    const Case cases[] = {
        {"lent from the euro account in home money", false, euros, home, -400, -300},
        {"borrowed into the euro account in home money", true, euros, home, 400, 300},
        {"lent from the home account in euros", false, cash, euro, -900, -1200},
        {"borrowed into the home account in euros", true, cash, euro, 900, 1200},
        {"one currency", false, cash, home, -600, -600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loans of earlier cases stay in the data base, so a case measures the change from its
        // own starting balance.
        const double before = balance(c.account);
        tavix::TLoan loan = NewLoan(c.borrowed, c.account, 600);
        loan.currencyId = c.loanCurrency;
        // Ten days back lies between the two rates, dated 20 and 7 days back, so 1.5 applies.
        loan.date = tavix::ADate{kLoansToday - 10};
        std::uint64_t loanId = 0;
        ASSERT_EQ(loansaving::SaveLoan(*db, loan, u"Loan: Ann", &loanId), loansaving::SaveResult::Stored);
        EXPECT_NEAR(balance(c.account) - before, c.movedThen, 1e-9);
        const tavix::TTransaction* opening = StoredTransaction(StoredLoan(loanId)->payoutTransactionId);
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening->secondCurrency, c.loanCurrency);
        // The second amount stays at 600 whatever the rate; what follows the rate is the movement
        // of the account.
        EXPECT_DOUBLE_EQ(opening->secondAmount, 600);
        // The loan's own figures stay in its currency.
        for (const tavix::TLoan& figured : Figures())
            if (figured.header.id == loanId) {
                ASSERT_EQ(figured.transactions.size(), 1u);
                // Seen from the account's side: borrowed money comes in as 600, lent money goes
                // out as -600.
                EXPECT_DOUBLE_EQ(figured.transactions.front().netAmount, c.borrowed ? 600 : -600);
            }

        // Moved to a day after the new rate, the same transaction moves the amount at that rate.
        loan = *StoredLoan(loanId);
        loan.GetStrings(*db);
        loan.date = tavix::ADate{kLoansToday - 2};
        ASSERT_EQ(Save(loan), loansaving::SaveResult::Stored);
        // Still measured from the balance before the loan existed. The moved transaction replaces
        // its old amount: -400 becomes -300, whereas a second booking would make it -700.
        EXPECT_NEAR(balance(c.account) - before, c.movedLater, 1e-9);
        EXPECT_DOUBLE_EQ(StoredTransaction(loan.payoutTransactionId)->secondAmount, 600);
    }
}

TEST_F(LoanSavingTest, NewLoanWithoutAccountHasNoOpeningTransaction) {
    // Counted before the save, so the comparison below also catches a transaction that was stored
    // without being linked to the loan.
    const std::size_t transactions = db->EntryCount(tavix::kTableTransactions);
    ASSERT_EQ(Save(NewLoan(false, 0)), loansaving::SaveResult::Stored);
    const tavix::TLoan* loan = OnlyLoan();
    ASSERT_NE(loan, nullptr);
    EXPECT_EQ(loan->payoutTransactionId, 0u);
    EXPECT_EQ(db->EntryCount(tavix::kTableTransactions), transactions);
}

TEST_F(LoanSavingTest, EditsMoveKeepOrDeleteTheOpeningTransaction) {
    ASSERT_EQ(Save(NewLoan(true, cash)), loansaving::SaveResult::Stored);
    // A copy, so that the edits below reach the stored loan through SaveLoan alone.
    tavix::TLoan loan = *OnlyLoan();
    loan.GetStrings(*db);
    const std::uint64_t openingId = loan.payoutTransactionId;
    const std::uint64_t repayment = AddRepayment(loan.header.id, true, 100, kLoansToday);
    // Opens a fresh step after the repayment, so that the Undo below takes back the edit and
    // leaves the repayment in place.
    db->BeginUndoStep(2);

    // Borrow to lend: the same transaction moves to the withdraw side; its description stays.
    loan.borrowed = 0;
    loan.name = u"Renamed";
    // The new description is handed in but goes unused here: the opening transaction exists
    // already and keeps "Loan: Ann".
    ASSERT_EQ(loansaving::SaveLoan(*db, loan, u"Loan: Renamed"), loansaving::SaveResult::Stored);
    EXPECT_EQ(db->GetUndoKind(), tavix::kUndoEdit);
    // One Undo takes the loan and its opening transaction back together.
    db->Undo();
    EXPECT_EQ(StoredLoan(loan.header.id)->borrowed, 1);
    EXPECT_EQ(StoredTransaction(openingId)->targetAccount, cash);
    db->Redo();
    // Looked up again after Undo and Redo instead of holding a pointer across them. The 500 must
    // have changed sides: out of the source account, with nothing left coming in.
    const tavix::TTransaction* opening = StoredTransaction(openingId);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->sourceAccount, cash);
    EXPECT_EQ(opening->targetAccount, 0u);
    EXPECT_DOUBLE_EQ(opening->amountOut, 500);
    EXPECT_DOUBLE_EQ(opening->amountIn, 0);
    EXPECT_EQ(db->GetString(opening->descriptionId), u"Loan: Ann");
    // Repayments are not the editor's.
    EXPECT_EQ(StoredTransaction(repayment)->targetAccount, 0u);
    // The loan is now lent, yet the repayment booked while it was borrowed still leaves the cash
    // account; saving the loan does not turn it round.
    EXPECT_EQ(StoredTransaction(repayment)->sourceAccount, cash);

    // No account: the opening transaction goes, and the loan keeps no link.
    loan.accountId = 0;
    // The copy still names the old opening transaction when it is saved, so the link in the stored
    // loan has to be cleared by SaveLoan itself.
    ASSERT_EQ(loansaving::SaveLoan(*db, loan, u""), loansaving::SaveResult::Stored);
    EXPECT_EQ(StoredTransaction(openingId), nullptr);
    EXPECT_EQ(StoredLoan(loan.header.id)->payoutTransactionId, 0u);
    EXPECT_NE(StoredTransaction(repayment), nullptr);

    // An account again: the loan gets an opening transaction, as a new loan would.
    loan.payoutTransactionId = 0;
    loan.accountId = euros;
    ASSERT_EQ(loansaving::SaveLoan(*db, loan, u"Loan: Renamed"), loansaving::SaveResult::Stored);
    // The id comes from the stored loan, because the opening transaction is a new one. Being new,
    // it takes the description given with this save.
    const tavix::TTransaction* again = StoredTransaction(StoredLoan(loan.header.id)->payoutTransactionId);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->sourceAccount, euros);
    EXPECT_EQ(db->GetString(again->descriptionId), u"Loan: Renamed");

    // A stored loan with an account and no opening transaction is stored as it is: OK moves no money.
    const std::uint64_t old = AddLoan({.name = u"Old", .account = cash});
    tavix::TLoan unopened = *StoredLoan(old);
    unopened.GetStrings(*db);
    const std::size_t transactions = db->EntryCount(tavix::kTableTransactions);
    ASSERT_EQ(loansaving::SaveLoan(*db, unopened, u"Loan: Old"), loansaving::SaveResult::Stored);
    EXPECT_EQ(db->EntryCount(tavix::kTableTransactions), transactions);
    EXPECT_EQ(StoredLoan(old)->payoutTransactionId, 0u);
}

// Deleting the loan's account takes its opening transaction with it, while the loan still names
// the account. Given another account, the loan moves its money there as a new loan would; given
// none, it keeps no link to the transaction that is gone.
TEST_F(LoanSavingTest, ALoanWhoseAccountWasDeletedOpensAnewInTheAccountChosen) {
    const struct {
        const char* name;
        bool another;
    } cases[] = {{"another account", true}, {"no account", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new account for each case, because the case deletes it.
        const std::uint64_t old = AddAccount(u"Old", home);
        tavix::TLoan lent = NewLoan(false, old);
        std::uint64_t loanId = 0;
        ASSERT_EQ(loansaving::SaveLoan(*db, lent, u"Loan: Ann", &loanId), loansaving::SaveResult::Stored);
        const std::uint64_t openingId = StoredLoan(loanId)->payoutTransactionId;
        ASSERT_NE(StoredTransaction(openingId), nullptr);
        db->BeginUndoStep(tavix::kUndoDelete);
        ASSERT_TRUE(db->DeleteAccount(old));
        // The starting point of the test: the transaction is gone and the loan's link leads
        // nowhere. Without this the saves below would prove nothing about a stale link.
        ASSERT_EQ(StoredTransaction(openingId), nullptr);

        // The copy keeps the stale link on purpose. SaveLoan must notice that the transaction no
        // longer exists, and not take a link other than 0 as proof of one.
        tavix::TLoan loan = *StoredLoan(loanId);
        loan.GetStrings(*db);
        loan.accountId = c.another ? cash : 0;
        ASSERT_EQ(loansaving::SaveLoan(*db, loan, u"Loan: Ann"), loansaving::SaveResult::Stored);
        const tavix::TLoan* stored = StoredLoan(loanId);
        EXPECT_EQ(stored->accountId, loan.accountId);
        if (!c.another) {
            EXPECT_EQ(stored->payoutTransactionId, 0u);
            continue;
        }
        // Finding a transaction here shows that the link was renewed: the old id was checked above
        // to lead to nothing.
        const tavix::TTransaction* opening = StoredTransaction(stored->payoutTransactionId);
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening->loanId, loanId);
        EXPECT_EQ(opening->sourceAccount, cash);
        EXPECT_DOUBLE_EQ(opening->amountOut, 500);
    }
}

TEST_F(LoanSavingTest, ARefusedDeleteOfTheOpeningTransactionKeepsTheLink) {
    // The administrator's read-only transaction opens a loan of Bob's.
    const std::uint64_t loanId = AddLoan({.account = cash, .owner = bob});
    tavix::TTransaction opening;
    // Fills the transaction from the loan without storing it, so that its access can be set before
    // it goes in.
    loansaving::FillOpeningTransaction(*db, *StoredLoan(loanId), opening);
    // Read-only, not hidden, and owned by user 0, the administrator; this is what stops Bob from
    // deleting it later.
    opening.SetAccess(1, 0, 0);
    auto copy = std::make_unique<tavix::TTransaction>(opening);
    const std::uint64_t openingId = db->AddEntry(copy, tavix::NewEntryId());
    tavix::TLoan loan = *StoredLoan(loanId);
    loan.GetStrings(*db);
    loan.payoutTransactionId = openingId;
    // AddLoan made no link, so the loan is stored once more with the transaction's id. This
    // happens before Bob logs in, so that his save starts from a linked loan.
    auto linked = std::make_unique<tavix::TLoan>(loan);
    ASSERT_TRUE(db->StoreEntry(linked));
    ASSERT_TRUE(db->SetCurrentUser(bob));

    loan.accountId = 0;
    // Taking the account off would normally delete the opening transaction. Bob may not do that,
    // yet his own loan is still stored; dropping the link would leave a transaction nobody could
    // reach from the loan.
    ASSERT_EQ(loansaving::SaveLoan(*db, loan, u""), loansaving::SaveResult::Stored);
    EXPECT_NE(StoredTransaction(openingId), nullptr);
    EXPECT_EQ(StoredLoan(loanId)->payoutTransactionId, openingId);
    EXPECT_EQ(StoredLoan(loanId)->accountId, 0u);
}

// The administrator filed the opening transaction of Bob's loan under a category closed to Bob:
// Bob's edit of the loan neither changes nor deletes it, and the loan keeps its link.
TEST_F(LoanSavingTest, AnOpeningTransactionClosedByItsCategoryStaysAsItWas) {
    const struct {
        const char* name;
        std::uint8_t readOnly, hidden;
        bool withoutAccount; // otherwise the amount changes
    } cases[] = {
        {"read-only category, amount changed", 1, 0, false},
        {"read-only category, account taken off", 1, 0, true},
        {"hidden category, amount changed", 0, 1, false},
        {"hidden category, account taken off", 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended as Bob, so the administrator is made current again before the
        // closed category is added.
        ASSERT_TRUE(db->SetCurrentUser(0));
        const std::uint64_t closed = AddCategory(tavix::kRootIncome, u"Closed", 0, c.readOnly, c.hidden);
        ASSERT_TRUE(db->SetCurrentUser(bob));
        std::uint64_t loanId = 0;
        // Bob stores the loan himself, so he may change it and its opening transaction until the
        // category is closed to him. That makes the category the one barrier under test.
        ASSERT_EQ(loansaving::SaveLoan(*db, NewLoan(true, cash), u"Loan: Ann", &loanId),
                  loansaving::SaveResult::Stored);
        tavix::TLoan loan = *StoredLoan(loanId);
        loan.GetStrings(*db);
        const std::uint64_t openingId = loan.payoutTransactionId;
        ASSERT_NE(StoredTransaction(openingId), nullptr);
        ASSERT_TRUE(db->SetCurrentUser(0));
        // Changes a copy and stores it whole; the texts are loaded first so that the description
        // is there when the entry is written back.
        auto filed = std::make_unique<tavix::TTransaction>(*StoredTransaction(openingId));
        filed->GetStrings(*db);
        filed->category = closed;
        ASSERT_TRUE(db->StoreEntry(filed));
        ASSERT_TRUE(db->SetCurrentUser(bob));

        if (c.withoutAccount)
            loan.accountId = 0;
        else
            loan.amount = 700;
        // The save succeeds for the loan although its opening transaction cannot follow, so a
        // result of Stored does not mean that both were changed.
        EXPECT_EQ(Save(loan), loansaving::SaveResult::Stored);
        const tavix::TTransaction* opening = StoredTransaction(openingId);
        // Reported without ASSERT, which would leave the test and skip the remaining cases.
        if (opening == nullptr) {
            ADD_FAILURE() << "the opening transaction was deleted";
            continue;
        }
        // The opening transaction keeps its 500 even where the loan's amount is now 700.
        EXPECT_DOUBLE_EQ(opening->amountIn, 500);
        EXPECT_EQ(opening->category, closed);
        EXPECT_EQ(StoredLoan(loanId)->payoutTransactionId, openingId);
    }
}

TEST_F(LoanSavingTest, StoresTheUserMayNotMakeAreRefused) {
    const std::uint64_t lockedCategory = AddCategory(tavix::kRootLoans, u"Locked", 0, 1);
    const std::uint64_t readOnlyLoan = AddLoan({.name = u"Read-only", .readOnly = 1});
    // The loan is Bob's own and carries no flag; what closes it to him is the read-only category
    // it refers to.
    const std::uint64_t referring = AddLoan({.name = u"Referring", .category = lockedCategory, .owner = bob});
    const std::uint64_t own = AddLoan({.name = u"Own", .owner = bob});
    const std::uint64_t lockedAccount = AddAccount(u"Locked", home, {.readOnly = 1});
    ASSERT_TRUE(db->SetCurrentUser(bob));
    // Taken after the setup, so that the final comparison shows whether a refused save left an
    // empty undo step behind.
    const std::size_t steps = db->UndoStepCount();

    struct Case {
        const char* name;
        std::uint64_t id;
        std::uint64_t category;
        bool clearFlags = false;
        std::uint64_t account = 0;
    };
    // Rights are checked against the stored loan as well as the edited one: clearing the flag in
    // the edit does not open a read-only loan, and moving an open loan into a locked category is
    // refused too.
    const Case cases[] = {
        {"the loan's own read-only flag", readOnlyLoan, 0},
        {"the stored read-only flag, cleared by the edit", readOnlyLoan, 0, true},
        {"a read-only reference of the stored loan", referring, 0},
        {"a read-only reference of the changed loan", own, lockedCategory},
        {"a new loan with a read-only reference", 0, lockedCategory},
        // Else the loan would be stored with the account and without the money it moved.
        {"a new loan into a read-only account", 0, 0, false, lockedAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavix::TLoan loan = c.id != 0 ? *StoredLoan(c.id) : NewLoan(false, cash);
        loan.GetStrings(*db);
        // Differs from the 1000 of the stored loans, so an edit that slipped through would show in
        // the amount.
        loan.amount = 1;
        if (c.category != 0) loan.category = c.category;
        // Clears the flags in the copy alone and keeps the owner; the stored loan remains
        // read-only.
        if (c.clearFlags) loan.SetAccess(0, 0, loan.header.owner);
        if (c.account != 0) loan.accountId = c.account;
        EXPECT_EQ(Save(loan), loansaving::SaveResult::Refused);
        if (c.id != 0) {
            EXPECT_DOUBLE_EQ(StoredLoan(c.id)->amount, 1000);
        }
    }
    EXPECT_EQ(db->UndoStepCount(), steps);
    // The core itself refuses the read-only loan, whoever asks.
    auto direct = std::make_unique<tavix::TLoan>(*StoredLoan(readOnlyLoan));
    EXPECT_FALSE(db->StoreEntry(direct));
}

// An infinity or a NaN is stored as 0 and does not make the save fail. The loan has no account, so
// no opening transaction is involved.
TEST_F(LoanSavingTest, FiguresThatAreNoNumbersAreNotStored) {
    tavix::TLoan loan = NewLoan(false, 0);
    loan.amount = std::numeric_limits<double>::infinity();
    loan.totalToPay = std::numeric_limits<double>::quiet_NaN();
    loan.interestRate = -std::numeric_limits<double>::infinity();
    ASSERT_EQ(Save(loan), loansaving::SaveResult::Stored);
    const tavix::TLoan* stored = OnlyLoan();
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->amount, 0);
    EXPECT_DOUBLE_EQ(stored->totalToPay, 0);
    EXPECT_DOUBLE_EQ(stored->interestRate, 0);
}

} // namespace
