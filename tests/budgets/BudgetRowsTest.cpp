// The page's rows over a small data base: the interval and group rows, the figures and signs of
// the shown period, rows out of range, the reference, tag, owner and access cells, the group sums
// in the display currency, the group members and the search.

#include "BudgetRows.h"
#include "BudgetFixture.h"
#include "HiddenTagCases.h"
#include "LocaleAmounts.h"
#include "ShownColumns.h"
#include "Transactionstreeutils.h"
#include "User.h"

#include <gtest/gtest.h>

namespace {

using namespace budgettest;
using namespace budgets;

// The base class and its helpers supply the data base and its entries, such as groceries, food and
// eur. The fixture adds one tree, one set of options and one member map. A test adds budgets and
// spending, sets the options, calls Build and then reads the tree through Find, Text and Value.
// The figures are calculated when Build runs, so a test that changes data or options has to build
// again before it looks.
class BudgetRows : public ::testing::Test, public BudgetData {
protected:
    BudgetRows() {
        // The header is set up once for the fixture's tree, as Build only fills in rows. Cells are
        // looked up later by column tag, not by position.
        VTUtils::SetupHeaderColumns(tree, EveryColumnInTagOrder(kBudgetColumnCount), 0);
        options.db = db;
        options.viewCurrency = eur;
        // The month names reach the rows through the options, so the captions the tests expect,
        // such as June 2024, come from this list.
        options.monthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                              u"July",    u"August",   u"September", u"October", u"November", u"December"};
    }

    // Rebuilds the rows from the options as they stand. The member lists are emptied first, so a
    // second build in one test starts without the ids of the first. The same expenseView goes into
    // the calculation and, with the options, into the rows; the two must agree on the view.
    void Build() {
        members.clear();
        BuildBudgetRows(tree, options, Calculated(options.expenseView), members);
    }
    // Walks down from the root, one child key a step: an interval constant, then category ids when
    // the rows are grouped, then the budget's id. It stops with null at the first key that has no
    // child, so null can mean a missing parent as well as a missing budget. An empty path gives
    // the root.
    TVTNode* Find(std::initializer_list<std::uint64_t> path) {
        TVTNode* node = tree.Root();
        for (std::uint64_t key : path) {
            node = tree.FindChildByKey(node, key);
            if (node == nullptr) return nullptr;
        }
        return node;
    }
    // The question mark stands for a row without such a cell, so a test that expects an empty text
    // still fails when the cell itself is missing.
    static std::u16string Text(const TVTNode* node, int tag) {
        const VTUtils::VTColumn* cell = node->Row.CellOf(tag);
        return cell != nullptr ? cell->Text.str() : u"?";
    }
    // Reads the number held in the cell, not its text. Nothing is checked for null here, so the
    // row must exist and must have a cell for the tag.
    static double Value(const TVTNode* node, int tag) { return node->Row.CellOf(tag)->Value; }

    TVTNodeTree tree;
    BudgetRowOptions options;
    GroupMembers members;
};

