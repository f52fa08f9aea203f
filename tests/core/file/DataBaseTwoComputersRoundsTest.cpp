// A household's week with two computers: the administrator on one, the plain user on the other,
// each changing what the other changes too, meeting through a stick three times, saving and closing
// after each meeting and opening again. After every round both files hold the same entries, each
// change stands, the balances add up, nothing hidden from the user is shown to him, and both
// programs read their files back as they left them.
#include <functional>
#include <map>
#include <string>

#include "DataBaseTestKit.h"
#include "MergeBase.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "TwoComputers.h"

namespace tavix::testing {
namespace {

class DataBaseTwoComputersRoundsTest : public TwoComputersFromANewFileTest {
protected:
    // Every entry of the file by id, as the administrator reads it: its kind, body and marks; and
    // its balances add up.
    static std::map<uint64_t, std::string> EntriesOf(const fs::path& path, const std::u16string& password) {
        TDataBase db;
        EXPECT_EQ(db.Open(path), DataBaseResult::Done);
        EXPECT_TRUE(db.CheckPassword(0, password));
        EXPECT_TRUE(db.SetCurrentUser(0));
        ExpectBalancesAddUp(db);
        return EntriesOfKinds(db, {kTypeAccount, kTypeAccGroup, kTypeCategory, kTypeTransaction, kTypeSplit,
                                   kTypeUser, kTypeBudget, kTypeLoan});
    }

    static TTransaction TransactionIn(TDataBase& db, uint64_t id) {
        const auto* stored = dynamic_cast<const TTransaction*>(db.FindEntry(id, kTableTransactions));
        if (stored == nullptr) return {};
        TTransaction copy = *stored;
        copy.GetStrings(db);
        return copy;
    }

    static std::u16string CategoryName(TDataBase& db, uint64_t id) {
        const auto* stored = dynamic_cast<const TCategory*>(db.FindEntry(id, kTableGeneral));
        if (stored == nullptr) return u"<missing>";
        TCategory copy = *stored;
        copy.GetStrings(db);
        return copy.name;
    }

