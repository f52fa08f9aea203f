#include "MergedNamesakes.h"
#include "ReferringKinds.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tavix {

namespace {

using TJoined = std::unordered_map<uint64_t, uint64_t>; // the category that goes to the one kept

uint64_t Kept(const TJoined& joined, uint64_t id) {
    // A kept one may go into another later, once its parent went into a namesake's parent.
    for (size_t step = 0; step <= joined.size(); ++step) {
        const auto found = joined.find(id);
        if (found == joined.end()) break;
        id = found->second;
    }
    return id;
}

// A changed copy of a stored entry, stamped above its stored version so that every copy it meets
// takes it, stored whatever the user's rights: the merge, not the user, changes it.
void StoreRepointed(TTavixDB& db, std::unique_ptr<TBaseEntry>& copy) {
    copy->header.stamp = NextStampAfter(copy->header.stamp);
    (void)db.StoreEntryKeepingAccess(copy);
}

} // namespace

void TNamesakesOfMerge::NoteLocal(const std::vector<TBaseEntry*>& categories) {
    for (const TBaseEntry* entry : categories)
        local_.push_back(entry->header.id);
    std::sort(local_.begin(), local_.end());
    knownThere_.assign(local_.size(), false);
}

void TNamesakesOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    const bool categoryRecord = header.typeCode == kTypeCategory || (header.typeCode == kTypeDeletionMarker &&
                                                                     header.layoutVersion == kTypeCategory);
    if (!categoryRecord) return;
    if (const auto at = std::lower_bound(local_.begin(), local_.end(), header.id);
        at != local_.end() && *at == header.id) {
        knownThere_[static_cast<size_t>(at - local_.begin())] = true;
        return;
    }
    if (entry != nullptr && !store.FindEntry(header.id, kTableGeneral)) incoming_.push_back(header.id);
}