// Takes one set of budgets through three builds: the current month, the month before and the
// Savings view. The days are relative to the fixture's today, so -2 falls in June 2024 and -20 in
// May.
TEST_F(BudgetRows, FiguresAndSignsOfTheShownPeriod) {
    const std::uint64_t groceriesBudget = AddBudget(u"Groceries", 100, groceries);
    const std::uint64_t foodBudget = AddBudget(u"Food", 100, food);
    // The trailing true makes this a saving target, so it has no row until expenseView is switched
    // off further down.
    const std::uint64_t savings = AddBudget(u"Holiday", 100, salary, true);
    Spend(-2, 30, groceries); // this month
    Spend(-20, 130, food);    // last month (15 May .. 31 May is May)
    Earn(-1, 1000, salary);   // income counts only for saving targets

    Build();
    struct Case {
        const char* name;
        std::uint64_t id;
        std::u16string interval, target, actual, remainder;
        double progress;
        bool negative;
    };
    // The 30 is booked on groceries alone, yet both budgets count it, because groceries lies below
    // food. The 130 of May must stay out of June: counted there, the food budget would show 160
    // spent and -60 left.
    const Case cases[] = {
        {"30 spent of 100", groceriesBudget, u"June 2024", Shown(u"\u20AC100.00"), Shown(u"\u20AC30.00"),
         Shown(u"\u20AC70.00"), 0.3, false},
        {"a parent category counts its sub-categories", foodBudget, u"June 2024", Shown(u"\u20AC100.00"),
         Shown(u"\u20AC30.00"), Shown(u"\u20AC70.00"), 0.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVTNode* row = Find({kBudgetIntervalMonth, c.id});
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(row, kColInterval), c.interval);
        EXPECT_EQ(Text(row, kColTarget), c.target);
        EXPECT_EQ(Text(row, kColActual), c.actual);
        EXPECT_EQ(Text(row, kColRemainder), c.remainder);
        EXPECT_DOUBLE_EQ(Value(row, kColProgress), c.progress);
        EXPECT_EQ(row->Row.CellOf(kColRemainder)->Negative, c.negative);
    }
    EXPECT_EQ(Find({kBudgetIntervalMonth, savings}), nullptr) << "saving targets live in the Savings view";

    // A month back the food budget is overspent.
    options.periodOffset = -1;
    // Called directly and not through Build, so members is not emptied here and Calculated gets no
    // view argument. Only the offset differs from the first build. May holds the 130 booked on
    // food, which gives 100 - 130 = -30 left and a progress of 130 / 100 = 1.3.
    BuildBudgetRows(tree, options, Calculated(), members);
    const TVTNode* food = Find({kBudgetIntervalMonth, foodBudget});
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(Text(food, kColInterval), u"May 2024");
    EXPECT_EQ(Text(food, kColActual), Shown(u"\u20AC130.00"));
    EXPECT_EQ(Text(food, kColRemainder), Shown(u"\u20AC-30.00"));
    EXPECT_TRUE(food->Row.CellOf(kColRemainder)->Negative);
    EXPECT_DOUBLE_EQ(Value(food, kColProgress), 1.3);

    options.periodOffset = 0;
    options.expenseView = false;
    Build();
    // For a saving target the remainder is the actual less the target, 1,000 - 100 = 900, so
    // saving more than planned gives a positive figure. For spending the subtraction runs the
    // other way round.
    const TVTNode* holiday = Find({kBudgetIntervalMonth, savings});
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ(Text(holiday, kColActual), Shown(u"\u20AC1,000.00"));
    EXPECT_EQ(Text(holiday, kColRemainder), Shown(u"\u20AC900.00"));
    EXPECT_DOUBLE_EQ(Value(holiday, kColProgress), 10.0);
    // The one budget of this month stands at ten times its target, so going by the ratio alone its
    // bar would count as overspent. The flag on the interval row is what rules that out.
    EXPECT_FALSE(Find({kBudgetIntervalMonth})->Row.RedOverflow)
        << "the Savings view draws no over-budget mark";
}

// Builds twice at an offset that no record reaches. Without showAll the budget gets no row, but
// its id is still in the member list of its interval, so the member map must not be read as a list
// of the visible rows.
TEST_F(BudgetRows, RowsOutOfRangeShowOnlyWithShowAll) {
    const std::uint64_t id = AddBudget(u"Groceries", 100, groceries);
    options.periodOffset = -500; // far beyond the history
    Build();
    ASSERT_NE(Find({kBudgetIntervalMonth}), nullptr) << "the interval row stays";
    EXPECT_EQ(Find({kBudgetIntervalMonth, id}), nullptr);
    EXPECT_EQ(members[kBudgetIntervalMonth], std::vector<std::uint64_t>{id}) << "listed all the same";

    options.showAll = true;
    Build();
    const TVTNode* row = Find({kBudgetIntervalMonth, id});
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Row.Dimmed);
    // There is no period to take a figure from, so the target is an empty text and not an amount
    // of zero, which would read as a real budget of nothing.
    EXPECT_EQ(Text(row, kColTarget), u"");
    EXPECT_FALSE(Text(row, kColInterval).empty()) << "the budget's span";
    EXPECT_EQ(row->Row.Base, 0);
}

