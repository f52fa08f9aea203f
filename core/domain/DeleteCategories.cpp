// Deleting a category: its children move up a level or go with it, and every entry that refers
// to a deleted category refers to the nearest surviving ancestor instead (or to none). Nothing is
// changed unless every entry that must change may be changed by the user.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ReferringKinds.h"
#include "TavixDB.h"

namespace tavix {
namespace {

// Points every reference into the deleted set at the replacement; true when one changed.
bool RedirectReferences(TTaggedEntry& entry, const std::unordered_set<uint64_t>& deleted,
                        uint64_t replacement) {
    bool changed = false;
    for (uint64_t* reference : {&entry.category, &entry.familyMember, &entry.payee, &entry.project}) {
        if (*reference != 0 && deleted.count(*reference)) {
            *reference = replacement;
            changed = true;
        }
    }
    return changed;
}

bool RefersToAny(const TTaggedEntry& entry, const std::unordered_set<uint64_t>& ids) {
    return ids.count(entry.category) || ids.count(entry.familyMember) || ids.count(entry.payee) ||
           ids.count(entry.project);
}

} // namespace

bool TTavixDB::ReplaceReference(uint64_t oldId, uint64_t newId, TTaggedEntry& entry) const {
    for (uint64_t* reference : {&entry.category, &entry.familyMember, &entry.payee, &entry.project}) {
        if (*reference == oldId) {
            *reference = newId;
            return true;
        }
    }
    return false;
}

bool TTavixDB::DeleteCategory(uint64_t categoryId, bool deleteChildren) {
    const TCategory* category = FindCategory(categoryId);
    if (!category || !MayWrite(*category) || IsCategoryReadOnly(categoryId) || IsCategoryHidden(categoryId))
        return false;
    return DeleteCategoryTree(*category, deleteChildren);
}

bool TTavixDB::DeleteCategoryTree(const TCategory& category, bool deleteChildren) {
    const uint64_t categoryId = category.header.id;

    // Every category, hidden ones included: a child the user cannot see must not be orphaned.
    std::unordered_map<uint64_t, std::vector<uint64_t>> childrenOf;
    for (const TBaseEntry* entry : ListAllEntries(kTypeCategory, kTableGeneral))
        childrenOf[static_cast<const TCategory&>(*entry).parentId].push_back(entry->header.id);

    // The deleted categories, parents before children; the seen set stops at a loop of parents.
    std::vector<uint64_t> doomed{categoryId};
    std::unordered_set<uint64_t> deleted{categoryId};
    for (size_t next = 0; deleteChildren && next < doomed.size(); ++next)
        for (uint64_t child : childrenOf[doomed[next]])
            if (deleted.insert(child).second) doomed.push_back(child);
    std::vector<uint64_t> moved;
    if (!deleteChildren)
        for (uint64_t child : childrenOf[categoryId])
            if (child != categoryId) moved.push_back(child);

    // The nearest surviving ancestor: roots name no entry, so references to them become none. A
    // parent that is itself deleted or moved below (a loop of parents) leaves none.
    const bool parentGoesToo = deleted.count(category.parentId) ||
                               std::find(moved.begin(), moved.end(), category.parentId) != moved.end();
    const uint64_t parent = parentGoesToo ? 0 : category.parentId;
    const uint64_t replacement = parent > kLastRootId ? parent : 0;

    for (uint64_t id : doomed)
        if (!MayWrite(*FindEntry(id, kTableGeneral))) return false;
    for (uint64_t id : moved)
        if (!MayWrite(*FindEntry(id, kTableGeneral))) return false;
    // A deleted tag changes no entry, yet is gone from every entry that carries it: an entry the
    // user may not change keeps it, so it is checked like an entry that names a deleted category.
    std::unordered_set<uint64_t> carriers;
    for (const TBaseEntry* link : ListAllEntries(kTypeTag, kTableChildren))
        if (deleted.count(static_cast<const TTag&>(*link).tagId)) carriers.insert(link->GetParentId());
    // So is a budget's filter on it: the budget would go on counting with a filter on nothing.
    for (const TBaseEntry* entry : ListAllEntries(kTypeBudgetFilter, kTableChildren)) {
        const auto& filter = static_cast<const TBudgetFilter&>(*entry);
        if (filter.kind != kBudgetFilterAccount && deleted.count(filter.refId))
            carriers.insert(filter.budgetId);
    }
    std::vector<std::pair<int, uint64_t>> referring;
    for (const auto& [typeCode, table] : kReferringKinds) {
        for (const TBaseEntry* entry : ListAllEntries(typeCode, table)) {
            const auto* tagged = dynamic_cast<const TTaggedEntry*>(entry);
            if (!tagged) continue;
            const bool names = RefersToAny(*tagged, deleted);
            if (!names && !carriers.count(entry->header.id)) continue;
            // Its own flags, and what closes it through its categories or its account.
            if (!MayWrite(*entry) || IsClosedThroughOthers(*entry)) return false;
            if (names) referring.emplace_back(table, entry->header.id);
        }
    }

    for (uint64_t id : moved) {
        auto child = std::make_unique<TCategory>(*FindCategory(id));
        child->GetStrings(*this);
        child->parentId = parent;
        (void)StoreEntry(child); // the rights were checked before anything changed
    }
    for (const auto& [table, id] : referring) {
        std::unique_ptr<TBaseEntry> copy = FindEntry(id, table)->Clone();
        copy->GetStrings(*this); // tags and budget filters would be lost with a bare copy
        RedirectReferences(dynamic_cast<TTaggedEntry&>(*copy), deleted, replacement);
        (void)StoreEntry(copy); // the rights were checked before anything changed
    }
    // Children first, so that the category itself is the last to go.
    for (auto it = doomed.rbegin(); it + 1 != doomed.rend(); ++it)
        (void)DeleteCategoryEntry(*this, *it); // the rights were checked before anything changed
    return DeleteCategoryEntry(*this, categoryId);
}

} // namespace tavix
