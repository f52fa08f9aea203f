#include "MergedLoans.h"

#include "Currency.h"
#include "EntryIds.h"
#include "LoanFigures.h"
#include "Transaction.h"

namespace tavix {

namespace {

const TLoan* StoredLoan(const TCoreDB& store, uint64_t id) {
    return dynamic_cast<const TLoan*>(store.FindEntry(id, kTableGeneral));
}

const TTransaction* PayoutOf(const TCoreDB& store, uint64_t transactionId, uint64_t loanId) {
    const auto* transaction =
        dynamic_cast<const TTransaction*>(store.FindEntry(transactionId, kTableTransactions));
    return transaction != nullptr && transaction->loanId == loanId ? transaction : nullptr;
}

// The loan's payout transaction of that id, when it is there and still belongs to the loan.
bool IsPayoutOf(const TCoreDB& store, uint64_t transactionId, uint64_t loanId) {
    return transactionId != 0 && PayoutOf(store, transactionId, loanId) != nullptr;
}

// Whether the payout holds what the loan logic sets in it, as `made` has it.
bool SameLoanFields(const TTransaction& payout, const TTransaction& made) {
    return payout.sourceAccount == made.sourceAccount && payout.targetAccount == made.targetAccount &&
           payout.amountOut == made.amountOut && payout.amountIn == made.amountIn &&
           payout.secondCurrency == made.secondCurrency && payout.secondAmount == made.secondAmount &&
           payout.date == made.date && payout.familyMember == made.familyMember &&
           payout.payee == made.payee && payout.project == made.project;
}

bool ClosedToUser(const TCoreDB& store, const THeader& header) {
    return store.IsHiddenForCurrentUser(header) || store.IsReadOnlyForCurrentUser(header);
}

// Stores a changed copy of an entry of the store above every version either copy had, marks and
// owner kept.
template <typename Kind, typename Change>
bool StoreAnew(TCoreDB& store, const Kind& stored, Change&& change) {
    std::unique_ptr<TBaseEntry> copy = stored.Clone();
    copy->GetStrings(store);
    change(static_cast<Kind&>(*copy));
    copy->header.stamp = NextStampAfter(stored.header.stamp);
    return store.StoreEntryKeepingAccess(copy);
}

} // namespace

void TLoansOfMerge::NoteLocal(const std::vector<TBaseEntry*>& loans, const std::vector<TBaseEntry*>& rates) {
    for (const TBaseEntry* entry : rates)
        if (const auto* rate = dynamic_cast<const TExRate*>(entry))
            AddToExRateCache(localRates_, entry->header.id, *rate);
    SortExRateCache(localRates_);
    for (const TBaseEntry* entry : loans) {
        const auto* loan = dynamic_cast<const TLoan*>(entry);
        if (!loan) continue;
        local_[loan->header.id] = std::make_unique<TLoan>(*loan);
        if (loan->payoutTransactionId != 0) localPayouts_.insert(loan->payoutTransactionId);
    }
}

void TLoansOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store) {
    // As an entry or a deletion, the other copy knows the payout.
    if (localPayouts_.count(header.id)) localPayoutsThere_.insert(header.id);
    if (header.typeCode == kTypeExRate) {
        if (const auto* rate = dynamic_cast<const TExRate*>(entry))
            AddToExRateCache(incomingRates_, header.id, *rate);
        return;
    }
    if (const auto* transaction = dynamic_cast<const TTransaction*>(entry)) {
        if (transaction->loanId != 0 && !store.FindEntry(header.id, kTableTransactions) &&
            !store.FindDeletionMarker(header.id))
            newLoanTransactions_.insert(header.id);
        return;
    }
    const auto* theirs = dynamic_cast<const TLoan*>(entry);
    if (!theirs) return;
    incoming_[header.id] = std::make_unique<TLoan>(*theirs);
    if (theirs->payoutTransactionId == 0) return;
    const TLoan* mine = StoredLoan(store, header.id);
    if (!mine || mine->payoutTransactionId == 0 || mine->payoutTransactionId == theirs->payoutTransactionId)
        return;
    loans_.push_back({header.id, mine->payoutTransactionId, theirs->payoutTransactionId});
}

