// Access rules that follow category ancestors, account groups and an entry's four references.
#include "DomainFixture.h"

#include <algorithm>
#include <functional>

namespace tavix::testing {
namespace {

// Adds to the fixture's entries the ones whose owner and flags differ along the chain. Ann is the
// user under test in most cases, Bob is the other owner, and user 0 is the administrator, whom no
// flag restricts.
class DomainAccessTest : public DomainFixture {
protected:
    void SetUp() override {
        DomainFixture::SetUp();
        // A read-only category of Bob's with one of Ann's (herself read-only) below it.
        bobsReadOnly = AddCategory(kRootPayees, u"Bob's payee", bob, 0, 1);
        // AddCategory takes owner, hidden, read-only, the reverse of SetAccess, which takes
        // read-only, hidden, owner. Ann owns this one, so only the parent can bind her.
        annsBelow = AddCategory(bobsReadOnly, u"Ann's payee", ann, 0, 1);
        // Flagged by the administrator: restricted for every other user.
        adminHidden = AddCategory(kRootProjects, u"Admin's project", 0, 1, 1);
        bobsOwnGroupless = AddAccount(u"Bob's wallet", eur, 0);
        // Changes a copy and stores it again under the same id, rather than writing to the stored
        // entry.
        auto account =
            std::make_unique<TAccount>(static_cast<const TAccount&>(*db.FindEntry(bobsOwnGroupless, 0)));
        account->SetAccess(1, 1, bob);
        // The lookup of the group must fail quietly and leave the account's own flags in force.
        account->groupId = 99999; // a group that no longer exists
        EXPECT_TRUE(db.StoreEntry(account));
    }

