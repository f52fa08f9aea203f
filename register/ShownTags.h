#pragma once

// The tags and the owner a list row shows the logged-in user. The rows of the register, events,
// budgets and loans leave out, by name and icon, every tag hidden from him, and write a tag's name
// in the cell only when it is the one tag he may see; an owner hidden from him goes unnamed.
// Qt-free.

#include <cstdint>
#include <vector>

namespace tavix {
class TTavixDB;
class TUser;
} // namespace tavix

namespace listrules {

// The entry's tags in its order, less those hidden from the logged-in user (by their own mark or
// an ancestor's).
[[nodiscard]] std::vector<std::uint64_t> ShownTags(const std::vector<std::uint64_t>& tags,
                                                   const tavix::TTavixDB& db);

// The user a row names as an entry's owner: none for the administrator (owner 0, or a user no longer
// stored, whom the rows call the administrator), and none, unnamed, for a user whose entry is
// hidden from the logged-in user.
struct TShownOwner {
    const tavix::TUser* user = nullptr;
    bool unnamed = false;
};
[[nodiscard]] TShownOwner ShownOwner(std::uint64_t owner, const tavix::TTavixDB& db);

} // namespace listrules
