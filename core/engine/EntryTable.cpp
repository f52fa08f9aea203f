#include "EntryTable.h"

namespace tavix {

bool TEntryTable::Insert(std::unique_ptr<TBaseEntry>& entry) {
    RebuildIndexIfStale();
    const uint64_t id = entry->header.id;
    TBaseEntry* raw = entry.get();
    if (!entries_.Insert(id, std::move(entry))) return false;
    ++version_;
    NoteChange(id);
    IndexAdd(*raw);
    return true;
}

std::unique_ptr<TBaseEntry> TEntryTable::Take(uint64_t id) {
    RebuildIndexIfStale();
    auto taken = entries_.Take(id);
    if (!taken) return nullptr;
    ++version_;
    NoteChange(id);
    IndexRemove(**taken);
    return std::move(*taken);
}

std::unique_ptr<TBaseEntry> TEntryTable::Replace(std::unique_ptr<TBaseEntry> entry) {
    RebuildIndexIfStale();
    auto* slot = entries_.Find(entry->header.id);
    if (!slot) {
        Insert(entry);
        return nullptr;
    }
    ++version_;
    NoteChange(entry->header.id);
    std::unique_ptr<TBaseEntry> old = std::move(*slot);
    IndexRemove(*old);
    *slot = std::move(entry);
    IndexAdd(**slot);
    return old;
}

void TEntryTable::AppendLoaded(std::unique_ptr<TBaseEntry> entry) {
    ++version_;
    if (!changesLost_) LoseChanges();
    const uint64_t id = entry->header.id;
    // The index is appended to while the entry is still in the cache; a walk of the table after
    // loading would fetch every entry again.
    if (indexByParent_ && index_ != TIndex::Stale) {
        parents_.Append({entry->GetParentId(), id}, true);
        index_ = TIndex::Appended;
    }
    entries_.Append(id, std::move(entry));
}

void TEntryTable::FinishLoading() const {
    entries_.Order();
    RebuildIndexIfStale();
}

void TEntryTable::RebuildIndexIfStale() const {
    if (index_ == TIndex::Appended) {
        // One pair per entry, unless an id came twice under two parents: only the first stays in
        // the table, and both pairs in the index. Equal pairs fold into one like the entries
        // (counting orders both).
        index_ = parents_.Size() == entries_.Size() ? TIndex::Current : TIndex::Stale;
    }
    if (index_ != TIndex::Stale) return;
    parents_.Clear();
    parents_.Reserve(entries_.Size());
    entries_.ForEach([&](uint64_t id, const std::unique_ptr<TBaseEntry>& entry) {
        parents_.Append({entry->GetParentId(), id}, true);
    });
    parents_.Order();
    index_ = TIndex::Current;
}

void TEntryTable::ListChildren(uint64_t parentId, int32_t typeCode, std::vector<TBaseEntry*>& out) const {
    RebuildIndexIfStale();
    parents_.ForEachFrom(ParentKey{parentId, 0}, [&](const ParentKey& key, bool) {
        if (key.first != parentId) return false;
        TBaseEntry* child = Find(key.second);
        if (child && child->header.typeCode == typeCode && child->GetParentId() == parentId)
            out.push_back(child);
        return true;
    });
}

std::vector<uint64_t> TEntryTable::ChildIds(uint64_t parentId, int32_t typeCode) const {
    std::vector<TBaseEntry*> children;
    ListChildren(parentId, typeCode, children);
    std::vector<uint64_t> ids;
    ids.reserve(children.size());
    for (const TBaseEntry* child : children)
        ids.push_back(child->header.id);
    return ids;
}

} // namespace tavix
