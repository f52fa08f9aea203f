// The register's rows from a query's result: sections, date rows, groups, entry cells, totals and
// balances, over a small data base and without a window.

#include "LocaleAmounts.h"
#include "RegisterFixture.h"
#include "TransactionRows.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

using namespace VTUtils;

namespace {

class RegisterRows : public ::testing::Test, protected registertest::RegisterData {
protected:
    RegisterRows() {
        std::vector<Settings::TColumn> columns;
        for (std::uint32_t tag : {0u, 2u, 3u, 4u, 8u, 11u, 12u, 13u, 14u}) {
            Settings::TColumn column;
            column.Tag = tag;
            column.Visible = true;
            column.Width = 100;
            column.RightAligned = tag == 3 || tag >= 11;
            columns.push_back(column);
        }
        SetupHeaderColumns(tree, columns, 2);
        tree.SetSortAscending(true);
        rows.DisplayCurrencyId = eur;
        rows.DateFrom = Day(-5);
        rows.DateTo = Day(5);
        db->GetAccountIds(rows.AccountIds);
        salaryId = Add(-2, 0, bank, 100, u"Salary", salary);
        foodId = Add(-1, cash, 0, 30, u"Market", groceries);
        transferId = Add(-1, cash, bank, 50, u"To the bank");
        futureId = Add(1, cash, 0, 10, u"Cinema", 0, tavix::kTransactionUncleared);
    }
    void Rebuild(bool pendingEarlier = false) {
        rows.RebuildTree(tree, *db, Query(rows.DateFrom, rows.DateTo, pendingEarlier));
    }
    // A date row's caption after the fixture's year-first date pattern: the day, then the month as
    // the system's language names it.
    static std::u16string June(int day) {
        return (QString::number(day) + u' ' + QLocale().standaloneMonthName(6, QLocale::LongFormat))
            .toStdU16String();
    }
    static std::u16string Caption(const TVTNode& node) {
        for (const VTColumn& cell : node.Row.Cells)
            if (cell.Valid) return cell.Text.str();
        return {};
    }
    std::vector<std::u16string> Captions(const TVTNode* node) const {
        std::vector<std::u16string> captions;
        for (const auto& child : node->Children)
            captions.push_back(Caption(*child));
        return captions;
    }
    TVTNode* Find(std::uint64_t key, TVTNode* under = nullptr) {
        for (const auto& child : (under != nullptr ? under : tree.Root())->Children) {
            if (child->Row.Key == key && child->Row.Kind == kRowEntry) return child.get();
            if (TVTNode* found = Find(key, child.get())) return found;
        }
        return nullptr;
    }
    // The transactions of the rows' accounts and days, in euro, as the register asks for them.
    std::vector<tavix::TTransaction> ShownTransactions() const {
        tavix::TTransactionQuery query;
        query.firstDay = rows.DateFrom;
        query.lastDay = rows.DateTo;
        query.accounts = rows.AccountIds;
        std::vector<tavix::TTransaction> shown;
        db->QueryTransactions(shown, eur, query);
        return shown;
    }
    TVTNode* Top(const std::u16string& caption) {
        for (const auto& child : tree.Root()->Children)
            if (Caption(*child) == caption) return child.get();
        return nullptr;
    }
    // An account in francs at 1.2345 and one in pounds at 0.3333 to the euro: rates of four
    // decimals, whose converted amounts leave parts of a cent.
    struct ConvertedAccounts {
        std::uint64_t zurich = 0, london = 0;
    };
    void AddConvertedAccounts(ConvertedAccounts& accounts) {
        const std::uint64_t francs = AddCurrency(u"CHF");
        const std::uint64_t pounds = AddCurrency(u"GBP");
        ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
        ASSERT_TRUE(db->SetExRate(pounds, eur, 0.3333));
        accounts.zurich = AddAccount(u"Zurich", francs);
        accounts.london = AddAccount(u"London", pounds);
    }

