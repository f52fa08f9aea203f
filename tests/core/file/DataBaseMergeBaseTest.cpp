// Two computers kept in step through a copy on a stick: an entry changed on both computers
// between two synchronisations keeps what each computer changed when the version both last
// shared is known, and its later version, as before, when it is not.
#include <functional>
#include <string>

#include "Budget.h"
#include "BudgetPeriods.h"
#include "DataBaseTestKit.h"
#include "Loan.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "TwoComputers.h"

namespace tavix::testing {
namespace merge_base {

class DataBaseMergeBaseTest : public TwoComputersTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        TDataBase db;
        OpenNew(db, file);
        car = AddCategory(db, kRootExpense, u"Car");
        home = AddCategory(db, kRootExpense, u"Home");
        fuel = AddExpense(db, u"Fuel", 5);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        start = ReadFileBytes(file);
        ASSERT_EQ(db.Close(true), DataBaseResult::Done);
    }

    template <typename Kind> static std::unique_ptr<Kind> Copy(TDataBase& base, uint64_t id, int table) {
        const auto* stored = dynamic_cast<const Kind*>(base.FindEntry(id, table));
        if (!stored) return nullptr;
        auto copy = std::make_unique<Kind>(*stored);
        copy->GetStrings(base);
        return copy;
    }

    // The category Car and the transaction Fuel as a line, to compare the outcomes.
    std::string Seen(TDataBase& base) const {
        std::string seen;
        if (auto category = Copy<TCategory>(base, car, kTableGeneral)) {
            seen += std::string(category->name.begin(), category->name.end());
            seen += category->parentId == home ? " under Home" : " at the root";
        }
        if (auto transaction = Copy<TTransaction>(base, fuel, kTableTransactions)) {
            seen += "; Fuel " + std::to_string(static_cast<int>(transaction->amountOut));
            if (transaction->header.hidden) seen += " hidden";
        } else {
            seen += "; Fuel deleted";
        }
        return seen;
    }

    uint64_t car = 0, home = 0, fuel = 0;
};

using Change = std::function<void(TDataBase&, uint64_t car, uint64_t home, uint64_t fuel)>;

void Move(TDataBase& base, uint64_t car, uint64_t home, uint64_t) {
    ASSERT_TRUE(StoreChanged<TCategory>(base, car, kTableGeneral,
                                        [&](TCategory& category) { category.parentId = home; }));
}
void Rename(TDataBase& base, uint64_t car, uint64_t, uint64_t) {
    ASSERT_TRUE(StoreChanged<TCategory>(base, car, kTableGeneral,
                                        [&](TCategory& category) { category.name = u"Auto"; }));
}
void StoreFuel(TDataBase& base, uint64_t fuel, const std::function<void(TTransaction&)>& change) {
    ASSERT_TRUE(StoreChanged<TTransaction>(base, fuel, kTableTransactions, change));
}
void Hide(TDataBase& base, uint64_t, uint64_t, uint64_t fuel) {
    StoreFuel(base, fuel, [](TTransaction& t) { t.header.hidden = 1; });
}
Change SetAmount(double amount) {
    return [amount](TDataBase& base, uint64_t, uint64_t, uint64_t fuel) {
        StoreFuel(base, fuel, [amount](TTransaction& t) { t.amountOut = amount; });
    };
}
void DeleteFuel(TDataBase& base, uint64_t, uint64_t, uint64_t fuel) {
    ASSERT_TRUE(base.DeleteEntry(kTableTransactions, fuel, true));
}

