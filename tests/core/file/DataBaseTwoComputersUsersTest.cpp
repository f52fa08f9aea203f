// Two computers kept in step by the people of one household: what a user chose for himself on one
// computer, and what the administrator decided there of the users and of what they own, stand on
// both once they meet, whoever works on the other one.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "DataBaseTestKit.h"
#include "Passwords.h"
#include "PlainUserBase.h"
#include "StoredCopies.h"
#include "TwoComputers.h"
#include "User.h"
#include "UserAccounts.h"

namespace tavix::testing {
namespace {

class DataBaseTwoComputersUsersTest : public TwoComputersFromANewFileTest {
protected:
    static uint64_t StoredDefaultCurrency(TDataBase& db, uint64_t userId) {
        if (userId == 0) return db.dataBaseHeader.defaultCurrencyId;
        const auto* user = dynamic_cast<const TUser*>(db.FindEntry(userId, kTableGeneral));
        return user == nullptr ? 0 : user->defaultCurrencyId;
    }

    // The users the log-in offers under the name, ignoring case.
    static std::vector<uint64_t> UsersNamed(TDataBase& db, const std::u16string& name) {
        const uint64_t who = db.currentUser;
        db.currentUser = 0;
        std::vector<TUser> users;
        db.GetUsers(users, false);
        db.currentUser = who;
        std::vector<uint64_t> named;
        for (const TUser& user : users)
            if (SameUserName(user.name, name)) named.push_back(user.header.id);
        return named;
    }

    // The user's password as stored, with his texts; empty for none or no such user.
    static std::u16string StoredPassword(TDataBase& db, uint64_t userId) {
        const auto* stored = dynamic_cast<const TUser*>(db.FindEntry(userId, kTableGeneral));
        if (stored == nullptr) return {};
        TUser user(*stored);
        user.GetStrings(db);
        return user.password;
    }

    // What leaves the users of a data base unsound: the user logged in or an entry's owner that no
    // user is, or two users the log-in offers under one name. Empty when sound.
    static std::vector<std::string> UsersUnsound(TDataBase& db) {
        const uint64_t who = db.currentUser;
        db.currentUser = 0;
        std::vector<TUser> users;
        db.GetUsers(users, false);
        std::vector<std::string> faults;
        const auto isUser = [&users](uint64_t id) {
            return id == 0 || std::any_of(users.begin(), users.end(),
                                          [id](const TUser& user) { return user.header.id == id; });
        };
        if (!isUser(who)) faults.push_back("the user logged in is none");
        for (size_t a = 0; a < users.size(); ++a)
            for (size_t b = a + 1; b < users.size(); ++b)
                if (SameUserName(users[a].name, users[b].name)) faults.push_back("two users of one name");
        const std::pair<int32_t, int> kinds[] = {{kTypeAccount, kTableGeneral},
                                                 {kTypeCategory, kTableGeneral},
                                                 {kTypeTransaction, kTableTransactions},
                                                 {kTypeScheduledTransaction, kTableGeneral},
                                                 {kTypeEvent, kTableEvents},
                                                 {kTypeSortOrder, kTableChildren}};
        for (const auto& [type, table] : kinds) {
            std::vector<TBaseEntry*> entries;
            db.ListEntries(type, table, entries);
            for (const TBaseEntry* entry : entries)
                if (!isUser(entry->header.owner))
                    faults.push_back("entry " + std::to_string(entry->header.id) + " of nobody");
        }
        db.currentUser = who;
        return faults;
    }

    // A cleared income of 1 that only its owner, the user logged in, sees.
    static uint64_t BookPrivately(TDataBase& db, const TPlainUserBase& base) {
        db.BeginUndoStep(kUndoAdd);
        TTransaction t;
        t.targetAccount = base.openAccount;
        t.amountIn = 1;
        t.date = ADate::FromYmd(2024, 0, 9);
        t.SetAccess(0, 1, 0);
        return db.AddTransaction(t);
    }