    TVTNodeTree tree;
    TTransactionRows rows;
    std::uint64_t salaryId = 0, foodId = 0, transferId = 0, futureId = 0;
};

TEST_F(RegisterRows, ContentFlagsChooseTheTopRows) {
    const struct {
        const char* name;
        TRegisterContent content;
        std::vector<std::u16string> top;
    } cases[] = {
        {"income and expenses with total",
         {false, true, false, false, true, false},
         {u"Income", u"Expenses", u"Total"}},
        {"transfers", {false, false, true, false, false, false}, {u"Income and expenses", u"Transfers"}},
        {"loans and transfers",
         {false, true, true, true, false, false},
         {u"Income", u"Expenses", u"Transfers", u"Loans"}},
        {"dates, latest first", {true, false, false, false, false, false}, {June(14), June(13)}},
        {"dates with the future", {true, false, false, false, false, true}, {June(16), June(14), June(13)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.Clear();
        rows.Content = c.content;
        Rebuild();
        EXPECT_EQ(Captions(tree.Root()), c.top);
        EXPECT_FALSE(rows.ShowRootButtons());
    }
    tree.Clear();
    rows.Content = {};
    rows.Grouping.ByCategory = true;
    Rebuild();
    EXPECT_TRUE(rows.ShowRootButtons());
    EXPECT_EQ(Captions(tree.Root()), (std::vector<std::u16string>{u"Salary", u"Food", u"To the bank"}))
        << "groups first, in the order the entries came";
    TVTNode* foodGroup = Top(u"Food");
    ASSERT_NE(foodGroup, nullptr);
    EXPECT_EQ(Captions(foodGroup), std::vector<std::u16string>{u"Groceries"});
    EXPECT_FALSE(foodGroup->Expanded) << "without sections nothing opens by itself";
}

TEST_F(RegisterRows, EntriesGoToTheirSections) {
    rows.Content = {false, true, false, false, false, false};
    Rebuild();
    EXPECT_EQ(Find(foodId)->Parent, rows.ExpensesNode);
    EXPECT_EQ(Find(salaryId)->Parent, rows.IncomeNode);
    EXPECT_EQ(Find(transferId)->Parent, rows.IncomeNode) << "a transfer of 0 between shown accounts";
    EXPECT_EQ(Find(futureId), nullptr) << "future entries are left out";

    rows.AccountIds = {cash};
    rows.Content.TransfersSection = true;
    Rebuild();
    EXPECT_EQ(Find(transferId)->Parent, rows.TransfersNode);
    EXPECT_TRUE(rows.TransfersNode->Expanded);
}

TEST_F(RegisterRows, DaysWithoutEntriesShowTheDayBalanceDimmed) {
    rows.Content.DateRows = true;
    rows.AllDays = true;
    rows.DateFrom = Day(-3);
    rows.DateTo = Day(-1);
    Rebuild();
    ASSERT_EQ(tree.Root()->ChildCount(), 3);
    TVTNode* empty = Top(June(12));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->ChildCount(), 0);
    EXPECT_TRUE(empty->Row.Dimmed);
    EXPECT_EQ(empty->Row.CellOf(13)->Text, db->FormatAmount(0, eur, true));
    TVTNode* busy = Top(June(14));
    EXPECT_FALSE(busy->Row.Dimmed);
    EXPECT_EQ(busy->Row.CellOf(13)->Text, db->FormatAmount(70, eur, true))
        << "the balance after the day's last entry";

    Add(-3, 0, cash, 7, u"Found");
    Rebuild();
    EXPECT_EQ(empty, Top(June(12))) << "the day row keeps its node";
    EXPECT_FALSE(empty->Row.Dimmed);
    EXPECT_EQ(empty->Row.CellOf(13)->Text, db->FormatAmount(7, eur, true));
}

TEST_F(RegisterRows, UnclearedEntriesWaitForApproval) {
    const std::uint64_t pending = Add(-1, cash, 0, 5, u"Pending", 0, tavix::kTransactionUncleared);
    rows.Content = {true, false, false, false, false, true};
    Rebuild(true);
    TVTNode* row = Find(pending);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Caption(*row->Parent), u"Awaiting approval");
    EXPECT_TRUE(row->Row.Excluded);
    EXPECT_TRUE(row->Row.Dimmed);
    EXPECT_TRUE(row->Row.CellOf(13)->Text.empty());

    TVTNode* future = Find(futureId);
    ASSERT_NE(future, nullptr);
    EXPECT_EQ(Caption(*future->Parent), June(16));
    EXPECT_FALSE(future->Row.Excluded);
    EXPECT_TRUE(future->Row.Dimmed);
    EXPECT_FALSE(future->Row.CellOf(13)->Text.empty());
    EXPECT_EQ(Caption(*tree.Root()->FirstChild()), u"Awaiting approval") << "group type 0 stands first";
}

// Entries awaiting approval are struck out and count in no sum: a group that holds nothing else
// has no sum to show, where 0.00 beside their amounts would read as a wrong sum.
TEST_F(RegisterRows, AGroupOfEntriesAwaitingApprovalShowsNoSum) {
    // Fruit is a sub-category of Groceries, where the cleared "Market" is.
    const std::uint64_t pending = Add(-1, cash, 0, 5, u"Pending", fruit, tavix::kTransactionUncleared);
    Add(-2, cash, 0, 4, u"Pending", fruit, tavix::kTransactionUncleared);
    const TRegisterGrouping byCategory{true, false, false, false, false, false};
    const TRegisterGrouping byDescription{false, false, false, false, false, true};
    struct Case {
        const char* name;
        TRegisterContent content;
        TRegisterGrouping grouping;
        int rowsWithoutSum; // from the entry's parent up
    };
    const Case cases[] = {
        {"under the awaiting-approval row", {true, false, false, false, true, true}, {}, 1},
        {"under its categories there", {true, false, false, false, true, true}, byCategory, 4},
        {"under its category beside a counted one", {false, true, false, false, true, true}, byCategory, 1},
        {"under their repeated description", {false, true, false, false, true, true}, byDescription, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.Clear();
        rows.Content = c.content;
        rows.Grouping = c.grouping;
        Rebuild(true);
        TVTNode* row = Find(pending);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->Row.Excluded);
        EXPECT_EQ(row->Row.CellOf(3)->Text, db->FormatAmount(-5, eur, false));
        TVTNode* above = row->Parent;
        for (int i = 0; i < c.rowsWithoutSum; ++i, above = above->Parent) {
            SCOPED_TRACE(QString::fromStdU16String(Caption(*above)).toStdString());
            for (int tag : {3, 11, 12})
                EXPECT_TRUE(above->Row.CellOf(tag)->Text.empty()) << "tag " << tag;
            EXPECT_EQ(above->Row.Amount, 0);
        }
        if (above != tree.Root()) {
            EXPECT_FALSE(above->Row.CellOf(3)->Text.empty()) << "the row above counts the cleared entry";
        }
    }
    // A cleared entry joins the category's group rebuilt in place: it counts again.
    rows.Grouping = byCategory;
    Rebuild(true);
    ASSERT_TRUE(Find(pending)->Parent->Row.Excluded);
    Add(-1, cash, 0, 2, u"Apples", fruit);
    Rebuild(true);
    TVTNode* group = Find(pending)->Parent;
    EXPECT_FALSE(group->Row.Excluded);
    EXPECT_EQ(group->Row.CellOf(3)->Text, db->FormatAmount(-2, eur, false));
}

TEST_F(RegisterRows, RepeatedDescriptionsShareAGroup) {
    rows.Grouping = {true, false, false, false, false, true};
    const std::uint64_t rent1 = Add(-4, cash, 0, 10, u"Rent", groceries);
    const std::uint64_t rent2 = Add(-3, cash, 0, 10, u"RENT", groceries);
    Rebuild();
    TVTNode* first = Find(rent1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent, Find(rent2)->Parent);
    const VTRow& group = first->Parent->Row;
    EXPECT_EQ(group.Kind, kRowValueGroup);
    EXPECT_EQ(group.CellOf(0)->Text, u"RENT") << "the second entry's description as typed";
    EXPECT_EQ(group.Amount, -20);
    EXPECT_EQ(Find(foodId)->Parent->Row.Key, groceries) << "a single description is never grouped";
    Rebuild();
    EXPECT_EQ(Find(rent1)->Parent->Row.Kind, kRowValueGroup) << "a rebuild makes the group again";
}

TEST_F(RegisterRows, PartsOfASplitHangUnderTheirSplitRow) {
    rows.Grouping = {true, false, false, false, true, false};
    rows.CheckBoxes = true;
    const auto addSplit = [&](int offset, std::uint8_t status, const char16_t* description) {
        tavix::TSplit split;
        split.date = Day(offset);
        split.status = status;
        split.description = description;
        tavix::TTransaction first, second;
        first.sourceAccount = second.sourceAccount = cash;
        first.amountOut = 12;
        second.amountOut = 8;
        first.description = u"Bread";
        second.description = u"Cheese";
        first.category = groceries;
        second.category = fruit;
        split.parts = {first, second};
        EXPECT_TRUE(db->AddSplit(split));
        return split.parts[0].splitId;
    };
    const std::uint64_t market = addSplit(-3, tavix::kTransactionCleared, u"Market");
    const std::uint64_t unnamed = addSplit(-4, tavix::kTransactionUncleared, u"");
    Rebuild();

    const auto splitRow = [&](std::uint64_t key) -> TVTNode* {
        for (const auto& child : tree.Root()->Children)
            if (child->Row.Kind == kRowSplit && child->Row.Key == key) return child.get();
        return nullptr;
    };
    TVTNode* marketRow = splitRow(market);
    ASSERT_NE(marketRow, nullptr);
    std::vector<std::u16string> parts = Captions(marketRow);
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts, (std::vector<std::u16string>{u"Bread", u"Cheese"}));
    EXPECT_EQ(marketRow->Row.CellOf(0)->Text, u"Market") << "the split's description stands for \"Split\"";
    EXPECT_EQ(marketRow->Row.CellOf(2)->Text, GetSettings()->DateToText(Day(-3).count));
    EXPECT_EQ(marketRow->Row.Amount, -20) << "the split row sums its parts";
    EXPECT_EQ(marketRow->Check, TVTCheckState::Checked);
    EXPECT_FALSE(marketRow->Row.CellOf(13)->Text.empty()) << "a confirmed split shows the balance";
    for (const auto& part : marketRow->Children) {
        EXPECT_EQ(part->Row.Kind, kRowEntry);
        EXPECT_EQ(part->Check, TVTCheckState::None) << "a part is checked through its split";
    }

