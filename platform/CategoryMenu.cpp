#include "CategoryMenu.h"

#include "ImageList.h"

#include <QAction>
#include <QMenu>

#include <set>

namespace {

QString ItemName(const char* prefix, std::uint64_t id) {
    return QString::fromLatin1(prefix) + QString::number(id);
}

void SetImage(QAction& item, const ImageList* images, int iconIndex) {
    item.setProperty("imageIndex", iconIndex);
    if (images != nullptr) item.setIcon(images->Icon(iconIndex));
}

// One level of the tree still being filled.
struct Level {
    QMenu* menu;
    std::uint64_t id;
    std::vector<CategoryMenuEntry> children;
    std::size_t next = 0;
};

} // namespace

void BuildCategoryMenu(bool force, const CategoryMenuSource& db, std::uint64_t parentId, QMenu& menu,
                       const MenuClickHandler& onClick, const QString& caption, CategoryTagMap& tags,
                       const ImageList* images) {
    if (!force && !tags.empty()) return;
    tags.clear();
    ClearMenu(menu);
    int counter = 0;
    AddCategoryMenuItems(db, parentId, menu, onClick, caption, tags, counter, images);
}

void AddCategoryMenuItems(const CategoryMenuSource& db, std::uint64_t parentId, QMenu& parentItem,
                          const MenuClickHandler& onClick, const QString& caption, CategoryTagMap& tags,
                          int& counter, const ImageList* images) {
    // The tree comes from a data-base file, so it is walked with a stack of our own rather than
    // by recursion, and an id met again below itself (a damaged file's cycle) is left out.
    std::set<std::uint64_t> open{parentId};
    const auto visibleChildren = [&db, &open](std::uint64_t id) {
        std::vector<CategoryMenuEntry> children = db.Children(id);
        std::erase_if(children,
                      [&open](const CategoryMenuEntry& child) { return open.count(child.id) != 0; });
        return children;
    };
    const auto addRoot = [&](QMenu& menu, std::uint64_t id, const QString& text, int iconIndex,
                             bool withSeparator, bool locked) {
        QAction* root = AddMenuItem(menu, ItemName("CatMenu_Root", id), text, ++counter, onClick);
        SetImage(*root, images, iconIndex);
        root->setEnabled(!locked);
        tags[counter] = id;
        if (withSeparator) AddMenuSeparator(menu, ItemName("CatMenu_Separator", id));
    };

    std::vector<Level> stack;
    {
        const std::optional<CategoryMenuEntry> parent = db.FindCategory(parentId);
        std::vector<CategoryMenuEntry> children = visibleChildren(parentId);
        if (!parent || !children.empty())
            addRoot(parentItem, parentId, caption, parent ? parent->iconIndex : 0, !children.empty(),
                    parent && parent->locked);
        stack.push_back({&parentItem, parentId, std::move(children)});
    }

    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            open.erase(level.id);
            stack.pop_back();
            continue;
        }
        const CategoryMenuEntry child = level.children[level.next++];
        QMenu& menu = *level.menu;
        const int tag = ++counter;
        tags[tag] = child.id;

        open.insert(child.id);
        std::vector<CategoryMenuEntry> grandchildren = visibleChildren(child.id);
        if (grandchildren.empty()) {
            open.erase(child.id);
            QAction* item = AddMenuItem(menu, ItemName("CatMenu_Item", child.id), child.name, tag, onClick);
            SetImage(*item, images, child.iconIndex);
            item->setEnabled(!child.locked);
            continue;
        }
        // An item with children opens a sub-menu whose first item selects the category itself.
        QMenu* sub = AddSubMenu(menu, ItemName("CatMenu_Item", child.id), child.name, tag);
        SetImage(*sub->menuAction(), images, child.iconIndex);
        // Its children may still be open to the user, so only the category's own item is off.
        addRoot(*sub, child.id, child.name, child.iconIndex, true, child.locked);
        stack.push_back({sub, child.id, std::move(grandchildren)});
    }
}
