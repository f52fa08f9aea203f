/*
 * Builds menus at run time and drives them with simulated mouse clicks and keys. Items are added
 * with a tag and a handler; the shared handler appends the tag of the clicked item to a list, and
 * tests compare that whole list, so a lost click and a doubled one both fail. The first tests
 * cover lookup, clearing and a split button. The later ones open a menu below a line edit, send
 * keys to the menu, and tell from its visibility, the edit's text or focus and the tag list who
 * took the key.
 */
#include "RuntimeMenus.h"
#include "TypeThroughMenu.h"

#include "GuiTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

class RuntimeMenusTest : public GuiTest {
protected:
    // Opens the menu and clicks the item the way a user does.
    static void ClickItem(QMenu& menu, QAction& item) {
        // popup() returns at once, where exec() would block until the menu closed and the click
        // below would come too late.
        menu.popup(QPoint(10, 10));
        // A failed assertion leaves only this helper: the calling test runs on and fails again at
        // its own checks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
    }

    std::vector<int> clickedTags;
    MenuClickHandler recordTag = [this](QAction& item) { clickedTags.push_back(TagOf(item)); };
};

TEST_F(RuntimeMenusTest, ItemsAreFoundByTagAndNameAcrossSubMenus) {
    QMenuBar bar;
    QMenu* edit = bar.addMenu(QStringLiteral("Edit"));
    AddMenuItem(*edit, QStringLiteral("BtAddEntry"), QStringLiteral("Add"), 1, recordTag);
    AddMenuSeparator(*edit);
    QMenu* reopen = AddSubMenu(*edit, QStringLiteral("BtReopenMenu"), QStringLiteral("Reopen"));
    // Lies one level down, so both searches from the bar have to descend through Edit into Reopen
    // to find it.
    AddMenuItem(*reopen, QStringLiteral("OpenLast_0"), QStringLiteral("/data/home.lgd"), 31, recordTag);

    QAction* add = FindMenuItemByTag(bar, 1);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->objectName(), QStringLiteral("BtAddEntry"));
    QAction* recent = FindMenuItemByName(bar, QStringLiteral("OpenLast_0"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(TagOf(*recent), 31);
    // A submenu is found as the action that opens it, not as the QMenu itself.
    EXPECT_EQ(FindMenuItemByName(bar, QStringLiteral("BtReopenMenu")), reopen->menuAction());
    EXPECT_EQ(FindMenuItemByTag(bar, 99), nullptr);
    EXPECT_EQ(FindMenuItemByName(bar, QStringLiteral("Missing")), nullptr);

    ClickItem(*edit, *add);
    EXPECT_EQ(clickedTags, std::vector<int>{1});
}

TEST_F(RuntimeMenusTest, ClearedItemsAreGoneAtOnceEvenWhenAnItemClearsItsOwnMenu) {
    QMenu menu;
    // Runs while the click on one of the menu's own items is still being handled, so the item is
    // cleared away in the middle of its own signal.
    MenuClickHandler rebuild = [&](QAction& item) {
        clickedTags.push_back(TagOf(item));
        ClearMenu(menu);
        AddMenuItem(menu, QStringLiteral("OpenNone"), QStringLiteral("<none>"), 0);
    };
    QAction* clear =
        AddMenuItem(menu, QStringLiteral("ClearLastOpened"), QStringLiteral("Clear"), 5, rebuild);
    AddSubMenu(menu, QStringLiteral("Older"), QStringLiteral("Older"), 6);

    ClickItem(menu, *clear);
    // Carries out pending deleteLater() calls now, as no event loop runs here to do it; otherwise
    // a submenu waiting for deletion could still be found as a child below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(clickedTags, std::vector<int>{5});
    // Two entries before the click, both cleared, then one added by the handler.
    EXPECT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(FindMenuItemByName(menu, QStringLiteral("ClearLastOpened")), nullptr);
    EXPECT_EQ(menu.findChild<QObject*>(QStringLiteral("Older")), nullptr);
    EXPECT_NE(FindMenuItemByName(menu, QStringLiteral("OpenNone")), nullptr);
}

TEST_F(RuntimeMenusTest, SplitButtonRunsItsOwnCommandAndCarriesItsMenu) {
    QWidget window;
    QMenu menu;
    AddMenuItem(menu, QStringLiteral("BtCategoryAll"), QStringLiteral("All"), 1, recordTag);
    QToolButton* button =
        CreateSplitButton(&window, QStringLiteral("BtCategory"), QStringLiteral("Category"), &menu);
    button->resize(120, 24);
    window.show();
    QSignalSpy clicked(button, &QToolButton::clicked);

    // Near the left end of a button 120 wide, on its face and away from the menu arrow at the
    // right.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 12));

    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(button->menu(), &menu);
    EXPECT_EQ(window.findChild<QToolButton*>(QStringLiteral("BtCategory")), button);
    EXPECT_TRUE(clickedTags.empty());
}

class TypeThroughTest : public RuntimeMenusTest {
protected:
    void SetUp() override {
        window.resize(300, 100);
        window.show();
        edit->setText(QStringLiteral("Caf"));
        edit->setFocus();
        // Both texts begin with F but only this one has a mnemonic, so the key F means tag 1
        // without ambiguity.
        AddMenuItem(menu, QStringLiteral("Food"), QStringLiteral("&Food"), 1, recordTag);
        AddMenuItem(menu, QStringLiteral("Fuel"), QStringLiteral("Fuel"), 2, recordTag);
        LetTypingPassThrough(menu, *edit);
        menu.popup(edit->mapToGlobal(QPoint(0, edit->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }

    QWidget window;
    // Both edits are children of the window, so it must be declared before them. Their order of
    // creation is the tab order, which makes `next` the field Tab leads to.
    QLineEdit* edit = new QLineEdit(&window);
    QLineEdit* next = new QLineEdit(&window);
    QMenu menu;
};

TEST_F(TypeThroughTest, KeyThatSelectsNoItemClosesTheMenuAndReachesTheEdit) {
    QTest::keyClick(&menu, Qt::Key_E, Qt::NoModifier);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("Cafe"));
    EXPECT_TRUE(clickedTags.empty());
}

TEST_F(TypeThroughTest, MnemonicStillChoosesItsItem) {
    QTest::keyClick(&menu, Qt::Key_F, Qt::NoModifier);
    EXPECT_EQ(clickedTags, std::vector<int>{1});
    EXPECT_EQ(edit->text(), QStringLiteral("Caf"));
}

// Tab would otherwise walk the menu's items, trapping the user in the field he is typing.
TEST_F(TypeThroughTest, TabClosesTheMenuAndMovesToTheNextField) {
    QTest::keyClick(&menu, Qt::Key_Tab);
    EXPECT_FALSE(menu.isVisible());
    // Asks the window for its own focus child, which does not depend on the window being the
    // active one.
    EXPECT_EQ(window.focusWidget(), next);
    EXPECT_EQ(edit->text(), QStringLiteral("Caf"));
    EXPECT_TRUE(clickedTags.empty());
}

// A typist's Enter takes what the list offers; it must not merely mark a line and leave the next
// Enter, meant for the form, to take it.
TEST_F(TypeThroughTest, EnterTakesTheMarkedItemOrElseTheFirst) {
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        std::vector<int> taken;
    };
    // From no mark, the first Down marks Food and the second Fuel, so Enter then takes tag 2;
    // without arrows it takes the first item, tag 1.
    const Case cases[] = {
        {"Enter with no item marked", {Qt::Key_Return}, {1}},
        {"keypad Enter with no item marked", {Qt::Key_Enter}, {1}},
        {"Enter on the item the arrows marked", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickedTags.clear();
        // Enter closed the menu in the round before, so each round opens it again.
        menu.popup(edit->mapToGlobal(QPoint(0, edit->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // Drops any mark left from an earlier round, which Enter would take instead of the first
        // item.
        menu.setActiveAction(nullptr);
        for (Qt::Key key : c.keys)
            QTest::keyClick(&menu, key);
        EXPECT_EQ(clickedTags, c.taken);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(edit->text(), QStringLiteral("Caf"));
    }
}

TEST_F(TypeThroughTest, NavigationKeysStayWithTheMenu) {
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("Caf"));
}

} // namespace