    // The administrator sets up Carol on the desktop and later, as "carol", on the laptop, where she
    // logs in and books privately: her id on the desktop, the later one on the laptop, her booking.
    struct TCarolOnBoth {
        uint64_t desktopId = 0;
        uint64_t laptopId = 0;
        uint64_t booking = 0;
    };
    TCarolOnBoth CarolOnBoth(TDataBase& desktop, TDataBase& laptop, const TPlainUserBase& base) {
        TCarolOnBoth carol;
        Later();
        carol.desktopId = AddUserAccount(desktop, u"Carol");
        EXPECT_NE(carol.desktopId, 0u);
        Later();
        carol.laptopId = AddUserAccount(laptop, u"carol");
        EXPECT_GT(carol.laptopId, carol.desktopId);
        EXPECT_TRUE(laptop.SetCurrentUser(carol.laptopId));
        carol.booking = BookPrivately(laptop, base);
        EXPECT_NE(carol.booking, 0u);
        return carol;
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

// The administrator sets up Carol on the desktop and again, as "carol", on the laptop, where she
// logs in and books privately before and after the copies met, whichever computer met first. Once
// they have met again, the log-in offers one Carol, who owns and sees everything she booked on
// either computer, and on the laptop she goes on as that Carol. Before, both stood, each seeing
// only her own bookings.
TEST_F(DataBaseTwoComputersUsersTest, AUserAddedOnBothComputersUnderOneNameStandsOnce) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    ForEachWayAndFlag(ways, {true, false}, [&](Way way, bool laptopFirst, const RoundFolder& round) {
        SCOPED_TRACE(laptopFirst ? "the laptop meets first" : "the desktop meets first");
        TDataBase desktop, laptop;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, desktop, laptop));
        const TCarolOnBoth made = CarolOnBoth(desktop, laptop, base);
        ASSERT_FALSE(HasFailure());
        const uint64_t carol = made.desktopId;
        const uint64_t first = made.booking;
        // One computer meets what the other did, then the other; the laptop books again before
        // they meet again.
        TDataBase& before = laptopFirst ? laptop : desktop;
        TDataBase& after = laptopFirst ? desktop : laptop;
        ASSERT_EQ(Meet(way, round.place, before), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, after), DataBaseResult::Done);
        Later();
        const uint64_t second = BookPrivately(laptop, base);
        ASSERT_NE(second, 0u);
        ASSERT_EQ(Meet(way, round.place, laptop), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, desktop), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, laptop), DataBaseResult::Done);

        EXPECT_EQ(laptop.currentUser, carol) << "she goes on as the Carol that stays";
        for (TDataBase* program : {&desktop, &laptop}) {
            SCOPED_TRACE(program == &desktop ? "desktop" : "laptop");
            EXPECT_EQ(UsersNamed(*program, u"Carol"), std::vector<uint64_t>{carol});
            ASSERT_TRUE(program->SetCurrentUser(carol));
            for (const uint64_t booked : {first, second}) {
                const TBaseEntry* t = program->FindEntry(booked, kTableTransactions);
                ASSERT_NE(t, nullptr) << booked;
                EXPECT_EQ(t->header.owner, carol);
                EXPECT_FALSE(program->IsHiddenForCurrentUser(t->header));
            }
            ASSERT_TRUE(LogInPlainUser(*program, base));
            for (const uint64_t booked : {first, second})
                EXPECT_TRUE(
                    program->IsHiddenForCurrentUser(program->FindEntry(booked, kTableTransactions)->header))
                    << "still hers alone";
        }
    });
}

