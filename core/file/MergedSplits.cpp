/*
 * Settles, from ids and stamps noted before and during a merge, which parts of a split survive it.
 * NoteLocal has to run first, since NoteIncoming strikes ids from the own sets it fills; what
 * remains there are parts only one copy knows. KeepSplitsChangedAfterDeletion weighs deletions
 * against later changes before the records are taken in, PartsToDrop names the surplus parts
 * afterwards, and KeepPartsOnTheirSplitsDay corrects the dates last. These three leave the notes
 * unchanged and look up the current entries in the store.
 */
#include "MergedSplits.h"

#include <algorithm>
#include <tuple>

#include "EntryIds.h"
#include "TaggedEntry.h"
#include "Transaction.h"

namespace tavix {

namespace {

// Null also when the stored transaction now belongs to another split or to none, so a noted id
// counts only if the store still bears it out.
const TTransaction* PartOf(const TCoreDB& store, uint64_t id, uint64_t splitId) {
    const auto* part = dynamic_cast<const TTransaction*>(store.FindEntry(id, kTableTransactions));
    return part && part->splitId == splitId ? part : nullptr;
}

// When the copy last filled the split anew: its newest part of its own, the id telling equal stamps apart.
std::tuple<uint64_t, uint64_t> NewestOwnPart(const std::map<uint64_t, uint64_t>& parts,
                                             const std::set<uint64_t>& own) {
    // An empty own set gives {0, 0}, which can't win the strict comparison in PartsToDrop. Own ids
    // have to be keys of parts, or at() throws; both Note methods fill the two together.
    std::tuple<uint64_t, uint64_t> newest{0, 0};
    for (uint64_t id : own)
        newest = std::max(newest, std::tuple(parts.at(id), id));
    return newest;
}

// Stores an entry of this copy again above a deletion of the other copy's that is newer than it,
// marks and owner kept: no copy's reader then lets the deletion take it. True when stored.
bool StampAbove(TCoreDB& store, uint64_t id, int table,
                const std::unordered_map<uint64_t, uint64_t>& deleted) {
    const auto deletion = deleted.find(id);
    const TBaseEntry* stored = store.FindEntry(id, table);
    // With a deletion stamped 50, an entry stamped 40 is stored again above 50, while one stamped
    // 50 or later is left as it is.
    if (deletion == deleted.end() || !stored || stored->header.stamp >= deletion->second) return false;
    std::unique_ptr<TBaseEntry> copy = stored->Clone();
    copy->GetStrings(store);
    copy->header.stamp = NextStampAfter(deletion->second);
    return store.StoreEntryKeepingAccess(copy);
}

bool ClosedToUser(const TCoreDB& store, const THeader& header) {
    return store.IsHiddenForCurrentUser(header) || store.IsReadOnlyForCurrentUser(header);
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
    if (header.typeCode == kTypeDeletionMarker) {
        // A deletion marker carries the type of the entry it deleted in layoutVersion.
        if (header.layoutVersion == kTypeSplit || header.layoutVersion == kTypeTransaction ||
            header.layoutVersion == kTypeTag)
            deletedThere_[header.id] = header.stamp;
        return;
    }
    if (entry != nullptr && header.typeCode == kTypeSplit) splitsThere_[header.id] = header.stamp;
    // Noted for any parent, because a link alone doesn't tell whether its entry is part of a
    // split.
    if (const auto* link = dynamic_cast<const TTag*>(entry))
        linksThere_.emplace_back(link->parentId, header.id);
    const auto* part = dynamic_cast<const TTransaction*>(entry);
    if (!part || part->splitId == 0) return;
    TSide& side = incoming_[part->splitId];
    side.parts[header.id] = header.stamp;
    // A part deleted here is not the other copy's own, as this copy once knew it. The test works
    // only while no incoming record has been stored yet.
    if (!store.FindEntry(header.id, kTableTransactions) && !store.FindDeletionMarker(header.id))
        side.own.insert(header.id);
}

bool TSplitPartsOfMerge::KeepSplitsChangedAfterDeletion(TCoreDB& store, bool applyDeletions) const {
    bool stored = false;
    // Deleted there, changed here later: an import applies no deletions, so only a merge meets it.
    for (const auto& [splitId, ours] : local_) {
        const auto deletion = deletedThere_.find(splitId);
        const TBaseEntry* split = store.FindEntry(splitId, kTableGeneral);
        if (!applyDeletions || deletion == deletedThere_.end() || !split ||
            split->header.typeCode != kTypeSplit)
            continue;
        // The split counts as changed when its newest part was: with the split at 30, a part at 60
        // and the deletion at 50, the split is raised above 50 and the part, already newer, is not
        // stored again.
        uint64_t changed = split->header.stamp;
        for (const auto& [id, stamp] : ours.parts)
            changed = std::max(changed, stamp);
        if (changed <= deletion->second) continue; // the deletion is the later change: it stands
        // The call stands before `|| stored`, so that an earlier success doesn't skip it.
        stored = StampAbove(store, splitId, kTableGeneral, deletedThere_) || stored;
        for (const auto& [id, stamp] : ours.parts) {
            stored = StampAbove(store, id, kTableTransactions, deletedThere_) || stored;
            std::vector<TBaseEntry*> links;
            (void)store.ListChildren(id, kTypeTag, links);
            for (const TBaseEntry* link : links)
                stored = StampAbove(store, link->header.id, kTableChildren, deletedThere_) || stored;
        }
    }
    // Deleted here, changed there later: the other copy's split comes in whole.
    std::vector<std::pair<uint64_t, uint64_t>> links; // sorted once a split needs them
    for (const auto& [splitId, theirs] : incoming_) {
        const THeader* marker = store.FindDeletionMarker(splitId);
        const auto split = splitsThere_.find(splitId);
        // Only a split that is deleted here, absent from the store and present among the incoming
        // records can come back.
        if (!marker || split == splitsThere_.end() || store.FindEntry(splitId, kTableGeneral)) continue;
        uint64_t changed = split->second;
        for (const auto& [id, stamp] : theirs.parts)
            changed = std::max(changed, stamp);
        if (changed <= marker->stamp) continue;
        store.EraseDeletionMarkerOfMerge(splitId);
        if (links.empty() && !linksThere_.empty()) {
            links = linksThere_;
            std::sort(links.begin(), links.end());
        }
        // The parts and their tag links have deletion markers under their own ids, so clearing the
        // split's marker alone would leave theirs in force. For part 7 the search starts at (7, 0)
        // and walks pairs such as (7, 12) and (7, 31) until another id follows.
        for (const auto& [id, stamp] : theirs.parts) {
            store.EraseDeletionMarkerOfMerge(id);
            for (auto link = std::lower_bound(links.begin(), links.end(), std::pair(id, uint64_t{0}));
                 link != links.end() && link->first == id; ++link)
                store.EraseDeletionMarkerOfMerge(link->second);
        }
    }
    return stored;
}

std::vector<TSplitPartsOfMerge::TDrop> TSplitPartsOfMerge::PartsToDrop(const TCoreDB& store,
                                                                       bool import) const {
    static const TSide kNone;
    // Ordered, so that the drops come out by split id whatever the order of the hash maps.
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
        // A split that is merely absent, with no deletion marker, doesn't take its parts along
        // here.
        if ((!split || split->header.typeCode != kTypeSplit) && store.FindDeletionMarker(splitId)) {
            // The split was deleted: its parts go too. An import only declines its own.
            for (uint64_t id : alive)
                if (!import || theirs.own.count(id)) drops.push_back({id, !import});
            continue;
        }
        // Without own parts on either side there are no rival edits to choose between, and an
        // import has nothing to decline when only this copy has some.
        if (theirs.own.empty() && (ours.own.empty() || import)) continue;
        // A split this copy does not hold yet has nothing to keep.
        bool oursStay = !ours.parts.empty() && (import || theirs.own.empty());
        // Both copies filled the split anew: with our newest own part at stamp 80 and theirs at
        // 90, theirs stay. The id settles equal stamps, so the result doesn't depend on which copy
        // runs the merge.
        if (!oursStay && !import && !ours.own.empty())
            oursStay = NewestOwnPart(ours.parts, ours.own) > NewestOwnPart(theirs.parts, theirs.own);
        const TSide& kept = oursStay ? ours : theirs;
        for (uint64_t id : alive)
            if (!kept.parts.count(id)) drops.push_back({id, !import});
    }
    return drops;
}

bool TSplitPartsOfMerge::KeepPartsOnTheirSplitsDay(TCoreDB& store, bool import) const {
    static const TSide kNone;
    bool stored = false;
    // Splits of which no part came in are not visited, and parts whose split is not in the store
    // keep their date.
    for (const auto& [splitId, theirs] : incoming_) {
        const auto* split = dynamic_cast<const TSplit*>(store.FindEntry(splitId, kTableGeneral));
        if (!split || (import && ClosedToUser(store, split->header))) continue;
        const auto l = local_.find(splitId);
        const TSide& ours = l != local_.end() ? l->second : kNone;
        // A set, because a part held by both copies appears on both sides and should be stored
        // only once.
        std::set<uint64_t> behind;
        for (const auto* side : {&ours, &theirs})
            for (const auto& [id, stamp] : side->parts)
                if (const TTransaction* part = PartOf(store, id, splitId);
                    part && part->date != split->date && !(import && ClosedToUser(store, part->header)))
                    behind.insert(id);
        for (uint64_t id : behind) {
            const TBaseEntry* part = store.FindEntry(id, kTableTransactions);
            std::unique_ptr<TBaseEntry> copy = part->Clone();
            copy->GetStrings(store);
            static_cast<TTransaction&>(*copy).date = split->date;
            // The stamp is read from the stored part before the store call below, which may
            // replace the entry that `part` points at.
            copy->header.stamp = NextStampAfter(part->header.stamp);
            stored = store.StoreEntryKeepingAccess(copy) || stored;
        }
    }
    return stored;
}

} // namespace tavix
