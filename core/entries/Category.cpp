#include "Category.h"

#include <memory>
#include <vector>

#include "ByteOrder.h"

namespace tavix {

void TTreeItem::PutTexts(IEntryStore& store) {
    nameTextId = store.PutString(nameTextId, name);
    commentTextId = store.PutString(commentTextId, comment);
}

void TTreeItem::GetTexts(IEntryStore& store, uint64_t itemId) {
    name = store.GetString(nameTextId);
    comment = store.GetString(commentTextId);
    store.GetSortOrder(itemId, position, expanded);
}

void TTreeItem::ClearTexts() {
    name.clear();
    comment.clear();
}

void TTreeItem::ReleaseTexts(IEntryStore& store, uint64_t itemId) {
    ClearTexts();
    store.DeleteString(nameTextId, true);
    store.DeleteString(commentTextId, true);
    std::vector<std::unique_ptr<TBaseEntry>> none;
    store.ReplaceChildren(itemId, kTypeSortOrder, none);
}

void TCategory::WriteBody(IOutputStream& out) const {
    TBlock body(kBodySize);
    body.Put<uint64_t>(0, nameTextId);
    body.Put<uint64_t>(8, commentTextId);
    body.Put<uint64_t>(16, parentId);
    body.Put<int32_t>(24, icon);
    body.Put<int32_t>(28, reservedAt28);
    out.Write(body.data(), kBodySize);
}

bool TCategory::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion != kLayoutVersion) return false;
    TBlock body(kBodySize);
    if (!ReadExactly(in, body.data(), kBodySize)) return false;
    nameTextId = body.Get<uint64_t>(0);
    commentTextId = body.Get<uint64_t>(8);
    parentId = body.Get<uint64_t>(16);
    icon = body.Get<int32_t>(24);
    reservedAt28 = body.Get<int32_t>(28);
    return true;
}

} // namespace tavix
