#pragma once

// What a list selects after its data changed under it: the rows of the entries an Undo or Redo
// touched, or of the entry an editor just stored.

#include "Transactionstreeutils.h"

#include <cstdint>
#include <functional>
#include <vector>

class TVirtualDrawTree;
namespace tavix {
class TCoreDB;
}

// Follows the data base's Undo and Redo from one fill of a list to the next.
class TRevertWatch {
public:
    // The ids of the entries the last Undo or Redo put back, replaced or removed, when one ran
    // since the last look at this data base and no step of the user's was recorded after it; else
    // none.
    std::vector<std::uint64_t> TouchedSinceLastLook(const tavix::TCoreDB& db);

private:
    const tavix::TCoreDB* db_ = nullptr;
    std::uint64_t seen_ = 0;
};

// The entry rows (and with splits, the split rows) whose keys are among the keys, in the order the
// tree shows them, collapsed ones included.
std::vector<TVTNode*> EntryRowsOf(const TVTNodeTree& tree, const std::vector<std::uint64_t>& keys,
                                  bool withSplits = false);

// The first listed occurrence row of each schedule among the keys, in the order the tree shows
// them: a schedule has no row of its own, its occurrences stand for it.
std::vector<TVTNode*> OccurrenceRowsOf(const TVTNodeTree& tree, const std::vector<std::uint64_t>& keys);

// Focuses the first row, adds the others to the selection and gives the list the keyboard; no
// rows leave the selection as it was.
void SelectRows(TVirtualDrawTree& tree, const std::vector<TVTNode*>& rows);

// The schedules whose occurrence rows are picked, the focused row's first. A fill gives those rows
// new keys, so the schedules are what finds them again.
std::vector<std::uint64_t> PickedSchedules(const TVTNodeTree& tree);
// After a fill that lost every picked row: the rows of the schedules picked before it become the
// picked rows again, the first of them focused; the keyboard stays where it was.
void PickSchedulesAgain(TVirtualDrawTree& tree, const std::vector<std::uint64_t>& schedules);

// The first entry row in the order the list shows it, collapsed groups included; null when none.
TVTNode* FirstEntryRow(const TVTNodeTree& tree);
// A list opened with no row picked: its first entry row, groups opened, becomes the focused and
// selected row, so that the first Enter opens it. A picked row, or a list without entries, stays.
void PickFirstEntryRowIfNone(TVirtualDrawTree& tree);

// The row that takes the keys once the selected rows `takes` accepts are gone, as lists do after a
// Delete: the first row shown below them that `takes` accepts, else the nearest one above the last.
// Rows inside a row that goes go with it; rows inside a folded one are not shown. Null when none
// is left.
TVTNode* RowAfterSelection(const TVTNodeTree& tree, const std::function<bool(const TVTNode&)>& takes);
// The same among entry rows (and with splits, split rows): every row of a selected entry goes,
// and a selected occurrence of a schedule stands for the schedule, so its other occurrences go too.
TVTNode* EntryRowAfterSelection(const TVTNodeTree& tree, bool withSplits = false);
// The key of the row that takes the keys once a Delete is done: `after` (EntryRowAfterSelection,
// asked before the delete) when anything went and it was found, else the focused row, should that
// have stayed. 0 when that is no entry row (nor, with splits, a split row).
std::uint64_t KeyAfterDelete(const TVTNodeTree& tree, const TVTNode* after, bool anyDeleted,
                             bool withSplits = false);
