/*
 * Keeps an entry's tags as child link entries in the store and its four references as a block
 * inside the body. SaveTags and LoadTags convert between the tag list and the links.
 */
#include "TaggedEntry.h"

#include <algorithm>
#include <unordered_set>

namespace tavix {

namespace {

template <typename Tag, typename Field> void TagFields(Tag& tag, Field field) {
    field(0, tag.parentId);
    field(8, tag.tagId);
}

} // namespace

void TTag::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { TagFields(*this, field); });
}

bool TTag::ReadBody(IInputStream& in, int32_t layoutVersion) {
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { TagFields(*this, field); });
}

// The set lets only a tag's first appearance through, so {5, 9, 5} gives links to 5 and 9 in that
// order. An empty list still calls ReplaceChildren, which is how the Release methods drop their
// links.
void TTaggedEntry::SaveTags(uint64_t parentId, IEntryStore& store) const {
    std::unordered_set<uint64_t> seen;
    std::vector<std::unique_ptr<TBaseEntry>> links;
    for (uint64_t tag : tags) {
        if (seen.insert(tag).second) links.push_back(std::make_unique<TTag>(parentId, tag));
    }
    store.ReplaceChildren(parentId, kTypeTag, links);
}

void TTaggedEntry::LoadTags(uint64_t parentId, IEntryStore& store) {
    tags.clear();
    std::vector<TBaseEntry*> links;
    store.ListChildren(parentId, kTypeTag, links);
    for (const TBaseEntry* link : links) {
        // The cast relies on kTypeTag children being TTag objects.
        const uint64_t tag = static_cast<const TTag*>(link)->tagId;
        if (store.HasEntry(tag, kTableGeneral)) tags.push_back(tag);
    }
}

bool TTaggedEntry::AddTag(uint64_t tagId) {
    if (std::find(tags.begin(), tags.end(), tagId) != tags.end()) return false;
    tags.push_back(tagId);
    return true;
}

void TTaggedEntry::PutReferences(TBlock& block, size_t offset) const {
    block.Put<uint64_t>(offset, category);
    block.Put<uint64_t>(offset + 8, familyMember);
    block.Put<uint64_t>(offset + 16, payee);
    block.Put<uint64_t>(offset + 24, project);
}

// With count 3 the bytes from offset + 24 on are not touched, and the project becomes 0 rather
// than keeping its value.
void TTaggedEntry::GetReferences(const TBlock& block, size_t offset, int count) {
    category = block.Get<uint64_t>(offset);
    familyMember = block.Get<uint64_t>(offset + 8);
    payee = block.Get<uint64_t>(offset + 16);
    project = count > 3 ? block.Get<uint64_t>(offset + 24) : 0;
}

} // namespace tavix
