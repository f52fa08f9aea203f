#pragma once
// Keeps a text written on one copy after the other copy cleared it. Clearing a text empties the
// entry's slot and deletes the text; writing one changes only the text's own record. Merged field
// by field from the version both copies grew from, the entry took the emptied slot as the only
// change of that field, and the text written later stayed behind with no entry naming it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TClearedTextsOfMerge {
public:
    // While the other copy's records are checked, before any is taken in: each record, with its
    // entry when it is one. Notes the texts of entries that both copies hold in other versions.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry, const TCoreDB& store);
    // After the records are taken in: a slot the merge left empty gets its text back when the text
    // outlived its deletion, having been written after it. Returns how many entries changed.
    size_t KeepTextsWrittenAfterClearing(TCoreDB& store) const;

private:
    struct TSlot {
        uint64_t text = 0;
        uint64_t entry = 0;
        int table = 0;
        size_t slot = 0; // the text's place among the entry's texts
    };
    std::vector<TSlot> slots_;
};

} // namespace tavix