size_t TNamesakesOfMerge::Join(TTavixDB& db, const TListAll& all) const {
    if (incoming_.empty() || local_.empty()) return 0;
    const TMergeBase* base = db.MergeBaseInUse();
    const auto added = [&](uint64_t id) -> const TCategory* {
        if (base != nullptr && base->Find(id) != nullptr) return nullptr;
        const TBaseEntry* entry = db.FindEntry(id, kTableGeneral);
        return entry != nullptr && entry->header.typeCode == kTypeCategory
                   ? static_cast<const TCategory*>(entry)
                   : nullptr;
    };
    std::vector<const TCategory*> ours, theirs;
    for (size_t i = 0; i < local_.size(); ++i)
        if (const TCategory* category = knownThere_[i] ? nullptr : added(local_[i])) ours.push_back(category);
    for (uint64_t id : incoming_)
        if (const TCategory* category = added(id)) theirs.push_back(category);
    if (ours.empty() || theirs.empty()) return 0;

    // Parents first: a category below two joined ones meets its namesake below the kept one.
    // `barred` categories join nothing.
    const auto pairUp = [&](const std::unordered_set<uint64_t>& barred) {
        TJoined joined;
        for (bool more = true; more;) {
            more = false;
            using TKey = std::pair<uint64_t, std::u16string>;
            std::map<TKey, std::pair<std::vector<const TCategory*>, std::vector<const TCategory*>>> named;
            const auto collect = [&](const std::vector<const TCategory*>& side, bool mine) {
                for (const TCategory* category : side) {
                    if (joined.count(category->header.id)) continue;
                    std::u16string name = db.GetText(category->nameTextId);
                    if (name.empty()) continue;
                    auto& both = named[TKey(Kept(joined, category->parentId), std::move(name))];
                    (mine ? both.first : both.second).push_back(category);
                }
            };
            collect(ours, true);
            collect(theirs, false);
            for (const auto& [key, both] : named) {
                // Two of one name on one copy already are that copy's own: which would the other join?
                if (both.first.size() != 1 || both.second.size() != 1) continue;
                const TCategory& mine = *both.first.front();
                const TCategory& other = *both.second.front();
                if (joined.count(mine.header.id) || joined.count(other.header.id)) continue;
                if (barred.count(mine.header.id) || barred.count(other.header.id)) continue;
                if (!MayJoinEntries(mine.header, other.header)) continue;
                const bool keepMine = mine.header.id < other.header.id;
                joined[keepMine ? other.header.id : mine.header.id] =
                    keepMine ? mine.header.id : other.header.id;
                more = true;
            }
        }
        return joined;
    };
    // A plain user's merge joins nothing he may not see or change, and changes nothing of that
    // for a join: a category closed to him, or one that an entry closed to him names, keeps its
    // namesake; two of one name lose nothing, a changed entry hidden from him could.
    std::unordered_set<uint64_t> barred;
    if (db.currentUser != 0) {
        for (const auto* side : {&ours, &theirs})
            for (const TCategory* category : *side)
                if (db.IsCategoryHidden(category->header.id) || db.IsCategoryReadOnly(category->header.id))
                    barred.insert(category->header.id);
    }
    TJoined joined = pairUp(barred);
    while (db.currentUser != 0 && !joined.empty()) {
        const size_t before = barred.size();
        const auto closedEntry = [&](const TBaseEntry& entry) {
            if (db.IsHiddenForCurrentUser(entry.header) || db.IsReadOnlyForCurrentUser(entry.header))
                return true;
            if (const auto* tagged = dynamic_cast<const TTaggedEntry*>(&entry))
                if (db.IsEntryHidden(*tagged) || db.IsEntryReadOnly(*tagged)) return true;
            if (const auto* t = dynamic_cast<const TTransaction*>(&entry)) return !db.MayEnterInAccounts(*t);
            return false;
        };
        for (const TBaseEntry* entry : all(kTypeCategory, kTableGeneral)) {
            const auto& child = static_cast<const TCategory&>(*entry);
            if (joined.count(child.parentId) && !joined.count(child.header.id) &&
                (db.IsCategoryHidden(child.header.id) || db.IsCategoryReadOnly(child.header.id)))
                barred.insert(child.parentId);
        }
        // What names a going one: by a reference, a tag link or a budget's filter.
        std::unordered_map<uint64_t, std::vector<uint64_t>> linked; // entry to the going ones it names
        for (const TBaseEntry* link : all(kTypeTag, kTableChildren))
            if (const uint64_t tag = static_cast<const TTag&>(*link).tagId; joined.count(tag))
                linked[link->GetParentId()].push_back(tag);
        for (const TBaseEntry* filter : all(kTypeBudgetFilter, kTableChildren)) {
            const auto& held = static_cast<const TBudgetFilter&>(*filter);
            if (held.kind != kBudgetFilterAccount && joined.count(held.refId))
                linked[held.budgetId].push_back(held.refId);
        }
        for (const auto& [typeCode, table] : kReferringKinds)
            for (const TBaseEntry* entry : all(typeCode, table)) {
                const auto* tagged = dynamic_cast<const TTaggedEntry*>(entry);
                if (tagged == nullptr) continue;
                std::vector<uint64_t> named;
                for (uint64_t id : {tagged->category, tagged->familyMember, tagged->payee, tagged->project})
                    if (joined.count(id)) named.push_back(id);
                if (const auto found = linked.find(entry->header.id); found != linked.end())
                    named.insert(named.end(), found->second.begin(), found->second.end());
                if (named.empty() || !closedEntry(*entry)) continue;
                barred.insert(named.begin(), named.end());
            }
        if (barred.size() == before) break;
        joined = pairUp(barred);
    }
    if (joined.empty()) return 0;

    // Child categories. Ids first: a store replaces the entries that a list points at.
    std::vector<uint64_t> children;
    for (const TBaseEntry* entry : all(kTypeCategory, kTableGeneral)) {
        const auto& category = static_cast<const TCategory&>(*entry);
        if (!joined.count(category.header.id) && joined.count(category.parentId))
            children.push_back(category.header.id);
    }
    for (uint64_t id : children) {
        std::unique_ptr<TBaseEntry> copy = db.FindEntry(id, kTableGeneral)->Clone();
        copy->GetStrings(db);
        auto& category = static_cast<TCategory&>(*copy);
        category.parentId = Kept(joined, category.parentId);
        StoreRepointed(db, copy);
    }
    // The entries that name one or carry it as a tag; a budget also through its filters. Their
    // stored copies write the tag links and filters anew.
    std::unordered_set<uint64_t> touched;
    for (const TBaseEntry* link : all(kTypeTag, kTableChildren))
        if (joined.count(static_cast<const TTag&>(*link).tagId)) touched.insert(link->GetParentId());
    for (const TBaseEntry* filter : all(kTypeBudgetFilter, kTableChildren)) {
        const auto& held = static_cast<const TBudgetFilter&>(*filter);
        if (held.kind != kBudgetFilterAccount && joined.count(held.refId)) touched.insert(held.budgetId);
    }
    for (const auto& [typeCode, table] : kReferringKinds) {
        std::vector<uint64_t> ids;
        for (const TBaseEntry* entry : all(typeCode, table)) {
            const auto* tagged = dynamic_cast<const TTaggedEntry*>(entry);
            if (tagged == nullptr) continue;
            const bool names = joined.count(tagged->category) || joined.count(tagged->familyMember) ||
                               joined.count(tagged->payee) || joined.count(tagged->project);
            if (names || touched.count(entry->header.id)) ids.push_back(entry->header.id);
        }
        for (uint64_t id : ids) {
            std::unique_ptr<TBaseEntry> copy = db.FindEntry(id, table)->Clone();
            copy->GetStrings(db);
            auto& tagged = dynamic_cast<TTaggedEntry&>(*copy);
            for (uint64_t* reference :
                 {&tagged.category, &tagged.familyMember, &tagged.payee, &tagged.project})
                *reference = Kept(joined, *reference);
            for (uint64_t& tag : tagged.tags)
                tag = Kept(joined, tag);
            if (auto* budget = dynamic_cast<TBudget*>(copy.get()))
                for (TBudgetFilter& filter : budget->filters)
                    if (filter.kind != kBudgetFilterAccount) filter.refId = Kept(joined, filter.refId);
            StoreRepointed(db, copy);
        }
    }
    size_t gone = 0;
    for (const auto& [id, kept] : joined)
        if (db.DeleteEntryOfMerge(kTableGeneral, id, true)) ++gone;
    return gone;
}

} // namespace tavix
