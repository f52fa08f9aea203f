#pragma once
// The loan editor's and the Loans panel's arithmetic, free of widgets: the amount to pay that the
// terms give, the progress of a loan, and the amount a repayment is offered with.

#include <cstdint>
#include <optional>

namespace loanmath {

// The repayment terms as the editor's fields give them.
struct TLoanTerms {
    double amount = 0;
    double ratePercent = 0;    // per year; its sign is ignored
    bool once = true;          // charged once over the whole period, else per year
    bool annuity = false;      // equal payments, else equal parts of the principal
    std::optional<int> months; // none while the field is empty
};

// Below this monthly rate the interest is too small to count.
inline constexpr double kLeastMonthlyRate = 0.0001;

double MonthlyRate(double ratePercent);

// The amount to pay: the amount with its interest. No interest without a readable rate above the
// least one or with fewer than one month; a figure that cannot be represented gives the amount.
double AmountToPay(const TLoanTerms& terms);

// The value, or the fallback when it is not a finite number.
double FiniteOr(double value, double fallback);

// How much of the amount to repay is paid, as a ratio of their absolute values; 0 when there is
// nothing to repay.
double Progress(double paid, double toRepay);

// The repayment offered for a remainder in the loan's currency, in the currency of the account the
// repayment goes through, converted at `rate` (units of the account's currency per unit of the
// loan's). 0 when nothing remains or the figure is not finite.
double RepaymentOffer(double remainder, long double rate);

} // namespace loanmath
