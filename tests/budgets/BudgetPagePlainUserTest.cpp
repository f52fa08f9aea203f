// The Budget panel as a plain user of a shared data base: for every way a budget can be closed to
// him (its own flags or any of its references, hidden or read-only), Delete and a bulk action
// from the actions panel leave it as it was and still change the budget he may change.

#include "BudgetFixture.h"
#include "BudgetGuiSupport.h"
#include "BudgetRules.h"
#include "FrameAccessRestrictions.h"
#include "PlainUserBase.h"
#include "StoredTransactionEdits.h"
#include "TreeRows.h"
#include "UnitBudgetFiltersFrame.h"
#include "UnitBudgetViewFrame.h"
#include "UnitEditBudget.h"
#include "UnitFrameActions.h"
#include "UnitTransactionsForm.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace budgettest;
using tavix::testing::TBarrier;
using tavix::testing::TClosedCase;

class BudgetPagePlainUser : public GuiTest, public BudgetData {
protected:
    BudgetPagePlainUser() {
        base = tavix::testing::AddPlainUserBase(*db, eur, Day(0));
        openBudget = AddBudget(u"Open", 10);
        for (const TClosedCase& closed : base.closed) {
            // A budget has no account of its own.
            if (closed.barrier == TBarrier::Account || closed.barrier == TBarrier::AccountGroup) continue;
            TBudget budget = Loaded(AddBudget(u"Closed", 20));
            closed.CloseEntry(budget);
            auto copy = std::make_unique<TBudget>(budget);
            EXPECT_TRUE(db->StoreEntry(copy)) << closed.name;
            closedBudgets.push_back({closed.name, closed.hidden, budget.header.id});
        }
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        ShowBudgetPage(page, db);
    }

    TVTNodeTree& Nodes() { return page.BudgetTree->Nodes(); }
    // Selects every budget row the panel shows.
    int SelectAllBudgets() {
        Nodes().ClearSelection();
        int count = 0;
        const std::function<void(TVTNode*)> walk = [&](TVTNode* node) {
            for (const auto& child : node->Children) {
                if (child->Row.Kind == VTUtils::kRowEntry) {
                    Nodes().SetSelected(child.get(), true);
                    ++count;
                }
                walk(child.get());
            }
        };
        walk(Nodes().Root());
        page.UpdateButtons();
        return count;
    }

    // A saving target of his, its row chosen in the saving targets' view; the register's editor
    // changes a transaction as `change` does.
    void ShowHisSavingTarget(std::function<void(TTransaction&)> change) {
        ShowHisSavingTarget(StoringEditor(*db, std::move(change)));
    }
    void ShowHisSavingTarget(const TRegisterServices& services) {
        db->currentUser = 0;
        const std::uint64_t target = AddBudget(u"Target", 1000, 0, true);
        ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        page.SetRegisterServices(services);
        page.FrameBudgetFilters1->BtSavings->trigger();
        Settle();
        page.Refresh(false);
        TVTNode* const row = FindRowBelow(Nodes().Root(), VTUtils::kRowEntry, target);
        ASSERT_NE(row, nullptr);
        Nodes().ClearSelection();
        Nodes().SetSelected(row, true);
        Nodes().SetFocused(row);
        page.UpdateButtons();
        page.ShowBudgetDetails();
    }

    tavix::testing::TPlainUserBase base;
    TFrameBudgetView page;
    std::uint64_t openBudget = 0;
    struct TClosedBudget {
        const char* name;
        bool hidden;
        std::uint64_t id;
    };
    std::vector<TClosedBudget> closedBudgets;
};

TEST_F(BudgetPagePlainUser, DeleteTakesOnlyTheBudgetHeMayChange) {
    // The read-only ones show and can be selected; the hidden ones do not show.
    const auto shown = std::count_if(closedBudgets.begin(), closedBudgets.end(),
                                     [](const TClosedBudget& closed) { return !closed.hidden; });
    EXPECT_EQ(SelectAllBudgets(), 1 + shown);
    page.BtDeleteClick();
    Settle();
    EXPECT_EQ(db->FindEntry(openBudget, kTableGeneral), nullptr);
    for (const TClosedBudget& closed : closedBudgets)
        EXPECT_NE(db->FindEntry(closed.id, kTableGeneral), nullptr) << closed.name;
}

