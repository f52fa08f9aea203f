/*
 * These tests fill a menu from a small in-memory category tree and compare the result with a text
 * outline, the map from item tags to category ids, and the ids that clicks deliver. The fixture
 * owns the tree, the menu, the tag map and the click handler, and gtest makes a new fixture for
 * each test, so tags start from an empty map. An item carries just a small running number; the
 * handler looks that number up in the map to get the category id. Menus are built either whole
 * with BuildCategoryMenu or through AddCategoryMenuItems, where the caller holds the counter.
 */
#include "CategoryMenu.h"
#include "ImageList.h"

#include "GuiTestSupport.h"

#include <QAction>
#include <QMenu>

#include <map>

namespace {

// Kinds share the id space with categories: a top-level category has its kind's id as parent, so
// asking for the children of 4 yields Food and Rent.
constexpr std::uint64_t kindCategories = 4;
constexpr std::uint64_t kindPayees = 7;

// Categories as the data base would list them: each with its parent; hidden ones are simply not
// listed, as the data base leaves them out for the current user.
class FakeCategories final : public CategoryMenuSource {
public:
    // Neither the id nor the parent is checked, which lets a test build cycles. With a duplicate
    // id, Children could list both entries while FindCategory returns the first.
    void Add(std::uint64_t id, std::uint64_t parent, const QString& name, int icon = 0) {
        entries_.push_back({{id, name, icon}, parent});
    }

    std::vector<CategoryMenuEntry> Children(std::uint64_t parentId) const override {
        std::vector<CategoryMenuEntry> children;
        for (const auto& [entry, parent] : entries_) {
            // Children come back in the order they were added, and the expected tag numbers depend
            // on that order.
            if (parent == parentId) children.push_back(entry);
        }
        return children;
    }

    // A kind's id is no entry here, so looking up 4 or 7 gives nullopt.
    std::optional<CategoryMenuEntry> FindCategory(std::uint64_t id) const override {
        for (const auto& [entry, parent] : entries_) {
            if (entry.id == id) return entry;
        }
        return std::nullopt;
    }

private:
    std::vector<std::pair<CategoryMenuEntry, std::uint64_t>> entries_;
};

// One line per item, indented by sub-menu level: "name tag caption".
QStringList Outline(const QMenu& menu, int depth = 0) {
    QStringList lines;
    for (QAction* action : menu.actions()) {
        const QString indent(depth * 2, u' ');
        if (action->isSeparator())
            lines.append(indent + action->objectName());
        else
            lines.append(
                indent +
                QStringLiteral("%1 %2 %3").arg(action->objectName()).arg(TagOf(*action)).arg(action->text()));
        // The sub-menu follows directly after the item that opens it, so tags read in ascending
        // order down the outline.
        if (action->menu() != nullptr) lines.append(Outline(*action->menu(), depth + 1));
    }
    return lines;
}

class CategoryMenuTest : public GuiTest {
protected:
    CategoryMenuTest() {
        db.Add(101, kindCategories, QStringLiteral("Food"), 5);
        db.Add(102, 101, QStringLiteral("Groceries"), 6);
        db.Add(103, 101, QStringLiteral("Restaurants"), 7);
        db.Add(104, kindCategories, QStringLiteral("Rent"), 8);
    }

