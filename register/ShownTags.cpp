#include "ShownTags.h"

#include "TavixDB.h"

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

} // namespace listrules
