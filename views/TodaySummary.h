#pragma once

// The figures of the Today panel's summary, worked out without a widget: the cleared balance of
// every account and the loans still open, each converted into the default currency, and the month that
// the compact calendar shows while "Current month" is ticked.

#include "ADate.h"

#include <utility>

class TDataBase;

struct TTodayTotals {
    // The cleared balance of every account the user may see, hidden ones included: the balance the
    // account tree shows, as a bank statement would.
    double accounts = 0;
    double loans = 0; // lent remainders less borrowed ones
    double Sum() const { return accounts + loans; }
};

TTodayTotals ComputeTodayTotals(TDataBase& db, tavix::ADate today);

// First and last day of the month of `day`.
std::pair<tavix::ADate, tavix::ADate> MonthOf(tavix::ADate day);
