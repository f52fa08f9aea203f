#include "DuplicateRule.h"

#include <algorithm>
#include <cmath>
#include <tuple>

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

namespace {

auto KeyOf(const tavix::TTransaction& t) {
    return std::make_tuple(t.date.count, t.sourceAccount, t.targetAccount);
}

} // namespace

TDuplicateIndex::TDuplicateIndex(const std::vector<tavix::TTransaction>& comparison) {
    stored_.reserve(comparison.size());
    for (const tavix::TTransaction& t : comparison)
        stored_.push_back(&t);
    std::stable_sort(
        stored_.begin(), stored_.end(),
        [](const tavix::TTransaction* a, const tavix::TTransaction* b) { return KeyOf(*a) < KeyOf(*b); });
}

bool TDuplicateIndex::IsDuplicate(const tavix::TTransaction& candidate) const {
    const auto key = KeyOf(candidate);
    auto at = std::lower_bound(stored_.begin(), stored_.end(), key,
                               [](const tavix::TTransaction* t, const auto& k) { return KeyOf(*t) < k; });
    for (; at != stored_.end() && KeyOf(**at) == key; ++at)
        if (MatchesStored(candidate, **at)) return true;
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
    const TDuplicateIndex index(comparison);
    for (TImportCandidate& candidate : candidates) {
        candidate.duplicate = index.IsDuplicate(candidate.transaction);
        candidate.selected = !candidate.Guessed() && !candidate.duplicate;
    }
}

} // namespace ExportUtils
