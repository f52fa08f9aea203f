// Switching panels by their keys hands the keyboard to the panel's main list at once: the list has
// the focus and a current row, so that the arrows move it without a click first.

#include "AppTestSupport.h"

#include "Budget.h"
#include "CalendarGrid.h"
#include "Loan.h"
#include "Messages.h"
#include "PanelHost.h"
#include "ProgramWindows.h"
#include "Transactionstreeutils.h"
#include "TreeRows.h"
#include "UnitAccountsFrame.h"
#include "UnitBudgetViewFrame.h"
#include "UnitCalendarFrame.h"
#include "UnitEventsFrame.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"
#include "UnitLoansViewFrame.h"
#include "UnitReportsView.h"
#include "UnitSchedulerFilters.h"
#include "UnitSchedulerView.h"
#include "UnitTodayFilters.h"
#include "UnitTodayView.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"
#include "VirtualTree.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Alt with a digit shows a panel, by its index among the main window's panels.
struct PanelKey {
    const char* name;
    Qt::Key key;
    int panel;
};
constexpr PanelKey kOverview{"Overview", Qt::Key_2, 0};
constexpr PanelKey kTransactions{"Transactions", Qt::Key_3, 1};
constexpr PanelKey kCalendar{"Calendar", Qt::Key_4, 2};
constexpr PanelKey kScheduler{"Scheduler", Qt::Key_5, 6};
constexpr PanelKey kEvents{"Events", Qt::Key_6, 7};
constexpr PanelKey kBudget{"Budget", Qt::Key_7, 3};
constexpr PanelKey kLoans{"Loans", Qt::Key_8, 4};
constexpr PanelKey kReports{"Reports", Qt::Key_9, 5};

// The panel key typed where the keys are, as the user types it.
void PressPanelKey(TFormMain& main, const PanelKey& key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &main, key.key, Qt::AltModifier);
}

// The panel key typed, and its panel shown once the window has settled.
void ShowPanelByKey(TFormMain& main, const PanelKey& key) {
    PressPanelKey(main, key);
    Settle();
    ASSERT_EQ(main.ActivePanel(), key.panel);
}

// Enter on `list` opens its picked row in the form `editor`, closed unchanged; the main window has
// the keys again after it.
void EnterOpensTheEditor(TTestResponder& dialogs, QWidget* list, const QString& editor, QWidget& main) {
    bool edited = false;
    dialogs.ExpectModal(editor, [&edited](QDialog& form) {
        edited = true;
        form.reject();
    });
    QTest::keyClick(list, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(edited);
    dialogs.VerifyAllAnswered();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
}

class PanelKeyboardFocus : public AppTest {
protected:
    // The demo data base in the main window, shown and active, as a user starts it.
    TFormMain& StartDemoActive() {
        TFormMain& main = StartDemo();
        EXPECT_TRUE(Db().IsOpen());
        ShowActive(main);
        return main;
    }

    // A budget "Holidays" and a loan of the name beside the demo's one of each.
    void AddASecondBudgetAndLoan(const std::u16string& loanName) {
        tavix::TBudget budget;
        budget.name = u"Holidays";
        budget.amount = 100;
        budget.currencyId = Db().dataBaseHeader.defaultCurrencyId;
        auto budgetEntry = std::make_unique<tavix::TBudget>(budget);
        ASSERT_NE(Db().AddEntry(budgetEntry, tavix::NewEntryId()), 0u);
        tavix::TLoan loan;
        loan.name = loanName;
        loan.amount = loan.totalToPay = 500;
        loan.date = tavix::ADate::Today();
        loan.currencyId = Db().dataBaseHeader.defaultCurrencyId;
        auto loanEntry = std::make_unique<tavix::TLoan>(loan);
        ASSERT_NE(Db().AddEntry(loanEntry, tavix::NewEntryId()), 0u);
    }

    // The window's Edit and Delete items, which act on the row picked in the list shown.
    void FindEditItems(const TFormMain& main) {
        editItem = main.Action("BtEditEntry");
        deleteItem = main.Action("BtDeleteEntry");
        ASSERT_NE(editItem, nullptr);
        ASSERT_NE(deleteItem, nullptr);
    }

    QAction* editItem = nullptr;
    QAction* deleteItem = nullptr;
};

// The list that has the keys: it is visible, inside the window, and has a current row, or gets one
// at the first Down where a window starts with no row picked (the dictionaries: Add then makes a
// top-level entry instead of one beside a row the user never chose).
void ExpectListHasTheKeys(QWidget& window, bool rowPickedByDown = false) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(window.isAncestorOf(focus)) << focus->metaObject()->className();
    EXPECT_TRUE(focus->isVisible());
    auto* list = qobject_cast<QAbstractItemView*>(focus);
    ASSERT_NE(list, nullptr) << focus->metaObject()->className();
    if (rowPickedByDown && !list->currentIndex().isValid()) QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(list->currentIndex().isValid());
}

// A click on the list's first entry row, scrolled to first.
void ClickFirstEntryRow(TVirtualDrawTree& tree) {
    TVTNode* row = FirstRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry);
    ASSERT_NE(row, nullptr);
    tree.scrollTo(tree.IndexOf(row));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.IndexOf(row)).center());
}

// Edit and Delete are off while nothing is picked in the list and on once a click picks its first
// entry row.
void ExpectEditItemsFollowAClick(TVirtualDrawTree& tree, const QAction& editItem, const QAction& deleteItem) {
    tree.selectionModel()->clear();
    Settle();
    EXPECT_FALSE(editItem.isEnabled());
    EXPECT_FALSE(deleteItem.isEnabled());
    ASSERT_NO_FATAL_FAILURE(ClickFirstEntryRow(tree));
    Settle();
    EXPECT_TRUE(editItem.isEnabled());
    EXPECT_TRUE(deleteItem.isEnabled());
}

class DirectoryKeyboardFocus : public PanelKeyboardFocus {
protected:
    DirectoryKeyboardFocus() : previous_(InstallShellWindows(&programWindows_)) {}
    ~DirectoryKeyboardFocus() override { InstallShellWindows(previous_); }

private:
    TProgramWindows programWindows_;
    IShellWindows* previous_;
};

