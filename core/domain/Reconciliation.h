#pragma once
// Reconciling an account with a bank statement: the balance of what the bank has seen, and the
// marking of those transactions as reconciled.
#include <cstdint>

#include "TavixDB.h"

namespace tavix {

// What the transaction moves into (positive) or out of (negative) the account, in its currency.
double AccountMovement(const TTransaction& transaction, uint64_t accountId);

// The account's initial balance with every cleared or reconciled transaction dated up to the day:
// the figure a statement of that day should show.
double ClearedBalance(const TTavixDB& db, uint64_t accountId, ADate upTo);

// The cleared transactions of the account dated up to the day, which a reconciliation would mark.
int CountToReconcile(const TTavixDB& db, uint64_t accountId, ADate upTo);

// Marks the account's cleared transactions dated up to the day reconciled, as one undo step of its
// own. A split part takes its whole split along, since the parts share the split's status. Entries
// the user may not change stay as they are. Returns how many transactions were marked.
int ReconcileAccount(TTavixDB& db, uint64_t accountId, ADate upTo);

} // namespace tavix
