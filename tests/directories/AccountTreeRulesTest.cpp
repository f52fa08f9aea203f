// The rules behind the accounts manager without a window: the tree's order, numbering and group
// sums, and which moves and deletions the current user may make.

#include "AccountTreeRules.h"
#include "AccountTestSupport.h"
#include "DataBaseAccess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using accounts::AccountRow;

// Tests how flat lists of accounts and groups become tree rows, and who may move or delete what.
// The first two tests need no data base: Account and Group build bare entries, BuildAccountRows
// nests, sorts and numbers them, and Shape writes the rows as one string to compare. The
// AccountWrites tests work on stored entries: set up first, then judged as user 88 or 0, since the
// answer depends on Db().currentUser. After a refusal they also compare the undo step, so that a
// refused action leaves no step behind.
tavix::TAccount Account(std::uint64_t id, std::uint64_t group, std::uint32_t position, double balance = 0,
                        std::uint64_t currency = 1) {
    tavix::TAccount account;
    account.header.id = id;
    account.groupId = group;
    account.position = position;
    account.initialBalance = balance;
    account.currencyId = currency;
    return account;
}

// Groups and accounts share one numbering, so a group's position is weighed directly against that
// of a loose account.
tavix::TAccGroup Group(std::uint64_t id, std::uint32_t position, std::uint64_t currency = 1) {
    tavix::TAccGroup group;
    group.header.id = id;
    group.position = position;
    group.currencyId = currency;
    return group;
}

// Currency 2 is worth two of currency 1.
double TestRate(std::uint64_t from, std::uint64_t to) {
    // Made for currencies 1 and 2: 50 of currency 2 make 100 of currency 1, and 10 of currency 1
    // make 5 of currency 2.
    if (from == to) return 1;
    return from == 2 ? 2.0 : 0.5;
}

// "id:position" of every row in tree order, a group's accounts in brackets.
std::string Shape(const std::vector<AccountRow>& rows) {
    std::string text;
    for (const AccountRow& row : rows) {
        if (!text.empty()) text += ' ';
        text += std::to_string(row.id) + ':' + std::to_string(row.position);
        if (row.kind == accounts::kGroupRow) text += '[' + Shape(row.children) + ']';
    }
    return text;
}

TEST(AccountTreeRules, RowsAreSortedByPositionAndNumberedChildrenFirst) {
    struct Case {
        const char* what;
        std::vector<tavix::TAccount> accounts;
        std::vector<tavix::TAccGroup> groups;
        std::string shape;
    };
    // The positions given only decide the order among siblings; the result is numbered afresh from
    // 1, each group's accounts before the group itself. In the second case 11 and 12 get 1 and 2,
    // group 1 gets 3, the loose 31 gets 4, 21 gets 5 and group 2 gets 6. Position 0 means never
    // ordered and sorts first. Read as signed, 0x80000000 would be negative and come before 7.
    const Case cases[] = {
        {"two groups and a loose account keep their order",
         {Account(11, 1, 1), Account(12, 1, 2), Account(21, 2, 4), Account(31, 0, 6)},
         {Group(1, 3), Group(2, 5)},
         "1:3[11:1 12:2] 2:5[21:4] 31:6"},
        {"the loose account moved up between the groups",
         {Account(11, 1, 1), Account(12, 1, 2), Account(21, 2, 4), Account(31, 0, 5)},
         {Group(1, 3), Group(2, 6)},
         "1:3[11:1 12:2] 31:4 2:6[21:5]"},
        {"an account never ordered comes first among its siblings",
         {Account(11, 1, 1), Account(12, 1, 0), Account(31, 0, 0)},
         {Group(1, 3)},
         "31:1 1:4[12:2 11:3]"},
        {"an account of an unlisted group stands at the top level",
         {Account(11, 9, 2), Account(12, 1, 1)},
         {Group(1, 3)},
         "11:1 1:3[12:2]"},
        {"positions compare unsigned", {Account(11, 0, 0x80000000u), Account(12, 0, 7)}, {}, "12:1 11:2"},
        {"nothing at all", {}, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shape(accounts::BuildAccountRows(c.accounts, c.groups, TestRate)), c.shape) << c.what;
}

TEST(AccountTreeRules, GroupAmountIsTheSumOfItsAccountsAtTheRate) {
    // The groups differ in currency so that a rate used the wrong way round shows: 100 + 50 * 0.5
    // would give 125 instead of 200, and 10 * 2 would give 20 instead of 5.
    const std::vector<AccountRow> rows =
        accounts::BuildAccountRows({Account(11, 1, 1, 100, 1), Account(12, 1, 2, 50, 2),
                                    Account(21, 2, 3, 10, 1), Account(31, 0, 8, -7, 2)},
                                   {Group(1, 5, 1), Group(2, 6, 2), Group(3, 7, 2)}, TestRate);
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rows[0].children.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].amount, 200);            // 100 + 50 at 2
    EXPECT_DOUBLE_EQ(rows[0].children[1].amount, 50); // an account keeps its own balance
    EXPECT_DOUBLE_EQ(rows[1].amount, 5);              // 10 of currency 1 in currency 2
    EXPECT_DOUBLE_EQ(rows[2].amount, 0);              // a group without accounts
    EXPECT_DOUBLE_EQ(rows[3].amount, -7);
}

