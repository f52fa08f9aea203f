// The Reports panel over a small data base, driven through its widgets: the legend's check boxes,
// selection and commands, drilling down by a double-click or a click on a slice and back up,
// stepping the period, the Transactions window of the report and of one figure, and printing it.

#include "ChartView.h"
#include "NamedChild.h"
#include "PanelTestSupport.h"
#include "PlainUserBase.h"
#include "ReportsGuiSupport.h"
#include "StoredTransactionEdits.h"
#include "TreeRows.h"
#include "UnitChartFrame.h"
#include "UnitDateFrame.h"
#include "UnitTransactionsForm.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QListWidget>
#include <QSplitter>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include <gtest/gtest.h>

namespace {

using namespace reportstest;
using Names = std::vector<std::u16string>;

class ReportsPage : public GuiTest, public StoredMonth {
protected:
    ReportsPage() : responder(FailTheTest()) {}
    ~ReportsPage() override { responder.VerifyAllAnswered(); }

    QPoint ItemCenter(int row) const {
        return page.CBLegend->visualItemRect(page.CBLegend->item(row)).center();
    }
    // The check box sits at the left end of the item.
    void ClickCheckBox(int row) {
        const QRect rect = page.CBLegend->visualItemRect(page.CBLegend->item(row));
        QTest::mouseClick(page.CBLegend->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 10, rect.center().y()));
        Settle();
    }
    void DoubleClick(int row) {
        // A user's double-click: the first click, then the second one within the interval.
        QTest::mouseClick(page.CBLegend->viewport(), Qt::LeftButton, {}, ItemCenter(row));
        QTest::mouseDClick(page.CBLegend->viewport(), Qt::LeftButton, {}, ItemCenter(row));
        Settle();
    }
    void Choose(QAction* item) {
        item->trigger();
        Settle();
    }
    // Expenses by category per month, as bars.
    void ChooseMonthlyExpenseBarsByCategory() {
        Choose(page.ReportFiltersFrame1->BtExpense);
        Choose(page.ReportFiltersFrame1->BtMonth);
        Choose(page.ReportFiltersFrame1->BtCategories);
        Choose(page.ReportFiltersFrame1->BtBar);
    }
    // Logs in the plain user of `base` and shows his income report over May in euros, the register
    // editing through `services`.
    void ShowHisMayIncome(const tavix::testing::TPlainUserBase& base, TRegisterServices services) {
        ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        // His log-in brought his own period and currency.
        db->defaultCurrency = eur;
        db->periodStart = Ymd(2024, 5, 1);
        db->periodEnd = Ymd(2024, 5, 31);
        SetUpPage(page);
        page.SetRegisterServices(std::move(services));
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        Choose(page.ReportFiltersFrame1->BtSummaryIncome);
    }
    std::size_t SummaryPoints() const {
        return page.ChartFrame1->Model().panes.front().series.front().points.size();
    }

    TTestResponder responder;
    TFrameReportsView page;
    // The report's own Show transactions, as an `open` for InTransactionsWindow.
    const std::function<void()> showTransactions = [this] {
        Choose(page.ReportFiltersFrame1->BtShowTransactions);
    };
};