// The administrator takes the plain user's own booking from him and hides it on one computer; on
// the other the user, who still owns it there, opens it to everyone and changes its amount later.
// Once they meet the booking is the administrator's and hidden from the user, with his amount: the
// marks the user set on an entry that was his no longer give it back to him.
TEST_F(DataBaseTwoComputersUsersTest, ABookingTakenFromTheUserStaysTakenWhatMarksHeSetLater) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::OneFile};
    for (const Way way : ways) {
        SCOPED_TRACE(WayName(way));
        const RoundFolder round = NextRound();
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, bob, &base));
        Later();
        administrator.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(StoreChanged<TTransaction>(administrator, base.hisTransaction, kTableTransactions,
                                               [](TTransaction& t) { t.SetAccess(0, 1, 0); }));
        Later();
        bob.BeginUndoStep(kUndoEdit);
        ASSERT_TRUE(
            StoreChanged<TTransaction>(bob, base.hisTransaction, kTableTransactions, [&](TTransaction& t) {
                t.SetAccess(0, 0, base.plainUser);
                t.amountIn += 5;
            }));
        ASSERT_EQ(Meet(way, round.place, administrator), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, bob), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, administrator), DataBaseResult::Done);
        for (TDataBase* program : {&administrator, &bob}) {
            SCOPED_TRACE(program == &administrator ? "the administrator's" : "the user's");
            const auto* t = dynamic_cast<const TTransaction*>(
                program->FindEntry(base.hisTransaction, kTableTransactions));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->header.owner, 0u);
            EXPECT_EQ(t->header.hidden, 1);
            EXPECT_EQ(t->amountIn, base.hisAmount + 5);
        }
        EXPECT_TRUE(
            bob.IsHiddenForCurrentUser(bob.FindEntry(base.hisTransaction, kTableTransactions)->header));
    }
}

// The administrator removes the plain user on one computer; on the other the user, still there,
// sets himself a new password later. Once they meet he is removed on both and logs in nowhere: a
// change he made of himself on his copy no longer brings back the user the administrator removed.
TEST_F(DataBaseTwoComputersUsersTest, AUserRemovedOnOneComputerStaysRemovedWhateverHeChangedOfHimself) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    ForEachWayAndFlag(ways, {true, false}, [&](Way way, bool userMeetsFirst, const RoundFolder& round) {
        SCOPED_TRACE(userMeetsFirst ? "the user's computer meets first" : "the administrator's meets first");
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, bob, &base));
        Later();
        ASSERT_TRUE(RemoveUserAccount(administrator, base.plainUser));
        Later();
        ASSERT_TRUE(SetUserPassword(bob, base.plainUser, u"new door"));
        TDataBase& first = userMeetsFirst ? bob : administrator;
        TDataBase& second = userMeetsFirst ? administrator : bob;
        ASSERT_EQ(Meet(way, round.place, first), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, second), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, first), DataBaseResult::Done);
        for (TDataBase* program : {&administrator, &bob}) {
            SCOPED_TRACE(program == &administrator ? "the administrator's" : "the user's");
            EXPECT_TRUE(UsersNamed(*program, u"Bob").empty());
            EXPECT_FALSE(program->SetCurrentUser(base.plainUser));
            ASSERT_TRUE(program->SetCurrentUser(0));
            // What he owned is the administrator's, none of it lost.
            const TBaseEntry* his = program->FindEntry(base.hisTransaction, kTableTransactions);
            ASSERT_NE(his, nullptr);
            EXPECT_EQ(his->header.owner, 0u);
        }
    });
}

// The administrator removes the plain user on one computer while the user works on the other and
// books privately there. Once the user's program meets the removal it knows him gone, so that his
// log-in ends rather than letting him go on as nobody. What he booked stays, the administrator's
// now, and nothing brings him back, neither his program's saves nor the next meeting; only the
// undo of the merge that removed him gives him back his user.
TEST_F(DataBaseTwoComputersUsersTest, AUserRemovedOnTheOtherComputerIsGoneForHisProgramWithHisWorkKept) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    for (const Way way : ways) {
        SCOPED_TRACE(WayName(way));
        const RoundFolder round = NextRound();
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, bob, &base));
        Later();
        const uint64_t booked = BookPrivately(bob, base);
        ASSERT_NE(booked, 0u);
        bob.SetSortOrder(base.openAccount, 3, true);
        ASSERT_TRUE(RemoveUserAccount(administrator, base.plainUser));
        ASSERT_EQ(Meet(way, round.place, administrator), DataBaseResult::Done);
        EXPECT_FALSE(bob.LoggedInUserGone()) << "not yet met";
        EXPECT_FALSE(administrator.LoggedInUserGone());

        ASSERT_EQ(Meet(way, round.place, bob), DataBaseResult::Done);
        EXPECT_TRUE(bob.LoggedInUserGone());
        const TBaseEntry* his = bob.FindEntry(booked, kTableTransactions);
        ASSERT_NE(his, nullptr);
        EXPECT_EQ(his->header.owner, 0u);
        ASSERT_EQ(bob.Save(true), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, administrator), DataBaseResult::Done);
        EXPECT_TRUE(bob.LoggedInUserGone()) << "his save brought him back";
        EXPECT_TRUE(UsersNamed(administrator, u"Bob").empty());
        ASSERT_NE(administrator.FindEntry(booked, kTableTransactions), nullptr);
        EXPECT_FALSE(administrator.LoggedInUserGone());
        // His place in the tree goes with him, as his removal takes his other places.
        for (TDataBase* program : {&administrator, &bob}) {
            const uint64_t who = program->currentUser;
            program->currentUser = 0;
            std::vector<TBaseEntry*> orders;
            program->ListEntries(kTypeSortOrder, kTableChildren, orders);
            program->currentUser = who;
            for (const TBaseEntry* order : orders)
                EXPECT_NE(static_cast<const TSortOrder&>(*order).userId, base.plainUser);
        }

        if (way != Way::OneFile) {
            // What another program saved into the one file is no step to undo.
            bob.Undo();
            EXPECT_FALSE(bob.LoggedInUserGone());
        }
    }
}

