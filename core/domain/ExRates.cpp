// The exchange-rate cache, conversion between currencies, and the one place where rates are written.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "TavixDB.h"

namespace tavix {

// Appends without looking at the order, so a history must pass through SortExRateCache before
// anything looks up a rate in it.
void AddToExRateCache(TExRateCache& cache, uint64_t entryId, const TExRate& rate) {
    TExRateHeader key;
    const bool swapped = OrderIdPair(key, rate.firstCurrencyId, rate.secondCurrencyId);
    double value = rate.rate;
    // The value follows the key's order: an entry from 7 to 3 at 4.0 is kept under (3, 7) as 0.25.
    // A rate not above zero becomes 1.0, which avoids a division by zero.
    if (swapped) value = rate.rate > 0 ? 1.0 / rate.rate : 1.0;
    cache[key].push_back(TExRateValue{entryId, rate.date, value});
}

void SortExRateCache(TExRateCache& cache) {
    for (auto& [key, history] : cache)
        std::sort(history.begin(), history.end());
}

// Gives units of `to` per unit of `from` as in force on the day; a pair without any rate counts as
// 1.
long double ExRateOn(const TExRateCache& cache, uint64_t from, uint64_t to, ADate day) {
    if (from == to) return 1.0L;
    TExRateHeader key;
    const bool swapped = OrderIdPair(key, from, to);
    auto it = cache.find(key);
    if (it == cache.end() || it->second.empty()) return 1.0L;
    const TExRateHistory& history = it->second;
    // The entry before the first one dated later is the newest on or before the day. With rates of
    // the 1st and the 10th, the 5th takes that of the 1st; a day before the 1st falls back to the
    // same, earliest rate.
    auto after = std::upper_bound(history.begin(), history.end(), day,
                                  [](ADate d, const TExRateValue& value) { return d < value.date; });
    const long double rate = after == history.begin() ? history.front().rate : std::prev(after)->rate;
    if (!swapped) return rate;
    return rate > 0 ? 1.0L / rate : 1.0L;
}

void TTavixDB::RebuildExRateCache() {
    exRateCache_.clear();
    std::vector<TBaseEntry*> rates;
    ListEntries(kTypeExRate, kTableExRates, rates);
    for (const TBaseEntry* entry : rates)
        AddToExRateCache(exRateCache_, entry->header.id, static_cast<const TExRate&>(*entry));
    SortExRateCache(exRateCache_);
}

// Takes the entry with the highest date without comparing it with today, unlike GetExRateOn, which
// looks up a given day.
long double TTavixDB::GetExRate(uint64_t from, uint64_t to) const {
    if (from == to) return 1.0L;
    TExRateHeader key;
    const bool swapped = OrderIdPair(key, from, to);
    auto it = exRateCache_.find(key);
    if (it == exRateCache_.end() || it->second.empty()) return 1.0L;
    const long double latest = it->second.back().rate;
    if (!swapped) return latest;
    return latest > 0 ? 1.0L / latest : 1.0L;
}

long double TTavixDB::GetExRateOn(uint64_t from, uint64_t to, ADate day) const {
    return ExRateOn(exRateCache_, from, to, day);
}

long double TTavixDB::GetAccountsExRate(uint64_t account1, uint64_t account2) const {
    return GetExRate(GetAccountCurrency(account1), GetAccountCurrency(account2));
}

namespace {

// Entries may name the pair in either order, so both are compared.
bool SamePair(const TExRate& rate, uint64_t from, uint64_t to) {
    return (rate.firstCurrencyId == from && rate.secondCurrencyId == to) ||
           (rate.firstCurrencyId == to && rate.secondCurrencyId == from);
}

} // namespace

// A rate of the pair hidden from the user stays in force for the others: a second entry of his
// would stand beside it, and outdate it for everyone but him.
bool TTavixDB::HiddenRateOfPair(uint64_t from, uint64_t to) {
    for (const TBaseEntry* entry : ListAllEntries(kTypeExRate, kTableExRates))
        if (SamePair(static_cast<const TExRate&>(*entry), from, to) && IsHiddenForCurrentUser(entry->header))
            return true;
    return false;
}

// Tells beforehand whether SetExRate would be refused for reasons of access; the rate itself is
// not tested here. Both read GetExRates with the same arguments, so that "first entry" means the
// same one.
bool TTavixDB::MaySetExRate(uint64_t from, uint64_t to) {
    if (from == to || HiddenRateOfPair(from, to)) return false;
    // SetExRate stores over the first entry of the pair that the user sees.
    std::vector<TExRate> rates;
    GetExRates(rates, false);
    for (const TExRate& entry : rates)
        if (SamePair(entry, from, to)) return !IsReadOnlyForCurrentUser(entry.header);
    return true;
}

bool TTavixDB::SetExRate(uint64_t from, uint64_t to, double rate) {
    // Written as !(rate > 0) so that NaN is refused too; infinity passes that test and is caught
    // by isfinite.
    if (from == to || !(rate > 0) || !std::isfinite(rate)) return false;
    // The pair is stored with the smaller id first, so the rate turns with it: from 7 to 3 at 4.0
    // becomes from 3 to 7 at 0.25.
    if (to < from) {
        std::swap(from, to);
        rate = 1.0 / rate;
    }
    const ADate today = ADate::Today();
    if (HiddenRateOfPair(from, to)) return false;

    std::vector<TExRate> rates;
    // The list holds copies, so storing and deleting entries inside the loop does not disturb the
    // walk.
    GetExRates(rates, false);
    bool found = false;
    bool stored = true;
    for (const TExRate& entry : rates) {
        if (!SamePair(entry, from, to)) continue;
        if (!found) {
            found = true;
            auto copy = std::make_unique<TExRate>(entry);
            // The found entry may name the pair the other way round; ids and rate are written
            // together so that the direction fits the new value.
            copy->firstCurrencyId = from;
            copy->secondCurrencyId = to;
            copy->date = today;
            copy->rate = rate;
            stored = StoreEntry(copy);
            // A refused entry keeps its rate; deleting the others would leave an older one in force.
            if (!stored) break;
        } else {
            (void)DeleteExRate(entry); // a refused older entry is outdated by today's
        }
    }
    if (!found) {
        auto entry = std::make_unique<TExRate>();
        entry->firstCurrencyId = from;
        entry->secondCurrencyId = to;
        entry->date = today;
        entry->rate = rate;
        stored = AddEntry(entry, NewEntryId()) != 0;
    }
    // Has to come after the store and the deletions, or lookups would go on using the replaced
    // rates.
    RebuildExRateCache();
    return stored;
}

bool TTavixDB::DeleteExRate(const TExRate& rate) {
    return DeleteEntry(kTableExRates, rate.header.id, true);
}

} // namespace tavix
