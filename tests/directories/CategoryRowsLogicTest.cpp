// The rows of a category tree without a window: which parents a kind shows, the search filter,
// numbering and sorting, incremental search and the icon picker's groups.

#include "CategoryRows.h"
#include "DataBase.h"
#include "EntryIds.h"
#include "IconGroups.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds small category trees in a data base held in memory and checks the rows made from them,
// with no widget involved. A test files entries through the fixture, has BuildCategoryRows turn
// them into a tree of CatRow values, and may pass that tree on to be sorted and renumbered in
// place. The tree is then flattened into indented names, so one comparison covers both order and
// depth. Incremental search and the icon groups are plain functions and are tested without the
// fixture.
class CategoryRowsTest : public ::testing::Test {
protected:
    // The returned id serves as the parent of later entries. A parent may be a root constant,
    // another entry's id, or a number no entry has, which is how the stray entries are made.
    std::uint64_t Add(const std::u16string& name, std::uint64_t parent, const std::u16string& comment = {}) {
        auto category = std::make_unique<tavix::TCategory>();
        category->name = name;
        category->comment = comment;
        category->parentId = parent;
        return db.AddEntry(category, tavix::NewEntryId());
    }

    // Names by depth first, a child indented by one blank per level.
    static std::vector<std::u16string> Names(const std::vector<CatRow>& rows, int depth = 0) {
        std::vector<std::u16string> out;
        for (const CatRow& row : rows) {
            out.push_back(std::u16string(static_cast<std::size_t>(depth), u' ') + row.info.name);
            // The deeper call has already indented its names for their level, so they are moved
            // over unchanged, right behind their parent.
            for (std::u16string& child : Names(row.children, depth + 1))
                out.push_back(std::move(child));
        }
        return out;
    }

    TDataBase db;
};

