#pragma once
// How an editor reads the stored entry it opens and hands back its changed copy; the transaction
// and the event editors both work on copies this way.

#include "DataBase.h"
#include "StoredContent.h"
#include "UndoStepScope.h"

#include <cstdint>
#include <memory>

namespace StoredEntryEditing {

// Copies the stored entry of the id, with its texts, into `out`; false when there is none of
// out's kind (deleted meanwhile, or another kind of entry).
template <class Entry> bool Find(TDataBase& db, std::uint64_t id, Entry& out) {
    const tavix::TBaseEntry* entry = db.FindEntry(id, out.GetTable());
    if (entry == nullptr || entry->header.typeCode != out.header.typeCode) return false;
    out = static_cast<const Entry&>(*entry);
    out.GetStrings(db);
    return true;
}

// A clone of the stored entry of the id, with its texts, as the derived kind the type code names
// (a scheduled entry keeps its schedule); null when the id names no entry of that type.
template <class Entry>
std::unique_ptr<Entry> Clone(TDataBase& db, std::uint64_t id, tavix::EntryTable table,
                             std::int32_t typeCode) {
    const tavix::TBaseEntry* stored = db.FindEntry(id, table);
    if (stored == nullptr || stored->header.typeCode != typeCode) return nullptr;
    std::unique_ptr<tavix::TBaseEntry> copy = stored->Clone();
    copy->GetStrings(db);
    return std::unique_ptr<Entry>(static_cast<Entry*>(copy.release()));
}

// The program moves a stored schedule's start past the dates it enters, also while an editor has
// the schedule open. A start the user left as it was opened takes the stored one: put back, it
// would set the schedule back and what was entered meanwhile would fall due again.
template <class Schedule> void KeepMovedStart(TDataBase& db, tavix::ADate openedStart, Schedule& edited) {
    if (edited.recurrence.startDate != openedStart) return;
    const tavix::TBaseEntry* stored = db.FindEntry(edited.header.id, edited.GetTable());
    if (stored == nullptr || stored->header.typeCode != edited.header.typeCode) return;
    edited.recurrence.startDate = static_cast<const Schedule&>(*stored).recurrence.startDate;
}

// Replaces the stored entry of the copy's id, in one undo step; false when the store refuses it
// (another owner's read-only entry, say). A copy that changes nothing is not stored: no step, and
// the entry keeps its change time.
inline bool StoreEdited(TDataBase& db, const tavix::TBaseEntry& edited) {
    if (tavix::SameAsStored(db, edited)) return true;
    tavix::UndoStepScope step(db, tavix::kUndoEdit);
    std::unique_ptr<tavix::TBaseEntry> copy = edited.Clone();
    return db.StoreEntry(copy);
}

} // namespace StoredEntryEditing
