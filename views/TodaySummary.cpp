#include "TodaySummary.h"

#include "DataBase.h"
#include "LoanFigures.h"
#include "ShownAmounts.h"

#include <vector>

TTodayTotals ComputeTodayTotals(TDataBase& db, tavix::ADate today) {
    TTodayTotals totals;
    const std::uint64_t currency = db.defaultCurrency;
    std::vector<tavix::TAccount> accounts;
    db.QueryAccounts(accounts, 0, false, today);
    // Each figure as shown, so that the sum below them is what the user adds up: the accounts as
    // the account tree's Overall balance (converted, then rounded once), the loans as the Loans
    // panel's Total (the sum of its rows as shown).
    for (const tavix::TAccount& account : accounts)
        totals.accounts +=
            account.clearedBalance * static_cast<double>(db.GetExRate(account.currencyId, currency));
    totals.accounts = AmountAsShown(db, totals.accounts, currency);
    std::vector<tavix::TLoan> loans;
    tavix::TLoanQuery query;
    query.dataBase = &db;
    query.result = &loans;
    db.CalculateLoans(query);
    for (const tavix::TLoan& loan : loans)
        // As the Loans panel shows it, so that its Total and this figure agree to the cent.
        totals.loans +=
            LoanFiguresInView(db, loan, db.GetExRate(loan.currencyId, currency), currency).remainder;
    totals.loans = AmountAsShown(db, totals.loans, currency);
    return totals;
}

std::pair<tavix::ADate, tavix::ADate> MonthOf(tavix::ADate day) {
    const auto year = day.Year();
    const auto month = static_cast<std::int16_t>(day.Month());
    const auto last = static_cast<std::int16_t>(tavix::ADate::DaysInMonth(year, month));
    return {tavix::ADate::FromYmd(year, month, 1), tavix::ADate::FromYmd(year, month, last)};
}
