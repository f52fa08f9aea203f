// A household with two computers: the administrator on one, the plain user on the other, both
// changing the same entries between meetings. Nothing the administrator closed to the user reaches
// him again through a change he made on his computer.
#include <functional>
#include <memory>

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
};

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
        {"his booking taken from him and hidden, opened by him to everyone",
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TTransaction>(db, base.hisTransaction, kTableTransactions,
                                                    [](TTransaction& t) { t.SetAccess(0, 1, 0); }));
         },
         [&](TDataBase& db) {
             ASSERT_TRUE(StoreChanged<TTransaction>(db, base.hisTransaction, kTableTransactions,
                                                    [&](TTransaction& t) {
                                                        t.SetAccess(0, 0, base.plainUser);
                                                        t.amountIn += 500;
                                                    }));
         },
         [&](TDataBase& db) {
             const THeader& header = db.FindEntry(base.hisTransaction, kTableTransactions)->header;
             return header.owner == 0 && header.hidden != 0;
         },
         [&](TDataBase& db) {
             return Copy<TTransaction>(db, base.hisTransaction, kTableTransactions)->amountIn ==
                    base.hisAmount + 500;
         }},
    };
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForEachWayAndFlag(ways, {true, false}, [&](Way way, bool adminMeetsFirst, const RoundFolder& round) {
            SCOPED_TRACE(adminMeetsFirst ? "admin meets first" : "user meets first");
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
        });
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace tavix::testing