// The administrator makes another currency the data base's default on one computer; on the other
// the plain user confirms the program's settings later, with the first day of the week as it was or
// another one. Once they meet both copies keep the administrator's currency and the user's day:
// the confirmation used to carry the old currency over the new one, the two being kept together.
TEST_F(DataBaseTwoComputersUsersTest, SettingsConfirmedOnOneComputerKeepTheDefaultCurrencyChosenOnTheOther) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const uint64_t chosen = BuiltInCurrencyId(1);
    const Way ways[] = {Way::StickWithBase, Way::OneFile};
    ForEachWayAndFlag(ways, {false, true}, [&](Way way, bool dayChanged, const RoundFolder& round) {
        SCOPED_TRACE(dayChanged ? "another first day" : "the same first day");
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, bob, &base));
        const uint8_t day =
            static_cast<uint8_t>((bob.dataBaseHeader.firstDayOfWeek + (dayChanged ? 3 : 0)) % 7);
        Later();
        administrator.defaultCurrency = chosen;
        ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, administrator), DataBaseResult::Done);
        Later();
        bob.SetFirstDayOfWeek(day); // as the settings dialog does when confirmed
        ASSERT_EQ(Meet(way, round.place, bob), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, administrator), DataBaseResult::Done);
        for (TDataBase* program : {&administrator, &bob}) {
            SCOPED_TRACE(program == &administrator ? "the administrator's" : "the user's");
            EXPECT_EQ(program->dataBaseHeader.defaultCurrencyId, chosen);
            EXPECT_EQ(program->dataBaseHeader.firstDayOfWeek, day);
        }
        EXPECT_EQ(administrator.defaultCurrency, chosen);
    });
}

// The plain user has a password on both computers. The administrator removes it on one while the
// user sets himself a new one on the other, the one or the other later. Once they meet, the later
// change stands on both: the removal used to win whenever it was the only one that changed the
// user's entry, leaving his new password behind and his account open to anyone.
TEST_F(DataBaseTwoComputersUsersTest, APasswordRemovedOnOneComputerAndSetOnTheOtherKeepsTheLaterChange) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    ForEachWayAndFlag(ways, {true, false}, [&](Way way, bool userLater, const RoundFolder& round) {
        SCOPED_TRACE(userLater ? "the user sets his later" : "the administrator removes it later");
        TDataBase administrator, bob;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, bob, &base));
        Later();
        ASSERT_TRUE(SetUserPassword(bob, base.plainUser, u"old door"));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, round.stick, administrator, bob));
        ASSERT_TRUE(VerifyPassword(StoredPassword(administrator, base.plainUser), u"old door"));

        const auto removeIt = [&] {
            Later();
            ASSERT_TRUE(SetUserPassword(administrator, base.plainUser, u""));
        };
        const auto setHis = [&] {
            Later();
            ASSERT_TRUE(SetUserPassword(bob, base.plainUser, u"new door"));
        };
        ASSERT_NO_FATAL_FAILURE(InOrder(userLater, removeIt, setHis));
        ASSERT_NO_FATAL_FAILURE(MeetBoth(way, round.stick, administrator, bob));
        for (TDataBase* program : {&administrator, &bob}) {
            SCOPED_TRACE(program == &administrator ? "the administrator's" : "the user's");
            const std::u16string stored = StoredPassword(*program, base.plainUser);
            if (userLater) {
                EXPECT_TRUE(VerifyPassword(stored, u"new door"));
                EXPECT_FALSE(VerifyPassword(stored, u""));
            } else {
                EXPECT_TRUE(stored.empty()) << "the account stands open as the administrator left it";
            }
        }
    });
}

