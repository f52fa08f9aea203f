#include "DuplicateRule.h"

#include <algorithm>
#include <cmath>

namespace ExportUtils {

namespace {

bool SameAmount(double a, double b) {
    // A tolerance compared in decimal terms: 0.0001 apart must still match although the binary
    // difference of the two doubles lies a hair above it.
    return std::fabs(a - b) <= kDuplicateAmountTolerance * (1 + 1e-9);
}

bool SameReference(uint64_t candidate, uint64_t stored) {
    return candidate == 0 || candidate == stored;
}
bool SameText(const std::u16string& candidate, const std::u16string& stored) {
    return candidate.empty() || candidate == stored;
}

} // namespace

bool MatchesStored(const tavix::TTransaction& c, const tavix::TTransaction& e) {
    if (c.date != e.date || c.sourceAccount != e.sourceAccount || c.targetAccount != e.targetAccount)
        return false;
    if (c.sourceAccount != 0 && !SameAmount(c.amountOut, e.amountOut)) return false;
    if (c.targetAccount != 0 && !SameAmount(c.amountIn, e.amountIn)) return false;
    if (!SameReference(c.category, e.category) || !SameReference(c.familyMember, e.familyMember) ||
        !SameReference(c.payee, e.payee) || !SameReference(c.project, e.project))
        return false;
    return SameText(c.description, e.description) && SameText(c.comment, e.comment) &&
           SameText(c.customText1, e.customText1) && SameText(c.customText2, e.customText2);
}

bool IsDuplicate(const tavix::TTransaction& candidate, const std::vector<tavix::TTransaction>& comparison) {
    for (const tavix::TTransaction& stored : comparison)
        if (MatchesStored(candidate, stored)) return true;
    return false;
}

void CollectComparisonList(tavix::TTavixDB& db, uint64_t displayCurrency,
                           const std::vector<TImportCandidate>& candidates,
                           std::vector<tavix::TTransaction>& comparison) {
    tavix::TTransactionQuery query;
    query.firstDay = query.lastDay = tavix::ADate::Today();
    if (!candidates.empty()) {
        const auto [first, last] = std::minmax_element(
            candidates.begin(), candidates.end(), [](const TImportCandidate& a, const TImportCandidate& b) {
                return a.transaction.date < b.transaction.date;
            });
        query.firstDay = first->transaction.date;
        query.lastDay = last->transaction.date;
    }
    db.QueryTransactions(comparison, displayCurrency, query);
}

void MarkDuplicates(std::vector<TImportCandidate>& candidates,
                    const std::vector<tavix::TTransaction>& comparison) {
    for (TImportCandidate& candidate : candidates)
        candidate.selected = !candidate.Guessed() && !IsDuplicate(candidate.transaction, comparison);
}

} // namespace ExportUtils
