// Typed lists of every kind as copies the caller may keep, and lookups of single fields.
#include <algorithm>

#include "QuerySupport.h"
#include "TavixDB.h"

namespace tavix {

template <typename T>
bool TTavixDB::ListCopies(int32_t typeCode, int table, std::vector<T>& out, bool loadTexts) {
    out.clear();
    std::vector<TBaseEntry*> stored;
    ListEntries(typeCode, table, stored);
    out.reserve(stored.size());
    for (const TBaseEntry* entry : stored) {
        out.push_back(static_cast<const T&>(*entry));
        if (loadTexts) out.back().GetStrings(*this);
    }
    return true;
}

bool TTavixDB::GetAccounts(std::vector<TAccount>& out, bool loadTexts) {
    return ListCopies(kTypeAccount, kTableGeneral, out, loadTexts);
}

bool TTavixDB::GetTransactions(std::vector<TTransaction>& out, bool loadTexts) {
    return ListCopies(kTypeTransaction, kTableTransactions, out, loadTexts);
}

bool TTavixDB::GetScheduledTransactions(std::vector<TScheduledTransaction>& out, bool loadTexts) {
    return ListCopies(kTypeScheduledTransaction, kTableGeneral, out, loadTexts);
}

bool TTavixDB::GetLoans(std::vector<TLoan>& out, bool loadTexts) {
    return ListCopies(kTypeLoan, kTableGeneral, out, loadTexts);
}

bool TTavixDB::GetBudgets(std::vector<TBudget>& out, bool loadTexts) {
    return ListCopies(kTypeBudget, kTableGeneral, out, loadTexts);
}

bool TTavixDB::GetEvents(std::vector<TEvent>& out, bool loadTexts) {
    return ListCopies(kTypeEvent, kTableEvents, out, loadTexts);
}

bool TTavixDB::GetScheduledEvents(std::vector<TScheduledEvent>& out, bool loadTexts) {
    return ListCopies(kTypeScheduledEvent, kTableGeneral, out, loadTexts);
}

bool TTavixDB::GetCurrencies(std::vector<TCurrency>& out, bool loadTexts) {
    return ListCopies(kTypeCurrency, kTableGeneral, out, loadTexts);
}

bool TTavixDB::GetExRates(std::vector<TExRate>& out, bool loadTexts) {
    return ListCopies(kTypeExRate, kTableExRates, out, loadTexts);
}

bool TTavixDB::GetSortOrders(std::vector<TSortOrder>& out, bool loadTexts) {
    return ListCopies(kTypeSortOrder, kTableChildren, out, loadTexts);
}

bool CollectCategories(TTavixDB& db, std::vector<TCategory>& out, bool loadTexts) {
    out.clear();
    std::vector<TBaseEntry*> stored;
    db.ListEntries(kTypeCategory, kTableGeneral, stored);
    out.reserve(stored.size());
    for (const TBaseEntry* entry : stored) {
        out.push_back(static_cast<const TCategory&>(*entry));
        if (loadTexts) out.back().GetStrings(db);
    }
    return true;
}

bool TTavixDB::GetCurrenciesSorted(std::vector<TCurrency>& out, bool all) {
    out.clear();
    std::vector<TCurrency> currencies;
    GetCurrencies(currencies, true);
    // u16string compares code unit by code unit, a proper prefix first: the pickers' order.
    std::stable_sort(currencies.begin(), currencies.end(), [](const TCurrency& a, const TCurrency& b) {
        if ((a.shown != 0) != (b.shown != 0)) return a.shown != 0;
        return a.name < b.name;
    });
    for (TCurrency& currency : currencies)
        if (all || currency.shown != 0) out.push_back(std::move(currency));
    if (out.empty()) {
        out.emplace_back();
        out.back().name = u"<none>";
    }
    return true;
}

// The field lookups check the kind: reading an account's fields from another kind's object
// would read memory that is not there.
uint64_t TTavixDB::GetAccountCurrency(uint64_t accountId) const {
    const TAccount* account = FindAccount(accountId);
    return account ? account->currencyId : 0;
}

int32_t TTavixDB::GetAccountIcon(uint64_t accountId) const {
    const TAccount* account = FindAccount(accountId);
    return account ? account->icon : 0;
}

int32_t TTavixDB::GetCategoryIcon(uint64_t categoryId) const {
    const TCategory* category = FindCategory(categoryId);
    return category ? category->icon : 0;
}

void TTavixDB::GetAccountIds(TIdSet& out) const {
    out.clear();
    std::vector<TBaseEntry*> accounts;
    ListEntries(kTypeAccount, kTableGeneral, accounts);
    // The list leaves out accounts hidden by their own flag; one in a group hidden from the user
    // is as hidden, and its opening balance must not reach his figures.
    for (const TBaseEntry* account : accounts)
        if (!IsAccountGroupHidden(static_cast<const TAccount&>(*account))) out.insert(account->header.id);
}

ADate TTavixDB::GetFirstTransactionDate() const {
    const ADate today = ADate::Today();
    ADate first = today;
    std::vector<TBaseEntry*> transactions;
    ListEntries(kTypeTransaction, kTableTransactions, transactions);
    // The store leaves out only what its own mark hides; the queries also pass over what the
    // user may not see through its accounts or references, and so must the day balances start.
    HiddenRowTest hidden(*this);
    for (const TBaseEntry* entry : transactions) {
        const auto& transaction = static_cast<const TTransaction&>(*entry);
        if (transaction.date < first && !hidden.Rejects(transaction)) first = transaction.date;
    }
    return first;
}

bool TTavixDB::GetAccountGroups(std::vector<TAccGroup>& out) const {
    out.clear();
    return true;
}

} // namespace tavix