// Carol, set up on both computers under one name, books privately on the laptop; the copies meet and
// she stands once. Then the merge that joined her is undone on either computer, and done again;
// after each the data base stays sound (no entry, nor the user logged in, left to a user who is
// gone; one Carol), her bookings stay hers, and the data base saves and opens again as it stands.
TEST_F(DataBaseTwoComputersUsersTest, UndoAndRedoOfAMergeThatJoinedAUserLeaveTheUsersSound) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    // What another program saved into the one file is no step to undo.
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase};
    ForEachWayAndFlag(ways, {true, false}, [&](Way way, bool onLaptop, const RoundFolder& round) {
        SCOPED_TRACE(onLaptop ? "undone on the laptop" : "undone on the desktop");
        TDataBase desktop, laptop;
        ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, desktop, laptop));
        const uint64_t hers = CarolOnBoth(desktop, laptop, base).booking;
        ASSERT_FALSE(HasFailure());
        // The desktop hands Carol over, the laptop takes her and hands the join back.
        ASSERT_EQ(Meet(way, round.place, desktop), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, laptop), DataBaseResult::Done);
        ASSERT_EQ(Meet(way, round.place, desktop), DataBaseResult::Done);
        TDataBase& program = onLaptop ? laptop : desktop;
        ASSERT_EQ(program.GetUndoKind(), kUndoImport);
        for (const bool redo : {false, true}) {
            SCOPED_TRACE(redo ? "done again" : "undone");
            if (redo)
                program.Redo();
            else
                program.Undo();
            EXPECT_EQ(UsersUnsound(program), std::vector<std::string>{});
            const TBaseEntry* booked = program.FindEntry(hers, kTableTransactions);
            if (booked != nullptr) {
                EXPECT_NE(booked->header.owner, 0u) << "still a user's own";
            }
        }
        const uint64_t who = program.currentUser;
        ASSERT_EQ(program.Save(true), DataBaseResult::Done);
        TDataBase reader;
        ASSERT_EQ(reader.Open(onLaptop ? round.place / "There.lgd" : round.hereFile), DataBaseResult::Done);
        ASSERT_TRUE(reader.SetCurrentUser(0));
        EXPECT_EQ(UsersUnsound(reader), std::vector<std::string>{});
        EXPECT_TRUE(reader.SetCurrentUser(who));
    });
}

// The administrator sets a new password on one computer. The plain user's copy, which holds the
// old one, is asked for the new password before it may take in the other copy, even where the
// version both grew from shows that only the administrator changed it: the old password must not
// open what the new one now guards. Once given, the new password reaches his copy.
TEST_F(DataBaseTwoComputersUsersTest, APasswordChangedOnOneComputerIsAskedForOnTheOther) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    {
        TDataBase first;
        ASSERT_EQ(first.Open(file), DataBaseResult::Done);
        ASSERT_TRUE(first.SetCurrentUser(0));
        ASSERT_TRUE(first.SetPassword(u"old key"));
        ASSERT_EQ(first.Save(true), DataBaseResult::Done);
        start = ReadFileBytes(file);
    }
    const RoundFolder round = NextRound();
    TDataBase administrator, bob;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::StickWithBase, round.place, administrator, bob, &base));
    Later();
    ASSERT_TRUE(administrator.SetPassword(u"new key"));
    ASSERT_EQ(administrator.MergeFile(round.stick, u"old key", false), DataBaseResult::Done);
    EXPECT_EQ(bob.MergeFile(round.stick, bob.GetPassword(), false), DataBaseResult::WrongPassword);
    EXPECT_EQ(bob.MergeFile(round.stick, u"old key", false), DataBaseResult::WrongPassword);
    ASSERT_EQ(bob.MergeFile(round.stick, u"new key", false), DataBaseResult::Done);
    EXPECT_TRUE(bob.CheckPassword(0, u"new key"));
    EXPECT_FALSE(bob.CheckPassword(0, u"old key"));
}

