/*
 * Gathers the tag links to be dropped around a merge, in two steps. NoteIncoming must run while
 * the store still holds this copy's records alone, as it tells new links by their absence there.
 * The two listing methods then read the merged store and return ids, leaving the deleting to the
 * caller.
 */
#include "MergedTagLinks.h"

#include <algorithm>
#include <map>

#include "TaggedEntry.h"

namespace tavix {

void TTagLinksOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    const auto* link = dynamic_cast<const TTag*>(entry);
    // A link already held or deleted here does not count as incoming, so an import never drops it.
    if (!link || store.FindEntry(header.id, kTableChildren) || store.FindDeletionMarker(header.id)) return;
    parents_.insert(link->parentId);
    incoming_.insert(header.id);
}

std::vector<TTagLinksOfMerge::TDrop> TTagLinksOfMerge::LinksToDrop(const TCoreDB& store, bool import) const {
    std::vector<TDrop> drops;
    for (uint64_t parent : parents_) {
        std::vector<TBaseEntry*> links;
        if (!store.ListChildren(parent, kTypeTag, links)) continue;
        std::map<uint64_t, std::vector<uint64_t>> byTag; // tag to link ids, ascending
        for (const TBaseEntry* link : links)
            byTag[static_cast<const TTag*>(link)->tagId].push_back(link->header.id);
        for (auto& [tag, ids] : byTag) {
            if (ids.size() < 2) continue;
            std::sort(ids.begin(), ids.end());
            uint64_t kept = ids.front();
            // Of links 5 and 9, a merge keeps 5 and drops 9 with a marker. In an import where only
            // 5 came in, 9 is kept and 5 dropped unmarked; if both came in, 5 stays.
            if (import) {
                for (uint64_t id : ids)
                    if (!incoming_.count(id)) {
                        kept = id;
                        break;
                    }
            }
            for (uint64_t id : ids)
                if (id != kept && (!import || incoming_.count(id))) drops.push_back({id, !import});
        }
    }
    return drops;
}

std::vector<TTagLinksOfMerge::TDrop>
TTagLinksOfMerge::LinksToMissingTags(const TCoreDB& store, const std::vector<TBaseEntry*>& links,
                                     bool import) const {
    std::vector<TDrop> drops;
    for (const TBaseEntry* entry : links) {
        const auto* link = dynamic_cast<const TTag*>(entry);
        if (!link || store.FindEntry(link->tagId, kTableGeneral) != nullptr) continue;
        if (import && !incoming_.count(link->header.id)) continue;
        drops.push_back({link->header.id, !import});
    }
    return drops;
}

} // namespace tavix
