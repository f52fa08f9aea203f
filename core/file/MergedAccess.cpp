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
    // Another owner is the administrator's decision, and the marks come with it.
    if (local == nullptr || local->header.owner != header.owner || header.stamp <= local->header.stamp)
        return;
    const bool wider = (local->header.hidden != 0 && header.hidden == 0) ||
                       (local->header.readOnly != 0 && header.readOnly == 0);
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
    closed_.push_back({header.id, table, local->header.hidden, local->header.readOnly});
}

size_t TAccessOfMergeWithoutBase::KeepClosed(TCoreDB& store) const {
    size_t kept = 0;
    for (const TClosed& closed : closed_) {
        const TBaseEntry* stored = store.FindEntry(closed.id, closed.table);
        if (stored == nullptr) continue;
        const uint8_t hidden = std::max(stored->header.hidden, closed.hidden);
        const uint8_t readOnly = std::max(stored->header.readOnly, closed.readOnly);
        if (hidden == stored->header.hidden && readOnly == stored->header.readOnly) continue;
        std::unique_ptr<TBaseEntry> copy = stored->Clone();
        copy->GetStrings(store);
        copy->SetAccess(readOnly, hidden, stored->header.owner);
        copy->header.stamp = NextStampAfter(stored->header.stamp);
        if (store.StoreEntryOfMerge(copy)) ++kept;
    }
    return kept;
}

} // namespace tavix
