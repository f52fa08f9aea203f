#include "MergedSplits.h"

#include <algorithm>
#include <tuple>

#include "Transaction.h"

namespace tavix {

namespace {

const TTransaction* PartOf(const TCoreDB& store, uint64_t id, uint64_t splitId) {
    const auto* part = dynamic_cast<const TTransaction*>(store.FindEntry(id, kTableTransactions));
    return part && part->splitId == splitId ? part : nullptr;
}

// When the copy last filled the split anew: its newest part of its own, the id telling equal stamps apart.
std::tuple<uint64_t, uint64_t> NewestOwnPart(const std::map<uint64_t, uint64_t>& parts,
                                             const std::set<uint64_t>& own) {
    std::tuple<uint64_t, uint64_t> newest{0, 0};
    for (uint64_t id : own)
        newest = std::max(newest, std::tuple(parts.at(id), id));
    return newest;
}

} // namespace

void TSplitPartsOfMerge::NoteLocal(const std::vector<TBaseEntry*>& transactions) {
    for (const TBaseEntry* entry : transactions) {
        const auto* part = dynamic_cast<const TTransaction*>(entry);
        if (!part || part->splitId == 0) continue;
        TSide& side = local_[part->splitId];
        side.parts.emplace(part->header.id, part->header.stamp);
        side.own.insert(part->header.id); // until the other copy's records name it
        splitOfLocalPart_.emplace(part->header.id, part->splitId);
    }
}

void TSplitPartsOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    if (auto local = splitOfLocalPart_.find(header.id); local != splitOfLocalPart_.end())
        local_[local->second].own.erase(header.id); // as an entry or a deletion, the other copy knows it
    const auto* part = dynamic_cast<const TTransaction*>(entry);
    if (!part || part->splitId == 0) return;
    TSide& side = incoming_[part->splitId];
    side.parts[header.id] = header.stamp;
    if (!store.FindEntry(header.id, kTableTransactions) && !store.FindDeletionMarker(header.id))
        side.own.insert(header.id);
}

std::vector<TSplitPartsOfMerge::TDrop> TSplitPartsOfMerge::PartsToDrop(const TCoreDB& store,
                                                                       bool import) const {
    static const TSide kNone;
    std::set<uint64_t> splits;
    for (const auto& [id, side] : local_)
        splits.insert(id);
    for (const auto& [id, side] : incoming_)
        splits.insert(id);
    std::vector<TDrop> drops;
    for (uint64_t splitId : splits) {
        const auto l = local_.find(splitId);
        const auto i = incoming_.find(splitId);
        const TSide& ours = l != local_.end() ? l->second : kNone;
        const TSide& theirs = i != incoming_.end() ? i->second : kNone;
        std::set<uint64_t> alive;
        for (const auto* side : {&ours, &theirs})
            for (const auto& [id, stamp] : side->parts)
                if (PartOf(store, id, splitId)) alive.insert(id);
        const TBaseEntry* split = store.FindEntry(splitId, kTableGeneral);
        if ((!split || split->header.typeCode != kTypeSplit) && store.FindDeletionMarker(splitId)) {
            // The split was deleted: its parts go too. An import only declines its own.
            for (uint64_t id : alive)
                if (!import || theirs.own.count(id)) drops.push_back({id, !import});
            continue;
        }
        if (theirs.own.empty() && (ours.own.empty() || import)) continue;
        // A split this copy does not hold yet has nothing to keep.
        bool oursStay = !ours.parts.empty() && (import || theirs.own.empty());
        if (!oursStay && !import && !ours.own.empty())
            oursStay = NewestOwnPart(ours.parts, ours.own) > NewestOwnPart(theirs.parts, theirs.own);
        const TSide& kept = oursStay ? ours : theirs;
        for (uint64_t id : alive)
            if (!kept.parts.count(id)) drops.push_back({id, !import});
    }
    return drops;
}

} // namespace tavix
