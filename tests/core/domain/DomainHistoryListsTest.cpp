// The histories of the transaction editor: past descriptions, names of category entries, and the
// History menu's recent transactions and templates.
#include "DomainFixture.h"

namespace tavix::testing {
namespace {

// The helpers store entries with a description and reduce the lists returned to plain values. They
// keep the order in which the data base delivers, so the expectations below check order as well as
// content.
class DomainHistoryListsTest : public DomainFixture {
protected:
    // The transaction comes by value, so the text and category can be set on a temporary from
    // Expense or Movement before it is stored.
    uint64_t AddDescribed(TTransaction transaction, const char16_t* description, uint64_t category = 0) {
        transaction.description = description;
        transaction.category = category;
        return Add(transaction);
    }
    uint64_t AddSchedule(uint64_t source, uint64_t target, const char16_t* description,
                         uint64_t category = 0) {
        TScheduledTransaction schedule;
        // Only the part shared with ordinary transactions is assigned; the fields of the schedule
        // itself keep their defaults.
        static_cast<TransactionFields&>(schedule) = Movement(0, source, target, 1);
        schedule.description = description;
        schedule.category = category;
        return db.AddScheduledTransaction(schedule);
    }

    // Holds the fields the tests compare. The defaulted equality lets a whole row be checked at
    // once.
    struct Item {
        int32_t kind;
        uint64_t entry;
        uint64_t category;
        std::u16string text;
        uint8_t scheduled;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> Descriptions() {
        std::vector<AutoCompleteItem> items;
        const int32_t count = db.GetDescriptionHistory(items);
        EXPECT_EQ(count, static_cast<int32_t>(items.size()));
        std::vector<Item> out;
        for (const AutoCompleteItem& item : items)
            out.push_back({item.Kind, item.EntryId, item.CategoryId, item.Text, item.IsScheduled});
        return out;
    }
    std::vector<std::u16string> Names(uint64_t key) {
        std::vector<AutoCompleteItem> items;
        db.GetCategoryHistory(key, items);
        std::vector<std::u16string> out;
        for (const AutoCompleteItem& item : items)
            out.push_back(item.Text);
        return out;
    }
};

TEST_F(DomainHistoryListsTest, DescriptionsAreUniquePerKindCategoryAndExactText) {
    // A transaction with the same kind, category and text takes the place of this schedule. The
    // Rent schedule has no such twin and stays, marked as scheduled.
    const uint64_t schedule = AddSchedule(cash, 0, u"Lunch", food);
    const uint64_t onlyScheduled = AddSchedule(cash, bank, u"Rent");
    const uint64_t lunch1 = AddDescribed(Expense(-2, cash, 5), u"Lunch", food);
    const uint64_t lunch2 = AddDescribed(Expense(-9, bank, 6), u"Lunch", food); // larger id wins, not date
    const uint64_t lunchIncome = AddDescribed(Income(0, cash, 6), u"Lunch", food);
    const uint64_t lunchOther = AddDescribed(Expense(0, cash, 6), u"Lunch", groceries);
    // Text is compared exactly, so lunch, Lunch and LUNCH remain three entries.
    const uint64_t lower = AddDescribed(Expense(0, cash, 6), u"lunch", food);
    const uint64_t upper = AddDescribed(Expense(0, cash, 6), u"LUNCH", food);
    const uint64_t none = AddDescribed(Expense(0, cash, 6), u"Bus");
    const uint64_t empty = AddDescribed(Expense(0, cash, 6), u"");
    const uint64_t transfer = AddDescribed(Movement(0, cash, bank, 6), u"Savings");
    const uint64_t neither = AddDescribed(Movement(0, 0, 0, 6), u"Odd"); // no withdraw account: income
    (void)lunch1;
    (void)schedule;

    // Rows are ordered by kind, then category id, then text. Kind 0 is an expense, 1 an income and
    // 2 a transfer. Category 0 comes first, so Bus stands before the lunches, and capitals sort
    // before small letters: LUNCH, Lunch, lunch.
    const std::vector<Item> expected = {
        {0, empty, 0, u"", 0},
        {0, none, 0, u"Bus", 0},
        {0, upper, food, u"LUNCH", 0},
        {0, lunch2, food, u"Lunch", 0},
        {0, lower, food, u"lunch", 0},
        {0, lunchOther, groceries, u"Lunch", 0},
        {1, neither, 0, u"Odd", 0},
        {1, lunchIncome, food, u"Lunch", 0},
        {2, onlyScheduled, 0, u"Rent", 1},
        {2, transfer, 0, u"Savings", 0},
    };
    const std::vector<Item> items = Descriptions();
    // Stops the test on a different length, since the loop indexes both lists by the same counter.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i], expected[i]);
    }
}

TEST_F(DomainHistoryListsTest, DescriptionsLeaveOutHiddenAccountsAndReferences) {
    // Bob owns the account and it is hidden, so for Ann any transaction touching it has to drop
    // out, whether it is the source or the target.
    auto hidden = std::make_unique<TAccount>();
    hidden->SetAccess(0, 1, bob);
    const uint64_t bobsAccount = db.AddEntry(hidden, NewEntryId());
    AddDescribed(Expense(0, bobsAccount, 1), u"Hidden account");
    AddDescribed(Movement(0, cash, bobsAccount, 1), u"Hidden target");
    // Ann owns this category, but its parent is hidden from her, and that is enough to drop the
    // transaction.
    AddDescribed(Expense(0, cash, 1), u"Hidden category", secretChild);
    TTransaction payee = Expense(0, cash, 1);
    payee.payee = secret;
    AddDescribed(payee, u"Hidden payee");
    AddDescribed(Expense(0, cash, 1), u"Visible", fruit);
    AddSchedule(cash, 0, u"Hidden template", secret);
    AddSchedule(cash, 0, u"Visible template");

    // Five transactions and two templates, each with a text of its own, so none is merged with
    // another.
    EXPECT_EQ(Descriptions().size(), 7u) << "the administrator sees everything";
    LogIn(ann);
    const std::vector<Item> items = Descriptions();
    ASSERT_EQ(items.size(), 2u);
    // The template has category 0 and therefore stands before the transaction filed under fruit.
    EXPECT_EQ(items[0].text, u"Visible template");
    EXPECT_EQ(items[1].text, u"Visible");

    // The History menu leaves out the same entries.
    std::vector<TransactionHistory> history, templates;
    // A limit of 0 sets no bound, and with no account on either side the menu still lists
    // expenses.
    db.GetTransactionHistory(history, templates, 0, 0, 0);
    std::vector<std::u16string> names;
    for (const TransactionHistory& item : history)
        names.push_back(item.Description);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Visible"}));
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].Description, u"Visible template");
}

