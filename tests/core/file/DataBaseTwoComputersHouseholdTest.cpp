// A household's weeks with two computers: the administrator on one, the plain user on the other,
// both changing the same entries between meetings, three rounds back and forth, then saving and
// opening again. Each keeps what he changed of an entry the other changed otherwise, a delete
// stays a delete, nothing hidden from the user reaches him, and both end alike.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataBaseTestKit.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "TwoComputers.h"

namespace tavix::testing {
namespace {

class DataBaseTwoComputersHouseholdTest : public TwoComputersFromANewFileTest {
protected:
    template <typename Kind> static std::unique_ptr<Kind> Copy(TDataBase& db, uint64_t id, int table) {
        const auto* stored = dynamic_cast<const Kind*>(db.FindEntry(id, table));
        if (stored == nullptr) return nullptr;
        auto copy = std::make_unique<Kind>(*stored);
        copy->GetStrings(db);
        return copy;
    }

    // Every entry the administrator sees, with its texts, marks and owner.
    static std::map<uint64_t, std::string> Everything(TDataBase& db) {
        const uint64_t who = db.currentUser;
        db.currentUser = 0;
        std::map<uint64_t, std::string> seen;
        const auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
        const auto marks = [](const THeader& header) {
            return " owner " + std::to_string(header.owner) + (header.hidden != 0 ? " hidden" : "") +
                   (header.readOnly != 0 ? " read-only" : "");
        };
        std::vector<TBaseEntry*> listed;
        db.ListEntries(kTypeTransaction, kTableTransactions, listed);
        for (const TBaseEntry* entry : listed) {
            const auto t = Copy<TTransaction>(db, entry->header.id, kTableTransactions);
            seen[t->header.id] = std::to_string(t->amountIn) + "/" + std::to_string(t->amountOut) + " " +
                                 narrow(t->comment.Str()) + marks(t->header);
        }
        for (const int32_t typeCode : {kTypeAccount, kTypeCategory}) {
            listed.clear();
            db.ListEntries(typeCode, kTableGeneral, listed);
            for (const TBaseEntry* entry : listed) {
                const uint64_t id = entry->header.id;
                const std::u16string name = typeCode == kTypeAccount
                                                ? Copy<TAccount>(db, id, kTableGeneral)->name
                                                : Copy<TCategory>(db, id, kTableGeneral)->name;
                seen[id] = narrow(name) + marks(entry->header);
            }
        }
        db.currentUser = who;
        return seen;
    }
};

// Three rounds, each computer changing between meetings:
// 1. the administrator raises the amount of a booking both may change, renames the user's own
//    account and makes a category read-only; the user notes the booking, shows his account and
//    renames the category;
// 2. the user notes the booking again and books anew, and the administrator deletes the booking
//    later;
// 3. the user undoes the meeting that took in the delete, and they meet once more.
TEST_F(DataBaseTwoComputersHouseholdTest, ThreeRoundsBackAndForthKeepEachOnesWorkOnBoth) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    for (const Way way : {Way::StickWithBase, Way::OneFile}) {
        SCOPED_TRACE(WayName(way));
        const RoundFolder round = NextRound();
        TDataBase administrator, partner;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, partner, &base));

