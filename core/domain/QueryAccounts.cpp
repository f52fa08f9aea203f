// The accounts of the views with their balances, from a per-account cache of sums.
#include <algorithm>
#include <unordered_map>

#include "QuerySupport.h"

namespace tavix {

bool TTavixDB::QueryAccounts(std::vector<TAccount>& result, uint8_t /*listKind*/, bool recompute,
                             ADate limitDate) {
    result.clear();
    std::vector<TAccount> accounts;
    GetAccounts(accounts, true);
    const BalanceCacheFor& kept = balanceCacheFor_;
    if (recompute || !kept.filled || kept.user != currentUser || kept.changes != ChangeCount() ||
        kept.today != ADate::Today() || kept.limit != limitDate)
        RebuildBalanceCache(limitDate);

    for (TAccount& account : accounts)
        if (!IsAccountGroupHidden(account)) result.push_back(std::move(account));
    std::stable_sort(result.begin(), result.end(),
                     [](const TAccount& a, const TAccount& b) { return a.position < b.position; });

    for (TAccount& account : result) {
        TBalanceData sums;
        if (auto it = balanceCache_.find(account.header.id); it != balanceCache_.end()) sums = it->second;
        account.balance = account.initialBalance + sums.change;
        account.clearedBalance = account.initialBalance + sums.clearedChange;
        account.futureIncome = sums.futureIncome;
        account.futureExpense = sums.futureExpense;
    }
    return true;
}

void TTavixDB::RebuildBalanceCache(ADate limitDate) {
    const ADate today = ADate::Today();
    balanceCache_.clear();
    std::vector<TTransaction> occurrences;
    ProcessScheduledTransactions(limitDate, occurrences);

    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeTransaction, kTableTransactions, stored);
    std::unordered_map<uint64_t, TBalanceData> sums;
    HiddenRowTest hidden(*this);
    // A transfer counts as an expense of one account and an income of the other, each in its own
    // currency; one side being hidden does not stop the other from counting.
    auto add = [&](const TTransaction& transaction) {
        if (hidden.Rejects(transaction)) return;
        const uint64_t source = transaction.sourceAccount;
        const uint64_t target = transaction.targetAccount;
        if (transaction.date <= today && !transaction.isOccurrence) {
            if (source) sums[source].change -= transaction.amountOut;
            if (target) sums[target].change += transaction.amountIn;
            if (transaction.status != kTransactionUncleared) {
                if (source) sums[source].clearedChange -= transaction.amountOut;
                if (target) sums[target].clearedChange += transaction.amountIn;
            }
        } else if (transaction.date <= limitDate) {
            if (source) sums[source].futureExpense -= transaction.amountOut;
            if (target) sums[target].futureIncome += transaction.amountIn;
        }
    };
    for (const TBaseEntry* entry : stored)
        add(static_cast<const TTransaction&>(*entry));
    for (const TTransaction& occurrence : occurrences)
        add(occurrence);
    balanceCache_.insert(sums.begin(), sums.end());
    // Taken after the walk: working out the occurrences may enter due schedules in the store.
    balanceCacheFor_ = {true, currentUser, ChangeCount(), today, limitDate};
}

} // namespace tavix