TEST_F(DomainHistoryListsTest, NamesFollowTheKindTreesOrOneLevelBelowACategory) {
    const uint64_t bonus = AddCategory(salary, u"Bonus");
    const uint64_t cousin = AddCategory(me, u"Cousin");
    // No category has this parent id, so the orphan and its child hang below no root.
    const uint64_t orphan = AddCategory(424242, u"Orphan");
    AddCategory(orphan, u"Orphan child");
    // Events have a root of their own, so this name must not turn up in any of the lists below.
    AddCategory(kRootEvents, u"Birthday");
    (void)bonus;
    (void)cousin;
    struct Case {
        const char* name;
        // A root as key asks for the whole tree of that kind at every depth; the id of a category
        // asks for its direct children alone. Below food that is Groceries but not Fruit. Names
        // come in the order the categories were added, which is why Bonus follows Secret child.
        // Gifts, filed directly under the transactions' root, counts as both income and expense.
        uint64_t key;
        std::vector<std::u16string> names;
    };
    // The orphan, named by nothing, stands among the transactions' categories as in the trees.
    const Case cases[] = {
        {"every transaction category",
         kRootTransactions,
         {u"Food", u"Groceries", u"Fruit", u"Salary", u"Gifts", u"Secret", u"Secret child", u"Bonus",
          u"Orphan", u"Orphan child"}},
        {"income and both", kRootIncome, {u"Salary", u"Gifts", u"Bonus", u"Orphan", u"Orphan child"}},
        {"expenses and both",
         kRootExpense,
         {u"Food", u"Groceries", u"Fruit", u"Gifts", u"Secret", u"Secret child", u"Orphan", u"Orphan child"}},
        {"family members at every depth", kRootFamilyMembers, {u"Me", u"Cousin"}},
        {"payees", kRootPayees, {u"Shop", u"Market"}},
        {"projects", kRootProjects, {u"House"}},
        {"one level below a category", food, {u"Groceries"}},
        {"below a leaf", fruit, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(c.key), c.names);
    }

    // Secret is hidden from Ann and takes Secret child with it, although that one is hers.
    LogIn(ann);
    EXPECT_EQ(Names(kRootExpense), (std::vector<std::u16string>{u"Food", u"Groceries", u"Fruit", u"Gifts",
                                                                u"Orphan", u"Orphan child"}))
        << "a hidden category drops with everything below it";
}

