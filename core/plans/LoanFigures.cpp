#include "LoanFigures.h"

#include <algorithm>
#include <unordered_map>

#include "QuerySupport.h"

namespace tavix {
namespace {

constexpr double kRemainderTolerance = 0.00001;

} // namespace

double AmountInLoanCurrency(const TTransaction& transaction, uint64_t loanCurrency, double accountRate) {
    if (transaction.secondCurrency != 0 && transaction.secondCurrency == loanCurrency)
        return transaction.secondAmount;
    return (transaction.sourceAccount != 0 ? transaction.amountOut : transaction.amountIn) * accountRate;
}

double SettledRemainder(bool borrowed, double remainder) {
    if (borrowed) return remainder > -kRemainderTolerance ? 0.0 : remainder;
    return remainder < kRemainderTolerance ? 0.0 : remainder;
}

bool PassesLoanState(bool completedWanted, double remainder) {
    return (remainder == 0) == completedWanted;
}

void FigureLoan(TLoan& loan, const std::vector<const TTransaction*>& transactions, ADate today,
                const TLoanRateOf& rateOf, const TTransaction* unlistedOpening) {
    const bool borrowed = loan.borrowed != 0;
    const bool fixed = loan.fixed != 0;
    const double sign = borrowed ? -1.0 : 1.0;
    // Without a fixed amount the loan is what was paid out through its account.
    double toRepay = fixed || loan.accountId == 0 ? sign * loan.totalToPay : 0.0;
    double paid = 0;
    double planTotal = toRepay;
    double planPaid = 0;

    const auto amountOf = [&](const TTransaction& transaction) {
        const bool inLoanCurrency =
            transaction.secondCurrency != 0 && transaction.secondCurrency == loan.currencyId;
        const double rate = rateOf && !inLoanCurrency ? rateOf(transaction) : 1.0;
        return AmountInLoanCurrency(transaction, loan.currencyId, rate);
    };
    const auto count = [&](const TTransaction& transaction, double amount) {
        if (transaction.status == kTransactionUncleared && transaction.date <= today) return;
        const bool past = transaction.date <= today;
        // A lent loan is repaid into an account and a borrowed one out of one; the other
        // direction is the loan's own money going out or coming in.
        const bool repayment = borrowed ? transaction.sourceAccount != 0 : transaction.targetAccount != 0;
        const double signedAmount = sign * amount;
        if (repayment) {
            planPaid += signedAmount;
            if (past) paid += signedAmount;
        } else if (!fixed) {
            planTotal += signedAmount;
            if (past) toRepay += signedAmount;
        }
    };
    // The opening counts in its place among the others, as it would were it listed, at the loan's
    // own amount, which the user sees: the figure of a booking closed to him is never shown.
    const auto countOpeningBefore = [&](const TTransaction* next) {
        if (unlistedOpening == nullptr) return;
        if (next != nullptr && std::pair(next->date, next->header.id) <
                                   std::pair(unlistedOpening->date, unlistedOpening->header.id))
            return;
        count(*unlistedOpening, loan.amount);
        unlistedOpening = nullptr;
    };

    loan.transactions.clear();
    loan.transactions.reserve(transactions.size());
    for (const TTransaction* transaction : transactions) {
        if (transaction->loanId != loan.header.id || transaction->IsTransfer()) continue;
        if (transaction->isOccurrence && transaction->date > loan.repaymentDate) continue;

        countOpeningBefore(transaction);
        const double amount = amountOf(*transaction);
        count(*transaction, amount);

        TTransaction& copy = loan.transactions.emplace_back(*transaction);
        copy.netAmount = transaction->sourceAccount != 0 ? -amount : amount;
        copy.loanValues[kLoanProgressAfter] = planTotal != 0 ? planPaid / planTotal : 0.0;
        copy.loanValues[kLoanRemainderAfter] = planTotal - planPaid;
    }

    countOpeningBefore(nullptr);
    loan.repaymentAmount = toRepay;
    loan.paidAmount = paid;
    loan.remainder = SettledRemainder(borrowed, toRepay - paid);
}

namespace {

// `rate` gives the rate from one currency to another on a day.
template <typename Rate>
void FillPayoutAt(const TTavixDB& db, const TLoan& loan, TTransaction& payout, Rate&& rate) {
    const bool borrowed = loan.borrowed != 0;
    // As a transfer between two currencies keeps each side in its account's currency; the loan
    // figures read the second amount, so they stay in the loan's currency whatever the rate.
    const uint64_t accountCurrency = db.GetAccountCurrency(loan.accountId);
    const double accountAmount =
        accountCurrency != 0 && loan.currencyId != 0
            ? loan.amount * static_cast<double>(rate(loan.currencyId, accountCurrency, loan.date))
            : loan.amount;
    payout.sourceAccount = borrowed ? 0 : loan.accountId;
    payout.amountOut = borrowed ? 0.0 : accountAmount;
    payout.targetAccount = borrowed ? loan.accountId : 0;
    payout.amountIn = borrowed ? accountAmount : 0.0;
    payout.secondCurrency = loan.currencyId;
    payout.secondAmount = loan.amount;
    payout.date = loan.date;
    payout.familyMember = loan.familyMember;
    payout.payee = loan.payee;
    payout.project = loan.project;
    payout.loanId = loan.header.id;
}

} // namespace

void FillLoanPayout(const TTavixDB& db, const TLoan& loan, TTransaction& payout) {
    FillPayoutAt(db, loan, payout,
                 [&db](uint64_t from, uint64_t to, ADate day) { return db.GetExRateOn(from, to, day); });
}

void FillLoanPayoutAt(const TTavixDB& db, const TExRateCache& rates, const TLoan& loan,
                      TTransaction& payout) {
    FillPayoutAt(db, loan, payout,
                 [&rates](uint64_t from, uint64_t to, ADate day) { return ExRateOn(rates, from, to, day); });
}

namespace {

// The opening transaction of a loan that is figured from its account where the user may not see
// it (closed by its own flag or its references): the loan itself he may see, and without the money
// it was opened with, it would read as repaid by its first repayment.
const TTransaction* UnseenOpening(const TTavixDB& db, const TLoan& loan,
                                  const std::vector<const TTransaction*>& listed, ADate lastDay) {
    if (loan.fixed != 0 || loan.accountId == 0 || loan.payoutTransactionId == 0) return nullptr;
    for (const TTransaction* transaction : listed)
        if (transaction->header.id == loan.payoutTransactionId) return nullptr;
    const TBaseEntry* entry = db.FindEntry(loan.payoutTransactionId, kTableTransactions);
    if (entry == nullptr || entry->header.typeCode != kTypeTransaction) return nullptr;
    const auto* opening = static_cast<const TTransaction*>(entry);
    // Past the query's last day it would not count had he seen it.
    if (opening->loanId != loan.header.id || opening->IsTransfer() || opening->date > lastDay) return nullptr;
    return opening;
}

} // namespace

bool TTavixDB::CalculateLoans(TLoanQuery query) {
    if (!query.result) return false;
    std::vector<TLoan>& loans = *query.result;
    const ADate today = ADate::Today();
    GetLoans(loans, false);

    ReferenceFilter references{{*this, query.categories},
                               {*this, query.familyMembers},
                               {*this, query.payees},
                               {*this, query.projects}};
    CategoryListTest tagTest(*this, query.tags);
    // The filters read each loan in turn; a loan that fails one is dropped at once.
    ADate lastDay = today;
    size_t kept = 0;
    for (TLoan& loan : loans) {
        if (query.loanId != 0 && loan.header.id != query.loanId) continue;
        // A loan through an account hidden from the user is hidden with it, as its transactions are.
        if (!references.Passes(loan) || IsEntryHidden(loan) || IsAccountHidden(loan.accountId)) continue;
        loan.GetStrings(*this);
        if (!tagTest.PassesAny(loan.tags)) continue;
        lastDay = std::max(lastDay, loan.repaymentDate);
        if (&loans[kept] != &loan) loans[kept] = std::move(loan);
        ++kept;
    }
    loans.resize(kept);
    if (loans.empty()) return true;

    // From the first day of the calendar, so every repayment ever made counts.
    TTransactionQuery loanRows{.firstDay = ADate{0}, .lastDay = lastDay, .loansOnly = true};
    GetAccountIds(loanRows.accounts);
    std::vector<TTransaction> queried;
    QueryTransactions(queried, defaultCurrency, std::move(loanRows));

    // Each loan walks only its own transactions, in the query's order.
    std::unordered_map<uint64_t, std::vector<const TTransaction*>> byLoan;
    for (const TTransaction& transaction : queried)
        if (transaction.loanId != 0) byLoan[transaction.loanId].push_back(&transaction);

    const std::vector<const TTransaction*> none;
    kept = 0;
    for (TLoan& loan : loans) {
        // Deleting its account took the money the loan was opened with: it is a loan without an
        // account now, owed as its amount to pay says, not settled by its first repayment.
        if (loan.accountId != 0 && FindAccount(loan.accountId) == nullptr) loan.accountId = 0;
        auto it = byLoan.find(loan.header.id);
        // A repayment through an account of another currency counts at the rate of its day.
        const TLoanRateOf rateOf = [this, &loan](const TTransaction& transaction) {
            const uint64_t account =
                transaction.sourceAccount != 0 ? transaction.sourceAccount : transaction.targetAccount;
            const uint64_t currency = GetAccountCurrency(account);
            if (currency == 0 || loan.currencyId == 0) return 1.0;
            return static_cast<double>(GetExRateOn(currency, loan.currencyId, transaction.date));
        };
        const std::vector<const TTransaction*>& listed = it == byLoan.end() ? none : it->second;
        FigureLoan(loan, listed, today, rateOf, UnseenOpening(*this, loan, listed, lastDay));
        if (query.statusFilterOn && loan.header.id != query.loanId &&
            !PassesLoanState(query.completedWanted,
                             query.shownRemainder ? query.shownRemainder(loan) : loan.remainder))
            continue;
        if (&loans[kept] != &loan) loans[kept] = std::move(loan);
        ++kept;
    }
    loans.resize(kept);
    return true;
}

} // namespace tavix
