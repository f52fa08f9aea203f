// The administrator's work on users: add, rename, password, and removal that keeps what the user
// owned.
#include "UserAccounts.h"
#include "DataBaseTestKit.h"
#include "Passwords.h"

namespace tavix::testing {
namespace {

// These tests drive the user account functions against a freshly created file, acting as whichever
// user currentUser names, where 0 stands for the administrator. Each test adds its users as the
// administrator and then assigns currentUser to show what an ordinary user is refused. Results are
// read back through User and NameOf, so the checks look at the stored entries and not only at
// return values. The removal test also saves and opens the file a second time, then undoes the
// removal in the first database.
class UserAccountsTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
    }

    const TUser* User(uint64_t id) const {
        const TBaseEntry* entry = db.FindEntry(id, kTableGeneral);
        // The type code is checked before the cast, because FindEntry hands back only the base
        // type. A missing id and an entry of another type both give null.
        return entry && entry->header.typeCode == kTypeUser ? static_cast<const TUser*>(entry) : nullptr;
    }
    // The id must belong to an existing user, since the pointer is used without a check.
    std::u16string NameOf(uint64_t id) const { return db.GetText(User(id)->nameTextId); }

    TDataBase db;
};

TEST_F(UserAccountsTest, AddRenameAndPasswordAreUndoableStepsOfTheAdministrator) {
    const uint64_t ann = AddUserAccount(db, u"Ann");
    ASSERT_NE(ann, 0u);
    EXPECT_EQ(db.GetUndoKind(), kUndoAdd);
    EXPECT_EQ(NameOf(ann), u"Ann");
    EXPECT_EQ(AddUserAccount(db, u""), 0u) << "a user needs a name";

    ASSERT_TRUE(SetUserPassword(db, ann, u"ann's"));
    EXPECT_TRUE(IsHashedPassword(db.GetText(User(ann)->passwordTextId)));
    EXPECT_TRUE(db.CheckPassword(ann, u"ann's"));
    ASSERT_TRUE(RenameUserAccount(db, ann, u"Anna"));
    EXPECT_EQ(NameOf(ann), u"Anna");
    EXPECT_TRUE(db.CheckPassword(ann, u"ann's")) << "renaming keeps the password";
    EXPECT_EQ(db.GetUndoKind(), kUndoEdit);
    EXPECT_FALSE(RenameUserAccount(db, ann, u""));
    EXPECT_FALSE(RenameUserAccount(db, 424242, u"Nobody"));

    // The undo takes back the rename to Anna, although two refused renames came after it: a
    // refused call leaves no undo step behind.
    db.Undo();
    EXPECT_EQ(NameOf(ann), u"Ann");
    ASSERT_TRUE(SetUserPassword(db, ann, u""));
    EXPECT_TRUE(db.CheckPassword(ann, u"anything")) << "an empty password removes it";

    // Bob has to be added before currentUser changes, because Ann may not add users.
    const uint64_t bob = AddUserAccount(db, u"Bob");
    db.currentUser = ann;
    EXPECT_TRUE(SetUserPassword(db, ann, u"mine")) << "a user sets his own password";
    EXPECT_TRUE(db.CheckPassword(ann, u"mine"));
    EXPECT_FALSE(SetUserPassword(db, bob, u"taken over"));
    EXPECT_EQ(AddUserAccount(db, u"Eve"), 0u) << "only the administrator manages users";
    EXPECT_FALSE(RenameUserAccount(db, ann, u"Queen"));
    EXPECT_FALSE(RemoveUserAccount(db, ann));
}