// This computer changes first, the other one later; the other one synchronises first, so this
// computer's merge meets both changes (or, with both programs on one file, the later one's save
// merges what the first saved). Without a base, the whole later version wins as it always
// did, but for marks that close the entry here: they stay, since nothing tells whether the other
// copy opened it or only changed it while it was open. With a base, each side's changed part stays.
// A deletion and a change of one entry keep the later of the two either way.
TEST_F(DataBaseMergeBaseTest, EachComputersChangeStaysWhereTheBaseTellsWhoChangedWhat) {
    const struct {
        const char* name;
        Change here;  // first
        Change there; // later
        const char* withBase;
        const char* withoutBase;
    } cases[] = {
        {"moved here, renamed there", Move, Rename, "Auto under Home; Fuel 5", "Auto at the root; Fuel 5"},
        {"renamed here, moved there", Rename, Move, "Auto under Home; Fuel 5", "Auto under Home; Fuel 5"},
        {"hidden here, changed there", Hide, SetAmount(7), "Car at the root; Fuel 7 hidden",
         "Car at the root; Fuel 7 hidden"},
        {"changed here, hidden there", SetAmount(7), Hide, "Car at the root; Fuel 7 hidden",
         "Car at the root; Fuel 5 hidden"},
        {"the same field changed on both", SetAmount(6), SetAmount(7), "Car at the root; Fuel 7",
         "Car at the root; Fuel 7"},
        {"changed here, deleted there", SetAmount(7), DeleteFuel, "Car at the root; Fuel deleted",
         "Car at the root; Fuel deleted"},
        {"deleted here, changed there", DeleteFuel, SetAmount(7), "Car at the root; Fuel 7",
         "Car at the root; Fuel 7"},
    };
    for (const auto& c : cases) {
        for (const Way way : {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile}) {
            SCOPED_TRACE(std::string(c.name) + ", " + WayName(way));
            const auto [place, stick, hereFile] = NextRound();
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));

            Later();
            c.here(here, car, home, fuel);
            Later();
            c.there(there, car, home, fuel);
            fs::path written = stick;
            if (way == Way::OneFile) {
                ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(here, there));
                written = hereFile;
            } else {
                ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
                const std::string beforeMerge = Seen(here);
                ASSERT_EQ(here.MergeFile(stick, u"", false), DataBaseResult::Done);
                // Undo takes the whole merge back, what was put together of both versions too.
                const std::string merged = Seen(here);
                here.Undo();
                EXPECT_EQ(Seen(here), beforeMerge);
                here.Redo();
                EXPECT_EQ(Seen(here), merged);
                // The other computer takes the outcome as it stands, whatever it changed itself.
                ASSERT_EQ(there.MergeFile(stick, u"", false), DataBaseResult::Done);
            }

            const char* expected = way == Way::StickWithoutBase ? c.withoutBase : c.withBase;
            EXPECT_EQ(Seen(here), expected);
            EXPECT_EQ(Seen(there), expected);
            TDataBase reader;
            ASSERT_NO_FATAL_FAILURE(OpenAsAdministrator(reader, written));
            EXPECT_EQ(Seen(reader), expected);
        }
    }
}

// The administrator hides one of his transactions from the plain user on one computer; the plain
// user, who could still see it on the other, changes its amount later and synchronises. His merge
// keeps the transaction hidden from him, with his change, on both copies.
TEST_F(DataBaseMergeBaseTest, APlainUsersChangeDoesNotUncoverWhatTheAdministratorHidMeanwhile) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const uint64_t shared = base.openTransaction;

    const fs::path stick = folder / "Stick.lgd";
    TDataBase administrator, bob;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::StickWithBase, folder, administrator, bob, &base));

    Later();
    StoreFuel(administrator, shared, [](TTransaction& t) { t.header.hidden = 1; });
    ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
    Later();
    StoreFuel(bob, shared, [](TTransaction& t) { t.amountIn += 500; });
    ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);

    const TBaseEntry* seen = bob.FindEntry(shared, kTableTransactions);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(bob.IsHiddenForCurrentUser(seen->header)) << "hidden from him again";
    ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
    for (TDataBase* copy : {&administrator, &bob}) {
        const auto* stored = dynamic_cast<const TTransaction*>(copy->FindEntry(shared, kTableTransactions));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->header.hidden, 1);
        EXPECT_EQ(stored->amountIn, base.openAmount + 500);
    }
}

