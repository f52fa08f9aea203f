// Every checkable item of the main window's menus, of the Overview's and of the Transactions
// panel's (its tool bar, filter bar and register) shows its state by the style's own mark, drawn
// as for a plain item of the same menu. An icon shown in a menu takes the mark's place and leaves
// a checked item told apart only by a faint frame around its icon.

#include "MenuMarks.h"
#include "AppTestSupport.h"

#include "UnitFrameFilters.h"
#include "UnitTodayView.h"
#include "UnitTransactionsView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace {

class MenuMarks : public AppTest {};

struct MarkInk {
    int checked = 0;
    int unchecked = 0;
};

// The mark column drawn with the item checked and unchecked; its handlers and its group are
// left out of it, and it is left as it was.
MarkInk BothStates(QMenu& menu, QAction& item) {
    const QSignalBlocker quiet(&item);
    const bool was = item.isChecked();
    MarkInk ink;
    item.setChecked(true);
    ink.checked = ShownMarkColumnInk(menu, item);
    item.setChecked(false);
    ink.unchecked = ShownMarkColumnInk(menu, item);
    item.setChecked(was);
    return ink;
}

// What the style draws for a plain checkable item without an icon, one of a choice or not, added
// to the menu for the while.
MarkInk PlainMark(QMenu& menu, bool oneOfAChoice) {
    QAction probe(QStringLiteral("Probe"));
    probe.setCheckable(true);
    QActionGroup choice(nullptr);
    if (oneOfAChoice) choice.addAction(&probe);
    menu.addAction(&probe);
    const MarkInk ink = BothStates(menu, probe);
    menu.removeAction(&probe);
    return ink;
}

bool Markable(const QAction& item) {
    return item.isCheckable() && item.isVisible() && item.isEnabled() && item.menu() == nullptr;
}

// The menus below `owner` with an enabled checkable item.
std::vector<QMenu*> MenusWithMarks(const QWidget& owner) {
    std::vector<QMenu*> menus;
    for (QMenu* menu : owner.findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            if (Markable(*item)) {
                menus.push_back(menu);
                break;
            }
    return menus;
}

// Each checkable item of the shown menu bears the mark a plain item would, checked and unchecked.
void ExpectTheStylesMarks(QMenu& menu) {
    SCOPED_TRACE(menu.objectName().toStdString());
    const MarkInk radio = PlainMark(menu, true);
    const MarkInk check = PlainMark(menu, false);
    ASSERT_GT(radio.checked, radio.unchecked);
    ASSERT_GT(check.checked, check.unchecked);
    for (QAction* item : menu.actions()) {
        if (!Markable(*item)) continue;
        SCOPED_TRACE(item->text().toStdString());
        const bool oneOfAChoice = item->actionGroup() != nullptr && item->actionGroup()->isExclusive();
        const MarkInk expected = oneOfAChoice ? radio : check;
        const MarkInk shown = BothStates(menu, *item);
        EXPECT_EQ(shown.checked, expected.checked) << "checked";
        EXPECT_EQ(shown.unchecked, expected.unchecked) << "unchecked";
    }
}

TEST_F(MenuMarks, CheckableItemsShowTheStylesMark) {
    TFormMain& main = StartDemo();
    ASSERT_TRUE(Db().IsOpen());
    ShowActive(main);
    // The Overview's and the Transactions panel's menus are made when each is first shown; the
    // filter bar's with its first showing.
    main.Action("BtToday")->trigger();
    Settle();
    main.Action("BtTransactions")->trigger();
    Settle();
    main.Action("BtSearch")->trigger();
    Settle();
    auto* overview = main.findChild<TTodayViewFrame*>();
    auto* transactions = main.findChild<TTransactionsViewFrame*>();
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(transactions, nullptr);

    std::vector<QMenu*> menus = MenusWithMarks(*main.menuBar());
    for (const QWidget* panel :
         {static_cast<const QWidget*>(overview), static_cast<const QWidget*>(transactions)})
        for (QMenu* menu : MenusWithMarks(*panel))
            menus.push_back(menu);
    ASSERT_FALSE(menus.empty());
    for (QMenu* menu : menus) {
        menu->popup(QPoint(0, 0));
        Settle();
        ExpectTheStylesMarks(*menu);
        menu->hide();
        Settle();
    }
}

// At the narrowest window the quick-filter bar's hidden buttons are listed in its "»" menu, those
// that switch a filter on and off as checkable items.
TEST_F(MenuMarks, TheOverflowMenuMarksTheFiltersThatAreOn) {
    TFormMain& main = StartDemo();
    ASSERT_TRUE(Db().IsOpen());
    ShowActive(main);
    main.resize(main.minimumSize());
    main.Action("BtTransactions")->trigger();
    Settle();
    main.Action("BtSearch")->trigger();
    Settle();
    auto* transactions = main.findChild<TTransactionsViewFrame*>();
    ASSERT_NE(transactions, nullptr);
    QToolBar& bar = *transactions->FrameFilters1->FiltersToolBar;
    auto* extension =
        bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    QTest::mouseClick(extension, Qt::LeftButton);
    Settle();
    auto* overflow = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(overflow, nullptr);
    // A button with a menu of its own is a submenu, its press the first item there.
    std::vector<QMenu*> menus = MenusWithMarks(*overflow);
    ASSERT_FALSE(menus.empty());
    for (QMenu* menu : menus) {
        menu->popup(overflow->geometry().topRight());
        Settle();
        ExpectTheStylesMarks(*menu);
        menu->hide();
        Settle();
    }
    overflow->close();
    Settle();
}

} // namespace
