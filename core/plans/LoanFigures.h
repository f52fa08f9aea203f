#pragma once
// The figures of loans: how much is to be repaid, how much has been paid and what remains, worked
// out from the transactions that carry the loan's id. Lent loans give positive figures, borrowed
// ones negative figures.
#include <cstdint>
#include <functional>
#include <vector>

#include "ADate.h"
#include "Loan.h"
#include "TavixDB.h"
#include "Transaction.h"

namespace tavix {

// What the loans page, the Today panel and the transaction editor ask of CalculateLoans.
struct TTavixDB::TLoanQuery {
    TTavixDB* dataBase = nullptr;         // the caller's data base; the calculation reads the one it runs on
    std::vector<TLoan>* result = nullptr; // refilled with the loans that pass, with their figures
    // Each list, when not empty, keeps the loans whose reference (for tags: one of whose tags) is
    // a listed id or lies below one.
    TIdList categories{};
    TIdList familyMembers{};
    TIdList payees{};
    TIdList projects{};
    TIdList tags{};
    bool statusFilterOn = false;
    bool completedWanted = false; // completed: nothing remains
    uint64_t loanId = 0;          // not 0: only this loan, whatever its state
    // The remainder as the lists show it, which judges the state: converted repayments and large
    // sums leave parts of a cent that a row showing 0.00 must not count as open. None: the
    // remainder as worked out.
    std::function<double(const TLoan& loan)> shownRemainder{};
};
using TLoanQuery = TTavixDB::TLoanQuery;

// What CalculateLoans leaves in TTransaction::loanValues on the copies of a loan's list.
enum LoanValueSlot : int { kLoanProgressAfter = 0, kLoanRemainderAfter = 1 };

// The transaction's amount in the loan's currency: its second amount when that is kept in the
// loan's currency, else the amount of the side that has an account times `accountRate`, the rate
// from that account's currency to the loan's on the transaction's date.
double AmountInLoanCurrency(const TTransaction& transaction, uint64_t loanCurrency, double accountRate = 1.0);

// The rate from the currency of the transaction's account side to the loan's, on its date.
using TLoanRateOf = std::function<double(const TTransaction& transaction)>;

// A remainder within a hundred-thousandth of 0, or an overpayment, reads 0.
double SettledRemainder(bool borrowed, double remainder);

// With the state filter on: completed loans are those with nothing remaining.
bool PassesLoanState(bool completedWanted, double remainder);

// Fills the loan's amount to repay, paid amount, remainder and transaction list from the
// transactions, taken in their order. Only cleared or reconciled ones dated today or earlier count;
// every one of the loan's transactions that is not a transfer is listed, except previews of
// scheduled ones dated after the repayment date. Each listed copy carries its signed amount as its
// net amount, and the loan's progress and remainder after it, counting the planned future ones.
// Amounts in another currency than the loan's are converted by `rateOf` (none: taken as they are).
// `unlistedOpening`, the loan's opening transaction where the user may not see it, counts in its
// place at the loan's own amount but is not listed.
void FigureLoan(TLoan& loan, const std::vector<const TTransaction*>& transactions, ADate today,
                const TLoanRateOf& rateOf = {}, const TTransaction* unlistedOpening = nullptr);

// Sets the loan's payout transaction's money fields, date, references and loan link from the loan.
// The account's side is in the account's currency, converted at the rate of the loan's date when
// the loan is in another; the second amount keeps the loan's own figure.
void FillLoanPayout(const TTavixDB& db, const TLoan& loan, TTransaction& payout);
// The same at the rates of `rates` (another copy's of the data base) in place of the data base's.
void FillLoanPayoutAt(const TTavixDB& db, const TExRateCache& rates, const TLoan& loan, TTransaction& payout);

} // namespace tavix
