#pragma once
// Keeps one link per tag through a merge. Tag links are child entries made anew, under new ids,
// whenever an entry's tags are stored: two copies that both gave one entry the same tag hold two
// links of it, and merged record by record the entry would carry the tag twice.
#include <cstdint>
#include <set>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TTagLinksOfMerge {
public:
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);

    struct TDrop {
        uint64_t id = 0;
        bool mark = false; // with a deletion marker, so that the other copy lets it go as well
    };
    // After the merge: the second links of a tag on one entry. Both copies keep the link of the
    // lowest id; an import keeps this copy's link and only declines its own.
    std::vector<TDrop> LinksToDrop(const TCoreDB& store, bool import) const;
    // After the merge, among `links`: those whose tag is gone, left by a deletion of the tag on
    // either copy. A merge lets them go on both copies; an import declines only its own.
    std::vector<TDrop> LinksToMissingTags(const TCoreDB& store, const std::vector<TBaseEntry*>& links,
                                          bool import) const;

private:
    std::set<uint64_t> parents_;  // entries the other copy gave links this one does not know
    std::set<uint64_t> incoming_; // those links
};

} // namespace tavix
