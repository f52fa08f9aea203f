// Walks of the category forest: ancestry, the child on the way to an ancestor, children in order.
#include "DomainFixture.h"

namespace tavix::testing {
namespace {

class DomainCategoryTreeTest : public DomainFixture {
protected:
    // Keeps the order of GetChildren, since the tests compare whole lists. The call must also
    // report success when there are no children; an empty list is a valid answer. The full flag
    // brings in the names and the sort by position.
    std::vector<uint64_t> ChildIds(uint64_t parent, bool full) {
        std::vector<TCategory> children;
        EXPECT_TRUE(db.GetChildren(parent, children, full));
        std::vector<uint64_t> ids;
        for (const TCategory& child : children)
            ids.push_back(child.header.id);
        return ids;
    }
};

TEST_F(DomainCategoryTreeTest, IsCategoryWithinFollowsParentsUpwards) {
    // The orphan has parent 0 and so reaches no root. Ancestry below it still works, but it is not
    // within kRootExpense.
    const uint64_t orphan = AddCategory(0, u"Orphan");
    const uint64_t belowOrphan = AddCategory(orphan, u"Below orphan");
    struct Case {
        uint64_t ancestor;
        uint64_t category;
        bool within;
    };
    // A category counts as within itself, and so does a root. The relation runs upwards only:
    // fruit lies within food, food not within fruit. An unknown id is within nothing.
    const Case cases[] = {
        {kRootTags, kRootTags, true}, // a root asked about itself
        {kRootExpense, fruit, true},  {kRootIncome, fruit, false},
        {food, fruit, true},          {fruit, fruit, true},
        {fruit, food, false},         {groceries, salary, false},
        {orphan, belowOrphan, true},  {kRootExpense, belowOrphan, false},
        {kRootExpense, 4242, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ancestor << " / " << c.category);
        EXPECT_EQ(db.IsCategoryWithin(c.ancestor, c.category), c.within);
    }
    // An empty list of ancestors matches nothing, so a caller that means "no restriction" by an
    // empty list has to handle that itself.
    EXPECT_FALSE(db.IsAnyCategoryWithin({}, fruit));
    EXPECT_TRUE(db.IsAnyCategoryWithin({salary, groceries}, fruit));
    EXPECT_FALSE(db.IsAnyCategoryWithin({salary, gifts}, fruit));
}

TEST_F(DomainCategoryTreeTest, GetAncestorBelowNamesTheStepUnderTheAncestor) {
    struct Case {
        const char* name;
        uint64_t category;
        uint64_t ancestor;
        uint64_t expected;
    };
    // The path is fruit, groceries, food, kRootExpense, and the answer is the last category passed
    // before the ancestor: food for the root, groceries for food. If the ancestor is not on the
    // path, the walk ends at the top and gives food, so a result other than 0 does not prove that
    // the two are related.
    const Case cases[] = {
        {"the root of the kind", fruit, kRootExpense, food},
        {"the category's own parent", fruit, groceries, fruit},
        {"an ancestor two up", fruit, food, groceries},
        {"the category itself", fruit, fruit, 0},
        {"ancestor 0: the topmost", fruit, 0, food},
        {"an unrelated category: the topmost", fruit, salary, food},
        {"no such category", 4242, kRootExpense, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.GetAncestorBelow(c.category, c.ancestor), c.expected);
    }
}

TEST_F(DomainCategoryTreeTest, WalksStopAfterTenThousandLinks) {
    uint64_t top = AddCategory(kRootEvents, u"level 0");
    uint64_t bottom = top;
    // 10001 levels: the top is 10000 links above the bottom.
    for (int level = 1; level <= 10000; ++level)
        bottom = AddCategory(bottom, u"level");
    // The link limit is inclusive: the top is exactly 10000 links up and is still found.
    // kRootEvents is one link further and is reported as unrelated although it is a true ancestor.
    // A bound of this kind also ends a walk through parents that form a loop.
    EXPECT_TRUE(db.IsCategoryWithin(top, bottom));
    EXPECT_FALSE(db.IsCategoryWithin(kRootEvents, bottom));
}

TEST_F(DomainCategoryTreeTest, ChildrenOfTheTransactionRootsIncludeTheCommonOnes) {
    // Gifts belongs to both kinds and is listed under income as well as expense. Asking for
    // kRootTransactions gathers the children of all three roots, with gifts appearing once.
    EXPECT_EQ(ChildIds(kRootIncome, false), (std::vector<uint64_t>{salary, gifts}));
    EXPECT_EQ(ChildIds(kRootExpense, false), (std::vector<uint64_t>{food, gifts, secret}));
    EXPECT_EQ(ChildIds(kRootTransactions, false), (std::vector<uint64_t>{food, salary, gifts, secret}));
    EXPECT_EQ(ChildIds(food, false), std::vector<uint64_t>{groceries});
    EXPECT_TRUE(ChildIds(fruit, false).empty());
}

TEST_F(DomainCategoryTreeTest, ChildrenHiddenFromTheUserOrBelowAHiddenOneAreLeftOut) {
    LogIn(ann);
    EXPECT_EQ(ChildIds(kRootExpense, false), (std::vector<uint64_t>{food, gifts}));
    // The child below is Ann's own, yet asking for it through Bob's hidden category gives her
    // nothing. Bob gets it with the same call.
    EXPECT_TRUE(ChildIds(secret, false).empty());
    LogIn(bob);
    EXPECT_EQ(ChildIds(secret, false), std::vector<uint64_t>{secretChild});
}

// A category whose parent is gone, or whose parents loop, reaches no root. It is shown at the top of
// the tree of the kind that names it, its subtree below it, and keeps its stored parent.
TEST_F(DomainCategoryTreeTest, AStrayCategoryIsAChildOfTheRootOfItsKind) {
    constexpr uint64_t kGone = 987654321;
    const uint64_t payee = AddCategory(kGone, u"Stray payee");
    const uint64_t payeeChild = AddCategory(payee, u"Below the stray payee");
    const uint64_t tag = AddCategory(0, u"Stray tag");
    const uint64_t loanKind = AddCategory(kGone, u"Stray loan kind");
    const uint64_t unused = AddCategory(kGone, u"Stray, named by nothing");
    const uint64_t hiddenStray = AddCategory(kGone, u"Hidden stray", bob, /*hidden=*/1);
    // Two categories below each other.
    const uint64_t loopLow = AddCategory(kGone, u"Loop low");
    const uint64_t loopHigh = AddCategory(loopLow, u"Loop high");
    {
        // A loop cannot be made in one go, as loopHigh has no id until loopLow exists. The lower
        // one is therefore stored with a parent that is gone and then pointed at the higher one.
        auto low = std::unique_ptr<TBaseEntry>(StoredCategory(loopLow).Clone());
        static_cast<TCategory&>(*low).parentId = loopHigh;
        ASSERT_TRUE(db.StoreEntry(low));
    }
    TTransaction bought = Expense(0, cash, 5);
    // Only the child is named as a payee. That has to place the whole stray branch: its top goes
    // under kRootPayees and the child stays below it.
    bought.payee = payeeChild;
    bought.tags = {tag};
    (void)Add(bought);
    auto loan = std::make_unique<TLoan>();
    loan->category = loanKind;
    (void)db.AddEntry(loan, NewEntryId());

    struct Case {
        const char* name;
        uint64_t parent;
        std::vector<uint64_t> children;
    };
    // The order in each list matters: strays follow the regular children. The hidden stray appears
    // because these queries run as the administrator. Of the two categories in the loop only
    // loopLow reaches the top level, and loopHigh lists no children, so a tree drawn from these
    // lists ends instead of running round the loop.
    const Case cases[] = {
        {"named below it as a payee", kRootPayees, {shop, market, payee}},
        {"its own subtree", payee, {payeeChild}},
        {"named through a tag link", kRootTags, {holiday, work, tag}},
        {"named by a loan", kRootLoans, {loanKind}},
        {"named by nothing: with the transactions' categories",
         kRootTransactions,
         {food, salary, gifts, secret, unused, hiddenStray, loopLow}},
        {"and so under income too", kRootIncome, {salary, gifts, unused, hiddenStray, loopLow}},
        {"a loop: the smallest id on top", loopLow, {loopHigh}},
        {"and the other below it only", loopHigh, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChildIds(c.parent, false), c.children);
    }
    // Shown, not moved; reports group it as a top-level category of its own.
    EXPECT_EQ(StoredCategory(payee).parentId, kGone);
    // The walk follows stored parents, so it stops at the stray payee and does not name
    // kRootPayees, under which the category is merely shown.
    EXPECT_EQ(db.GetAncestorBelow(payeeChild, 0), payee);

    LogIn(ann);
    EXPECT_EQ(ChildIds(kRootIncome, false), (std::vector<uint64_t>{salary, gifts, unused, loopLow}))
        << "a stray category hidden from the user stays hidden";
}

// Where a stray category is shown follows every change: the entries naming it, its parent made
// whole again, a step taken back.
TEST_F(DomainCategoryTreeTest, AStrayCategoryMovesWithEveryChange) {
    constexpr uint64_t kGone = 987654321;
    const uint64_t stray = AddCategory(kGone, u"Stray");
    const auto shownUnder = [&](uint64_t parent) {
        const std::vector<uint64_t> ids = ChildIds(parent, false);
        return std::find(ids.begin(), ids.end(), stray) != ids.end();
    };
    struct Where {
        bool transactions;
        bool payees;
        bool shop;
    };
    // Asks for all three places every time, so a stray listed twice, or left behind at its old
    // place after a change, fails the step as well.
    const auto where = [&] {
        return Where{shownUnder(kRootTransactions), shownUnder(kRootPayees), shownUnder(shop)};
    };
    const auto expectWhere = [&](const char* step, Where expected) {
        SCOPED_TRACE(step);
        const Where shown = where();
        EXPECT_EQ(shown.transactions, expected.transactions);
        EXPECT_EQ(shown.payees, expected.payees);
        EXPECT_EQ(shown.shop, expected.shop);
    };
    expectWhere("named by nothing", {true, false, false});

    TTransaction bought = Expense(0, cash, 5);
    bought.payee = stray;
    // The booking and the later edit get a step each. The single Undo below then takes back only
    // the edit, and the stray returns to the payees because the booking still names it.
    db.BeginUndoStep(kUndoAdd);
    (void)Add(bought);
    expectWhere("named as a payee", {false, true, false});

    auto whole = std::unique_ptr<TBaseEntry>(StoredCategory(stray).Clone());
    // Shop is a regular payee, so the category is whole again and must show up as its child, no
    // longer directly under kRootPayees, although the booking still names it.
    static_cast<TCategory&>(*whole).parentId = shop;
    db.BeginUndoStep(kUndoEdit);
    ASSERT_TRUE(db.StoreEntry(whole));
    expectWhere("its parent whole again", {false, false, true});

    db.Undo();
    expectWhere("the step taken back", {false, true, false});
}

TEST_F(DomainCategoryTreeTest, FullChildrenComeByPositionThenByCodeUnits) {
    const uint64_t parent = AddCategory(kRootProjects, u"Parent");
    const uint64_t lower = AddCategory(parent, u"apple");
    const uint64_t upper = AddCategory(parent, u"Apple");
    const uint64_t longer = AddCategory(parent, u"Apples");
    const uint64_t first = AddCategory(parent, u"zebra");
    db.SetSortOrder(first, 0, true);
    for (uint64_t id : {lower, upper, longer})
        db.SetSortOrder(id, 1, true);

    // Zebra comes first through position 0. The rest share position 1 and are sorted by code
    // units, where "A" (65) precedes "a" (97) and a prefix precedes the longer text: Apple,
    // Apples, apple. A sort that ignored case would put the two apples side by side.
    EXPECT_EQ(ChildIds(parent, true), (std::vector<uint64_t>{first, upper, longer, lower}));
    std::vector<TCategory> children;
    db.GetChildren(parent, children, true);
    EXPECT_EQ(children[1].name, u"Apple");
    // Without the full flag the positions play no part, and the children come in the order in
    // which they were added.
    EXPECT_EQ(ChildIds(parent, false), (std::vector<uint64_t>{lower, upper, longer, first}));
}

TEST_F(DomainCategoryTreeTest, CollectCategoriesCopiesWhatTheUserMaySee) {
    std::vector<TCategory> all;
    ASSERT_TRUE(CollectCategories(db, all, true));
    const size_t everything = all.size();
    EXPECT_EQ(all.front().name, u"Food");
    LogIn(ann);
    // The vector is reused while still full; the count below shows that it is refilled, not
    // extended. The false flag leaves the names empty.
    CollectCategories(db, all, false);
    EXPECT_EQ(all.size(), everything - 1); // Bob's hidden one; the child below it is Ann's own
    EXPECT_TRUE(all.front().name.empty());
}

TEST_F(DomainCategoryTreeTest, FetchTransactionStringsSkipsOccurrences) {
    TTransaction stored = Expense(0, cash, 1);
    stored.description = u"Stored";
    const uint64_t id = Add(stored);
    TTransaction occurrence = Expense(3, cash, 1);
    occurrence.isOccurrence = 1;
    occurrence.description = u"From the schedule";
    occurrence.descriptionId = Stored(id).descriptionId; // would fetch "Stored" if asked
    std::vector<TTransaction> list{Stored(id), occurrence};
    // An occurrence already carries the texts of its schedule, so the fetch has to pass over it
    // even when it holds a valid text id.
    db.FetchTransactionStrings(list);
    EXPECT_EQ(list[0].description, u"Stored");
    EXPECT_EQ(list[1].description, u"From the schedule");
}

} // namespace
} // namespace tavix::testing
