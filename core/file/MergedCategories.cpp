#include "MergedCategories.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>
#include <vector>

#include "Category.h"
#include "EntryIds.h"
#include "TaggedEntry.h"
#include "TavixDB.h"
#include "Transaction.h"

namespace tavix {

namespace {

bool IsRoot(uint64_t parent) {
    return parent <= kLastRootId;
}

// Whether the parents from `start` lead to a root without passing `avoid`.
bool ReachesRoot(const std::unordered_map<uint64_t, uint64_t>& parentOf, uint64_t start, uint64_t avoid) {
    uint64_t current = start;
    for (size_t steps = 0; steps <= parentOf.size(); ++steps) {
        if (current == avoid) return false;
        if (IsRoot(current)) return true;
        const auto next = parentOf.find(current);
        if (next == parentOf.end()) return false;
        current = next->second;
    }
    return false;
}

// The categories an entry with references (a transaction, a schedule, an event, a budget, a loan)
// or a tag link names; nothing for any other entry.
std::optional<std::array<uint64_t, 4>> NamedCategories(const TBaseEntry* entry) {
    if (const auto* tagged = dynamic_cast<const TTaggedEntry*>(entry))
        return std::array<uint64_t, 4>{tagged->category, tagged->familyMember, tagged->payee,
                                       tagged->project};
    if (const auto* link = dynamic_cast<const TTag*>(entry))
        return std::array<uint64_t, 4>{link->tagId, 0, 0, 0};
    return std::nullopt;
}

bool IsUserKind(int32_t typeCode) {
    return std::find(kCategoryUserKinds.begin(), kCategoryUserKinds.end(), typeCode) !=
           kCategoryUserKinds.end();
}

// Stores the category below another parent, stamped above its present version.
void Rehang(TCoreDB& store, uint64_t id, uint64_t parent) {
    const TBaseEntry* stored = store.FindEntry(id, kTableGeneral);
    if (!stored || stored->header.typeCode != kTypeCategory) return;
    std::unique_ptr<TBaseEntry> copy = stored->Clone();
    copy->GetStrings(store);
    static_cast<TCategory&>(*copy).parentId = parent;
    copy->header.stamp = NextStampAfter(stored->header.stamp);
    (void)store.StoreEntryKeepingAccess(copy); // found just above
}

} // namespace

void TCategoriesOfMerge::NoteLocal(const std::vector<TBaseEntry*>& categories) {
    for (const TBaseEntry* entry : categories)
        local_[entry->header.id] = {static_cast<const TCategory&>(*entry).parentId, entry->header.stamp};
}

void TCategoriesOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry) {
    switch (header.typeCode) {
    case kTypeDeletionMarker:
        if (header.layoutVersion == kTypeCategory) deletedThere_[header.id] = header.stamp;
        if (IsUserKind(header.layoutVersion)) deletedUsersThere_[header.id] = header.stamp;
        break;
    case kTypeCategory:
        if (const auto* category = dynamic_cast<const TCategory*>(entry))
            incoming_[header.id] = {category->parentId, header.stamp};
        break;
    case kTypeTransaction:
    case kTypeScheduledTransaction:
    case kTypeEvent:
    case kTypeScheduledEvent:
    case kTypeBudget:
    case kTypeLoan:
    case kTypeTag:
        if (const auto named = NamedCategories(entry);
            named && std::any_of(named->begin(), named->end(), [](uint64_t id) { return !IsRoot(id); }))
            incomingUsers_.push_back({header.id, header.stamp, *named, header.typeCode == kTypeTag});
        break;
    default:
        break;
    }
}

