#pragma once
// The people who use a data base: users other than the administrator, and each user's order and
// expanded state of the tree items.
#include <cstdint>
#include <string>

#include "ADate.h"
#include "Entry.h"
#include "EntryStore.h"

namespace tavix {

// The administrator (user id 0) is not an entry; the administrator's settings live in the file header.
class TUser : public TEntryClone<TUser, TBaseEntry> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 64;
    TUser();

    void PutStrings(IEntryStore& store) override;
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }
    void GetStrings(IEntryStore& store) override;

    // The four texts, in their stored order.
    uint64_t nameTextId = 0;
    uint64_t commentTextId = 0;
    uint64_t passwordTextId = 0;
    uint64_t passwordHintTextId = 0;
    std::u16string name;
    std::u16string comment;
    std::u16string password;
    std::u16string passwordHint;

    // Of these the data core uses only the default currency; the others are carried unchanged.
    uint8_t flag = 0;
    int32_t icon = 0;
    uint64_t defaultCurrencyId = 0;
    uint64_t lastAccountId = 0;
    ADate periodStart;
    ADate periodEnd;
};

// One user's place of one account, account group or category among its siblings; a child entry
// of the item it orders.
class TSortOrder : public TEntryClone<TSortOrder, TTextlessEntry> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 24;
    TSortOrder() : TEntryClone(kTypeSortOrder, kLayoutVersion, kBodySize) {}

    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint64_t GetParentId() const override { return itemId; }
    uint8_t GetTable() const override { return kTableChildren; }

    uint64_t userId = 0; // 0: the administrator
    uint64_t itemId = 0;
    uint32_t position = 0;
    uint8_t expanded = 1;
};

} // namespace tavix
