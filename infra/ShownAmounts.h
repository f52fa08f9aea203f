#pragma once

// Figures as a currency shows them. A list adds up the figures of its rows in this form, so that a
// group's sum and a row's remainder are what the user works out from the figures on the screen,
// also where a rate of exchange leaves parts of a cent.

#include <cstdint>
#include <functional>

class TDataBase;
namespace tavix {
class TBudget;
class TLoan;
} // namespace tavix

// The decimals the currency's amounts are shown with (those of a blank currency for an unknown id).
int ShownDecimals(TDataBase& db, std::uint64_t currencyId);
// The amount rounded to those decimals, as the user reads it.
double AmountAsShown(TDataBase& db, double amount, std::uint64_t currencyId);

// A loan's figures as its row, its section, the Total and the Overview show them: rounded to the
// cents of the loan's currency, the remainder worked out from the rounded figures. Repayments
// converted at the rate of their day leave parts of a cent.
struct ShownLoanFigures {
    double toRepay = 0;
    double paid = 0;
    double remainder = 0;
};
ShownLoanFigures LoanFiguresAsShown(TDataBase& db, const tavix::TLoan& loan);
// The figures above converted at `rate` into the view currency and rounded to its cents, the
// remainder worked out from the two converted figures: what the Loans panel's sections and Total
// add, and the Overview with them.
ShownLoanFigures LoanFiguresInView(TDataBase& db, const tavix::TLoan& loan, long double rate,
                                   std::uint64_t viewCurrency);
// The remainder above, for the loan queries that judge a loan completed as its row shows it.
std::function<double(const tavix::TLoan& loan)> LoanRemainderAsShown(TDataBase& db);

// The remainder after each of the loan's transactions as its list shows it: the loan's starting
// figure as written, then each transaction's change to it rounded as written, so that a row's
// remainder is the one before it less the repayment shown beside it. Amounts converted at the rate
// of their day leave parts of a cent.
void LoanScheduleAsShown(TDataBase& db, tavix::TLoan& loan);

// The current period's remainder of a budget (target less actual, in their stored signs) worked
// out from the two figures as its row shows them, for the queries that judge a budget's state.
std::function<double(const tavix::TBudget& budget)> BudgetRemainderAsShown(TDataBase& db);
// AmountAsShown over this data base, for the budget queries that count each row as shown.
std::function<double(double amount, std::uint64_t currencyId)> AmountsAsShown(TDataBase& db);
