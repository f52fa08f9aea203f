#pragma once
// Adding the checked candidates of a confirmed import: the paths they name are created first, then
// the transactions, a QIF split transaction as one split of its checked parts; all of it one undo
// step of its own, opened at the first change, so a confirmed import that adds nothing leaves no
// step and a cancelled one never opens any.
#include <cstddef>
#include <vector>

#include "CategoryPaths.h"
#include "StatementConversion.h"
#include "TavixDB.h"

namespace ExportUtils {

struct TCommitResult {
    std::size_t candidates = 0; // every candidate, checked or not
    std::size_t added = 0;      // transactions the data base took, each part of a split one
    // Checked candidates not filed because the user may not file them: a path through a category
    // hidden from him or read-only for him, or an account he may not enter into.
    std::size_t refused = 0;
    // Those candidates by their index in the list, in list order, so that the user learns which.
    std::vector<std::size_t> refusedRows;
};

// The paths of `alwaysCreate` (a QIF file's category list) are created with the rest.
TCommitResult CommitCandidates(tavix::TTavixDB& db, TPendingPaths& paths,
                               std::vector<TImportCandidate>& candidates,
                               const std::vector<std::pair<uint64_t, std::u16string>>& alwaysCreate = {});

} // namespace ExportUtils