        // Round 1.
        Later();
        administrator.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TTransaction>(administrator, base.openTransaction, kTableTransactions,
                                               [](TTransaction& t) { t.amountIn = 111; }));
        ASSERT_TRUE(StoreChanged<TAccount>(administrator, base.hisAccount, kTableGeneral,
                                           [](TAccount& account) { account.name = u"Wallet"; }));
        ASSERT_TRUE(StoreChanged<TCategory>(administrator, base.openCategory, kTableGeneral,
                                            [](TCategory& category) { category.SetAccess(1, 0, 0); }));
        Later();
        partner.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(
            StoreChanged<TTransaction>(partner, base.openTransaction, kTableTransactions,
                                       [](TTransaction& t) { t.comment = u"receipt in the drawer"; }));
        ASSERT_TRUE(StoreChanged<TAccount>(partner, base.hisAccount, kTableGeneral, [&](TAccount& account) {
            account.SetAccess(account.header.readOnly, 0, base.plainUser);
        }));
        ASSERT_TRUE(StoreChanged<TCategory>(partner, base.openCategory, kTableGeneral,
                                            [](TCategory& category) { category.name = u"Food"; }));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, round.stick, administrator, partner));
        for (TDataBase* db : {&administrator, &partner}) {
            SCOPED_TRACE(db == &administrator ? "the administrator's" : "the partner's");
            const auto booking = Copy<TTransaction>(*db, base.openTransaction, kTableTransactions);
            ASSERT_NE(booking, nullptr);
            EXPECT_EQ(booking->amountIn, 111);
            EXPECT_TRUE(booking->comment == u"receipt in the drawer");
            const auto account = Copy<TAccount>(*db, base.hisAccount, kTableGeneral);
            ASSERT_NE(account, nullptr);
            EXPECT_TRUE(account->name == u"Wallet");
            EXPECT_EQ(account->header.hidden, 0);
            const auto category = Copy<TCategory>(*db, base.openCategory, kTableGeneral);
            ASSERT_NE(category, nullptr);
            EXPECT_TRUE(category->name == u"Food");
            EXPECT_NE(category->header.readOnly, 0);
        }
        EXPECT_EQ(Everything(administrator), Everything(partner));

        // Round 2.
        Later();
        partner.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TTransaction>(partner, base.openTransaction, kTableTransactions,
                                               [](TTransaction& t) { t.comment = u"paid back"; }));
        partner.BeginUndoStep(kUndoAdd);
        TTransaction lunch;
        lunch.sourceAccount = base.openAccount;
        lunch.amountOut = 12.5;
        lunch.date = ADate::FromYmd(2024, 1, 9);
        const uint64_t booked = partner.AddTransaction(lunch);
        ASSERT_NE(booked, 0u);
        Later();
        administrator.BeginUndoStep(kUndoDelete);
        ASSERT_TRUE(administrator.DeleteEntry(kTableTransactions, base.openTransaction, true));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, round.stick, administrator, partner));
        for (TDataBase* db : {&administrator, &partner}) {
            SCOPED_TRACE(db == &administrator ? "the administrator's" : "the partner's");
            EXPECT_EQ(db->FindEntry(base.openTransaction, kTableTransactions), nullptr) << "deleted";
            EXPECT_NE(db->FindEntry(booked, kTableTransactions), nullptr);
        }

        // Round 3: the undone meeting takes nothing back from the other copy.
        if (way != Way::OneFile) {
            ASSERT_EQ(partner.GetUndoKind(), kUndoImport);
            partner.Undo();
        }
        Later();
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, round.stick, administrator, partner));
        for (TDataBase* db : {&administrator, &partner}) {
            SCOPED_TRACE(db == &administrator ? "the administrator's" : "the partner's");
            EXPECT_EQ(db->FindEntry(base.openTransaction, kTableTransactions), nullptr) << "came back";
            EXPECT_NE(db->FindEntry(booked, kTableTransactions), nullptr);
        }
        EXPECT_EQ(Everything(administrator), Everything(partner));
        for (const uint64_t hidden : base.HiddenTransactions()) {
            const auto* t = dynamic_cast<const TTransaction*>(partner.FindEntry(hidden, kTableTransactions));
            ASSERT_NE(t, nullptr) << "kept all the same";
            EXPECT_TRUE(partner.IsHiddenForCurrentUser(t->header) || partner.IsEntryHidden(*t) ||
                        partner.IsAccountHidden(t->sourceAccount) ||
                        partner.IsAccountHidden(t->targetAccount))
                << hidden << " shown to him";
        }
        ASSERT_TRUE(partner.SetCurrentUser(0));
        for (TDataBase* db : {&administrator, &partner})
            ExpectBalancesAddUp(*db);
        ASSERT_TRUE(LogInPlainUser(partner, base));

        // Saved and opened again, both stand as they met.
        const std::map<uint64_t, std::string> met = Everything(administrator);
        ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
        ASSERT_EQ(partner.Save(true), DataBaseResult::Done);
        for (const fs::path& path :
             {round.hereFile, way == Way::OneFile ? round.hereFile : round.place / "There.lgd"}) {
            TDataBase reopened;
            ASSERT_EQ(reopened.Open(path), DataBaseResult::Done);
            ASSERT_TRUE(reopened.SetCurrentUser(0));
            EXPECT_EQ(Everything(reopened), met) << path;
        }
    }
}