// An entry filed under the common transactions root shows for income and for expense as well,
// while one filed under either of those shows there and in the common tree only.
TEST_F(CategoryRowsTest, TransactionKindsShareOneTree) {
    Add(u"Both", tavix::kRootTransactions);
    Add(u"Salary", tavix::kRootIncome);
    Add(u"Food", tavix::kRootExpense);
    Add(u"Anna", tavix::kRootFamilyMembers);
    struct Case {
        std::uint64_t kind;
        std::set<std::u16string> shown;
    };
    const Case cases[] = {
        {tavix::kRootTransactions, {u"Both", u"Salary", u"Food"}},
        {tavix::kRootIncome, {u"Both", u"Salary"}},
        {tavix::kRootExpense, {u"Both", u"Food"}},
        {tavix::kRootFamilyMembers, {u"Anna"}},
        {tavix::kRootPayees, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // With false there is no none row, so a kind without entries, here payees, must give an
        // empty list.
        const std::vector<std::u16string> names = Names(BuildCategoryRows(db, c.kind, false, u"", u"none"));
        EXPECT_EQ(std::set<std::u16string>(names.begin(), names.end()), c.shown);
    }
}

TEST_F(CategoryRowsTest, SearchKeepsMatchesAndTheirAncestorsOnly) {
    const std::uint64_t home = Add(u"Home", tavix::kRootExpense);
    const std::uint64_t furniture = Add(u"Furniture", home);
    Add(u"Carpet", furniture);
    Add(u"Chair", furniture);
    const std::uint64_t car = Add(u"Car", tavix::kRootExpense);
    Add(u"Fuel", car);
    // Matches by its comment alone and in other letter case, so the search has to cover both texts
    // and ignore case.
    Add(u"Misc", tavix::kRootExpense, u"The CAR wash");
    Add(u"Garden", tavix::kRootExpense);

    std::vector<CatRow> rows = BuildCategoryRows(db, tavix::kRootExpense, true, u"car", u"none");
    std::vector<std::u16string> names = Names(rows);
    // The none row stays first; Fuel goes although it lies below a match.
    EXPECT_EQ(names.front(), u"none");
    // The blanks are part of the compared names, so depth is checked too: Carpet matches and
    // brings in Furniture and Home above it, while Chair and Garden drop out.
    EXPECT_EQ(std::set<std::u16string>(names.begin() + 1, names.end()),
              (std::set<std::u16string>{u"Home", u" Furniture", u"  Carpet", u"Car", u"Misc"}));
    // Home does not contain "car" itself, yet its flag is set: a row kept for a match below it
    // counts as matching, and so does the none row.
    for (const CatRow& row : rows)
        EXPECT_TRUE(row.info.Matches);

    rows = BuildCategoryRows(db, tavix::kRootExpense, true, u"nothing like it", u"none");
    EXPECT_EQ(Names(rows), std::vector<std::u16string>{u"none"});
    EXPECT_TRUE(BuildCategoryRows(db, tavix::kRootExpense, false, u"nothing like it", u"none").empty());
}

// A category whose parent is gone (a file from an older copy, or cut) hangs at the top of the tree
// of the kind that names it, with what is below it; one named by nothing with the transactions'.
TEST_F(CategoryRowsTest, HiddenEntriesHaveNoRowsAndStrayOnesStandAtTheTopOfTheirKind) {
    const std::uint64_t secret = Add(u"Secret", tavix::kRootPayees);
    Add(u"Below secret", secret);
    Add(u"Open", tavix::kRootPayees);
    const std::uint64_t strayPayee = Add(u"Stray payee", 999999999);
    Add(u"Below the stray payee", strayPayee);
    Add(u"Orphan", 999999998);
    // This loan is what makes the stray entry a payee. Orphan has no such reference and therefore
    // lands with the transactions.
    auto loan = std::make_unique<tavix::TLoan>();
    loan->payee = strayPayee;
    ASSERT_NE(db.AddEntry(loan, tavix::NewEntryId()), 0u);
    // FindEntry hands out a const entry, so the change is made on a copy, which is then stored.
    auto stored =
        std::make_unique<tavix::TCategory>(static_cast<const tavix::TCategory&>(*db.FindEntry(secret, 0)));
    stored->SetAccess(0, 1, 0);
    ASSERT_TRUE(db.StoreEntry(stored));
    // The user changes only after the setup, because Secret is hidden from this other user and not
    // from the one who stored it.
    db.currentUser = 4242;

    // Below secret carries no restriction of its own but disappears with its parent, and is not
    // moved to the top as a stray entry would be.
    EXPECT_EQ(Names(BuildCategoryRows(db, tavix::kRootPayees, false, u"", u"none")),
              (std::vector<std::u16string>{u"Open", u"Stray payee", u" Below the stray payee"}));
    const std::vector<CatRow> transactions =
        BuildCategoryRows(db, tavix::kRootTransactions, false, u"", u"none");
    EXPECT_EQ(Names(transactions), std::vector<std::u16string>{u"Orphan"});
    ASSERT_EQ(transactions.size(), 1u);
    // Drawn as a top-level category of the tree it stands in.
    EXPECT_EQ(transactions[0].info.parentId, tavix::kRootTransactions);
}

TEST_F(CategoryRowsTest, RenumberingCountsChildrenBeforeParentsAndStoresOnlyChanges) {
    const std::uint64_t a = Add(u"A", tavix::kRootTags);
    Add(u"a1", a);
    Add(u"a2", a);
    Add(u"B", tavix::kRootTags);
    std::vector<CatRow> rows = BuildCategoryRows(db, tavix::kRootTags, false, u"", u"none");
    // Sorted first, so that the numbers expected below do not depend on the order in which the
    // rows were built.
    SortCategoryRows(rows, true);

    std::vector<std::pair<std::u16string, std::uint32_t>> stored;
    std::uint32_t counter = 1;
    // The callback runs for a row whose number changes. Both children of A come before A itself,
    // giving 1, 2, 3 and then 4 for B, and the counter ends one past the last number.
    RenumberCategoryRows(rows, counter, true,
                         [&](const CatNodeInfo& info) { stored.emplace_back(info.name, info.Position); });
    EXPECT_EQ(stored, (std::vector<std::pair<std::u16string, std::uint32_t>>{
                          {u"a1", 1}, {u"a2", 2}, {u"A", 3}, {u"B", 4}}));
    EXPECT_EQ(counter, 5u);
    // Neighbouring rows of one level must differ in stripe, at the top as well as among the
    // children.
    EXPECT_NE(rows[0].info.Stripe, rows[1].info.Stripe);
    EXPECT_NE(rows[0].children[0].info.Stripe, rows[0].children[1].info.Stripe);

    stored.clear();
    // Back to 1, or the rows would be numbered from 5 and all of them would count as changed.
    counter = 1;
    RenumberCategoryRows(rows, counter, true,
                         [&](const CatNodeInfo& info) { stored.emplace_back(info.name, info.Position); });
    EXPECT_TRUE(stored.empty());
}

TEST_F(CategoryRowsTest, SortByNameComparesCodeUnitsAndKeepsTheNoneRowFirst) {
    Add(u"apple", tavix::kRootProjects);
    Add(u"Zebra", tavix::kRootProjects);
    Add(u"Apple", tavix::kRootProjects);
    std::vector<CatRow> rows = BuildCategoryRows(db, tavix::kRootProjects, true, u"", u"none");
    SortCategoryRows(rows, true);
    // By code unit A is 65, Z is 90 and a is 97, so capitals precede small letters. The none row
    // would come last by its name and keeps the first place by a rule of its own.
    EXPECT_EQ(Names(rows), (std::vector<std::u16string>{u"none", u"Apple", u"Zebra", u"apple"}));
}

TEST(IncrementalSearch, ComparesTheShorterLengthIgnoringCase) {
    struct Case {
        std::u16string_view name;
        std::u16string_view typed;
        bool matches;
    };
    // Car against Cars compares three characters and matches, so a typed text longer than the name
    // can still hit. The pair with the umlaut shows that case is ignored beyond ASCII.
    const Case cases[] = {
        {u"Car", u"Cars", true}, {u"Car", u"ca", true},  {u"Car", u"CAR", true},
        {u"Car", u"cb", false},  {u"Cärt", u"CÄ", true}, {u"Bus", u"car", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncrementalSearchMatches(c.name, c.typed), c.matches)
            << std::string(c.typed.begin(), c.typed.end());
}

TEST(IconGroups, TheThirteenGroupsAndTheCustomOne) {
    const std::vector<IconGroup> groups = IconGroupsFor(693);
    const std::vector<std::size_t> sizes{53, 40, 73, 57, 43, 40, 24, 32, 60, 34, 77, 63, 21};
    // Stops the test here on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(groups.size(), sizes.size());
    std::size_t places = 0;
    std::set<std::int32_t> distinct;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].indexes.size(), sizes[i]) << i;
        EXPECT_EQ(groups[i].nameId, 500 + i);
        places += groups[i].indexes.size();
        distinct.insert(groups[i].indexes.begin(), groups[i].indexes.end());
        for (std::int32_t index : groups[i].indexes)
            EXPECT_TRUE(index >= 2 && index < 693) << index;
    }
    // The sizes add up to 617 places but hold 586 different icons, so some icons are listed more
    // than once.
    EXPECT_EQ(places, 617u);
    EXPECT_EQ(distinct.size(), 586u);
    EXPECT_EQ(groups[8].indexes[2], 355);
    EXPECT_EQ(groups[0].shownIcon, 173);

    // The custom group needs a count above 1000. It starts at index 1001 and ends before the
    // count: 1001 gives an empty group, 1003 gives 1001 and 1002.
    EXPECT_EQ(IconGroupsFor(1000).size(), 13u);
    ASSERT_EQ(IconGroupsFor(1001).size(), 14u);
    EXPECT_TRUE(IconGroupsFor(1001).back().indexes.empty());
    EXPECT_EQ(IconGroupsFor(1003).back().indexes, (std::vector<std::int32_t>{1001, 1002}));
}

} // namespace
