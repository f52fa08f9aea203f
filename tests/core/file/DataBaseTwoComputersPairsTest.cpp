// Two computers each change something the other one changes too, or something it depends on, and
// meet: through a stick with or without this computer's base, or as two programs on one file;
// either computer first; the administrator on both or the plain user on the second. After they
// meet both hold the same entries, every account a transaction names is there, and an account one
// deleted comes back only while a transaction in it stays.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Budget.h"
#include "DataBaseTestKit.h"
#include "Event.h"
#include "Loan.h"
#include "LoanFigures.h"
#include "MergeBase.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "TwoComputers.h"
#include "UserAccounts.h"

namespace tavix::testing {
namespace {

// Runs a table of clashing edits, one on each of two data bases, through every way of meeting,
// either order of edits and either user on the second computer. The test first builds one file
// holding all the entries the cases touch and keeps its bytes in start. Small lambdas then make
// the edits and the checks, sharing nothing but the ids recorded while the file was built. Each
// round opens two fresh data bases, applies the two edits in turn, lets the programs meet,
// compares their entries and runs the case's own check on both.
class DataBaseTwoComputersPairsTest : public TwoComputersTest {
protected:
    // Every entry of the data base by id: its kind, body and access marks.
    static std::map<uint64_t, std::string> Entries(TDataBase& db) {
        // Only the kinds listed here are compared between the computers. Events are not among
        // them, so the dentist case rests on its own check; a new case on another kind needs that
        // kind added here.
        return EntriesOfKinds(db,
                              {kTypeAccount, kTypeAccGroup, kTypeCategory, kTypeBudget, kTypeBudgetFilter,
                               kTypeLoan, kTypeTag, kTypeTransaction, kTypeScheduledTransaction, kTypeSplit});
    }

    // Hands back the new entry's id rather than a pointer, as the rounds look entries up in other
    // data bases opened later.
    static uint64_t AddAccount(TDataBase& db, const char16_t* name, double initial) {
        auto account = std::make_unique<TAccount>();
        account->name = name;
        account->currencyId = db.defaultCurrency;
        account->initialBalance = initial;
        return db.AddEntry(account, NewEntryId());
    }

