#include "MergedLoans.h"

#include "Loan.h"
#include "Transaction.h"

namespace tavix {

namespace {

const TLoan* StoredLoan(const TCoreDB& store, uint64_t id) {
    return dynamic_cast<const TLoan*>(store.FindEntry(id, kTableGeneral));
}

// The loan's payout transaction of that id, when it is there and still belongs to the loan.
bool IsPayoutOf(const TCoreDB& store, uint64_t transactionId, uint64_t loanId) {
    const auto* transaction =
        dynamic_cast<const TTransaction*>(store.FindEntry(transactionId, kTableTransactions));
    return transaction != nullptr && transaction->loanId == loanId;
}

} // namespace

void TLoansOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    const auto* theirs = dynamic_cast<const TLoan*>(entry);
    if (!theirs || theirs->payoutTransactionId == 0) return;
    const TLoan* mine = StoredLoan(store, header.id);
    if (!mine || mine->payoutTransactionId == 0 || mine->payoutTransactionId == theirs->payoutTransactionId)
        return;
    loans_.push_back({header.id, mine->payoutTransactionId, theirs->payoutTransactionId});
}

std::vector<TLoansOfMerge::TDrop> TLoansOfMerge::PayoutsToDrop(const TCoreDB& store, bool import) const {
    std::vector<TDrop> drops;
    for (const TTwoPayouts& loan : loans_) {
        const TLoan* kept = StoredLoan(store, loan.loan);
        if (!kept || !IsPayoutOf(store, kept->payoutTransactionId, loan.loan)) continue;
        uint64_t other = 0;
        if (kept->payoutTransactionId == loan.local)
            other = loan.incoming;
        else if (kept->payoutTransactionId == loan.incoming && !import)
            other = loan.local;
        if (other != 0 && IsPayoutOf(store, other, loan.loan)) drops.push_back({other, !import});
    }
    return drops;
}

} // namespace tavix
