#include "MergedExRates.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "Currency.h"
#include "Functors.h"

namespace tavix {

void TExRatesOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry) {
    if (dynamic_cast<const TExRate*>(entry) != nullptr) incoming_.insert(header.id);
}

std::vector<TExRatesOfMerge::TDrop> TExRatesOfMerge::RatesToDrop(const std::vector<TBaseEntry*>& rates,
                                                                 bool import) const {
    std::vector<TDrop> drops;
    if (incoming_.empty()) return drops;
    // The rates of each pair and day, both directions of a pair under one key.
    std::map<std::tuple<uint64_t, uint64_t, int32_t>, std::vector<const TBaseEntry*>> days;
    for (const TBaseEntry* entry : rates) {
        const auto* rate = dynamic_cast<const TExRate*>(entry);
        if (rate == nullptr) continue;
        TExRateHeader pair;
        (void)OrderIdPair(pair, rate->firstCurrencyId, rate->secondCurrencyId);
        days[{pair.first, pair.second, rate->date.count}].push_back(entry);
    }
    for (auto& [day, sameDay] : days) {
        if (sameDay.size() < 2) continue;
        const bool touched = std::any_of(sameDay.begin(), sameDay.end(), [&](const TBaseEntry* e) {
            return incoming_.count(e->header.id) != 0;
        });
        if (!touched) continue;
        // The last one set, by its stamp; the id only parts two of one stamp, the same on every copy.
        const auto later = [](const TBaseEntry* a, const TBaseEntry* b) {
            return std::pair(a->header.stamp, a->header.id) < std::pair(b->header.stamp, b->header.id);
        };
        const TBaseEntry* kept = *std::max_element(sameDay.begin(), sameDay.end(), later);
        if (import) {
            const TBaseEntry* mine = nullptr;
            for (const TBaseEntry* entry : sameDay)
                if (!incoming_.count(entry->header.id) && (mine == nullptr || later(mine, entry)))
                    mine = entry;
            if (mine != nullptr) kept = mine;
        }
        for (const TBaseEntry* entry : sameDay)
            if (entry != kept && (!import || incoming_.count(entry->header.id)))
                drops.push_back({entry->header.id, !import});
    }
    return drops;
}

} // namespace tavix
