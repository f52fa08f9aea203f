#pragma once

// Pop-up menus that offer a tree of categories (or family members, payees, projects). Every
// selectable item gets the next tag from a counter, and the caller's tag map says which id it
// selects; the click handler looks the clicked item's tag up there.

#include "RuntimeMenus.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class ImageList;
class QMenu;

struct CategoryMenuEntry {
    std::uint64_t id = 0;
    QString name;
    int iconIndex = 0;
    // Shown but not offered: an entry filed under it would be read-only for the user.
    bool locked = false;
};

// What the menu reads from the data base.
class CategoryMenuSource {
public:
    virtual ~CategoryMenuSource() = default;
    // The categories whose parent is `parentId`, less those hidden from the current user, in the
    // data base's order.
    virtual std::vector<CategoryMenuEntry> Children(std::uint64_t parentId) const = 0;
    // The category stored under `id`; std::nullopt for a kind id or an id that is not found.
    virtual std::optional<CategoryMenuEntry> FindCategory(std::uint64_t id) const = 0;
};

using CategoryTagMap = std::map<int, std::uint64_t>;

// Builds the menu of the categories below `parentId`, unless it was built before (the tag map is
// not empty) and `force` is off.
void BuildCategoryMenu(bool force, const CategoryMenuSource& db, std::uint64_t parentId, QMenu& menu,
                       const MenuClickHandler& onClick, const QString& caption, CategoryTagMap& tags,
                       const ImageList* images = nullptr);

// Adds the item that selects `parentId` itself (captioned `caption`), a separator and the tree of
// its children to `parentItem`. Callers that put items of their own first keep the counter.
void AddCategoryMenuItems(const CategoryMenuSource& db, std::uint64_t parentId, QMenu& parentItem,
                          const MenuClickHandler& onClick, const QString& caption, CategoryTagMap& tags,
                          int& counter, const ImageList* images = nullptr);
