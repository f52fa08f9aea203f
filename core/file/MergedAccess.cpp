#include "MergedAccess.h"

#include <algorithm>
#include <memory>

#include "MergeBase.h"

namespace tavix {

void TAccessOfMergeWithoutBase::NoteIncoming(const THeader& header, const TBaseEntry* entry,
                                             const TCoreDB& store) {
    if (entry == nullptr) return; // a text or a deletion marker
    const int table = entry->GetTable();
    const TBaseEntry* local = store.FindEntry(header.id, table);
    if (local == nullptr || header.stamp <= local->header.stamp) return;
    const THeader& here = local->header;
    const bool closedHere = here.hidden != 0 || here.readOnly != 0;
    bool wider = false;
    if (here.owner == header.owner)
        wider = (here.hidden != 0 && header.hidden == 0) || (here.readOnly != 0 && header.readOnly == 0);
    else
        // The administrator's entry, closed to others here, a user's own there: the administrator
        // took it from him here, or gave it to him there, and nothing tells which.
        wider = here.owner == 0 && closedHere;
    if (!wider) return;
    if (const TMergeBase* base = store.MergeBaseInUse()) {
        const TBaseVersion ours = VersionOf(*local);
        TBaseVersion theirs = VersionOf(*entry);
        theirs.owner = header.owner;
        theirs.hidden = header.hidden;
        theirs.readOnly = header.readOnly;
        // With it the merge tells whose the marks are.
        if (BaseOfBoth(base->Find(header.id), ours, theirs)) return;
    }
    closed_.push_back({header.id, table, here.owner, here.hidden, here.readOnly});
}

size_t TAccessOfMergeWithoutBase::KeepClosed(TCoreDB& store) const {
    size_t kept = 0;
    for (const TClosed& closed : closed_) {
        const TBaseEntry* stored = store.FindEntry(closed.id, closed.table);
        if (stored == nullptr) continue;
        const bool sameOwner = stored->header.owner == closed.owner;
        const uint8_t hidden = sameOwner ? std::max(stored->header.hidden, closed.hidden) : closed.hidden;
        const uint8_t readOnly =
            sameOwner ? std::max(stored->header.readOnly, closed.readOnly) : closed.readOnly;
        if (sameOwner && hidden == stored->header.hidden && readOnly == stored->header.readOnly) continue;
        std::unique_ptr<TBaseEntry> copy = stored->Clone();
        copy->GetStrings(store);
        copy->SetAccess(readOnly, hidden, closed.owner);
        copy->header.stamp = NextStampAfter(stored->header.stamp);
        if (store.StoreEntryOfMerge(copy)) ++kept;
    }
    return kept;
}

} // namespace tavix