    uint64_t bobsReadOnly = 0, annsBelow = 0, adminHidden = 0, bobsOwnGroupless = 0;
};

TEST_F(DomainAccessTest, CategoriesInheritFromEveryAncestor) {
    struct Case {
        const char* name;
        uint64_t user;
        uint64_t category;
        bool readOnly;
        bool hidden;
    };
    // Ann owns this category herself, yet it must be hidden from her, because an ancestor further
    // up belongs to someone else.
    const uint64_t deep = AddCategory(secretChild, u"Deeper", ann);
    const Case cases[] = {
        {"administrator sees through every flag", 0, secretChild, false, false},
        {"administrator, flagged entry itself", 0, bobsReadOnly, false, false},
        {"hidden parent of another owner", ann, secretChild, false, true},
        {"hidden three levels up", ann, deep, false, true},
        {"the owner is not restricted by his own flags", bob, secret, false, false},
        {"own read-only child below another's read-only parent", ann, annsBelow, true, false},
        {"Ann's own read-only flag binds Bob", bob, annsBelow, true, false},
        {"flagged by the administrator, restricted for all", bob, adminHidden, true, true},
        {"a free category", ann, fruit, false, false},
        {"id 0", ann, 0, false, false},
        {"an id that names nothing", ann, 4242, false, false},
        {"an account id is no category", ann, cash, false, false},
    };
    // The answers depend on who is logged in, so each case logs its user in before asking.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn(c.user);
        EXPECT_EQ(db.IsCategoryReadOnly(c.category), c.readOnly);
        EXPECT_EQ(db.IsCategoryHidden(c.category), c.hidden);
        // The check that takes an entry must agree with the one that takes an id. It is skipped
        // for 0 and 4242, which name nothing, and for `cash`, an account in the same table that
        // must not be cast to a category.
        const TBaseEntry* entry = db.FindEntry(c.category, kTableGeneral);
        if (entry && entry->header.typeCode == kTypeCategory) {
            EXPECT_EQ(db.IsCategoryEntryHidden(static_cast<const TCategory&>(*entry)), c.hidden);
        }
    }
}

TEST_F(DomainAccessTest, AnUnstoredCategoryIsJudgedByItsOwnFlagsAndItsParents) {
    LogIn(ann);
    // The draft is never stored, so the check cannot look it up by id and has to start from the
    // parentId it carries. Its own flags stay unset, which leaves the parent to decide.
    TCategory draft;
    draft.parentId = secret;
    EXPECT_TRUE(db.IsCategoryEntryHidden(draft));
    draft.parentId = food;
    EXPECT_FALSE(db.IsCategoryEntryHidden(draft));
}

TEST_F(DomainAccessTest, AccountsInheritFromTheirGroupOnly) {
    struct Case {
        const char* name;
        uint64_t user;
        uint64_t account;
        bool readOnly;
        bool hidden;
    };
    // The same read-only group binds Ann but neither Bob, its owner, nor the administrator. Ids
    // that are no account are expected to be unrestricted, not an error.
    const Case cases[] = {
        {"an account in a read-only group of another", ann, card, true, false},
        {"the group's owner", bob, card, false, false},
        {"administrator", 0, card, false, false},
        {"no group", ann, cash, false, false},
        {"own flags, the group gone", ann, bobsOwnGroupless, true, true},
        {"not an account", ann, food, false, false},
        {"id 0", ann, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn(c.user);
        EXPECT_EQ(db.IsAccountReadOnly(c.account), c.readOnly);
        EXPECT_EQ(db.IsAccountHidden(c.account), c.hidden);
    }
}

TEST_F(DomainAccessTest, AnEditedAccountIsJudgedWithTheGroupPicked) {
    LogIn(ann);
    // A copy by value: the group picked below is never stored. The check must therefore read
    // groupId from the entry passed in, not from the stored account with the same id.
    TAccount edited = static_cast<const TAccount&>(*db.FindEntry(cash, kTableGeneral));
    EXPECT_FALSE(db.IsAccountGroupReadOnly(edited));
    edited.groupId = bobsGroup;
    EXPECT_TRUE(db.IsAccountGroupReadOnly(edited));
    EXPECT_FALSE(db.IsAccountGroupHidden(edited));
}

TEST_F(DomainAccessTest, EntriesFollowTheirFourReferencesNotTheirOwnFlags) {
    struct Case {
        const char* name;
        // Names the reference a case fills, so that one loop can cover all four kinds.
        uint64_t TTaggedEntry::*slot;
        uint64_t reference;
        bool readOnly;
        bool hidden;
    };
    const Case cases[] = {
        {"free references", &TTaggedEntry::category, fruit, false, false},
        {"hidden category", &TTaggedEntry::category, secretChild, false, true},
        {"read-only payee", &TTaggedEntry::payee, annsBelow, true, false},
        {"restricted project", &TTaggedEntry::project, adminHidden, true, true},
        {"family member 0", &TTaggedEntry::familyMember, 0, false, false},
    };
    LogIn(ann);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTransaction transaction = Expense(0, cash, 1);
        // The flags are Bob's and set in every case, so the case with free references, expected
        // open to Ann, fails if they are counted.
        transaction.SetAccess(1, 1, bob); // its own flags do not count here
        // The member access binds tighter than the pointer-to-member operator, so this reads as
        // transaction.*(c.slot). The other references stay as Expense left them.
        transaction.*c.slot = c.reference;
        EXPECT_EQ(db.IsEntryReadOnly(transaction), c.readOnly);
        EXPECT_EQ(db.IsEntryHidden(transaction), c.hidden);
    }
}

// A loop of parents (two copies merged with crossed moves) must end the walks.
TEST_F(DomainAccessTest, ALoopOfParentsEndsTheWalk) {
    const uint64_t a = AddCategory(kRootExpense, u"A");
    const uint64_t b = AddCategory(a, u"B");
    // B needs the id of A, so the loop can only be closed by storing A a second time. From then on
    // a walk goes A, B, A and reaches neither a root nor 0.
    auto looped = std::make_unique<TCategory>(StoredCategory(a));
    looped->parentId = b;
    EXPECT_TRUE(db.StoreEntry(looped));
    LogIn(ann);
    EXPECT_FALSE(db.IsCategoryReadOnly(a));
    EXPECT_FALSE(db.IsCategoryHidden(b));
    // A was created below this root but can no longer reach it, so it is not within it and has no
    // ancestor below it, which gives 0.
    EXPECT_FALSE(db.IsCategoryWithin(kRootExpense, a));
    EXPECT_EQ(db.GetAncestorBelow(a, kRootExpense), 0u);
}

TEST_F(DomainAccessTest, ASplitMayChangeOnlyWithEveryPart) {
    // Each split has a free part and one part that the case makes hard to change.
    const auto addSplit = [&](const std::function<void(TTransaction&)>& second) {
        TSplit split;
        split.date = ADate{20000};
        TTransaction free = Movement(0, cash, 0, 5);
        // The amounts 5 and 6 differ so that the second part can be found again after storing.
        TTransaction other = Movement(0, cash, 0, 6);
        split.parts = {free, other};
        EXPECT_TRUE(db.AddSplit(split));
        // The split gave its parts its own access; the second part is changed afterwards.
        std::vector<TBaseEntry*> listed;
        db.ListEntries(kTypeTransaction, kTableTransactions, listed);
        uint64_t splitId = 0, partId = 0;
        for (const TBaseEntry* entry : listed) {
            const auto& t = static_cast<const TTransaction&>(*entry);
            // AddSplit reports only success, so the new split is taken to be the one with the
            // highest id. This relies on later splits getting higher ids.
            if (t.splitId > splitId) splitId = t.splitId;
        }
        for (const TBaseEntry* entry : listed) {
            const auto& t = static_cast<const TTransaction&>(*entry);
            // Every split made here has a part of 6, so the amount alone would not do; the split
            // id has to match as well.
            if (t.splitId == splitId && t.amountOut == 6) partId = t.header.id;
        }
        auto part = std::make_unique<TTransaction>(
            static_cast<const TTransaction&>(*db.FindEntry(partId, kTableTransactions)));
        // Loads the texts into the copy before it is stored again, as an editor would.
        part->GetStrings(db);
        second(*part);
        EXPECT_TRUE(db.StoreEntry(part));
        return splitId;
    };
    // The control case: its part is stored again unchanged, so a refusal in the other cases comes
    // from the change and not from the storing.
    const uint64_t plain = addSplit([](TTransaction&) {});
    const uint64_t hiddenPart = addSplit([&](TTransaction& t) { t.SetAccess(0, 1, bob); });
    const uint64_t readOnlyPart = addSplit([&](TTransaction& t) { t.SetAccess(1, 0, bob); });
    const uint64_t lockedAccount = addSplit([&](TTransaction& t) { t.sourceAccount = bobsOwnGroupless; });
    const uint64_t lockedPayee = addSplit([&](TTransaction& t) { t.payee = bobsReadOnly; });
    const uint64_t hiddenCategory = addSplit([&](TTransaction& t) { t.category = secretChild; });
    const struct {
        const char* name;
        uint64_t split;
        bool forAnn;
    } cases[] = {
        {"every part free", plain, true},
        {"a part hidden from the user", hiddenPart, false},
        {"a read-only part of another owner", readOnlyPart, false},
        {"a part on a restricted account", lockedAccount, false},
        {"a part with a read-only payee", lockedPayee, false},
        {"a part filed under a category hidden through its parent", hiddenCategory, false},
        {"no split at all", cash, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn(ann);
        EXPECT_EQ(db.MayChangeSplit(c.split), c.forAnn);
        LogIn(0);
        // The administrator may change every real split. `cash` is the id of an account, which is
        // no split for him either.
        EXPECT_EQ(db.MayChangeSplit(c.split), c.split != cash);
    }

    // Stored again with the parts she sees, a split she may not change keeps every part: a part
    // hidden from her through its category is not hers to drop.
    const auto partsOf = [&](uint64_t splitId) {
        // Counts as the administrator, so that parts closed to Ann are included. He stays logged
        // in afterwards, which is why the loop below logs Ann in again for each case.
        LogIn(0);
        std::vector<TBaseEntry*> listed;
        db.ListEntries(kTypeTransaction, kTableTransactions, listed);
        return std::count_if(listed.begin(), listed.end(), [splitId](const TBaseEntry* entry) {
            return static_cast<const TTransaction&>(*entry).splitId == splitId;
        });
    };
    for (const auto& c : cases) {
        // This id names an account, which must not be cast to a split below.
        if (c.split == cash) continue;
        SCOPED_TRACE(c.name);
        LogIn(ann);
        // The split itself is in the general table, while its parts are in the transactions table.
        TSplit split = static_cast<const TSplit&>(*db.FindEntry(c.split, kTableGeneral));
        split.GetStrings(db);
        ASSERT_TRUE(db.CollectLinkedTransactions(split));
        // Storing a split that already exists: accepted for the free one, refused for the rest.
        // Both ways two parts must remain, so acceptance may not double them and refusal may not
        // drop one.
        EXPECT_EQ(db.AddSplit(split), c.forAnn);
        EXPECT_EQ(partsOf(c.split), 2);
    }
}

} // namespace
} // namespace tavix::testing
