// The Budget panel over a small data base: its rows and tool bar, Add, Edit and Delete with their
// undo steps, the history pane with a recording chart, the drill-down into the Transactions
// window, and each bulk action with its undo step.

#include "AmountEdit.h"
#include "BudgetFixture.h"
#include "BudgetGuiSupport.h"
#include "BudgetRules.h"
#include "FrameAccessRestrictions.h"
#include "LocaleAmounts.h"
#include "NamedChild.h"
#include "PaintedTexts.h"
#include "ProgramWindows.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "StoredTransactionEdits.h"
#include "Transactionstreeutils.h"
#include "TreeRows.h"
#include "UnitBudgetFiltersFrame.h"
#include "UnitBudgetViewFrame.h"
#include "UnitChartFrame.h"
#include "UnitEditBudget.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsForm.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

namespace {

using namespace budgettest;
using budgets::kColActual;
using budgets::kColName;

// Records what the page asks of its chart.
class RecordingChart final : public IBudgetHistoryChart {
public:
    explicit RecordingChart(QWidget* parent) : widget_(new QWidget(parent)) {
        widget_->setObjectName(QStringLiteral("RecordingChart"));
    }
    QWidget* Widget() override { return widget_; }
    void Clear() override { ++clears; }
    void DrawBudgetHistory(bool inverted, const std::vector<TBudget::TBudgetHistory>& periods, bool history,
                           int depth, std::uint64_t viewCurrencyId) override {
        ++draws;
        lastInverted = inverted;
        lastPeriods = periods;
        lastHistory = history;
        lastDepth = depth;
        lastCurrency = viewCurrencyId;
    }

    int clears = 0;
    int draws = 0;
    bool lastInverted = false;
    std::vector<TBudget::TBudgetHistory> lastPeriods;
    bool lastHistory = false;
    int lastDepth = -1;
    std::uint64_t lastCurrency = 0;

private:
    QWidget* widget_;
};

class BudgetPage : public GuiTest, public BudgetData {
protected:
    BudgetPage() {
        page.SetHistoryChartFactory([this](QWidget* parent, TDataBase*) {
            auto made = std::make_unique<RecordingChart>(parent);
            chart = made.get();
            return std::unique_ptr<IBudgetHistoryChart>(std::move(made));
        });
        // Every run starts from the stored defaults.
        for (const char* key : {"ViewMode", "GroupMode", "FilterMode", "ShowAllBudgets"})
            GetSettings()->WriteInteger("BudgetView_Settings", key, key == std::string("GroupMode") ? 1 : 0);
        for (const auto& [key, value] : {std::pair{"HistoryDepth", 7},
                                         {"ForecastDepth", 7},
                                         {"SortIndex", 0},
                                         {"SortOrder", 0},
                                         {"BottomPanelHeight", 0}})
            GetSettings()->WriteInteger(page.LayoutSection(), key, value);
        groceriesBudget = AddBudget(u"Groceries", 100, groceries);
        foodBudget = AddBudget(u"Food", 300, food);
        fuelBudget = AddBudget(u"Fuel", 80);
        holidayTarget = AddBudget(u"Holiday", 500, salary, true);
        groceriesSpent = Spend(-2, 30, groceries);
        Spend(-40, 50, groceries);
        Earn(-3, 200, salary);
        ShowBudgetPage(page, db);
    }
    ~BudgetPage() override { page.SaveState(); }

    TVTNodeTree& Nodes() { return page.BudgetTree->Nodes(); }
    TVTNode* Row(std::initializer_list<std::uint64_t> path) {
        TVTNode* node = Nodes().Root();
        for (std::uint64_t key : path) {
            node = Nodes().FindChildByKey(node, key);
            if (node == nullptr) return nullptr;
        }
        return node;
    }
    TVTNode* BudgetRow(std::uint64_t id) { return FindRowBelow(Nodes().Root(), VTUtils::kRowEntry, id); }
    void Select(std::initializer_list<TVTNode*> nodes) {
        Nodes().ClearSelection();
        for (TVTNode* node : nodes)
            Nodes().SetSelected(node, true);
        if (nodes.size() != 0) Nodes().SetFocused(*nodes.begin());
        page.UpdateButtons();
        page.ShowBudgetDetails();
    }
    static std::u16string Cell(const TVTNode* node, int tag) { return node->Row.CellOf(tag)->Text.str(); }

