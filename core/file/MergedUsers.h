#pragma once
// Keeps once a user whom both copies added under one name. The log-in offers users by name, so the
// administrator who set up one person on the laptop and again on the desktop found two of her after
// a merge, and whichever she picked hid from her what she had made private on the other computer.
// The user of the lower id stays; what the other owned, and his tree orders, become the kept
// user's, and the other goes with a deletion marker whose owner names the kept user: a copy that
// meets the marker later hands that user's work to the kept one as well, not to the administrator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TavixDB.h"

namespace tavix {

// After a merge took the other copy's records in. `usersBefore`: the users this copy held before
// it, ascending; only a pair of which one was here and the other came in is joined. `every`: every
// stored entry, hidden ones included. Returns how many users went.
size_t JoinUsersAddedUnderOneName(TTavixDB& db, const std::vector<uint64_t>& usersBefore,
                                  const std::vector<TBaseEntry*>& every);

// The user who took over a user removed by such a join; 0 for one removed otherwise, or present.
uint64_t HeirOfRemovedUser(const TCoreDB& db, uint64_t userId);

} // namespace tavix
