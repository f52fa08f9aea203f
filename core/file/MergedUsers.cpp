#include "MergedUsers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "User.h"
#include "UserAccounts.h"

namespace tavix {

namespace {

// Stores a changed copy of an entry of the store above every version either copy had; its owner
// may change with it.
template <typename Change> void StoreAnew(TCoreDB& db, const TBaseEntry& stored, Change&& change) {
    std::unique_ptr<TBaseEntry> copy = stored.Clone();
    copy->GetStrings(db);
    change(*copy);
    copy->header.stamp = NextStampAfter(stored.header.stamp);
    (void)db.StoreEntryOfMerge(copy); // stored in the data base already
}

// The deletion marker keeps the deleted entry's owner: stored with `heir` as its owner first, the
// user leaves a marker that names the user who took over.
void RemoveUserNamingHeir(TTavixDB& db, const TBaseEntry& stored, uint64_t heir) {
    const uint64_t id = stored.header.id;
    StoreAnew(db, stored, [heir](TBaseEntry& copy) { copy.header.owner = heir; });
    (void)db.DeleteEntryOfMerge(kTableGeneral, id, true); // stored just above
}

} // namespace

size_t JoinUsersAddedUnderOneName(TTavixDB& db, const std::vector<uint64_t>& usersBefore,
                                  const std::vector<TBaseEntry*>& every) {
    struct TNamed {
        uint64_t id;
        std::u16string name;
        bool here;
    };
    std::vector<TNamed> users;
    for (const TBaseEntry* entry : every) {
        if (entry->header.typeCode != kTypeUser) continue;
        const uint64_t id = entry->header.id;
        users.push_back({id, db.GetString(static_cast<const TUser&>(*entry).nameTextId),
                         std::binary_search(usersBefore.begin(), usersBefore.end(), id)});
    }
    std::sort(users.begin(), users.end(), [](const TNamed& a, const TNamed& b) { return a.id < b.id; });
    // The user who goes, and the one he joins.
    std::vector<std::pair<uint64_t, uint64_t>> joins;
    std::vector<bool> going(users.size(), false);
    for (size_t kept = 0; kept < users.size(); ++kept) {
        if (going[kept] || users[kept].name.empty()) continue;
        for (size_t other = kept + 1; other < users.size(); ++other) {
            if (going[other] || users[other].here == users[kept].here) continue;
            if (!SameUserName(users[kept].name, users[other].name)) continue;
            going[other] = true;
            joins.emplace_back(users[other].id, users[kept].id);
        }
    }
    if (joins.empty()) return 0;
    const auto heirOf = [&joins](uint64_t user) -> uint64_t {
        for (const auto& [gone, kept] : joins)
            if (gone == user) return kept;
        return 0;
    };

    // Ids first: every change below ends the lease of the listed entries.
    std::vector<std::pair<uint64_t, int>> handed;
    for (const TBaseEntry* entry : every) {
        if (entry->header.typeCode == kTypeUser && heirOf(entry->header.id) != 0) continue;
        const bool order = entry->header.typeCode == kTypeSortOrder &&
                           heirOf(static_cast<const TSortOrder&>(*entry).userId) != 0;
        if (order || heirOf(entry->header.owner) != 0)
            handed.emplace_back(entry->header.id, entry->GetTable());
    }
    for (const auto& [id, table] : handed)
        StoreAnew(db, *db.FindEntry(id, table), [&heirOf](TBaseEntry& copy) {
            if (const uint64_t heir = heirOf(copy.header.owner)) copy.header.owner = heir;
            if (copy.header.typeCode == kTypeSortOrder) {
                auto& order = static_cast<TSortOrder&>(copy);
                if (const uint64_t heir = heirOf(order.userId)) order.userId = heir;
            }
        });
    for (const auto& [gone, kept] : joins)
        RemoveUserNamingHeir(db, *db.FindEntry(gone, kTableGeneral), kept);
    return joins.size();
}

void HandOverEntriesOfRemovedUsers(TCoreDB& store, const std::vector<TBaseEntry*>& every) {
    const auto removed = [&store](uint64_t user) {
        if (user == 0 || store.FindEntry(user, kTableGeneral) != nullptr) return false;
        const THeader* marker = store.FindDeletionMarker(user);
        return marker != nullptr &&
               marker->layoutVersion == kTypeUser; // a marker keeps the kind it stands for
    };
    std::vector<std::pair<uint64_t, int>> orphans;
    // A removed user's places in the trees, which his removal deletes where nobody took over from
    // him: kept, they would stay in both copies for a user nobody is.
    std::vector<uint64_t> strayOrders;
    for (const TBaseEntry* entry : every) {
        const bool order = entry->header.typeCode == kTypeSortOrder;
        const uint64_t orderUser = order ? static_cast<const TSortOrder&>(*entry).userId : 0;
        if (removed(orderUser) && HeirOfRemovedUser(store, orderUser) == 0)
            strayOrders.push_back(entry->header.id);
        else if (removed(entry->header.owner) || removed(orderUser))
            orphans.emplace_back(entry->header.id, entry->GetTable());
    }
    for (const auto& [id, table] : orphans)
        StoreAnew(store, *store.FindEntry(id, table), [&store, &removed](TBaseEntry& copy) {
            if (removed(copy.header.owner)) copy.header.owner = HeirOfRemovedUser(store, copy.header.owner);
            if (copy.header.typeCode == kTypeSortOrder) {
                auto& order = static_cast<TSortOrder&>(copy);
                if (removed(order.userId)) order.userId = HeirOfRemovedUser(store, order.userId);
            }
        });
    for (const uint64_t id : strayOrders)
        (void)store.DeleteEntryOfMerge(kTableChildren, id, true); // listed just above
}

uint64_t HeirOfRemovedUser(const TCoreDB& db, uint64_t userId) {
    const THeader* marker = db.FindDeletionMarker(userId);
    // A marker keeps the kind it stands for in its layout field.
    if (marker == nullptr || marker->layoutVersion != kTypeUser || marker->owner == 0) return 0;
    const TBaseEntry* heir = db.FindEntry(marker->owner, kTableGeneral);
    return heir != nullptr && heir->header.typeCode == kTypeUser ? marker->owner : 0;
}

void TRemovedUsersOfMerge::NoteIncoming(const THeader& header, const TCoreDB& store) {
    // A marker keeps the kind it stands for in its layout field, and the owner the entry had.
    if (header.typeCode == kTypeDeletionMarker) {
        if (header.layoutVersion == kTypeUser) removed_.emplace_back(header.id, header.owner);
        return;
    }
    if (header.typeCode != kTypeUser) return;
    const THeader* marker = store.FindDeletionMarker(header.id);
    if (marker != nullptr && marker->layoutVersion == kTypeUser)
        removed_.emplace_back(header.id, marker->owner);
}

void TRemovedUsersOfMerge::KeepRemoved(TTavixDB& db) const {
    for (const auto& [id, heir] : removed_) {
        const TBaseEntry* stored = db.FindEntry(id, kTableGeneral);
        if (stored != nullptr && stored->header.typeCode == kTypeUser)
            RemoveUserNamingHeir(db, *stored, heir);
    }
}

} // namespace tavix