// The administrator closes an entry to the user on one computer: hides a booking or an account,
// makes a category read-only. On the other the user, who could still change it, changes it later.
// Whichever computer meets first, and also where the stick holds no version both grew from, it
// stays closed to him on both with his change: by its later stamp, his version used to uncover it
// on both copies wherever no such version told whose the marks were.
TEST_F(DataBaseTwoComputersHouseholdTest, AnEntryClosedToTheUserStaysClosedWhateverHeChangedOfItLater) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    struct TCase {
        const char* name;
        std::function<void(TDataBase&)> close;
        std::function<void(TDataBase&)> change;
        std::function<bool(TDataBase&)> closed;
        std::function<bool(TDataBase&)> changed; // his change stands
    };
    const TCase cases[] = {
        {"a transaction hidden, its amount changed",
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TTransaction>(db, base.openTransaction, kTableTransactions,
                                                    [](TTransaction& t) { t.header.hidden = 1; }));
         },
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TTransaction>(db, base.openTransaction, kTableTransactions,
                                                    [](TTransaction& t) { t.amountIn += 500; }));
         },
         [&](TDataBase& db) {
             return db.FindEntry(base.openTransaction, kTableTransactions)->header.hidden != 0;
         },
         [&](TDataBase& db) {
             return Copy<TTransaction>(db, base.openTransaction, kTableTransactions)->amountIn ==
                    base.openAmount + 500;
         }},
        {"an account hidden, renamed",
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TAccount>(db, base.openAccount, kTableGeneral,
                                                [](TAccount& a) { a.header.hidden = 1; }));
         },
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TAccount>(db, base.openAccount, kTableGeneral,
                                                [](TAccount& a) { a.name = u"Giro"; }));
         },
         [&](TDataBase& db) { return db.FindEntry(base.openAccount, kTableGeneral)->header.hidden != 0; },
         [&](TDataBase& db) { return Copy<TAccount>(db, base.openAccount, kTableGeneral)->name == u"Giro"; }},
        {"a category made read-only, renamed",
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TCategory>(db, base.openCategory, kTableGeneral,
                                                 [](TCategory& c) { c.header.readOnly = 1; }));
         },
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TCategory>(db, base.openCategory, kTableGeneral,
                                                 [](TCategory& c) { c.name = u"Food"; }));
         },
         [&](TDataBase& db) { return db.FindEntry(base.openCategory, kTableGeneral)->header.readOnly != 0; },
         [&](TDataBase& db) {
             return Copy<TCategory>(db, base.openCategory, kTableGeneral)->name == u"Food";
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Way way : {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile}) {
            SCOPED_TRACE(WayName(way));
            for (const bool adminMeetsFirst : {true, false}) {
                SCOPED_TRACE(adminMeetsFirst ? "admin meets first" : "user meets first");
                const RoundFolder round = NextRound();
                TDataBase administrator, partner;
                ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, partner, &base));
                Later();
                administrator.BeginUndoStep(kUndoEdit);
                ASSERT_NO_FATAL_FAILURE(c.close(administrator));
                Later();
                partner.BeginUndoStep(kUndoEdit);
                ASSERT_NO_FATAL_FAILURE(c.change(partner));
                if (adminMeetsFirst) {
                    ASSERT_NO_FATAL_FAILURE(MeetBoth(way, round.stick, administrator, partner));
                } else if (way == Way::OneFile) {
                    ASSERT_NO_FATAL_FAILURE(SaveInTurnOnOneFile(partner, administrator));
                    ASSERT_EQ(partner.Save(true), DataBaseResult::Done);
                } else {
                    ASSERT_EQ(partner.MergeFile(round.stick, u"", false), DataBaseResult::Done);
                    ASSERT_EQ(administrator.MergeFile(round.stick, u"", false), DataBaseResult::Done);
                    ASSERT_EQ(partner.MergeFile(round.stick, u"", false), DataBaseResult::Done);
                }
                for (TDataBase* db : {&administrator, &partner}) {
                    SCOPED_TRACE(db == &administrator ? "the administrator's" : "the partner's");
                    EXPECT_TRUE(c.closed(*db));
                    EXPECT_TRUE(c.changed(*db));
                }
            }
        }
    }
}

} // namespace
} // namespace tavix::testing