TEST_F(ReportsPage, DrillingDownByTheLegendOrASliceAndLevelUp) {
    SetUpPage(page);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Choose(page.ReportFiltersFrame1->BtCategories);
    // The exchange loss of the transfer to Card is an expense without a category.
    EXPECT_EQ(Legend(page), (Names{u"Food", u"<none>"}));
    DoubleClick(1);
    EXPECT_EQ(page.DrillLevel(), 0u);
    DoubleClick(0);
    EXPECT_EQ(page.DrillLevel(), food);
    EXPECT_EQ(Legend(page), (Names{u"Groceries", u"<none>"}));
    // Groceries has a child (Fruit), so a double-click goes one level further; Fruit has none.
    DoubleClick(0);
    EXPECT_EQ(page.DrillLevel(), groceries);
    EXPECT_EQ(Legend(page), (Names{u"Fruit"}));
    DoubleClick(0);
    EXPECT_EQ(page.DrillLevel(), groceries);

    Choose(page.BtLevelUp);
    EXPECT_EQ(page.DrillLevel(), food);
    Choose(page.ReportFiltersFrame1->BtLevelUp);
    EXPECT_EQ(page.DrillLevel(), 0u);
    EXPECT_EQ(Legend(page), (Names{u"Food", u"<none>"}));
    Choose(page.BtLevelUp);
    EXPECT_EQ(page.DrillLevel(), 0u);
    EXPECT_EQ(Legend(page), (Names{u"Food", u"<none>"}));

    // A click on the Food slice (from 12 o'clock clockwise it covers nine tenths of the pie).
    const auto& panes = page.ChartFrame1->View()->PaneViews();
    ASSERT_EQ(panes.size(), 1u);
    QChartView& view = *panes.front();
    const QRectF plot = view.chart()->plotArea();
    const double radius = std::min(plot.width(), plot.height()) / 2 * 0.72;
    const QPointF left = plot.center() - QPointF(radius / 2, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(view.chart()->mapToScene(left)));
    Settle();
    EXPECT_EQ(page.DrillLevel(), food);
    EXPECT_EQ(Legend(page), (Names{u"Groceries", u"<none>"}));
}

// By default the pie names its slices in the legend and writes no captions on them; with Values
// each slice shows its share in percent, to one decimal. It never shows amounts.
TEST_F(ReportsPage, ThePieShowsItsSharesOnlyWhenValuesAreOn) {
    SetUpPage(page);
    page.show();
    Settle();
    const auto pie = [&]() -> const chart::TSeries& {
        return page.ChartFrame1->Model().panes.front().series.front();
    };
    ASSERT_EQ(pie().kind, chart::SeriesKind::Pie);
    EXPECT_FALSE(page.ReportFiltersFrame1->BtShowValues->isChecked());
    EXPECT_TRUE(pie().pieLegendVisible);
    EXPECT_FALSE(pie().pieShowValues);
    EXPECT_EQ(pie().valueCaption, chart::ValueCaption::None);
    Choose(page.ReportFiltersFrame1->BtShowValues);
    EXPECT_TRUE(pie().pieShowValues);
    EXPECT_EQ(pie().valueCaption, chart::ValueCaption::Percentage);
    EXPECT_EQ(pie().valueFormat, QStringLiteral("%0.1f"));
}

TEST_F(ReportsPage, LegendChecksHideSeriesAndOutliveAChangeOfPeriod) {
    SetUpPage(page);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Choose(page.ReportFiltersFrame1->BtCategories);
    ASSERT_EQ(Legend(page), (Names{u"Food", u"<none>"}));
    ClickCheckBox(1);
    EXPECT_EQ(Checks(page), (std::vector<bool>{true, false}));
    EXPECT_EQ(SummaryPoints(), 1u);
    EXPECT_EQ(page.LegendState().at(0), false);

    // June has no entry without a category; back in May the series is still unchecked.
    page.ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    Settle();
    EXPECT_EQ(Legend(page), (Names{u"Food"}));
    page.ExecuteCommand(static_cast<int>(PanelCommand::PreviousInterval));
    Settle();
    EXPECT_EQ(Checks(page), (std::vector<bool>{true, false}));
    EXPECT_EQ(SummaryPoints(), 1u);

    // One item selected: Select all checks every item. Two selected: Clear all unchecks those.
    page.CBLegend->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    Choose(page.BtSelectAll);
    EXPECT_EQ(Checks(page), (std::vector<bool>{true, true}));
    EXPECT_EQ(SummaryPoints(), 2u);
    page.CBLegend->selectAll();
    Choose(page.ReportFiltersFrame1->BtClearAll);
    EXPECT_EQ(Checks(page), (std::vector<bool>{false, false}));
    EXPECT_EQ(SummaryPoints(), 0u);
    page.CBLegend->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    Choose(page.BtSelectAll);
    EXPECT_EQ(Checks(page), (std::vector<bool>{true, true}));
}