// Each text of a transaction is a field of its own: a note written on one computer and a first
// description or another note field on the other both stay. One text changed on both keeps the
// later version, as any field changed on both does, a text cleared on one computer and written
// on the other too: the text written later used to be lost to the earlier clearing.
TEST_F(DataBaseMergeBaseTest, EachComputersTextOfOneTransactionStays) {
    using Texts = std::function<void(TTransaction&)>;
    const struct {
        const char* name;
        Texts here;           // first
        Texts there;          // later
        const char* expected; // description | note | custom text 1
    } cases[] = {
        {"a note here, the description changed there", [](TTransaction& t) { t.comment = u"paid cash"; },
         [](TTransaction& t) { t.description = u"Fuel, diesel"; }, "Fuel, diesel|paid cash|"},
        {"a note here, a custom text there", [](TTransaction& t) { t.comment = u"paid cash"; },
         [](TTransaction& t) { t.customText1 = u"receipt 17"; }, "Fuel|paid cash|receipt 17"},
        {"the description changed on both", [](TTransaction& t) { t.description = u"Fuel, petrol"; },
         [](TTransaction& t) { t.description = u"Fuel, diesel"; }, "Fuel, diesel||"},
        {"a note written on both", [](TTransaction& t) { t.comment = u"paid cash"; },
         [](TTransaction& t) { t.comment = u"paid by card"; }, "Fuel|paid by card|"},
        {"the description cleared here, rewritten there", [](TTransaction& t) { t.description = u""; },
         [](TTransaction& t) { t.description = u"Fuel, diesel"; }, "Fuel, diesel||"},
        {"the description rewritten here, cleared there",
         [](TTransaction& t) { t.description = u"Fuel, diesel"; },
         [](TTransaction& t) { t.description = u""; }, "||"},
    };
    const auto seen = [this](TDataBase& base) {
        const auto t = Copy<TTransaction>(base, fuel, kTableTransactions);
        if (!t) return std::string("deleted");
        const auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
        return narrow(t->description.Str()) + "|" + narrow(t->comment.Str()) + "|" +
               narrow(t->customText1.Str());
    };
    for (const auto& c : cases) {
        for (const Way way : {Way::StickWithBase, Way::OneFile}) {
            SCOPED_TRACE(std::string(c.name) + ", " + WayName(way));
            const auto [place, stick, hereFile] = NextRound();
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));
            Later();
            ASSERT_NO_FATAL_FAILURE(StoreFuel(here, fuel, c.here));
            Later();
            ASSERT_NO_FATAL_FAILURE(StoreFuel(there, fuel, c.there));
            ASSERT_NO_FATAL_FAILURE(MeetBoth(way, stick, here, there));
            EXPECT_EQ(seen(here), c.expected);
            EXPECT_EQ(seen(there), c.expected);
        }
    }
}

