#pragma once
// What an entry needs of the store that holds it: the text table, child entries and per-user
// sort orders. The engine's store implements it; tests of the entry kinds use a small double.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix {

class TBaseEntry;

class IEntryStore {
public:
    virtual ~IEntryStore() = default;

    // Text id 0 gets a new text record; an existing one is updated. Returns the text id.
    virtual uint64_t PutString(uint64_t textId, const std::u16string& text) = 0;
    // Empty for id 0 or an unknown id.
    virtual std::u16string GetString(uint64_t textId) const = 0;
    virtual void DeleteString(uint64_t textId, bool withMarker) = 0;

    // Appends the parent's children of that type code, ascending by id; false for parent 0.
    virtual bool ListChildren(uint64_t parentId, int32_t typeCode, std::vector<TBaseEntry*>& out) const = 0;
    // Makes the parent's children of that type code equal to the list, reusing the existing
    // children's ids in ascending order; takes every object and empties the list.
    virtual bool ReplaceChildren(uint64_t parentId, int32_t typeCode,
                                 std::vector<std::unique_ptr<TBaseEntry>>& children) = 0;
    virtual bool HasEntry(uint64_t id, int table) const = 0;

    // The current user's position and expanded state of an item; both left alone when none is kept.
    virtual void GetSortOrder(uint64_t itemId, uint32_t& position, bool& expanded) = 0;
    // First day of the week of the data base (0 Monday .. 6 Sunday).
    virtual uint8_t FirstDayOfWeek() const = 0;
};

} // namespace tavix