TEST_F(PanelKeyboardFocus, EachPanelKeyGivesThePanelsListTheKeys) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    // Events twice: first straight after the start, then coming from another panel.
    const PanelKey cases[] = {kEvents, kOverview, kTransactions, kCalendar, kScheduler,
                              kBudget, kLoans,    kReports,      kEvents};
    for (const PanelKey& c : cases) {
        SCOPED_TRACE(c.name);
        PressPanelKey(main, c);
        QCoreApplication::processEvents();
        ASSERT_EQ(main.ActivePanel(), c.panel);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(main.PanelHost(c.panel)->isAncestorOf(focus)) << focus->metaObject()->className();
        EXPECT_TRUE(focus->isVisible());
        auto* list = qobject_cast<QAbstractItemView*>(focus);
        if (list == nullptr) {
            // The calendar's grid is no item list; it has the keys all the same.
            EXPECT_EQ(c.panel, kCalendar.panel) << focus->metaObject()->className();
            continue;
        }
        const QModelIndex current = list->currentIndex();
        EXPECT_TRUE(current.isValid());
        // Down moves to the next row when the list has one below the current row.
        auto* tree = qobject_cast<QTreeView*>(list);
        const QModelIndex below =
            tree != nullptr ? tree->indexBelow(current) : current.siblingAtRow(current.row() + 1);
        if (!below.isValid()) continue;
        QTest::keyClick(focus, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), below.row());
        EXPECT_EQ(list->currentIndex().parent(), below.parent());
    }
}

// Ctrl+F opens a panel's quick-filter bar with the keys in its search box. Enter there searches at
// once and leaves the keys in the box (it is not the window's Edit command, which would open the
// focused entry); Down takes the keys into the list that shows the results.
TEST_F(PanelKeyboardFocus, SearchBoxSearchesOnEnterAndHandsDownToTheResults) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    const PanelKey cases[] = {kTransactions, kCalendar, kScheduler, kEvents, kBudget, kLoans};
    for (const PanelKey& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, c));
        QWidget* list = QApplication::focusWidget();
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        Settle();
        auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->objectName(), QStringLiteral("EdSearch"));
        QTest::keyClicks(search, QStringLiteral("groceries"));
        QTest::keyClick(search, Qt::Key_Return);
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), search);
        EXPECT_EQ(search->text(), QStringLiteral("groceries"));
        if (c.panel == kTransactions.panel) {
            // Searched without waiting for the pause after the last key.
            const TTransactionsFrame& frame = *main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1;
            EXPECT_EQ(frame.Rows().SearchText, u"GROCERIES");
        }
        QTest::keyClick(search, Qt::Key_Down);
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), list);
        // The first hit, not the section or group above it, even where the hits are folded away.
        if (auto* tree = qobject_cast<TVirtualDrawTree*>(list);
            tree != nullptr && FirstRowBelow(tree->Nodes().Root(), VTUtils::kRowEntry) != nullptr) {
            const TVTNode* current = tree->NodeAt(tree->currentIndex());
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->Row.Kind, VTUtils::kRowEntry);
        }
    }
    // Enter on the hit edits it, as anywhere in the register.
    PressPanelKey(main, kTransactions);
    Settle();
    QWidget* hit = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<TVirtualDrawTree*>(hit) != nullptr);
    bool edited = false;
    dialogs.ExpectModal(QStringLiteral("TFormTransaction"), [&edited](QDialog& editor) {
        edited = true;
        editor.reject();
    });
    QTest::keyClick(hit, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(edited);
}

// Enter edits the transaction the register's keys are on and Delete deletes it, on the Overview as
// on the Transactions panel: both keys are the window's Edit commands, which the panel hands on.
TEST_F(PanelKeyboardFocus, EnterAndDeleteActOnTheRegistersRow) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    for (const PanelKey& c : {kOverview, kTransactions}) {
        SCOPED_TRACE(c.name);
        PressPanelKey(main, c);
        Settle();
        auto* tree = qobject_cast<TVirtualDrawTree*>(QApplication::focusWidget());
        ASSERT_NE(tree, nullptr);
        // A stored transaction, not an occurrence of a schedule.
        TVTNode* row = nullptr;
        const std::function<void(TVTNode*)> find = [&](TVTNode* parent) {
            for (const auto& child : parent->Children) {
                if (row == nullptr && child->Row.Kind == VTUtils::kRowEntry && !child->Row.OwnerFlag)
                    row = child.get();
                find(child.get());
            }
        };
        find(tree->Nodes().Root());
        ASSERT_NE(row, nullptr);
        const std::uint64_t id = row->Row.Key;
        tree->FocusNode(row);
        Settle();
        ASSERT_NO_FATAL_FAILURE(EnterOpensTheEditor(dialogs, tree, QStringLiteral("TFormTransaction"), main));
        QTest::keyClick(tree, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(Db().FindEntry(id, tavix::kTableTransactions), nullptr);
    }
}