// A category whose parent is gone, or whose parents loop, is offered under the root the trees show
// it at: that of the kind naming it. Its stored parent stays.
TEST_F(DomainHistoryListsTest, AStrayCategoryIsOfferedWhereTheTreesShowIt) {
    constexpr uint64_t kGone = 987654321;
    const uint64_t payee = AddCategory(kGone, u"Stray payee");
    AddCategory(payee, u"Below the stray payee");
    AddCategory(kGone, u"Hidden stray", bob, /*hidden=*/1);
    // A loop cannot be added in one go, as each category would need the other's id first. The
    // lower one starts with a missing parent and is pointed at the higher one afterwards.
    const uint64_t loopLow = AddCategory(kGone, u"Loop low");
    const uint64_t loopHigh = AddCategory(loopLow, u"Loop high");
    {
        // The change is made on a clone and stored again, so the data base takes it as an ordinary
        // edit; the stored entry is const and is not altered in place.
        auto low = std::unique_ptr<TBaseEntry>(StoredCategory(loopLow).Clone());
        low->GetStrings(db); // the store writes the texts the copy holds
        static_cast<TCategory&>(*low).parentId = loopHigh;
        ASSERT_TRUE(db.StoreEntry(low));
    }
    TTransaction bought = Expense(0, cash, 5);
    // Being named here as a payee is what moves the stray category, and the one below it, to the
    // payees' root.
    bought.payee = payee;
    (void)Add(bought);
    struct Case {
        const char* name;
        uint64_t key;
        std::vector<std::u16string> names;
    };
    // The loop is entered at its smallest id, so Loop low acts as the top and Loop high stands
    // below it. Asking below Loop high gives nothing, or Loop low would appear a second time and
    // the walk could go round without end.
    const Case cases[] = {
        {"named as a payee", kRootPayees, {u"Shop", u"Market", u"Stray payee", u"Below the stray payee"}},
        {"one level below it", payee, {u"Below the stray payee"}},
        {"a loop, named by nothing",
         kRootIncome,
         {u"Salary", u"Gifts", u"Hidden stray", u"Loop low", u"Loop high"}},
        {"a loop once, from its smallest id", loopLow, {u"Loop high"}},
        {"and nothing below the other", loopHigh, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(c.key), c.names);
    }
    std::vector<AutoCompleteItem> items;
    db.GetCategoryHistory(kRootPayees, items);
    ASSERT_EQ(items.size(), 4u);
    // Item 2 is the stray payee. It is reported under the payees' root, while the entry itself
    // keeps the missing parent: where it is shown is worked out and not written back.
    EXPECT_EQ(items[2].CategoryId, kRootPayees);
    EXPECT_EQ(StoredCategory(payee).parentId, kGone);

    LogIn(ann);
    // Nothing names Hidden stray or the loop, so they stand among the transactions' categories.
    // Ann loses the hidden one only, since a missing parent does not hide a category.
    EXPECT_EQ(Names(kRootIncome),
              (std::vector<std::u16string>{u"Salary", u"Gifts", u"Loop low", u"Loop high"}))
        << "a stray category hidden from the user stays hidden";
}

TEST_F(DomainHistoryListsTest, NameItemsCarryIdParentAndIcon) {
    auto category = std::make_unique<TCategory>();
    category->parentId = kRootProjects;
    category->name = u"Garden";
    category->icon = 17;
    const uint64_t garden = db.AddEntry(category, NewEntryId());
    std::vector<AutoCompleteItem> items;
    EXPECT_EQ(db.GetCategoryHistory(kRootProjects, items), 2);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].EntryId, garden);
    // CategoryId carries the parent here, whereas for descriptions it carries the category of the
    // transaction.
    EXPECT_EQ(items[1].CategoryId, kRootProjects);
    EXPECT_EQ(items[1].ImageIndex, 17);
    EXPECT_EQ(items[1].Kind, 0);
}

