#pragma once
// Keeps once a booking of a statement that both copies imported. Every import makes new
// transactions under new ids: a statement imported on the laptop and again on the desktop between
// two merges would stand twice in its account after the merge. Only transactions that carry the
// statement's own reference of the booking (an OFX FITID, in the text the import puts it in) are
// joined, as the import's duplicate rule joins a line with the booking of its id: the stored
// transactions keep nothing else of where they came from, and two coffees of one price typed by
// hand on one day are two entries. A split booking is one booking with all of its parts.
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

    // Before the merge: the transactions and the splits of this copy.
    void NoteLocal(const std::vector<TBaseEntry*>& transactions, const std::vector<TBaseEntry*>& splits);
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);

    // One booking that goes: its entries (a split's parts before the split) in their tables.
    struct TDrop {
        std::vector<std::pair<int, uint64_t>> entries;
        // The copies held it differently split (or one split it, the other not): the one the user
        // split or changed last stays, and the merge says so.
        bool splitDiffered = false;
    };
    // After the records are taken in, with every transaction then: of each booking that one copy
    // added and the other added too since the version both shared (same day, accounts, amounts and
    // reference, a reference no other booking of its accounts carries), the one that goes. Of two
    // alike the one changed last stays, so that a copy's work on its import is kept; one stamp,
    // the lower id. Of two split apart differently the split one, or of two splits the one changed
    // last. `closed` tells a transaction that the user merging may not see or change (by its
    // marks, its accounts or its references): his merge joins nothing of that, neither the one
    // that stays nor the one that goes.
    using TClosedTest = std::function<bool(const TTransaction&)>;
    std::vector<TDrop> BookingsToDrop(const TCoreDB& store, const std::vector<TBaseEntry*>& transactions,
                                      const TClosedTest& closed) const;

private:
    // The id of the text that holds a reference in any transaction.
    uint64_t TextIn(const TTransaction& transaction) const;
    uint64_t TextIn(const TSplit& split) const;
    // The same for a plain transaction, the only kind an import makes one of per line; 0 for
    // any other entry.
    uint64_t ReferenceText(const TBaseEntry& entry) const;

    // Ids noted of one copy, ascending, with whether the other copy holds each too or deleted it.
    struct TNoted {
        std::vector<uint64_t> ids;
        std::vector<bool> knownThere;
        void Finish();
        void MarkKnown(uint64_t id);
    };

    TDataBaseSettings::TBankIdText where_;
    TNoted local_;                         // this copy's plain transactions with a reference
    TNoted localSplits_;                   // this copy's splits
    std::vector<uint64_t> incoming_;       // the other copy's plain transactions with a reference, new here
    std::vector<uint64_t> incomingSplits_; // the other copy's splits, new here
};

} // namespace tavix
