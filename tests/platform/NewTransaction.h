#pragma once

// A transaction row as the test fixtures enter it, before it is added to their data base.

#include "Transaction.h"

#include <cstdint>

// `amount` out of `from` and into `to`, either 0 for none: a transfer, an expense or an income.
inline tavix::TTransaction NewTransaction(tavix::ADate date, std::uint64_t from, std::uint64_t to,
                                          double amount) {
    tavix::TTransaction row;
    row.date = date;
    row.sourceAccount = from;
    row.targetAccount = to;
    row.amountOut = from != 0 ? amount : 0;
    row.amountIn = to != 0 ? amount : 0;
    return row;
}
