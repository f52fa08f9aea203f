#pragma once
// Changing a stored entry as an editor does: a copy of it with its texts, changed, stored again.

#include <cstdint>
#include <memory>

namespace tavix::testing {

// Stores the entry `id` of `table` again as `change` leaves a copy of it and its texts; false
// when there is no such entry of that kind or the store refuses the change.
template <typename Kind, typename DataBase, typename Change>
[[nodiscard]] bool StoreChanged(DataBase& db, std::uint64_t id, int table, Change&& change) {
    const auto* stored = dynamic_cast<const Kind*>(db.FindEntry(id, table));
    if (stored == nullptr) return false;
    auto copy = std::make_unique<Kind>(*stored);
    copy->GetStrings(db);
    change(*copy);
    return db.StoreEntry(copy);
}

} // namespace tavix::testing
