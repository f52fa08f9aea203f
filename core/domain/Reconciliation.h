#pragma once
// Reconciling an account with a bank statement: the balance of what the bank has seen, and the
// marking of those transactions as reconciled. For a user other than the administrator the
// figures hold what his register shows of the account, and only what he may change is marked.
#include <cstdint>

#include "TavixDB.h"

namespace tavix {

// What the transaction moves into (positive) or out of (negative) the account, in its currency.
double AccountMovement(const TTransaction& transaction, uint64_t accountId);

// Whether the user may reconcile the account: it is his to see and change, itself and its group.
bool MayReconcileAccount(const TTavixDB& db, uint64_t accountId);

// The account's initial balance with every cleared or reconciled transaction the user may see
// dated up to the day: the figure a statement of that day should show.
double ClearedBalance(const TTavixDB& db, uint64_t accountId, ADate upTo);

// The cleared transactions of the account the user may see dated up to the day, which a
// reconciliation would mark.
int CountToReconcile(const TTavixDB& db, uint64_t accountId, ADate upTo);

// Statement and cleared balance agree when they differ by less than half a unit of the last
// decimal of the account's currency (sums of many amounts carry rounding).
bool StatementAgrees(const TTavixDB& db, uint64_t accountId, double difference);

struct TReconcileResult {
    int marked = 0;    // transactions marked reconciled
    int leftAlone = 0; // counted ones the user may see but not change, left cleared
};

// Marks the account's cleared transactions dated up to the day reconciled, as one undo step of its
// own. A split part takes its whole split along, since the parts share the split's status; a split
// the user may not change as a whole stays. Entries the user may not change stay as they are.
[[nodiscard]] TReconcileResult ReconcileAccount(TTavixDB& db, uint64_t accountId, ADate upTo);

} // namespace tavix
