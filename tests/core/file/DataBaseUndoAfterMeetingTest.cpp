// The plain user's Undo after his copy met the administrator's: what the administrator closed to
// him meanwhile (a category made read-only, an account hidden or made read-only) stays as it
// stands, though his own earlier step touched it; what stays open to him is still undone.
#include <functional>
#include <string>

#include "DataBaseTestKit.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "TwoComputers.h"

namespace tavix::testing {
namespace {

// Each round opens two databases, lets Bob make one step and then the administrator close
// something, brings the two together, and undoes all Bob can. The verdict rests on comparing the
// text from Seen before the meeting with the text after the undoing, so a property missing from
// that text goes unchecked.
class DataBaseUndoAfterMeetingTest : public TwoComputersFromANewFileTest {
protected:
    // The transaction as the administrator sees it: amount, description and account.
    static std::string Seen(TDataBase& db, uint64_t id) {
        // The cast yields null both for an absent entry and for one of another type, so either
        // reads as "gone". A deleted transaction thus still has a comparable text.
        const auto* stored = dynamic_cast<const TTransaction*>(db.FindEntry(id, kTableTransactions));
        if (stored == nullptr) return "gone";
        // The stored entry is const, so its strings are fetched into a copy, and the description
        // is read only after that.
        auto t = std::make_unique<TTransaction>(*stored);
        t->GetStrings(db);
        // Each UTF-16 unit is narrowed to one char below, which suits plain ASCII such as "Rent"
        // or "Refund".
        const std::u16string& text = t->description.Str();
        return std::to_string(t->amountIn) + " " + std::string(text.begin(), text.end()) + " in " +
               std::to_string(t->targetAccount);
    }
};

TEST_F(DataBaseUndoAfterMeetingTest, UndoLeavesWhatTheAdministratorClosedMeanwhile) {
    const TPlainUserBase base = StartWithPlainUser();
    // A fatal assertion leaves only the function it stands in, so the test has to stop here itself
    // before using the ids in base.
    ASSERT_FALSE(HasFailure());
    const auto closeCategory = [&](TDataBase& db) {
        db.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TCategory>(db, base.openCategory, kTableGeneral,
                                            [](TCategory& category) { category.SetAccess(1, 0, 0); }));
    };
    const auto closeAccount = [&](uint8_t readOnly, uint8_t hidden) {
        // The returned function outlives this call, so the two flags are captured by value; base
        // lives until the test ends and can be held by reference.
        return [&base, readOnly, hidden](TDataBase& db) {
            db.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(StoreChanged<TAccount>(db, base.openAccount, kTableGeneral, [&](TAccount& account) {
                account.SetAccess(readOnly, hidden, 0);
            }));
        };
    };
    // Each of Bob's steps gives the id of the transaction it touched.
    const auto describe = [&](TDataBase& db, uint64_t& id) {
        id = base.openTransaction;
        db.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(
            StoreChanged<TTransaction>(db, base.openTransaction, kTableTransactions,
                                       [](TTransaction& t) { t.description = std::u16string(u"Rent"); }));
    };
    const auto book = [&](TDataBase& db, uint64_t& id) {
        db.BeginUndoStep(kUndoAdd);
        TTransaction his;
        his.targetAccount = base.openAccount;
        his.category = base.openCategory;
        his.amountIn = 3;
        his.description = std::u16string(u"Refund");
        // The id exists only once the entry is added, so this step reports a new one where the
        // other two report base.openTransaction.
        id = db.AddTransaction(his);
        ASSERT_NE(id, 0u);
    };
    const auto remove = [&](TDataBase& db, uint64_t& id) {
        id = base.openTransaction;
        db.BeginUndoStep(kUndoDelete);
        ASSERT_TRUE(DeleteTransactionEntry(db, base.openTransaction));
    };
    const struct {
        const char* name;
        std::function<void(TDataBase&)> administrator;
        std::function<void(TDataBase&, uint64_t&)> bob; // before the administrator's change reaches him
        // When false, the text must still be what Bob's step left: "Rent" stays, the booking
        // stays, the deleted entry stays "gone".
        bool undone;                                    // whether Bob's Undo still takes his step back
    } cases[] = {
        {"an entry described, its category made read-only", closeCategory, describe, false},
        {"an entry described, its account made read-only", closeAccount(1, 0), describe, false},
        {"an entry booked, its account hidden", closeAccount(0, 1), book, false},
        {"an entry booked, its category made read-only", closeCategory, book, false},
        {"an entry deleted, its account made read-only", closeAccount(1, 0), remove, false},
        {"an entry described, another account made read-only",
         [&](TDataBase& db) {
             // The counter-case: the account closed here is not the one the other cases close, and
             // Bob's undo must work. Without it, an Undo that did nothing would pass every case.
             db.BeginUndoStep(kUndoEdit);
             ASSERT_TRUE(StoreChanged<TAccount>(db, base.hisAccount, kTableGeneral,
                                                [](TAccount& account) { account.SetAccess(1, 0, 0); }));
         },
         describe, true},
    };
    const Way ways[] = {Way::StickWithBase, Way::OneFile};
    int round = 0;
    for (const auto& c : cases) {
        for (const Way way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + WayName(way));
            // Six cases in two ways give folders 0 to 11, so no round meets another's files.
            const fs::path place = folder / std::to_string(round++);
            TDataBase administrator, bob;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, place, administrator, bob, &base));
            uint64_t touched = 0;
            Later();
            ASSERT_NO_FATAL_FAILURE(c.bob(bob, touched));
            // Taken after Bob's step but before the meeting, this is the text both later
            // comparisons use.
            const std::string his = Seen(bob, touched);
            Later();
            ASSERT_NO_FATAL_FAILURE(c.administrator(administrator));
            if (way == Way::OneFile) {
                // The administrator goes first in both ways, so that his change is already there
                // when Bob saves or merges.
                ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
                ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
            } else {
                const fs::path stick = place / "Stick.lgd";
                ASSERT_EQ(administrator.MergeFile(stick, u"", false), DataBaseResult::Done);
                ASSERT_EQ(bob.MergeFile(stick, bob.GetPassword(), false), DataBaseResult::Done);
            }
            // The meeting alone must leave Bob's step standing, or the check after the undoing
            // would prove nothing. The loop's limit of ten keeps a step that never goes away from
            // hanging the test.
            ASSERT_EQ(Seen(bob, touched), his);
            // Every step he has, his own and the merge's.
            for (int steps = 0; bob.GetUndoKind() != 0 && steps < 10; ++steps)
                bob.Undo();
            // Equal text means the step survived, so equality is expected exactly when undone is
            // false. For an undone step only a difference is required, not a particular earlier
            // text.
            EXPECT_EQ(Seen(bob, touched) == his, !c.undone) << Seen(bob, touched);
        }
    }
}

} // namespace
} // namespace tavix::testing