// The three budgets hang in three different places: below a sub-category, directly below the
// parent category beside that sub-category, and directly below the interval row.
TEST_F(BudgetRows, GroupRowsSumInTheDisplayCurrency) {
    const std::uint64_t groceriesBudget = AddBudget(u"Groceries", 100, groceries);
    const std::uint64_t dollars = AddBudget(u"Food in dollars", 100, food, false, usd);
    const std::uint64_t loose = AddBudget(u"Anything", 40);
    Spend(-2, 30, groceries);
    options.groupByCategory = true;
    Build();

    const TVTNode* foodRow = Find({kBudgetIntervalMonth, food});
    const TVTNode* groceriesRow = Find({kBudgetIntervalMonth, food, groceries});
    ASSERT_NE(foodRow, nullptr);
    ASSERT_NE(groceriesRow, nullptr) << "the sub-category under its parent";
    ASSERT_NE(Find({kBudgetIntervalMonth, food, groceries, groceriesBudget}), nullptr);
    const TVTNode* dollarRow = Find({kBudgetIntervalMonth, food, dollars});
    ASSERT_NE(dollarRow, nullptr);
    EXPECT_EQ(Text(dollarRow, kColTarget), Shown(u"$100.00")) << "a budget shows its own currency";
    ASSERT_NE(Find({kBudgetIntervalMonth, loose}), nullptr) << "no category: under the interval row";

    // 100 + 100 dollars at half a euro; the dollar budget counts the groceries in dollars.
    EXPECT_EQ(Text(foodRow, kColTarget), Shown(u"\u20AC150.00"));
    EXPECT_DOUBLE_EQ(Value(foodRow, kColTarget), 150);
    // The dollar budget covers food, so it counts the 30 euros of groceries as 60 dollars, which
    // turn back into 30 euros in the group's sum. The same spending is therefore added once for
    // each budget that counts it.
    EXPECT_DOUBLE_EQ(Value(foodRow, kColActual), 30 + 30);
    EXPECT_DOUBLE_EQ(Value(foodRow, kColProgress), 60.0 / 150.0);
    const TVTNode* month = Find({kBudgetIntervalMonth});
    // The 150 of the food group plus the 40 of the budget without a category.
    EXPECT_DOUBLE_EQ(Value(month, kColTarget), 190);
    EXPECT_EQ(Text(month, kColName), u"Month");

    // One map holds the lists for both kinds of group, keyed by category id or by interval
    // constant. A parent category also lists the budgets of its sub-categories, and the lists are
    // compared in order.
    EXPECT_EQ(members[groceries], std::vector<std::uint64_t>{groceriesBudget});
    EXPECT_EQ(members[food], (std::vector<std::uint64_t>{groceriesBudget, dollars}));
    EXPECT_EQ(members[kBudgetIntervalMonth].size(), 3u);
}

