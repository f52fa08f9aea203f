// The transactions query behind the registers, the calendar, the reports, the import preview and
// the budget and loan figures.
#include <utility>

#include "QuerySupport.h"

namespace tavix {

template <typename Reserve, typename Keep>
void TTavixDB::QueryKeptTransactions(uint64_t displayCurrency, TTransactionQuery& query,
                                     std::vector<TTransaction>& occurrences, Reserve&& reserve, Keep&& keep) {
    if (query.lastDay < query.firstDay) std::swap(query.firstDay, query.lastDay);
    const ADate start = query.firstDay;
    const ADate end = query.lastDay;
    TIdSet& accounts = query.accounts;
    if (accounts.empty()) GetAccountIds(accounts);
    const ADate today = ADate::Today();

    occurrences.clear();
    ProcessScheduledTransactions(end, occurrences);

    const ChosenAccounts chosen(*this, accounts, displayCurrency);
    double balance = OpeningBalance(*this, accounts, displayCurrency);

    // One pass in storage order reads every row once: what lies before the period only adds to
    // the opening balance, in whatever order; each row that stays leaves a compact key with its
    // net amount and whether the filter keeps it, for the filter does not depend on the order.
    // Only the keys are sorted, so rows scattered over a large store are not read again in date
    // order until the kept ones are copied.
    struct Key {
        int32_t date;
        bool counted;
        bool kept;
        uint64_t id;
        const TTransaction* row;
        double net;
    };
    HiddenRowTest hidden(*this);
    ReferenceFilter references{{*this, query.categories},
                               {*this, query.familyMembers},
                               {*this, query.payees},
                               {*this, query.projects}};
    CategoryListTest tagTest(*this, query.tags);
    TTaggedEntry storedTags;
    const auto passes = [&](const TTransaction& row) {
        if (query.favouritesFilterOn && (row.favourite != 0) != query.favouritesWanted) return false;
        if (query.statusFilterOn && row.status != query.statusWanted) return false;
        if (!chosen.Touches(row)) return false;
        if (!references.Passes(row)) return false;
        if (tagTest.Empty()) return true;
        // Occurrences carry their schedule's tags; stored rows keep theirs as tag links.
        if (row.isOccurrence) return tagTest.PassesAny(row.tags);
        storedTags.LoadTags(row.header.id, *this);
        return tagTest.PassesAny(storedTags.tags);
    };
    std::vector<Key> keys;
    // Untouched room costs no memory: sized for every row, a month's query fills only a few pages.
    keys.reserve(EntryCount(kTableTransactions) + occurrences.size());
    size_t keptCount = 0;
    ForEachTransaction(*this, occurrences, [&](const TTransaction& row) {
        // The loan figures want a loan's own rows of all time: sorting every other row of the data
        // base for them made the Overview slow on a large file.
        if (query.loansOnly && row.loanId == 0) return;
        if (row.date > end || hidden.Rejects(row)) return;
        const bool counted = IsCounted(row, today);
        if (row.date < start) {
            if (counted) {
                balance += chosen.NetAmount(row);
                return;
            }
            if (!query.keepEarlyUncleared) return;
        }
        const double net = chosen.NetAmount(row);
        const bool kept = passes(row) && (!query.alsoKeeps || query.alsoKeeps(row, net));
        keptCount += kept ? 1 : 0;
        keys.push_back({row.date.count, counted, kept, row.header.id, &row, net});
    });
    SortByDateThenId(
        keys, [](const Key& key) { return key.date; }, [](const Key& key) { return key.id; });

    // In date order: running balances, then the kept rows. A row the filter drops still moves the
    // balance of the rows after it.
    reserve(keptCount);
    for (const Key& key : keys) {
        if (key.counted) balance += key.net;
        if (key.kept) keep(*key.row, key.net, balance);
    }
}

int32_t TTavixDB::QueryTransactions(std::vector<TTransaction>& result, uint64_t displayCurrency,
                                    TTransactionQuery query) {
    result.clear();
    std::vector<TTransaction> occurrences;
    const bool loadTags = !query.tags.empty();
    const bool skipTexts = query.skipTexts;
    QueryKeptTransactions(
        displayCurrency, query, occurrences, [&](size_t count) { result.reserve(count); },
        [&](const TTransaction& row, double net, double balance) {
            result.push_back(row);
            TTransaction& copy = result.back();
            copy.netAmount = net;
            copy.runningBalance = balance;
            if (copy.isOccurrence) return;
            if (!skipTexts)
                copy.GetStrings(*this);
            else if (loadTags)
                copy.LoadTags(*this);
        });
    return static_cast<int32_t>(result.size());
}

int32_t TTavixDB::QueryTransactionRefs(TTransactionRefs& result, uint64_t displayCurrency,
                                       TTransactionQuery query) {
    result.rows.clear();
    result.textsLoaded = false;
    QueryKeptTransactions(
        displayCurrency, query, result.occurrences, [&](size_t count) { result.rows.reserve(count); },
        [&](const TTransaction& row, double net, double balance) {
            result.rows.push_back({&row, net, balance});
        });
    return static_cast<int32_t>(result.rows.size());
}

TTransactionRefs TTransactionRefs::Of(const std::vector<TTransaction>& transactions) {
    TTransactionRefs refs;
    refs.textsLoaded = true;
    refs.rows.reserve(transactions.size());
    for (const TTransaction& transaction : transactions)
        refs.rows.push_back({&transaction, transaction.netAmount, transaction.runningBalance});
    return refs;
}

} // namespace tavix