// A budget and a loan changed on both computers: each computer's change of another field stays,
// and of one field changed on both the later one.
TEST_F(DataBaseMergeBaseTest, EachComputersChangeOfABudgetOrALoanStays) {
    uint64_t budget = 0, loan = 0;
    {
        TDataBase db;
        ASSERT_EQ(db.Open(file), DataBaseResult::Done);
        ASSERT_TRUE(db.SetCurrentUser(0));
        db.BeginUndoStep(kUndoAdd);
        auto food = std::make_unique<TBudget>();
        food->name = u"Car costs";
        food->amount = 100;
        food->interval = kBudgetIntervalMonth;
        food->category = car;
        budget = db.AddEntry(food, NewEntryId());
        auto credit = std::make_unique<TLoan>();
        credit->name = u"Car loan";
        credit->amount = 1000;
        credit->interestRate = 5;
        credit->category = car;
        credit->repaymentDate = ADate::FromYmd(2027, 0, 1);
        loan = db.AddEntry(credit, NewEntryId());
        ASSERT_NE(budget * loan, 0u);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
        start = ReadFileBytes(file);
        ASSERT_EQ(db.Close(true), DataBaseResult::Done);
    }
    using Edit = std::function<void(TDataBase&)>;
    const auto budgetEdit = [&](std::function<void(TBudget&)> change) -> Edit {
        return [=](TDataBase& db) { ASSERT_TRUE(StoreChanged<TBudget>(db, budget, kTableGeneral, change)); };
    };
    const auto loanEdit = [&](std::function<void(TLoan&)> change) -> Edit {
        return [=](TDataBase& db) { ASSERT_TRUE(StoreChanged<TLoan>(db, loan, kTableGeneral, change)); };
    };
    const struct {
        const char* name;
        Edit here;            // first
        Edit there;           // later
        const char* expected; // budget amount, interval, category | loan amount, rate, category, year
    } cases[] = {
        {"a budget's amount here, its category there", budgetEdit([](TBudget& b) { b.amount = 150; }),
         budgetEdit([&](TBudget& b) { b.category = home; }), "150 3 Home|1000 5 Car 2027"},
        {"a budget's period here, its amount there",
         budgetEdit([](TBudget& b) { b.interval = kBudgetIntervalYear; }),
         budgetEdit([](TBudget& b) { b.amount = 1200; }), "1200 5 Car|1000 5 Car 2027"},
        {"a budget's amount on both", budgetEdit([](TBudget& b) { b.amount = 150; }),
         budgetEdit([](TBudget& b) { b.amount = 200; }), "200 3 Car|1000 5 Car 2027"},
        {"a loan's terms here, its category there", loanEdit([](TLoan& l) {
             l.amount = 2000;
             l.interestRate = 4;
         }),
         loanEdit([&](TLoan& l) { l.category = home; }), "100 3 Car|2000 4 Home 2027"},
        {"a loan's repayment date here, its amount there",
         loanEdit([](TLoan& l) { l.repaymentDate = ADate::FromYmd(2028, 0, 1); }),
         loanEdit([](TLoan& l) { l.amount = 900; }), "100 3 Car|900 5 Car 2028"},
        {"a loan's interest here, its amount there: the later terms whole",
         loanEdit([](TLoan& l) { l.interestRate = 4; }), loanEdit([](TLoan& l) { l.amount = 900; }),
         "100 3 Car|900 5 Car 2027"},
    };
    const auto seen = [&](TDataBase& base) {
        const auto categoryName = [&](uint64_t id) {
            return std::string(id == car ? "Car" : id == home ? "Home" : "none");
        };
        const auto b = Copy<TBudget>(base, budget, kTableGeneral);
        const auto l = Copy<TLoan>(base, loan, kTableGeneral);
        if (!b || !l) return std::string("deleted");
        return std::to_string(static_cast<int>(b->amount)) + " " + std::to_string(b->interval) + " " +
               categoryName(b->category) + "|" + std::to_string(static_cast<int>(l->amount)) + " " +
               std::to_string(static_cast<int>(l->interestRate)) + " " + categoryName(l->category) + " " +
               std::to_string(l->repaymentDate.Year());
    };
    for (const auto& c : cases) {
        for (const Way way : {Way::StickWithBase, Way::OneFile}) {
            SCOPED_TRACE(std::string(c.name) + ", " + WayName(way));
            const auto [place, stick, hereFile] = NextRound();
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, here, there));
            Later();
            here.BeginUndoStep(kUndoEdit);
            ASSERT_NO_FATAL_FAILURE(c.here(here));
            Later();
            there.BeginUndoStep(kUndoEdit);
            ASSERT_NO_FATAL_FAILURE(c.there(there));
            ASSERT_NO_FATAL_FAILURE(MeetBoth(way, stick, here, there));
            EXPECT_EQ(seen(here), c.expected);
            EXPECT_EQ(seen(there), c.expected);
        }
    }
}

} // namespace merge_base
} // namespace tavix::testing
