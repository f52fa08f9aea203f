// The kinds of entry that refer to a category, payee, family member and project and carry tags,
// with the table each is stored in: what must be re-pointed when one of those goes or is joined.
#pragma once

#include <cstdint>
#include <utility>

#include "Entry.h"

namespace tavix {

inline constexpr std::pair<int32_t, int> kReferringKinds[] = {
    {kTypeTransaction, kTableTransactions},
    {kTypeScheduledTransaction, kTableGeneral},
    {kTypeLoan, kTableGeneral},
    {kTypeBudget, kTableGeneral},
    {kTypeEvent, kTableEvents},
    {kTypeScheduledEvent, kTableGeneral},
};

} // namespace tavix