// Delete passes over silently the budgets he may not change, so it is on only while a picked row
// is a budget it takes: not over his read-only budgets alone, nor over interval rows. The
// administrator may delete every budget.
TEST_F(BudgetPagePlainUser, DeleteIsOnOnlyWhileAPickedBudgetIsOneHeMayDelete) {
    for (const bool administrator : {false, true}) {
        SCOPED_TRACE(administrator ? "administrator" : "plain user");
        if (administrator) {
            db->currentUser = 0;
            page.Refresh(false);
            Settle();
        }
        std::vector<TVTNode*> readOnly;
        for (const TClosedBudget& closed : closedBudgets)
            if (!closed.hidden)
                readOnly.push_back(FindRowBelow(Nodes().Root(), VTUtils::kRowEntry, closed.id));
        ASSERT_FALSE(readOnly.empty());
        std::vector<TVTNode*> withHis = readOnly;
        withHis.push_back(FindRowBelow(Nodes().Root(), VTUtils::kRowEntry, openBudget));
        const std::vector<TVTNode*> intervals = RowsBelow(Nodes().Root(), VTUtils::kRowSection);
        ASSERT_FALSE(intervals.empty());
        const struct {
            const char* name;
            std::vector<TVTNode*> rows;
            bool forHim, forTheAdministrator;
        } cases[] = {
            {"one read-only budget", {readOnly.front()}, false, true},
            {"every read-only budget", readOnly, false, true},
            {"read-only budgets and one of his", withHis, true, true},
            {"interval rows and a read-only budget", {intervals.front(), readOnly.front()}, false, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SelectOnlyRows(*page.BudgetTree, c.rows);
            EXPECT_EQ(page.BtDelete->isEnabled(), administrator ? c.forTheAdministrator : c.forHim);
            EXPECT_EQ(page.CommandAvailable(static_cast<int>(PanelCommand::Delete)),
                      page.BtDelete->isEnabled());
            // The actions panel changes what Delete would take: with nothing of that, it is off.
            EXPECT_EQ(page.FrameActions1->isEnabled(), page.BtDelete->isEnabled());
        }
        SelectOnlyRows(*page.BudgetTree, {});
        EXPECT_FALSE(page.FrameActions1->isEnabled()) << "nothing picked";
    }
}

// His user entry names no currency, as one made by an import or a merge may: the group row still
// adds his budgets converted into the data base's default currency, one dollar being half a euro.
TEST_F(BudgetPagePlainUser, GroupRowsConvertWhenHisEntryNamesNoCurrency) {
    db->currentUser = 0;
    db->dataBaseHeader.defaultCurrencyId = eur;
    const std::uint64_t travel = AddCategory(kRootExpense, u"Travel");
    AddBudget(u"Euros", 100, travel, false, eur);
    const std::uint64_t dollars = AddBudget(u"Dollars", 100, travel, false, usd);
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    page.FrameBudgetFilters1->BtCategories->trigger();
    page.Refresh(false);
    Settle();
    const TVTNode* row = FindRowBelow(Nodes().Root(), VTUtils::kRowEntry, dollars);
    ASSERT_NE(row, nullptr);
    const TVTNode* group = row->Parent;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Row.CellOf(budgets::kColTarget)->Text.str(), db->FormatAmount(150, eur, true));
}

