// Entering the due occurrences of scheduled transactions and events as real entries, and listing
// the later ones as unsaved previews. Entering is the program's own bookkeeping: what falls due as
// days pass records no undo step and leaves the user's undo and redo history as it was; what falls
// due because the user's current step added or changed a schedule belongs to that step.
#include <optional>
#include <unordered_set>

#include "OccurrenceEntries.h"
#include "TavixDB.h"

namespace tavix {
namespace {

// The schedule moves past its due dates through the store, keeping its owner and flags; its stamp
// rises by their number, so two copies that entered the same dates agree on it.
template <typename Schedule>
void MoveSchedulePastDueDates(TCoreDB& db, const Schedule& walked, size_t dueCount) {
    const TBaseEntry* stored = db.FindEntry(walked.header.id, walked.GetTable());
    if (!stored || stored->header.typeCode != walked.header.typeCode) return;
    // The walked copy carries its texts and tags, so storing it keeps them.
    auto moved = std::make_unique<Schedule>(walked);
    moved->header.stamp = stored->header.stamp + dueCount;
    (void)db.StoreEntryKeepingAccess(moved); // found just above, and no rights apply
}

template <typename Entry>
void EnterDueDates(TCoreDB& db, const Entry& pattern, const std::vector<ADate>& due, uint64_t scheduleId,
                   uint8_t kind) {
    for (ADate day : due) {
        auto entry = std::make_unique<Entry>(pattern);
        entry->date = day;
        // An occurrence whose id is taken was entered before, perhaps changed since by the user;
        // nothing stored tells such an entry from another, so it is never entered a second time.
        // Schedules get ids apart modulo a day, so another schedule's occurrence never holds it.
        const uint64_t id = OccurrenceEntryId(day, scheduleId, kind);
        if (id == 0 || db.HasEntry(id, entry->GetTable())) continue;
        (void)db.AddEntryAsCopyOf(entry, id, scheduleId,
                                  kTableGeneral); // the id was checked free and the schedule is stored
    }
}

// A preview's second choice of id when the id its date will be entered under is taken: the schedule
// and the day mixed into the upper half of the range, the same in every query.
uint64_t PreviewIdBeside(uint64_t scheduleId, ADate day) {
    uint64_t mixed = scheduleId * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(day.count);
    mixed ^= mixed >> 31;
    mixed *= 0xBF58476D1CE4E5B9ULL;
    mixed ^= mixed >> 29;
    return mixed | (1ULL << 63);
}

// The later dates are listed as unsaved copies marked as occurrences of their schedule. Each takes
// the id its date will be entered under, so that a list refilled by the next query finds the same
// row (and keeps it selected); two rows of one id would show as one, so an id that a stored entry
// or another copy of this walk holds is replaced, by another id that stays the same from query to
// query, and only when that is taken too by a fresh one.
template <typename Entry>
void AppendPreviews(const TCoreDB& db, std::vector<Entry>& occurrences, std::unordered_set<uint64_t>& given,
                    const Entry& pattern, const std::vector<ADate>& future, uint64_t scheduleId, uint8_t kind,
                    uint8_t Entry::*occurrenceMark) {
    for (ADate day : future) {
        Entry& preview = occurrences.emplace_back(pattern);
        const auto available = [&](uint64_t id) {
            return id != 0 && !db.HasEntry(id, preview.GetTable()) && !given.contains(id);
        };
        uint64_t id = OccurrenceEntryId(day, scheduleId, kind);
        if (!available(id)) id = PreviewIdBeside(scheduleId, day);
        if (!available(id)) id = NewEntryId();
        given.insert(id);
        preview.header.id = id;
        preview.header.stamp = preview.header.id;
        preview.date = day;
        preview.*occurrenceMark = 1;
        preview.scheduleId = scheduleId;
    }
}

// How a schedule's dates become entries: the entry each date is entered as, or none at all.
enum class PatternUse {
    Enter,   // due dates entered, later ones previewed
    Nothing, // no account left: the schedule moves past its due dates and yields nothing
};

// The walk both kinds share: each schedule's due dates are entered and the schedule moves past
// them; the later dates become previews. makePattern fills the entry a date is entered as and says
// how it may be used.
// due and future are the caller's room for each schedule's days.
template <typename Schedule, typename Entry, typename MakePattern>
void ProcessSchedules(TTavixDB& db, std::vector<Schedule>& schedules, ADate limit,
                      std::vector<Entry>& occurrences, uint8_t Entry::*occurrenceMark,
                      std::vector<ADate>& due, std::vector<ADate>& future, MakePattern makePattern) {
    std::unordered_set<uint64_t> given;
    for (const Entry& listed : occurrences)
        given.insert(listed.header.id);
    for (Schedule& schedule : schedules) {
        const uint64_t scheduleId = schedule.header.id;
        const uint8_t kind = schedule.recurrence.kind;
        due.clear();
        future.clear();
        db.ListOccurrences(&schedule.recurrence, limit, &due, &future, 0);
        // A schedule with no day up to the limit neither moves nor yields anything.
        if (due.empty() && future.empty()) continue;
        schedule.GetStrings(db);

        Entry pattern;
        const PatternUse use = makePattern(schedule, pattern);
        {
            // Dates due because the user's current step added the schedule or set it back belong
            // to that step, and its undo takes them away again.
            std::optional<TCoreDB::UnrecordedChanges> quiet;
            if (!due.empty() && !db.CurrentStepHolds(scheduleId, schedule.GetTable())) quiet.emplace(db);
            if (!due.empty()) MoveSchedulePastDueDates(db, schedule, due.size());
            if (use == PatternUse::Nothing) continue;
            pattern.*occurrenceMark = 0;
            pattern.scheduleId = 0;
            EnterDueDates(db, pattern, due, scheduleId, kind);
        }
        AppendPreviews(db, occurrences, given, pattern, future, scheduleId, kind, occurrenceMark);
    }
}

} // namespace

void TTavixDB::ProcessScheduledTransactions(ADate limit, std::vector<TTransaction>& occurrences) {
    std::vector<TScheduledTransaction> schedules;
    GetScheduledTransactions(schedules, false);
    std::vector<ADate> due, future;
    ProcessSchedules(*this, schedules, limit, occurrences, &TTransaction::isOccurrence, due, future,
                     [this](const TScheduledTransaction& schedule, TTransaction& pattern) {
                         // Each entered entry gets text records of its own: the pattern carries
                         // texts, not text ids.
                         TTransaction::CopyDataTo(schedule, pattern, false);
                         DropMissingAccounts(*this, pattern);
                         // Entered whoever looks, whatever his rights in the accounts: the entry
                         // is the schedule owner's, with its marks. Held back, a payment out of his
                         // account into one closed to him left his balance until someone else
                         // opened the file, and a due date of a schedule he may read showed nowhere.
                         return pattern.sourceAccount == 0 && pattern.targetAccount == 0 ? PatternUse::Nothing
                                                                                         : PatternUse::Enter;
                     });
}

void TTavixDB::ProcessScheduledEvents(ADate limit, std::vector<TEvent>& occurrences) {
    // The copies and day lists are kept for their room: every events query walks the schedules.
    std::vector<TScheduledEvent>& schedules = eventSchedules_;
    GetScheduledEvents(schedules, false);
    ProcessSchedules(*this, schedules, limit, occurrences, &TEvent::occurrence, dueDays_, futureDays_,
                     [](const TScheduledEvent& schedule, TEvent& pattern) {
                         TEvent::CopyDataTo(schedule, pattern);
                         return PatternUse::Enter;
                     });
    schedules.clear();
}

void TTavixDB::RefreshSchedules() {
    const ADate today = ADate::Today();
    std::vector<TTransaction> transactionPreviews;
    ProcessScheduledTransactions(today, transactionPreviews);
    std::vector<TEvent> eventPreviews;
    ProcessScheduledEvents(today, eventPreviews);
}

} // namespace tavix