// Enter, Ctrl+C and Delete typed in a pane beside a panel's register (the Transactions panel's
// account tree, the Overview's calendar, a tool button beside the register) act on that pane, not
// on the transaction picked in the register: it stays, and no editor or question comes up for it.
// Enter in the calendar opens its selected day, as a double click does. Insert adds a transaction
// wherever the keys are, and the register's own Delete goes on acting on its row.
TEST_F(PanelKeyboardFocus, KeysBesideTheRegisterLeaveTheRegistersRow) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    const auto accountTree = [&main]() -> std::pair<TTransactionsFrame*, QWidget*> {
        auto* panel = main.findChild<TTransactionsViewFrame*>();
        auto* accounts = panel != nullptr ? panel->findChild<TAccountsFrame*>() : nullptr;
        if (accounts == nullptr) return {};
        return {panel->TransactionsFrame1, accounts->AccountsTree};
    };
    const auto calendar = [&main]() -> std::pair<TTransactionsFrame*, QWidget*> {
        auto* panel = main.findChild<TTodayViewFrame*>();
        if (panel == nullptr) return {};
        return {panel->TransactionsFrame1, panel->CalendarFrame1->CalendarGrid};
    };
    const auto toolButton = [&main]() -> std::pair<TTransactionsFrame*, QWidget*> {
        auto* panel = main.findChild<TTransactionsViewFrame*>();
        auto* actions = panel != nullptr ? panel->TransactionsFrame1->findChild<TFrameActions*>() : nullptr;
        if (actions == nullptr) return {};
        return {panel->TransactionsFrame1, actions->BtCategorize};
    };
    // Enter on the tool button presses it; that is the button's own key.
    const struct {
        const char* pane;
        PanelKey panel;
        std::function<std::pair<TTransactionsFrame*, QWidget*>()> parts;
        bool enterOpensTheDay;
        bool enterTried;
    } cases[] = {{"account tree", kTransactions, accountTree, false, true},
                 {"calendar", kOverview, calendar, true, true},
                 {"tool button", kTransactions, toolButton, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, c.panel));
        const auto [list, side] = c.parts();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(side, nullptr);
        TVirtualDrawTree& tree = list->Tree();
        ASSERT_NO_FATAL_FAILURE(ClickFirstEntryRow(tree));
        Settle();
        const TVTNode* row = tree.Nodes().Focused();
        ASSERT_NE(row, nullptr);
        const std::uint64_t transaction = row->Row.Key;
        const auto typeInSide = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            main.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
            side->setFocus(Qt::MouseFocusReason);
            Settle();
            ASSERT_EQ(QApplication::focusWidget(), side);
            QTest::keyClick(side, key, modifiers);
            Settle();
            dialogs.VerifyAllAnswered();
        };

        // Nor does Ctrl+C there put anything on the clipboard in place of what the user had.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        ASSERT_NO_FATAL_FAILURE(typeInSide(Qt::Key_C, Qt::ControlModifier));
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
        ASSERT_NO_FATAL_FAILURE(typeInSide(Qt::Key_Delete, Qt::NoModifier));
        if (c.enterTried) {
            bool dayOpened = false;
            if (c.enterOpensTheDay)
                dialogs.ExpectModal(QStringLiteral("FormTransactions"), [&dayOpened](QDialog& window) {
                    dayOpened = true;
                    window.reject();
                });
            ASSERT_NO_FATAL_FAILURE(typeInSide(Qt::Key_Return, Qt::NoModifier));
            EXPECT_EQ(dayOpened, c.enterOpensTheDay);
        }
        EXPECT_NE(Db().FindEntry(transaction, tavix::kTableTransactions), nullptr);
        const TVTNode* still = tree.Nodes().Focused();
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->Row.Key, transaction);

        std::uint64_t added = 1;
        dialogs.ExpectModal(QStringLiteral("TFormTransaction"), [&added](QDialog& editor) {
            added = static_cast<TFormTransaction&>(editor).WorkingTransaction().header.id;
            editor.reject();
        });
        ASSERT_NO_FATAL_FAILURE(typeInSide(Qt::Key_Insert, Qt::NoModifier));
        EXPECT_EQ(added, 0u);

        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        tree.setFocus(Qt::MouseFocusReason);
        ASSERT_NE(tree.Nodes().Focused(), nullptr);
        ASSERT_EQ(tree.Nodes().Focused()->Row.Key, transaction);
        QTest::keyClick(&tree, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(Db().FindEntry(transaction, tavix::kTableTransactions), nullptr);
    }
}

// The Budget page's history chart takes the keys by a click. Ctrl+C, Delete and Enter typed there
// leave the budget picked in the list: Delete took it away, unasked and unseen.
TEST_F(PanelKeyboardFocus, KeysOnTheBudgetChartLeaveThePickedBudget) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, kBudget));
    auto& view = *main.findChild<TFrameBudgetView*>();
    TVirtualDrawTree& tree = *view.BudgetTree;
    ASSERT_NO_FATAL_FAILURE(ClickFirstEntryRow(tree));
    Settle();
    const TVTNode* row = tree.Nodes().Focused();
    ASSERT_NE(row, nullptr);
    const auto picked = row->Row.Key;
    const std::size_t budgets = view.CalculatedBudgets().size();
    ASSERT_TRUE(view.ChartDrawn());
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_C, Qt::ControlModifier},
                                         {Qt::Key_Delete, Qt::NoModifier},
                                         {Qt::Key_Return, Qt::NoModifier}}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        // Looked up afresh: a refill of the page makes the chart anew.
        auto* chart = view.ChartHost->findChild<QAbstractScrollArea*>(QStringLiteral("ChartPane0"));
        ASSERT_NE(chart, nullptr);
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        // A corner of the chart, clear of its bars and captions.
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), chart);
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keyClick(chart, key, Qt::KeyboardModifiers(modifiers));
        Settle();
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_EQ(view.CalculatedBudgets().size(), budgets);
        ASSERT_NE(tree.Nodes().Focused(), nullptr);
        EXPECT_EQ(tree.Nodes().Focused()->Row.Key, picked);
    }
}

// The Budget and Loans lists have no Copy command: Ctrl+C there leaves the clipboard as the user
// had it. A click on a blank cell and Ctrl+C emptied it.
TEST_F(PanelKeyboardFocus, CopyWithNothingToCopyKeepsTheClipboard) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    for (const PanelKey& c : {kBudget, kLoans}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, c));
        auto* tree = qobject_cast<TVirtualDrawTree*>(QApplication::focusWidget());
        ASSERT_NE(tree, nullptr);
        // The first blank cell shown.
        QModelIndex blank;
        for (QModelIndex row = tree->model()->index(0, 0); row.isValid() && !blank.isValid();
             row = tree->indexBelow(row))
            for (int column = 0; column < tree->model()->columnCount(row.parent()); ++column)
                if (!tree->isColumnHidden(column) &&
                    row.siblingAtColumn(column).data().toString().isEmpty()) {
                    blank = row.siblingAtColumn(column);
                    break;
                }
        ASSERT_TRUE(blank.isValid());
        tree->scrollTo(blank);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(blank).center());
        Settle();
        ASSERT_EQ(tree->currentIndex(), blank);
        ASSERT_FALSE(main.Action("BtCopyEntry")->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }
}

