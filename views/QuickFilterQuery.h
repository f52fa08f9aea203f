#pragma once

// The budget and loan lists read their quick-filter bar the same way: its references, and its
// completed/not completed choice in place of the tool bar's.

#include "QtStrings.h"
#include "Transactionstreeutils.h"
#include "UnitFrameFilters.h"

#include <string>

// Narrows the query (a budget or a loan query) by the bar; returns the bar's search text in
// capitals, as the rows compare it.
template <class Query> std::u16string NarrowByQuickFilters(const TFrameFilters& filters, Query& query) {
    filters.GetReferences(query);
    query.statusFilterOn = filters.IsFilterOn(TFrameFilters::kLoanStatus);
    query.completedWanted = filters.IsLoanCompleted();
    return VTUtils::UpperCase(ToU16(filters.GetSearchText()));
}
