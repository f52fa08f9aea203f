#pragma once
// The classification shared by transactions, events, budgets and loans: four references and tags.
#include <cstdint>
#include <vector>

#include "ByteOrder.h"
#include "Entry.h"
#include "EntryStore.h"

namespace tavix {

// The tag link: one tag of a tagged entry, kept by the store as a child entry.
class TTag : public TEntryClone<TTag, TTextlessEntry> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 16;
    TTag() : TEntryClone(kTypeTag, kLayoutVersion, kBodySize) {}
    TTag(uint64_t parent, uint64_t tag) : TTag() {
        parentId = parent;
        tagId = tag;
    }

    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint64_t GetParentId() const override { return parentId; }
    uint8_t GetTable() const override { return kTableChildren; }

    uint64_t parentId = 0;
    uint64_t tagId = 0;
};

class TTaggedEntry {
public:
    static constexpr size_t kReferenceBlockSize = 32;

    // Writes the tag list as the parent's tag links; a repeated tag yields one link.
    void SaveTags(uint64_t parentId, IEntryStore& store) const;
    // Rebuilds the tag list from the parent's links, skipping tags that no longer exist.
    void LoadTags(uint64_t parentId, IEntryStore& store);
    // False when the tag is already in the list.
    bool AddTag(uint64_t tagId);
    void ResetReferences() { category = familyMember = payee = project = 0; }

    // The 32-byte reference block at an offset of a body; `count` 3 for older layouts without the project.
    void PutReferences(TBlock& block, size_t offset) const;
    void GetReferences(const TBlock& block, size_t offset, int count = 4);

    uint64_t category = 0;
    uint64_t familyMember = 0;
    uint64_t payee = 0;
    uint64_t project = 0;
    std::vector<uint64_t> tags;
};

} // namespace tavix