    TVTNode* unnamedRow = splitRow(unnamed);
    ASSERT_NE(unnamedRow, nullptr);
    EXPECT_EQ(unnamedRow->Row.CellOf(0)->Text, u"Split");
    EXPECT_EQ(unnamedRow->Check, TVTCheckState::Unchecked);
    EXPECT_TRUE(unnamedRow->Row.CellOf(13)->Text.empty()) << "an uncleared split shows no balance";

    // Grouping by split turns the reference groups off, also for entries outside any split.
    EXPECT_EQ(Find(foodId)->Parent, tree.Root());
    EXPECT_EQ(Find(foodId)->Check, TVTCheckState::Checked);

    // Parts whose split record is gone still share a row, with no texts and no date.
    db->BeginUndoStep(tavix::kUndoDelete);
    ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, market, true));
    Rebuild();
    marketRow = splitRow(market);
    ASSERT_NE(marketRow, nullptr);
    EXPECT_EQ(marketRow->ChildCount(), 2);
    EXPECT_EQ(marketRow->Row.CellOf(0)->Text, u"Split");
    EXPECT_TRUE(marketRow->Row.CellOf(2)->Text.empty());
    EXPECT_EQ(marketRow->Row.CellOf(2)->Number, 0);
    EXPECT_EQ(marketRow->Check, TVTCheckState::Unchecked);
}

