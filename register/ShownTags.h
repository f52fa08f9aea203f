#pragma once

// The tags a list row shows the logged-in user. The rows of the register, events, budgets and
// loans leave out, by name and icon, every tag hidden from him, and write a tag's name in the cell
// only when it is the one tag he may see. Qt-free.

#include <cstdint>
#include <vector>

namespace tavix {
class TTavixDB;
}

namespace listrules {

// The entry's tags in its order, less those hidden from the logged-in user (by their own mark or
// an ancestor's).
[[nodiscard]] std::vector<std::uint64_t> ShownTags(const std::vector<std::uint64_t>& tags,
                                                   const tavix::TTavixDB& db);

} // namespace listrules
