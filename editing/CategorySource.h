#pragma once
// The category trees of the open data base as the selector frames and their menus read them.

#include "Category.h"
#include "CategoryMenu.h"

#include <cstdint>
#include <optional>

namespace tavix {
class TTavixDB;
}

class TDataBaseCategorySource final : public CategoryMenuSource {
public:
    // With `lockReadOnly` the categories read-only for the user come locked: an editor's choice,
    // where they would lock the entry. A filter may still choose them.
    explicit TDataBaseCategorySource(tavix::TTavixDB* db, bool lockReadOnly = false)
        : db_(db), lockReadOnly_(lockReadOnly) {}

    std::vector<CategoryMenuEntry> Children(std::uint64_t parentId) const override;
    // None also for a category hidden from the user.
    std::optional<CategoryMenuEntry> FindCategory(std::uint64_t id) const override;

    // A copy of the stored category with its texts; none for a kind id, an absent id or an entry
    // of another kind. One hidden from the user comes without its texts and icon.
    std::optional<tavix::TCategory> Shown(std::uint64_t id) const;

private:
    tavix::TTavixDB* db_;
    bool lockReadOnly_;
};