bool TLoansOfMerge::KeepPayoutsNamed(TCoreDB& store, bool import) const {
    bool stored = false;
    for (const auto& [id, theirs] : incoming_) {
        const auto local = local_.find(id);
        const TLoan* kept = StoredLoan(store, id);
        if (local == local_.end() || !kept) continue;
        const TLoan& mine = *local->second;
        const TLoan* named = nullptr; // the version whose account and payout the kept loan takes
        if (import) {
            if (mine.payoutTransactionId != kept->payoutTransactionId && !ClosedToUser(store, kept->header) &&
                IsPayoutOf(store, mine.payoutTransactionId, id))
                named = &mine;
        } else if (kept->accountId == 0 && kept->payoutTransactionId == 0) {
            // A loan kept whole from the copy that had no account and never saw the payout: the
            // account was given on the other one, as a merge by its fields would keep it.
            const std::uint64_t loanId = id; // a structured binding is not captured by every compiler
            const auto madeOnOneSide = [&](const TLoan& made, const TLoan& other, bool knownToOther) {
                return made.accountId != 0 && other.accountId == 0 && other.payoutTransactionId == 0 &&
                       !knownToOther && IsPayoutOf(store, made.payoutTransactionId, loanId);
            };
            if (madeOnOneSide(mine, *theirs, localPayoutsThere_.count(mine.payoutTransactionId) != 0))
                named = &mine;
            else if (madeOnOneSide(*theirs, mine,
                                   newLoanTransactions_.count(theirs->payoutTransactionId) == 0))
                named = theirs.get();
        }
        if (named == nullptr) continue;
        stored = StoreAnew(store, *kept,
                           [named](TLoan& loan) {
                               loan.accountId = named->accountId;
                               loan.payoutTransactionId = named->payoutTransactionId;
                           }) ||
                 stored;
    }
    return stored;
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
        // An import declines only what it brought: a payout it names that was here stays.
        if (import && !newLoanTransactions_.count(other)) continue;
        if (other != 0 && IsPayoutOf(store, other, loan.loan)) drops.push_back({other, !import});
    }
    return drops;
}

bool TLoansOfMerge::FollowKeptLoans(TTavixDB& db, bool import) {
    if (incoming_.empty()) return false;
    // The payouts are worked out at the rates the merge has left.
    db.RebuildExRateCache();
    SortExRateCache(incomingRates_);
    bool stored = false;
    for (const auto& [id, theirs] : incoming_) {
        const auto local = local_.find(id);
        const TLoan* kept = StoredLoan(db, id);
        if (local == local_.end() || !kept) continue;
        const TTransaction* payout =
            kept->payoutTransactionId != 0 ? PayoutOf(db, kept->payoutTransactionId, id) : nullptr;
        if (!payout) continue;
        // Whether the payout stands as the loan logic makes it from the version of the loan at
        // the rates given, or at the merged ones where none are.
        const auto madeFrom = [&](const TLoan& version, const TExRateCache* rates) {
            TTransaction made = *payout;
            if (rates != nullptr)
                FillLoanPayoutAt(db, *rates, version, made);
            else
                FillLoanPayout(db, version, made);
            return SameLoanFields(*payout, made);
        };
        // Each copy's payout converts at the rates that copy held when it stored the loan.
        if (madeFrom(*kept, nullptr) || madeFrom(*kept, &localRates_) || madeFrom(*kept, &incomingRates_))
            continue;
        // A plain user's import changes no booking he may not change as any other.
        if (import &&
            (ClosedToUser(db, payout->header) || ClosedToUser(db, kept->header) ||
             db.IsEntryHidden(*payout) || db.IsEntryReadOnly(*payout) || !db.MayEnterInAccounts(*payout)))
            continue;
        // Only a payout that stands as the loan made it on one of the copies: one that differs
        // from both was changed by hand.
        if (!madeFrom(*local->second, nullptr) && !madeFrom(*local->second, &localRates_) &&
            !madeFrom(*theirs, nullptr) && !madeFrom(*theirs, &incomingRates_))
            continue;
        TTransaction wanted = *payout;
        FillLoanPayout(db, *kept, wanted);
        if (import && !db.MayEnterInAccounts(wanted)) continue;
        stored = StoreAnew(db, *payout, [&](TTransaction& t) { FillLoanPayout(db, *kept, t); }) || stored;
    }
    return stored;
}

} // namespace tavix
