// Switching panels by their keys hands the keyboard to the panel's main list at once: the list has
// the focus and a current row, so that the arrows move it without a click first.

#include "AppTestSupport.h"

#include "PanelHost.h"
#include "ProgramWindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTreeView>

namespace {

class PanelKeyboardFocus : public AppTest {
protected:
    // The demo data base in the main window, shown and active, as a user starts it.
    TFormMain& StartDemoActive() {
        InstallDemoFolder();
        TFormMain& main = Start({PathToQString(DemoFolder() / "demo_english.lgd")});
        EXPECT_TRUE(Db().IsOpen());
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        return main;
    }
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
    const struct {
        Qt::Key key;
        int panel;
    } cases[] = {
        {Qt::Key_6, 7}, // Events
        {Qt::Key_2, 0}, // Overview
        {Qt::Key_3, 1}, // Transactions
        {Qt::Key_4, 2}, // Calendar
        {Qt::Key_5, 6}, // Scheduler
        {Qt::Key_7, 3}, // Budget
        {Qt::Key_8, 4}, // Loans
        {Qt::Key_9, 5}, // Reports
        {Qt::Key_6, 7}, // Events again, now coming from another panel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &main, c.key,
                        Qt::AltModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(main.ActivePanel(), c.panel);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(main.PanelHost(c.panel)->isAncestorOf(focus)) << focus->metaObject()->className();
        EXPECT_TRUE(focus->isVisible());
        auto* list = qobject_cast<QAbstractItemView*>(focus);
        if (list == nullptr) {
            // The calendar's grid is no item list; it has the keys all the same.
            EXPECT_EQ(c.panel, 2) << focus->metaObject()->className();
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