TEST_F(BudgetPagePlainUser, BulkActionsLeaveTheClosedBudgetsAsTheyWere) {
    struct Case {
        const char* name;
        int action;
        std::function<void(TFrameActions&)> choose;
        std::function<bool(const TBudget&)> changed;
    };
    const Case cases[] = {
        {"name", budgets::kActionRenameName, [](TFrameActions& panel) { panel.ChosenText = u"Renamed"; },
         [](const TBudget& b) { return b.name == u"Renamed"; }},
        {"payee", listrules::kActionPayee, [&](TFrameActions& panel) { panel.ChosenPayeeId = shop; },
         [&](const TBudget& b) { return b.payee == shop; }},
        {"tags", listrules::kActionTags, [&](TFrameActions& panel) { panel.ChosenTagIds = {weekly}; },
         [&](const TBudget& b) { return !b.tags.empty() && b.tags.back() == weekly; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectAllBudgets();
        c.choose(*page.FrameActions1);
        page.ApplyAction(c.action);
        Settle();
        EXPECT_TRUE(c.changed(Loaded(openBudget)));
        for (const TClosedBudget& closed : closedBudgets)
            EXPECT_FALSE(c.changed(Loaded(closed.id))) << closed.name;
    }
}

// The editor opens each read-only budget locked; OK, clicked all the same, stores nothing.
TEST_F(BudgetPagePlainUser, TheEditorsOkLeavesAClosedBudgetAsItWas) {
    for (const TClosedBudget& closed : closedBudgets) {
        if (closed.hidden) continue;
        SCOPED_TRACE(closed.name);
        const std::uint64_t stamp = db->FindEntry(closed.id, kTableGeneral)->header.stamp;
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormEditBudget"), [&](QDialog& dialog) {
            Settle();
            auto& editor = static_cast<TFormEditBudget&>(dialog);
            EXPECT_FALSE(editor.FrameAccessRestrictions1->OkButton()->isEnabled());
            QTest::mouseClick(editor.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
            if (dialog.isVisible()) dialog.reject();
        });
        TFormEditBudget editor(nullptr);
        EXPECT_FALSE(editor.Execute(closed.id));
        EXPECT_EQ(responder.Unanswered(), 0u);
        EXPECT_EQ(db->FindEntry(closed.id, kTableGeneral)->header.stamp, stamp);
    }
}

// The editor's filter lists name only what he may see; OK keeps the filters on entries hidden
// from him, which he can neither read nor remove.
TEST_F(BudgetPagePlainUser, TheEditorsFilterListsLeaveOutHiddenNamesAndOkKeepsThem) {
    // The administrator sets the filters.
    ASSERT_TRUE(db->SetCurrentUser(0));
    struct Filter {
        std::uint64_t id;
        std::uint8_t kind;
        bool exclude;
    };
    const Filter filters[] = {{base.openAccount, kBudgetFilterAccount, false},
                              {base.hisAccount, kBudgetFilterAccount, false},
                              {base.hiddenAccount, kBudgetFilterAccount, false},
                              {base.inHiddenGroup, kBudgetFilterAccount, false},
                              {base.openCategory, kBudgetFilterCategory, false},
                              {base.hiddenCategory, kBudgetFilterCategory, false},
                              {base.belowHidden, kBudgetFilterCategory, false},
                              {base.openPayee, kBudgetFilterPayee, true},
                              {base.hiddenPayee, kBudgetFilterPayee, true},
                              {base.hiddenFamilyMember, kBudgetFilterFamilyMember, true},
                              {base.readOnlyProject, kBudgetFilterProject, true},
                              {base.hiddenProject, kBudgetFilterProject, true}};
    TBudget budget = Loaded(openBudget);
    for (const Filter& filter : filters)
        budgets::AddBudgetFilter(budget.filters, filter.kind, filter.id, filter.exclude);
    auto copy = std::make_unique<TBudget>(budget);
    ASSERT_TRUE(db->StoreEntry(copy));
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));

    const auto shown = [](const QListWidget& list) {
        std::vector<std::string> names;
        for (int i = 0; i < list.count(); ++i)
            names.push_back(list.item(i)->text().trimmed().toStdString());
        return names;
    };
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormEditBudget"), [&](QDialog& dialog) {
        Settle();
        auto& editor = static_cast<TFormEditBudget&>(dialog);
        EXPECT_EQ(
            shown(*editor.IncludeFiltersList),
            (std::vector<std::string>{"Accounts:", "Shared", "Bob's own", "Categories:", "Food",
                                      "Family members: all", "Payee: all", "Projects: all", "Tags: all"}));
        EXPECT_EQ(shown(*editor.ExcludeFiltersList),
                  (std::vector<std::string>{"Accounts: none", "Categories: none", "Family members:", "Payee:",
                                            "Shop", "Projects:", "Locked project", "Tags: none"}));
        // Deleting every row he sees takes his filters and leaves the hidden ones.
        for (QListWidget* list : {editor.IncludeFiltersList, editor.ExcludeFiltersList})
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(true);
        QTest::mouseClick(editor.BtDelIncludeFilter, Qt::LeftButton);
        QTest::mouseClick(editor.BtDelExcludeFilter, Qt::LeftButton);
        QTest::mouseClick(editor.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    });
    TFormEditBudget editor(nullptr);
    EXPECT_TRUE(editor.Execute(openBudget));
    EXPECT_EQ(responder.Unanswered(), 0u);

    std::vector<std::uint64_t> kept;
    for (const TBudgetFilter& filter : Loaded(openBudget).filters)
        kept.push_back(filter.refId);
    std::sort(kept.begin(), kept.end());
    std::vector<std::uint64_t> hidden = {base.hiddenAccount, base.inHiddenGroup, base.hiddenCategory,
                                         base.belowHidden,   base.hiddenPayee,   base.hiddenFamilyMember,
                                         base.hiddenProject};
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(kept, hidden);
}