// A list shown again picks the rows an Undo brought back only while that Undo is the last thing
// the user did: after a later delete of his, the Overview does not come up with the restored row
// picked out of sight, for its Delete to take along.
TEST_F(PanelKeyboardFocus, AnUndoFollowedByAChangePicksNothingInAListShownLater) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, kOverview));
    TVirtualDrawTree& overview = main.findChild<TTodayViewFrame*>()->TransactionsFrame1->Tree();
    ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, kTransactions));
    TVirtualDrawTree& tree = main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1->Tree();
    const auto deletePicked = [&]() -> std::uint64_t {
        const TVTNode* row = FirstRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry);
        if (row == nullptr) return 0;
        const std::uint64_t key = row->Row.Key;
        tree.FocusNode(const_cast<TVTNode*>(row));
        tree.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&tree, Qt::Key_Delete);
        Settle();
        return key;
    };
    const std::uint64_t restored = deletePicked();
    ASSERT_NE(restored, 0u);
    main.Action("BtUndo")->trigger();
    Settle();
    ASSERT_NE(Db().FindEntry(restored, tavix::kTableTransactions), nullptr);
    const std::uint64_t deleted = deletePicked();
    ASSERT_NE(deleted, 0u);
    ASSERT_NE(deleted, restored);

    ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, kOverview));
    const std::function<const TVTNode*(const TVTNode*)> find = [&](const TVTNode* parent) -> const TVTNode* {
        for (const auto& child : parent->Children) {
            if (child->Row.Kind == VTUtils::kRowEntry && child->Row.Key == restored) return child.get();
            if (const TVTNode* found = find(child.get())) return found;
        }
        return nullptr;
    };
    const TVTNode* row = find(overview.Nodes().Root());
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->Selected);
    EXPECT_EQ(overview.Nodes().SelectedCount(), 1u);
}

// Shown by its key with no row picked yet, a list panel picks its first entry, so that the first
// Enter opens it; it had the keys on the date, section or "Tasks" row above, where Enter did
// nothing. A row the user picked before stays picked.
TEST_F(PanelKeyboardFocus, PanelShownByItsKeyOpensItsRowOnTheFirstEnter) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    // The demo has one budget and one loan: a second of each gives the user another row to pick.
    ASSERT_NO_FATAL_FAILURE(AddASecondBudgetAndLoan(u"Car"));
    const struct {
        PanelKey key;
        const char* editor;
        std::function<TVirtualDrawTree*()> tree;
    } cases[] = {
        {kTransactions, "TFormTransaction",
         [&main] { return &main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kOverview, "TFormTransaction",
         [&main] { return &main.findChild<TTodayViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kScheduler, "TFormTransaction",
         [&main] { return &main.findChild<TSchedulerViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kEvents, "TFormEditEvent",
         [&main] { return main.PanelHost(kEvents.panel)->findChild<TEventsFrame*>()->EventsTree; }},
        {kBudget, "TFormEditBudget", [&main] { return main.findChild<TFrameBudgetView*>()->BudgetTree; }},
        {kLoans, "TFormEditLoan", [&main] { return main.findChild<TFrameLoansView*>()->LoansTree; }},
    };
    // A schedule's rows come back under new keys at each fill: its id names the row.
    const auto entryOf = [](const TVTNode& row) -> std::uint64_t {
        return row.Row.OwnerFlag ? row.Row.OwnerId : static_cast<std::uint64_t>(row.Row.Key);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.name);
        TVirtualDrawTree& tree = *c.tree();
        // The rows are compared by their entries: a fill may give a row a new node.
        const auto enterOpens = [&](std::uint64_t expected) {
            const TVTNode* focused = tree.Nodes().Focused();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->Row.Kind, VTUtils::kRowEntry);
            EXPECT_EQ(entryOf(*focused), expected);
            EXPECT_TRUE(focused->Selected);
            ASSERT_NO_FATAL_FAILURE(EnterOpensTheEditor(dialogs, QApplication::focusWidget(),
                                                        QString::fromLatin1(c.editor), main));
        };
        const PanelKey& elsewhere = c.key.panel == kLoans.panel ? kBudget : kLoans;
        PressPanelKey(main, elsewhere);
        Settle();
        tree.setCurrentIndex({});
        tree.selectionModel()->clear();
        PressPanelKey(main, c.key);
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), &tree);
        {
            const TVTNode* first = FirstRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry);
            ASSERT_NE(first, nullptr);
            enterOpens(entryOf(*first));
        }

        // Another row picked, the panel left and shown again: that row keeps the keys.
        std::vector<TVTNode*> entries;
        const std::function<void(TVTNode*)> collect = [&](TVTNode* parent) {
            for (const auto& child : parent->Children) {
                if (child->Row.Kind == VTUtils::kRowEntry) entries.push_back(child.get());
                collect(child.get());
            }
        };
        collect(tree.Nodes().Root());
        ASSERT_GE(entries.size(), 2u);
        tree.FocusNode(entries[1]);
        const std::uint64_t picked = entryOf(*entries[1]);
        PressPanelKey(main, elsewhere);
        Settle();
        PressPanelKey(main, c.key);
        Settle();
        enterOpens(picked);
    }
}

// Enter and Delete are the window's Edit items, so those items follow the Scheduler's row as soon as
// the user picks one, by a click or by the arrows. They were only brought up to date when the panel
// was shown or the Edit menu opened: a row picked after that left both keys dead.
TEST_F(PanelKeyboardFocus, EnterAndDeleteFollowTheSchedulersRowAtOnce) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    auto* scheduler = main.findChild<TSchedulerViewFrame*>();
    ASSERT_NE(scheduler, nullptr);
    TVirtualDrawTree& tree = scheduler->TransactionsFrame1->Tree();
    ASSERT_NO_FATAL_FAILURE(FindEditItems(main));
    const auto pickByMouse = [&tree] { ClickFirstEntryRow(tree); };
    const auto pickByKeys = [&tree] {
        QTest::keyClick(&tree, Qt::Key_Home);
        for (int i = 0; i < 50; ++i) {
            const TVTNode* current = tree.NodeAt(tree.currentIndex());
            if (current != nullptr && current->Row.Kind == VTUtils::kRowEntry) break;
            // Right opens a folded group, Down goes on to the row below.
            QTest::keyClick(&tree, Qt::Key_Right);
            QTest::keyClick(&tree, Qt::Key_Down);
        }
    };
    const struct {
        const char* how;
        std::function<void()> pick;
    } cases[] = {{"mouse", pickByMouse}, {"keys", pickByKeys}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Shown afresh, from another panel.
        PressPanelKey(main, kTransactions);
        Settle();
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, kScheduler));
        // Nothing picked yet: there is no schedule for Edit or Delete to act on.
        tree.selectionModel()->clear();
        Settle();
        EXPECT_FALSE(editItem->isEnabled());
        EXPECT_FALSE(deleteItem->isEnabled());
        c.pick();
        Settle();
        const TVTNode* row = tree.Nodes().Focused();
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->Row.Kind, VTUtils::kRowEntry);
        const std::uint64_t id = row->Row.Key;
        EXPECT_TRUE(editItem->isEnabled());
        EXPECT_TRUE(deleteItem->isEnabled());
        ASSERT_NO_FATAL_FAILURE(
            EnterOpensTheEditor(dialogs, &tree, QStringLiteral("TFormTransaction"), main));
        QTest::keyClick(&tree, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(Db().FindEntry(id, tavix::kTableTransactions), nullptr);
    }
}

