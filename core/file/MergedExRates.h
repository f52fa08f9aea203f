#pragma once
// Keeps one rate of a currency pair for a day through a merge: the one set last.
#include <cstdint>
#include <tuple>
#include <vector>

#include "Currency.h"
#include "MergedLastSet.h"

namespace tavix {

// The pair and day a rate is set for, both directions of a pair under one key.
std::tuple<uint64_t, uint64_t, int32_t> RateDayOf(const TExRate& rate);

class TExRatesOfMerge : public TLastSetOfMerge<TExRate, RateDayOf> {
public:
    // After the merge, among the rates: of two or more of one pair and day, one of which came in,
    // all but the last one set. A rate closed to a user (hidden or read-only) stands against his:
    // he could not have set his where it was known, and set on a copy that did not hold it yet,
    // his would take the place of the one in force for everyone else.
    std::vector<TDrop> RatesToDrop(const std::vector<TBaseEntry*>& rates, bool import) const {
        return ToDrop(rates, import, [](const TBaseEntry& closed, const TBaseEntry& his) {
            return his.header.owner != 0 && closed.header.owner != his.header.owner &&
                   (closed.header.hidden != 0 || closed.header.readOnly != 0);
        });
    }
};

} // namespace tavix