// Spending in another currency at a rate of four decimals leaves parts of a cent. A household
// adds up the figures the rows show: a row's remainder is its target less its actual, and a group
// holds the sum of its rows, to the cent.
TEST_F(BudgetRows, ConvertedFiguresAddUpAsTheRowsShowThem) {
    const std::uint64_t francs = AddCurrency(u"CHF");
    ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
    const std::uint64_t card = AddAccount(u"Card", francs);
    const std::uint64_t groceriesBudget = AddBudget(u"Groceries", 100, groceries);
    const std::uint64_t foodBudget = AddBudget(u"Food", 50, food);
    Spend(-2, 10, groceries, card); // 12.345 euros
    Build();

    struct Case {
        const char* name;
        // A path instead of a budget id, so the month row, which is a group, goes through the same
        // checks as its budgets.
        std::initializer_list<std::uint64_t> path;
        std::u16string target, actual, remainder;
    };
    // Each figure is rounded to the cent before the next one is derived from it. 12.345 becomes
    // 12.35, so 100 - 12.35 leaves 87.65, and the month holds 12.35 + 12.35 = 24.70. Adding the
    // unrounded amounts would give 24.69, which no longer matches the two rows below the month.
    const Case cases[] = {
        {"groceries",
         {kBudgetIntervalMonth, groceriesBudget},
         Shown(u"\u20AC100.00"),
         Shown(u"\u20AC12.35"),
         Shown(u"\u20AC87.65")},
        {"food",
         {kBudgetIntervalMonth, foodBudget},
         Shown(u"\u20AC50.00"),
         Shown(u"\u20AC12.35"),
         Shown(u"\u20AC37.65")},
        {"the month adds up its rows",
         {kBudgetIntervalMonth},
         Shown(u"\u20AC150.00"),
         Shown(u"\u20AC24.70"),
         Shown(u"\u20AC125.30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVTNode* row = Find(c.path);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(row, kColTarget), c.target);
        EXPECT_EQ(Text(row, kColActual), c.actual);
        EXPECT_EQ(Text(row, kColRemainder), c.remainder);
    }
}

TEST_F(BudgetRows, TheBarMeasuresTheFiguresAsShown) {
    const std::uint64_t francs = AddCurrency(u"CHF");
    ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
    const std::uint64_t card = AddAccount(u"Card", francs);
    // Rent and Fuel lie directly below the expense root, so what is spent on one counts neither
    // for the other nor for the groceries budget.
    const std::uint64_t rent = AddCategory(kRootExpense, u"Rent");
    const std::uint64_t fuel = AddCategory(kRootExpense, u"Fuel");
    // 1.10 + 2.20 adds up to 3.3000000000000003; 10 francs are 12.345 euros, shown 12.35.
    const std::uint64_t cents = AddBudget(u"Cents", 3.30, groceries);
    const std::uint64_t converted = AddBudget(u"Converted", 12.35, rent);
    const std::uint64_t over = AddBudget(u"Over", 12.34, fuel);
    Spend(-2, 1.10, groceries);
    Spend(-3, 2.20, groceries);
    Spend(-2, 10, rent, card);
    Spend(-2, 10, fuel, card);
    Build();

    struct Case {
        const char* name;
        std::uint64_t id;
        std::u16string remainder;
        double progress;
    };
    // Progress is the rounded actual over the target. Left unrounded, the first ratio would be
    // 3.3000000000000003 / 3.30, a hair above 1, and the second 12.345 / 12.35, a hair below it.
    // The third budget really is a cent over and has to stay above 1.
    const Case cases[] = {
        {"cents spent to the cent", cents, Shown(u"\u20AC0.00"), 1.0},
        {"a converted sum spent to the cent", converted, Shown(u"\u20AC0.00"), 1.0},
        {"a cent overspent", over, Shown(u"\u20AC-0.01"), 12.35 / 12.34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVTNode* row = Find({kBudgetIntervalMonth, c.id});
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(row, kColRemainder), c.remainder);
        // The bar draws its overspent mark above 1, so the ratio must be exact, not nearly so.
        EXPECT_EQ(Value(row, kColProgress), c.progress);
    }
}

// A cent over in francs and a cent under in euros: the month sums parts of a cent over, which it
// shows as nothing at all, and its bar must not mark it overspent.
TEST_F(BudgetRows, AGroupAcrossCurrenciesMeasuresItsFiguresAsShown) {
    const std::uint64_t francs = AddCurrency(u"CHF");
    ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
    const std::uint64_t card = AddAccount(u"Card", francs);
    const std::uint64_t rent = AddCategory(kRootExpense, u"Rent");
    AddBudget(u"Rent", 10, rent, false, francs);
    AddBudget(u"Groceries", 3.30, groceries);
    Spend(-2, 10.01, rent, card); // 12.357345 euros of a target of 12.345
    Spend(-2, 3.29, groceries);
    Build();

    const TVTNode* month = Find({kBudgetIntervalMonth});
    ASSERT_NE(month, nullptr);
    // Unrounded, the target is 12.345 + 3.30 = 15.645 and the actual 12.357345 + 3.29 = 15.647345.
    // The 0.002345 between them is lost at two decimals, so both show 15.65. Dividing the
    // unrounded sums would give about 1.00015, above the mark.
    EXPECT_EQ(Text(month, kColTarget), Shown(u"\u20AC15.65"));
    EXPECT_EQ(Text(month, kColActual), Shown(u"\u20AC15.65"));
    EXPECT_EQ(Text(month, kColRemainder), Shown(u"\u20AC0.00"));
    EXPECT_EQ(Value(month, kColProgress), 1.0);
}

// 10 francs to spend and 3 spent: 12.35 and 3.70 euros as the month shows them, where the 7 francs
// left are 8.6415 euros. The month's remainder is its target less its actual as it shows them.
TEST_F(BudgetRows, AGroupsRemainderIsItsTargetLessItsActualAsShown) {
    const std::uint64_t francs = AddCurrency(u"CHF");
    ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
    const std::uint64_t card = AddAccount(u"Card", francs);
    const std::uint64_t rent = AddCategory(kRootExpense, u"Rent");
    const std::uint64_t budget = AddBudget(u"Rent", 10, rent, false, francs);
    Spend(-2, 3, rent, card);
    Build();

    const TVTNode* row = Find({kBudgetIntervalMonth, budget});
    ASSERT_NE(row, nullptr);
    // The budget's own row stays in francs, where 10 - 3 = 7 needs no conversion and no rounding.
    EXPECT_EQ(Text(row, kColRemainder), Shown(u"CHF7.00"));
    const TVTNode* month = Find({kBudgetIntervalMonth});
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(Text(month, kColTarget), Shown(u"\u20AC12.35"));
    EXPECT_EQ(Text(month, kColActual), Shown(u"\u20AC3.70"));
    // 12.35 - 3.70 = 8.65. Converting the 7 francs instead would show 8.64, a cent off the two
    // figures beside it.
    EXPECT_EQ(Text(month, kColRemainder), Shown(u"\u20AC8.65"));
}

TEST_F(BudgetRows, ReferenceTagOwnerAndAccessCells) {
    auto budget = std::make_unique<TBudget>();
    budget->name = u"Tagged";
    budget->interval = kBudgetIntervalYear;
    budget->category = groceries;
    budget->familyMember = me;
    budget->payee = shop;
    budget->project = 999; // no such entry
    budget->tags = {holiday};
    // The arguments are read-only, hidden and owner. With 0 as its owner the budget names no user
    // entry, so the owner cell falls back to options.ownerFallback.
    budget->SetAccess(1, 1, 0);
    const std::uint64_t one = db->AddEntry(budget, NewEntryId());
    auto twoTags = std::make_unique<TBudget>();
    twoTags->name = u"Two tags";
    twoTags->interval = kBudgetIntervalYear;
    twoTags->tags = {holiday, weekly, 12345};
    const std::uint64_t two = db->AddEntry(twoTags, NewEntryId());
    options.ownerFallback = u"Administrator";
    Build();

    const TVTNode* tagged = Find({kBudgetIntervalYear, one});
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(Text(tagged, kColCategory), u"Groceries") << "the name, not the path";
    EXPECT_EQ(Text(tagged, kColFamily), u"Me");
    EXPECT_EQ(Text(tagged, kColPayee), u"Shop");
    // An id without an entry leaves the cell empty; the bare number is not shown in its place.
    EXPECT_EQ(Text(tagged, kColProject), u"");
    EXPECT_EQ(Text(tagged, kColTags), u"Holiday");
    EXPECT_EQ(Text(tagged, kColOwner), u"Administrator");
    const VTUtils::VTColumn* access = tagged->Row.CellOf(kColAccess);
    // The icons are copied into a vector so that one comparison covers their values, their number
    // and their order.
    EXPECT_EQ(std::vector<std::uint32_t>(access->Icons.begin(), access->Icons.end()),
              (std::vector<std::uint32_t>{1, 0}))
        << "hidden, then read-only";
    const TVTNode* both = Find({kBudgetIntervalYear, two});
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(Text(both, kColTags), u"") << "two tags show icons only";
    EXPECT_EQ(both->Row.CellOf(kColTags)->Icons.size(), 2u) << "an unknown tag is skipped";
    EXPECT_EQ(Find({kBudgetIntervalYear})->Row.CellOf(kColName)->Text.str(), u"Year");
}

// A tag hidden from a plain user stays off his rows, by name and by icon; a tag he may only read
// shows as any other.
TEST_F(BudgetRows, TagsHiddenFromThePlainUserStayOffHisRows) {
    const std::uint64_t bob = AddUserIn(*db, u"Bob");
    const std::uint64_t secret = AddMarkedCategoryBelow(*db, kRootTags, u"Secret", 0, 1);
    const std::uint64_t locked = AddMarkedCategoryBelow(*db, kRootTags, u"Locked", 1, 0);
    const std::vector<HiddenTagCase> cases =
        HiddenTagCases({holiday, u"Holiday"}, secret, {locked, u"Locked"});
    // Runs parallel to cases: budget i carries the tags of case i, and the loop after the build
    // pairs the two again by index.
    std::vector<std::uint64_t> ids;
    for (const auto& c : cases) {
        auto budget = std::make_unique<TBudget>();
        budget->name = u"Tagged";
        budget->interval = kBudgetIntervalYear;
        budget->tags = c.tags;
        ids.push_back(db->AddEntry(budget, NewEntryId()));
    }
    // The entries are added while the current user is still 0, the administrator. The switch comes
    // before Build because the rows are made for whoever is current at that moment.
    db->currentUser = bob;
    Build();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TVTNode* row = Find({kBudgetIntervalYear, ids[i]});
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(row, kColTags), cases[i].text);
        // Counted beside the text, since a hidden tag could still show itself by its icon when the
        // name is already gone.
        EXPECT_EQ(row->Row.CellOf(kColTags)->Icons.size(), cases[i].icons);
    }
    db->currentUser = 0;
}

