#pragma once
// Categories whose parent chain reaches no root: one whose parent is gone (a file from an older
// copy, or cut by another program), or one of a loop of parents. No tree would show them, so the
// user could neither see, use nor move them; they are shown at the top of a tree instead.
#include <cstdint>
#include <unordered_map>

#include "TavixDB.h"

namespace tavix {

// Each stray category the user may see, with the root it is shown under: for one whose parent is
// gone that category itself, for a loop its smallest id. The root is that of the kind of the
// first entry found naming the category or one below it (a transaction, schedule, event, loan,
// budget or tag link), else the transactions' root. Empty for a whole forest, the common case.
// The stored parent stays: the category is shown, not moved.
std::unordered_map<uint64_t, uint64_t> StrayCategoryRoots(TTavixDB& db);

} // namespace tavix