// A saving target counts in its actual figure, this month and in the forecast's first period, every
// income he may see and none he may not: without filters, and filtered by a category that entries
// hidden from him use as well.
TEST_F(BudgetPagePlainUser, ActualFiguresCountOnlyTheIncomesHeMaySee) {
    const struct {
        const char* name;
        std::uint64_t category;
    } cases[] = {
        {"without filters", 0},
        {"filtered by a category hidden entries use", base.openCategory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto counts = [&](std::uint64_t category) { return c.category == 0 || category == c.category; };
        double visible = (counts(base.openCategory) ? base.openAmount : 0) +
                         (counts(base.hisCategory) ? base.hisAmount : 0);
        for (const TClosedCase& closed : base.closed)
            if (!closed.hidden && counts(closed.category)) visible += closed.amount;
        db->currentUser = 0;
        const std::uint64_t target = AddBudget(u"Target", 1000, c.category, true);
        ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        bool calculated = false;
        for (const TBudget& budget : Calculated(false)) {
            if (budget.header.id != target) continue;
            calculated = true;
            ASSERT_FALSE(budget.history.empty());
            EXPECT_DOUBLE_EQ(budget.history.back().actual, visible);
            ASSERT_FALSE(budget.forecast.empty());
            EXPECT_DOUBLE_EQ(budget.forecast.front().actual, visible);
        }
        EXPECT_TRUE(calculated) << "the saving target was not calculated";
    }
}

// The administrator's saving target counts an account hidden from the plain user, which he pays
// into from his open account. The period's transactions he sees carry running balances from his
// transfer alone: the hidden account's opening balance is not his to read, there or anywhere.
TEST_F(BudgetPagePlainUser, ThePeriodsRunningBalancesLeaveOutAnAccountHiddenFromHim) {
    db->currentUser = 0;
    auto hidden = std::make_unique<TAccount>(
        *static_cast<const TAccount*>(db->FindEntry(base.hiddenAccount, kTableGeneral)));
    hidden->GetStrings(*db);
    hidden->initialBalance = 1e6;
    ASSERT_TRUE(db->StoreEntry(hidden));
    ASSERT_TRUE(tavix::testing::AddTransferAndSplitIntoHidden(*db, base, Day(0)));
    TBudget target = Loaded(AddBudget(u"Savings", 1e8, 0, true));
    TBudgetFilter filter;
    filter.refId = base.hiddenAccount;
    filter.kind = kBudgetFilterAccount;
    target.filters.push_back(filter);
    auto stored = std::make_unique<TBudget>(target);
    ASSERT_TRUE(db->StoreEntry(stored));
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));

    bool found = false;
    for (const TBudget& budget : Calculated(false)) {
        if (budget.header.id != target.header.id) continue;
        found = true;
        ASSERT_FALSE(budget.history.empty());
        const std::vector<TTransaction>& rows = budget.history.back().transactions;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(rows.front().netAmount, 1e7);
        EXPECT_DOUBLE_EQ(rows.front().runningBalance, 1e7);
    }
    EXPECT_TRUE(found);
}

