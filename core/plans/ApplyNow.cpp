// "Apply now": the next pending occurrence of one schedule entered at once, dated today, with the
// schedule moved past it, all in one undo step of the user's.
#include "OccurrenceEntries.h"
#include "RecurrenceWalk.h"
#include "TavixDB.h"
#include "UndoStepScope.h"

namespace tavix {
namespace {

// How far ahead of today the next occurrence is looked for.
constexpr int32_t kApplyHorizon = 10000;

// Stores the added entry once more, unchanged, so that its stamp is the current time rather than
// its id: an id made by the occurrence rule would otherwise look years old to a merge.
template <typename Entry> void Restamp(TCoreDB& db, uint64_t id, int table, int32_t typeCode) {
    const TBaseEntry* added = db.FindEntry(id, table);
    if (!added || added->header.typeCode != typeCode) return;
    auto copy = std::make_unique<Entry>(static_cast<const Entry&>(*added));
    copy->GetStrings(db);
    (void)db.StoreEntry(copy); // refused, the entry keeps the stamp it was added with
}

// The steps both kinds share once the entry to add is ready: find the occurrence, move the schedule
// on, choose the id, add and restamp. 0 when the moved schedule could not be stored.
template <typename Schedule, typename Entry>
uint64_t ApplySchedule(TTavixDB& db, Schedule& schedule, std::unique_ptr<Entry> entry, int32_t entryType) {
    UndoStepScope step(db, kUndoAdd);
    const ADate today = ADate::Today();
    const ADate occurrence =
        db.ListOccurrences(&schedule.recurrence, ADate{today.count + kApplyHorizon}, nullptr, nullptr, 1);

    uint64_t id = 0;
    if (occurrence.count > 0) {
        schedule.recurrence.startDate = StartAfterOccurrence(schedule.recurrence, occurrence);
        auto moved = std::make_unique<Schedule>(schedule);
        if (!db.StoreEntry(moved)) return 0;
        id = OccurrenceEntryId(occurrence, schedule.header.id, schedule.recurrence.kind);
    }
    const int table = entry->GetTable();
    if (id == 0 || db.HasEntry(id, table)) id = NewEntryId();
    if (db.AddEntryAsCopyOf(entry, id, schedule.header.id, kTableGeneral) == 0) return 0;
    Restamp<Entry>(db, id, table, entryType);
    return id;
}

} // namespace

uint64_t TTavixDB::ApplyScheduledTransaction(uint64_t id) {
    const TBaseEntry* stored = FindEntry(id, kTableGeneral);
    if (!stored || stored->header.typeCode != kTypeScheduledTransaction) return 0;
    // Refused before anything changes, so that a refusal leaves neither a moved schedule nor an entry.
    if (!MayWrite(*stored)) return 0;

    TScheduledTransaction schedule = static_cast<const TScheduledTransaction&>(*stored);
    // A schedule read-only or hidden through its references is closed to him as its own flags are.
    if (IsEntryReadOnly(schedule) || IsEntryHidden(schedule)) return 0;
    schedule.GetStrings(*this);
    auto entry = std::make_unique<TTransaction>();
    TTransaction::CopyDataTo(schedule, *entry, false);
    entry->date = ADate::Today();
    entry->isOccurrence = 0;
    entry->scheduleId = 0;
    DropMissingAccounts(*this, *entry);
    if (entry->sourceAccount == 0 && entry->targetAccount == 0) return 0;
    // His own schedule does not open an account that is closed to him.
    if (!MayEnterInAccounts(*entry)) return 0;
    return ApplySchedule(*this, schedule, std::move(entry), kTypeTransaction);
}

uint64_t TTavixDB::ApplyScheduledEvent(uint64_t id) {
    const TBaseEntry* stored = FindEntry(id, kTableGeneral);
    if (!stored || stored->header.typeCode != kTypeScheduledEvent) return 0;
    if (!MayWrite(*stored)) return 0;

    TScheduledEvent schedule = static_cast<const TScheduledEvent&>(*stored);
    if (IsEntryReadOnly(schedule) || IsEntryHidden(schedule)) return 0;
    schedule.GetStrings(*this);
    auto entry = std::make_unique<TEvent>();
    TEvent::CopyDataTo(schedule, *entry);
    entry->date = ADate::Today();
    entry->occurrence = 0;
    entry->scheduleId = 0;
    return ApplySchedule(*this, schedule, std::move(entry), kTypeEvent);
}

} // namespace tavix