    FakeCategories db;
    QMenu menu;
    CategoryTagMap tags;
    std::vector<std::uint64_t> chosen;
    // at() throws for a tag missing from the map, so a wrongly tagged item can't pass as a valid
    // choice.
    MenuClickHandler choose = [this](QAction& item) { chosen.push_back(tags.at(TagOf(item))); };
};

TEST_F(CategoryMenuTest, KindOpensWithItsOwnItemThenTheTreeNumberedInOrder) {
    BuildCategoryMenu(false, db, kindCategories, menu, choose, QStringLiteral("All categories"), tags);

    const QStringList expected{
        QStringLiteral("CatMenu_Root4 1 All categories"),  QStringLiteral("CatMenu_Separator4"),
        QStringLiteral("CatMenu_Item101 2 Food"),          QStringLiteral("  CatMenu_Root101 3 Food"),
        QStringLiteral("  CatMenu_Separator101"),          QStringLiteral("  CatMenu_Item102 4 Groceries"),
        QStringLiteral("  CatMenu_Item103 5 Restaurants"), QStringLiteral("CatMenu_Item104 6 Rent"),
    };
    EXPECT_EQ(Outline(menu), expected);
    // Food has two tags, 2 for the item that opens its sub-menu and 3 for the item inside it that
    // selects Food itself.
    const CategoryTagMap expectedTags{{1, 4}, {2, 101}, {3, 101}, {4, 102}, {5, 103}, {6, 104}};
    EXPECT_EQ(tags, expectedTags);
}

TEST_F(CategoryMenuTest, ClickedItemSelectsItsCategoryThroughTheTagMap) {
    BuildCategoryMenu(false, db, kindCategories, menu, choose, QStringLiteral("All categories"), tags);
    // This item has tag 5, which the map turns into 103; the next two go from 3 to 101 and from 1
    // to 4.
    FindMenuItemByName(menu, QStringLiteral("CatMenu_Item103"))->trigger();
    FindMenuItemByName(menu, QStringLiteral("CatMenu_Root101"))->trigger();
    FindMenuItemByName(menu, QStringLiteral("CatMenu_Root4"))->trigger();
    EXPECT_EQ(chosen, (std::vector<std::uint64_t>{103, 101, 4}));
}

TEST_F(CategoryMenuTest, KindWithoutCategoriesGivesTheSingleRootItem) {
    BuildCategoryMenu(false, db, kindPayees, menu, choose, QStringLiteral("All payees"), tags);
    EXPECT_EQ(Outline(menu), QStringList{QStringLiteral("CatMenu_Root7 1 All payees")});
}

TEST_F(CategoryMenuTest, CategoryWithoutChildrenAsParentAddsNothing) {
    int counter = 0;
    // Unlike a kind, which keeps its root item even when empty, a childless category gets no root
    // and uses up no tag.
    AddCategoryMenuItems(db, 104, menu, choose, QStringLiteral("Rent"), tags, counter);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(counter, 0);
}

TEST_F(CategoryMenuTest, BuiltMenuIsKeptUntilForced) {
    BuildCategoryMenu(false, db, kindPayees, menu, choose, QStringLiteral("All payees"), tags);
    db.Add(201, kindPayees, QStringLiteral("Grocer"));

    BuildCategoryMenu(false, db, kindPayees, menu, choose, QStringLiteral("All payees"), tags);
    // The new payee is already in the source, so a rebuild here would have given three actions.
    EXPECT_EQ(menu.actions().size(), 1);

    BuildCategoryMenu(true, db, kindPayees, menu, choose, QStringLiteral("All payees"), tags);
    const QStringList expected{QStringLiteral("CatMenu_Root7 1 All payees"),
                               QStringLiteral("CatMenu_Separator7"),
                               QStringLiteral("CatMenu_Item201 2 Grocer")};
    EXPECT_EQ(Outline(menu), expected);
    // The forced build numbers from 1 again.
    EXPECT_EQ(tags, (CategoryTagMap{{1, 7}, {2, 201}}));
}

TEST_F(CategoryMenuTest, CallerItemsFirstContinueTheCounter) {
    AddMenuItem(menu, QStringLiteral("BtNone"), QStringLiteral("None"), 1);
    // The counter holds the last tag in use, so the root item gets 2, and tag 1 stays out of the
    // map.
    int counter = 1;
    AddCategoryMenuItems(db, kindPayees, menu, choose, QStringLiteral("All payees"), tags, counter);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(tags, (CategoryTagMap{{2, 7}}));
}

TEST_F(CategoryMenuTest, DamagedTreeWithACycleEndsAndLeavesTheRepeatOut) {
    // 301 and 302 are each other's parent. Starting at 301, Loop B is listed, but its only child
    // is 301 again, so it gets no sub-menu.
    db.Add(301, 302, QStringLiteral("Loop A"));
    db.Add(302, 301, QStringLiteral("Loop B"));
    db.Add(303, 303, QStringLiteral("Own parent"));

    int counter = 0;
    AddCategoryMenuItems(db, 301, menu, choose, QStringLiteral("Loop A"), tags, counter);
    const QStringList expected{QStringLiteral("CatMenu_Root301 1 Loop A"),
                               QStringLiteral("CatMenu_Separator301"),
                               QStringLiteral("CatMenu_Item302 2 Loop B")};
    EXPECT_EQ(Outline(menu), expected);

    // A separate menu is needed because the first already holds the items of 301. The only child
    // of 303 is itself, so once that is left out it counts as childless.
    QMenu own;
    counter = 0;
    AddCategoryMenuItems(db, 303, own, choose, QStringLiteral("Own parent"), tags, counter);
    EXPECT_TRUE(own.actions().isEmpty());
}

TEST_F(CategoryMenuTest, ItemsShowTheirCategoryIcons) {
    ImageList icons(QSize(16, 16));
    // Nine icons give indexes 0 to 8, enough for Rent, which has the highest.
    for (int i = 0; i < 9; ++i)
        icons.Add(QIcon(DrawPlaceholderIcon(QSize(16, 16), i)));
    BuildCategoryMenu(false, db, kindCategories, menu, choose, QStringLiteral("All categories"), tags,
                      &icons);

    // The kind's root is expected with index 0, while Food's icon appears on both of its items.
    const std::pair<const char*, int> expected[] = {{"CatMenu_Root4", 0},
                                                    {"CatMenu_Item101", 5},
                                                    {"CatMenu_Root101", 5},
                                                    {"CatMenu_Item102", 6},
                                                    {"CatMenu_Item104", 8}};
    for (const auto& [name, icon] : expected) {
        SCOPED_TRACE(name);
        QAction* item = FindMenuItemByName(menu, QString::fromLatin1(name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->property("imageIndex").toInt(), icon);
        // The pixels are compared as images because QIcon and QPixmap have no comparison by
        // content.
        EXPECT_EQ(item->icon().pixmap(16).toImage(), icons.Pixmap(icon).toImage());
    }
}

} // namespace
