#pragma once
// Whether storing an edited copy would change its stored entry at all. An editor's OK on a copy
// the user left alone must store nothing: a store makes an undo step and a new change time, and a
// merge with the other computer would then take the unchanged copy for the later change.
#include "CoreDB.h"

namespace tavix {

// True when the stored entry of the copy's id has the copy's body, texts, tags and child lists,
// and the access the store would keep of the copy for the current user. False when there is no
// stored entry of the copy's kind under its id.
[[nodiscard]] bool SameAsStored(TCoreDB& db, const TBaseEntry& edited);

} // namespace tavix