// Both copies set a password of their own since they last met: neither copy's stored password
// opens the other, and the sync asks for the other's, which opens it.
TEST_F(DataBaseTwoComputersUsersTest, PasswordsChangedOnBothComputersStillAskForTheOthers) {
    StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const RoundFolder round = NextRound();
    TDataBase here, there;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(Way::StickWithBase, round.place, here, there));
    Later();
    ASSERT_TRUE(here.SetPassword(u"here key"));
    ASSERT_EQ(here.MergeFile(round.stick, here.GetPassword(), false), DataBaseResult::Done);
    Later();
    ASSERT_TRUE(there.SetPassword(u"there key"));
    EXPECT_EQ(there.MergeFile(round.stick, there.GetPassword(), false), DataBaseResult::WrongPassword);
    EXPECT_EQ(there.MergeFile(round.stick, u"here key", false), DataBaseResult::Done);
    EXPECT_TRUE(there.CheckPassword(0, u"there key")) << "its own is the later";
}

} // namespace
} // namespace tavix::testing

namespace tavix::testing {
namespace {

// On one computer the administrator sets the day's rate of a pair and closes it to the user; on
// the other the user, who met no rate of the pair there, sets one of the same day later. Where
// they meet, the administrator's rate stays in force for everyone: the user's, later, took its
// place and the closed rate was deleted on both copies. A rate the administrator left open gives
// way to the user's later one as any rate set later does.
TEST_F(DataBaseTwoComputersUsersTest, ARateClosedToTheUserStaysAgainstOneHeSetLaterOnTheOtherComputer) {
    const TPlainUserBase base = StartWithPlainUser();
    ASSERT_FALSE(HasFailure());
    const uint64_t euro = 100001, pound = 100002;
    const struct {
        const char* name;
        uint8_t readOnly;
        uint8_t hidden;
        double inForce; // the rate of the pair on both computers afterwards
    } cases[] = {
        {"hidden", 0, 1, 0.5},
        {"read-only", 1, 0, 0.5},
        {"open to him", 0, 0, 0.9},
    };
    const Way ways[] = {Way::StickWithBase, Way::StickWithoutBase, Way::OneFile};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForEachWayAndFlag(ways, {true}, [&](Way way, bool, const RoundFolder& round) {
            TDataBase administrator, bob;
            ASSERT_NO_FATAL_FAILURE(OpenBoth(way, round.place, administrator, bob, &base));
            Later();
            administrator.BeginUndoStep(kUndoAdd);
            auto rate = std::make_unique<TExRate>();
            rate->firstCurrencyId = euro;
            rate->secondCurrencyId = pound;
            rate->rate = 0.5;
            rate->date = ADate::Today();
            rate->SetAccess(c.readOnly, c.hidden, 0);
            const uint64_t closed = administrator.AddEntry(rate, NewEntryId());
            ASSERT_NE(closed, 0u);
            Later();
            bob.BeginUndoStep(kUndoEdit);
            ASSERT_TRUE(bob.SetExRate(euro, pound, 0.9));
            ASSERT_NO_FATAL_FAILURE(MeetAndSaveBoth(way, round.place, administrator, bob));
            ASSERT_TRUE(bob.SetCurrentUser(0));
            for (TDataBase* program : {&administrator, &bob}) {
                SCOPED_TRACE(program == &administrator ? "the administrator's" : "the user's");
                program->RebuildExRateCache();
                EXPECT_DOUBLE_EQ(static_cast<double>(program->GetExRate(euro, pound)), c.inForce);
                if (c.inForce == 0.5) {
                    EXPECT_NE(program->FindEntry(closed, kTableExRates), nullptr) << "kept on both";
                }
            }
            EXPECT_EQ(WrittenRecords(administrator), WrittenRecords(bob));
        });
    }
}

} // namespace
} // namespace tavix::testing
