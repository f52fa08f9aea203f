#pragma once
// Where money is held: accounts and the groups that show them together.
#include <cstdint>

#include "ADate.h"
#include "Category.h"
#include "Entry.h"
#include "EntryStore.h"

namespace tavix {

class TAccount : public TEntryClone<TAccount, TTreeItem> {
public:
    static constexpr int32_t kLayoutVersion = 1;
    static constexpr int32_t kBodySize = 56;
    TAccount() : TEntryClone(kTypeAccount, kLayoutVersion, kBodySize) {}

    void WriteBody(IOutputStream& out) const override;
    // Reads layout 1, or layout 0 whose icons are numbered 601 lower.
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }

    uint64_t currencyId = 0;
    uint64_t groupId = 0; // 0: in no group
    int32_t icon = 0;
    int32_t reservedAt36 = 0;
    double initialBalance = 0.0;
    ADate carriedDate; // brought over from converted files of the oldest format; nothing reads it
    uint8_t shown = 1; // the user's "Hide account", not the access flag of the header

    // Filled by the accounts query, in the account's currency; never stored.
    double balance = 0.0;
    double clearedBalance = 0.0;
    double futureIncome = 0.0;
    double futureExpense = 0.0; // 0 or negative
};

class TAccGroup : public TEntryClone<TAccGroup, TTreeItem> {
public:
    static constexpr int32_t kLayoutVersion = 1;
    static constexpr int32_t kBodySize = 40;
    TAccGroup() : TEntryClone(kTypeAccGroup, kLayoutVersion, kBodySize) {}

    void WriteBody(IOutputStream& out) const override;
    // Reads layout 1, or layout 0 whose icons are numbered 601 lower.
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }

    uint64_t reservedAt0 = 0;
    uint64_t currencyId = 0; // the currency of the group's totals
    int32_t icon = 0;
    int32_t reservedAt36 = 0;
};

} // namespace tavix