TEST_F(RegisterRows, TotalCountsEachTopRowOnceAndForgetsEmptiedSections) {
    rows.Content = {false, true, false, false, true, false};
    Rebuild();
    const VTRow& total = rows.TotalNode->Row;
    EXPECT_EQ(total.CellOf(3)->Text, db->FormatAmount(70, eur, true));
    EXPECT_EQ(total.CellOf(11)->Text, db->FormatAmount(80, eur, true));
    EXPECT_EQ(total.Amount, 0) << "the Total adds nothing to its own fields";

    rows.RebuildTree(tree, *db, std::vector<tavix::TTransaction>{});
    EXPECT_EQ(tree.Root()->ChildCount(), 3);
    EXPECT_EQ(rows.TotalNode->Row.CellOf(3)->Text, db->FormatAmount(0, eur, true));
    EXPECT_EQ(rows.TotalNode->Row.CellOf(12)->Text, db->FormatAmount(0, eur, true)) << "with its symbol at 0";
    rows.RebuildTree(tree, *db, std::vector<tavix::TTransaction>{});
    EXPECT_EQ(rows.TotalNode->Row.CellOf(3)->Text, db->FormatAmount(0, eur, true))
        << "sections without entries carry no stale sums";
}

TEST_F(RegisterRows, TransfersShowBothSidesInTheirCurrencies) {
    const std::uint64_t fromCard = Add(-1, card, bank, 20);
    // What entered the euro account; the dollar side left the card.
    auto* stored = static_cast<tavix::TTransaction*>(db->FindEntry(fromCard, tavix::kTableTransactions));
    stored->amountIn = 10;
    rows.AccountIds = {bank};
    Rebuild();
    const VTRow& row = Find(fromCard)->Row;
    EXPECT_EQ(row.CellOf(3)->SubTexts().Upper(), u"-" + db->FormatAmount(20, usd, true));
    EXPECT_DOUBLE_EQ(row.Credit, 10);
    EXPECT_TRUE(row.CellOf(11)->Text.empty()) << "the card is not shown: no debit";
    EXPECT_EQ(row.CellOf(8)->Text, u"Card > Bank");
}