// A budget of a user whose entry is hidden from the plain user shows him no owner's name; the
// administrator sees it.
TEST_F(BudgetRows, AnOwnerHiddenFromThePlainUserGoesUnnamed) {
    const std::uint64_t bob = AddUserIn(*db, u"Bob");
    auto carol = std::make_unique<TUser>();
    carol->name = u"Carol";
    carol->icon = 6;
    carol->SetAccess(0, 1, 0);
    const std::uint64_t hiddenOwner = db->AddEntry(carol, NewEntryId());
    auto budget = std::make_unique<TBudget>();
    budget->name = u"Hers";
    budget->interval = kBudgetIntervalYear;
    // The budget itself is not hidden, only the user entry of its owner. Bob therefore gets the
    // row, and what changes for him is the owner cell.
    budget->SetAccess(0, 0, hiddenOwner);
    const std::uint64_t hers = db->AddEntry(budget, NewEntryId());
    // With a fallback set, Bob's empty cell also shows that the fallback is kept for budgets
    // without an owner. Used here, it would give him the wrong name.
    options.ownerFallback = u"Administrator";
    const struct {
        const char* name;
        std::uint64_t user;
        std::u16string owner;
        std::size_t icons;
    } cases[] = {{"administrator", 0, u"Carol", 1}, {"plain user", bob, u"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->currentUser = c.user;
        Build();
        const TVTNode* row = Find({kBudgetIntervalYear, hers});
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(row, kColOwner), c.owner);
        EXPECT_EQ(row->Row.CellOf(kColOwner)->Icons.size(), c.icons);
    }
    db->currentUser = 0;
}

