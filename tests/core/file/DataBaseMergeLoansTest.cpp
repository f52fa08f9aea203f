// Merging copies that both worked on one loan: the loan names one payout, which books the loan's
// amount unless the user changed it by hand, and nothing this copy booked is lost to an import.
#include <functional>

#include "DataBaseTestKit.h"
#include "Loan.h"
#include "LoanFigures.h"
#include "StoredCopies.h"

namespace tavix::testing {
namespace {

class DataBaseMergeLoansTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
        db.BeginUndoStep(kUndoAdd);
        auto account = std::make_unique<TAccount>();
        account->name = u"Card";
        account->currencyId = db.defaultCurrency;
        card = db.AddEntry(account, NewEntryId());
        auto loan = std::make_unique<TLoan>();
        loan->name = u"Bike";
        loan->currencyId = db.defaultCurrency;
        loan->amount = loan->totalToPay = 120;
        loan->borrowed = 0;
        loan->date = ADate::FromYmd(2024, 0, 1);
        bike = db.AddEntry(loan, NewEntryId());
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        base = ReadFileBytes(file);
    }

    const TLoan* Bike(TDataBase& from) const {
        return dynamic_cast<const TLoan*>(from.FindEntry(bike, kTableGeneral));
    }

    // As the loan editor gives a loan stored without an account one: its payout out of it.
    void GiveAccount(TDataBase& writer, uint64_t account) const {
        writer.BeginUndoStep(kUndoEdit);
        ASSERT_NE(Bike(writer), nullptr);
        TLoan given = *Bike(writer);
        given.accountId = account;
        TTransaction payout;
        FillLoanPayout(writer, given, payout);
        const uint64_t paid = writer.AddTransaction(payout);
        ASSERT_NE(paid, 0u);
        ASSERT_TRUE(StoreChanged<TLoan>(writer, bike, kTableGeneral, [&](TLoan& loan) {
            loan.accountId = account;
            loan.payoutTransactionId = paid;
        }));
    }

    void LendMore(TDataBase& writer) const {
        writer.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TLoan>(writer, bike, kTableGeneral,
                                        [](TLoan& loan) { loan.amount = loan.totalToPay = 150; }));
    }

    std::vector<TTransaction> Payouts(TDataBase& from) const {
        std::vector<TTransaction> all, payouts;
        from.GetTransactions(all, false);
        for (const TTransaction& t : all)
            if (t.loanId == bike) payouts.push_back(t);
        return payouts;
    }

    TDataBase db;
    uint64_t card = 0;
    uint64_t bike = 0;
    Bytes base;
};

struct TLoanImportCase {
    const char* name;
    std::function<void(TDataBase& here)> here;
    std::function<void(TDataBase& there)> there; // later
    double amount;                               // the loan's, after the import
};

// An import deletes nothing here: where the imported version of the loan wins, the loan still
// names the payout booked here, the imported one is not taken in, and the payout books the amount
// the loan kept.
TEST_F(DataBaseMergeLoansTest, AnImportKeepsThePayoutBookedHere) {
    const TLoanImportCase cases[] = {
        {"given an account on both", [&](TDataBase& d) { GiveAccount(d, d.defaultAccount); },
         [&](TDataBase& d) { GiveAccount(d, card); }, 120},
        {"given an account here, lent more there", [&](TDataBase& d) { GiveAccount(d, d.defaultAccount); },
         [&](TDataBase& d) { LendMore(d); }, 150},
        {"lent more here, given an account there", [&](TDataBase& d) { LendMore(d); },
         [&](TDataBase& d) { GiveAccount(d, card); }, 120},
    };
    for (const TLoanImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path here = folder / "Here.lgd";
        const fs::path there = folder / "There.lgd";
        TDataBase a, b;
        ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, here, a, there, b));
        Later();
        ASSERT_NO_FATAL_FAILURE(c.here(a));
        Later();
        ASSERT_NO_FATAL_FAILURE(c.there(b));
        ASSERT_EQ(b.Save(true), DataBaseResult::Done);
        const std::vector<TTransaction> before = Payouts(a);
        ASSERT_EQ(a.MergeFile(there, u"", true), DataBaseResult::Done);
        const TLoan* loan = Bike(a);
        ASSERT_NE(loan, nullptr);
        EXPECT_EQ(loan->amount, c.amount);
        const std::vector<TTransaction> payouts = Payouts(a);
        ASSERT_EQ(payouts.size(), 1u);
        EXPECT_EQ(payouts[0].header.id, loan->payoutTransactionId);
        EXPECT_EQ(payouts[0].sourceAccount, loan->accountId);
        EXPECT_EQ(payouts[0].amountOut, c.amount);
        for (const TTransaction& booked : before)
            EXPECT_NE(a.FindEntry(booked.header.id, kTableTransactions), nullptr) << booked.header.id;
        ExpectBalancesAddUp(a);
    }
}

// Without a version both copies grew from, the loan changed last is kept whole. Kept from the copy
// that lent more and never saw the account given on the other one, it still takes that account and
// names its payout, which books the amount lent, whichever copy merges the other.
TEST_F(DataBaseMergeLoansTest, ASyncKeepsThePayoutOfTheAccountGivenOnTheOtherCopy) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "merged the other way" : "merged this way");
        const fs::path here = folder / "Here.lgd";
        const fs::path there = folder / "There.lgd";
        TDataBase a, b;
        ASSERT_NO_FATAL_FAILURE(OpenTwoCopies(base, here, a, there, b));
        Later();
        ASSERT_NO_FATAL_FAILURE(GiveAccount(a, card));
        const uint64_t paid = Bike(a)->payoutTransactionId;
        Later();
        ASSERT_NO_FATAL_FAILURE(LendMore(b));
        ASSERT_EQ(a.Save(true), DataBaseResult::Done);
        ASSERT_EQ(b.Save(true), DataBaseResult::Done);
        TDataBase& merging = reversed ? b : a;
        ASSERT_EQ(merging.MergeFile(reversed ? here : there, u"", false), DataBaseResult::Done);
        TDataBase written;
        ASSERT_EQ(written.Open(reversed ? here : there), DataBaseResult::Done);
        ASSERT_TRUE(written.SetCurrentUser(0));
        for (TDataBase* copy : {&merging, &written}) {
            SCOPED_TRACE(copy == &merging ? "the merging copy" : "the copy written back");
            const TLoan* loan = Bike(*copy);
            ASSERT_NE(loan, nullptr);
            EXPECT_EQ(loan->amount, 150);
            EXPECT_EQ(loan->accountId, card);
            EXPECT_EQ(loan->payoutTransactionId, paid);
            const std::vector<TTransaction> payouts = Payouts(*copy);
            ASSERT_EQ(payouts.size(), 1u);
            EXPECT_EQ(payouts[0].header.id, paid);
            EXPECT_EQ(payouts[0].amountOut, 150);
            EXPECT_EQ(payouts[0].secondAmount, 150);
            ExpectBalancesAddUp(*copy);
        }
        // Settled: meeting the copy written back again changes nothing on either side.
        const Bytes merged = WrittenRecords(merging);
        const Bytes writtenBack = ReadFileBytes(reversed ? here : there);
        const uint32_t step = merging.CurrentUndoStep();
        Later();
        ASSERT_EQ(merging.MergeFile(reversed ? here : there, u"", false), DataBaseResult::Done);
        EXPECT_EQ(WrittenRecords(merging), merged);
        EXPECT_EQ(merging.CurrentUndoStep(), step);
        EXPECT_EQ(ReadFileBytes(reversed ? here : there), writtenBack);
    }
}

} // namespace
} // namespace tavix::testing
