#pragma once
// Keeps one payout transaction per loan through a merge, in line with the loan. A loan stored
// without an account gets its payout transaction, under a new id, when it is given one: two copies
// that each gave it an account hold two payouts, and merged record by record both would stay while
// the loan names one of them, the money paid out twice. A loan kept whole from the copy that never
// saw the payout would name none while the payout stays, and a loan whose amount or day the other
// copy changed would name a payout of its old figures.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CoreDB.h"
#include "Functors.h"
#include "Loan.h"

namespace tavix {

class TTavixDB;

class TLoansOfMerge {
public:
    // Before the merge: the loans and exchange rates of this store.
    void NoteLocal(const std::vector<TBaseEntry*>& loans, const std::vector<TBaseEntry*>& rates);
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);

    // After the records are taken in, before PayoutsToDrop: a kept loan names the payout that one
    // copy made while the other never knew of it, where it names none; an import keeps this copy's
    // payout named, as it deletes nothing here. True when a loan was stored anew.
    bool KeepPayoutsNamed(TCoreDB& store, bool import) const;

    struct TDrop {
        uint64_t id = 0;
        bool mark = false; // with a deletion marker, so that the other copy lets it go as well
    };
    // After the merge: the payout of each loan that the version of the loan it kept no longer
    // names, while the one it names is there. An import only declines the payout that came in.
    std::vector<TDrop> PayoutsToDrop(const TCoreDB& store, bool import) const;

    // Last: the payout a kept loan names follows the loan's figures where it stands as one of the
    // loan's two versions made it, at the rates of the copy that version is from or at those the
    // merge left. One the user changed by hand stays as he left it, and so does one that stands
    // as the kept loan made at either copy's rates. True when a payout was stored anew.
    bool FollowKeptLoans(TTavixDB& db, bool import);

private:
    struct TTwoPayouts {
        uint64_t loan = 0;
        uint64_t local = 0;
        uint64_t incoming = 0;
    };
    std::vector<TTwoPayouts> loans_;
    std::unordered_map<uint64_t, std::unique_ptr<TLoan>> local_, incoming_;
    std::unordered_set<uint64_t> localPayouts_;        // the payouts this copy's loans name
    std::unordered_set<uint64_t> localPayoutsThere_;   // of those, the ones the other copy knows
    std::unordered_set<uint64_t> newLoanTransactions_; // the other copy's, unknown here
    TExRateCache localRates_, incomingRates_;          // each copy's rates before the merge
};

} // namespace tavix
