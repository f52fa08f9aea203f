#pragma once
// Keeps once a user whom both copies added under one name. The log-in offers users by name, so the
// administrator who set up one person on the laptop and again on the desktop found two of her after
// a merge, and whichever she picked hid from her what she had made private on the other computer.
// The user of the lower id stays; what the other owned, and his tree orders, become the kept
// user's, and the other goes with a deletion marker whose owner names the kept user: a copy that
// meets the marker later hands that user's work to the kept one as well, not to the administrator.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "TavixDB.h"

namespace tavix {

// After a merge took the other copy's records in. `usersBefore`: the users this copy held before
// it, ascending; only a pair of which one was here and the other came in is joined. `every`: every
// stored entry, hidden ones included. Returns how many users went.
size_t JoinUsersAddedUnderOneName(TTavixDB& db, const std::vector<uint64_t>& usersBefore,
                                  const std::vector<TBaseEntry*>& every);

// A user removed on one copy while he worked on the other: what he added or made his there goes
// to the administrator, as his removal hands over what he owned, so no entry is left with an owner
// nobody can log in as; or to the user he was joined into, when both copies had added him. His
// places in the trees go to that user, or with him where nobody took over from him.
void HandOverEntriesOfRemovedUsers(TCoreDB& store, const std::vector<TBaseEntry*>& every);

// The user who took over a user removed by such a join; 0 for one removed otherwise, or present.
uint64_t HeirOfRemovedUser(const TCoreDB& db, uint64_t userId);

// A user the administrator removed on one copy stays removed: a change made of him on the other
// copy later (a password he set himself there) brought him back, able to log in again, while what
// he owned had gone to the administrator.
class TRemovedUsersOfMerge {
public:
    // While the other copy's records are checked, before any is taken in.
    void NoteIncoming(const THeader& header, const TCoreDB& store);
    // After the records are taken in: removes again each user that a change brought back, with a
    // marker that names the user who took over from him, as the removal's did.
    void KeepRemoved(TTavixDB& db) const;

private:
    std::vector<std::pair<uint64_t, uint64_t>> removed_; // the user, and who took over (0: nobody)
};

} // namespace tavix
