#pragma once

// The row order of a header click over keys read once per row: what CompareRows reads of a row
// and of its cell in the sort column, side by side in one array, texts as their rank in the user's
// collation. A long list then sorts without reaching into its rows or collating a text per
// comparison.

#include "VirtualNodes.h"

#include <cstdint>
#include <vector>

namespace VTUtils {

struct TRowSortKey {
    double Value = 0;
    std::uint64_t Key = 0;
    // The cell of the sort column, for its icons; null when the row has none.
    const VTColumn* Cell = nullptr;
    // The child's index among its parent's children before the sort.
    std::uint32_t Index = 0;
    // Texts of equal rank collate as equal.
    std::uint32_t TextRank = 0;
    std::int32_t Number = 0;
    std::int32_t Order = 0;
    std::int32_t GroupType = 0;
    std::int8_t CellKind = 0;
    bool Section = false;
    bool ValueRow = false;
    bool TextEmpty = true;
};

// The keys of the parent's children for the column, in the children's order.
void MakeRowSortKeys(const TVTNode& parent, int column, std::vector<TRowSortKey>& keys);
// Compares two keys made together exactly as CompareRows compares their rows.
int CompareRowSortKeys(const TRowSortKey& left, const TRowSortKey& right, bool ascending,
                       bool datesAscending);

} // namespace VTUtils
