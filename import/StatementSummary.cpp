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
    const bool byAmount = r.HasAmount || (!r.HasDebit && !r.HasCredit);
    const double amount = r.HasAmount ? r.Amount : r.Price * r.Quantity;
    // The side the line is booked on and the figure booked there: a withdraw or a target account
    // column alone takes the figure as read on its side; otherwise the statement's account takes
    // it by its sign, or by its debit and credit columns.
    bool out = false;
    double booked = 0;
    if (!r.WithdrawAccount.empty() && r.TargetAccount.empty()) {
        out = true;
        booked = byAmount ? amount : std::fabs(r.Debit);
    } else if (r.WithdrawAccount.empty() && !r.TargetAccount.empty()) {
        booked = byAmount ? amount : r.Credit;
    } else if (byAmount) {
        out = amount < 0;
        booked = std::fabs(amount);
    } else if (BooksDebit(r)) {
        out = true;
        booked = std::fabs(r.Debit);
    } else {
        booked = r.Credit;
    }
    // A negative quantity turns the booked figure of its side.
    if (r.HasQuantity && r.Quantity < 0) booked = -std::fabs(booked);
    return out ? -booked : booked;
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