// On the other list panels too, Edit and Delete are on while a row is picked and off while
// none is, whose commands would do nothing; they follow each click without the Edit menu opening.
TEST_F(PanelKeyboardFocus, EditItemsFollowTheRowOnTheListPanels) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_NO_FATAL_FAILURE(FindEditItems(main));
    const struct {
        PanelKey key;
        std::function<TVirtualDrawTree*()> tree;
    } cases[] = {
        {kOverview, [&main] { return &main.findChild<TTodayViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kTransactions,
         [&main] { return &main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kBudget, [&main] { return main.findChild<TFrameBudgetView*>()->BudgetTree; }},
        {kLoans, [&main] { return main.findChild<TFrameLoansView*>()->LoansTree; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.name);
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, c.key));
        ASSERT_NO_FATAL_FAILURE(ExpectEditItemsFollowAClick(*c.tree(), *editItem, *deleteItem));
    }
}

// The events lists follow the same rule: Edit and Delete are off while no event is picked and on
// once one is, on the Events panel and on the Scheduler and Overview while they show events. The
// events list gave no answer of its own, so both items stayed on with nothing to act on.
TEST_F(PanelKeyboardFocus, EditItemsFollowTheEventsListsRow) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_NO_FATAL_FAILURE(FindEditItems(main));
    const struct {
        PanelKey key;
        std::function<void()> showEvents;
    } cases[] = {
        {kEvents, [] {}},
        {kScheduler, [&main] { main.findChild<TSchedulerFiltersFrame*>()->BtEvents->trigger(); }},
        {kOverview, [&main] { main.findChild<TTodayFiltersFrame*>()->BtEvents->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.name);
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, c.key));
        c.showEvents();
        Settle();
        auto* list = main.PanelHost(c.key.panel)->findChild<TEventsFrame*>();
        ASSERT_NE(list, nullptr);
        TVirtualDrawTree& tree = *list->EventsTree;
        ASSERT_TRUE(tree.isVisible());
        tree.setCurrentIndex({});
        ASSERT_NO_FATAL_FAILURE(ExpectEditItemsFollowAClick(tree, *editItem, *deleteItem));
        // The picked event is what Enter opens.
        ASSERT_NO_FATAL_FAILURE(EnterOpensTheEditor(dialogs, &tree, QStringLiteral("TFormEditEvent"), main));
        // Back to the list of transactions, where the panels start.
        if (c.key.panel != kEvents.panel) {
            if (auto* bar = main.findChild<TSchedulerFiltersFrame*>(); c.key.panel == kScheduler.panel)
                bar->BtTransactions->trigger();
            else
                main.findChild<TTodayFiltersFrame*>()->BtTransactions->trigger();
            Settle();
        }
    }
}

// The View menu's Transactions and Events and tasks swap the list in place: the keys go with it, so
// that the next Down walks the list now shown. The list that had them was hidden under them and
// they fell to the tool bar's next button.
TEST_F(PanelKeyboardFocus, SwitchingTheViewHandsTheKeysToTheListShown) {
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    const struct {
        PanelKey key;
        QAction* transactions;
        QAction* events;
    } cases[] = {
        {kOverview, main.findChild<TTodayFiltersFrame*>()->BtTransactions,
         main.findChild<TTodayFiltersFrame*>()->BtEvents},
        {kScheduler, main.findChild<TSchedulerFiltersFrame*>()->BtTransactions,
         main.findChild<TSchedulerFiltersFrame*>()->BtEvents},
    };
    for (const auto& [key, transactions, events] : cases) {
        SCOPED_TRACE(key.name);
        PressPanelKey(main, key);
        Settle();
        QWidget* panel = main.PanelHost(key.panel);
        TVirtualDrawTree& eventsTree = *panel->findChild<TEventsFrame*>()->EventsTree;
        TVirtualDrawTree& register_ = panel->findChild<TTransactionsFrame*>()->Tree();
        ASSERT_EQ(QApplication::focusWidget(), &register_);
        events->trigger();
        Settle();
        ASSERT_TRUE(eventsTree.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &eventsTree);
        transactions->trigger();
        Settle();
        ASSERT_TRUE(register_.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &register_);
    }
}

// The quick-filter bar stands over the panel's list: Tab from its search box or its last button goes
// on to that list, and Shift+Tab from the list back into the bar. The bar, made after the list,
// came last in the window's order: Tab from it went to the accounts tree or round to the tool bar.
TEST_F(PanelKeyboardFocus, TabFromTheFilterBarGoesOnToTheListBelowIt) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    const auto inBar = [](const QWidget* widget) {
        for (; widget != nullptr; widget = widget->parentWidget())
            if (qobject_cast<const TFrameFilters*>(widget) != nullptr) return true;
        return false;
    };
    const PanelKey cases[] = {kOverview, kTransactions, kCalendar, kScheduler, kEvents, kBudget, kLoans};
    for (const PanelKey& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        Settle();
        auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(search, nullptr);
        // Down hands the keys to the list the bar narrows.
        QTest::keyClick(search, Qt::Key_Down);
        Settle();
        QWidget* list = QApplication::focusWidget();
        ASSERT_NE(list, search);
        ASSERT_FALSE(inBar(list));

        search->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(search, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), list)
            << QApplication::focusWidget()->objectName().toStdString();
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* button = QApplication::focusWidget();
        EXPECT_TRUE(inBar(button) && button->isVisible()) << button->objectName().toStdString();
        QTest::keyClick(button, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), list)
            << QApplication::focusWidget()->objectName().toStdString();
    }
}

