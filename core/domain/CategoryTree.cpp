// The forest of categories: ancestry, the child on the way to an ancestor, and the children of a
// parent in the user's order. Every walk up the parents is bounded, so a loop in stored parent
// links (after a merge, say) ends.
#include <algorithm>
#include <utility>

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

bool IsFixedRoot(uint64_t id) {
    return id >= kRootIncome && id <= kRootProjects;
}

} // namespace

std::unordered_map<uint64_t, uint64_t> TTavixDB::GetStrayCategoryRoots() {
    // Every user's categories: where a category is shown must not depend on who looks.
    const std::vector<TBaseEntry*> categories = ListAllEntries(kTypeCategory, kTableGeneral);
    std::unordered_map<uint64_t, uint64_t> parentOf;
    for (const TBaseEntry* entry : categories)
        parentOf[entry->header.id] = static_cast<const TCategory&>(*entry).parentId;

    std::unordered_map<uint64_t, uint64_t> strays;     // stray id to its root, 0 while undecided
    std::unordered_map<uint64_t, uint64_t> strayAbove; // every category of a stray subtree to its stray
    std::unordered_map<uint64_t, bool> walked;         // false while on the walk under way
    for (const TBaseEntry* entry : categories) {
        std::vector<uint64_t> path;
        uint64_t stray = 0;
        for (uint64_t current = entry->header.id;;) {
            if (IsFixedRoot(current)) break;
            if (const auto seen = walked.find(current); seen != walked.end()) {
                if (seen->second) {
                    if (const auto above = strayAbove.find(current); above != strayAbove.end())
                        stray = above->second;
                } else {
                    // A loop of parents: its smallest id stands for it.
                    stray = *std::min_element(std::find(path.begin(), path.end(), current), path.end());
                    strays.emplace(stray, 0);
                }
                break;
            }
            const auto parent = parentOf.find(current);
            if (parent == parentOf.end()) {
                // Not a category (a gone parent, id 0, a reserved id): the last one walked is stray.
                stray = path.back();
                strays.emplace(stray, 0);
                break;
            }
            walked[current] = false;
            path.push_back(current);
            current = parent->second;
        }
        for (const uint64_t id : path) {
            walked[id] = true;
            if (stray != 0) strayAbove[id] = stray;
        }
    }
    if (strays.empty()) return strays;

    // The kind is read off the first entry found naming the stray category or one below it.
    size_t undecided = strays.size();
    const auto named = [&](uint64_t category, uint64_t root) {
        const auto above = strayAbove.find(category);
        if (above == strayAbove.end()) return;
        uint64_t& shownUnder = strays[above->second];
        if (shownUnder != 0) return;
        shownUnder = root;
        --undecided;
    };
    const std::pair<int32_t, uint64_t> referring[] = {
        {kTypeTransaction, kRootTransactions},
        {kTypeScheduledTransaction, kRootTransactions},
        {kTypeEvent, kRootEvents},
        {kTypeScheduledEvent, kRootEvents},
        {kTypeLoan, kRootLoans},
        {kTypeBudget, kRootBudgets},
    };
    for (const auto& [typeCode, root] : referring) {
        const std::unique_ptr<TBaseEntry> kind = CreateEntry(typeCode);
        if (!kind || undecided == 0) continue;
        for (const TBaseEntry* entry : ListAllEntries(typeCode, kind->GetTable())) {
            const auto* tagged = dynamic_cast<const TTaggedEntry*>(entry);
            if (!tagged) continue;
            named(tagged->category, root);
            named(tagged->familyMember, kRootFamilyMembers);
            named(tagged->payee, kRootPayees);
            named(tagged->project, kRootProjects);
            if (undecided == 0) break;
        }
    }
    if (undecided != 0)
        for (const TBaseEntry* link : ListAllEntries(kTypeTag, kTableChildren))
            named(static_cast<const TTag&>(*link).tagId, kRootTags);
    for (auto& [id, root] : strays)
        if (root == 0) root = kRootTransactions;
    return strays;
}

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
    const std::unordered_map<uint64_t, uint64_t> strays = GetStrayCategoryRoots();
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