// Without sections the entries stand at the top beside the Total; one still awaiting approval
// (uncleared and dated before today) is left out of it, as it is out of the balances.
TEST_F(RegisterRows, TotalWithoutSectionsLeavesOutWhatAwaitsApproval) {
    const std::uint64_t pending = Add(-1, cash, 0, 5, u"Pending", 0, tavix::kTransactionUncleared);
    rows.Content = {false, false, false, false, true, false};
    Rebuild();
    ASSERT_NE(Find(pending), nullptr);
    ASSERT_NE(rows.TotalNode, nullptr);
    const VTRow& total = rows.TotalNode->Row;
    EXPECT_EQ(total.CellOf(3)->Text, db->FormatAmount(70, eur, true));
    EXPECT_EQ(total.CellOf(11)->Text, db->FormatAmount(80, eur, true));
}

// A debit of an account in another currency counts in the display currency at the rate of the
// account's currency into it, and shows as it was entered.
TEST_F(RegisterRows, DebitsInAnotherCurrencyCountAtTheRate) {
    const std::uint64_t books = Add(-1, card, 0, 20, u"Books");
    rows.AccountIds = {card};
    Rebuild();
    const TVTNode* row = Find(books);
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->Row.Debit, 10) << "20 dollars at 0.5 euros each";
    EXPECT_EQ(row->Row.CellOf(11)->Text, db->FormatAmount(20, usd, true));
}

TEST_F(RegisterRows, SearchDropsEntriesAndEmptiedGroupsButKeepsSections) {
    rows.Content = {false, true, false, false, false, false};
    rows.Grouping.ByCategory = true;
    rows.SearchText = u"SALA";
    Rebuild();
    EXPECT_NE(Find(salaryId), nullptr);
    EXPECT_EQ(Find(foodId), nullptr);
    EXPECT_EQ(rows.ExpensesNode->ChildCount(), 0) << "the Food group went with its entry";
    EXPECT_EQ(Captions(tree.Root()), (std::vector<std::u16string>{u"Income", u"Expenses"}));
}

} // namespace

