#pragma once

// Which transactions enter a report: the accounts it covers, the data-base query for its period,
// the kinds of entries its choices leave out, and an opening entry per account that carries the
// account's starting value into balance figures. No widget: the reports page reads its tool bar
// and quick-filter bar into the request.

#include "ReportSeries.h"

#include "Transaction.h"
#include "ViewQueries.h"

#include <cstdint>
#include <string_view>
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

// One collected row: what the series read of a transaction. The fields are taken once, as the query
// reads the store in order: stored transactions lie scattered over memory, and reading each one
// again for every field cost more than copying it. The row stays where it was written; the
// collection reads the rows in date order through the query's own order (see TCollectedRows), so
// no row is moved. 64 bytes a row: the query's figures and the transaction itself are kept
// beside the order, where the series read them in turn.
struct TReportRow {
    TReportRow() = default;
    // Made where it stays, each field written once: a row made apart and then copied was read back
    // in wider pieces than it was written, and a row cleared first was written twice.
    TReportRow(const tavix::TTransaction& entry, bool ownedEntry, std::uint64_t groupingReference)
        : id(entry.header.id), sourceAccount(entry.sourceAccount), targetAccount(entry.targetAccount),
          reference(groupingReference), amountOut(entry.amountOut), amountIn(entry.amountIn),
          quantity(entry.quantity), date(entry.date), status(entry.status), owned(ownedEntry) {}

    std::uint64_t id = 0;
    std::uint64_t sourceAccount = 0;
    std::uint64_t targetAccount = 0;
    // The grouping's category, family member, payee or project. For the description grouping the
    // place of the row's text in TCollectedRows::descriptions, from 1; 0 for a row without one and
    // for an owned row, which holds its text.
    std::uint64_t reference = 0;
    double amountOut = 0;
    double amountIn = 0;
    double quantity = 0;
    tavix::ADate date{};
    std::uint8_t status = 0;
    // The entry is kept by the collection itself and holds its texts: an occurrence of a
    // schedule or an opening entry.
    bool owned = false;

    bool IsTransfer() const { return sourceAccount != 0 && targetAccount != 0; }
};
static_assert(sizeof(TReportRow) == 64);

// The same collection as TCollectedReport without a copy of each transaction: a large data base
// gives a report hundreds of thousands of rows, and copying whole transactions cost most of its
// build. Rows are read in date order through Row(i) and the figures beside it; i counts from 0 to
// Count(), the opening entries first.
struct TCollectedRows {
    TCollectedRows() = default;
    // The order and the owned entries point into the members below: a copy would point into the
    // original.
    TCollectedRows(const TCollectedRows&) = delete;
    TCollectedRows& operator=(const TCollectedRows&) = delete;
    TCollectedRows(TCollectedRows&&) = default;
    TCollectedRows& operator=(TCollectedRows&&) = default;

    std::size_t Count() const { return openingEntries + stored.rows.size(); }
    const TReportRow& Row(std::size_t i) const {
        return i < openingEntries ? rows[i] : rows[listedFrom + stored.listedAt[i - openingEntries]];
    }
    double NetAmount(std::size_t i) const {
        return i < openingEntries ? openings[i].netAmount : stored.rows[i - openingEntries].netAmount;
    }
    double RunningBalance(std::size_t i) const {
        return i < openingEntries ? openings[i].runningBalance
                                  : stored.rows[i - openingEntries].runningBalance;
    }
    // The transaction itself; only an owned row's lives as long as the collection, for a stored
    // transaction may move with the next change of the data base (see CopyReportRows).
    const tavix::TTransaction* Entry(std::size_t i) const {
        return i < openingEntries ? &openings[i] : stored.rows[i - openingEntries].entry;
    }

    std::uint64_t viewCurrency = 0;
    tavix::TIdSet accounts;
    tavix::ADate firstDay{};
    // The opening entries, when any, then the stored rows and occurrences in the order the query
    // listed the store. A row keeps its place until the next collection.
    std::vector<TReportRow> rows;
    std::size_t openingEntries = 0;
    // Where the listed rows start in `rows`: after the opening entries, even once those are cut.
    std::size_t listedFrom = 0;

    // The query's rows in date order with their figures, and where each was listed
    // (stored.listedAt); an occurrence's row points into stored.occurrences.
    tavix::TTransactionRefs stored;
    std::vector<tavix::TTransaction> openings;
    // The description grouping's distinct texts of stored rows, where the data base keeps them:
    // looked up while the store is read in order, for the rows come in date order from all over
    // the text table. Valid while the data base is unchanged.
    std::vector<std::u16string_view> descriptions;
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
// The same transactions as rows, without a copy of any stored transaction.
void CollectReportRows(TDataBase& db, const TCollectRequest& request, TCollectedRows& result);
// Copies of the rows' transactions with their query figures, for a list that shows them; a stored
// transaction deleted since the collection is left out. Texts and tags are not loaded.
void CopyReportRows(TDataBase& db, const TCollectedRows& collected, const std::vector<std::size_t>& indices,
                    std::vector<tavix::TTransaction>& out);
void CopyReportRows(TDataBase& db, const TCollectedRows& collected, std::vector<tavix::TTransaction>& out);

// After the series are built: the opening entries and everything dated before the period go, so
// the list holds the period's transactions only. `figures`, when it matches the list, is cut alike.
void KeepPeriodOnly(TCollectedReport& collected, tavix::ADate periodFirst,
                    std::vector<TFigureOfTransaction>* figures = nullptr);
void KeepPeriodOnly(TCollectedRows& collected, tavix::ADate periodFirst,
                    std::vector<TFigureOfTransaction>* figures = nullptr);
