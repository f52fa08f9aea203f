#pragma once

// Which transactions enter a report: the accounts it covers, the data-base query for its period,
// the kinds of entries its choices leave out, and an opening entry per account that carries the
// account's starting value into balance figures. No widget: the reports page reads its tool bar
// and quick-filter bar into the request.

#include "ReportSeries.h"

#include "Transaction.h"
#include "ViewQueries.h"

#include <cstdint>
#include <vector>

class TDataBase;

struct TCollectRequest {
    int grouping = kByIncomeExpense;
    int reportType = kSummaryExpense;
    bool transfers = true;
    bool loans = true;
    // Accounts the user hid in their own settings count only with this choice.
    bool hiddenAccounts = false;
    tavix::ADate periodFirst{};
    tavix::ADate periodLast{};
    std::uint64_t drillLevel = 0;
    // The quick-filter bar's selection; ignored while the bar is hidden.
    bool filterBarShown = false;
    tavix::TIdSet accounts{};
    tavix::TIdList categories{};
    tavix::TIdList familyMembers{};
    tavix::TIdList payees{};
    tavix::TIdList projects{};
    tavix::TIdList tags{};
    bool favouritesFilterOn = false;
    bool favouritesWanted = false;
    bool statusFilterOn = false;
    std::uint8_t status = 0;
};

struct TCollectedReport {
    std::uint64_t viewCurrency = 0;
    tavix::TIdSet accounts;
    // The first day queried: the period's start, or the first transaction's date for balances.
    tavix::ADate firstDay{};
    // Date order; the opening entries, when any, come first.
    std::vector<tavix::TTransaction> transactions;
    std::size_t openingEntries = 0;
};

// Balance figures start from the beginning of the records.
inline bool StartsFromFirstTransaction(int reportType, int grouping) {
    return reportType == kTrendBalance || (reportType == kTrendCashFlow && grouping == kByIncomeExpense);
}

// Whether the tests of the report's choices leave the transaction out.
bool IsLeftOutOfReport(TDataBase& db, const tavix::TTransaction& transaction, const TCollectRequest& request,
                       const tavix::TIdSet& accounts);
// The same with the net amount given apart, for a row not yet copied out of the store.
bool IsLeftOutOfReport(TDataBase& db, const tavix::TTransaction& transaction, double netAmount,
                       const TCollectRequest& request, const tavix::TIdSet& accounts);

void CollectReportTransactions(TDataBase& db, const TCollectRequest& request, TCollectedReport& result);

// After the series are built: the opening entries and everything dated before the period go, so
// the list holds the period's transactions only. `figures`, when it matches the list, is cut alike.
void KeepPeriodOnly(TCollectedReport& collected, tavix::ADate periodFirst,
                    std::vector<TFigureOfTransaction>* figures = nullptr);
