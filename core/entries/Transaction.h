#pragma once
// A movement of money on one date (expense, income or transfer), and the split that divides one
// into parts.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ADate.h"
#include "ByteOrder.h"
#include "Entry.h"
#include "EntryTexts.h"
#include "TaggedEntry.h"

namespace tavix {

enum TransactionStatus : uint8_t {
    kTransactionUncleared = 0,
    kTransactionCleared = 1,
    kTransactionReconciled = 2,
};

// The fields from the source account to the tax: the 136-byte block that every transaction body
// and every scheduled transaction body carries in the same form. The members are not in the
// block's order (PutFields and GetFields place each one): what queries and reports read of every
// stored transaction comes first, so that with the header and the category it lies in the
// entry's first three cache lines rather than spread over four.
struct TransactionFields {
    static constexpr size_t kSize = 136;

    ADate date;
    int32_t reserved1 = 0;
    double amountOut = 0; // in the source account's currency, tax included
    double amountIn = 0;  // in the target account's currency, tax included
    double quantity = 1.0;
    uint64_t sourceAccount = 0; // the account the money leaves; 0 for an income
    uint64_t targetAccount = 0; // the account the money enters; 0 for an expense
    uint64_t loanId = 0;
    uint8_t status = kTransactionCleared;
    uint8_t favourite = 0;
    uint16_t reserved2 = 0;
    int32_t reserved3 = 0;
    uint64_t splitId = 0;
    uint64_t descriptionId = 0;
    uint64_t commentId = 0;
    uint64_t customText1Id = 0;
    uint64_t customText2Id = 0;
    uint64_t secondCurrency = 0; // 0: there is no second amount
    uint64_t attachedFilesId = 0;
    double secondAmount = 0; // in the second currency
    double tax = 0;          // already included in the amounts

    void PutFields(TBlock& block, size_t offset) const;
    // The three reserved fields are taken only when asked for.
    void GetFields(const TBlock& block, size_t offset, bool withReserved);
};

class TTransaction : public TEntryClone<TTransaction, TBaseEntry>,
                     public TTaggedEntry,
                     public TransactionFields {
public:
    static constexpr int32_t kLayoutVersion = 1;
    static constexpr int32_t kBodySize = 168;
    static constexpr int32_t kLayout0BodySize = 160;

    TTransaction();

    void PutStrings(IEntryStore& store) override;
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableTransactions; }
    void GetStrings(IEntryStore& store) override;

    bool IsTransfer() const { return sourceAccount != 0 && targetAccount != 0; }
    // A transfer moves one unit whatever the quantity field holds.
    double GetQuantity() const { return IsTransfer() ? 1.0 : quantity; }
    // The unit price from the net amount of a query; 0 without a positive quantity.
    double GetPrice() const;

    using TTaggedEntry::LoadTags;
    void LoadTags(IEntryStore& store) { LoadTags(header.id, store); }

    // Makes the target a plain transaction with the source's data (a schedule's, for an occurrence
    // or for editing). Without keepTextIds the target's text ids become 0, so adding it stores its
    // texts as new records instead of overwriting the source's.
    static void CopyDataTo(const TTransaction& source, TTransaction& target, bool keepTextIds = false);
    // Takes over the source's data, text ids included; the header, a schedule's recurrence and the
    // working values stay.
    void CopyDataFrom(const TTransaction& source);

    // Texts, held only while the entry is outside the store.
    TEntryText description;
    TEntryText comment;
    TEntryText customText1;
    TEntryText customText2;
    TEntryText attachedFiles; // paths joined by ';'

    // Working values, never stored. The flags sit together: every stored transaction carries
    // these bytes, a million of them in a large data base.
    double netAmount = 0;      // in a query's display currency: in minus out over the query's accounts
    double runningBalance = 0; // of the query's accounts after this transaction
    uint64_t scheduleId = 0;   // the schedule an occurrence or a converted copy comes from
    double loanValues[2] = {0, 0};
    uint8_t isOccurrence = 0; // a listed occurrence of a schedule that is not stored
    uint8_t isVirtual = 0;    // that schedule's recurrence never enters real transactions
    uint8_t loanFlag = 0;

protected:
    TTransaction(int32_t typeCode, int32_t layoutVersion, int32_t bodySize);

    std::array<EntryTextSlot, 5> Texts();
    void CopyDataCommon(const TTransaction& source);
    // Spreads the 160 bytes of the older layout (no project, family member before category).
    void GetLayout0(const TBlock& block, size_t offset, bool withReserved);
};

class TSplit : public TEntryClone<TSplit, TBaseEntry> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 72;

    TSplit();

    void PutStrings(IEntryStore& store) override;
    // The stored parts are separate transactions and stay.
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }
    void GetStrings(IEntryStore& store) override;

    ADate date; // given to every part
    // Reserved; older files converted by this program hold the first part's account here, so it
    // is kept as read.
    uint64_t account = 0;
    uint64_t descriptionId = 0;
    uint64_t commentId = 0;
    uint64_t customText1Id = 0;
    uint64_t customText2Id = 0;
    uint8_t favourite = 0;
    uint64_t attachedFilesId = 0;
    uint8_t status = kTransactionCleared; // given to every part

    std::u16string description;
    std::u16string comment;
    std::u16string customText1;
    std::u16string customText2;
    std::u16string attachedFiles;

    // The parts while the split is being built; not part of the body.
    std::vector<TTransaction> parts;

private:
    std::array<TextSlot, 5> Texts();
};

// Deletes a transaction through the store, which also releases its texts and tag links and leaves
// deletion markers. A template so that it binds to the engine's store without naming it here.
template <typename Store> bool DeleteTransactionEntry(Store& store, uint64_t id) {
    return store.DeleteEntry(kTableTransactions, id, true);
}

} // namespace tavix
