#pragma once
// What an occurrence of a schedule is once entered as a real entry: the id it is entered under, how
// an entry already holding that id is told apart from it, and the accounts it may name.
#include <cstdint>

#include "ADate.h"
#include "CoreDB.h"
#include "Event.h"
#include "Transaction.h"

namespace tavix {

// day x 86400 + (schedule id mod 86400) + kind: the same schedule and day give the same id in every
// copy of the data base, so copies that both entered an occurrence merge into one entry. 0 when the
// sum wraps to 0 (a day long before 1970), which no entry may carry.
uint64_t OccurrenceEntryId(ADate day, uint64_t scheduleId, uint8_t kind);

// Whether a stored entry under an occurrence's id is that occurrence, entered before (possibly
// early, by "Apply now", or changed since by the user), rather than another schedule's occurrence
// whose id happens to be the same. Date, amounts, status and marks are what the user changes on an
// entered occurrence, so only the accounts, loan, references and description decide.
bool IsSameOccurrence(const TTransaction& stored, const TTransaction& occurrence);
// For events the task flag, the references and the title decide.
bool IsSameOccurrence(const TEvent& stored, const TEvent& occurrence);

// Clears an account reference that names no stored account; the occurrence keeps the other side.
void DropMissingAccounts(const TCoreDB& db, TTransaction& transaction);

} // namespace tavix
