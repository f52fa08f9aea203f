/*
 * Moves category records between memory and a fixed 32-byte body, and their texts between the
 * object and the store. One field list serves both WriteBody and ReadBody, so the two directions
 * keep the same offsets.
 */
#include "Category.h"

#include <memory>
#include <vector>

#include "ByteOrder.h"

namespace tavix {

namespace {

template <typename Category, typename Field> void CategoryFields(Category& category, Field field) {
    field(0, category.nameTextId);
    field(8, category.commentTextId);
    field(16, category.parentId);
    field(24, category.icon);
    field(28, category.reservedAt28);
}

} // namespace

void TTreeItem::PutStrings(IEntryStore& store) {
    nameTextId = store.PutString(nameTextId, name);
    commentTextId = store.PutString(commentTextId, comment);
}

void TTreeItem::GetStrings(IEntryStore& store) {
    name = store.GetString(nameTextId);
    comment = store.GetString(commentTextId);
    // An item without a kept sort order retains the position and expanded state it already has.
    store.GetSortOrder(header.id, position, expanded);
}

void TTreeItem::ClearStrings() {
    name.clear();
    comment.clear();
}

void TTreeItem::Release(IEntryStore& store) {
    ClearStrings();
    store.DeleteString(nameTextId, true);
    store.DeleteString(commentTextId, true);
    // Replacing the children with an empty list removes the sort orders of every user.
    std::vector<std::unique_ptr<TBaseEntry>> none;
    store.ReplaceChildren(header.id, kTypeSortOrder, none);
}

void TCategory::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { CategoryFields(*this, field); });
}

bool TCategory::ReadBody(IInputStream& in, int32_t layoutVersion) {
    // The version test comes first, so an unknown layout consumes no bytes.
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { CategoryFields(*this, field); });
}

} // namespace tavix