// Tab from the search box hands the keys to the list on a row the user can act on: the row he had,
// while it still shows, else the first hit. With his row searched away the keys landed on the
// list's first row, a section heading left empty such as "Income" or "Tasks"; and Tab pressed
// before the hits were shown left the list with no current row once they were.
// The entry rows of a list, in the order shown.
std::vector<TVTNode*> EntryRows(TVirtualDrawTree& tree) {
    std::vector<TVTNode*> rows;
    std::vector<TVTNode*> pending{tree.Nodes().Root()};
    while (!pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        if (node->Row.Kind == VTUtils::kRowEntry) rows.push_back(node);
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            pending.push_back(child->get());
    }
    return rows;
}

QString NameOf(const TVTNode& row) {
    return row.Row.Cells.empty() ? QString() : ToQString(row.Row.Cells.front().Text.get().str());
}

// The user picks a row of the list that a search for the name of its first entry drops: that name.
QString PickARowTheSearchDrops(TVirtualDrawTree& tree) {
    const std::vector<TVTNode*> rows = EntryRows(tree);
    if (rows.empty()) return {};
    const QString searched = NameOf(*rows.front());
    const auto dropped = std::find_if(rows.rbegin(), rows.rend(), [&](const TVTNode* row) {
        return !NameOf(*row).contains(searched, Qt::CaseInsensitive);
    });
    if (dropped == rows.rend()) return {};
    tree.scrollTo(tree.IndexOf(*dropped));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.IndexOf(*dropped)).center());
    return tree.Nodes().Focused() == *dropped ? searched : QString();
}

TEST_F(PanelKeyboardFocus, TabFromTheSearchBoxLandsOnAHit) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    // The demo has one budget and one loan: a second of each leaves a hit once the other goes.
    ASSERT_NO_FATAL_FAILURE(AddASecondBudgetAndLoan(u"Bicycle"));
    const struct {
        PanelKey key;
        std::function<TVirtualDrawTree*()> tree;
    } panels[] = {
        {kTransactions,
         [&main] { return &main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kOverview, [&main] { return &main.findChild<TTodayViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kScheduler, [&main] { return &main.findChild<TSchedulerViewFrame*>()->TransactionsFrame1->Tree(); }},
        {kEvents, [&main] { return main.PanelHost(kEvents.panel)->findChild<TEventsFrame*>()->EventsTree; }},
        {kBudget, [&main] { return main.findChild<TFrameBudgetView*>()->BudgetTree; }},
        {kLoans, [&main] { return main.findChild<TFrameLoansView*>()->LoansTree; }},
    };
    for (const auto& panel : panels) {
        for (const bool tabBeforeTheHits : {false, true}) {
            SCOPED_TRACE(std::string(panel.key.name) + (tabBeforeTheHits ? ", Tab before the hits" : ""));
            ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, panel.key));
            TVirtualDrawTree& tree = *panel.tree();
            const QString searched = PickARowTheSearchDrops(tree);
            ASSERT_FALSE(searched.isEmpty());
            const QString droppedName = NameOf(*tree.Nodes().Focused());
            const auto hitsShown = [&] {
                const std::vector<TVTNode*> now = EntryRows(tree);
                return !now.empty() && std::none_of(now.begin(), now.end(), [&](const TVTNode* row) {
                    return NameOf(*row) == droppedName;
                });
            };

            QTest::keyClick(&tree, Qt::Key_F, Qt::ControlModifier);
            Settle();
            auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(search, nullptr);
            QTest::keyClicks(search, searched);
            if (!tabBeforeTheHits) QTRY_VERIFY_WITH_TIMEOUT(hitsShown(), 5000);
            QTest::keyClick(search, Qt::Key_Tab);
            QTRY_VERIFY_WITH_TIMEOUT(hitsShown(), 5000);
            Settle();

            EXPECT_EQ(QApplication::focusWidget(), &tree);
            const TVTNode* focused = tree.Nodes().Focused();
            EXPECT_NE(focused, nullptr) << "no current row";
            if (focused != nullptr) {
                EXPECT_EQ(focused->Row.Kind, VTUtils::kRowEntry) << NameOf(*focused).toStdString();
                EXPECT_TRUE(NameOf(*focused).contains(searched, Qt::CaseInsensitive))
                    << NameOf(*focused).toStdString();
                EXPECT_EQ(tree.currentIndex(), tree.IndexOf(focused));
            }

            // The search is emptied and the bar put away for the next round.
            search->clear();
            Settle();
            QTest::keyClick(&tree, Qt::Key_F, Qt::ControlModifier);
            Settle();
        }
    }
}

// Typed at once, Enter after Tab from the search box reaches the list once the hits are shown but
// before the list picked the first of them: it opens that hit. It had found no current row and was lost.
TEST_F(PanelKeyboardFocus, EnterTypedRightAfterTabFromTheSearchBoxOpensTheHit) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, kTransactions));
    TVirtualDrawTree& tree = main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1->Tree();
    const QString searched = PickARowTheSearchDrops(tree);
    ASSERT_FALSE(searched.isEmpty());
    QTest::keyClick(&tree, Qt::Key_F, Qt::ControlModifier);
    Settle();
    auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, searched);
    QTest::keyClick(search, Qt::Key_Tab);
    // The rebuild the search asked for runs, its messages passed on from window to window; what
    // the list does after it has not yet.
    const auto hitsOnly = [&] {
        const std::vector<TVTNode*> rows = EntryRows(tree);
        return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](const TVTNode* row) {
            return NameOf(*row).contains(searched, Qt::CaseInsensitive);
        });
    };
    for (int pass = 0; pass < 10 && !hitsOnly(); ++pass)
        QCoreApplication::sendPostedEvents(nullptr, MessageEvent::EventType());
    ASSERT_TRUE(hitsOnly());
    ASSERT_EQ(QApplication::focusWidget(), &tree);
    std::u16string opened;
    dialogs.ExpectModal(QStringLiteral("TFormTransaction"), [&opened](QDialog& editor) {
        opened = static_cast<TFormTransaction&>(editor).WorkingTransaction().description;
        editor.reject();
    });
    QTest::keyClick(&tree, Qt::Key_Return);
    Settle();
    dialogs.VerifyAllAnswered();
    EXPECT_TRUE(QString::fromStdU16String(opened).contains(searched, Qt::CaseInsensitive))
        << QString::fromStdU16String(opened).toStdString();
}

