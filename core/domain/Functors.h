#pragma once
// Keys and values of the exchange-rate cache: a currency pair in one fixed order and its dated rates.
#include <cstdint>
#include <map>
#include <vector>

#include "ADate.h"

namespace tavix {

// A currency pair with first <= second, so both directions of a pair share one key.
struct TExRateHeader {
    uint64_t first = 0;
    uint64_t second = 0;
};

struct ExRateCompare {
    bool operator()(const TExRateHeader& a, const TExRateHeader& b) const {
        if (a.first != b.first) return a.first < b.first;
        return a.second < b.second;
    }
};

// Builds the key of the pair (a, b); true when the ids had to be swapped for it.
inline bool OrderIdPair(TExRateHeader& key, uint64_t a, uint64_t b) {
    if (b < a) {
        key = {b, a};
        return true;
    }
    key = {a, b};
    return false;
}

// One dated rate of a pair: units of the pair's second currency per unit of its first.
struct TExRateValue {
    uint64_t entryId = 0;
    ADate date;
    double rate = 1.0;

    friend bool operator<(const TExRateValue& a, const TExRateValue& b) {
        if (a.date != b.date) return a.date < b.date;
        return a.entryId < b.entryId;
    }
};

// Ascending by date, then entry id: the last element is the pair's current rate.
using TExRateHistory = std::vector<TExRateValue>;

// Every pair's rates as a data base holds them.
using TExRateCache = std::map<TExRateHeader, TExRateHistory, ExRateCompare>;

} // namespace tavix
