#pragma once
// The days on which a recurrence rule falls, found by stepping straight to the next candidate day
// rather than testing every day, and the sorting of a found day into due and future.
#include <cstdint>
#include <optional>
#include <vector>

#include "ADate.h"
#include "Recurrence.h"

namespace tavix {

// The last day a walk up to `limit` may visit: the limit, or the end date when it applies and is earlier.
int64_t LastWalkDay(const TRecurrence& rule, ADate limit);

// The first day from `from` to `last`, both included, on which the rule falls. The every-N-days
// grid runs from the rule's start date; days before it never match. Weekly and monthly rules match
// only within the calendar's years 1 to 9999. Any other kind matches nothing.
std::optional<ADate> NextRuleDay(const TRecurrence& rule, int64_t from, int64_t last);

// Where the start date goes once `day` has been taken: N days on for an every-N-days rule (so the
// start stays on its grid), else the next day.
ADate StartAfterOccurrence(const TRecurrence& rule, ADate day);

// A day not after today is due: listed unless the rule is virtual, and the start moves past it
// either way. A later day is listed as future and the start stays.
void SortOccurrence(TRecurrence& rule, ADate day, ADate today, std::vector<ADate>* due,
                    std::vector<ADate>* future);

} // namespace tavix