    // Whether any transaction names the account.
    static bool InUse(TDataBase& db, uint64_t account) {
        // Goes through the stored transactions themselves. A transfer names an account on either
        // side, so both fields are compared; looking at the source alone would miss an account
        // that only receives money.
        std::vector<TBaseEntry*> all;
        db.ListEntries(kTypeTransaction, kTableTransactions, all);
        for (const TBaseEntry* entry : all) {
            // The static_cast holds because only entries of kTypeTransaction were asked for.
            const auto& t = static_cast<const TTransaction&>(*entry);
            if (t.sourceAccount == account || t.targetAccount == account) return true;
        }
        return false;
    }
};

// One row of the table. The two edits are made on separate data bases before these meet, so
// neither may count on the other's outcome; the check runs once on each data base afterwards, so
// it has to hold for both.
struct TPairCase {
    const char* name;
    std::function<void(TDataBase& administrator)> here;
    std::function<void(TDataBase& other)> there; // as the plain user where he works there
    // Runs with the administrator logged in on the second computer too, whoever made the edit
    // there.
    std::function<void(TDataBase& merged)> check;
};

TEST_F(DataBaseTwoComputersPairsTest, BothEndAlikeWithNothingLostNorBroughtBack) {
    TPlainUserBase base;
    // Declared outside the block below because the lambdas capture these ids by reference and read
    // them in every round, long after the data base that gave them out is closed.
    uint64_t card = 0, transfer = 0, budget = 0, cornerShop = 0, repayment = 0, bike = 0, garage = 0, car = 0,
             dentist = 0;
    {
        TDataBase first;
        OpenNew(first, file);
        first.BeginUndoStep(kUndoAdd);
        // Months count from 0 in these dates: (2024, 0, 5) is 5 January and the repayment's (2024,
        // 1, 1) is 1 February.
        base = AddPlainUserBase(first, first.defaultCurrency, ADate::FromYmd(2024, 0, 5));
        // In the starting file the transfer below is the only transaction naming this account, so
        // whether the account may go depends on that transfer alone.
        card = AddAccount(first, u"Card", 100);
        TTransaction t;
        t.sourceAccount = base.openAccount;
        t.targetAccount = card;
        t.amountOut = t.amountIn = 30;
        t.description = u"To the card";
        t.date = ADate::FromYmd(2024, 0, 6);
        transfer = first.AddTransaction(t);
        budget = AddCategoryBudget(first, u"Groceries", 200, base.openCategory);
        // A payee below the open payee, named by the bread transaction. Deleting it therefore
        // leaves a reference that must move elsewhere, which referencesStand looks for.
        cornerShop = AddCategory(first, base.openPayee, u"Corner shop");
        TTransaction bread;
        bread.sourceAccount = base.openAccount;
        bread.amountOut = 4;
        bread.payee = cornerShop;
        bread.date = ADate::FromYmd(2024, 0, 7);
        ASSERT_NE(first.AddTransaction(bread), 0u);
        // This loan starts without an account and without a payout; its one transaction is the
        // repayment below. The cases that give it an account add the payout themselves.
        auto loan = std::make_unique<TLoan>();
        loan->name = u"Bike";
        loan->currencyId = first.defaultCurrency;
        loan->amount = 120;
        loan->date = ADate::FromYmd(2024, 0, 1);
        bike = first.AddEntry(loan, NewEntryId());
        TTransaction paid;
        paid.sourceAccount = base.openAccount;
        paid.amountOut = 10;
        paid.loanId = bike;
        paid.date = ADate::FromYmd(2024, 1, 1);
        // The id is kept because repayment and payout both carry the loan's id, and only this
        // tells them apart later.
        repayment = first.AddTransaction(paid);
        TSplit split;
        split.date = ADate::FromYmd(2024, 0, 8);
        split.parts.resize(2);
        for (TTransaction& part : split.parts)
            part.sourceAccount = base.openAccount;
        split.parts[0].amountOut = 10;
        split.parts[1].amountOut = 5;
        ASSERT_TRUE(first.AddSplit(split));
        // AddSplit writes the split's id into the parts it is given, so the id can be read only
        // after the call.
        garage = split.parts[0].splitId;
        // Unlike the bike, this loan has its account and payout from the start, so its cases
        // change an existing payout instead of adding one.
        car = AddLoanPaidOut(first, u"Car", first.defaultCurrency, 900, base.openAccount,
                             ADate::FromYmd(2024, 0, 2));
        ASSERT_NE(car, 0u);
        auto appointment = std::make_unique<TEvent>();
        appointment->title = u"Dentist";
        appointment->date = appointment->secondDate = ADate::FromYmd(2024, 1, 20);
        dentist = first.AddEntry(appointment, NewEntryId());
        ASSERT_NE(dentist, 0u);
        ASSERT_EQ(first.Save(true), DataBaseResult::Done);
        // Read after the save, so that the bytes hold everything added above; entries added below
        // this line would be absent from the rounds.
        start = ReadFileBytes(file);
        ASSERT_EQ(first.Close(true), DataBaseResult::Done);
    }
    // An ASSERT leaves only the lambda it stands in, here and in the other edits, so the loop at
    // the end asks HasFatalFailure before it goes on.
    const auto deleteCard = [&](TDataBase& db) {
        db.BeginUndoStep(kUndoDelete);
        ASSERT_TRUE(db.DeleteAccount(card));
    };
    const auto changeTransfer = [&](const std::function<void(TTransaction&)>& change) {
        // The change is captured by value because the parameter is gone once the outer lambda
        // returns, while the edit runs much later from the table. What is captured by reference
        // are locals of the test, which outlive the table.
        return [&, change](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(StoreChanged<TTransaction>(db, transfer, kTableTransactions, change));
        };
    };
    const auto filterBudget = [&](uint64_t category) {
        return [&, category](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(StoreChanged<TBudget>(db, budget, kTableGeneral, [&](TBudget& changed) {
                // The budget was made with one filter, and index 0 is valid only while that holds.
                // The filter is altered in place, so both computers change the same one instead of
                // each adding its own.
                ASSERT_EQ(changed.filters.size(), 1u);
                changed.filters[0].refId = category;
            }));
        };
    };
    const auto cardKeptOnlyInUse = [&](TDataBase& db) {
        // Compares both ways: a card still there without a transaction naming it fails, and so
        // does a transaction naming a card that is gone.
        EXPECT_EQ(db.FindEntry(card, kTableGeneral) != nullptr, InUse(db, card));
    };
    const auto renameShop = [&](TDataBase& db) {
        db.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TCategory>(db, cornerShop, kTableGeneral,
                                            [](TCategory& category) { category.name = u"Corner store"; }));
    };
    const auto deleteShop = [&](TDataBase& db) {
        db.BeginUndoStep(kUndoDelete);
        ASSERT_TRUE(db.DeleteCategory(cornerShop, false));
    };
    const auto changeRepayment = [&](const std::function<void(TTransaction&)>& change) {
        return [&, change](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(StoreChanged<TTransaction>(db, repayment, kTableTransactions, change));
        };
    };
    // As the loan editor does for a loan stored without an account: the loan is given the account
    // and its payout transaction out of it.
    const auto payBikeFrom = [&](const uint64_t* account) {
        // The pointer is copied and followed only when the edit runs; it must point at something
        // that lives as long as the table, as card and base do.
        return [&, account](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            // A dynamic_cast of a null pointer gives null, so the one check below covers both a
            // missing entry and one of another type.
            const auto* stored = dynamic_cast<const TLoan*>(db.FindEntry(bike, kTableGeneral));
            ASSERT_NE(stored, nullptr);
            // A working copy carries the new account to FillLoanPayout while the stored loan is
            // still unchanged. The payout has to be added first, since the loan can name it only
            // once it has an id; both fields are then stored in one change.
            TLoan given = *stored;
            given.accountId = *account;
            TTransaction payout;
            FillLoanPayout(db, given, payout);
            const uint64_t paid = db.AddTransaction(payout);
            ASSERT_NE(paid, 0u);
            ASSERT_TRUE(StoreChanged<TLoan>(db, bike, kTableGeneral, [&](TLoan& loan) {
                loan.accountId = *account;
                loan.payoutTransactionId = paid;
            }));
        };
    };
    const auto lendMoreForBike = [&](TDataBase& db) {
        db.BeginUndoStep(kUndoEdit);
        // Raises the loan from 120 to 150, the total to pay along with it, and leaves the account
        // unset, so the payout made on the other computer is filled from the old 120.
        ASSERT_TRUE(StoreChanged<TLoan>(db, bike, kTableGeneral, [](TLoan& loan) {
            loan.amount = 150;
            loan.totalToPay = 150;
        }));
    };
    // The bike's payouts: every transaction of the loan but its repayment.
    const auto bikePayouts = [&](TDataBase& db) {
        std::vector<TTransaction> transactions;
        db.GetTransactions(transactions, false);
        std::vector<TTransaction> payouts;
        for (const TTransaction& t : transactions)
            if (t.loanId == bike && t.header.id != repayment) payouts.push_back(t);
        return payouts;
    };
    // The loan keeps the account given and names its one payout, which pays `paid`, or the loan's
    // amount where `paid` is 0.
    const auto bikePaidOutOnce = [&](double paid) {
        return [&, paid](TDataBase& db) {
            const auto* loan = dynamic_cast<const TLoan*>(db.FindEntry(bike, kTableGeneral));
            ASSERT_NE(loan, nullptr);
            EXPECT_EQ(loan->accountId, base.openAccount);
            const std::vector<TTransaction> payouts = bikePayouts(db);
            // Fatal, because the lines below read the first payout and would run past the end of
            // an empty list.
            ASSERT_EQ(payouts.size(), 1u);
            EXPECT_EQ(payouts[0].header.id, loan->payoutTransactionId);
            // The bike was borrowed: its payout brings the money into the account.
            EXPECT_EQ(payouts[0].amountIn, paid != 0 ? paid : loan->amount);
            // The second amount is compared only for an untouched payout: the change by hand sets
            // amountIn to 125 and nothing else, so there it need not match the loan.
            if (paid == 0) {
                EXPECT_EQ(payouts[0].secondAmount, loan->amount);
            }
        };
    };
    // As the loan editor stores a loan that has its payout: the payout follows the loan.
    const auto changeCar = [&](const std::function<void(TLoan&)>& change) {
        return [&, change](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(StoreChanged<TLoan>(db, car, kTableGeneral, change));
            // Looked up after the loan was stored, so the payout is filled from the changed
            // values. With the two steps swapped it would keep the old account or amount.
            const auto* loan = dynamic_cast<const TLoan*>(db.FindEntry(car, kTableGeneral));
            ASSERT_TRUE(StoreChanged<TTransaction>(db, loan->payoutTransactionId, kTableTransactions,
                                                   [&](TTransaction& t) { FillLoanPayout(db, *loan, t); }));
        };
    };
    const auto garageParts = [&](TDataBase& db) {
        std::vector<TTransaction> transactions, parts;
        db.GetTransactions(transactions, false);
        for (const TTransaction& t : transactions)
            if (t.splitId == garage) parts.push_back(t);
        return parts;
    };
    // As the editor moves a split: one part to the day, the rest follow it.
    const auto moveGarage = [&](TDataBase& db) {
        db.BeginUndoStep(kUndoEdit);
        // The parts are copies, so the id of the first stays usable while the stored transactions
        // change.
        const std::vector<TTransaction> parts = garageParts(db);
        ASSERT_FALSE(parts.empty());
        ASSERT_TRUE(
            StoreChanged<TTransaction>(db, parts[0].header.id, kTableTransactions,
                                       [](TTransaction& t) { t.date = ADate::FromYmd(2024, 0, 20); }));
        // Must follow the change above: the split takes its day from the part named, which by then
        // stands at 20 January instead of the 8th.
        ASSERT_TRUE(db.MoveSplitToPartDate(parts[0].header.id));
    };
    const auto addGaragePart = [&](TDataBase& db) {
        db.BeginUndoStep(kUndoAdd);
        const auto* split = dynamic_cast<const TSplit*>(db.FindEntry(garage, kTableGeneral));
        ASSERT_NE(split, nullptr);
        TTransaction part;
        part.sourceAccount = base.openAccount;
        part.amountOut = 7;
        part.splitId = garage;
        // Takes the split's day as this computer knows it. The move is made in the other data
        // base, so the new part still carries 8 January and has to be brought to the 20th when
        // they meet.
        part.date = split->date;
        ASSERT_NE(db.AddTransaction(part), 0u);
    };
    const auto referencesStand = [&](TDataBase& db) {
        std::vector<TTransaction> transactions;
        db.GetTransactions(transactions, false);
        for (const TTransaction& t : transactions)
            for (const uint64_t reference : {t.category, t.familyMember, t.payee, t.project})
                if (reference > kRootProjects) {
                    // Ids up to kRootProjects, 0 for no reference included, are passed over;
                    // anything above must be an entry that can be found, or the transaction points
                    // at something deleted.
                    EXPECT_NE(db.FindEntry(reference, kTableGeneral), nullptr) << t.header.id;
                }
    };
    const auto changeDentist = [&](const std::function<void(TEvent&)>& change) {
        return [&, change](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(StoreChanged<TEvent>(db, dentist, kTableEvents, change));
        };
    };
    // In each row the first function is the edit made here and the second the one made there, even
    // where the name tells them the other way round.
    const TPairCase cases[] = {
        {"a transfer described anew there, its other account deleted here", deleteCard,
         changeTransfer([](TTransaction& t) { t.description = u"Card top-up"; }), cardKeptOnlyInUse},
        {"a transfer's amount changed there, its other account deleted here", deleteCard,
         changeTransfer([](TTransaction& t) { t.amountOut = t.amountIn = 35; }),
         [&](TDataBase& db) {
             cardKeptOnlyInUse(db);
             // A changed amount must not be lost to the deletion, so the transfer has to survive,
             // and with it the card if the transfer still names it. The case before, with only a
             // new description, allows either outcome.
             EXPECT_NE(db.FindEntry(transfer, kTableTransactions), nullptr);
         }},
        // Each computer changed one side of the transfer (as between two currencies): both sides
        // come from one computer's edit, never one side from each.
        {"a transfer's sides changed one on each", changeTransfer([](TTransaction& t) { t.amountOut = 35; }),
         changeTransfer([](TTransaction& t) { t.amountIn = 40; }),
         [&](TDataBase& db) {
             const auto* moved =
                 dynamic_cast<const TTransaction*>(db.FindEntry(transfer, kTableTransactions));
             ASSERT_NE(moved, nullptr);
             const std::pair<double, double> sides{moved->amountOut, moved->amountIn};
             // Both sides start at 30. The edit here gives 35 and 30, the one there 30 and 40;
             // merging field by field would give 35 and 40, which matches neither pair and fails.
             EXPECT_TRUE(sides == std::make_pair(35.0, 30.0) || sides == std::make_pair(30.0, 40.0))
                 << sides.first << " " << sides.second;
         }},
        {"a budget's filter changed on both", filterBudget(base.hisCategory), filterBudget(base.openCategory),
         [&](TDataBase& db) {
             std::vector<TBaseEntry*> filters;
             ASSERT_TRUE(db.ListChildren(budget, kTypeBudgetFilter, filters));
             // Either category may win, as the comparison of entries already makes both computers
             // agree. Two filters would mean that both versions were kept side by side.
             EXPECT_EQ(filters.size(), 1u);
         }},
        {"a payee renamed there, deleted into its parent here", deleteShop, renameShop, referencesStand},
        {"a payee deleted into its parent there, renamed here", renameShop, deleteShop, referencesStand},
        {"a loan's repayment changed on both", changeRepayment([](TTransaction& t) { t.amountOut = 12; }),
         changeRepayment([](TTransaction& t) { t.date = ADate::FromYmd(2024, 1, 3); }),
         [&](TDataBase& db) {
             std::vector<TTransaction> transactions;
             db.GetTransactions(transactions, false);
             int repayments = 0;
             for (const TTransaction& t : transactions)
                 if (t.loanId == bike) ++repayments;
             // The bike has no payout in this case, so each transaction of the loan counts. A
             // merge that kept the two edited versions as separate transactions would give 2.
             EXPECT_EQ(repayments, 1);
         }},
        {"a loan without an account given one on each", payBikeFrom(&card), payBikeFrom(&base.openAccount),
         [&](TDataBase& db) {
             const auto* loan = dynamic_cast<const TLoan*>(db.FindEntry(bike, kTableGeneral));
             ASSERT_NE(loan, nullptr);
             std::vector<TTransaction> transactions;
             db.GetTransactions(transactions, false);
             std::vector<uint64_t> payouts;
             for (const TTransaction& t : transactions)
                 if (t.loanId == bike && t.header.id != repayment) payouts.push_back(t.header.id);
             // Each computer added a payout under an id of its own. Comparing whole lists demands
             // that just one is left and that it is the one the loan names; which account won is
             // left open.
             EXPECT_EQ(payouts, std::vector<uint64_t>{loan->payoutTransactionId});
         }},
        {"a loan's amount changed here, given an account there", lendMoreForBike,
         payBikeFrom(&base.openAccount), bikePaidOutOnce(0)},
        // A payout the user changed by hand is his: the loan's new amount does not overwrite it.
        {"a loan's amount changed here, given an account there whose payout is changed by hand",
         lendMoreForBike,
         [&](TDataBase& db) {
             // The wrapper is needed because a failed ASSERT in the inner edit would only leave
             // that edit, and the lines below would go on without a payout.
             ASSERT_NO_FATAL_FAILURE(payBikeFrom(&base.openAccount)(db));
             const auto* loan = dynamic_cast<const TLoan*>(db.FindEntry(bike, kTableGeneral));
             ASSERT_NE(loan, nullptr);
             ASSERT_TRUE(StoreChanged<TTransaction>(db, loan->payoutTransactionId, kTableTransactions,
                                                    [](TTransaction& t) { t.amountIn = 125; }));
         },
         bikePaidOutOnce(125)},
        {"a loan moved to another account here, lent more there",
         changeCar([&](TLoan& loan) { loan.accountId = card; }),
         changeCar([](TLoan& loan) { loan.amount = loan.totalToPay = 950; }),
         [&](TDataBase& db) {
             const auto* loan = dynamic_cast<const TLoan*>(db.FindEntry(car, kTableGeneral));
             ASSERT_NE(loan, nullptr);
             const auto* payout = dynamic_cast<const TTransaction*>(
                 db.FindEntry(loan->payoutTransactionId, kTableTransactions));
             ASSERT_NE(payout, nullptr);
             // The two edits touch different fields of the loan, and each refilled the payout from
             // its own copy. Compared with the merged loan, a payout taken whole from one computer
             // fails where the loan holds both the card and 950.
             EXPECT_EQ(payout->sourceAccount, loan->accountId);
             EXPECT_EQ(payout->amountOut, loan->amount);
         }},
        {"a split moved here, a part added to it there", moveGarage, addGaragePart,
         [&](TDataBase& db) {
             const auto* split = dynamic_cast<const TSplit*>(db.FindEntry(garage, kTableGeneral));
             ASSERT_NE(split, nullptr);
             const std::vector<TTransaction> parts = garageParts(db);
             // Two parts from the starting file and the one added there; the loop then demands
             // that the added part moved along with the split.
             EXPECT_EQ(parts.size(), 3u);
             for (const TTransaction& part : parts)
                 EXPECT_EQ(part.date, split->date) << part.header.id;
         }},
        {"the open category hidden here while his transaction is refiled there",
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoEdit);
             // The arguments are read-only, hidden and owner: the category stays writable, is
             // hidden and belongs to the administrator.
             ASSERT_TRUE(StoreChanged<TCategory>(db, base.openCategory, kTableGeneral,
                                                 [](TCategory& category) { category.SetAccess(0, 1, 0); }));
         },
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoEdit);
             ASSERT_TRUE(
                 StoreChanged<TTransaction>(db, base.hisTransaction, kTableTransactions,
                                            [&](TTransaction& t) { t.category = base.openCategory; }));
         },
         [&](TDataBase& db) {
             const auto* his =
                 dynamic_cast<const TTransaction*>(db.FindEntry(base.hisTransaction, kTableTransactions));
             ASSERT_NE(his, nullptr);
             // Whatever becomes of the category, the refiled transaction must come through the
             // merge with its amount intact.
             EXPECT_EQ(his->amountIn, base.hisAmount);
             EXPECT_TRUE(db.IsCategoryHidden(base.openCategory) || db.currentUser == 0);
         }},
        {"a user removed here while he books there",
         [&](TDataBase& db) { ASSERT_TRUE(RemoveUserAccount(db, base.plainUser)); },
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoAdd);
             TTransaction t;
             t.sourceAccount = base.openAccount;
             // The amount serves as the mark by which the check finds this booking, because no id
             // passes from the edit to the check.
             t.amountOut = 3;
             t.date = ADate::FromYmd(2024, 0, 9);
             ASSERT_NE(db.AddTransaction(t), 0u);
         },
         [&](TDataBase& db) {
             std::vector<TTransaction> transactions;
             db.GetTransactions(transactions, false);
             int booked = 0;
             for (const TTransaction& t : transactions) {
                 // Owner 0 is the administrator, who has no user entry to look up. Any other owner
                 // must still exist, so a booking left to the removed user fails.
                 if (t.header.owner != 0) {
                     EXPECT_NE(db.FindEntry(t.header.owner, kTableGeneral), nullptr) << t.header.id;
                 }
                 booked += t.amountOut == 3 ? 1 : 0;
             }
             // Fails at 0 if the removal took the booking with it, and at 2 if the merge doubled
             // it.
             EXPECT_EQ(booked, 1);
         }},
        {"a task marked done here, noted there",
         changeDentist([](TEvent& event) { event.status = kTaskCompleted; }),
         changeDentist([](TEvent& event) { event.comment = u"Bring the card"; }),
         [&](TDataBase& db) {
             const auto* stored = dynamic_cast<const TEvent*>(db.FindEntry(dentist, kTableEvents));
             ASSERT_NE(stored, nullptr);
             TEvent event = *stored;
             // The texts are fetched into the copy first; the comment compared below is read from
             // there, while the status is part of the stored entry.
             event.GetStrings(db);
             EXPECT_EQ(event.status, kTaskCompleted);
             EXPECT_TRUE(event.comment == u"Bring the card");
         }},
    };
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    for (const TPairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three ways, two orders and two users make twelve rounds for each case, every one from
        // the same starting state.
        for (const Way way : ways) {
            SCOPED_TRACE(WayName(way));
            for (const bool thereFirst : {false, true}) {
                SCOPED_TRACE(thereFirst ? "there first" : "here first");
                for (const bool plainUser : {false, true}) {
                    SCOPED_TRACE(plainUser ? "the plain user there" : "the administrator there");
                    const RoundFolder round = NextRound();
                    // New data bases for each round, so that no undo step, login or entry of an
                    // earlier round reaches this one.
                    TDataBase here, there;
                    ASSERT_NO_FATAL_FAILURE(
                        OpenBoth(way, round.place, here, there, plainUser ? &base : nullptr));
                    // Called before each of the two edits, so that they do not fall on the same
                    // moment and thereFirst decides which one is the later.
                    Later();
                    if (thereFirst)
                        c.there(there);
                    else
                        c.here(here);
                    Later();
                    if (thereFirst)
                        c.here(here);
                    else
                        c.there(there);
                    // Stops the whole test when an edit failed, since the meeting would otherwise
                    // compare data bases in which only one side had changed.
                    if (HasFatalFailure()) return;
                    ASSERT_NO_FATAL_FAILURE(MeetAndSaveBoth(way, round.place, here, there));
                    // Both data bases are read as the administrator, so that what is hidden from
                    // the plain user makes no difference to the comparison.
                    ASSERT_TRUE(there.SetCurrentUser(0));
                    // Shows only that the computers agree, which they would also do after losing
                    // the same work; the case's check below tells whether the outcome is a right
                    // one.
                    EXPECT_EQ(Entries(here), Entries(there));
                    for (TDataBase* db : {&here, &there}) {
                        SCOPED_TRACE(db == &here ? "here" : "there");
                        ExpectBalancesAddUp(*db);
                        c.check(*db);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace tavix::testing
