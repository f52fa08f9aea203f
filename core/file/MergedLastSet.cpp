/*
 * Lists the entries of one value that lose to a single kept one, leaving the dropping to the
 * caller. Prevalence narrows the candidates, then the latest stamp decides. In an import the
 * latest local entry overrides both.
 */
#include "MergedLastSet.h"

#include <algorithm>

namespace tavix {

void DropAllButLastSet(const std::vector<const TBaseEntry*>& sameValue, const std::set<uint64_t>& incoming,
                       bool import, std::vector<TLastSetDrop>& drops, const TPrevails& prevails) {
    const auto cameIn = [&](const TBaseEntry* e) { return incoming.count(e->header.id) != 0; };
    if (sameValue.size() < 2 || std::none_of(sameValue.begin(), sameValue.end(), cameIn)) return;
    // The last one set, by its stamp; the id only parts two of one stamp, the same on every copy.
    const auto later = [](const TBaseEntry* a, const TBaseEntry* b) {
        return std::pair(a->header.stamp, a->header.id) < std::pair(b->header.stamp, b->header.id);
    };
    std::vector<const TBaseEntry*> candidates;
    for (const TBaseEntry* entry : sameValue) {
        // Two that prevail over each other both stay candidates, so the stamp decides.
        const bool prevailedOver =
            prevails && std::any_of(sameValue.begin(), sameValue.end(), [&](const TBaseEntry* other) {
                return other != entry && prevails(*other, *entry) && !prevails(*entry, *other);
            });
        if (!prevailedOver) candidates.push_back(entry);
    }
    // Prevalence may run in a circle, A over B, B over C, C over A; without candidates max_element
    // would return the end, which must not be dereferenced.
    if (candidates.empty()) candidates = sameValue;
    const TBaseEntry* kept = *std::max_element(candidates.begin(), candidates.end(), later);
    // Local stamp 5 against incoming 9: 9 leads so far, yet 5 stays and 9 is dropped unmarked.
    if (import) {
        const TBaseEntry* mine = nullptr;
        for (const TBaseEntry* entry : sameValue)
            if (!cameIn(entry) && (mine == nullptr || later(mine, entry))) mine = entry;
        if (mine != nullptr) kept = mine;
    }
    for (const TBaseEntry* entry : sameValue)
        if (entry != kept && (!import || cameIn(entry))) drops.push_back({entry->header.id, !import});
}

} // namespace tavix