TEST_F(BudgetRows, SearchKeepsOnlyMatchingBudgetRows) {
    const std::uint64_t groceriesBudget = AddBudget(u"Groceries", 100, groceries);
    const std::uint64_t fuel = AddBudget(u"Fuel", 80);
    Spend(-2, 30, groceries);
    struct Case {
        const char* name;
        std::u16string search;
        bool groceriesKept, fuelKept;
    };
    // The search ignores case and works on the texts as shown. 80.00 is found in the target of
    // Fuel, while Groceries shows 100.00, 30.00 and 70.00. The caption June 2024 stands in both
    // rows, so JUNE keeps both.
    const Case cases[] = {
        {"by name", u"GROC", true, false},
        {"by a formatted amount", Shown(u"80.00"), false, true},
        {"by the period caption", u"JUNE", true, true},
        {"nothing", u"XYZ", false, false},
        {"no search", u"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.searchText = c.search;
        Build();
        EXPECT_EQ(Find({kBudgetIntervalMonth, groceriesBudget}) != nullptr, c.groceriesKept);
        EXPECT_EQ(Find({kBudgetIntervalMonth, fuel}) != nullptr, c.fuelKept);
        // The interval row stays even when no budget below it matches.
        EXPECT_NE(Find({kBudgetIntervalMonth}), nullptr);
    }
}

TEST_F(BudgetRows, FiguresWithoutTransactionCopiesAreTheSame) {
    AddBudget(u"Groceries", 100, groceries);
    AddBudget(u"Food", 300, food, false, usd);
    // A step of 7 alternates even and odd days, so groceries and food take turns, from 400 days
    // back to 55 days ahead, where the forecast lies. The C++ remainder keeps the sign of day, so
    // the amounts run from -2 to 19.
    for (int day = -400; day <= 60; day += 7)
        Spend(day, 10 + day % 13, day % 2 == 0 ? groceries : food);
    std::vector<TBudget> full, sums;
    // Calculates the same budgets twice into two lists; the flag paired with each list is the only
    // difference between the two queries.
    for (auto [list, copies] : {std::pair{&full, true}, std::pair{&sums, false}}) {
        TBudgetQuery query;
        query.dataBase = db;
        query.result = list;
        query.withTransactions = copies;
        ASSERT_TRUE(db->CalculateBudgets(query));
    }
    ASSERT_EQ(full.size(), sums.size());
    for (std::size_t b = 0; b < full.size(); ++b) {
        for (auto [a, c] : {std::pair{&full[b].history, &sums[b].history},
                            std::pair{&full[b].forecast, &sums[b].forecast}}) {
            ASSERT_EQ(a->size(), c->size());
            for (std::size_t i = 0; i < a->size(); ++i) {
                EXPECT_DOUBLE_EQ((*a)[i].actual, (*c)[i].actual);
                EXPECT_DOUBLE_EQ((*a)[i].target, (*c)[i].target);
                EXPECT_DOUBLE_EQ((*a)[i].remainder, (*c)[i].remainder);
                EXPECT_TRUE((*c)[i].transactions.empty());
            }
        }
        // The last history record is the current period. If the full run held no transactions
        // there, both runs could be alike and the comparison above would prove nothing.
        EXPECT_FALSE(full[b].history.back().transactions.empty());
    }
}

} // namespace
