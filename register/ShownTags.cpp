/*
 * Filters an entry's tags and resolves its owner by what the data base lets the logged-in user
 * see; neither function changes anything.
 */
#include "ShownTags.h"

#include "TavixDB.h"
#include "User.h"

#include <algorithm>
#include <iterator>

namespace listrules {

std::vector<std::uint64_t> ShownTags(const std::vector<std::uint64_t>& tags, const tavix::TTavixDB& db) {
    std::vector<std::uint64_t> shown;
    shown.reserve(tags.size());
    std::copy_if(tags.begin(), tags.end(), std::back_inserter(shown),
                 [&db](std::uint64_t tag) { return !db.IsCategoryHidden(tag); });
    return shown;
}

TShownOwner ShownOwner(std::uint64_t owner, const tavix::TTavixDB& db) {
    const tavix::TBaseEntry* entry = owner != 0 ? db.FindEntry(owner, tavix::kTableGeneral) : nullptr;
    // The type code is checked before the cast below, as an id may lead to an entry of another
    // type.
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeUser) return {};
    if (db.IsHiddenForCurrentUser(entry->header)) return {nullptr, true};
    return {static_cast<const tavix::TUser*>(entry), false};
}

} // namespace listrules
