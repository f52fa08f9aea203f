#pragma once
// Moving an entry's texts between the object and the store's text table, in the kind's fixed order.
#include <cstdint>
#include <span>
#include <string>

#include "EntryStore.h"

namespace tavix {

// One text of an entry: the text id kept in the body and the text held while outside the store.
struct TextSlot {
    uint64_t* id;
    std::u16string* text;
};

inline void PutTexts(IEntryStore& store, std::span<const TextSlot> slots) {
    for (const TextSlot& slot : slots)
        *slot.id = store.PutString(*slot.id, *slot.text);
}

inline void GetTexts(const IEntryStore& store, std::span<const TextSlot> slots) {
    for (const TextSlot& slot : slots)
        *slot.text = store.GetString(*slot.id);
}

inline void ClearTexts(std::span<const TextSlot> slots) {
    for (const TextSlot& slot : slots)
        slot.text->clear();
}

// Each with a deletion marker, so that merging an older copy of the file cannot bring a text back.
inline void DeleteTexts(IEntryStore& store, std::span<const TextSlot> slots) {
    for (const TextSlot& slot : slots)
        if (*slot.id != 0) store.DeleteString(*slot.id, true);
}

} // namespace tavix
