#pragma once
// Whether the data base already holds a candidate of a statement import: the same day, accounts
// and amounts, and every reference and text the candidate carries.
#include <vector>

#include "Transaction.h"

namespace ExportUtils {

// Amounts closer than this (or exactly this far apart) are the same amount.
inline constexpr double kDuplicateAmountTolerance = 0.0001;

// A reference or text the candidate leaves empty matches anything; texts compare exactly.
bool MatchesStored(const tavix::TTransaction& candidate, const tavix::TTransaction& stored);

// True when any transaction of the comparison list matches.
bool IsDuplicate(const tavix::TTransaction& candidate, const std::vector<tavix::TTransaction>& comparison);

} // namespace ExportUtils