TEST_F(ReportsPage, CommandsStepThePeriodAndToggleTheFilterBar) {
    SetUpPage(page);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.Transactions().size(), 4u);
    for (int code = 1; code <= 4; ++code)
        page.ExecuteCommand(code);
    Settle();
    EXPECT_EQ(db->periodStart, Ymd(2024, 5, 1));
    page.ExecuteCommand(static_cast<int>(PanelCommand::NextInterval));
    Settle();
    EXPECT_EQ(db->periodStart, Ymd(2024, 6, 1));
    EXPECT_EQ(db->periodEnd, Ymd(2024, 6, 30));
    ASSERT_EQ(page.Transactions().size(), 1u);
    EXPECT_EQ(page.Transactions().front().amountOut, 8);

    EXPECT_TRUE(page.FilterPanel->isHidden());
    page.ExecuteCommand(static_cast<int>(PanelCommand::Search));
    Settle();
    EXPECT_FALSE(page.FilterPanel->isHidden());
    EXPECT_TRUE(page.ReportFiltersFrame1->BtFilters->isChecked());
    QTest::mouseClick(page.ReportFiltersFrame1->BtLegend, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(page.CBLegend->isHidden());
}

TEST_F(ReportsPage, TheLegendStaysBetween150And400PixelsWide) {
    SetUpPage(page);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const int total = page.RightSplitter->width();
    for (const int wanted : {20, 900, 300}) {
        SCOPED_TRACE(wanted);
        page.RightSplitter->setSizes({total - wanted, wanted});
        Settle();
        EXPECT_GE(page.CBLegend->width(), TFrameReportsView::kMinLegendWidth);
        EXPECT_LE(page.CBLegend->width(), TFrameReportsView::kMaxLegendWidth);
    }
    EXPECT_NEAR(page.CBLegend->width(), 300, 8);
}

TEST_F(ReportsPage, TransactionsOfTheReportAndOfOneBarOpenInTheTransactionsWindow) {
    SetUpPage(page);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QTemporaryDir folder;
    const QString pdf = folder.path() + QStringLiteral("/report.pdf");
    // A balance from the first record on: the window lists the period's transactions only.
    db->periodStart = Ymd(2024, 4, 1);
    page.ReportFiltersFrame1->Activate();
    Choose(page.ReportFiltersFrame1->BtBalance);
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransactions&>(dialog);
        Settle();
        EXPECT_EQ(form.Section(), "TransactionsForm_ReportData");
        EXPECT_EQ(EntryCount(*form.TransactionsFrame1), 4);
        form.Printer().setOutputFormat(QPrinter::PdfFormat);
        form.Printer().setOutputFileName(pdf);
        responder.ExpectPrintDialog(true);
        QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
        form.reject();
    });
    Choose(page.ReportFiltersFrame1->BtShowTransactions);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5).startsWith("%PDF"));

    // Expenses by category per month over May and June, as bars: June's Food bar is the bread.
    db->periodStart = Ymd(2024, 5, 1);
    db->periodEnd = Ymd(2024, 6, 30);
    page.ReportFiltersFrame1->Activate();
    ChooseMonthlyExpenseBarsByCategory();
    const chart::TPane& amounts = page.ChartFrame1->Model().panes.front();
    ASSERT_EQ(amounts.series.size(), 2u);
    EXPECT_EQ(amounts.series[0].name, QStringLiteral("Food"));
    EXPECT_EQ(amounts.series[0].kind, chart::SeriesKind::Bar);
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransactions&>(dialog);
        Settle();
        std::vector<std::u16string> shown;
        CollectEntries(*form.TransactionsFrame1->Tree().Nodes().Root(), shown);
        EXPECT_EQ(shown, (Names{u"BREAD"}));
        form.reject();
    });
    Q_EMIT page.ChartFrame1->View()->PointClicked(0, 0, 1);
    Settle();
    // Closing the window collects the report again.
    EXPECT_EQ(page.Transactions().size(), 4u);
}

