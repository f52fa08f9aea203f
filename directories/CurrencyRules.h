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
// No row (nullptr): only the commands that need none.
CurrencyButtons ButtonsFor(const tavix::TCurrency* selected);

enum class CurrencyUse { Free, Default, Accounts };
// Every account and account group counts, also those the current user cannot see, and every
// user's default currency: deleting a currency in use would leave amounts without a currency.
CurrencyUse FindCurrencyUse(tavix::TTavixDB& db, std::uint64_t currencyId);
