#include "StatementSummary.h"

#include <cmath>

namespace ExportUtils {

std::u16string SummaryAccountOf(const ImportTransactionInfo& r, StatementFormat format) {
    std::u16string account = r.StatementAccount;
    if (account.empty() && format == StatementFormat::Csv)
        account = !r.Account.empty()           ? r.Account
                  : !r.WithdrawAccount.empty() ? r.WithdrawAccount
                                               : r.TargetAccount;
    if (!r.AccountType.empty()) account += (account.empty() ? u"" : u" ") + (u"(" + r.AccountType + u")");
    return account;
}

double SignedAmountOf(const ImportTransactionInfo& r) {
    if (r.HasAmount || (!r.HasDebit && !r.HasCredit && !r.HasPrice)) return r.Amount;
    if (r.HasDebit || r.HasCredit)
        return (r.HasCredit ? r.Credit : 0) - (r.HasDebit ? std::fabs(r.Debit) : 0);
    return r.Price * r.Quantity;
}

void TStatementSummary::Add(const ImportTransactionInfo& record) {
    std::u16string account = SummaryAccountOf(record, format_);
    Totals& totals = accounts_[account];
    if (record.BalanceLine) {
        ++totals.balanceLines;
        return;
    }
    totals.sum += SignedAmountOf(record);
    // The lines of one split transaction count as one transaction.
    if (record.SplitGroup == 0 || groups_.insert({std::move(account), record.SplitGroup}).second)
        ++totals.transactions;
}

} // namespace ExportUtils
