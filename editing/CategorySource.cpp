#include "CategorySource.h"

#include "QtStrings.h"
#include "TavixDB.h"

std::vector<CategoryMenuEntry> TDataBaseCategorySource::Children(std::uint64_t parentId) const {
    std::vector<CategoryMenuEntry> entries;
    if (db_ == nullptr) return entries;
    std::vector<tavix::TCategory> children;
    db_->GetChildren(parentId, children, true);
    entries.reserve(children.size());
    for (const tavix::TCategory& child : children)
        entries.push_back({child.header.id, ToQString(child.name), child.icon,
                           lockReadOnly_ && db_->IsCategoryReadOnly(child.header.id)});
    return entries;
}

std::optional<CategoryMenuEntry> TDataBaseCategorySource::FindCategory(std::uint64_t id) const {
    const std::optional<tavix::TCategory> category = Shown(id);
    // A menu offers nothing hidden from the user, nor filters by it.
    if (!category || db_->IsCategoryHidden(id)) return std::nullopt;
    return CategoryMenuEntry{category->header.id, ToQString(category->name), category->icon,
                             lockReadOnly_ && db_->IsCategoryReadOnly(id)};
}

std::optional<tavix::TCategory> TDataBaseCategorySource::Shown(std::uint64_t id) const {
    if (db_ == nullptr || id == 0) return std::nullopt;
    const tavix::TBaseEntry* entry = db_->FindEntry(id, tavix::kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeCategory) return std::nullopt;
    tavix::TCategory copy = static_cast<const tavix::TCategory&>(*entry);
    if (db_->IsCategoryEntryHidden(copy)) {
        // Kept by id, so that storing the entry gives back what it named, but neither named nor
        // drawn, as the editor's nameless item of an account hidden from the user.
        copy.name.clear();
        copy.comment.clear();
        copy.icon = 0;
        return copy;
    }
    copy.GetStrings(*db_);
    return copy;
}
