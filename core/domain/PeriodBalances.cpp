// Balances by day for the register and the calendar, and the parts of a split.
#include <utility>

#include "QuerySupport.h"

namespace tavix {

void TTavixDB::ComputeBalances(TBalancesRequest request) {
    if (!request.result) return;
    TDayBalances& days = *request.result;
    days.clear();
    ADate start = request.periodStart;
    ADate end = request.periodEnd;
    if (end < start) std::swap(start, end);
    if (request.useAccounts == 0) GetAccountIds(request.accounts);
    const uint64_t currency = request.displayCurrency ? *request.displayCurrency : 0;

    std::vector<TTransaction> occurrences;
    ProcessScheduledTransactions(end, occurrences);
    const ADate today = ADate::Today();

    const ChosenAccounts chosen(*this, request.accounts, currency);
    HiddenRowTest hidden(*this);
    // Counted rows before the period only add to the balance the period opens with.
    double balance = OpeningBalance(*this, request.accounts, currency);
    std::vector<const TTransaction*> rows;
    ForEachTransaction(*this, occurrences, [&](const TTransaction& row) {
        if (row.date > end || !IsCounted(row, today) || hidden.Rejects(row)) return;
        if (row.date < start)
            balance += chosen.NetAmount(row);
        else
            rows.push_back(&row);
    });
    SortByDateThenId(rows);

    double carry = balance;
    for (const TTransaction* row : rows) {
        const double net = chosen.NetAmount(*row);
        balance += net;
        TDayBalanceData& day = days[row->date.count];
        if (chosen.Touches(*row)) day.moved = 1;
        day.balance = balance;
        day.change += net;
    }

    // Every day of the period gets an entry; a quiet day shows the balance of the day before.
    auto hint = days.begin();
    for (int64_t day = start.count; day <= end.count; ++day) {
        const auto key = static_cast<int32_t>(day);
        if (hint != days.end() && hint->first == key) {
            carry = hint->second.balance;
            ++hint;
        } else {
            days.emplace_hint(hint, key, TDayBalanceData{carry, 0.0, 0});
        }
    }
}

bool TTavixDB::CollectLinkedTransactions(TSplit& split) {
    split.parts.clear();
    if (split.header.id == 0) return false;
    std::vector<TBaseEntry*> stored;
    ListEntries(kTypeTransaction, kTableTransactions, stored);
    HiddenRowTest hidden(*this);
    for (const TBaseEntry* entry : stored) {
        const auto& transaction = static_cast<const TTransaction&>(*entry);
        if (transaction.splitId != split.header.id || hidden.Rejects(transaction)) continue;
        split.parts.push_back(transaction);
        split.parts.back().GetStrings(*this);
    }
    return true;
}

} // namespace tavix
