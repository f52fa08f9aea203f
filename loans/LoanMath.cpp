#include "LoanMath.h"

#include <cmath>

namespace loanmath {

double MonthlyRate(double ratePercent) {
    return std::fabs(ratePercent * (1.0 / 12.0) * 0.01);
}

double FiniteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

double AmountToPay(const TLoanTerms& terms) {
    const double amount = terms.amount;
    const double m = MonthlyRate(terms.ratePercent);
    if (!(m > kLeastMonthlyRate) || !terms.months || *terms.months < 1) return amount;
    const double n = *terms.months;
    double total = amount;
    if (terms.once) {
        total = amount + amount * m * 12;
    } else if (terms.annuity) {
        // m (1 + m)^n / ((1 + m)^n - 1), written so that a long period cannot overflow the power.
        const double k = m / (1.0 - std::pow(1.0 + m, -n));
        total = k * amount * n;
    } else {
        // n equal parts of the principal, each month's interest on what is still owed before it:
        // the sum of part + rest x m over the n months, rest falling by a part each month.
        total = amount + m * amount * (n + 1) / 2;
    }
    return FiniteOr(total, amount);
}

double Progress(double paid, double toRepay) {
    if (toRepay == 0) return 0;
    return FiniteOr(std::fabs(paid / toRepay), 0);
}

double RepaymentOffer(double remainder, long double rate) {
    return FiniteOr(static_cast<double>(remainder * rate), 0);
}

} // namespace loanmath
