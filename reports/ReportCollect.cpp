#include "ReportCollect.h"

#include "DataBase.h"

#include <algorithm>

using tavix::ADate;
using tavix::TTransaction;

bool IsLeftOutOfReport(TDataBase& db, const TTransaction& t, const TCollectRequest& request,
                       const tavix::TIdSet& accounts) {
    return IsLeftOutOfReport(db, t, t.netAmount, request, accounts);
}

bool IsLeftOutOfReport(TDataBase& db, const TTransaction& t, double netAmount, const TCollectRequest& request,
                       const tavix::TIdSet& accounts) {
    const int grouping = request.grouping;
    const int type = request.reportType;
    if (!request.loans && t.loanId != 0) return true;
    if (!request.transfers && t.IsTransfer()) return true;
    if (grouping == kByIncomeExpense) return false;
    const bool sourceIn = accounts.count(t.sourceAccount) != 0;
    const bool targetIn = accounts.count(t.targetAccount) != 0;
    if (IsExpenseKind(type) && !sourceIn) return true;
    if (IsIncomeKind(type) && !targetIn) return true;
    if (t.IsTransfer()) {
        // A transfer that crosses the report's accounts moves money in or out without earning or
        // spending it. One inside them earns or spends only its exchange difference, and counts
        // only where the income and expenses grouping counts it: a gain as income, a loss as
        // expenses.
        if (IsIncomeKind(type) && !(sourceIn && targetIn && netAmount > 0)) return true;
        if (IsExpenseKind(type) && !(sourceIn && targetIn && netAmount < 0)) return true;
    }
    if (request.drillLevel != 0) {
        switch (grouping) {
        case kByCategory:
            return !db.IsCategoryWithin(request.drillLevel, t.category);
        case kByFamilyMember:
            return !db.IsCategoryWithin(request.drillLevel, t.familyMember);
        case kByPayee:
            return !db.IsCategoryWithin(request.drillLevel, t.payee);
        case kByProject:
            return !db.IsCategoryWithin(request.drillLevel, t.project);
        default:
            return true;
        }
    }
    return false;
}

void CollectReportTransactions(TDataBase& db, const TCollectRequest& request, TCollectedReport& result) {
    result.viewCurrency = db.defaultCurrency;
    result.accounts.clear();
    result.openingEntries = 0;

    // Only accounts the user may see; accounts hidden in their own settings only when asked for.
    std::vector<tavix::TAccount> visible;
    db.QueryAccounts(visible, 0, false, ADate::Today());
    tavix::TIdSet visibleIds;
    for (const tavix::TAccount& account : visible)
        visibleIds.insert(account.header.id);

    tavix::TTransactionQuery query;
    if (request.filterBarShown) {
        for (std::uint64_t id : request.accounts)
            if (visibleIds.count(id) != 0) result.accounts.insert(id);
        if (result.accounts.size() == 1)
            result.viewCurrency = db.GetAccountCurrency(*result.accounts.begin());
        query.categories = request.categories;
        query.familyMembers = request.familyMembers;
        query.payees = request.payees;
        query.projects = request.projects;
        query.tags = request.tags;
        query.favouritesFilterOn = request.favouritesFilterOn;
        query.favouritesWanted = request.favouritesWanted;
        query.statusFilterOn = request.statusFilterOn;
        query.statusWanted = request.status;
    }
    if (result.accounts.empty())
        for (const tavix::TAccount& account : visible)
            if (request.hiddenAccounts || account.shown != 0) result.accounts.insert(account.header.id);
    // An empty set would ask the query for every account.
    if (result.accounts.empty()) {
        result.transactions.clear();
        result.firstDay = request.periodFirst;
        return;
    }

    result.firstDay = StartsFromFirstTransaction(request.reportType, request.grouping)
                          ? db.GetFirstTransactionDate()
                          : request.periodFirst;
    query.firstDay = result.firstDay;
    query.lastDay = request.periodLast;
    query.accounts = result.accounts;
    // Only the description grouping reads a text; the Transactions window fetches the texts of
    // the few entries it shows.
    query.skipTexts = request.grouping != kByDescription;
    // What the report leaves out is never copied.
    query.alsoKeeps = [&](const TTransaction& t, double net) {
        return !IsLeftOutOfReport(db, t, net, request, result.accounts);
    };
    db.QueryTransactions(result.transactions, result.viewCurrency, query);

    if (StartsFromFirstTransaction(request.reportType, request.grouping)) {
        std::vector<TTransaction> openings;
        for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
            if (result.accounts.count(it->header.id) == 0) continue;
            TTransaction opening;
            opening.targetAccount = it->header.id;
            opening.amountIn = it->initialBalance;
            opening.date = ADate{result.firstDay.count - 1};
            openings.push_back(std::move(opening));
        }
        result.openingEntries = openings.size();
        result.transactions.insert(result.transactions.begin(), std::make_move_iterator(openings.begin()),
                                   std::make_move_iterator(openings.end()));
    }
}

void KeepPeriodOnly(TCollectedReport& collected, ADate periodFirst,
                    std::vector<TFigureOfTransaction>* figures) {
    std::vector<TTransaction>& list = collected.transactions;
    const bool cutFigures = figures != nullptr && figures->size() == list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Opening entries go whatever their date: the period may start before the first record.
        if (i < collected.openingEntries || list[i].date < periodFirst) continue;
        if (kept != i) {
            list[kept] = std::move(list[i]);
            if (cutFigures) (*figures)[kept] = (*figures)[i];
        }
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    if (cutFigures) figures->resize(kept);
    collected.openingEntries = 0;
}
