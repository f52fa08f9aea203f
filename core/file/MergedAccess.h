#pragma once
// Keeps the access marks an entry has here, and the administrator as its owner, when the other
// copy's later version of it opens it wider and no version both copies grew from tells who changed
// what. Without that version the administrator's opening of it there and a user's later change of
// it while it was still open to him look alike; taken by its stamp, the user's change uncovered on
// both copies what the administrator had hidden from him, closed to his changes or taken from him
// meanwhile. The closing stands; the administrator opens the entry again where he meant to.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TAccessOfMergeWithoutBase {
public:
    // While the other copy's records are checked, before any is taken in.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);
    // After the records are taken in: stores each such entry again with the marks it had here,
    // above both versions. Returns how many.
    size_t KeepClosed(TCoreDB& store) const;

private:
    struct TClosed {
        uint64_t id;
        int table;
        uint64_t owner;
        uint8_t hidden;
        uint8_t readOnly;
    };
    std::vector<TClosed> closed_;
};

} // namespace tavix
