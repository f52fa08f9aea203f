/*
 * Decides which currencies are listed or offered, which commands a selected one allows and what
 * keeps one from being deleted. The functions share no state of their own and write no entries.
 * FindCurrencyUse does switch the data base's current user while it scans, so nothing that depends
 * on the logged-in user may run in the middle of it.
 */
#include "CurrencyRules.h"

#include "AllEntriesView.h"
#include "QtStrings.h"

#include <QLocale>

#include <algorithm>

std::vector<tavix::TCurrency> FilterCurrencies(tavix::TTavixDB& db, const QString& search) {
    std::vector<tavix::TCurrency> all;
    db.GetCurrenciesSorted(all, true);
    const QLocale locale;
    // Search text and currency texts are upper-cased with the same locale, so eu becomes EU and
    // finds both the name Euro and the code EUR.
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
    // The id may belong to another kind of entry in the same table, so the type is checked before
    // the cast.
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
    // A built-in currency can be edited and made the default, but not removed.
    buttons.remove = selected->builtIn == 0;
    buttons.shown = selected->shown != 0;
    return buttons;
}

CurrencyUse FindCurrencyUse(tavix::TTavixDB& db, std::uint64_t currencyId) {
    // Without this early exit, the comparisons below would count every entry whose field is 0.
    if (currencyId == 0) return CurrencyUse::Free;
    if (db.defaultCurrency == currencyId || db.dataBaseHeader.defaultCurrencyId == currencyId)
        return CurrencyUse::Default;
    // Lives until the function returns; its destructor puts the user back on each return path
    // below.
    const AllEntriesView everything(db);
    // Whether any entry of a kind, hidden from the user or not, names the currency in `field`.
    std::vector<tavix::TBaseEntry*> entries;
    // The entry type is deduced from the field pointer and the cast trusts it, so the type code
    // and the field passed in must belong together.
    const auto anyOf = [&]<typename Entry>(std::int32_t type, std::uint64_t Entry::*field,
                                           int table = tavix::kTableGeneral) {
        entries.clear();
        db.ListEntries(type, table, entries);
        return std::any_of(entries.begin(), entries.end(), [&](const tavix::TBaseEntry* entry) {
            return static_cast<const Entry*>(entry)->*field == currencyId;
        });
    };
    // The first kind found is the answer: a currency used by both an account and a transaction is
    // reported as Accounts.
    if (anyOf(tavix::kTypeUser, &tavix::TUser::defaultCurrencyId)) return CurrencyUse::Default;
    if (anyOf(tavix::kTypeAccount, &tavix::TAccount::currencyId) ||
        anyOf(tavix::kTypeAccGroup, &tavix::TAccGroup::currencyId))
        return CurrencyUse::Accounts;
    if (anyOf(tavix::kTypeLoan, &tavix::TLoan::currencyId) ||
        anyOf(tavix::kTypeBudget, &tavix::TBudget::currencyId))
        return CurrencyUse::LoansOrBudgets;
    // An amount entered in another currency than its account's is shown in that currency: without
    // it the figure would read as one of the account's currency.
    constexpr std::uint64_t tavix::TTransaction::*entered = &tavix::TTransaction::secondCurrency;
    // Transactions have a table of their own, while schedules are looked up in the general one
    // through the same field.
    if (anyOf(tavix::kTypeTransaction, entered, tavix::kTableTransactions) ||
        anyOf(tavix::kTypeScheduledTransaction, entered))
        return CurrencyUse::Transactions;
    return CurrencyUse::Free;
}