// His edit in a budget period's Transactions window shows at once, and taking the rows anew
// brings in none of the incomes hidden from him.
TEST_F(BudgetPagePlainUser, HisEditInThePeriodsTransactionsShowsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(ShowHisSavingTarget([](TTransaction& t) { t.amountIn += 1; }));

    InPeriodsTransactions(page, [&](TVirtualDrawTree& tree) {
        const auto entries = [&] { return RowsBelow(tree.Nodes().Root(), VTUtils::kRowEntry); };
        const auto open = [&]() -> TVTNode* {
            for (TVTNode* entry : entries())
                if (entry->Row.Key == base.openTransaction) return entry;
            return nullptr;
        };
        const std::size_t shown = entries().size();
        for (TVTNode* entry : entries())
            for (const std::uint64_t hidden : base.HiddenTransactions())
                EXPECT_NE(entry->Row.Key, hidden);
        TVTNode* income = open();
        ASSERT_NE(income, nullptr);
        EXPECT_DOUBLE_EQ(income->Row.Amount, base.openAmount);
        OpenRowInEditor(tree, income);
        income = open();
        ASSERT_NE(income, nullptr);
        EXPECT_DOUBLE_EQ(income->Row.Amount, base.openAmount + 1);
        EXPECT_EQ(entries().size(), shown);
    });
}

// His copy of an income in a budget period's Transactions window joins the list when it falls in
// the period, and stays out in an earlier month; taking the rows anew brings in none of the incomes
// hidden from him.
TEST_F(BudgetPagePlainUser, HisCopiedIncomeJoinsThePeriodsTransactionsWhenItFallsInThePeriod) {
    std::uint64_t added = 0;
    std::int32_t day = 0;
    ASSERT_NO_FATAL_FAILURE(ShowHisSavingTarget(AddingEditor(
        *db, [&](TTransaction& t) { t.date = Day(day); }, added)));
    for (const std::int32_t copiedOn : {0, -40}) {
        SCOPED_TRACE(copiedOn);
        day = copiedOn;
        added = 0;
        InPeriodsTransactions(page, [&](TVirtualDrawTree& tree) {
            AddFromRowAndExpectList(*db, tree, base.hisTransaction, QKeySequence(Qt::CTRL | Qt::Key_C), added,
                                    copiedOn == 0);
        });
    }
}

// His edit that moves an income out of the saving target's period takes it out of the period's
// Transactions window at once; the rows he may see stay and none hidden from him comes in.
TEST_F(BudgetPagePlainUser, HisIncomeMovedToAnEarlierMonthLeavesThePeriodsTransactions) {
    ASSERT_NO_FATAL_FAILURE(ShowHisSavingTarget([&](TTransaction& t) { t.date = Day(-40); }));

    InPeriodsTransactions(page, [&](TVirtualDrawTree& tree) {
        const auto keys = [&] { return KeysBelow(tree.Nodes().Root(), VTUtils::kRowEntry); };
        std::set<std::uint64_t> expected = keys();
        ASSERT_EQ(expected.erase(base.openTransaction), 1u);
        ASSERT_TRUE(expected.contains(base.hisTransaction));
        OpenRowInEditor(tree, FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, base.openTransaction));
        EXPECT_EQ(keys(), expected);
        for (const std::uint64_t hidden : base.HiddenTransactions())
            EXPECT_FALSE(keys().contains(hidden));
    });
}

// His Delete over every budget takes his own alone; Undo brings it back and gives it the keys,
// while the budgets closed to him, which the Delete passed over, are no longer picked.
TEST_F(BudgetPagePlainUser, UndoOfHisDeleteGivesTheKeysToTheBudgetItBroughtBack) {
    // The view an earlier run left in the settings may be the saving targets'.
    page.FrameBudgetFilters1->BtBudget->trigger();
    Settle();
    ASSERT_GT(SelectAllBudgets(), 1);
    page.BtDeleteClick();
    Settle();
    ASSERT_EQ(db->FindEntry(openBudget, kTableGeneral), nullptr);
    db->Undo();
    // The main window brings the active panel up to date after Undo.
    page.Activate();
    Settle();
    const TVTNode* restored = FindRowBelow(Nodes().Root(), VTUtils::kRowEntry, openBudget);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Nodes().Focused(), restored);
    EXPECT_EQ(Nodes().SelectedCount(), 1u);
    EXPECT_TRUE(page.BtDelete->isEnabled()) << "a second Delete takes it again";
}

} // namespace
