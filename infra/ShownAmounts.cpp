/*
 * Rounds money figures to the decimals of their currency and works out remainders from the rounded
 * figures. AmountAsShown is the base of the rest: amounts are rounded first, subtracted, and the
 * difference is rounded again, because subtracting doubles can leave a tiny binary residue. The
 * functions that return a std::function capture the data base by reference, so it must outlive
 * what they return.
 */
#include "ShownAmounts.h"

#include "Budget.h"
#include "DataBase.h"
#include "LoanFigures.h"
#include "NumberFormatting.h"

#include <algorithm>

namespace {

// As many as the data base formats an amount with.
constexpr int kMostDecimals = 5;

} // namespace

int ShownDecimals(TDataBase& db, std::uint64_t currencyId) {
    // The decimals of a default-built currency, read once, stand in when the id is not found or
    // names an entry of another type. The type code has to be tested before the static_cast, which
    // checks nothing itself.
    static const int blank = tavix::TCurrency().decimals;
    const tavix::TBaseEntry* entry = db.FindEntry(currencyId, tavix::kTableGeneral);
    const int decimals = entry != nullptr && entry->header.typeCode == tavix::kTypeCurrency
                             ? static_cast<const tavix::TCurrency*>(entry)->decimals
                             : blank;
    return std::min(decimals, kMostDecimals);
}

double AmountAsShown(TDataBase& db, double amount, std::uint64_t currencyId) {
    return Settings::RoundAsWritten(amount, ShownDecimals(db, currencyId));
}

ShownLoanFigures LoanFiguresAsShown(TDataBase& db, const tavix::TLoan& loan) {
    ShownLoanFigures figures;
    figures.toRepay = AmountAsShown(db, loan.repaymentAmount, loan.currencyId);
    figures.paid = AmountAsShown(db, loan.paidAmount, loan.currencyId);
    // With two decimals, 100.004 and 33.336 reach SettledRemainder as 100.00 - 33.34 = 66.66,
    // where the raw difference 66.668 would round to 66.67.
    figures.remainder = AmountAsShown(
        db, tavix::SettledRemainder(loan.borrowed != 0, figures.toRepay - figures.paid), loan.currencyId);
    return figures;
}

ShownLoanFigures LoanFiguresInView(TDataBase& db, const tavix::TLoan& loan, long double rate,
                                   std::uint64_t viewCurrency) {
    // Rounding in the loan's own currency comes before the conversion: 10.004 becomes 10.00 and at
    // a rate of 1.5 gives 15.00, not the 15.01 of the unrounded amount.
    const ShownLoanFigures own = LoanFiguresAsShown(db, loan);
    const auto inView = [&](double figure) {
        return AmountAsShown(db, static_cast<double>(figure * rate), viewCurrency);
    };
    ShownLoanFigures figures;
    figures.toRepay = inView(own.toRepay);
    figures.paid = inView(own.paid);
    // Converted on its own, the remainder could read a cent off the other two; a settled loan
    // keeps nothing left.
    figures.remainder =
        own.remainder == 0 ? 0.0 : AmountAsShown(db, figures.toRepay - figures.paid, viewCurrency);
    return figures;
}

std::function<double(const tavix::TLoan& loan)> LoanRemainderAsShown(TDataBase& db) {
    return [&db](const tavix::TLoan& loan) { return LoanFiguresAsShown(db, loan).remainder; };
}

void LoanScheduleAsShown(TDataBase& db, tavix::TLoan& loan) {
    // The remainder before the first transaction: a fixed amount, or one without an account, starts
    // at the amount to pay; otherwise the loan is what its account paid out.
    const double sign = loan.borrowed != 0 ? -1.0 : 1.0;
    double figured = loan.fixed != 0 || loan.accountId == 0 ? sign * loan.totalToPay : 0.0;
    double shown = AmountAsShown(db, figured, loan.currencyId);
    // `figured` follows the stored remainders and `shown` the rounded ones. From 100, stored
    // remainders of 66.666 and 33.332 are two changes of -33.33, so they become 66.67 and 33.34,
    // although 33.332 alone would round to 33.33.
    for (tavix::TTransaction& transaction : loan.transactions) {
        double& after = transaction.loanValues[tavix::kLoanRemainderAfter];
        shown =
            AmountAsShown(db, shown + AmountAsShown(db, after - figured, loan.currencyId), loan.currencyId);
        // The stored value must be kept before it is overwritten, since the next change is
        // measured from it.
        figured = after;
        after = shown;
    }
}

std::function<double(const tavix::TBudget& budget)> BudgetRemainderAsShown(TDataBase& db) {
    return [&db](const tavix::TBudget& budget) {
        // A budget without periods has nothing left; otherwise the last history entry is the
        // current one.
        if (budget.history.empty()) return 0.0;
        const tavix::TBudget::TBudgetHistory& current = budget.history.back();
        return AmountAsShown(db,
                             AmountAsShown(db, current.target, budget.currencyId) -
                                 AmountAsShown(db, current.actual, budget.currencyId),
                             budget.currencyId);
    };
}

std::function<double(double amount, std::uint64_t currencyId)> AmountsAsShown(TDataBase& db) {
    return [&db](double amount, std::uint64_t currencyId) { return AmountAsShown(db, amount, currencyId); };
}
