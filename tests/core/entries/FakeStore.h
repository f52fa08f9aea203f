/*
 * Keeps texts, child entries and sort orders in maps, so entries can save and load themselves
 * without a data file. PutString and ReplaceChildren draw new ids from the one counter nextId, so
 * a text and a child never get the same new id. Tests fill and inspect the public maps directly.
 */
#pragma once
// A small in-memory stand-in for the store, enough for the entry kinds' text, child and sort-order calls.
#include <algorithm>
#include <map>
#include <set>

#include "Entry.h"
#include "EntryStore.h"

namespace tavix::testing {

class FakeStore : public IEntryStore {
public:
    uint64_t PutString(uint64_t textId, const std::u16string& text) override {
        // Id 0 asks for a new id; any other id is overwritten in place, so a second save keeps it.
        if (textId == 0) textId = nextId++;
        texts[textId] = text;
        return textId;
    }
    std::u16string GetString(uint64_t textId) const override {
        auto it = texts.find(textId);
        return it == texts.end() ? std::u16string() : it->second;
    }
    void DeleteString(uint64_t textId, bool withMarker) override {
        // erase returns 0 for an unknown id, so only a text that was there leaves a marker.
        if (texts.erase(textId) && withMarker) markedTexts.insert(textId);
    }
    bool ListChildren(uint64_t parentId, int32_t typeCode, std::vector<TBaseEntry*>& out) const override {
        // A refusal, unlike a parent without children, which gives true and adds nothing. The
        // pointers handed out stay owned by the map.
        if (parentId == 0) return false;
        for (const auto& [id, child] : children)
            if (child->GetParentId() == parentId && child->header.typeCode == typeCode)
                out.push_back(child.get());
        return true;
    }
    bool ReplaceChildren(uint64_t parentId, int32_t typeCode,
                         std::vector<std::unique_ptr<TBaseEntry>>& list) override {
        // Ids are gathered first, because erasing inside the loop would invalidate its iterator.
        std::vector<uint64_t> oldIds;
        for (const auto& [id, child] : children)
            if (child->GetParentId() == parentId && child->header.typeCode == typeCode) oldIds.push_back(id);
        for (uint64_t id : oldIds)
            children.erase(id);
        size_t reuse = 0;
        for (auto& child : list) {
            // Old ids are used up in ascending order before new ones are drawn.
            child->header.id = reuse < oldIds.size() ? oldIds[reuse++] : nextId++;
            children[child->header.id] = std::move(child);
        }
        list.clear();
        return true;
    }
    bool HasEntry(uint64_t id, int) const override { return existing.count(id) != 0; }
    void GetSortOrder(uint64_t itemId, uint32_t& position, bool& expanded) override {
        auto it = sortOrders.find(itemId);
        // Without a stored order the caller's values stay as they were.
        if (it == sortOrders.end()) return;
        position = it->second.first;
        expanded = it->second.second;
    }
    uint8_t FirstDayOfWeek() const override { return firstDayOfWeek; }

    uint64_t nextId = 1000;
    std::map<uint64_t, std::u16string> texts;
    std::set<uint64_t> markedTexts;
    std::map<uint64_t, std::unique_ptr<TBaseEntry>> children;
    std::set<uint64_t> existing; // ids HasEntry answers true for
    std::map<uint64_t, std::pair<uint32_t, bool>> sortOrders;
    uint8_t firstDayOfWeek = 0;
};

} // namespace tavix::testing
