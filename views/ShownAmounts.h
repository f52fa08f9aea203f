#pragma once

// Figures as a currency shows them. A list adds up the figures of its rows in this form, so that a
// group's sum and a row's remainder are what the user works out from the figures on the screen,
// also where a rate of exchange leaves parts of a cent.

#include <cstdint>

class TDataBase;

// The decimals the currency's amounts are shown with (those of a blank currency for an unknown id).
int ShownDecimals(TDataBase& db, std::uint64_t currencyId);
// The amount rounded to those decimals, as the user reads it.
double AmountAsShown(TDataBase& db, double amount, std::uint64_t currencyId);
