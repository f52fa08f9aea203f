/*
 * Finds the categories whose parent chain ends nowhere and picks a tree root for each. A first
 * pass walks up from each listed category, recording the strays and which stray each walked
 * category belongs to. A second pass goes through the entries that refer to categories, and the
 * first reference into a stray's subtree settles its root. Without strays the second pass is
 * skipped.
 */
#include "StrayCategories.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tavix {
namespace {

bool IsFixedRoot(uint64_t id) {
    return id >= kRootIncome && id <= kRootProjects;
}

// Parents are looked up whoever owns them: a category below one hidden from the user is hidden
// with it, not stray.
const TCategory* StoredCategory(const TTavixDB& db, uint64_t id) {
    const TBaseEntry* entry = db.FindEntry(id, kTableGeneral);
    return entry && entry->header.typeCode == kTypeCategory ? static_cast<const TCategory*>(entry) : nullptr;
}

} // namespace

std::unordered_map<uint64_t, uint64_t> StrayCategoryRoots(TTavixDB& db) {
    std::vector<TBaseEntry*> categories;
    db.ListEntries(kTypeCategory, kTableGeneral, categories);

    std::unordered_map<uint64_t, uint64_t> strays;     // stray id to its root, 0 while undecided
    std::unordered_map<uint64_t, uint64_t> strayAbove; // every category of a stray subtree to its stray
    std::unordered_map<uint64_t, bool> walked;         // false while on the walk under way
    for (const TBaseEntry* entry : categories) {
        std::vector<uint64_t> path;
        uint64_t stray = 0;
        for (uint64_t current = entry->header.id;;) {
            // Tested before the lookup, because the roots are never stored and would otherwise be
            // taken for gone parents.
            if (IsFixedRoot(current)) break;
            // A category finished by an earlier walk passes its answer on, so shared ancestors are
            // climbed once. One still marked false lies on this very path, which means the chain
            // has closed on itself.
            if (const auto seen = walked.find(current); seen != walked.end()) {
                if (seen->second) {
                    if (const auto above = strayAbove.find(current); above != strayAbove.end())
                        stray = above->second;
                } else {
                    // A loop of parents: its smallest id stands for it.
                    stray = *std::min_element(std::find(path.begin(), path.end(), current), path.end());
                    // Only the path from the repeated id onward is the loop. With parents 200 to
                    // 201, 201 to 202 and 202 to 201, the path is 200, 201, 202; the stray is 201,
                    // and 200 counts as below it.
                    strays.emplace(stray, 0);
                }
                break;
            }
            const TCategory* category = StoredCategory(db, current);
            if (category == nullptr) {
                // Not a category (a gone parent, id 0, a reserved id): the last one walked is stray.
                stray = path.back();
                strays.emplace(stray, 0);
                break;
            }
            walked[current] = false;
            path.push_back(current);
            current = category->parentId;
        }
        for (const uint64_t id : path) {
            walked[id] = true;
            if (stray != 0) strayAbove[id] = stray;
        }
    }
    if (strays.empty()) return strays;

    size_t undecided = strays.size();
    // Each stray is counted down once, at its first reference; later ones change nothing. When the
    // count reaches 0 the scans can stop early.
    const auto named = [&](uint64_t category, uint64_t root) {
        const auto above = strayAbove.find(category);
        if (above == strayAbove.end()) return;
        uint64_t& shownUnder = strays[above->second];
        if (shownUnder != 0) return;
        shownUnder = root;
        --undecided;
    };
    // The order matters: a stray used by both a transaction and a budget goes under the
    // transactions' root.
    const std::pair<int32_t, uint64_t> referring[] = {
        {kTypeTransaction, kRootTransactions},
        {kTypeScheduledTransaction, kRootTransactions},
        {kTypeEvent, kRootEvents},
        {kTypeScheduledEvent, kRootEvents},
        {kTypeLoan, kRootLoans},
        {kTypeBudget, kRootBudgets},
    };
    std::vector<TBaseEntry*> entries;
    for (const auto& [typeCode, root] : referring) {
        // The empty entry is made only to learn which table its kind is stored in.
        const std::unique_ptr<TBaseEntry> kind = db.CreateEntry(typeCode);
        if (!kind || undecided == 0) continue;
        entries.clear();
        db.ListEntries(typeCode, kind->GetTable(), entries);
        for (const TBaseEntry* entry : entries) {
            const auto* tagged = dynamic_cast<const TTaggedEntry*>(entry);
            if (!tagged) continue;
            named(tagged->category, root);
            named(tagged->familyMember, kRootFamilyMembers);
            named(tagged->payee, kRootPayees);
            named(tagged->project, kRootProjects);
            if (undecided == 0) break;
        }
    }
    if (undecided != 0) {
        entries.clear();
        db.ListEntries(kTypeTag, kTableChildren, entries);
        for (const TBaseEntry* link : entries)
            named(static_cast<const TTag&>(*link).tagId, kRootTags);
    }
    // Strays that nothing refers to still need a root, as 0 only means undecided.
    for (auto& [id, root] : strays)
        if (root == 0) root = kRootTransactions;
    return strays;
}

} // namespace tavix
