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
    explicit TDataBaseCategorySource(tavix::TTavixDB* db) : db_(db) {}

    std::vector<CategoryMenuEntry> Children(std::uint64_t parentId) const override;
    // None also for a category hidden from the user.
    std::optional<CategoryMenuEntry> FindCategory(std::uint64_t id) const override;

    // A copy of the stored category with its texts; none for a kind id, an absent id or an entry
    // of another kind. One hidden from the user comes without its texts and icon.
    std::optional<tavix::TCategory> Shown(std::uint64_t id) const;

private:
    tavix::TTavixDB* db_;
};
