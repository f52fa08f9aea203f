#pragma once
// Whether the data base already holds a candidate of a statement import: the same day, accounts
// and amounts, and every reference and text the candidate carries.
#include <vector>

#include "StatementConversion.h"
#include "TavixDB.h"
#include "Transaction.h"

namespace ExportUtils {

// Amounts closer than this (or exactly this far apart) are the same amount.
inline constexpr double kDuplicateAmountTolerance = 0.0001;

// A reference or text the candidate leaves empty matches anything; texts compare exactly.
bool MatchesStored(const tavix::TTransaction& candidate, const tavix::TTransaction& stored);

// True when any transaction of the comparison list matches.
bool IsDuplicate(const tavix::TTransaction& candidate, const std::vector<tavix::TTransaction>& comparison);

// The comparison list ordered by day and accounts, so that each candidate is compared only with
// the stored transactions of its day and accounts: a statement of n lines against m stored
// transactions costs (n + m) log m, not n times m.
class TDuplicateIndex {
public:
    explicit TDuplicateIndex(const std::vector<tavix::TTransaction>& comparison);
    bool IsDuplicate(const tavix::TTransaction& candidate) const;

private:
    std::vector<const tavix::TTransaction*> stored_; // borrowed from the comparison list
};

// The stored transactions of the candidates' date span (today when there are none), fetched with
// one query of every account with their texts, in the display currency.
void CollectComparisonList(tavix::TTavixDB& db, uint64_t displayCurrency,
                           const std::vector<TImportCandidate>& candidates,
                           std::vector<tavix::TTransaction>& comparison);

// Checks the candidates the data base does not hold yet and unchecks the others; a candidate
// whose date or amount could not be read stays unchecked either way. A candidate that names a path still to
// be created cannot match, as nothing stored refers to it.
void MarkDuplicates(std::vector<TImportCandidate>& candidates,
                    const std::vector<tavix::TTransaction>& comparison);

} // namespace ExportUtils