namespace {

// Amounts converted at a rate of four decimals leave parts of a cent: three payments of 10 francs
// at 1.2345 are 12.345 euros each and one of 50 pounds at 0.3333 is 16.665. The register shows each
// as 12.35 and 16.67, and a household checks a day, a category, a section and the Total by adding
// what it reads: 37.05 and 53.72, not the 37.04 and 53.70 of the unrounded sums.
TEST_F(RegisterRows, SumsAddTheConvertedFiguresAsTheRowsShowThem) {
    ConvertedAccounts converted;
    ASSERT_NO_FATAL_FAILURE(AddConvertedAccounts(converted));
    const auto [zurich, london] = converted;
    std::vector<std::uint64_t> payments;
    for (int day : {-4, -4, -4})
        payments.push_back(Add(day, zurich, 0, 10, u"Cheese", fruit));
    const std::uint64_t tea = Add(-3, london, 0, 50, u"Tea", fruit);
    rows.AccountIds = {zurich, london};
    rows.Content = {.DateRows = true, .IncomeExpenseSections = true, .TotalRow = true};
    rows.Grouping.ByCategory = true;
    Rebuild();

    for (std::uint64_t id : payments) {
        ASSERT_NE(Find(id), nullptr);
        EXPECT_EQ(Find(id)->Row.CellOf(3)->Text, db->FormatAmount(-12.35, eur, false));
    }
    ASSERT_NE(Find(tea), nullptr);
    EXPECT_EQ(Find(tea)->Row.CellOf(3)->Text, db->FormatAmount(-16.67, eur, false));
    const TVTNode* cheeseDay = Find(payments.front())->Parent;
    while (cheeseDay != nullptr && cheeseDay->Row.GroupType != kGroupDate)
        cheeseDay = cheeseDay->Parent;
    ASSERT_NE(cheeseDay, nullptr);
    EXPECT_EQ(cheeseDay->Row.CellOf(3)->Text, db->FormatAmount(-37.05, eur, false))
        << "the day of the cheese";
    const TVTNode* fruitGroup = Find(payments.front())->Parent;
    ASSERT_EQ(fruitGroup->Row.Key, fruit);
    EXPECT_EQ(fruitGroup->Row.CellOf(3)->Text, db->FormatAmount(-37.05, eur, false)) << "the category";
    ASSERT_NE(rows.TotalNode, nullptr);
    // With the fixture's 100 of salary and 30 of food.
    EXPECT_EQ(rows.TotalNode->Row.CellOf(3)->Text, db->FormatAmount(70 - 53.72, eur, true));
    EXPECT_EQ(rows.TotalNode->Row.CellOf(11)->Text, db->FormatAmount(53.72, eur, true))
        << "the debits as converted figures of the same cents";
}

// A balance back at nothing after 0.30 - 0.10 - 0.20 holds -2.8e-17: it reads 0.00 and must not be
// drawn as a loss, in the entry's row nor in its day's row.
TEST_F(RegisterRows, ABalanceBackAtZeroIsNoLoss) {
    const std::uint64_t purse = AddAccount(u"Purse", eur);
    Add(-2, 0, purse, 0.30, u"Change");
    Add(-2, purse, 0, 0.10, u"Stamp");
    const std::uint64_t last = Add(-2, purse, 0, 0.20, u"Stamp");
    rows.AccountIds = {purse};
    const std::vector<tavix::TTransaction> shown = ShownTransactions();
    for (const bool dateRows : {false, true}) {
        SCOPED_TRACE(dateRows ? "by day" : "a plain list");
        rows.Content = {.DateRows = dateRows};
        rows.RebuildTree(tree, *db, shown);
        const TVTNode* row = Find(last);
        ASSERT_NE(row, nullptr);
        for (const TVTNode* node : std::initializer_list<const TVTNode*>{row, row->Parent}) {
            if (node == tree.Root()) continue;
            const VTColumn* balance = node->Row.CellOf(kColBalance);
            ASSERT_NE(balance, nullptr);
            EXPECT_EQ(balance->Text.str().find(u'-'), std::u16string::npos) << "reads 0.00";
            EXPECT_FALSE(balance->Negative) << "drawn as a loss";
        }
    }
}

// Refunds typed with a minus net a day's debits of 0.30 to nothing: the day shows no debit, and the
// Total's 0.00 is no loss.
TEST_F(RegisterRows, DebitsNettedByRefundsShowNothingOwed) {
    const std::uint64_t purse = AddAccount(u"Purse", eur);
    const std::uint64_t last = [&] {
        Add(-2, purse, 0, 0.30, u"Stamps");
        Add(-2, purse, 0, -0.10, u"Stamp back");
        return Add(-2, purse, 0, -0.20, u"Stamp back");
    }();
    rows.AccountIds = {purse};
    rows.Content = {.DateRows = true, .TotalRow = true};
    rows.RebuildTree(tree, *db, ShownTransactions());
    ASSERT_NE(Find(last), nullptr);
    const VTRow& day = Find(last)->Parent->Row;
    ASSERT_EQ(day.GroupType, kGroupDate);
    EXPECT_EQ(day.CellOf(kColDebit)->Text.str(), u"");
    EXPECT_FALSE(day.CellOf(kColDebit)->Negative);
    ASSERT_NE(rows.TotalNode, nullptr);
    const VTColumn* total = rows.TotalNode->Row.CellOf(kColDebit);
    EXPECT_EQ(total->Text.str(), db->FormatAmount(0, eur, true));
    EXPECT_FALSE(total->Negative) << "drawn as a loss";
}

// The running balance of converted rows holds binary noise: after -37.035 - 16.665 + 3 x 16.665
// the sum is -3.7049999999999983, a balance of -3.705 that reads -3.71 as the calendar's day
// shows it, not -3.70. A day without entries shows the balance of the last row before it, and a
// day whose rows net to nothing shows 0.00 as neither a gain nor a loss.
TEST_F(RegisterRows, RunningBalancesOfConvertedRowsReadAsTheirFigure) {
    ConvertedAccounts converted;
    ASSERT_NO_FATAL_FAILURE(AddConvertedAccounts(converted));
    const auto [zurich, london] = converted;
    std::uint64_t last = 0;
    for (int i = 0; i < 3; ++i)
        last = Add(-5, zurich, 0, 10, u"Cheese");
    const std::uint64_t cheese = last;
    Add(-3, zurich, 0, 10, u"Bread");
    Add(-3, 0, zurich, 10, u"Refund");
    Add(-3, london, 0, 50, u"Tea");
    for (int i = 0; i < 3; ++i)
        last = Add(-2, 0, london, 50, u"Rent");
    // -16.67, -12.35 and +29.02: a day that nets to nothing.
    const std::uint64_t even = Add(-1, london, 0, 50, u"Tea");
    Add(-1, zurich, 0, 10, u"Bread");
    Add(-1, 0, london, 87.07, u"Rent back");
    rows.AccountIds = {zurich, london};
    rows.AllDays = true;
    rows.Content = {.DateRows = true};
    const std::vector<tavix::TTransaction> shown = ShownTransactions();
    rows.RebuildTree(tree, *db, shown);

    ASSERT_NE(Find(cheese), nullptr);
    EXPECT_EQ(Find(cheese)->Row.CellOf(kColBalance)->Text.str(), Shown(u"-37.04"));
    ASSERT_NE(Find(last), nullptr);
    EXPECT_EQ(Find(last)->Row.CellOf(kColBalance)->Text.str(), Shown(u"-3.71"));
    const TVTNode* rentDay = Find(last)->Parent;
    ASSERT_EQ(rentDay->Row.GroupType, kGroupDate);
    EXPECT_EQ(rentDay->Row.CellOf(kColBalance)->Text.str(), db->FormatAmount(-3.705, eur, true));
    EXPECT_EQ(rentDay->Row.CellOf(kColAmount)->Text.str(), db->FormatAmount(50.01, eur, false))
        << "the day's sum of three rows of +16.67";
    const TVTNode* evenDay = Find(even)->Parent;
    ASSERT_EQ(evenDay->Row.GroupType, kGroupDate);
    EXPECT_EQ(evenDay->Row.CellOf(kColAmount)->Text.str(), Shown(u"0.00"));
    EXPECT_FALSE(evenDay->Row.CellOf(kColAmount)->Negative) << "drawn as a loss";
    // The day between, without entries, and the day after the last row.
    for (int day : {-4, 0}) {
        SCOPED_TRACE(day);
        const TVTNode* quiet = nullptr;
        for (const auto& child : tree.Root()->Children)
            if (child->Row.GroupType == kGroupDate && child->Row.Order == Day(day).count) quiet = child.get();
        ASSERT_NE(quiet, nullptr);
        EXPECT_TRUE(quiet->Children.empty());
        EXPECT_EQ(quiet->Row.CellOf(kColBalance)->Text.str(),
                  db->FormatAmount(day == -4 ? -37.035 : -3.694569, eur, true));
    }
}

// The cells read in the marks of the locale the test runs under: grouped thousands and the decimal
// comma under de_DE ("-1.234,56"), and never a zero with a minus.
TEST_F(RegisterRows, AmountsShowInTheMarksOfTheLocale) {
    const std::uint64_t rent = Add(-1, cash, 0, 1234.56, u"Rent");
    const std::uint64_t lottery = Add(-1, 0, bank, 1234567.89, u"Lottery");
    const std::uint64_t crumbs = Add(-1, card, 0, 0.004, u"Crumbs"); // 0.002 euros
    rows.Content = {.IncomeExpenseSections = true, .TotalRow = true};
    Rebuild();
    struct Case {
        const char* name;
        std::uint64_t id;
        std::u16string shown;
    };
    const Case cases[] = {
        {"above 999.99", rent, Shown(u"-1,234.56")},
        {"above 999,999.99", lottery, Shown(u"1,234,567.89")},
        {"less than half a cent", crumbs, Shown(u"0.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Find(c.id), nullptr);
        EXPECT_EQ(Find(c.id)->Row.CellOf(3)->Text, c.shown);
    }
    // 100 - 30 + 1,234,567.89 - 1,234.56 of the fixture and these.
    ASSERT_NE(rows.TotalNode, nullptr);
    EXPECT_EQ(rows.TotalNode->Row.CellOf(3)->Text, db->FormatAmount(1233403.33, eur, true));
}

} // namespace
