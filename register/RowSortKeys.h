#pragma once

// The row order of a header click over keys read once per row: what CompareRows reads of a row
// and of its cell in the sort column, side by side in one array, texts as their rank in the user's
// collation. A long list then sorts without reaching into its rows or collating a text per
// comparison.

#include "SortBuffers.h"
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
    bool Section : 1 = false;
    bool ValueRow : 1 = false;
    bool TextEmpty : 1 = true;
    bool IconsEmpty : 1 = true;
};

// One per row: a long list's keys take huge pages.
using TRowSortKeys = vtsort::TSortBuffer<TRowSortKey>;
// The children's present indices in their new order.
using TRowOrder = vtsort::TSortBuffer<std::uint32_t>;

// The keys of the parent's children for the column, in the children's order.
void MakeRowSortKeys(const TVTNode& parent, int column, TRowSortKeys& keys);
// Compares two keys made together exactly as CompareRows compares their rows.
int CompareRowSortKeys(const TRowSortKey& left, const TRowSortKey& right, bool ascending,
                       bool datesAscending);

// The order of the parent's children by the column that a stable merge sort over
// CompareRowSortKeys gives, as the children's present indices in their new order. A list whose
// rows the compare ranks consistently (the register's rows) sorts by a radix sort over keys packed
// from its keys; any other list, and one found in order but for a few runs, by the merge sort
// itself. False, with `order` unspecified, when the children are in order already.
[[nodiscard]] bool SortRowOrder(const TVTNode& parent, int column, bool ascending, bool datesAscending,
                                TRowOrder& order);

// Sorts the parent's children as SortRowOrder orders them and puts them in that order; true when
// it changed. A long list keeps the keys of the last few columns it sorted by in the tree, packed
// by the slots the tree numbers its children by (see TVTNodeTree::SlotChildren), for as long as no
// row is written (see NoteRowWrite), its children stay where the tree last put them and the
// collation stays: a sort by a kept column then reads a few words a row, not each row's cell, and
// writes the order through the slots, not into each row's node.
bool SortChildrenByKeptKeys(TVTNodeTree& tree, TVTNode* parent, int column, bool ascending,
                            bool datesAscending);

} // namespace VTUtils
