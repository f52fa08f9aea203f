#pragma once
// The rows of a category tree, built without a window: which entries a kind shows, the search
// filter that keeps the ancestors of a match, the order among siblings and the per-user numbering.

#include "TavixDB.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One row of the tree: an entry, or the "none" row that a picker puts first.
struct CatNodeInfo {
    std::uint64_t id = 0;
    std::uint64_t parentId = 0;
    bool IsEntry = false;
    bool Matches = false;
    bool expanded = false;
    bool Stripe = false;
    std::uint32_t Position = 0;
    std::int32_t icon = 0;
    std::u16string name;
    std::u16string comment;
};

struct CatRow {
    CatNodeInfo info;
    std::vector<CatRow> children;
};

// The top-level parents a tree of the kind shows: the three of the transaction categories together.
std::vector<std::uint64_t> TopLevelParentsOf(std::uint64_t kind);

// The rows of a kind: the none row first in pick mode, then the entries below their parents; with
// a search text only the rows that match it (name or comment, ignoring case) and those above a
// match stay. Siblings are ordered by position; nothing is numbered yet.
std::vector<CatRow> BuildCategoryRows(tavix::TTavixDB& db, std::uint64_t kind, bool pickMode,
                                      std::u16string_view searchText, const std::u16string& noneCaption);

// Orders siblings at every level: the none row first, then by position (stable), or by name in
// UTF-16 code units with byName.
void SortCategoryRows(std::vector<CatRow>& rows, bool byName);

// Numbers the rows 1, 2, 3 ... children before their parent, alternating the stripe among
// siblings; `store` is called for every entry row whose position changed.
void RenumberCategoryRows(std::vector<CatRow>& rows, std::uint32_t& counter, bool stripe,
                          const std::function<void(const CatNodeInfo&)>& store);

// Alternates the stripes as the numbering does, leaving every position as it is stored.
void StripeCategoryRows(std::vector<CatRow>& rows, bool stripe);

// Incremental search: equal ignoring case over the shorter of the two lengths.
bool IncrementalSearchMatches(std::u16string_view name, std::u16string_view typed);

// Upper case for the search filter, beyond ASCII too.
std::u16string UpperCased(std::u16string_view text);
