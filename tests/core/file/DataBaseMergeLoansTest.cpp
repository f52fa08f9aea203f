// Merging copies that both worked on one loan: the loan names one payout, which books the loan's
// amount unless the user changed it by hand, and nothing this copy booked is lost to an import.
#include <functional>

#include "DataBaseTestKit.h"
#include "Loan.h"
#include "LoanFigures.h"
#include "StoredCopies.h"
#include "TwoComputers.h"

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

// A loan in another currency than its account: its payout books the loan's amount converted at
// the rate of the computer that stored it, and rates change between the two computers' edits.
class DataBaseMergeLoanRatesTest : public TwoComputersTest {
protected:
    void SetUp() override {
        TwoComputersTest::SetUp();
        TDataBase first;
        OpenNew(first, file);
        first.BeginUndoStep(kUndoAdd);
        plain = AddPlainUserBase(first, first.defaultCurrency, ADate::FromYmd(2024, 0, 5));
        std::vector<TCurrency> currencies;
        ASSERT_TRUE(first.GetCurrencies(currencies, false));
        for (const TCurrency& currency : currencies)
            if (currency.header.id != first.defaultCurrency && foreign == 0) foreign = currency.header.id;
        ASSERT_NE(foreign, 0u);
        home = first.defaultCurrency;
        ASSERT_TRUE(first.SetExRate(foreign, home, 1.1));
        auto account = std::make_unique<TAccount>();
        account->name = u"Card";
        account->currencyId = home;
        const uint64_t card = first.AddEntry(account, NewEntryId());
        auto other = std::make_unique<TAccount>();
        other->name = u"Savings";
        other->currencyId = home;
        savings = first.AddEntry(other, NewEntryId());
        van = AddLoanPaidOut(first, u"Van", foreign, 100, card, ADate::FromYmd(2024, 0, 1));
        ASSERT_NE(van, 0u);
        ASSERT_EQ(first.Save(true), DataBaseResult::Done);
        start = ReadFileBytes(file);
        ASSERT_EQ(first.Close(true), DataBaseResult::Done);
    }

    const TLoan* Van(TDataBase& from) const {
        return dynamic_cast<const TLoan*>(from.FindEntry(van, kTableGeneral));
    }
    const TTransaction* PayoutOf(TDataBase& from) const {
        const TLoan* loan = Van(from);
        return loan ? dynamic_cast<const TTransaction*>(
                          from.FindEntry(loan->payoutTransactionId, kTableTransactions))
                    : nullptr;
    }

    // As the loan editor stores the loan: its payout follows, at this computer's rate.
    std::function<void(TDataBase&)> EditVan(std::function<void(TLoan&)> change) const {
        return [this, change](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(StoreChanged<TLoan>(db, van, kTableGeneral, change));
            ASSERT_TRUE(
                StoreChanged<TTransaction>(db, Van(db)->payoutTransactionId, kTableTransactions,
                                           [&](TTransaction& t) { FillLoanPayout(db, *Van(db), t); }));
        };
    }
    std::function<void(TDataBase&)> RaiseRate() const {
        return [this](TDataBase& db) { ASSERT_TRUE(db.SetExRate(foreign, home, 1.2)); };
    }

    uint64_t home = 0;
    uint64_t foreign = 0;
    uint64_t van = 0;
    uint64_t savings = 0;
    TPlainUserBase plain;
};

// One computer raises the rate and moves the loan's day or account, the other lends more. Whichever
// copy's loan or fields are kept, the payout follows the loan: its account, its day, its amount in
// the loan's currency, and that amount at one of the two rates, alike on both computers.
TEST_F(DataBaseMergeLoanRatesTest, APayoutMadeAtTheOtherComputersRateFollowsTheKeptLoan) {
    const auto moveDay = [](TLoan& loan) { loan.date = ADate::FromYmd(2024, 1, 1); };
    const auto lendMore = [](TLoan& loan) { loan.amount = loan.totalToPay = 150; };
    const auto moveAccount = [this](TLoan& loan) { loan.accountId = savings; };
    const auto both = [](std::function<void(TDataBase&)> a, std::function<void(TDataBase&)> b) {
        return [a, b](TDataBase& db) {
            ASSERT_NO_FATAL_FAILURE(a(db));
            ASSERT_NO_FATAL_FAILURE(b(db));
        };
    };
    const struct {
        const char* name;
        std::function<void(TDataBase&)> here, there;
    } cases[] = {
        {"rate raised, then the day moved here; lent more there", both(RaiseRate(), EditVan(moveDay)),
         EditVan(lendMore)},
        {"lent more here; rate raised, then the day moved there", EditVan(lendMore),
         both(RaiseRate(), EditVan(moveDay))},
        {"rate raised, then the account moved here; lent more there", both(RaiseRate(), EditVan(moveAccount)),
         EditVan(lendMore)},
        {"lent more here; rate raised, then the account moved there", EditVan(lendMore),
         both(RaiseRate(), EditVan(moveAccount))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Way way : {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile}) {
            SCOPED_TRACE(WayName(way));
            for (const auto& [thereFirst, plainUser] :
                 {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
                SCOPED_TRACE(thereFirst ? "there first" : "here first");
                SCOPED_TRACE(plainUser ? "the plain user there" : "the administrator there");
                const RoundFolder round = NextRound();
                TDataBase here, there;
                ASSERT_NO_FATAL_FAILURE(
                    OpenBoth(way, round.place, here, there, plainUser ? &plain : nullptr));
                Later();
                ASSERT_NO_FATAL_FAILURE((thereFirst ? c.there : c.here)(thereFirst ? there : here));
                Later();
                ASSERT_NO_FATAL_FAILURE((thereFirst ? c.here : c.there)(thereFirst ? here : there));
                ASSERT_NO_FATAL_FAILURE(MeetAndSaveBoth(way, round.place, here, there));
                ASSERT_TRUE(there.SetCurrentUser(0));
                for (TDataBase* db : {&here, &there}) {
                    SCOPED_TRACE(db == &here ? "here" : "there");
                    const TLoan* loan = Van(*db);
                    ASSERT_NE(loan, nullptr);
                    const TTransaction* payout = PayoutOf(*db);
                    ASSERT_NE(payout, nullptr);
                    EXPECT_EQ(payout->sourceAccount, loan->accountId);
                    EXPECT_EQ(payout->date, loan->date);
                    EXPECT_EQ(payout->secondCurrency, foreign);
                    EXPECT_EQ(payout->secondAmount, loan->amount);
                    const double rate = payout->amountOut / loan->amount;
                    EXPECT_TRUE(std::abs(rate - 1.1) < 1e-9 || std::abs(rate - 1.2) < 1e-9) << rate;
                    ExpectBalancesAddUp(*db);
                }
                EXPECT_EQ(PayoutOf(here)->amountOut, PayoutOf(there)->amountOut);
                EXPECT_EQ(PayoutOf(here)->date, PayoutOf(there)->date);
            }
        }
    }
}

} // namespace
} // namespace tavix::testing
