// The forest of categories: ancestry, the child on the way to an ancestor, and the children of a
// parent in the user's order. Every walk up the parents is bounded, so a loop in stored parent
// links (after a merge, say) ends.
#include <algorithm>

#include "StrayCategories.h"
#include "TavixDB.h"

namespace tavix {
namespace {

// The parents whose children are listed under a root: the common root 4 shows with income and expense.
bool ListedUnder(uint64_t askedParent, uint64_t parent) {
    switch (askedParent) {
    case kRootTransactions:
        return parent == kRootTransactions || parent == kRootIncome || parent == kRootExpense;
    case kRootIncome:
        return parent == kRootIncome || parent == kRootTransactions;
    case kRootExpense:
        return parent == kRootExpense || parent == kRootTransactions;
    default:
        return parent == askedParent;
    }
}

} // namespace

bool TTavixDB::IsCategoryWithin(uint64_t ancestorId, uint64_t categoryId) const {
    uint64_t current = categoryId;
    for (int steps = 0; current != ancestorId;) {
        const TCategory* category = FindCategory(current);
        if (!category) return false;
        current = category->parentId;
        if (++steps > kMaxCategoryDepth) return false;
    }
    return true;
}

bool TTavixDB::IsAnyCategoryWithin(const TIdList& ancestorIds, uint64_t categoryId) const {
    return std::any_of(ancestorIds.begin(), ancestorIds.end(),
                       [&](uint64_t ancestor) { return IsCategoryWithin(ancestor, categoryId); });
}

uint64_t TTavixDB::GetAncestorBelow(uint64_t categoryId, uint64_t ancestorId) const {
    uint64_t previous = 0;
    uint64_t current = categoryId;
    for (int steps = 0;;) {
        const TCategory* category = FindCategory(current);
        if (!category || current == ancestorId) return previous;
        previous = current;
        current = category->parentId;
        if (++steps > kMaxCategoryDepth) return 0;
    }
}

bool TTavixDB::GetChildren(uint64_t parentId, std::vector<TCategory>& out, bool full) {
    out.clear();
    // Filtering the stored entries before copying gives what filtering all copies would, cheaper.
    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeCategory, kTableGeneral, stored);
    // Every change of the store moves the count on; another file or user drops them or misses.
    if (!strays_.known || strays_.changes != ChangeCount() || strays_.user != currentUser) {
        strays_.roots = StrayCategoryRoots(*this);
        strays_.known = true;
        strays_.changes = ChangeCount();
        strays_.user = currentUser;
    }
    const std::unordered_map<uint64_t, uint64_t>& strays = strays_.roots;
    for (const TBaseEntry* entry : stored) {
        const auto& category = static_cast<const TCategory&>(*entry);
        const auto stray = strays.find(category.header.id);
        const uint64_t shownParent = stray == strays.end() ? category.parentId : stray->second;
        if (!ListedUnder(parentId, shownParent) || IsCategoryEntryHidden(category)) continue;
        out.push_back(category);
        if (full) out.back().GetStrings(*this);
    }
    if (full) {
        std::stable_sort(out.begin(), out.end(), [](const TCategory& a, const TCategory& b) {
            if (a.position != b.position) return a.position < b.position;
            return a.name < b.name;
        });
    }
    return true;
}

void TTavixDB::FetchTransactionStrings(std::vector<TTransaction>& transactions) {
    for (TTransaction& transaction : transactions)
        if (transaction.isOccurrence == 0) transaction.GetStrings(*this);
}

} // namespace tavix
