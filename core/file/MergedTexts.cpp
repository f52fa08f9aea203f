#include "MergedTexts.h"

#include <algorithm>
#include <memory>
#include <string>

#include "EntryStore.h"

namespace tavix {

namespace {

// A store that only passes an entry's texts: it holds no children, entries or sort order.
class TTextsOnlyStore : public IEntryStore {
public:
    void DeleteString(uint64_t, bool) override {}
    bool ListChildren(uint64_t, int32_t, std::vector<TBaseEntry*>&) const override { return false; }
    bool ReplaceChildren(uint64_t, int32_t, std::vector<std::unique_ptr<TBaseEntry>>&) override {
        return false;
    }
    bool HasEntry(uint64_t, int) const override { return false; }
    void GetSortOrder(uint64_t, uint32_t&, bool&) override {}
    uint8_t FirstDayOfWeek() const override { return 0; }
};

// Lists an entry's text ids in the order its kind reads them, 0 for an empty slot.
class TSlotIds final : public TTextsOnlyStore {
public:
    explicit TSlotIds(const TBaseEntry& entry) {
        std::unique_ptr<TBaseEntry> copy = entry.Clone();
        copy->GetStrings(*this);
    }
    mutable std::vector<uint64_t> ids;

    uint64_t PutString(uint64_t textId, const std::u16string&) override { return textId; }
    std::u16string GetString(uint64_t textId) const override {
        ids.push_back(textId);
        return {};
    }
};

// Gives one slot of an entry a text id, the kind storing its texts in the order it reads them.
class TSlotSetter final : public TTextsOnlyStore {
public:
    TSlotSetter(size_t slot, uint64_t textId) : slot_(slot), textId_(textId) {}

    uint64_t PutString(uint64_t textId, const std::u16string&) override {
        return next_++ == slot_ ? textId_ : textId;
    }
    std::u16string GetString(uint64_t) const override { return {}; }

private:
    size_t slot_;
    uint64_t textId_;
    size_t next_ = 0;
};

} // namespace

void TClearedTextsOfMerge::NoteIncoming(const THeader& header, const TBaseEntry* entry,
                                        const TCoreDB& store) {
    if (entry == nullptr) return;
    const int table = entry->GetTable();
    const TBaseEntry* local = store.FindEntry(header.id, table);
    // Only an entry changed since the copies last met can have a slot emptied on one of them.
    if (local == nullptr || local->header.stamp == header.stamp || local->header.typeCode != header.typeCode)
        return;
    for (const TBaseEntry* version : {local, entry}) {
        const TSlotIds slots(*version);
        for (size_t slot = 0; slot < slots.ids.size(); ++slot)
            if (slots.ids[slot] != 0) slots_.push_back({slots.ids[slot], header.id, table, slot});
    }
}

size_t TClearedTextsOfMerge::KeepTextsWrittenAfterClearing(TCoreDB& store) const {
    size_t kept = 0;
    for (const TSlot& noted : slots_) {
        // Gone: deleted after it was last written, on one copy or the other.
        if (store.FindText(noted.text) == nullptr) continue;
        const TBaseEntry* stored = store.FindEntry(noted.entry, noted.table);
        if (stored == nullptr) continue;
        const std::vector<uint64_t> before = TSlotIds(*stored).ids;
        if (noted.slot >= before.size() || before[noted.slot] != 0) continue;
        if (std::find(before.begin(), before.end(), noted.text) != before.end()) continue;
        std::unique_ptr<TBaseEntry> copy = stored->Clone();
        TSlotSetter setter(noted.slot, noted.text);
        copy->PutStrings(setter);
        // Only that slot may change: a kind that stores its texts otherwise than it reads them is
        // left as the merge made it.
        std::vector<uint64_t> after = before;
        after[noted.slot] = noted.text;
        if (TSlotIds(*copy).ids != after) continue;
        copy->GetStrings(store);
        copy->header.stamp = NextStampAfter(stored->header.stamp);
        if (store.StoreEntryOfMerge(copy)) ++kept;
    }
    return kept;
}

} // namespace tavix
