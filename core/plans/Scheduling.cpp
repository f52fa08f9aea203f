// The walk of a recurrence rule from its start date up to a limit, on the data base object.
#include "RecurrenceWalk.h"
#include "TavixDB.h"

namespace tavix {

ADate TTavixDB::ListOccurrences(TRecurrence* recurrence, ADate limit, std::vector<ADate>* due,
                                std::vector<ADate>* future, uint8_t firstOnly) {
    if (!recurrence) return ADate{0};
    const ADate today = ADate::Today();
    // The start moves while due days are taken; the every-N-days grid keeps the start it began with.
    const TRecurrence rule = *recurrence;
    const int64_t last = LastWalkDay(rule, limit);
    for (std::optional<ADate> day = NextRuleDay(rule, rule.startDate.count, last); day;
         day = NextRuleDay(rule, static_cast<int64_t>(day->count) + 1, last)) {
        if (firstOnly) return *day;
        SortOccurrence(*recurrence, *day, today, due, future);
    }
    return ADate{0};
}

void TTavixDB::AddOccurrence(TRecurrence* recurrence, ADate day, std::vector<ADate>* due,
                             std::vector<ADate>* future) {
    if (recurrence) SortOccurrence(*recurrence, day, ADate::Today(), due, future);
}

} // namespace tavix
