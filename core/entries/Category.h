#pragma once
// Categories: the nodes of every classification tree (categories of transactions, tags, family
// members, payees, projects, and the categories of loans, budgets and events).
#include <cstdint>
#include <string>

#include "Entry.h"
#include "EntryStore.h"

namespace tavix {

// What accounts, account groups and categories share: a name and a comment kept in the store's
// text table, and the current user's place of the item in its tree, kept as sort-order children.
class TTreeItem : public TBaseEntry {
public:
    using TBaseEntry::TBaseEntry;

    void PutStrings(IEntryStore& store) override;
    // Deletes both texts and the sort orders of every user for the item.
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void GetStrings(IEntryStore& store) override;

    uint64_t nameTextId = 0;
    uint64_t commentTextId = 0;
    std::u16string name;
    std::u16string comment;
    uint32_t position = 0;
    bool expanded = true; // the default of an item the user never ordered
};

class TCategory : public TEntryClone<TCategory, TTreeItem> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 32;
    TCategory() : TEntryClone(kTypeCategory, kLayoutVersion, kBodySize) {}

    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    // Categories are not child entries of the store: the tree parent below is no store parent.
    uint64_t GetParentId() const override { return 0; }
    uint8_t GetTable() const override { return kTableGeneral; }

    uint64_t parentId = 0; // another category of the same tree, or the fixed root id (2 to 11) of the tree
    int32_t icon = 0;
    int32_t reservedAt28 = 0;
};

} // namespace tavix
