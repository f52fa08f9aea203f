#pragma once
// Moving an entry's texts between the object and the store's text table, in the kind's fixed order.
#include <cstdint>
#include <string>

#include "EntryStore.h"
#include "EntryText.h"

namespace tavix {

// One text of an entry: the text id kept in the body and the text held while outside the store.
template <typename Text> struct TextSlotOf {
    uint64_t* id;
    Text* text;
};
using TextSlot = TextSlotOf<std::u16string>;
using EntryTextSlot = TextSlotOf<TEntryText>;

// The slots are any range of TextSlotOf.
template <typename Slots> void PutTexts(IEntryStore& store, const Slots& slots) {
    for (const auto& slot : slots)
        *slot.id = store.PutString(*slot.id, *slot.text);
}

template <typename Slots> void GetTexts(const IEntryStore& store, const Slots& slots) {
    for (const auto& slot : slots)
        *slot.text = store.GetString(*slot.id);
}

template <typename Slots> void ClearTexts(const Slots& slots) {
    for (const auto& slot : slots)
        slot.text->clear();
}

// Each with a deletion marker, so that merging an older copy of the file cannot bring a text back.
template <typename Slots> void DeleteTexts(IEntryStore& store, const Slots& slots) {
    for (const auto& slot : slots)
        if (*slot.id != 0) store.DeleteString(*slot.id, true);
}

} // namespace tavix
