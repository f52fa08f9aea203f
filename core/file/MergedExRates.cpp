/*
 * Orders the two currency ids so that both directions give one key per day.
 */
#include "MergedExRates.h"

#include "Functors.h"

namespace tavix {

std::tuple<uint64_t, uint64_t, int32_t> RateDayOf(const TExRate& rate) {
    TExRateHeader pair;
    (void)OrderIdPair(pair, rate.firstCurrencyId, rate.secondCurrencyId);
    return {pair.first, pair.second, rate.date.count};
}

} // namespace tavix