TEST_F(UserAccountsTest, ARefusedNameSaysWhy) {
    const uint64_t ann = AddUserAccount(db, u"Ann");
    ASSERT_NE(ann, 0u);
    struct Case {
        const char* name;
        uint64_t user;
        std::u16string wanted;
        UserNameRefusal refusal;
    };
    // User 0 asks about a name for a new user, while an existing id leaves that user out of the
    // comparison. That is why "aNN" is taken for a new user but "ANN" is fine for Ann herself.
    const Case cases[] = {
        {"a new name", 0, u"Bob", UserNameRefusal::None},
        {"no name", 0, u"", UserNameRefusal::Empty},
        {"another user's name in other letters", 0, u"aNN", UserNameRefusal::Taken},
        {"a user's own name in other letters", ann, u"ANN", UserNameRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckUserName(db, c.user, c.wanted), c.refusal);
    }
    EXPECT_EQ(AddUserAccount(db, u"ann"), 0u) << "the log-in could not tell the two apart";
    const uint64_t bob = AddUserAccount(db, u"Bob");
    EXPECT_FALSE(RenameUserAccount(db, bob, u"Ann"));
    // Carl is neither empty nor taken, so the refusal can only come from who is asking.
    db.currentUser = ann;
    EXPECT_EQ(CheckUserName(db, 0, u"Carl"), UserNameRefusal::NotAdministrator);
}

TEST_F(UserAccountsTest, RemovedUsersEntriesGoToTheAdministratorAndTheFileStillOpensForOthers) {
    const uint64_t ann = AddUserAccount(db, u"Ann");
    const uint64_t bob = AddUserAccount(db, u"Bob");
    ASSERT_TRUE(SetUserPassword(db, bob, u"bob's"));
    // Ann's own entries, one of them hidden from everybody else, and her place of an account.
    db.currentUser = ann;
    const uint64_t expense = AddExpense(db, u"Ann's lunch", 12);
    TTransaction hidden;
    hidden.sourceAccount = db.defaultAccount;
    hidden.amountOut = 3;
    hidden.description = u"Ann's secret";
    hidden.SetAccess(0, 1, 0);
    const uint64_t secret = db.AddTransaction(hidden);
    db.currentUser = 0;
    // The sort order belongs to Ann through its userId and not through ownership, so the count
    // below is 2 and not 3. Removal deletes it instead of handing it over.
    auto order = std::make_unique<TSortOrder>();
    order->userId = ann;
    order->itemId = db.defaultAccount;
    const uint64_t annsOrder = db.AddEntry(order, NewEntryId());
    EXPECT_EQ(CountOwnedEntries(db, ann), 2);
    const size_t entriesBefore = TotalEntries(db);

    ASSERT_TRUE(RemoveUserAccount(db, ann));
    EXPECT_EQ(User(ann), nullptr);
    EXPECT_EQ(db.FindEntry(annsOrder, kTableChildren), nullptr);
    for (const uint64_t id : {expense, secret}) {
        const TBaseEntry* kept = db.FindEntry(id, kTableTransactions);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->header.owner, 0u);
    }
    EXPECT_EQ(Description(db, secret), u"Ann's secret");
    EXPECT_EQ(db.GetUndoKind(), kUndoDelete);
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);

    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    std::vector<TUser> users;
    reopened.GetUsers(users, true);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].name, u"Bob");
    EXPECT_TRUE(reopened.CheckPassword(bob, u"bob's"));
    ASSERT_TRUE(reopened.SetCurrentUser(bob));
    // The secret keeps its hidden flag under its new owner, so handing it over does not reveal it
    // to Bob.
    EXPECT_TRUE(reopened.FindEntry(secret, kTableTransactions)->header.hidden);
    EXPECT_FALSE(reopened.IsHiddenForCurrentUser(reopened.FindEntry(expense, kTableTransactions)->header));
    EXPECT_FALSE(reopened.SetCurrentUser(ann)) << "the removed user logs in no more";

    // One undo brings back the user, the ownership and the sort order together, and it still works
    // after the save.
    db.Undo();
    EXPECT_NE(User(ann), nullptr);
    EXPECT_EQ(db.FindEntry(expense, kTableTransactions)->header.owner, ann);
    EXPECT_NE(db.FindEntry(annsOrder, kTableChildren), nullptr);
    EXPECT_EQ(TotalEntries(db), entriesBefore);
}

} // namespace
} // namespace tavix::testing
