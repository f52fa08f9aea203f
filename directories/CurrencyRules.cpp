#include "CurrencyRules.h"

#include "QtStrings.h"

#include <QLocale>

#include <algorithm>

namespace {

// Lists what the administrator would see, whoever is logged in, and puts the user back after.
class AllEntriesView {
public:
    explicit AllEntriesView(tavix::TTavixDB& db) : db_(db), user_(db.currentUser) { db_.currentUser = 0; }
    ~AllEntriesView() { db_.currentUser = user_; }
    AllEntriesView(const AllEntriesView&) = delete;
    AllEntriesView& operator=(const AllEntriesView&) = delete;

private:
    tavix::TTavixDB& db_;
    std::uint64_t user_;
};

} // namespace

std::vector<tavix::TCurrency> FilterCurrencies(tavix::TTavixDB& db, const QString& search) {
    std::vector<tavix::TCurrency> all;
    db.GetCurrenciesSorted(all, true);
    const QLocale locale;
    const QString wanted = locale.toUpper(search);
    std::vector<tavix::TCurrency> rows;
    for (tavix::TCurrency& currency : all) {
        if (!wanted.isEmpty() && !locale.toUpper(ToQString(currency.name)).contains(wanted) &&
            !locale.toUpper(ToQString(currency.GetCode())).contains(wanted))
            continue;
        rows.push_back(std::move(currency));
    }
    return rows;
}

std::vector<tavix::TCurrency> OfferedCurrencies(tavix::TTavixDB& db, std::uint64_t kept) {
    std::vector<tavix::TCurrency> offered;
    db.GetCurrenciesSorted(offered, false);
    if (kept == 0 || std::any_of(offered.begin(), offered.end(), [kept](const tavix::TCurrency& currency) {
            return currency.header.id == kept;
        }))
        return offered;
    const tavix::TBaseEntry* stored = db.FindEntry(kept, tavix::kTableGeneral);
    if (stored == nullptr || stored->header.typeCode != tavix::kTypeCurrency) return offered;
    offered.push_back(static_cast<const tavix::TCurrency&>(*stored));
    offered.back().GetStrings(db);
    return offered;
}

QString OfferedCurrencyName(const tavix::TTavixDB& db, const tavix::TCurrency& currency) {
    return db.IsHiddenForCurrentUser(currency.header) ? QString() : ToQString(currency.name);
}

CurrencyButtons ButtonsFor(const tavix::TCurrency* selected) {
    CurrencyButtons buttons;
    if (selected == nullptr) return buttons;
    buttons.edit = true;
    buttons.setDefault = true;
    buttons.remove = selected->builtIn == 0;
    buttons.shown = selected->shown != 0;
    return buttons;
}

CurrencyUse FindCurrencyUse(tavix::TTavixDB& db, std::uint64_t currencyId) {
    if (currencyId == 0) return CurrencyUse::Free;
    if (db.defaultCurrency == currencyId || db.dataBaseHeader.defaultCurrencyId == currencyId)
        return CurrencyUse::Default;
    const AllEntriesView everything(db);
    std::vector<tavix::TBaseEntry*> entries;
    db.ListEntries(tavix::kTypeUser, tavix::kTableGeneral, entries);
    for (const tavix::TBaseEntry* entry : entries)
        if (static_cast<const tavix::TUser*>(entry)->defaultCurrencyId == currencyId)
            return CurrencyUse::Default;
    entries.clear();
    db.ListEntries(tavix::kTypeAccount, tavix::kTableGeneral, entries);
    for (const tavix::TBaseEntry* entry : entries)
        if (static_cast<const tavix::TAccount*>(entry)->currencyId == currencyId)
            return CurrencyUse::Accounts;
    entries.clear();
    db.ListEntries(tavix::kTypeAccGroup, tavix::kTableGeneral, entries);
    for (const tavix::TBaseEntry* entry : entries)
        if (static_cast<const tavix::TAccGroup*>(entry)->currencyId == currencyId)
            return CurrencyUse::Accounts;
    entries.clear();
    db.ListEntries(tavix::kTypeLoan, tavix::kTableGeneral, entries);
    for (const tavix::TBaseEntry* entry : entries)
        if (static_cast<const tavix::TLoan*>(entry)->currencyId == currencyId)
            return CurrencyUse::LoansOrBudgets;
    entries.clear();
    db.ListEntries(tavix::kTypeBudget, tavix::kTableGeneral, entries);
    for (const tavix::TBaseEntry* entry : entries)
        if (static_cast<const tavix::TBudget*>(entry)->currencyId == currencyId)
            return CurrencyUse::LoansOrBudgets;
    return CurrencyUse::Free;
}