// The bulk-action buttons and the quick-filter bar of the Budget, Loans and Reports panels carry
// their captions from the first time the panel is shown: the Budget panel's had kept the bare
// design texts ("Category" for Categorize, "Access" for Read/write), and its Status filter button,
// as the Reports panel's Status and custom-field buttons, showed an icon without a caption. The
// captioned split buttons are wider than the plain column: it widens, or their arrows are cut.
TEST_F(PanelKeyboardFocus, TheListPanelsShowTheirActionAndFilterCaptions) {
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    // Each page's own actions panel (the Reports page has none) and filter bar: the Loans page
    // holds a second register below.
    struct Parts {
        QWidget* page;
        TFrameActions* actions;
        TFrameFilters* filters;
        TFrameFilters::Dimension status;
    };
    const struct {
        PanelKey key;
        std::function<Parts()> parts;
    } cases[] = {
        {kBudget,
         [&main] {
             auto* page = main.findChild<TFrameBudgetView*>();
             return Parts{page, page->FrameActions1, page->FrameFilters1, TFrameFilters::kLoanStatus};
         }},
        {kLoans,
         [&main] {
             auto* page = main.findChild<TFrameLoansView*>();
             return Parts{page, page->FrameActions1, page->FrameFilters1, TFrameFilters::kLoanStatus};
         }},
        {kReports,
         [&main] {
             auto* page = main.findChild<TFrameReportsView*>();
             return Parts{page, nullptr, page->FrameFilters1, TFrameFilters::kTransactionStatus};
         }},
    };
    for (const auto& [key, parts] : cases) {
        SCOPED_TRACE(key.name);
        PressPanelKey(main, key);
        Settle();
        const auto [page, actions, filters, status] = parts();
        ASSERT_TRUE(page->isVisible());
        if (actions != nullptr) {
            EXPECT_EQ(actions->BtCategorize->text(), QStringLiteral("Categorize"));
            // The split buttons fit in the column beside the list, their arrows included.
            const QWidget* column = actions->parentWidget();
            for (const QToolButton* button : {actions->BtCategorize, actions->BtRename, actions->BtAccess})
                EXPECT_LE(button->mapTo(column, QPoint(button->width(), 0)).x(), column->width())
                    << button->objectName().toStdString();
            const QList<QAction*> access = actions->AccessMenu->actions();
            ASSERT_FALSE(access.isEmpty());
            EXPECT_EQ(access.front()->text(), QStringLiteral("Read/write"));
        }
        EXPECT_EQ(filters->Buttons[status]->text(), QStringLiteral("Status"));
        EXPECT_EQ(filters->Buttons[TFrameFilters::kFamily]->toolTip(), QStringLiteral("Family members"));
    }
}

// Tab walks from the register to the buttons beside it, and Enter presses the one that has the
// keys, as Space does. The main window's Enter (edit the focused entry) had taken the key and
// opened the editor for the entry instead.
TEST_F(PanelKeyboardFocus, TabAndEnterPressTheButtonsBesideTheRegister) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    PressPanelKey(main, kTransactions);
    Settle();
    auto* tree = qobject_cast<TVirtualDrawTree*>(QApplication::focusWidget());
    ASSERT_NE(tree, nullptr);
    const TTransactionsFrame& frame = *main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1;
    auto* actionsPanel = frame.findChild<TFrameActions*>();
    ASSERT_NE(actionsPanel, nullptr);
    TFrameActions& actions = *actionsPanel;
    // The first entry row has the keys, as after Down through the groups.
    TVTNode* current = FirstRowBelow(tree->Nodes().Root(), VTUtils::kRowEntry);
    ASSERT_NE(current, nullptr);
    tree->FocusNode(current);
    Settle();
    const std::uint64_t id = current->Row.Key;
    const auto favourite = [&] {
        const auto* entry =
            static_cast<const tavix::TTransaction*>(Db().FindEntry(id, tavix::kTableTransactions));
        return entry != nullptr && entry->favourite != 0;
    };
    const bool wasFavourite = favourite();
    // Tab from the list, as the user does, until the named button has the keys.
    const auto tabTo = [&](const QWidget* button) {
        for (int tab = 0; tab < 40 && QApplication::focusWidget() != button; ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == button;
    };

    // The face of "Check" marks the focused entry as a favourite (or clears the mark, by the menu).
    for (QAction* item : actions.FavoritesMenu->actions())
        item->setChecked(item == actions.FavoritesMenu->actions().at(wasFavourite ? 1 : 0));
    ASSERT_TRUE(tabTo(actions.BtFavorites));
    QTest::keyClick(actions.BtFavorites, Qt::Key_Return);
    Settle();
    EXPECT_NE(favourite(), wasFavourite);
    // A bulk action hands the keys back to the list.
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // "Categorize" with no dictionary chosen yet opens its menu under the button.
    tree->setFocus();
    ASSERT_TRUE(tabTo(actions.BtCategorize));
    QTest::keyClick(actions.BtCategorize, Qt::Key_Enter, Qt::KeypadModifier);
    Settle();
    EXPECT_TRUE(actions.CategorizeMenu->isVisible());
    actions.CategorizeMenu->close();
    Settle();

    // "^" folds the buttons away and "..." brings them back, each by Enter on the other's keys.
    tree->setFocus();
    ASSERT_TRUE(tabTo(actions.BtHide));
    QTest::keyClick(actions.BtHide, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(actions.BtCategorize->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), actions.BtShow);
    QTest::keyClick(actions.BtShow, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(actions.BtCategorize->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), actions.BtHide);

    // "Add", a push button of the panel, opens the editor for a new entry, not the focused one.
    tree->setFocus();
    auto* add = frame.findChild<QPushButton*>(QStringLiteral("BtAdd"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(tabTo(add));
    std::uint64_t opened = 1;
    dialogs.ExpectModal(QStringLiteral("TFormTransaction"), [&opened](QDialog& editor) {
        opened = static_cast<TFormTransaction&>(editor).WorkingTransaction().header.id;
        editor.reject();
    });
    QTest::keyClick(add, Qt::Key_Return);
    Settle();
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(opened, 0u);
}

TEST_F(DirectoryKeyboardFocus, EachDirectoryWindowOpensWithItsListTakingTheKeys) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    const struct {
        const char* command;
        const char* form;
    } cases[] = {
        {"BtMenuAccounts", "TFormAccounts"}, {"BtMenuCurrencies", "TFormCurrences"},
        {"BtMenuCategories", "TFormTypes"},  {"BtMenuPayee", "TFormTypes"},
        {"BtMenuTags", "TFormTypes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.ExpectModal(QString::fromLatin1(c.form), [](QDialog& window) {
            EXPECT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
            ExpectListHasTheKeys(window, true);
            window.reject();
        });
        main.Action(c.command)->trigger();
        QCoreApplication::processEvents();
    }
}

} // namespace

