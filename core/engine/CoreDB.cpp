// The entry store: adding, storing, deleting and listing entries under the user's rights, child
// entries, deletion markers, and bringing the store back to a known state.
#include "CoreDB.h"

#include <algorithm>

namespace tavix {

TCoreDB::~TCoreDB() {
    Clear();
}

bool TCoreDB::HasEntry(uint64_t id, int table) const {
    return FindEntry(id, table) != nullptr;
}

TBaseEntry* TCoreDB::FindEntry(uint64_t id, int table) const {
    if (id == 0 || !ValidTable(table)) return nullptr;
    return tables_[table].Find(id);
}

bool TCoreDB::ListEntries(int32_t typeCode, int table, std::vector<TBaseEntry*>& out) const {
    if (!ValidTable(table)) return false;
    tables_[table].ForEach([&](TBaseEntry& entry) {
        if (entry.header.typeCode == typeCode && !IsHiddenForCurrentUser(entry.header)) out.push_back(&entry);
    });
    return true;
}

uint64_t TCoreDB::InsertNewEntry(std::unique_ptr<TBaseEntry>& entry, uint64_t id, uint64_t stamp) {
    std::unique_ptr<TBaseEntry> owned = std::move(entry);
    const uint8_t table = owned->GetTable();
    // An id already in use is refused: the entry stored under it must stay.
    if (id == 0 || !ValidTable(table) || tables_[table].Contains(id)) return 0;
    owned->header.id = id;
    owned->header.stamp = stamp;
    owned->PutStrings(*this);
    owned->ClearStrings();
    if (!tables_[table].Insert(owned)) return 0;
    RecordAddedEntry(table, id);
    return id;
}

uint64_t TCoreDB::AddEntry(std::unique_ptr<TBaseEntry>& entry, uint64_t id) {
    if (!entry) return 0;
    // Nobody but the administrator may hand an entry to someone else.
    if (currentUser != 0) entry->header.owner = currentUser;
    // The id, but never a time to come: ids run ahead of the clock after many adds, and an entry
    // stamped ahead of it would give every later edit, on any copy, the same "old stamp + 1", so
    // that the later of two edits could not win. Fixed ids (the built-in currencies) lie far
    // below the clock and keep their id as stamp, the same in every copy.
    return InsertNewEntry(entry, id, std::min(id, NewStamp()));
}

uint64_t TCoreDB::AddEntryAsCopyOf(std::unique_ptr<TBaseEntry>& entry, uint64_t id, uint64_t originalId,
                                   int originalTable) {
    if (!entry) return 0;
    const TBaseEntry* original = FindEntry(originalId, originalTable);
    if (!original) {
        entry.reset();
        return 0;
    }
    entry->SetAccess(original->header.readOnly, original->header.hidden, original->header.owner);
    // An occurrence entered on two copies gets the same id and the same stamp on both, below any
    // edit's, so an edit of it on either copy wins.
    return InsertNewEntry(entry, id, id);
}

bool TCoreDB::StoreEntry(std::unique_ptr<TBaseEntry>& entry) {
    if (!entry) return false;
    std::unique_ptr<TBaseEntry> owned = std::move(entry);
    const uint8_t table = owned->GetTable();
    const TBaseEntry* stored = FindEntry(owned->header.id, table);
    // A hidden entry is "not found" for the user, so it cannot be overwritten by its id either.
    if (!stored || stored->header.typeCode != owned->header.typeCode ||
        IsHiddenForCurrentUser(stored->header) || IsReadOnlyForCurrentUser(stored->header))
        return false;

    const THeader before = stored->header;
    owned->header.stamp = NextStampAfter(owned->header.stamp);
    TBaseEntry& placed = *owned;
    RecordSavedEntry(tables_[table].Replace(std::move(owned)));
    placed.PutStrings(*this);
    placed.ClearStrings();
    if (currentUser != 0) {
        placed.header.owner = before.owner;
        if (before.owner != currentUser) {
            placed.header.readOnly = before.readOnly;
            placed.header.hidden = before.hidden;
        }
    }
    return true;
}

bool TCoreDB::StoreEntryKeepingAccess(std::unique_ptr<TBaseEntry>& entry) {
    if (!entry) return false;
    std::unique_ptr<TBaseEntry> owned = std::move(entry);
    const uint8_t table = owned->GetTable();
    const TBaseEntry* stored = FindEntry(owned->header.id, table);
    if (!stored || stored->header.typeCode != owned->header.typeCode) return false;

    owned->SetAccess(stored->header.readOnly, stored->header.hidden, stored->header.owner);
    TBaseEntry& placed = *owned;
    RecordSavedEntry(tables_[table].Replace(std::move(owned))); // freed at once when unrecorded
    placed.PutStrings(*this);
    placed.ClearStrings();
    return true;
}

bool TCoreDB::StoreEntryOfMerge(std::unique_ptr<TBaseEntry>& entry) {
    if (!entry) return false;
    std::unique_ptr<TBaseEntry> owned = std::move(entry);
    const uint8_t table = owned->GetTable();
    const TBaseEntry* stored = FindEntry(owned->header.id, table);
    if (!stored || stored->header.typeCode != owned->header.typeCode) return false;

    TBaseEntry& placed = *owned;
    RecordSavedEntry(tables_[table].Replace(std::move(owned)));
    placed.PutStrings(*this);
    placed.ClearStrings();
    return true;
}

bool TCoreDB::StoreEntryWithoutUndo(std::unique_ptr<TBaseEntry>& entry) {
    UnrecordedChanges quiet(*this);
    return StoreEntryKeepingAccess(entry);
}

bool TCoreDB::DeleteEntry(int table, uint64_t id, bool mark) {
    const TBaseEntry* stored = FindEntry(id, table);
    if (!stored || IsHiddenForCurrentUser(stored->header) || IsReadOnlyForCurrentUser(stored->header))
        return false;
    return DeleteEntryOfMerge(table, id, mark);
}

bool TCoreDB::DeleteEntryOfMerge(int table, uint64_t id, bool mark) {
    if (!FindEntry(id, table)) return false;
    std::unique_ptr<TBaseEntry> removed = tables_[table].Take(id);
    removed->ClearStrings();
    const THeader header = removed->header;
    TBaseEntry* raw = removed.get();
    // The entry goes into the step before the texts and children that its release removes.
    if (TUndoHistoryItem* step = RecordingStep()) {
        step->SavedEntries.push_back(std::move(removed));
        step->Order.push_back(TUndoHistoryItem::kSavedEntry);
    }
    raw->Release(*this);
    if (mark) AddDeletionMarker(header);
    return true;
}

bool TCoreDB::ListChildren(uint64_t parentId, int32_t typeCode, std::vector<TBaseEntry*>& out) const {
    if (parentId == 0) return false;
    tables_[kTableChildren].ListChildren(parentId, typeCode, out);
    return true;
}

bool TCoreDB::ReplaceChildren(uint64_t parentId, int32_t typeCode,
                              std::vector<std::unique_ptr<TBaseEntry>>& children) {
    for (auto& child : children)
        if (child) child->header.id = 0;

    // Existing children lend their ids, lowest first, to the list in its order, and their stamps:
    // the new version is stamped above the one it replaces, so that a merge with a copy that still
    // holds that one never keeps it over the change.
    const std::vector<uint64_t> existing = tables_[kTableChildren].ChildIds(parentId, typeCode);
    std::vector<uint64_t> surplus;
    size_t next = 0;
    for (uint64_t id : existing) {
        while (next < children.size() && !children[next])
            ++next;
        if (next < children.size()) {
            children[next]->header.id = id;
            children[next++]->header.stamp = tables_[kTableChildren].Find(id)->header.stamp;
        } else {
            surplus.push_back(id);
        }
    }
    for (uint64_t id : surplus)
        (void)DeleteEntry(kTableChildren, id, true); // children follow their owner, whose rights were checked
    for (auto& child : children) {
        if (!child) continue;
        if (child->header.id != 0)
            (void)StoreEntry(child); // children follow their owner, whose rights were checked
        else
            (void)AddEntry(child, NewEntryId()); // children follow their owner, whose rights were checked
    }
    children.clear();
    return true;
}

void TCoreDB::AddDeletionMarker(THeader header) {
    if (markersOff_) return;
    header.stamp = NextStampAfter(header.stamp);
    header.layoutVersion = header.typeCode;
    header.typeCode = kTypeDeletionMarker;
    header.bodySize = 0;
    AssignMarker(header);
}

void TCoreDB::Clear() {
    for (TEntryTable& table : tables_)
        table.Clear();
    steps_.clear(); // frees the entries the steps saved
    lastReverted_.clear();
    markers_.Clear();
    texts_.Clear();
    textArena_.Clear(); // no text points into it any more
    currentUser = 0;
    currentStep_ = 0;
    textSlots.fill(TTextSlot{});
    dataBaseHeader = TDataBaseHeader();
}

void TCoreDB::ResetDatabase(const TKeptContent& keep) {
    ++changeCount_;
    dataBaseHeader.dataBaseId = NewEntryId();
    dataBaseHeader.stamp = 0;
    dataBaseHeader.reserved = 10000;
    dataBaseHeader.firstDayOfWeek = 0;
    dataBaseHeader.reservedFlags.fill(0);
    dataBaseHeader.passwordLength = 0;
    dataBaseHeader.passwordStamp = 0;
    currentUser = 0;

    // Everything below is forgotten at the end; not recording it keeps the deleted entries from
    // piling up in a step first.
    UnrecordedChanges quiet(*this);
    for (TTextSlot& slot : textSlots) {
        EraseString(slot.textId, true);
        slot = TTextSlot{};
    }

    auto kept = [&](int32_t typeCode) {
        switch (typeCode) {
        case kTypeCurrency:
            return keep.currencies;
        case kTypeAccount:
        case kTypeAccGroup:
            return keep.accounts;
        case kTypeCategory:
            return keep.categories;
        case kTypeUser:
            return keep.users;
        default:
            return false;
        }
    };
    std::vector<std::pair<uint8_t, uint64_t>> doomed;
    for (uint8_t table = 0; table < kTableCount; ++table) {
        tables_[table].ForEach([&](TBaseEntry& entry) {
            if (!keep.users) entry.SetAccess(0, 0, 0);
            if (!kept(entry.header.typeCode)) doomed.emplace_back(table, entry.header.id);
        });
    }
    for (const auto& [table, id] : doomed)
        (void)DeleteEntry(table, id, true); // children already gone are passed over

    steps_.clear();
    lastReverted_.clear();
    markers_.Clear();
    currentStep_ = 0;
}

} // namespace tavix