// An edit made in a report's Transactions window shows in its list at once, whether the window
// lists the whole report or one figure: the row had kept the amount and text it was handed.
TEST_F(ReportsPage, AnEditInTheTransactionsWindowShowsAtOnce) {
    SetUpPage(page);
    double amount = 20;
    QString text = QStringLiteral("Lunch");
    page.SetRegisterServices(StoringEditor(*db, [&](TTransaction& t) {
        amount += 25;
        text = text == QStringLiteral("Dinner") ? QStringLiteral("Supper") : QStringLiteral("Dinner");
        t.amountOut = amount;
        t.description = text.toStdU16String();
    }));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ChooseMonthlyExpenseBarsByCategory();

    const auto findEntry = [](TVTNode* root, const std::function<bool(const TVTNode&)>& wanted) -> TVTNode* {
        for (TVTNode* row : RowsBelow(root, VTUtils::kRowEntry))
            if (wanted(*row)) return row;
        return nullptr;
    };
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"the report", showTransactions},
        // May's Food bar: the groceries and the lunch.
        {"one bar", [&] { Q_EMIT page.ChartFrame1->View()->PointClicked(0, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = amount;
        InTransactionsWindow(responder, c.open, [&](TVirtualDrawTree& tree) {
            const std::u16string handed = text.toUpper().toStdU16String();
            TVTNode* lunch = findEntry(
                tree.Nodes().Root(), [&](const TVTNode& node) { return node.Row.MatchText.str() == handed; });
            ASSERT_NE(lunch, nullptr);
            const std::uint64_t key = lunch->Row.Key;
            EXPECT_DOUBLE_EQ(lunch->Row.Amount, -before);
            OpenRowInEditor(tree, lunch);
            const TVTNode* shown =
                findEntry(tree.Nodes().Root(), [key](const TVTNode& node) { return node.Row.Key == key; });
            ASSERT_NE(shown, nullptr);
            EXPECT_DOUBLE_EQ(shown->Row.Amount, -amount);
            EXPECT_EQ(shown->Row.MatchText.str(), text.toUpper().toStdU16String());
        });
        EXPECT_EQ(amount, before + 25);
    }
}

// A row that an edit in a report's Transactions window moves out of what the window lists (the
// report's period, or the figure's category) leaves the list at once; the other rows stay.
TEST_F(ReportsPage, ARowEditedOutOfTheListedFigureLeavesTheList) {
    SetUpPage(page);
    std::function<void(TTransaction&)> change;
    page.SetRegisterServices(StoringEditor(*db, [&](TTransaction& t) { change(t); }));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ChooseMonthlyExpenseBarsByCategory();

    const auto keys = [](TVTNode* root) { return KeysBelow(root, VTUtils::kRowEntry); };
    const auto lunchOf = [&](TVTNode* root) -> std::uint64_t {
        for (const std::uint64_t key : keys(root)) {
            TTransaction stored = *static_cast<const TTransaction*>(db->FindEntry(key, kTableTransactions));
            stored.GetStrings(*db);
            if (stored.description == u"Lunch") return key;
        }
        return 0;
    };
    // May's Food bar: the groceries and the lunch.
    const auto openBar = [&] { Q_EMIT page.ChartFrame1->View()->PointClicked(0, 0, 0); };
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<void(TTransaction&)> change;
    } cases[] = {
        {"the report, the lunch moved to June", showTransactions,
         [](TTransaction& t) { t.date = Ymd(2024, 6, 5); }},
        {"one bar, the lunch moved to June", openBar, [](TTransaction& t) { t.date = Ymd(2024, 6, 5); }},
        {"one bar, the lunch under no category", openBar, [](TTransaction& t) { t.category = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        change = c.change;
        std::uint64_t lunch = 0;
        InTransactionsWindow(responder, c.open, [&](TVirtualDrawTree& tree) {
            std::set<std::uint64_t> expected = keys(tree.Nodes().Root());
            lunch = lunchOf(tree.Nodes().Root());
            ASSERT_NE(lunch, 0u);
            ASSERT_GE(expected.size(), 2u);
            expected.erase(lunch);
            OpenRowInEditor(tree, FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, lunch));
            EXPECT_EQ(keys(tree.Nodes().Root()), expected);
        });
        // Back as it was for the next case.
        ASSERT_TRUE(StoreChangedTransaction(*db, lunch, [&](TTransaction& t) {
            t.date = Ymd(2024, 5, 12);
            t.category = food;
        }));
        page.CollectTransactions(0);
        Settle();
    }
}

// A row added or copied in a report's Transactions window shows there at once when the report, or
// the one figure the window lists, takes it in; one that falls outside (June, or under no category
// for May's Food bar) is stored and stays out. The list kept to the rows it was handed.
TEST_F(ReportsPage, ARowAddedOrCopiedInTheTransactionsWindowShowsWhenTheListedFigureTakesItIn) {
    SetUpPage(page);
    std::uint64_t added = 0;
    std::function<void(TTransaction&)> change;
    page.SetRegisterServices(AddingEditor(
        *db, [&](TTransaction& t) { change(t); }, added));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ChooseMonthlyExpenseBarsByCategory();

    // May's Food bar: the groceries and the lunch.
    const auto openBar = [&] { Q_EMIT page.ChartFrame1->View()->PointClicked(0, 0, 0); };
    const QKeySequence copyKey(Qt::CTRL | Qt::Key_C);
    const auto inMay = [](TTransaction& t) { t.date = Ymd(2024, 5, 20); };
    const struct {
        const char* name;
        std::function<void()> open;
        QKeySequence key;
        std::function<void(TTransaction&)> change;
        bool shown;
    } cases[] = {
        {"the report, a copy in May", showTransactions, copyKey, inMay, true},
        {"the report, a copy in June", showTransactions, copyKey,
         [](TTransaction& t) { t.date = Ymd(2024, 6, 5); }, false},
        {"one bar, a copy in May", openBar, copyKey, inMay, true},
        {"one bar, a new one under food", openBar, QKeySequence(Qt::Key_Insert),
         [&](TTransaction& t) {
             t.date = Ymd(2024, 5, 21);
             t.sourceAccount = cash;
             t.amountOut = 9;
             t.category = food;
         },
         true},
        {"one bar, a copy under no category", openBar, copyKey,
         [&](TTransaction& t) {
             inMay(t);
             t.category = 0;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        change = c.change;
        added = 0;
        InTransactionsWindow(responder, c.open, [&](TVirtualDrawTree& tree) {
            const std::set<std::uint64_t> handed = KeysBelow(tree.Nodes().Root(), VTUtils::kRowEntry);
            ASSERT_FALSE(handed.empty());
            AddFromRowAndExpectList(*db, tree, *handed.begin(), c.key, added, c.shown);
        });
    }
}

// A plain user's income moved out of the report's period leaves the report's Transactions window;
// taking the rows anew brings in none of the incomes hidden from him.
TEST_F(ReportsPage, HisIncomeMovedOutOfThePeriodLeavesTheReportsList) {
    const tavix::testing::TPlainUserBase base = tavix::testing::AddPlainUserBase(*db, eur, Ymd(2024, 5, 20));
    ASSERT_NO_FATAL_FAILURE(
        ShowHisMayIncome(base, StoringEditor(*db, [](TTransaction& t) { t.date = Ymd(2024, 6, 5); })));

    const auto keys = [](TVTNode* root) { return KeysBelow(root, VTUtils::kRowEntry); };
    InTransactionsWindow(responder, showTransactions, [&](TVirtualDrawTree& tree) {
        std::set<std::uint64_t> expected = keys(tree.Nodes().Root());
        ASSERT_EQ(expected.erase(base.openTransaction), 1u);
        ASSERT_TRUE(expected.contains(base.hisTransaction));
        OpenRowInEditor(tree, FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, base.openTransaction));
        EXPECT_EQ(keys(tree.Nodes().Root()), expected);
        for (const std::uint64_t hidden : base.HiddenTransactions())
            EXPECT_FALSE(keys(tree.Nodes().Root()).contains(hidden));
    });
}

// A plain user's copy of his income joins the report's Transactions window; taking the rows anew
// brings in none of the incomes hidden from him.
TEST_F(ReportsPage, HisCopiedIncomeJoinsTheReportsListAndNothingHiddenDoes) {
    const tavix::testing::TPlainUserBase base = tavix::testing::AddPlainUserBase(*db, eur, Ymd(2024, 5, 20));
    std::uint64_t added = 0;
    ASSERT_NO_FATAL_FAILURE(
        ShowHisMayIncome(base, AddingEditor(
                                   *db, [](TTransaction& t) { t.date = Ymd(2024, 5, 22); }, added)));

    InTransactionsWindow(responder, showTransactions, [&](TVirtualDrawTree& tree) {
        AddFromRowAndExpectList(*db, tree, base.hisTransaction, QKeySequence(Qt::CTRL | Qt::Key_C), added,
                                true);
    });
}

// The report's list of a month to come holds the occurrences of a schedule beside a stored row: an
// edit of the stored row keeps the occurrences, and deleting the schedule takes them out at once.
TEST_F(ReportsPage, AScheduleDeletedInTheTransactionsWindowLeavesTheList) {
    TScheduledTransaction weekly;
    weekly.sourceAccount = cash;
    weekly.amountOut = 15;
    weekly.category = food;
    weekly.description = u"Market";
    weekly.recurrence.kind = TRecurrence::kEveryNDays;
    weekly.recurrence.number = 7;
    weekly.recurrence.startDate = Ymd(2024, 6, 20);
    const std::uint64_t schedule = db->AddScheduledTransaction(weekly);
    ASSERT_NE(schedule, 0u);
    db->periodStart = Ymd(2024, 6, 1);
    db->periodEnd = Ymd(2024, 6, 30);
    SetUpPage(page);
    page.SetRegisterServices(StoringEditor(*db, [](TTransaction& t) { t.amountOut += 1; }));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Choose(page.ReportFiltersFrame1->BtSummaryExpense);

    const auto rows = [](TVTNode* root) { return RowsBelow(root, VTUtils::kRowEntry); };
    const auto occurrences = [&](TVTNode* root) {
        const std::vector<TVTNode*> listed = rows(root);
        return std::count_if(listed.begin(), listed.end(), [&](const TVTNode* row) {
            return row->Row.OwnerFlag && row->Row.OwnerId == schedule;
        });
    };
    InTransactionsWindow(responder, showTransactions, [&](TVirtualDrawTree& tree) {
        ASSERT_EQ(occurrences(tree.Nodes().Root()), 2);
        TVTNode* bread = nullptr;
        for (TVTNode* row : rows(tree.Nodes().Root()))
            if (!row->Row.OwnerFlag) bread = row;
        ASSERT_NE(bread, nullptr);
        const std::uint64_t breadKey = bread->Row.Key;
        OpenRowInEditor(tree, bread);
        EXPECT_EQ(occurrences(tree.Nodes().Root()), 2) << "an edit of another row keeps them";

        TVTNode* occurrence = nullptr;
        for (TVTNode* row : rows(tree.Nodes().Root()))
            if (row->Row.OwnerFlag) occurrence = row;
        ASSERT_NE(occurrence, nullptr);
        SelectOnlyRows(tree, {occurrence});
        tree.FocusNode(occurrence);
        Settle();
        QTest::keyClick(&tree, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(db->FindEntry(schedule, kTableGeneral), nullptr);
        EXPECT_EQ(occurrences(tree.Nodes().Root()), 0);
        EXPECT_NE(FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, breadKey), nullptr);
    });
}

} // namespace
