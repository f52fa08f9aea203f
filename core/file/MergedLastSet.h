#pragma once
// Keeps the value set last where a merge leaves two entries standing for one value. A value set
// where there was none is a new entry under a new id: two copies that both set it hold two entries
// of it, and the id alone, not the time each was set, would tell which is in force.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "CoreDB.h"

namespace tavix {

struct TLastSetDrop {
    uint64_t id = 0;
    bool mark = false; // with a deletion marker, so that the other copy lets it go as well
};

// Whether the first entry stands against the second whenever it was set: the second could not
// have been set where the first was known.
using TPrevails = std::function<bool(const TBaseEntry&, const TBaseEntry&)>;

// Of `sameValue`, entries that stand for one value, when one of them is in `incoming`: all but the
// last one set, of those no other one prevails over. An import keeps this copy's last one and only
// declines its own.
void DropAllButLastSet(const std::vector<const TBaseEntry*>& sameValue, const std::set<uint64_t>& incoming,
                       bool import, std::vector<TLastSetDrop>& drops, const TPrevails& prevails = {});

// `TKind` is the kind of entry; `ValueOf` names the value an entry of it stands for.
template <class TKind, auto ValueOf> class TLastSetOfMerge {
public:
    using TDrop = TLastSetDrop;

    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry) {
        if (dynamic_cast<const TKind*>(entry) != nullptr) incoming_.insert(header.id);
    }

    // After the merge, among `entries`: the entries to drop, as told above.
    std::vector<TDrop> ToDrop(const std::vector<TBaseEntry*>& entries, bool import,
                              const TPrevails& prevails = {}) const {
        std::vector<TDrop> drops;
        if (incoming_.empty()) return drops;
        std::map<decltype(ValueOf(std::declval<const TKind&>())), std::vector<const TBaseEntry*>> values;
        for (const TBaseEntry* entry : entries)
            if (const auto* kind = dynamic_cast<const TKind*>(entry)) values[ValueOf(*kind)].push_back(entry);
        for (const auto& [value, sameValue] : values)
            DropAllButLastSet(sameValue, incoming_, import, drops, prevails);
        return drops;
    }

private:
    std::set<uint64_t> incoming_; // the other copy's entries of the kind
};

} // namespace tavix