    TFrameBudgetView page;
    RecordingChart* chart = nullptr;
    std::uint64_t groceriesBudget = 0, foodBudget = 0, fuelBudget = 0, holidayTarget = 0;
    std::uint64_t groceriesSpent = 0;
};

TEST_F(BudgetPage, ShowsTheSpendingBudgetsGroupedByCategory) {
    ASSERT_NE(BudgetRow(groceriesBudget), nullptr);
    ASSERT_NE(Row({kBudgetIntervalMonth, food, groceries, groceriesBudget}), nullptr);
    ASSERT_NE(Row({kBudgetIntervalMonth, food, foodBudget}), nullptr);
    ASSERT_NE(Row({kBudgetIntervalMonth, fuelBudget}), nullptr);
    EXPECT_EQ(BudgetRow(holidayTarget), nullptr) << "saving targets wait for the Savings view";
    EXPECT_EQ(Cell(BudgetRow(groceriesBudget), kColActual), Shown(u"\u20AC30.00"));
    // The default layout: Name, Interval, Target, Actual, Remainder, sorted descending by name.
    std::vector<int> tags;
    for (const TVTHeaderColumn& column : Nodes().Columns())
        if (column.Visible) tags.push_back(column.Tag);
    EXPECT_EQ(tags, (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_FALSE(Nodes().SortAscending());
    EXPECT_EQ(page.HistoryDepth(), 7) << "the depth the menus show checked";
    EXPECT_EQ(page.ForecastDepth(), 7);
    const QAction* checked = page.HistoryMenu->findChild<QAction*>(QStringLiteral("BtHistory7"));
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(checked->isChecked());

    // The Savings view lists the saving target alone.
    page.FrameBudgetFilters1->BtSavings->trigger();
    Settle();
    EXPECT_NE(BudgetRow(holidayTarget), nullptr);
    EXPECT_EQ(BudgetRow(groceriesBudget), nullptr);
    EXPECT_EQ(Cell(BudgetRow(holidayTarget), kColActual), Shown(u"\u20AC200.00"));
    EXPECT_EQ(GetSettings()->ReadInteger("BudgetView_Settings", "ViewMode", -1), 1);
    EXPECT_EQ(page.FrameBudgetFilters1->BtView->text(), QStringLiteral("Savings"));
}

TEST_F(BudgetPage, ANewExpenseMovesTheProgressWhenThePanelIsShownAgain) {
    EXPECT_EQ(Cell(BudgetRow(groceriesBudget), kColActual), Shown(u"\u20AC30.00"));
    Spend(-1, 45, groceries);
    page.Activate();
    Settle();
    const TVTNode* row = BudgetRow(groceriesBudget);
    EXPECT_EQ(Cell(row, kColActual), Shown(u"\u20AC75.00"));
    EXPECT_DOUBLE_EQ(row->Row.Amount / row->Row.Base, 0.75);
}

// Prints the page's list on one tall PDF page with u = 40 and answers where the list ended.
int PrintedListEnd(TFrameBudgetView& view, QByteArray& pdf) {
    pdf.clear();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(100);
    writer.setPageSize(QPageSize(QSizeF(10, 40), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    VTUtils::TPrintPage page(painter, writer);
    int y = 40;
    view.PrintList(page, y, 40);
    VTUtils::PrintPageFooter(page, 40);
    painter.end();
    return y;
}

// The rows under `node` that show while `node` itself is open.
int RowsUnder(const TVTNode* node) {
    int count = 0;
    for (const auto& child : node->Children)
        count += 1 + (child->Expanded ? RowsUnder(child.get()) : 0);
    return count;
}

TEST_F(BudgetPage, PrintsTheRowsTheTreeShows) {
    EXPECT_FALSE(TFrameBudgetView().HasPrintableList()) << "nothing to print before a data base";
    ASSERT_TRUE(page.HasPrintableList());
    QByteArray pdf;
    const int expanded = PrintedListEnd(page, pdf);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    const int rows = RowsUnder(Nodes().Root());
    const int intervals = static_cast<int>(Nodes().Root()->Children.size());
    // A header, one line of 1.5 units per shown row, and a line's gap above each interval.
    EXPECT_EQ(expanded, 40 + 60 + (rows + intervals) * 60);

    TVTNode* foodGroup = Row({kBudgetIntervalMonth, food});
    ASSERT_NE(foodGroup, nullptr);
    ASSERT_TRUE(foodGroup->Expanded);
    const int hidden = RowsUnder(foodGroup);
    ASSERT_GT(hidden, 0);
    Nodes().SetExpanded(foodGroup, false);
    EXPECT_EQ(PrintedListEnd(page, pdf), expanded - hidden * 60)
        << "a collapsed group prints without its rows";
}

// Expand all opens the focused row and the rows below it: with a budget row focused, no other
// group opens. With none focused it opens every row.
TEST_F(BudgetPage, ExpandAllOpensTheFocusedRowsBranchOnly) {
    TVTNode* budget = BudgetRow(fuelBudget); // the Food group beside it stays closed
    ASSERT_NE(budget, nullptr);
    std::vector<TVTNode*> path;
    for (TVTNode* up = budget->Parent; up != nullptr && up != Nodes().Root(); up = up->Parent)
        path.push_back(up);
    Nodes().FullCollapse(nullptr);
    for (TVTNode* open : path)
        Nodes().SetExpanded(open, true);
    Select({budget});
    int expandedBefore = 0;
    const std::function<int(const TVTNode*)> countExpanded = [&](const TVTNode* node) {
        int count = 0;
        for (const auto& child : node->Children)
            count += (child->Expanded ? 1 : 0) + countExpanded(child.get());
        return count;
    };
    expandedBefore = countExpanded(Nodes().Root());
    page.BtExpandAllClick();
    EXPECT_EQ(countExpanded(Nodes().Root()), expandedBefore) << "a budget row has nothing below it";

    Nodes().SetFocused(nullptr);
    page.BtExpandAllClick();
    EXPECT_GT(countExpanded(Nodes().Root()), expandedBefore);
}

TEST_F(BudgetPage, ColumnsSortingAndRowHeights) {
    // A further column shown in the chooser is filled on every row at once; rows keep their place.
    Select({BudgetRow(fuelBudget)});
    int choosers = 0;
    TRegisterServices services;
    services.columnChooser = [&](QWidget*, const std::string& section,
                                 const std::vector<Settings::TColumn>& columns) {
        ++choosers;
        EXPECT_EQ(columns.size(), 14u);
        EXPECT_EQ(columns[6].Caption, u"Progress");
        GetSettings()->WriteInteger(section, "ShowColumns_6", 1);
        return true;
    };
    page.SetRegisterServices(services);
    page.BudgetTree->OnHeaderClick(0, Qt::MiddleButton);
    EXPECT_EQ(choosers, 0) << "a middle click does nothing";
    page.BudgetTree->OnHeaderClick(0, Qt::RightButton);
    EXPECT_EQ(choosers, 1);
    const VTUtils::VTColumn* progress = BudgetRow(groceriesBudget)->Row.CellOf(budgets::kColProgress);
    ASSERT_NE(progress, nullptr);
    EXPECT_DOUBLE_EQ(progress->Value, 0.3);
    EXPECT_DOUBLE_EQ(Row({kBudgetIntervalMonth, food})->Row.CellOf(budgets::kColProgress)->Value,
                     60.0 / 400.0);
    EXPECT_TRUE(BudgetRow(fuelBudget)->Selected) << "the selection survives";

    // Clicking the sort column flips the direction and back; the order is stored.
    const std::string section = page.LayoutSection();
    page.BudgetTree->OnHeaderClick(0, Qt::LeftButton);
    EXPECT_TRUE(Nodes().SortAscending());
    EXPECT_EQ(GetSettings()->ReadInteger(section, "SortOrder", -1), 1);
    const TVTNode* month = Row({kBudgetIntervalMonth});
    EXPECT_EQ(Cell(month->Children.front().get(), kColName), u"Food") << "group rows stand first";
    EXPECT_EQ(Cell(month->Children.back().get(), kColName), u"Fuel");
    page.BudgetTree->OnHeaderClick(0, Qt::LeftButton);
    EXPECT_FALSE(Nodes().SortAscending());
    EXPECT_EQ(GetSettings()->ReadInteger(section, "SortOrder", -1), 0);
    EXPECT_EQ(Cell(month->Children.front().get(), kColName), u"Food") << "whatever the direction";

    const auto height = [&](const TVTNode* node) { return page.BudgetTree->OnMeasureItem(*node); };
    EXPECT_EQ(height(month), 30);
    EXPECT_EQ(height(Row({kBudgetIntervalMonth, food})), 29);
    EXPECT_EQ(height(BudgetRow(fuelBudget)), 27);
}

TEST_F(BudgetPage, TheIntervalColumnShowsWholeRangesUnlessTheUserSetItsWidth) {
    auto weekly = std::make_unique<TBudget>();
    weekly->name = u"Coffee";
    weekly->amount = 20;
    weekly->interval = kBudgetIntervalWeek;
    weekly->countsExpenses = 1;
    weekly->currencyId = eur;
    const std::uint64_t coffee = db->AddEntry(weekly, NewEntryId());
    page.Activate();
    Settle();
    ASSERT_NE(BudgetRow(coffee), nullptr);
    const PaintedTextList texts = PaintedTexts::Of(*page.BudgetTree->viewport());
    const QStringList shown = texts.Shown();
    const std::u16string range = Cell(BudgetRow(coffee), budgets::kColInterval);
    ASSERT_NE(range.find(u" - "), std::u16string::npos);
    EXPECT_TRUE(shown.contains(QString::fromStdU16String(range)))
        << shown.join(QStringLiteral(" | ")).toStdString();
    for (const QString& text : shown)
        EXPECT_FALSE(text.endsWith(QChar(0x2026))) << text.toStdString();

    const auto intervalWidth = [&] {
        for (const TVTHeaderColumn& column : Nodes().Columns())
            if (column.Tag == budgets::kColInterval) return column.Width;
        return -1;
    };
    const int fitted = intervalWidth();
    GetSettings()->WriteColumnWidth(page.LayoutSection(), budgets::kColInterval, 90);
    page.LoadColumns();
    EXPECT_EQ(intervalWidth(), 90) << "the user's width is kept";
    GetSettings()->WriteColumnWidth(page.LayoutSection(), budgets::kColInterval, fitted);
    page.LoadColumns();
}

TEST_F(BudgetPage, TheLowerPaneStartsTallEnoughForItsChart) {
    // No stored height: the chart gets a share of the page rather than the pane's bare minimum.
    const int total = page.TopSplitter->sizes().value(0) + page.TopSplitter->sizes().value(1);
    EXPECT_GE(page.BottomPanel->height(), total / 3);
    EXPECT_GT(page.BudgetTree->height(), page.BottomPanel->height());
    // Switching panels squeezes the page for a moment; the pane gets its height back afterwards.
    const int shared = page.BottomPanel->height();
    page.resize(1100, 520);
    Settle();
    EXPECT_LE(page.BottomPanel->height(), page.height() - 300);
    page.hide();
    page.resize(1100, 700);
    page.show();
    page.Activate();
    Settle();
    EXPECT_EQ(page.BottomPanel->height(), shared);

    // A stored height wins when the layout is read again.
    GetSettings()->WriteInteger(page.LayoutSection(), "BottomPanelHeight", 180);
    page.LoadColumns();
    Settle();
    EXPECT_EQ(page.BottomPanel->height(), 180);
}

TEST_F(BudgetPage, TheLowerPaneLeavesTheTreeItsRoom) {
    page.TopSplitter->setSizes({100, 580});
    page.resize(1100, 600);
    Settle();
    EXPECT_LE(page.BottomPanel->height(), page.height() - 300);
}

TEST_F(BudgetPage, PeriodStepsRebuildWithoutANewCalculation) {
    const int calculations = page.CalculationCount();
    const auto step = [&](QToolButton* button, int times) {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    };
    step(page.FrameBudgetFilters1->BtPrev, 3);
    step(page.FrameBudgetFilters1->BtNext, 1);
    EXPECT_EQ(page.FrameBudgetFilters1->PeriodOffset(), -2);
    step(page.FrameBudgetFilters1->BtNext, 1);
    EXPECT_EQ(Cell(BudgetRow(groceriesBudget), kColActual), Shown(u"\u20AC50.00")) << "May's groceries";
    page.ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    Settle();
    EXPECT_EQ(Cell(BudgetRow(groceriesBudget), kColActual), Shown(u"\u20AC30.00"));
    step(page.FrameBudgetFilters1->BtToday, 1);
    EXPECT_EQ(page.FrameBudgetFilters1->PeriodOffset(), 0);
    EXPECT_EQ(page.CalculationCount(), calculations);
}

TEST_F(BudgetPage, AddEditAndDeleteWithTheirUndoSteps) {
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormEditBudget"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditBudget&>(dialog);
        editor.EdName->setText(QStringLiteral("Restaurants"));
        editor.EdValue->setText(QStringLiteral("120"));
        QTest::mouseClick(editor.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(page.BtAdd, Qt::LeftButton);
    Settle();
    std::uint64_t added = 0;
    for (const TBudget& budget : page.CalculatedBudgets())
        if (budget.name == u"Restaurants") added = budget.header.id;
    ASSERT_NE(added, 0u) << "the page recomputed after the editor stored";
    ASSERT_NE(BudgetRow(added), nullptr);
    // The new budget has the keys, so that Enter edits it and Delete takes it back.
    EXPECT_EQ(Nodes().Focused(), BudgetRow(added));
    EXPECT_EQ(Nodes().SelectedCount(), 1u);
    EXPECT_TRUE(page.BtEdit->isEnabled());

    // Edit needs exactly one budget row focused.
    Select({Row({kBudgetIntervalMonth, food})});
    EXPECT_FALSE(page.BtEdit->isEnabled());
    Select({BudgetRow(fuelBudget)});
    EXPECT_TRUE(page.BtEdit->isEnabled());
    responder.ExpectModal(QStringLiteral("FormEditBudget"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditBudget&>(dialog);
        EXPECT_EQ(editor.EdName->text(), QStringLiteral("Fuel"));
        editor.EdName->setText(QStringLiteral("Petrol"));
        QTest::mouseClick(editor.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    });
    page.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
    Settle();
    EXPECT_EQ(Cell(BudgetRow(fuelBudget), kColName), u"Petrol");

    // Three budgets and a group row: one undo step deletes the three; Undo brings them back.
    Select({BudgetRow(fuelBudget), BudgetRow(added), BudgetRow(groceriesBudget),
            Row({kBudgetIntervalMonth, food})});
    EXPECT_FALSE(page.BtEdit->isEnabled());
    EXPECT_TRUE(page.BtDelete->isEnabled());
    const std::size_t steps = db->UndoStepCount();
    QTest::mouseClick(page.BtDelete, Qt::LeftButton);
    Settle();
    EXPECT_EQ(db->UndoStepCount(), steps + 1);
    EXPECT_EQ(db->GetUndoKind(), kUndoDelete);
    EXPECT_EQ(BudgetRow(fuelBudget), nullptr);
    EXPECT_NE(BudgetRow(foodBudget), nullptr) << "a selected group row deletes nothing";
    // The keys go on from the budget left after the deleted ones, so a second Delete goes on.
    const TVTNode* next = page.BudgetTree->Nodes().Focused();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Row.Kind, VTUtils::kRowEntry);
    EXPECT_EQ(page.BudgetTree->Nodes().SelectedCount(), 1u);
    db->Undo();
    page.Refresh(false);
    EXPECT_NE(BudgetRow(fuelBudget), nullptr);
    EXPECT_NE(BudgetRow(added), nullptr);
    ASSERT_NE(BudgetRow(groceriesBudget), nullptr);
    EXPECT_EQ(Loaded(groceriesBudget).filters.size(), 1u) << "with its filters";

    // Copy does nothing here.
    EXPECT_FALSE(page.CommandAvailable(static_cast<int>(PanelCommand::Copy)));
}

// The row just stored is where the next command goes: a typist adds a budget and presses Enter
// to edit it, or edits one into another interval group and deletes it.
TEST_F(BudgetPage, AddAndEditLeaveTheFocusOnTheBudgetTheyStored) {
    Select({Row({kBudgetIntervalMonth})});
    page.BudgetTree->setFocus();
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormEditBudget"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditBudget&>(dialog);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("75"));
        editor.EdName->setFocus();
        QTest::keyClicks(editor.EdName, QStringLiteral("Cinema"));
        QTest::keyClick(editor.EdName, Qt::Key_Return);
    });
    page.ExecuteCommand(static_cast<int>(PanelCommand::Add));
    Settle();
    std::uint64_t added = 0;
    for (const TBudget& budget : page.CalculatedBudgets())
        if (budget.name == u"Cinema") added = budget.header.id;
    ASSERT_NE(added, 0u);
    ASSERT_NE(Nodes().Focused(), nullptr);
    EXPECT_EQ(Nodes().Focused(), BudgetRow(added));
    EXPECT_TRUE(BudgetRow(added)->Selected);
    EXPECT_TRUE(page.BtEdit->isEnabled());

    // Another interval puts the budget under another group row; the focus follows it there.
    const std::int32_t interval = Loaded(fuelBudget).interval;
    Select({BudgetRow(fuelBudget)});
    responder.ExpectModal(QStringLiteral("FormEditBudget"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditBudget&>(dialog);
        editor.CBInterval->setFocus();
        QTest::keyClick(editor.CBInterval, Qt::Key_Down);
        QTest::keyClick(editor.CBInterval, Qt::Key_Return);
    });
    page.ExecuteCommand(static_cast<int>(PanelCommand::Edit));
    Settle();
    ASSERT_NE(Loaded(fuelBudget).interval, interval) << "the interval changed";
    ASSERT_NE(Nodes().Focused(), nullptr);
    EXPECT_EQ(Nodes().Focused(), BudgetRow(fuelBudget));
    EXPECT_TRUE(page.BtDelete->isEnabled());
}

// A group row that goes with its last budget and comes back (Undo of the Delete) is a new group
// again: it opens, so the budget brought back is seen where the keys are. A group the user
// closed stays closed while it is there.
TEST_F(BudgetPage, AGroupThatComesBackWithItsBudgetOpensAgain) {
    const auto shown = [this](const TVTNode* row) {
        if (row == nullptr) return false;
        for (const TVTNode* up = row->Parent; up != nullptr && up != Nodes().Root(); up = up->Parent)
            if (!up->Expanded) return false;
        return true;
    };
    ASSERT_TRUE(shown(BudgetRow(groceriesBudget)));

    Select({BudgetRow(groceriesBudget)});
    page.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    Settle();
    ASSERT_EQ(Row({kBudgetIntervalMonth, food, groceries}), nullptr) << "the group went with its budget";
    db->Undo();
    page.Refresh(false);
    Settle();
    ASSERT_NE(Row({kBudgetIntervalMonth, food, groceries}), nullptr);
    EXPECT_TRUE(Row({kBudgetIntervalMonth, food, groceries})->Expanded);
    EXPECT_TRUE(shown(BudgetRow(groceriesBudget)));

    TVTNode* foodGroup = Row({kBudgetIntervalMonth, food});
    ASSERT_NE(foodGroup, nullptr);
    Nodes().SetExpanded(foodGroup, false);
    page.Refresh(false);
    Settle();
    ASSERT_NE(Row({kBudgetIntervalMonth, food}), nullptr);
    EXPECT_FALSE(Row({kBudgetIntervalMonth, food})->Expanded) << "the user's choice stays";
}

TEST_F(BudgetPage, TheHistoryPaneFollowsTheSelection) {
    ASSERT_NE(chart, nullptr) << "the installed chart fills the pane";
    EXPECT_FALSE(page.ChartPlaceholder->isVisible());
    // Shown, the page picked its first budget and drew that one's history: count from here.
    chart->draws = 0;
    Select({});
    EXPECT_EQ(chart->draws, 0);
    EXPECT_FALSE(page.BtTransactions->isEnabled());

    Select({BudgetRow(groceriesBudget)});
    ASSERT_EQ(chart->draws, 1);
    EXPECT_TRUE(chart->lastInverted) << "spending draws as positive bars";
    EXPECT_TRUE(chart->lastHistory);
    EXPECT_EQ(chart->lastDepth, 7);
    EXPECT_EQ(chart->lastCurrency, eur);
    ASSERT_FALSE(chart->lastPeriods.empty());
    EXPECT_DOUBLE_EQ(chart->lastPeriods.back().actual, -30);
    EXPECT_DOUBLE_EQ(chart->lastPeriods[chart->lastPeriods.size() - 2].actual, -50);
    EXPECT_TRUE(page.BtTransactions->isEnabled());
    const std::vector<int> listed =
        budgets::ListedPeriodIndices(page.CalculatedBudgets().front().history, 7, true);
    EXPECT_EQ(page.TransactionsMenu->actions().size(), static_cast<qsizetype>(listed.size()));
    // The month as the locale in force names it.
    EXPECT_EQ(page.TransactionsMenu->actions().last()->text(),
              ToQString(GetSettings()->FormatSettings.LongMonthNames[5] + u" 2024"));

    // A group row takes the budgets listed under it; two budgets have no Transactions menu.
    Select({Row({kBudgetIntervalMonth, food})});
    EXPECT_FALSE(page.BtTransactions->isEnabled());
    EXPECT_DOUBLE_EQ(chart->lastPeriods.back().target, -400);

    // The forecast, and a depth chosen in the menu is stored per data base.
    Select({BudgetRow(groceriesBudget)});
    QTest::mouseClick(page.BtForecast, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(chart->lastHistory);
    EXPECT_TRUE(page.BtForecast->isChecked());
    EXPECT_FALSE(page.BtHistory->isChecked());
    page.HistoryMenu->findChild<QAction*>(QStringLiteral("BtHistory12"))->trigger();
    EXPECT_EQ(GetSettings()->ReadInteger(page.LayoutSection(), "HistoryDepth", 0), 12);
    EXPECT_FALSE(chart->lastHistory) << "the mode stays";
    EXPECT_EQ(chart->lastDepth, 7);
    page.ForecastMenu->findChild<QAction*>(QStringLiteral("BtForecast1"))->trigger();
    EXPECT_EQ(chart->lastDepth, 1);
    EXPECT_EQ(page.TransactionsMenu->actions().size(), 2);
    EXPECT_TRUE(SaveScreenshot(page, "budget_panel"));
}

// Spending in francs at 1.2345 leaves parts of a cent: three payments of 10 francs are 12.345
// euros each. The Budget page shows each period's actual as the sum of its figures rounded as
// written; the history chart draws the same figure, so that a bar and its row agree to the cent.
TEST_F(BudgetPage, TheHistoryChartDrawsThePeriodsAsTheRowsShowThem) {
    const std::uint64_t francs = AddCurrency(u"CHF");
    ASSERT_TRUE(db->SetExRate(francs, eur, 1.2345));
    const std::uint64_t zurich = AddAccount(u"Zurich", francs);
    const std::uint64_t fuel = AddCategory(tavix::kRootExpense, u"Diesel");
    const std::uint64_t budget = AddBudget(u"Diesel", 1234.56, fuel);
    Spend(-1, 10, fuel, zurich);
    page.Activate();
    Settle();
    ASSERT_NE(BudgetRow(budget), nullptr);
    EXPECT_EQ(Cell(BudgetRow(budget), kColActual), db->FormatAmount(12.35, eur, true));
    EXPECT_EQ(Cell(BudgetRow(budget), budgets::kColTarget), Shown(u"\u20AC1,234.56"));
    Select({BudgetRow(budget)});
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->lastPeriods.empty());
    EXPECT_DOUBLE_EQ(chart->lastPeriods.back().actual, -12.35);
    EXPECT_DOUBLE_EQ(chart->lastPeriods.back().target, -1234.56);
}

// The program's own chart in the pane: the selected budget's periods become its bars.
TEST_F(BudgetPage, TheProgramsChartDrawsTheSelectedBudgetsHistory) {
    TFrameBudgetView programPage;
    programPage.SetHistoryChartFactory(ProgramBudgetHistoryChart());
    ShowBudgetPage(programPage, db);
    auto* chartFrame = programPage.findChild<TChartFrame*>(QStringLiteral("HistoryChart"));
    ASSERT_NE(chartFrame, nullptr);
    EXPECT_FALSE(programPage.ChartPlaceholder->isVisible());

    TVTNodeTree& nodes = programPage.BudgetTree->Nodes();
    TVTNode* groceriesRow = nullptr;
    const std::function<void(TVTNode*)> walk = [&](TVTNode* node) {
        for (const auto& child : node->Children) {
            if (child->Row.Kind == VTUtils::kRowEntry && child->Row.Key == groceriesBudget)
                groceriesRow = child.get();
            walk(child.get());
        }
    };
    walk(nodes.Root());
    ASSERT_NE(groceriesRow, nullptr);
    nodes.SetSelected(groceriesRow, true);
    nodes.SetFocused(groceriesRow);
    programPage.UpdateButtons();
    programPage.ShowBudgetDetails();
    Settle();

    ASSERT_FALSE(chartFrame->Model().panes.empty());
    const chart::TPane& pane = chartFrame->Model().panes.front();
    ASSERT_FALSE(pane.series.empty());
    ASSERT_FALSE(pane.series[0].points.empty());
    // Spending draws as positive bars: the current month's 30 is the last actual bar.
    EXPECT_DOUBLE_EQ(pane.series[0].points.back().value, 30);
    EXPECT_TRUE(SaveScreenshot(programPage, "budget_panel_with_chart"));
    programPage.SaveState();
}

TEST_F(BudgetPage, WithoutAChartThePaneShowsItsPlaceholderAndStillMergesThePeriods) {
    // The fixture's page has a chart; a page given none of its own still has none.
    TFrameBudgetView bare;
    ShowBudgetPage(bare, db, 900, 600);
    EXPECT_EQ(bare.Chart(), nullptr);
    EXPECT_TRUE(bare.ChartPlaceholder->isVisible());
    TVTNodeTree& nodes = bare.BudgetTree->Nodes();
    TVTNode* month = nodes.FindChildByKey(nodes.Root(), kBudgetIntervalMonth);
    ASSERT_NE(month, nullptr);
    nodes.SetSelected(month, true);
    nodes.SetFocused(month);
    bare.ShowBudgetDetails();
    EXPECT_TRUE(bare.ChartDrawn());
    EXPECT_DOUBLE_EQ(bare.ChartPeriods().periods.back().target, -480);
    EXPECT_TRUE(SaveScreenshot(bare, "budget_panel_without_chart"));
    bare.SaveState();
}

TEST_F(BudgetPage, DrillDownOpensThePeriodsVisibleTransactions) {
    // A transaction in an account hidden from the current user counts for no one but its owner.
    auto hiddenAccount = std::make_unique<TAccount>();
    hiddenAccount->name = u"Ann's card";
    hiddenAccount->currencyId = eur;
    hiddenAccount->SetAccess(0, 1, 7001);
    const std::uint64_t annsCard = db->AddEntry(hiddenAccount, NewEntryId());
    Spend(-1, 999, groceries, annsCard);
    db->currentUser = 7002;
    page.Refresh(false);
    Select({BudgetRow(groceriesBudget)});
    EXPECT_EQ(Cell(BudgetRow(groceriesBudget), kColActual), Shown(u"\u20AC30.00"));

    TTestResponder responder(FailTheTest());
    int shown = -1;
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        Settle();
        auto& form = static_cast<TFormTransactions&>(dialog);
        shown = 0;
        for (const auto& node : form.TransactionsFrame1->Tree().Nodes().Root()->Children) {
            const std::function<void(const TVTNode&)> count = [&](const TVTNode& row) {
                if (row.Row.Kind == VTUtils::kRowEntry) ++shown;
                for (const auto& child : row.Children)
                    count(*child);
            };
            count(*node);
        }
        dialog.reject();
    });
    const int calculations = page.CalculationCount();
    page.TransactionsMenu->actions().last()->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(page.CalculationCount(), calculations + 1) << "recomputed after the window closed";
    EXPECT_EQ(responder.Unanswered(), 0u);
    db->currentUser = 0;
}

// An edit made in a budget period's Transactions window shows in its list at once: the row had
// kept the amount and text it was handed.
TEST_F(BudgetPage, AnEditInThePeriodsTransactionsShowsAtOnce) {
    page.SetRegisterServices(StoringEditor(*db, [](TTransaction& t) {
        t.amountOut = 55;
        t.description = u"Market";
    }));
    Select({BudgetRow(groceriesBudget)});

    InPeriodsTransactions(page, [&](TVirtualDrawTree& tree) {
        const auto firstEntry = [&]() -> TVTNode* {
            const std::vector<TVTNode*> rows = RowsBelow(tree.Nodes().Root(), VTUtils::kRowEntry);
            return rows.empty() ? nullptr : rows.front();
        };
        TVTNode* spent = firstEntry();
        ASSERT_NE(spent, nullptr);
        EXPECT_DOUBLE_EQ(std::abs(spent->Row.Amount), 30);
        OpenRowInEditor(tree, spent);
        spent = firstEntry();
        ASSERT_NE(spent, nullptr);
        EXPECT_DOUBLE_EQ(std::abs(spent->Row.Amount), 55);
        EXPECT_EQ(spent->Row.MatchText.str(), u"MARKET");
    });
}

// A row that an edit in the period's Transactions window moves out of the budget's period or off
// its category leaves the list at once; it had stayed, as it was handed, until the window closed.
TEST_F(BudgetPage, ARowEditedOutOfThePeriodLeavesItsTransactions) {
    const std::uint64_t moved = db->AddTransaction([&] {
        TTransaction spent = NewTransaction(Day(-1), cash, 0, 12);
        spent.status = kTransactionCleared;
        spent.category = groceries;
        return spent;
    }());
    const struct {
        const char* name;
        std::function<void(TTransaction&)> change;
    } cases[] = {
        {"an earlier month", [&](TTransaction& t) { t.date = Day(-40); }},
        {"another category", [&](TTransaction& t) { t.category = salary; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.SetRegisterServices(StoringEditor(*db, c.change));
        page.Refresh(false);
        Select({BudgetRow(groceriesBudget)});

        InPeriodsTransactions(page, [&](TVirtualDrawTree& tree) {
            TVTNode* row = FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, moved);
            ASSERT_NE(row, nullptr);
            OpenRowInEditor(tree, row);
            EXPECT_EQ(FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, moved), nullptr);
            const TVTNode* other = FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, groceriesSpent);
            ASSERT_NE(other, nullptr) << "the period's other row stays";
            EXPECT_DOUBLE_EQ(std::abs(other->Row.Amount), 30);
        });
        // Back into the period for the next case.
        ASSERT_TRUE(StoreChangedTransaction(*db, moved, [&](TTransaction& t) {
            t.date = Day(-1);
            t.category = groceries;
        }));
    }
}

// A row added or copied in a budget period's Transactions window shows there at once when the
// budget counts it in that period, as the page's query gives it back; one that falls in another
// month or under another category is stored and stays out. The list kept to the rows it was handed.
TEST_F(BudgetPage, ARowAddedOrCopiedInThePeriodsTransactionsShowsWhenTheBudgetCountsIt) {
    const QKeySequence copyKey(Qt::CTRL | Qt::Key_C);
    const QKeySequence addKey(Qt::Key_Insert);
    const struct {
        const char* name;
        QKeySequence key;
        std::function<void(TTransaction&)> change;
        bool shown;
    } cases[] = {
        {"a copy in the period", copyKey, [&](TTransaction& t) { t.date = Day(-1); }, true},
        {"a new one under the category", addKey,
         [&](TTransaction& t) {
             t.date = Day(-1);
             t.sourceAccount = cash;
             t.amountOut = 7;
             t.category = groceries;
         },
         true},
        {"a copy in an earlier month", copyKey, [&](TTransaction& t) { t.date = Day(-40); }, false},
        {"a copy under another category", copyKey,
         [&](TTransaction& t) {
             t.date = Day(-1);
             t.category = salary;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t added = 0;
        page.SetRegisterServices(AddingEditor(*db, c.change, added));
        page.Refresh(false);
        Select({BudgetRow(groceriesBudget)});

        InPeriodsTransactions(page, [&](TVirtualDrawTree& tree) {
            AddFromRowAndExpectList(*db, tree, groceriesSpent, c.key, added, c.shown);
        });
    }
}

// A coming period's list shows the occurrences of a schedule; deleting the schedule there takes its
// occurrences out of the list at once, as it takes them out of the budget.
TEST_F(BudgetPage, AScheduleDeletedInAComingPeriodsTransactionsLeavesTheList) {
    TScheduledTransaction weekly;
    weekly.sourceAccount = cash;
    weekly.amountOut = 20;
    weekly.category = groceries;
    weekly.description = u"Market";
    weekly.recurrence.kind = TRecurrence::kEveryNDays;
    weekly.recurrence.number = 7;
    weekly.recurrence.startDate = Day(20);
    const std::uint64_t schedule = db->AddScheduledTransaction(weekly);
    ASSERT_NE(schedule, 0u);
    page.BtForecastClick();
    Settle();
    page.Refresh(false);
    Select({BudgetRow(groceriesBudget)});
    // The coming month, after the current one.
    ASSERT_GE(page.TransactionsMenu->actions().size(), 2);

    TTestResponder responder(FailTheTest());
    bool deleted = false;
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        Settle();
        TVirtualDrawTree& tree = static_cast<TFormTransactions&>(dialog).TransactionsFrame1->Tree();
        const auto occurrences = [&] {
            const std::vector<TVTNode*> rows = RowsBelow(tree.Nodes().Root(), VTUtils::kRowEntry);
            return std::count_if(rows.begin(), rows.end(), [&](const TVTNode* row) {
                return row->Row.OwnerFlag && row->Row.OwnerId == schedule;
            });
        };
        ASSERT_EQ(occurrences(), 4);
        TVTNode* first = nullptr;
        for (const auto& child : tree.Nodes().Root()->Children)
            if (first == nullptr && child->Row.Kind == VTUtils::kRowEntry) first = child.get();
        ASSERT_NE(first, nullptr);
        SelectOnlyRows(tree, {first});
        tree.FocusNode(first);
        Settle();
        QTest::keyClick(&tree, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(db->FindEntry(schedule, kTableGeneral), nullptr);
        EXPECT_EQ(occurrences(), 0);
        deleted = true;
        dialog.reject();
    });
    page.TransactionsMenu->actions()[1]->trigger();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(responder.Unanswered(), 0u);
}

TEST_F(BudgetPage, EachBulkActionChangesTheSelectedBudgetsInOneUndoStep) {
    TFrameActions& panel = *page.FrameActions1;
    panel.ChosenCategoryId = me;
    panel.ChosenFamilyMemberId = me;
    panel.ChosenPayeeId = shop;
    panel.ChosenProjectId = food;
    panel.ChosenTagIds = {weekly};
    panel.ChosenText = u"Renamed";
    panel.ChosenReadOnly = true;
    panel.ChosenHidden = true;
    panel.ChosenOwnerId = 7001;
    struct Case {
        const char* name;
        int code;
        std::function<bool(const TBudget&)> changed;
    };
    const Case cases[] = {
        {"category", 1, [&](const TBudget& b) { return b.category == me; }},
        {"family member", 2, [&](const TBudget& b) { return b.familyMember == me; }},
        {"payee", 3, [&](const TBudget& b) { return b.payee == shop; }},
        {"project", 14, [&](const TBudget& b) { return b.project == food; }},
        {"tags", 4, [&](const TBudget& b) { return b.tags.size() == 2 && b.tags.back() == weekly; }},
        {"name", 7, [](const TBudget& b) { return b.name == u"Renamed"; }},
        {"comment", 8, [](const TBudget& b) { return b.comment == u"Renamed"; }},
        {"read-only", 11, [](const TBudget& b) { return b.header.readOnly == 1 && b.header.hidden == 0; }},
        {"hidden", 12, [](const TBudget& b) { return b.header.hidden == 1 && b.header.readOnly == 0; }},
        {"owner", 13, [](const TBudget& b) { return b.header.owner == 7001; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint64_t id : {groceriesBudget, fuelBudget}) {
            auto copy = std::make_unique<TBudget>(Loaded(id));
            copy->tags = {holiday};
            EXPECT_TRUE(db->StoreEntry(copy));
        }
        page.Refresh(false);
        Select({BudgetRow(groceriesBudget), BudgetRow(fuelBudget), Row({kBudgetIntervalMonth, food})});
        const std::uint32_t step = db->CurrentUndoStep();
        PostWindowMessage(page.Handle(), FrameMessage::Action, 0, c.code);
        Settle();
        EXPECT_EQ(db->CurrentUndoStep(), step + 1);
        EXPECT_EQ(db->GetUndoKind(), kUndoEdit);
        EXPECT_TRUE(c.changed(Loaded(groceriesBudget)));
        EXPECT_TRUE(c.changed(Loaded(fuelBudget)));
        EXPECT_FALSE(c.changed(Loaded(foodBudget))) << "its group row was selected, not its own row";
        db->Undo();
        EXPECT_FALSE(c.changed(Loaded(groceriesBudget))) << "Undo takes the whole action back";
        EXPECT_FALSE(c.changed(Loaded(fuelBudget)));
    }
}

TEST_F(BudgetPage, BulkActionsSkipRowsThatAreNoBudgetAndReadOnlyReferences) {
    // A stale row whose key names a category, as after the budget went and its id was taken.
    TVTNode* month = Row({kBudgetIntervalMonth});
    TVTNode* stale = Nodes().AddChild(month, salary);
    stale->Row.Kind = VTUtils::kRowEntry;
    auto readOnlyPayee = std::make_unique<TCategory>();
    readOnlyPayee->parentId = kRootPayees;
    readOnlyPayee->name = u"Ann's shop";
    readOnlyPayee->SetAccess(1, 0, 7001);
    const std::uint64_t annsShop = db->AddEntry(readOnlyPayee, NewEntryId());
    db->currentUser = 7002;
    Nodes().ClearSelection();
    Nodes().SetSelected(stale, true);
    Nodes().SetSelected(BudgetRow(fuelBudget), true);
    page.FrameActions1->ChosenText = u"Renamed";
    page.ApplyAction(budgets::kActionRenameName);
    EXPECT_EQ(Loaded(fuelBudget).name, u"Renamed");
    const TCategory* category = static_cast<const TCategory*>(db->FindEntry(salary, kTableGeneral));
    EXPECT_EQ(db->GetString(category->nameTextId), u"Salary") << "the category was not taken for a budget";

    // A payee read-only for this user: no budget takes it.
    Select({BudgetRow(fuelBudget)});
    page.FrameActions1->ChosenPayeeId = annsShop;
    page.ApplyAction(listrules::kActionPayee);
    EXPECT_EQ(Loaded(fuelBudget).payee, 0u);
    db->currentUser = 0;
}

// Delete keeps to the lists' one rights check: a budget read-only for the user through its
// category stays, as the events list keeps such an event.
TEST_F(BudgetPage, DeleteLeavesABudgetReadOnlyThroughItsCategory) {
    auto annsCategory = std::make_unique<TCategory>();
    annsCategory->parentId = kRootExpense;
    annsCategory->name = u"Ann's";
    annsCategory->SetAccess(1, 0, 7001);
    const std::uint64_t locked = db->AddEntry(annsCategory, NewEntryId());
    const std::uint64_t annsBudget = AddBudget(u"Ann's", 40, locked);
    db->currentUser = 7002;
    page.Refresh(false);
    ASSERT_NE(BudgetRow(annsBudget), nullptr) << "read-only, not hidden: it shows";
    Select({BudgetRow(annsBudget), BudgetRow(fuelBudget)});
    page.BtDeleteClick();
    EXPECT_NE(db->FindEntry(annsBudget, kTableGeneral), nullptr);
    EXPECT_EQ(db->FindEntry(fuelBudget, kTableGeneral), nullptr);
    EXPECT_NE(BudgetRow(annsBudget), nullptr);
    db->currentUser = 0;
}

// A budget whose row shows nothing left is completed, whatever parts of a cent the sums keep:
// spending converted into the budget's currency, or a trillion spent in twelve parts, whose sum a
// double holds only to a ten-thousandth.
TEST_F(BudgetPage, ABudgetShownSpentIsCompleted) {
    ASSERT_TRUE(db->SetExRate(eur, usd, 1.08365));
    const std::uint64_t car = AddCategory(kRootExpense, u"Car");
    const std::uint64_t house = AddCategory(kRootExpense, u"House");
    const std::uint64_t garden = AddCategory(kRootExpense, u"Garden");
    const std::uint64_t converted = AddBudget(u"Converted", 100, car, false, usd);
    Spend(-1, 92.28, car); // 99.9992226 dollars
    const std::uint64_t trillion = AddBudget(u"Trillion", 1e12, house);
    for (int part = 0; part < 11; ++part)
        Spend(-14 + part, 83333333333.33, house);
    Spend(-1, 83333333333.37, house);
    const std::uint64_t open = AddBudget(u"Open", 100, garden);
    Spend(-1, 99.99, garden);
    page.Refresh(false);

    for (const std::uint64_t id : {converted, trillion}) {
        SCOPED_TRACE(id == converted ? "converted" : "trillion");
        ASSERT_NE(BudgetRow(id), nullptr);
        EXPECT_EQ(Cell(BudgetRow(id), budgets::kColRemainder),
                  db->FormatAmount(0, id == converted ? usd : eur, true));
    }
    page.FrameBudgetFilters1->BtCompleted->trigger();
    Settle();
    EXPECT_NE(BudgetRow(converted), nullptr);
    EXPECT_NE(BudgetRow(trillion), nullptr);
    EXPECT_EQ(BudgetRow(open), nullptr);
    page.FrameBudgetFilters1->BtInProgress->trigger();
    Settle();
    EXPECT_EQ(BudgetRow(converted), nullptr);
    EXPECT_EQ(BudgetRow(trillion), nullptr);
    EXPECT_NE(BudgetRow(open), nullptr);
}

// Spending converted into the budget's currency: each row is counted as its transactions window
// shows it, so the Actual column is that window's Total to the cent. One euro is 1.08365 dollars,
// shown 1.08; three of them read 3.24, not the 3.25 their unrounded sum would give.
TEST_F(BudgetPage, ConvertedSpendingAddsUpAsItsTransactionsShowIt) {
    ASSERT_TRUE(db->SetExRate(eur, usd, 1.08365));
    const std::uint64_t car = AddCategory(kRootExpense, u"Car");
    const std::uint64_t dollars = AddBudget(u"Dollars", 100, car, false, usd);
    for (int day = 1; day <= 3; ++day)
        Spend(-day, 1, car);
    page.Refresh(false);
    ASSERT_NE(BudgetRow(dollars), nullptr);
    EXPECT_EQ(Cell(BudgetRow(dollars), kColActual), db->FormatAmount(3.24, usd, true));
    EXPECT_EQ(Cell(BudgetRow(dollars), budgets::kColRemainder), db->FormatAmount(96.76, usd, true));

    Select({BudgetRow(dollars)});
    std::u16string total;
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        Settle();
        const TVTNode* node = static_cast<TFormTransactions&>(dialog).TransactionsFrame1->Rows().TotalNode;
        if (node != nullptr) total = node->Row.CellOf(kColAmount)->Text.str();
        dialog.reject();
    });
    page.TransactionsMenu->actions().last()->trigger();
    EXPECT_EQ(responder.Unanswered(), 0u);
    EXPECT_EQ(total, db->FormatAmount(-3.24, usd, true));
}

TEST_F(BudgetPage, QuickFilterBarSearchAndStatus) {
    page.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_TRUE(page.FilterPanel->isVisible());
    EXPECT_FALSE(page.FrameBudgetFilters1->IsStatusFilterOn());
    EXPECT_EQ(page.FrameBudgetFilters1->BtFilters->isChecked(), true);
    page.FrameFilters1->EdSearch->setText(QStringLiteral("fue"));
    page.Refresh(false);
    EXPECT_NE(BudgetRow(fuelBudget), nullptr);
    EXPECT_EQ(BudgetRow(groceriesBudget), nullptr);
    QTest::mouseClick(page.FrameBudgetFilters1->BtFilters, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(page.FilterPanel->isVisible());
    EXPECT_NE(BudgetRow(groceriesBudget), nullptr) << "hiding the bar shows every row again";

    // The Actions button hides the buttons panel.
    QTest::mouseClick(page.FrameBudgetFilters1->BtActions, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(page.ButtonsPanel->isVisible());
}

// Undo and Redo leave the keys on what they brought back or changed, as the other lists do, so
// that a typist who took a budget back with Undo edits or deletes that budget next, not the row
// he stood on before.
TEST_F(BudgetPage, UndoAndRedoGiveTheKeysToTheBudgetTheyTouched) {
    // Delete the groceries budget: the keys move on to another budget.
    Select({BudgetRow(groceriesBudget)});
    page.ExecuteCommand(static_cast<int>(PanelCommand::Delete));
    Settle();
    ASSERT_EQ(BudgetRow(groceriesBudget), nullptr);
    Select({BudgetRow(fuelBudget)});

    for (const TUndoStep& step : UndoRedoOfADelete(*db)) {
        SCOPED_TRACE(step.name);
        Select({BudgetRow(fuelBudget)});
        step.run();
        // The main window brings the active panel up to date after Undo and Redo.
        page.Activate();
        Settle();
        const TVTNode* restored = BudgetRow(groceriesBudget);
        ASSERT_EQ(restored != nullptr, step.back);
        if (!step.back) {
            // Nothing to take the keys: they stay where they were.
            EXPECT_EQ(Nodes().Focused(), BudgetRow(fuelBudget));
            continue;
        }
        EXPECT_EQ(Nodes().Focused(), restored);
        EXPECT_EQ(Nodes().SelectedCount(), 1u);
        EXPECT_TRUE(page.BtEdit->isEnabled());
    }

    // A later rebuild without Undo leaves the user's choice alone.
    Select({BudgetRow(foodBudget)});
    page.Activate();
    Settle();
    EXPECT_EQ(Nodes().Focused(), BudgetRow(foodBudget));
}

} // namespace