TEST_F(DomainHistoryListsTest, HistoryKeepsTheNewestDistinctDescriptionsOfTheKind) {
    // For a repeated text the latest date wins, so day -10 beats day -12; on the same day the
    // higher id wins, as with Milk. The description list instead goes by id alone.
    const uint64_t bread3 = AddDescribed(Expense(-12, cash, 1), u"Bread", food);
    const uint64_t bread5 = AddDescribed(Expense(-10, cash, 1), u"Bread", food);
    const uint64_t sameDayLow = AddDescribed(Expense(-5, cash, 1), u"Milk");
    const uint64_t sameDayHigh = AddDescribed(Expense(-5, bank, 1), u"Milk");
    const uint64_t lower = AddDescribed(Expense(-20, cash, 1), u"bread");
    // An empty description is left out of the menu, although the description list offers it.
    AddDescribed(Expense(0, cash, 1), u"");
    AddDescribed(Income(0, cash, 1), u"Wage");
    AddDescribed(Movement(0, cash, bank, 1), u"Move");
    // No category has this id. The transaction still appears, but with category 0, no category
    // name and icon 0.
    const uint64_t deleted = AddDescribed(Expense(-30, cash, 1), u"Lost", 999999);
    (void)bread3;
    // Templates are not merged by text: both Rent schedules are expected in the list. The Wage
    // schedule is an income and stays out when expenses are asked for.
    AddSchedule(cash, 0, u"Rent");
    AddSchedule(cash, 0, u"Rent");
    AddSchedule(cash, 0, u"Bread");
    AddSchedule(0, cash, u"Wage");

    std::vector<TransactionHistory> history, templates;
    // The accounts only choose the kind: a source alone asks for expenses. Milk is found through
    // its entry in the bank account although cash is passed.
    db.GetTransactionHistory(history, templates, 24, cash, 0);
    std::vector<std::pair<std::u16string, uint64_t>> got;
    for (const TransactionHistory& item : history)
        got.emplace_back(item.Description, item.EntryId);
    // Sorted by exact text and not by date, so the small letter puts bread behind Milk.
    EXPECT_EQ(got, (std::vector<std::pair<std::u16string, uint64_t>>{
                       {u"Bread", bread5}, {u"Lost", deleted}, {u"Milk", sameDayHigh}, {u"bread", lower}}));
    (void)sameDayLow;
    EXPECT_EQ(history[0].Category, food);
    EXPECT_EQ(history[0].CategoryName, u"Food");
    EXPECT_EQ(history[1].Category, 0u);
    EXPECT_TRUE(history[1].CategoryName.empty());
    EXPECT_EQ(history[1].Icon, 0);

    std::vector<std::u16string> names;
    for (const TransactionHistory& item : templates)
        names.push_back(item.Description);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Bread", u"Rent", u"Rent"}));

    // A target alone asks for incomes. The vectors are used again, so each call has to replace
    // what they held.
    db.GetTransactionHistory(history, templates, 24, 0, bank);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Description, u"Wage");
    // With both accounts given, transfers are asked for. The stored one runs from cash to bank and
    // is found with the accounts the other way round, so direction does not count.
    db.GetTransactionHistory(history, templates, 24, bank, cash);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Description, u"Move");
    // No transfer was scheduled, and the expense templates of the first call must be gone.
    EXPECT_TRUE(templates.empty());
}

TEST_F(DomainHistoryListsTest, HistoryLimitTakesTheNewestAndSortsThem) {
    for (int i = 0; i < 30; ++i) {
        std::u16string text = u"Item ";
        // The multiplier scatters the first letter so that the order by text differs from the
        // order by date. The two letters together keep all 30 texts distinct: i = 0 gives Item Aa
        // and i = 26 gives Item Ca, as 26 * 7 = 182, 182 % 30 = 2.
        text += static_cast<char16_t>(u'A' + (i * 7) % 30 % 26);
        text += static_cast<char16_t>(u'a' + i % 26);
        TTransaction expense = Expense(-i, cash, 1);
        expense.description = text;
        Add(expense);
    }
    std::vector<TransactionHistory> history, templates;
    db.GetTransactionHistory(history, templates, 24, cash, 0);
    // There is one expense a day from today back to day -29, so the newest 24 reach back to day
    // -23. Sorting first and cutting afterwards would let older ones in, which the date check
    // below would catch.
    ASSERT_EQ(history.size(), 24u);
    EXPECT_TRUE(std::is_sorted(history.begin(), history.end(),
                               [](const auto& a, const auto& b) { return a.Description < b.Description; }));
    for (const TransactionHistory& item : history)
        EXPECT_GE(Stored(item.EntryId).date, Day(-23));
    // A limit of 0 means no limit, so all 30 come back.
    db.GetTransactionHistory(history, templates, 0, cash, 0);
    EXPECT_EQ(history.size(), 30u);
}

} // namespace
} // namespace tavix::testing
