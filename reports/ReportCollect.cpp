#include "ReportCollect.h"

#include "DataBase.h"
#include "QuerySupport.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

using tavix::ADate;
using tavix::TTransaction;

bool IsLeftOutOfReport(TDataBase& db, const TTransaction& t, const TCollectRequest& request,
                       const tavix::TIdSet& accounts) {
    return IsLeftOutOfReport(db, t, t.netAmount, request, accounts);
}

namespace {

template <typename Accounts>
bool LeftOut(TDataBase& db, const TTransaction& t, double netAmount, const TCollectRequest& request,
             const Accounts& accounts) {
    const int grouping = request.grouping;
    const int type = request.reportType;
    if (!request.loans && t.loanId != 0) return true;
    if (!request.transfers && t.IsTransfer()) return true;
    if (grouping == kByIncomeExpense) return false;
    const bool sourceIn = accounts.Contains(t.sourceAccount);
    const bool targetIn = accounts.Contains(t.targetAccount);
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

} // namespace

bool IsLeftOutOfReport(TDataBase& db, const TTransaction& t, double netAmount, const TCollectRequest& request,
                       const tavix::TIdSet& accounts) {
    struct {
        const tavix::TIdSet& ids;
        bool Contains(std::uint64_t id) const { return ids.count(id) != 0; }
    } const set{accounts};
    return LeftOut(db, t, netAmount, request, set);
}

namespace {

// The choices of a collection turned into the data-base query: the accounts, the view currency and
// the first day go to `result`; false when no account is left.
template <typename Collected>
bool PrepareQuery(TDataBase& db, const TCollectRequest& request, Collected& result,
                  std::vector<tavix::TAccount>& visible, tavix::TTransactionQuery& query) {
    result.viewCurrency = db.defaultCurrency;
    result.accounts.clear();
    result.openingEntries = 0;

    // Only accounts the user may see; accounts hidden in their own settings only when asked for.
    db.QueryAccounts(visible, 0, false, ADate::Today());
    tavix::TIdSet visibleIds;
    for (const tavix::TAccount& account : visible)
        visibleIds.insert(account.header.id);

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
        result.firstDay = request.periodFirst;
        return false;
    }

    result.firstDay = StartsFromFirstTransaction(request.reportType, request.grouping)
                          ? db.GetFirstTransactionDate()
                          : request.periodFirst;
    query.firstDay = result.firstDay;
    query.lastDay = request.periodLast;
    query.accounts = result.accounts;
    // Only the copies of the description grouping read a text; the rows read it where the data
    // base keeps it, and the Transactions window fetches the texts of the few entries it shows.
    query.skipTexts = request.grouping != kByDescription;
    // What the report leaves out is never copied.
    query.alsoKeeps = [&db, &request, accounts = TReportAccounts(result.accounts)](const TTransaction& t,
                                                                                   double net) {
        return !LeftOut(db, t, net, request, accounts);
    };
    return true;
}

// The opening entry of each report account, carrying its starting value into balance figures.
std::vector<TTransaction> OpeningEntries(const std::vector<tavix::TAccount>& visible,
                                         const tavix::TIdSet& accounts, ADate firstDay) {
    std::vector<TTransaction> openings;
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        if (accounts.count(it->header.id) == 0) continue;
        TTransaction opening;
        opening.targetAccount = it->header.id;
        opening.amountIn = it->initialBalance;
        opening.date = ADate{firstDay.count - 1};
        openings.push_back(std::move(opening));
    }
    return openings;
}

std::uint64_t ReferenceOf(const TTransaction& t, int grouping) {
    switch (grouping) {
    case kByCategory:
        return t.category;
    case kByFamilyMember:
        return t.familyMember;
    case kByPayee:
        return t.payee;
    case kByProject:
        return t.project;
    default:
        return 0;
    }
}

} // namespace

void CollectReportTransactions(TDataBase& db, const TCollectRequest& request, TCollectedReport& result) {
    std::vector<tavix::TAccount> visible;
    tavix::TTransactionQuery query;
    if (!PrepareQuery(db, request, result, visible, query)) {
        result.transactions.clear();
        return;
    }
    db.QueryTransactions(result.transactions, result.viewCurrency, query);

    if (StartsFromFirstTransaction(request.reportType, request.grouping)) {
        std::vector<TTransaction> openings = OpeningEntries(visible, result.accounts, result.firstDay);
        result.openingEntries = openings.size();
        result.transactions.insert(result.transactions.begin(), std::make_move_iterator(openings.begin()),
                                   std::make_move_iterator(openings.end()));
    }
}

