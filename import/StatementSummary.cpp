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

bool BooksDebit(const ImportTransactionInfo& r) {
    return r.HasDebit && !(r.HasCredit && r.Debit == 0 && r.Credit != 0);
}

double SignedAmountOf(const ImportTransactionInfo& r) {
    // QIF and OFX records carry no presence marks: their amount is signed already.
    if (!r.HasAmount && !r.HasDebit && !r.HasCredit && !r.HasPrice) return r.Amount;
    double value = 0;
    if (r.HasAmount || (!r.HasDebit && !r.HasCredit))
        value = r.HasAmount ? r.Amount : r.Price * r.Quantity;
    else if (BooksDebit(r))
        value = -std::fabs(r.Debit);
    else if (r.HasCredit)
        value = r.Credit; // booked into the account as read
    // A negative quantity turns the booked amount of its side.
    if (r.HasQuantity && r.Quantity < 0) {
        const bool out = r.HasAmount || (!r.HasDebit && !r.HasCredit) ? value < 0 : BooksDebit(r);
        value = out ? std::fabs(value) : -std::fabs(value);
    }
    return value;
}

void TStatementSummary::Add(const ImportTransactionInfo& record) {
    std::u16string account = SummaryAccountOf(record, format_);
    Totals& totals = accounts_[account];
    if (record.BalanceLine) {
        ++totals.balanceLines;
        return;
    }
    // Its figure is no amount of the statement (a foreign amount without its rate, a sign against
    // its mark, no digit at all).
    if (record.AmountUnreadable) {
        ++totals.unreadable;
        return;
    }
    totals.sum += SignedAmountOf(record);
    // The lines of one split transaction count as one transaction.
    if (record.SplitGroup == 0 || groups_.insert({std::move(account), record.SplitGroup}).second)
        ++totals.transactions;
}

} // namespace ExportUtils
