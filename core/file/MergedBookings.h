#pragma once
// Keeps once a booking of a statement that both copies imported. Every import makes new
// transactions under new ids: a statement imported on the laptop and again on the desktop between
// two merges would stand twice in its account after the merge. Only transactions that carry the
// statement's own reference of the booking (an OFX FITID, in the text the import puts it in) are
// joined, as the import's duplicate rule joins a line with the booking of its id: the stored
// transactions keep nothing else of where they came from, and two coffees of one price typed by
// hand on one day are two entries.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CoreDB.h"
#include "DataBaseSettings.h"
#include "Transaction.h"

namespace tavix {

class TBookingsOfMerge {
public:
    explicit TBookingsOfMerge(TDataBaseSettings::TBankIdText where) : where_(where) {}

    // Before the merge: the transactions of this copy.
    void NoteLocal(const std::vector<TBaseEntry*>& transactions);
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);
    // After the records are taken in, with every transaction then: of each booking that one copy
    // added and the other added too since the version both shared (same day, accounts, amounts and
    // reference, a reference no other transaction of its accounts carries), the one that goes. The
    // one changed last stays, so that a copy's work on its import is kept; one stamp, the lower id.
    // `closed` tells a transaction that the user merging may not see or change (by its marks, its
    // accounts or its references): one open to him never goes into one closed to him.
    using TClosedTest = std::function<bool(const TTransaction&)>;
    std::vector<uint64_t> BookingsToDrop(const TCoreDB& store, const std::vector<TBaseEntry*>& transactions,
                                         const TClosedTest& closed) const;

private:
    // The id of the text that holds a reference in any transaction.
    uint64_t TextIn(const TTransaction& transaction) const;
    // The same for a plain transaction, the only kind an import makes one of per booking; 0 for
    // any other entry.
    uint64_t ReferenceText(const TBaseEntry& entry) const;

    TDataBaseSettings::TBankIdText where_;
    std::vector<uint64_t> local_;    // this copy's transactions with a reference, ascending
    std::vector<bool> knownThere_;   // beside local_: the other copy holds it too, or deleted it
    std::vector<uint64_t> incoming_; // the other copy's transactions with a reference, new here
};

} // namespace tavix
