// Two computers kept in step by the people of one household: what a user chose for himself on one
// computer stands on both once they meet, whoever works on the other one.
#include <string>

#include "DataBaseTestKit.h"
#include "PlainUserBase.h"
#include "TwoComputers.h"
#include "User.h"

namespace tavix::testing {
namespace {

class DataBaseTwoComputersUsersTest : public TwoComputersFromANewFileTest {
protected:
    static uint64_t StoredDefaultCurrency(TDataBase& db, uint64_t userId) {
        if (userId == 0) return db.dataBaseHeader.defaultCurrencyId;
        const auto* user = dynamic_cast<const TUser*>(db.FindEntry(userId, kTableGeneral));
        return user == nullptr ? 0 : user->defaultCurrencyId;
    }
};

// One person works on both computers and makes another currency the default on one of them. The
// other computer takes it at the next meeting and shows its totals in it; its next save, with
// nothing changed there, used to write its old choice back over the new one on both copies.
TEST_F(DataBaseTwoComputersUsersTest, ADefaultCurrencyChosenOnOneComputerStaysAfterTheOthersNextSave) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const uint64_t chosen = BuiltInCurrencyId(1);
    ASSERT_NE(chosen, base.currency);
    const struct {
        const char* name;
        uint64_t user;
    } people[] = {{"the administrator", 0}, {"the plain user", base.plainUser}};
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    for (const auto& person : people) {
        SCOPED_TRACE(person.name);
        for (const Way way : ways) {
            SCOPED_TRACE(WayName(way));
            const RoundFolder round = NextRound();
            TDataBase here, there;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, here, there));
            for (TDataBase* program : {&here, &there})
                ASSERT_TRUE(program->SetCurrentUser(person.user));
            ASSERT_NE(there.defaultCurrency, chosen);

            Later();
            here.defaultCurrency = chosen; // as the currencies window makes it the default
            ASSERT_EQ(here.Save(true), DataBaseResult::Done);
            ASSERT_EQ(Meet(way, round.place, here), DataBaseResult::Done);
            Later();
            ASSERT_EQ(Meet(way, round.place, there), DataBaseResult::Done);
            EXPECT_EQ(there.defaultCurrency, chosen) << "the totals follow the choice";
            // The other computer saves again, with nothing changed by its user, and they meet.
            Later();
            ASSERT_EQ(there.Save(true), DataBaseResult::Done);
            ASSERT_EQ(Meet(way, round.place, there), DataBaseResult::Done);
            ASSERT_EQ(Meet(way, round.place, here), DataBaseResult::Done);
            for (TDataBase* program : {&here, &there}) {
                EXPECT_EQ(StoredDefaultCurrency(*program, person.user), chosen);
                EXPECT_EQ(program->defaultCurrency, chosen);
            }
            TDataBase reader;
            ASSERT_EQ(reader.Open(way == Way::OneFile ? round.hereFile : round.place / "There.lgd"),
                      DataBaseResult::Done);
            EXPECT_EQ(StoredDefaultCurrency(reader, person.user), chosen);
        }
    }
}

} // namespace
} // namespace tavix::testing
