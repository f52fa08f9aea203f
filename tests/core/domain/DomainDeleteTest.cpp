// Deleting accounts and categories with what refers to them, and taking it back with one undo.
#include "DomainFixture.h"

#include <functional>

namespace tavix::testing {
namespace {

class DomainDeleteTest : public DomainFixture {
protected:
    // Looks into the store directly, without regard to who is logged in, so tests can check hidden
    // entries while Ann is the user.
    bool Exists(uint64_t id, int table = kTableTransactions) const {
        return db.FindEntry(id, table) != nullptr;
    }
    // Compared before and after a deletion, the stamp tells whether an entry was written again,
    // even if all its fields look the same. The entry must exist, as the pointer is not tested for
    // null.
    uint64_t StampOf(uint64_t id, int table = kTableTransactions) const {
        return db.FindEntry(id, table)->header.stamp;
    }
    // An entry of any referring kind, naming the category in one slot.
    template <typename T> uint64_t AddNaming(uint64_t TTaggedEntry::*slot, uint64_t category) {
        auto entry = std::make_unique<T>();
        // The slot is a pointer to a member of the common base, so one helper serves each derived
        // kind. The get() is needed because unique_ptr offers no ->* operator.
        entry.get()->*slot = category;
        return db.AddEntry(entry, NewEntryId());
    }
};

TEST_F(DomainDeleteTest, DeletingAnAccountMendsOnlyTheTransactionsThatNameIt) {
    // Cash is one of two accounts here, so the transfer survives with an empty source. The expense
    // and the income below name no other account and are deleted along with it.
    const uint64_t transfer = Add(Movement(-1, cash, bank, 10));
    const uint64_t expense = Add(Expense(-1, cash, 5));
    const uint64_t income = Add(Income(-1, cash, 5));
    const uint64_t unrelated = Add(Movement(-1, bank, card, 3));
    const uint64_t noAccount = Add(Expense(-1, 0, 1)); // none before: not the deletion's business
    TScheduledTransaction schedule;
    schedule.sourceAccount = cash;
    const uint64_t scheduleId = db.AddScheduledTransaction(schedule);
    TTransaction tagged = Movement(-1, bank, cash, 2);
    tagged.tags = {work};
    tagged.description = u"Tagged";
    const uint64_t taggedId = Add(tagged);
    // Taken before the deletion, to show that a transfer between two other accounts is not written
    // again at all.
    const uint64_t unrelatedStamp = StampOf(unrelated);

    // The step is opened by the caller, and whatever DeleteAccount changes joins it. One Undo
    // therefore restores the account, the deleted bookings and the emptied account fields
    // together.
    db.BeginUndoStep(kUndoDelete);
    ASSERT_TRUE(db.DeleteAccount(cash));
    EXPECT_FALSE(Exists(cash, kTableGeneral));
    EXPECT_FALSE(Exists(expense));
    EXPECT_FALSE(Exists(income));
    EXPECT_EQ(Stored(transfer).sourceAccount, 0u);
    EXPECT_EQ(Stored(transfer).targetAccount, bank);
    EXPECT_EQ(Stored(transfer).amountOut, 10); // amounts stay
    EXPECT_EQ(StampOf(unrelated), unrelatedStamp);
    EXPECT_TRUE(Exists(noAccount));
    // Unlike transactions, a schedule is not mended: it goes on naming the account that is gone.
    EXPECT_EQ(static_cast<const TScheduledTransaction&>(*db.FindEntry(scheduleId, 0)).sourceAccount, cash);
    // Clearing the account means writing the entry again, and tags and description must survive
    // that. They are loaded afresh from the store here, not taken from the object that was added.
    TTransaction mended = Stored(taggedId);
    mended.GetStrings(db);
    EXPECT_EQ(mended.targetAccount, 0u);
    EXPECT_EQ(mended.tags, std::vector<uint64_t>{work});
    EXPECT_EQ(mended.description, u"Tagged");

    db.Undo();
    EXPECT_TRUE(Exists(cash, kTableGeneral));
    EXPECT_TRUE(Exists(expense));
    EXPECT_TRUE(Exists(income));
    EXPECT_EQ(Stored(transfer).sourceAccount, cash);
    EXPECT_EQ(Stored(taggedId).targetAccount, cash);
}

TEST_F(DomainDeleteTest, AnAccountIsKeptWhenTheUserMayNotChangeItOrItsTransactions) {
    const uint64_t expense = Add(Expense(-1, cash, 5));
    EXPECT_FALSE(db.DeleteAccount(0));
    EXPECT_FALSE(db.DeleteAccount(food)); // not an account
    EXPECT_TRUE(Exists(expense));

    LogIn(ann);
    EXPECT_FALSE(db.DeleteAccount(card)); // in Bob's read-only group

    TTransaction bobs = Expense(-1, bank, 5);
    bobs.SetAccess(0, 1, bob); // hidden from Ann
    LogIn(0);
    const uint64_t hidden = Add(bobs);
    LogIn(ann);
    // Ann may change the bank account, but a booking in it is hidden from her. The refusal must
    // come before anything is written: the account, the booking and its source are all as before.
    EXPECT_FALSE(db.DeleteAccount(bank));
    EXPECT_TRUE(Exists(bank, kTableGeneral));
    EXPECT_TRUE(Exists(hidden));
    EXPECT_EQ(Stored(hidden).sourceAccount, bank);

    // The counterpart to the refusals: with only open bookings in it, Ann can delete cash, and the
    // expense goes with it.
    EXPECT_TRUE(db.DeleteAccount(cash));
    EXPECT_FALSE(Exists(expense));
}

// A schedule, a loan or a budget's filter names the account and stays as it is: one that she may not
// change keeps the account, or it would book into, lend from or count an account that is gone.
TEST_F(DomainDeleteTest, AnAccountStaysWhileAPlanTheUserMayNotChangeNamesIt) {
    // Being owned by Bob does not protect an entry by itself, as the open schedule shows; only the
    // read-only or hidden flag keeps the account. The account is named in a different field each
    // time: source, target, a loan's account and a budget filter.
    const struct {
        const char* name;
        std::function<uint64_t(uint64_t account)> add; // as the administrator, owned by Bob
        bool deleted;
    } cases[] = {
        {"an open schedule",
         [&](uint64_t account) {
             auto schedule = std::make_unique<TScheduledTransaction>();
             schedule->sourceAccount = account;
             schedule->SetAccess(0, 0, bob);
             return db.AddEntry(schedule, NewEntryId());
         },
         true},
        {"a schedule hidden from her",
         [&](uint64_t account) {
             auto schedule = std::make_unique<TScheduledTransaction>();
             schedule->targetAccount = account;
             schedule->SetAccess(0, 1, bob);
             return db.AddEntry(schedule, NewEntryId());
         },
         false},
        {"a loan read-only for her",
         [&](uint64_t account) {
             auto loan = std::make_unique<TLoan>();
             loan->accountId = account;
             loan->SetAccess(1, 0, bob);
             return db.AddEntry(loan, NewEntryId());
         },
         false},
        {"a hidden budget's filter",
         [&](uint64_t account) {
             auto budget = std::make_unique<TBudget>();
             TBudgetFilter filter;
             filter.refId = account;
             // The filter's refId is a bare id; the kind marks it as an account.
             filter.kind = kBudgetFilterAccount;
             budget->filters.push_back(filter);
             budget->SetAccess(0, 1, bob);
             return db.AddEntry(budget, NewEntryId());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets an account of its own, so a deletion or refusal in one cannot affect the
        // next.
        const uint64_t account = AddAccount(u"Savings", eur, 10);
        // A plan that failed to be stored would protect nothing, so the case stops here rather
        // than report a misleading result. The plan is added as the administrator, which is why
        // the loop logs back in as user 0 each time.
        ASSERT_NE(c.add(account), 0u);
        LogIn(ann);
        EXPECT_EQ(db.DeleteAccount(account), c.deleted);
        LogIn(0);
        EXPECT_EQ(Exists(account, kTableGeneral), !c.deleted);
    }
}

TEST_F(DomainDeleteTest, DeletingAnAccountGroupTakesItsAccountsOutOfItAndUndoPutsThemBack) {
    auto addGroup = [&](uint64_t owner) {
        auto group = std::make_unique<TAccGroup>();
        group->name = u"Household";
        group->SetAccess(0, 0, owner);
        return db.AddEntry(group, NewEntryId());
    };
    const uint64_t household = addGroup(ann);
    const uint64_t anns = AddAccount(u"Ann's purse", eur, 5, household);
    const uint64_t bobsHidden = AddAccount(u"Bob's savings", eur, 50, household);
    {
        // The account is first created open and then hidden through a second store, with its texts
        // loaded beforehand so that the copy is complete.
        auto closed = std::make_unique<TAccount>(*static_cast<const TAccount*>(db.FindEntry(bobsHidden, 0)));
        closed->GetStrings(db);
        closed->SetAccess(0, 1, bob);
        ASSERT_TRUE(db.StoreEntry(closed));
    }
    const auto groupOf = [&](uint64_t account) {
        return static_cast<const TAccount&>(*db.FindEntry(account, kTableGeneral)).groupId;
    };

    // Ann may not leave Bob's hidden account naming a group that is gone, nor delete Bob's group.
    LogIn(ann);
    // None of the four refusals may open an undo step. Otherwise the user's next undo would appear
    // to do nothing.
    const uint32_t step = db.CurrentUndoStep();
    // The group is Ann's own, but emptying it would mean changing Bob's hidden account. One such
    // member is enough to refuse the whole deletion, and her own account stays in the group too.
    EXPECT_FALSE(db.DeleteAccountGroup(household));
    EXPECT_FALSE(db.DeleteAccountGroup(bobsGroup));
    EXPECT_FALSE(db.DeleteAccountGroup(cash)); // an account is no group
    EXPECT_FALSE(db.DeleteAccountGroup(0));
    EXPECT_EQ(db.CurrentUndoStep(), step);
    EXPECT_TRUE(Exists(household, kTableGeneral));
    EXPECT_EQ(groupOf(anns), household);
    EXPECT_EQ(groupOf(bobsHidden), household);

    // The administrator's delete moves every account of the group out of it, hidden ones too.
    LogIn(0);
    db.BeginUndoStep(kUndoDelete);
    ASSERT_TRUE(db.DeleteAccountGroup(household));
    EXPECT_FALSE(Exists(household, kTableGeneral));
    EXPECT_EQ(groupOf(anns), 0u);
    EXPECT_EQ(groupOf(bobsHidden), 0u);
    // Only members of the deleted group are moved; the card remains in Bob's.
    EXPECT_EQ(groupOf(card), bobsGroup);
    TAccount purse = static_cast<const TAccount&>(*db.FindEntry(anns, kTableGeneral));
    purse.GetStrings(db);
    EXPECT_EQ(purse.name, u"Ann's purse"); // the texts stay with the moved account
    // Moving the account out of the group writes it again, and that must not open up an account
    // that was hidden.
    EXPECT_TRUE(db.FindEntry(bobsHidden, kTableGeneral)->header.hidden);

    db.Undo();
    EXPECT_TRUE(Exists(household, kTableGeneral));
    EXPECT_EQ(groupOf(anns), household);
    EXPECT_EQ(groupOf(bobsHidden), household);
}

TEST_F(DomainDeleteTest, DeletingACategoryMovesItsChildrenAndReferencesToItsParent) {
    // One entry of each kind that can name a category, in both the tables for transactions and
    // events and the general one. A kind the deletion overlooked would be left naming groceries.
    const uint64_t transaction = AddNaming<TTransaction>(&TTaggedEntry::category, groceries);
    const uint64_t schedule = AddNaming<TScheduledTransaction>(&TTaggedEntry::category, groceries);
    const uint64_t loan = AddNaming<TLoan>(&TTaggedEntry::category, groceries);
    const uint64_t budget = AddNaming<TBudget>(&TTaggedEntry::category, groceries);
    const uint64_t event = AddNaming<TEvent>(&TTaggedEntry::category, groceries);
    const uint64_t scheduledEvent = AddNaming<TScheduledEvent>(&TTaggedEntry::category, groceries);
    const uint64_t other = AddNaming<TTransaction>(&TTaggedEntry::category, salary);
    const uint64_t otherStamp = StampOf(other);

    db.BeginUndoStep(kUndoDelete);
    ASSERT_TRUE(db.DeleteCategory(groceries, false));
    EXPECT_FALSE(Exists(groceries, kTableGeneral));
    EXPECT_EQ(StoredCategory(fruit).parentId, food);
    EXPECT_EQ(Stored(transaction).category, food);
    struct Where {
        uint64_t id;
        int table;
    };
    for (Where where : {Where{schedule, 0}, Where{loan, 0}, Where{budget, 0}, Where{event, kTableEvents},
                        Where{scheduledEvent, 0}}) {
        SCOPED_TRACE(where.id);
        // The cast to a reference throws if the entry found is not a tagged one, so a wrong table
        // or id fails loudly instead of reading the wrong memory.
        EXPECT_EQ(dynamic_cast<const TTaggedEntry&>(*db.FindEntry(where.id, where.table)).category, food);
    }
    // An entry filed under another category must not be written again.
    EXPECT_EQ(StampOf(other), otherStamp);

    db.Undo();
    EXPECT_TRUE(Exists(groceries, kTableGeneral));
    // The child goes back below groceries in the same undo that restores the category, so the tree
    // is whole again in one step.
    EXPECT_EQ(StoredCategory(fruit).parentId, groceries);
    EXPECT_EQ(Stored(transaction).category, groceries);
}

TEST_F(DomainDeleteTest, ATopLevelCategoryLeavesNoReferenceAndTopLevelChildren) {
    TTransaction payeeOnly = Expense(-1, cash, 1);
    payeeOnly.payee = shop;
    const uint64_t id = Add(payeeOnly);
    const uint64_t branch = AddCategory(shop, u"Branch");
    ASSERT_TRUE(db.DeleteCategory(shop, false));
    // The parent of shop is a root, and entries are not filed under roots, so the reference
    // becomes 0. Child categories, in contrast, do move up to the root, as the branch shows.
    EXPECT_EQ(Stored(id).payee, 0u);
    EXPECT_EQ(StoredCategory(branch).parentId, kRootPayees);
}

TEST_F(DomainDeleteTest, DeletingWithChildrenRemovesTheSubtree) {
    TTransaction onFruit = Expense(-1, cash, 1);
    onFruit.category = fruit;
    const uint64_t id = Add(onFruit);
    db.BeginUndoStep(kUndoDelete);
    ASSERT_TRUE(db.DeleteCategory(groceries, true));
    EXPECT_FALSE(Exists(groceries, kTableGeneral));
    EXPECT_FALSE(Exists(fruit, kTableGeneral));
    // The transaction named fruit, whose own parent groceries is deleted as well. The reference
    // therefore goes to food, the parent of the category the deletion started from.
    EXPECT_EQ(Stored(id).category, food);

    db.Undo();
    ASSERT_TRUE(Exists(fruit, kTableGeneral));
    // Repeats the deletion one level higher after the undo. Food lies directly below a root, so
    // nothing is left to take the reference and it ends up as 0.
    ASSERT_TRUE(db.DeleteCategory(food, true));
    EXPECT_EQ(Stored(id).category, 0u);
}

TEST_F(DomainDeleteTest, ACategoryIsKeptWhenSomethingThatMustChangeMayNot) {
    // Id 0, a root, an unknown id and an id that belongs to an account are all refused, even for
    // the administrator.
    for (uint64_t id : {uint64_t{0}, uint64_t{kRootExpense}, uint64_t{4242}, cash}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(db.DeleteCategory(id, false));
    }

    // Ann cannot move Bob's hidden child, so the parent stays.
    const uint64_t annsParent = AddCategory(kRootProjects, u"Ann's", ann);
    const uint64_t bobsChild = AddCategory(annsParent, u"Bob's", bob, /*hidden=*/1);
    // Nor change a transaction read-only to her that names the category.
    TTransaction locked = Expense(-1, cash, 1);
    locked.project = house;
    locked.SetAccess(1, 0, bob);
    const uint64_t lockedId = Add(locked);

    LogIn(ann);
    // The category is Ann's own, but its parent is hidden from her, and that denies her the
    // deletion just as a flag of its own would.
    EXPECT_FALSE(db.DeleteCategory(secretChild, false)); // below Bob's hidden category
    EXPECT_FALSE(db.DeleteCategory(annsParent, false));
    EXPECT_EQ(StoredCategory(bobsChild).parentId, annsParent);
    EXPECT_FALSE(db.DeleteCategory(house, false));
    EXPECT_EQ(Stored(lockedId).project, house);
    EXPECT_TRUE(Exists(house, kTableGeneral));
}

TEST_F(DomainDeleteTest, ATagStaysWhileAnEntryTheUserMayNotChangeCarriesIt) {
    struct Case {
        const char* name;
        std::function<void(TTransaction&)> close;
        bool deleted;
    };
    const Case cases[] = {
        {"carried by an open transaction", [](TTransaction&) {}, true},
        {"by one hidden from her by its own flag", [&](TTransaction& t) { t.SetAccess(0, 1, bob); }, false},
        {"by one read-only for her", [&](TTransaction& t) { t.SetAccess(1, 0, bob); }, false},
        {"by one filed under a category hidden from her", [&](TTransaction& t) { t.category = secretChild; },
         false},
        {"by one in an account of a read-only group", [&](TTransaction& t) { t.sourceAccount = card; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t tag = AddCategory(kRootTags, u"Receipt kept");
        TTransaction carrier = Expense(-1, cash, 1);
        carrier.tags = {tag};
        // The access is changed before the transaction is added. Apart from its own flags, a
        // transaction is also closed to Ann through a hidden category or through an account in a
        // read-only group.
        c.close(carrier);
        const uint64_t id = Add(carrier);
        LogIn(ann);
        EXPECT_EQ(db.DeleteCategory(tag, false), c.deleted);
        LogIn(0);
        EXPECT_EQ(Exists(tag, kTableGeneral), !c.deleted);
        TTransaction stored = Stored(id);
        // Tags are stored as links apart from the transaction, so they are read anew by id. After
        // a deletion no link may remain, and after a refusal the link must still be there.
        stored.LoadTags(id, db);
        EXPECT_EQ(stored.tags, c.deleted ? std::vector<uint64_t>{} : std::vector<uint64_t>{tag});
    }
    // A loan read-only for her keeps its tag too; the administrator deletes it.
    const uint64_t tag = AddCategory(kRootTags, u"Family loan");
    auto loan = std::make_unique<TLoan>();
    loan->tags = {tag};
    loan->SetAccess(1, 0, bob);
    const uint64_t loanId = db.AddEntry(loan, NewEntryId());
    ASSERT_NE(loanId, 0u);
    LogIn(ann);
    EXPECT_FALSE(db.DeleteCategory(tag, false));
    // The same tag that Ann could not delete goes at once for the administrator, so it was the
    // loan's access that kept it.
    LogIn(0);
    EXPECT_TRUE(db.DeleteCategory(tag, false));
}

// A budget's filter that names the category is left as it is, so a budget she may not change keeps
// the category: deleted, its filter would name nothing and the budget would count other bookings.
TEST_F(DomainDeleteTest, ACategoryStaysWhileABudgetTheUserMayNotChangeFiltersOnIt) {
    const struct {
        const char* name;
        uint8_t kind;
        uint8_t readOnly, hidden;
        bool deleted;
    } cases[] = {
        {"an open budget's include filter", kBudgetFilterCategory, 0, 0, true},
        {"a hidden budget's include filter", kBudgetFilterCategory, 0, 1, false},
        {"a read-only budget's exclude filter", kBudgetFilterPayee, 1, 0, false},
        {"a hidden budget's tag filter", kBudgetFilterTag, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t category =
            AddCategory(c.kind == kBudgetFilterTag ? kRootTags : kRootExpense, u"Filtered");
        auto budget = std::make_unique<TBudget>();
        budget->name = u"Groceries plan";
        TBudgetFilter filter;
        filter.refId = category;
        filter.kind = c.kind;
        // Reuses the read-only value as the exclude flag, so just the read-only budget filters by
        // exclusion. That case also uses the payee kind on a category below kRootExpense and still
        // expects a refusal: the id in the filter counts, not the tree it lies in.
        filter.exclude = c.readOnly;
        budget->filters.push_back(filter);
        budget->SetAccess(c.readOnly, c.hidden, bob);
        const uint64_t budgetId = db.AddEntry(budget, NewEntryId());
        ASSERT_NE(budgetId, 0u);
        LogIn(ann);
        EXPECT_EQ(db.DeleteCategory(category, false), c.deleted);
        LogIn(0);
        EXPECT_EQ(Exists(category, kTableGeneral), !c.deleted);
    }
}

TEST_F(DomainDeleteTest, ReplaceReferenceChangesTheFirstMatchOnly) {
    TTransaction transaction;
    transaction.payee = 7;
    transaction.project = 7;
    // Both fields hold 7 but only the payee turns into 9. An entry that names a category in two
    // places needs one call per place, and false tells the caller that no match was left.
    EXPECT_TRUE(db.ReplaceReference(7, 9, transaction));
    EXPECT_EQ(transaction.payee, 9u);
    EXPECT_EQ(transaction.project, 7u);
    EXPECT_FALSE(db.ReplaceReference(8, 9, transaction));
}

TEST_F(DomainDeleteTest, AccountGroupsAreNeverListed) {
    // Starts with two groups in the vector to show that it is emptied. The call reports success
    // with an empty list even though the fixture holds Bob's group.
    std::vector<TAccGroup> groups(2);
    EXPECT_TRUE(db.GetAccountGroups(groups));
    EXPECT_TRUE(groups.empty());
}

} // namespace
} // namespace tavix::testing
