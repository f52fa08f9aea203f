#pragma once
// Keeps one payout transaction per loan through a merge. A loan stored without an account gets its
// payout transaction, under a new id, when it is given one: two copies that each gave it an account
// hold two payouts, and merged record by record both would stay while the loan names one of them,
// the money paid out twice.
#include <cstdint>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TLoansOfMerge {
public:
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);

    struct TDrop {
        uint64_t id = 0;
        bool mark = false; // with a deletion marker, so that the other copy lets it go as well
    };
    // After the merge: the payout of each loan that the version of the loan it kept no longer
    // names, while the one it names is there. An import only declines the payout that came in.
    std::vector<TDrop> PayoutsToDrop(const TCoreDB& store, bool import) const;

private:
    struct TTwoPayouts {
        uint64_t loan = 0;
        uint64_t local = 0;
        uint64_t incoming = 0;
    };
    std::vector<TTwoPayouts> loans_;
};

} // namespace tavix
