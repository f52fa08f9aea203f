#pragma once
// The filters of the view queries, one record per query. A default record asks for everything but
// the period: every account the user may see, no reference or tag condition, no flag filter. A
// caller names only what it narrows.
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "ADate.h"

namespace tavix {

class TTransaction;

using TIdList = std::vector<uint64_t>;
using TIdSet = std::set<uint64_t>;

// The filter of QueryTransactions.
struct TTransactionQuery {
    // The period, both days included; swapped when reversed. Occurrences of schedules are made up
    // to lastDay, so an open end would have no bound: the caller always gives it.
    ADate firstDay{};
    ADate lastDay{};
    TIdSet accounts{}; // empty: every account the user may see
    // Each list lets through what it names or what lies below; empty: no condition.
    TIdList categories{};
    TIdList familyMembers{};
    TIdList payees{};
    TIdList projects{};
    TIdList tags{}; // at least one of the row's tags passes
    bool favouritesFilterOn = false;
    bool favouritesWanted = false;
    bool statusFilterOn = false;
    uint8_t statusWanted = 0;
    // Uncleared rows before the period and not after today are kept as well (the register's
    // awaiting-approval rows).
    bool keepEarlyUncleared = false;
    bool skipTexts = false;
    bool loansOnly = false;
    // The caller's own test of a row, given with its net amount; empty: none. Asked before the row
    // is copied, so what the caller would drop costs no copy; a row it refuses still moves the
    // running balance of the rows after it.
    std::function<bool(const TTransaction& row, double net)> alsoKeeps{};
    // Called for every row the query hands out, once, in the order the store lists them (stored
    // rows by id, then the occurrences), while the row is being read anyway; empty: none. A caller
    // that wants a few fields of each row takes them here from memory read in order, instead of
    // from rows scattered over memory once they come in date order. QueryTransactionRefs then tells
    // each row's place in that sequence (TTransactionRefs::listedAt).
    std::function<void(const TTransaction& row)> onListed{};
};

// One row of QueryTransactionRefs: the transaction where the data base keeps it, with the query's
// figures. A stored transaction holds no texts (the data base has them under its text ids); an
// occurrence of a schedule holds its own.
struct TTransactionRef {
    const TTransaction* entry = nullptr;
    double netAmount = 0;
    double runningBalance = 0;
};

// The rows of a query without a copy of each transaction: a tenth of the memory and no text read
// for rows a list never shows. Valid until the data base changes.
struct TTransactionRefs {
    std::vector<TTransactionRef> rows;
    // The occurrences of schedules that rows point to, owned here.
    std::vector<TTransaction> occurrences;
    // Whether every row's transaction holds its texts, as copies made by a query do.
    bool textsLoaded = false;
    // With the query's onListed: rows[i] was the listedAt[i]-th row handed to it, from 0; empty
    // otherwise.
    std::vector<uint32_t> listedAt;

    // Rows for copies that hold their texts and figures, valid while the copies live.
    static TTransactionRefs Of(const std::vector<TTransaction>& transactions);
};

// The filter of QueryScheduledTransactions: the transaction filter without the period, and a
// choice between schedules that still have an occurrence ahead and those that have none.
struct TScheduledTransactionQuery {
    TIdSet accounts{}; // empty: every account the user may see
    TIdList categories{};
    TIdList familyMembers{};
    TIdList payees{};
    TIdList projects{};
    TIdList tags{};
    bool favouritesFilterOn = false;
    bool favouritesWanted = false;
    bool statusFilterOn = false;
    uint8_t statusWanted = 0;
    bool activityFilterOn = false;
    bool activeWanted = false;
};

// The filter of QueryEvents. Priority and status concern tasks only; a plain event passes both.
struct TEventQuery {
    ADate firstDay{};
    ADate lastDay{};
    TIdList categories{};
    TIdList familyMembers{};
    TIdList payees{};
    TIdList projects{};
    TIdList tags{};
    bool priorityFilterOn = false;
    uint8_t priorityWanted = 0;
    bool statusFilterOn = false;
    uint8_t statusWanted = 0;
    // Tasks still in progress, dated before the period and not after today, are kept as well.
    bool keepOverdueTasks = false;
    bool skipTexts = false;
};

// The filter of QueryScheduledEvents.
struct TScheduledEventQuery {
    TIdList categories{};
    TIdList familyMembers{};
    TIdList payees{};
    TIdList projects{};
    TIdList tags{};
    bool priorityFilterOn = false;
    uint8_t priorityWanted = 0;
    bool statusFilterOn = false;
    uint8_t statusWanted = 0;
    bool activityFilterOn = false;
    bool activeWanted = false;
};

} // namespace tavix
