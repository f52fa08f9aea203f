#pragma once
// Keeps each split whole through a merge. A split's parts are transactions of their own, and every
// edit of a split replaces all of its parts by new ones under new ids. Two copies that both edited
// one split, merged record by record, would hold the parts of both edits and count the split twice;
// a part changed on one copy after the other deleted its split would stay behind without it.
// A split changed on one copy after the other deleted it stays whole, as a transaction changed
// after its deletion does: the parts the user typed in later are not lost, nor left alone.
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TSplitPartsOfMerge {
public:
    // Before the merge: the transactions of this store, every part of a split among them.
    void NoteLocal(const std::vector<TBaseEntry*>& transactions);
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);

    // Before the records are taken in: of a split that one copy deleted and the other changed
    // later (stored again, or a part added, changed or rechecked), the changing copy's split, parts
    // and their tag links stay. Those held here are stamped above the other copy's deletions, so
    // that every copy keeps them; this copy's deletions of the other copy's are let go. True when
    // an entry of this copy was stored anew. An import, which deletes nothing here, only lets go.
    bool KeepSplitsChangedAfterDeletion(TCoreDB& store, bool applyDeletions) const;

    struct TDrop {
        uint64_t id = 0;
        bool mark = false; // with a deletion marker, so that the other copy lets it go as well
    };
    // After the merge: the parts that go, so that each split keeps the parts of one copy. The copy
    // whose newest part of its own is the newer keeps its parts; an imported file never replaces
    // the parts of a split here, its own parts of one are only not taken in. The parts of a split
    // that a deletion removed go with it.
    std::vector<TDrop> PartsToDrop(const TCoreDB& store, bool import) const;

    // Last: the parts of each split that came through the merge stand on their split's day, which
    // the copy that moved the split last gave it. An import by a plain user leaves alone the parts
    // and splits closed to him. True when a part was stored anew.
    bool KeepPartsOnTheirSplitsDay(TCoreDB& store, bool import) const;

private:
    struct TSide {
        std::map<uint64_t, uint64_t> parts; // id to stamp
        std::set<uint64_t> own;             // the parts the other copy knows nothing of
    };
    std::unordered_map<uint64_t, TSide> local_, incoming_;
    std::unordered_map<uint64_t, uint64_t> splitOfLocalPart_;
    std::unordered_map<uint64_t, uint64_t> splitsThere_;    // the other copy's splits, id to stamp
    std::unordered_map<uint64_t, uint64_t> deletedThere_;   // its deletions of splits, parts and tag links
    std::vector<std::pair<uint64_t, uint64_t>> linksThere_; // its tag links: entry, link
};

} // namespace tavix