    static uint64_t Book(TDataBase& db, uint64_t account, double amount) {
        db.BeginUndoStep(kUndoAdd);
        TTransaction t;
        t.sourceAccount = account;
        t.amountOut = amount;
        t.date = ADate::FromYmd(2024, 0, 8);
        return db.AddTransaction(t);
    }
};

struct TRound {
    const char* name;
    std::function<void(TDataBase& administrator)> administrator;
    std::function<void(TDataBase& partner)> partner;
    std::function<void(TDataBase& either)> check; // on both programs, as the user each works as
};

TEST_F(DataBaseTwoComputersRoundsTest, ThreeRoundsWithSavesAndReopeningKeepEveryonesWork) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const fs::path place = folder / "Week";
    TDataBase administrator, partner;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::StickWithBase, place, administrator, partner, &base));
    const fs::path stick = place / "Stick.lgd";
    std::u16string password;
    uint64_t booked = 0;
    const TRound rounds[] = {
        {"one transaction's amount changed there, its note here",
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoEdit);
             ASSERT_TRUE(StoreChanged<TTransaction>(db, base.openTransaction, kTableTransactions,
                                                    [](TTransaction& t) { t.amountIn += 100; }));
         },
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoEdit);
             ASSERT_TRUE(StoreChanged<TTransaction>(
                 db, base.openTransaction, kTableTransactions,
                 [](TTransaction& t) { t.comment = u"Quittung in der Schublade"; }));
         },
         [&](TDataBase& db) {
             const TTransaction t = TransactionIn(db, base.openTransaction);
             EXPECT_EQ(t.amountIn, base.openAmount + 100);
             EXPECT_EQ(t.comment, u"Quittung in der Schublade");
         }},
        {"a category made read-only there and renamed here, a booking of his",
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoEdit);
             ASSERT_TRUE(StoreChanged<TCategory>(db, base.openCategory, kTableGeneral,
                                                 [](TCategory& c) { c.header.readOnly = 1; }));
         },
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoEdit);
             ASSERT_TRUE(StoreChanged<TCategory>(db, base.openCategory, kTableGeneral,
                                                 [](TCategory& c) { c.name = u"Lebensmittel"; }));
             booked = Book(db, base.openAccount, 12.5);
             ASSERT_NE(booked, 0u);
         },
         [&](TDataBase& db) {
             EXPECT_NE(db.FindEntry(base.openCategory, kTableGeneral)->header.readOnly, 0);
             EXPECT_EQ(CategoryName(db, base.openCategory), u"Lebensmittel");
             EXPECT_EQ(TransactionIn(db, booked).amountOut, 12.5);
         }},
        {"the administrator's password set there, his booking deleted here",
         [&](TDataBase& db) {
             ASSERT_TRUE(db.SetPassword(u"Geheim"));
             password = u"Geheim";
         },
         [&](TDataBase& db) {
             db.BeginUndoStep(kUndoDelete);
             ASSERT_TRUE(db.DeleteEntry(kTableTransactions, booked, true));
         },
         [&](TDataBase& db) {
             EXPECT_EQ(db.FindEntry(booked, kTableTransactions), nullptr);
             EXPECT_TRUE(db.CheckPassword(0, u"Geheim"));
             EXPECT_FALSE(db.CheckPassword(0, u""));
         }},
    };
    const auto reopen = [&](TDataBase& program, bool asPartner) {
        const fs::path path = program.FileName();
        ASSERT_EQ(program.Close(false), DataBaseResult::Done);
        ASSERT_EQ(program.Open(path), DataBaseResult::Done);
        if (asPartner) {
            ASSERT_TRUE(LogInPlainUser(program, base));
        } else {
            ASSERT_TRUE(program.SetCurrentUser(0));
        }
    };
    for (const TRound& round : rounds) {
        SCOPED_TRACE(round.name);
        Later();
        ASSERT_NO_FATAL_FAILURE(round.administrator(administrator));
        Later();
        ASSERT_NO_FATAL_FAILURE(round.partner(partner));
        ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
        ASSERT_EQ(partner.Save(true), DataBaseResult::Done);
        // He hands his work over, the administrator takes it, he takes the outcome; a copy under
        // another password asks him for it first.
        ASSERT_EQ(partner.MergeFile(stick, partner.GetPassword(), false), DataBaseResult::Done);
        ASSERT_EQ(administrator.MergeFile(stick, administrator.GetPassword(), false), DataBaseResult::Done);
        DataBaseResult met = partner.MergeFile(stick, partner.GetPassword(), false);
        if (met == DataBaseResult::WrongPassword) met = partner.MergeFile(stick, password, false);
        ASSERT_EQ(met, DataBaseResult::Done);
        ASSERT_NO_FATAL_FAILURE(reopen(administrator, false));
        ASSERT_NO_FATAL_FAILURE(reopen(partner, true));

        EXPECT_EQ(EntriesOf(administrator.FileName(), password), EntriesOf(partner.FileName(), password));
        for (TDataBase* db : {&administrator, &partner}) {
            SCOPED_TRACE(db == &administrator ? "the administrator's" : "the partner's");
            round.check(*db);
        }
        for (const uint64_t hidden : base.HiddenTransactions()) {
            const auto* t = dynamic_cast<const TTransaction*>(partner.FindEntry(hidden, kTableTransactions));
            ASSERT_NE(t, nullptr);
            const bool closed = partner.IsHiddenForCurrentUser(t->header) || partner.IsEntryHidden(*t) ||
                                partner.IsAccountHidden(t->sourceAccount) ||
                                partner.IsAccountHidden(t->targetAccount);
            EXPECT_TRUE(closed) << "shown to him: " << hidden;
        }
        // Nothing changed since the reopening: the next save leaves both files as they are.
        for (TDataBase* db : {&administrator, &partner}) {
            const Bytes before = ReadFileBytes(db->FileName());
            ASSERT_EQ(db->Save(true), DataBaseResult::Done);
            EXPECT_EQ(ReadFileBytes(db->FileName()), before);
        }
    }
}

} // namespace
} // namespace tavix::testing
