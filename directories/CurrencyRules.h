#pragma once

// The currencies manager's rules without its window: which currencies the search shows, what the
// buttons allow for a row, and what stands in the way of deleting a currency.

#include "TavixDB.h"

#include <QString>

#include <cstdint>
#include <vector>

// All currencies, shown first, each group by name; those whose upper-cased name or code holds the
// upper-cased search text, or all of them for an empty search.
std::vector<tavix::TCurrency> FilterCurrencies(tavix::TTavixDB& db, const QString& search);

struct CurrencyButtons {
    bool edit = false;
    bool remove = false;
    bool setDefault = false;
    bool shown = true; // the show/hide button offers "Disable" for a shown currency
};
// The currencies an editor of an entry offers: the shown ones, as every picker lists them, and the
// entry's own currency after them when it is not among them (one no longer shown, or one hidden from
// the user). Left out, the first item would stand in for it and OK would move the entry's amounts
// into another currency. 0 or an id that names no currency adds nothing.
std::vector<tavix::TCurrency> OfferedCurrencies(tavix::TTavixDB& db, std::uint64_t kept);
// The name a currency picker shows: none for a currency hidden from the user.
QString OfferedCurrencyName(const tavix::TTavixDB& db, const tavix::TCurrency& currency);

// No row (nullptr): only the commands that need none.
CurrencyButtons ButtonsFor(const tavix::TCurrency* selected);

enum class CurrencyUse { Free, Default, Accounts, LoansOrBudgets, Transactions };
// Every account and account group counts, also those the current user cannot see, every user's
// default currency, every loan and budget, whose amounts are in a currency of their own, and every
// transaction and schedule with an amount entered in it: deleting a currency in use would leave
// amounts without a currency.
CurrencyUse FindCurrencyUse(tavix::TTavixDB& db, std::uint64_t currencyId);