namespace {

// The buttons a tool bar shows by its actions, and the one of them it puts behind its "»" button.
std::vector<QToolButton*> ShownButtons(const QToolBar& bar) {
    std::vector<QToolButton*> buttons;
    for (QAction* action : bar.actions())
        if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
            button != nullptr && action->isVisible())
            buttons.push_back(button);
    return buttons;
}

QToolButton* OverflowButton(const QToolBar& bar) {
    return bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
}

// Space on the bar's "»" button, reached by Tab from the bar's first button: the menu it opens.
QMenu* OpenOverflowByKeys(QToolBar& bar) {
    QToolButton* overflow = OverflowButton(bar);
    if (overflow == nullptr || !overflow->isVisible()) return nullptr;
    const std::vector<QToolButton*> buttons = ShownButtons(bar);
    const auto first =
        std::find_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->isVisible(); });
    if (first == buttons.end()) return nullptr;
    // A closed menu leaves the offscreen window without the keys until it is activated again.
    bar.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(bar.window())) return nullptr;
    (*first)->setFocus(Qt::TabFocusReason);
    for (int tab = 0;
         tab < 20 && QApplication::focusWidget() != nullptr && QApplication::focusWidget() != overflow; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() != overflow) return nullptr;
    QTest::keyClick(overflow, Qt::Key_Space);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

// At the narrowest main window every button of the panels' tool bars and quick-filter bars is on
// screen or in the menu of the bar's "»" button, reached by Tab. The Transactions panel's bar hid
// its Check and Status buttons behind a "»" that took no focus and opened an empty menu.
TEST_F(PanelKeyboardFocus, EveryToolBarButtonIsReachedAtTheNarrowestWindow) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    main.resize(main.minimumSize());
    Settle();
    ASSERT_EQ(main.width(), main.minimumWidth());
    bool overflowSeen = false;
    const PanelKey cases[] = {kOverview, kTransactions, kCalendar, kScheduler,
                              kEvents,   kBudget,       kLoans,    kReports};
    for (const PanelKey& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowPanelByKey(main, c));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        Settle();
        for (QToolBar* bar : main.PanelHost(c.panel)->findChildren<QToolBar*>()) {
            if (!bar->isVisible()) continue;
            SCOPED_TRACE(bar->objectName().toStdString());
            std::vector<QString> hidden;
            for (QToolButton* button : ShownButtons(*bar))
                if (!button->isVisible()) hidden.push_back(button->objectName());
            if (hidden.empty()) continue;
            overflowSeen = true;
            QMenu* menu = OpenOverflowByKeys(*bar);
            ASSERT_NE(menu, nullptr);
            for (const QString& name : hidden) {
                const QList<QAction*> items = menu->actions();
                const bool listed = std::any_of(items.begin(), items.end(), [&](QAction* item) {
                    return (item->menu() != nullptr && item->menu()->objectName() == name) ||
                           (item->menu() == nullptr && !item->text().isEmpty());
                });
                EXPECT_TRUE(listed) << name.toStdString();
            }
            menu->close();
            main.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
            Settle();
        }
    }
    // The narrowest window does hide some: else this test shows nothing.
    EXPECT_TRUE(overflowSeen);
}

// Through the "»" menu of the Transactions panel's quick-filter bar, by keys and clicks alone, the
// hidden Status and Check filters are chosen, narrow the register and are turned off again.
TEST_F(PanelKeyboardFocus, TheHiddenFiltersAreChosenThroughTheOverflowMenu) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartDemoActive();
    ASSERT_TRUE(Db().IsOpen());
    main.resize(main.minimumSize());
    PressPanelKey(main, kTransactions);
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    Settle();
    auto* view = main.findChild<TTransactionsViewFrame*>();
    ASSERT_NE(view, nullptr);
    TFrameFilters& bar = *view->FrameFilters1;
    const TTransactionsFrame& frame = *view->TransactionsFrame1;
    ASSERT_FALSE(bar.Buttons[TFrameFilters::kTransactionStatus]->isVisible());

    // Opens the hidden button's submenu and clicks its item of that name.
    const auto choose = [&](const char* buttonName, const char* itemName) {
        QMenu* menu = OpenOverflowByKeys(*bar.FiltersToolBar);
        ASSERT_NE(menu, nullptr);
        auto* sub = menu->findChild<QMenu*>(QString::fromLatin1(buttonName));
        ASSERT_NE(sub, nullptr);
        menu->setActiveAction(sub->menuAction());
        QTest::keyClick(menu, Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }));
        QAction* item = nullptr;
        for (QAction* candidate : sub->actions())
            if (itemName != nullptr ? candidate->objectName() == QLatin1String(itemName)
                                    : candidate->isCheckable() && candidate->objectName().isEmpty())
                item = candidate;
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(item).center());
        Settle();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        Settle();
    };
    // What the register asks the data base for.
    const auto query = [&frame] {
        tavix::TTransactionQuery asked;
        std::u16string search;
        frame.QuickFilters(asked, search);
        return asked;
    };

    choose("BtTransactionStatus", "BtReconciled");
    EXPECT_TRUE(query().statusFilterOn);
    EXPECT_EQ(query().statusWanted, 2);
    choose("BtFavorites", "BtFavoritesUnchecked");
    EXPECT_TRUE(query().favouritesFilterOn);
    EXPECT_FALSE(query().favouritesWanted);
    // The first item of a submenu presses the hidden button itself: the filter goes off.
    choose("BtTransactionStatus", nullptr);
    EXPECT_FALSE(query().statusFilterOn);
    EXPECT_TRUE(query().favouritesFilterOn);
    choose("BtFavorites", nullptr);
    EXPECT_FALSE(query().favouritesFilterOn);
}