void TCategoriesOfMerge::KeepCategoriesInUse(TCoreDB& store,
                                             const std::function<std::vector<TBaseEntry*>()>& users,
                                             bool applyDeletions) const {
    // The parent of each category that the merge keeps, by the rules the records are taken in by.
    std::unordered_map<uint64_t, uint64_t> parentOf;
    for (const auto& [id, mine] : local_) {
        const auto theirs = incoming_.find(id);
        if (theirs != incoming_.end() && theirs->second.stamp > mine.stamp) {
            parentOf[id] = theirs->second.parent;
            continue;
        }
        const auto deleted = deletedThere_.find(id);
        if (applyDeletions && deleted != deletedThere_.end() && deleted->second > mine.stamp) continue;
        parentOf[id] = mine.parent;
    }
    for (const auto& [id, theirs] : incoming_) {
        if (local_.count(id)) continue;
        const THeader* marker = store.FindDeletionMarker(id);
        if (marker && marker->stamp > theirs.stamp) continue;
        parentOf[id] = theirs.parent;
    }
    // The categories of either copy that the merge would take away: the common case has none.
    std::unordered_set<uint64_t> leaving;
    for (const auto* versions : {&local_, &incoming_})
        for (const auto& [id, version] : *versions)
            if (!parentOf.count(id)) leaving.insert(id);
    if (leaving.empty()) return;

    std::vector<uint64_t> wanted;
    const auto want = [&](const auto& ids) {
        for (const uint64_t id : ids)
            if (leaving.count(id)) wanted.push_back(id);
    };
    for (const auto& [id, parent] : parentOf)
        want(std::array<uint64_t, 1>{parent});
    // The categories that the transactions and tag links the merge keeps name, in the version it
    // keeps.
    // A link the deletion of its tag found, on either copy, names what is deleted after it.
    const auto linkOlderThanDeletion = [&](uint64_t linkStamp, uint64_t tag) {
        uint64_t deleted = 0;
        if (const THeader* marker = store.FindDeletionMarker(tag)) deleted = marker->stamp;
        if (const auto there = deletedThere_.find(tag); applyDeletions && there != deletedThere_.end())
            deleted = std::max(deleted, there->second);
        return deleted > linkStamp;
    };
    std::unordered_map<uint64_t, const Uses*> theirUses;
    for (const Uses& uses : incomingUsers_)
        theirUses[uses.id] = &uses;
    std::unordered_map<uint64_t, uint64_t> localStamps;
    for (const TBaseEntry* entry : users()) {
        localStamps[entry->header.id] = entry->header.stamp;
        const auto theirs = theirUses.find(entry->header.id);
        if (theirs != theirUses.end() && theirs->second->stamp > entry->header.stamp) continue;
        const auto deleted = deletedUsersThere_.find(entry->header.id);
        if (applyDeletions && deleted != deletedUsersThere_.end() && deleted->second > entry->header.stamp)
            continue;
        if (const auto* link = dynamic_cast<const TTag*>(entry);
            link != nullptr && linkOlderThanDeletion(entry->header.stamp, link->tagId))
            continue;
        if (const auto named = NamedCategories(entry)) want(*named);
    }
    for (const Uses& theirs : incomingUsers_) {
        const auto mine = localStamps.find(theirs.id);
        if (mine != localStamps.end() && mine->second >= theirs.stamp) continue;
        const THeader* marker = store.FindDeletionMarker(theirs.id);
        if (marker && marker->stamp > theirs.stamp) continue;
        if (theirs.link && linkOlderThanDeletion(theirs.stamp, theirs.categories[0])) continue;
        want(theirs.categories);
    }
    while (!wanted.empty()) {
        const uint64_t id = wanted.back();
        wanted.pop_back();
        if (IsRoot(id) || parentOf.count(id)) continue;
        if (const auto mine = local_.find(id); mine != local_.end()) {
            // Deleted there, still named here: it stays, above the deletion in every copy.
            const auto deleted = deletedThere_.find(id);
            const TBaseEntry* stored = store.FindEntry(id, kTableGeneral);
            if (deleted == deletedThere_.end() || !stored) continue;
            std::unique_ptr<TBaseEntry> copy = stored->Clone();
            copy->GetStrings(store);
            copy->header.stamp = NextStampAfter(std::max(deleted->second, stored->header.stamp));
            (void)store.StoreEntryKeepingAccess(copy); // found just above
            parentOf[id] = mine->second.parent;
            wanted.push_back(mine->second.parent);
        } else if (const auto theirs = incoming_.find(id);
                   theirs != incoming_.end() && store.FindDeletionMarker(id)) {
            // Deleted here, still named there: the other copy's version comes in.
            store.EraseDeletionMarkerOfMerge(id);
            parentOf[id] = theirs->second.parent;
            wanted.push_back(theirs->second.parent);
        }
    }
}

void TCategoriesOfMerge::BreakLoops(TCoreDB& store, const std::vector<TBaseEntry*>& categories) const {
    std::unordered_map<uint64_t, uint64_t> parentOf, stampOf;
    std::vector<uint64_t> ids;
    for (const TBaseEntry* entry : categories) {
        parentOf[entry->header.id] = static_cast<const TCategory&>(*entry).parentId;
        stampOf[entry->header.id] = entry->header.stamp;
        ids.push_back(entry->header.id);
    }
    std::sort(ids.begin(), ids.end());

    // Each loop of parents once, as the list of its members.
    std::vector<std::vector<uint64_t>> loops;
    std::unordered_map<uint64_t, int> seen; // 1 on the walk under way, 2 done
    for (const uint64_t start : ids) {
        std::vector<uint64_t> walk;
        for (uint64_t id = start; !IsRoot(id) && parentOf.count(id) && seen[id] != 2;) {
            if (seen[id] == 1) {
                loops.emplace_back(std::find(walk.begin(), walk.end(), id), walk.end());
                break;
            }
            seen[id] = 1;
            walk.push_back(id);
            id = parentOf[id];
        }
        for (const uint64_t id : walk)
            seen[id] = 2;
    }

    for (std::vector<uint64_t>& loop : loops) {
        // The last change made the loop: that one goes back first.
        std::sort(loop.begin(), loop.end(), [&](uint64_t a, uint64_t b) {
            return std::pair(stampOf[a], a) > std::pair(stampOf[b], b);
        });
        std::optional<std::pair<uint64_t, uint64_t>> rehang; // member and its new parent
        for (const uint64_t id : loop) {
            // The parent of the version the merge did not keep.
            const auto theirs = incoming_.find(id);
            const auto mine = local_.find(id);
            const bool theirsKept = theirs != incoming_.end() && theirs->second.stamp == stampOf[id];
            const auto& other = theirsKept ? mine : theirs;
            if (other == (theirsKept ? local_.end() : incoming_.end())) continue;
            const uint64_t parent = other->second.parent;
            if (parent != parentOf[id] && ReachesRoot(parentOf, parent, id)) {
                rehang.emplace(id, parent);
                break;
            }
        }
        // Below the root its chain reached here before the merge.
        for (size_t i = 0; !rehang && i < loop.size(); ++i) {
            uint64_t parent = loop[i];
            for (size_t steps = 0; steps <= local_.size() && !IsRoot(parent); ++steps) {
                const auto before = local_.find(parent);
                if (before == local_.end()) break;
                parent = before->second.parent;
            }
            if (IsRoot(parent)) rehang.emplace(loop[i], parent);
        }
        if (!rehang) continue;
        Rehang(store, rehang->first, rehang->second);
        parentOf[rehang->first] = rehang->second;
    }
}

} // namespace tavix