// Entries of owners 77 and 88, to be judged as user 88. A read-only mark holds against others than
// the owner, and a read-only group also closes the accounts in it: inLocked belongs to 88 and
// still may not be moved or deleted.
class AccountWrites : public AccountsTest {
protected:
    AccountWrites() {
        open = AddGroup(u"Open", euro, 77);
        locked = AddGroup(u"Locked", euro, 77, true);
        mine = AddAccountIn(u"Mine", 0, 0, 0, 88);
        inLocked = AddAccountIn(u"In locked", locked, 0, 0, 88);
        othersLocked = AddAccountIn(u"Others", 0, 0, 0, 77, true);
        loose = AddAccountIn(u"Loose", 0, 0, 0, 88);
        // Logging in comes last, so that user 88's limits do not apply while the entries are made.
        LogIn(88);
    }

public:
    // Public because the case table below takes pointers to these members: a test class derived
    // from this one may not form &AccountWrites::mine from a protected member.
    std::uint64_t open = 0;
    std::uint64_t locked = 0;
    std::uint64_t mine = 0;
    std::uint64_t inLocked = 0;
    std::uint64_t othersLocked = 0;
    std::uint64_t loose = 0;
};

TEST_F(AccountWrites, MovesIntoAndOutOfGroupsUnlessReadOnlyForTheUser) {
    struct Case {
        const char* what;
        std::uint64_t AccountWrites::*account;
        std::uint64_t AccountWrites::*group; // null member: out of any group
        bool moved;
    };
    // The cases run in this order on the same data: after the first, mine stands in open, so the
    // second is refused from there and the fifth finds nothing to do.
    const Case cases[] = {
        {"own account into an open group", &AccountWrites::mine, &AccountWrites::open, true},
        {"own account into another's read-only group", &AccountWrites::mine, &AccountWrites::locked, false},
        {"out of another's read-only group", &AccountWrites::inLocked, nullptr, false},
        {"another's read-only account", &AccountWrites::othersLocked, &AccountWrites::open, false},
        // A drop where the account already stands changes nothing: no new stamp, no undo step.
        {"onto the group the first case moved it into", &AccountWrites::mine, &AccountWrites::open, false},
        {"out of any group when in none", &AccountWrites::loose, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::uint64_t account = this->*c.account;
        // A null member pointer stands for group id 0, which is how an account in no group is
        // stored.
        const std::uint64_t group = c.group != nullptr ? this->*c.group : 0;
        const tavix::TAccount before = StoredEntry<tavix::TAccount>(account);
        const std::uint32_t step = Db().CurrentUndoStep();
        EXPECT_EQ(accounts::MoveAccountToGroup(Db(), account, group), c.moved) << c.what;
        const tavix::TAccount after = StoredEntry<tavix::TAccount>(account);
        EXPECT_EQ(after.groupId, c.moved ? group : before.groupId) << c.what;
        EXPECT_EQ(after.name, before.name) << c.what;
        if (!c.moved) {
            EXPECT_EQ(after.header.stamp, before.header.stamp) << c.what;
            EXPECT_EQ(Db().CurrentUndoStep(), step) << c.what;
        }
    }
    EXPECT_FALSE(accounts::MoveAccountToGroup(Db(), open, 0)) << "a group is not an account";
    EXPECT_FALSE(accounts::MoveAccountToGroup(Db(), 123456789, 0));
}

TEST_F(AccountWrites, RefusedDeletionOpensNoStepAndChangesNothing) {
    const std::int32_t undoBefore = Db().GetUndoKind();
    const std::uint32_t step = Db().CurrentUndoStep();
    // inLocked is refused for its group's mark, othersLocked for its own. DeleteAccountRow is
    // called after a refusal as well, since it has to make the check itself.
    for (std::uint64_t refused : {inLocked, othersLocked}) {
        EXPECT_FALSE(accounts::MayDeleteAccount(Db(), refused));
        EXPECT_FALSE(accounts::DeleteAccountRow(Db(), accounts::kAccountRow, refused));
        EXPECT_NE(Db().FindEntry(refused, tavix::kTableGeneral), nullptr);
    }
    EXPECT_FALSE(accounts::DeleteAccountRow(Db(), accounts::kGroupRow, locked));
    EXPECT_NE(Db().FindEntry(locked, tavix::kTableGeneral), nullptr);
    EXPECT_EQ(Db().CurrentUndoStep(), step);
    EXPECT_EQ(Db().GetUndoKind(), undoBefore);

    EXPECT_TRUE(accounts::DeleteAccountRow(Db(), accounts::kAccountRow, mine));
    EXPECT_EQ(Db().FindEntry(mine, tavix::kTableGeneral), nullptr);
    EXPECT_EQ(Db().GetUndoKind(), 4);
}

TEST_F(AccountWrites, DeletedGroupLeavesItsAccountsAndUndoBringsItBack) {
    LogIn(0);
    const std::uint64_t a = AddAccountIn(u"a", open);
    const std::uint64_t b = AddAccountIn(u"b", open);
    ASSERT_TRUE(accounts::DeleteAccountRow(Db(), accounts::kGroupRow, open));
    EXPECT_EQ(Db().FindEntry(open, tavix::kTableGeneral), nullptr);
    const auto rowsNow = [&] {
        std::vector<tavix::TAccount> list;
        Db().QueryAccounts(list, 1, false, tavix::ADate::Today());
        return accounts::BuildAccountRows(list, accounts::ListAccountGroups(Db()), TestRate);
    };
    for (const AccountRow& row : rowsNow())
        EXPECT_TRUE(row.kind == accounts::kAccountRow || row.id != open);
    EXPECT_EQ(StoredEntry<tavix::TAccount>(a).groupId, 0u); // no account names a group that is gone

    // One step brings back both the group and its accounts' links, so the deletion and the release
    // of the accounts share a single undo step.
    UndoStep(Db());
    EXPECT_EQ(StoredEntry<tavix::TAccount>(a).groupId, open);
    const std::vector<AccountRow> rows = rowsNow();
    const auto group =
        std::find_if(rows.begin(), rows.end(), [&](const AccountRow& row) { return row.id == open; });
    ASSERT_NE(group, rows.end());
    ASSERT_EQ(group->children.size(), 2u);
    // The sum of the ids holds in either order, as neither account was given a position.
    EXPECT_EQ(group->children[0].id + group->children[1].id, a + b);
    EXPECT_EQ(group->name, u"Open");
}

// A deleted group lets go of its accounts, so it goes only when the user may change every one of
// them; what is hidden from him is weighed too, and keeps its group.
TEST_F(AccountWrites, AGroupGoesOnlyWhenHeMayChangeEveryAccountInIt) {
    struct Case {
        const char* what;
        std::uint64_t owner;
        std::uint8_t readOnly, hidden;
        bool deleted;
    };
    // The marks do not bind the owner: 88 may delete with his own account marked both ways, while
    // one mark on another's is enough to refuse.
    const Case cases[] = {
        {"another's open account", 77, 0, 0, true},
        {"his own account, marked both ways", 88, 1, 1, true},
        {"another's read-only account", 77, 1, 0, false},
        {"another's hidden account", 77, 0, 1, false},
        {"the administrator's hidden account", 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round sets up as user 0 and is judged as user 88. The marks are put on by storing a
        // changed copy, and the undo step is read only after that.
        LogIn(0);
        const std::uint64_t group = AddGroup(u"Shared", euro, 77);
        const std::uint64_t account = AddAccountIn(u"In it", group);
        auto marked = std::make_unique<tavix::TAccount>(StoredEntry<tavix::TAccount>(account));
        marked->SetAccess(c.readOnly, c.hidden, c.owner);
        ASSERT_TRUE(Db().StoreEntry(marked));
        LogIn(88);
        const std::uint32_t step = Db().CurrentUndoStep();
        EXPECT_EQ(accounts::MayDeleteGroup(Db(), group), c.deleted);
        EXPECT_EQ(accounts::DeleteAccountRow(Db(), accounts::kGroupRow, group), c.deleted);
        EXPECT_EQ(Db().FindEntry(group, tavix::kTableGeneral) == nullptr, c.deleted);
        // A deleted group takes its account out with it; a refused one leaves it in place.
        EXPECT_EQ(StoredEntry<tavix::TAccount>(account).groupId, c.deleted ? 0u : group);
        EXPECT_EQ(Db().currentUser, 88u) << "the check logs no one else in";
        if (!c.deleted) {
            EXPECT_EQ(Db().CurrentUndoStep(), step);
        }
    }
}

TEST_F(AccountWrites, GroupsHiddenByAnotherOwnerAreNotListed) {
    LogIn(0);
    auto hidden = std::make_unique<tavix::TAccGroup>();
    hidden->name = std::u16string(u"Secret"); // see cmake/PrecompiledHeaders.cmake
    hidden->SetAccess(0, 1, 77);
    EXPECT_NE(Db().AddEntry(hidden, tavix::NewEntryId()), 0u);
    // User 0's order: the hidden group has no position, counts as 0 and comes first. For user 88
    // these positions do not hold, and the two groups he may see come in the order they were made.
    Db().SetSortOrder(locked, 1, true);
    Db().SetSortOrder(open, 2, true);
    std::vector<std::u16string> names;
    for (const tavix::TAccGroup& group : accounts::ListAccountGroups(Db()))
        names.push_back(group.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Secret", u"Locked", u"Open"}));
    LogIn(88);
    names.clear();
    for (const tavix::TAccGroup& group : accounts::ListAccountGroups(Db()))
        names.push_back(group.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Open", u"Locked"}));
}

} // namespace
