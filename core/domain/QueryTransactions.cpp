// The transactions query behind the registers, the calendar, the reports, the import preview and
// the budget and loan figures.
#include <utility>

#include "QuerySupport.h"

namespace tavix {

int32_t TTavixDB::QueryTransactions(std::vector<TTransaction>& result, uint64_t displayCurrency,
                                    TTransactionQuery query) {
    result.clear();
    if (query.lastDay < query.firstDay) std::swap(query.firstDay, query.lastDay);
    const ADate start = query.firstDay;
    const ADate end = query.lastDay;
    TIdSet& accounts = query.accounts;
    if (accounts.empty()) GetAccountIds(accounts);
    const ADate today = ADate::Today();

    std::vector<TTransaction> occurrences;
    ProcessScheduledTransactions(end, occurrences);

    const ChosenAccounts chosen(*this, accounts, displayCurrency);
    double balance = OpeningBalance(*this, accounts, displayCurrency);

    // What lies before the period only adds to the opening balance, in whatever order; only the
    // rows that stay are sorted.
    HiddenRowTest hidden(*this);
    std::vector<const TTransaction*> rows;
    ForEachTransaction(*this, occurrences, [&](const TTransaction& row) {
        // The loan figures want a loan's own rows of all time: sorting every other row of the data
        // base for them made the Overview slow on a large file.
        if (query.loansOnly && row.loanId == 0) return;
        if (row.date > end || hidden.Rejects(row)) return;
        if (row.date < start) {
            if (IsCounted(row, today)) {
                balance += chosen.NetAmount(row);
                return;
            }
            if (!query.keepEarlyUncleared) return;
        }
        rows.push_back(&row);
    });
    SortByDateThenId(rows);

    // In date order: running balances, then the filter. A row the filter drops still moves the
    // balance of the rows after it. The rows that stay are copied only once they are all known, so
    // the result is sized once.
    struct KeptRow {
        const TTransaction* row;
        double net;
        double runningBalance;
    };
    std::vector<KeptRow> kept;
    ReferenceFilter references{{*this, query.categories},
                               {*this, query.familyMembers},
                               {*this, query.payees},
                               {*this, query.projects}};
    CategoryListTest tagTest(*this, query.tags);
    TTaggedEntry storedTags;
    for (const TTransaction* row : rows) {
        const double net = chosen.NetAmount(*row);
        if (IsCounted(*row, today)) balance += net;

        if (query.loansOnly && row->loanId == 0) continue;
        if (query.favouritesFilterOn && (row->favourite != 0) != query.favouritesWanted) continue;
        if (query.statusFilterOn && row->status != query.statusWanted) continue;
        if (!chosen.Touches(*row)) continue;
        if (!references.Passes(*row)) continue;
        if (!tagTest.Empty()) {
            // Occurrences carry their schedule's tags; stored rows keep theirs as tag links.
            const std::vector<uint64_t>* rowTags = &row->tags;
            if (!row->isOccurrence) {
                storedTags.LoadTags(row->header.id, *this);
                rowTags = &storedTags.tags;
            }
            if (!tagTest.PassesAny(*rowTags)) continue;
        }
        kept.push_back({row, net, balance});
    }

    result.reserve(kept.size());
    for (const KeptRow& entry : kept) {
        result.push_back(*entry.row);
        TTransaction& copy = result.back();
        copy.netAmount = entry.net;
        copy.runningBalance = entry.runningBalance;
        if (copy.isOccurrence) continue;
        if (!query.skipTexts)
            copy.GetStrings(*this);
        else if (!tagTest.Empty())
            copy.LoadTags(*this);
    }
    return static_cast<int32_t>(result.size());
}

} // namespace tavix