void CollectReportRows(TDataBase& db, const TCollectRequest& request, TCollectedRows& result) {
    result.rows.clear();
    result.openings.clear();
    result.listedFrom = 0;
    result.stored.rows.clear();
    result.stored.listedAt.clear();
    result.stored.occurrences.clear();
    std::vector<tavix::TAccount> visible;
    tavix::TTransactionQuery query;
    if (!PrepareQuery(db, request, result, visible, query)) return;

    if (StartsFromFirstTransaction(request.reportType, request.grouping))
        result.openings = OpeningEntries(visible, result.accounts, result.firstDay);
    result.openingEntries = result.openings.size();
    std::vector<TReportRow>& rows = result.rows;
    // Room for every stored row; room for a far larger data base than this one goes back.
    const std::size_t most = result.openings.size() + db.EntryCount(tavix::kTableTransactions);
    if (rows.capacity() > 2 * most + 4096) std::vector<TReportRow>().swap(rows);
    tavix::ReserveLarge(rows, most);
    for (const TTransaction& opening : result.openings)
        rows.emplace_back(opening, true, ReferenceOf(opening, request.grouping));
    result.listedFrom = rows.size();

    // Each row is written once, in the order the query reads the store, and stays there: the
    // query tells where each of its rows in date order was listed. Putting the rows themselves in
    // date order moved every row through memory at random once a report outgrew the cache.
    // A row is an occurrence when it points into the query's own list of them; this spares reading
    // the flag at the far end of every transaction. The list is filled before any row is listed.
    const std::vector<TTransaction>& occurrences = result.stored.occurrences;
    const std::less<const TTransaction*> before;
    const auto isOccurrence = [&](const TTransaction* entry) {
        return !occurrences.empty() && !before(entry, occurrences.data()) &&
               before(entry, occurrences.data() + occurrences.size());
    };
    const int grouping = request.grouping;
    query.onListed = [&rows, &isOccurrence, grouping](const TTransaction& row) {
        rows.emplace_back(row, isOccurrence(&row), ReferenceOf(row, grouping));
    };
    // The description grouping numbers the distinct texts as the store is read in order. An
    // occurrence is numbered too, but holds its own text, which the series read instead. The
    // texts' ids rise with the rows' for the most part: each search starts where the last ended,
    // instead of searching the whole text table for every row.
    std::unordered_map<std::u16string_view, std::uint64_t> textNumbers;
    std::size_t textHint = 0;
    result.descriptions.clear();
    if (grouping == kByDescription)
        query.onListed = [&rows, &isOccurrence, &textNumbers, &textHint, &result,
                          &db](const TTransaction& row) {
            TReportRow& added = rows.emplace_back(row, isOccurrence(&row), 0);
            const auto* text = db.FindTextAscending(row.descriptionId, textHint);
            if (text == nullptr || text->text.View().empty()) return;
            const auto [it, fresh] =
                textNumbers.try_emplace(text->text.View(), result.descriptions.size() + 1);
            if (fresh) result.descriptions.push_back(text->text.View());
            added.reference = it->second;
        };
    db.QueryTransactionRefs(result.stored, result.viewCurrency, query);
}

void CopyReportRows(TDataBase& db, const TCollectedRows& collected, const std::vector<std::size_t>& indices,
                    std::vector<TTransaction>& out) {
    out.clear();
    out.reserve(indices.size());
    for (const std::size_t index : indices) {
        if (index >= collected.Count()) continue;
        const TReportRow& row = collected.Row(index);
        const TTransaction* entry = collected.Entry(index);
        if (!row.owned) {
            const tavix::TBaseEntry* found = db.FindEntry(row.id, tavix::kTableTransactions);
            if (found == nullptr || found->header.typeCode != tavix::kTypeTransaction) continue;
            entry = static_cast<const TTransaction*>(found);
        }
        out.push_back(*entry);
        out.back().netAmount = collected.NetAmount(index);
        out.back().runningBalance = collected.RunningBalance(index);
    }
}

void CopyReportRows(TDataBase& db, const TCollectedRows& collected, std::vector<TTransaction>& out) {
    std::vector<std::size_t> all(collected.Count());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    CopyReportRows(db, collected, all, out);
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

void KeepPeriodOnly(TCollectedRows& collected, ADate periodFirst,
                    std::vector<TFigureOfTransaction>* figures) {
    // Only the date order and its figures are cut; the rows stay where they were listed. The
    // query gives its rows in date order, so what lies before the period is a run at the front,
    // found without reading every row once more through the order.
    std::vector<tavix::TTransactionRef>& refs = collected.stored.rows;
    std::vector<std::uint32_t>& listedAt = collected.stored.listedAt;
    const std::size_t openings = collected.openingEntries;
    const bool cutFigures = figures != nullptr && figures->size() == collected.Count();
    std::size_t low = 0;
    std::size_t high = refs.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (collected.Row(openings + middle).date < periodFirst)
            low = middle + 1;
        else
            high = middle;
    }
    const auto before = static_cast<std::ptrdiff_t>(low);
    refs.erase(refs.begin(), refs.begin() + before);
    listedAt.erase(listedAt.begin(), listedAt.begin() + before);
    // Opening entries go whatever their date: the period may start before the first record.
    if (cutFigures)
        figures->erase(figures->begin(), figures->begin() + static_cast<std::ptrdiff_t>(openings) + before);
    collected.openingEntries = 0;
    collected.openings.clear();
}
