#pragma once
// The base of every stored entry: the 40-byte record header and the operations through which the
// store, the record stream and the undo history handle every kind alike.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ByteStreams.h"
#include "EntryPool.h"

namespace tavix {

class IEntryStore;

struct THeader {
    uint64_t id = 0;
    uint64_t stamp = 0;
    uint64_t owner = 0;
    int32_t typeCode = 0;
    int32_t layoutVersion = 0;
    int32_t bodySize = 0;
    uint8_t hidden = 0;
    uint8_t readOnly = 0;
    uint8_t padding[2] = {0, 0};
};
static_assert(sizeof(THeader) == 40 && offsetof(THeader, typeCode) == 24 && offsetof(THeader, hidden) == 36,
              "the record header is 40 bytes in memory and on disk, without packing");

// Record types of the stream that are not entry kinds.
constexpr int32_t kTypeDeletionMarker = 1;
constexpr int32_t kTypeText = 10;

// Entry kinds by type code.
enum EntryType : int32_t {
    kTypeCurrency = 100,
    kTypeAccount = 101,
    kTypeAccGroup = 102,
    kTypeCategory = 103,
    kTypeExRate = 104,
    kTypeBudget = 105,
    kTypeBudgetFilter = 106,
    kTypeLoan = 107,
    kTypeEvent = 108,
    kTypeTag = 109,
    kTypeUser = 110,
    kTypeSortOrder = 111,
    kTypeTransaction = 200,
    kTypeScheduledTransaction = 201,
    kTypeSplit = 202,
    kTypeScheduledEvent = 203,
};

// The five tables of the store.
enum EntryTable : uint8_t {
    kTableGeneral = 0,
    kTableTransactions = 1,
    kTableEvents = 2,
    kTableChildren = 3,
    kTableExRates = 4,
};
constexpr int kTableCount = 5;

class TBaseEntry {
public:
    TBaseEntry(int32_t typeCode, int32_t layoutVersion, int32_t bodySize) {
        header.typeCode = typeCode;
        header.layoutVersion = layoutVersion;
        header.bodySize = bodySize;
    }
    TBaseEntry(const TBaseEntry&) = default;
    TBaseEntry& operator=(const TBaseEntry&) = default;

    // Writes the 40 header bytes in one write.
    virtual void WriteHeader(IOutputStream& out) const;
    // Moves the texts (and lists kept as child entries) into the store.
    virtual void PutStrings(IEntryStore& store) = 0;
    // Removes what the entry owns in the store: its texts and child entries.
    virtual void Release(IEntryStore& store) = 0;
    // Empties the texts and outside lists held in the object; text ids stay.
    virtual void ClearStrings() = 0;
    virtual void WriteBody(IOutputStream& out) const = 0;
    // Reads a body of the given stored layout; false for an unknown layout or a short read.
    virtual bool ReadBody(IInputStream& in, int32_t layoutVersion) = 0;
    virtual uint64_t GetParentId() const { return 0; }
    virtual uint8_t GetTable() const = 0;
    // Fetches texts, tags and per-user order back for a copy taken out of the store.
    virtual void GetStrings(IEntryStore& store) = 0;
    virtual ~TBaseEntry() = default;

    // A deep copy of the same kind, header included.
    virtual std::unique_ptr<TBaseEntry> Clone() const = 0;

    // Every entry of every kind, stored or a copy, comes from the entry pool: a data base holds
    // them by the hundred thousand. The virtual destructor hands the size of the real kind back.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    void SetAccess(uint8_t readOnly, uint8_t hidden, uint64_t owner) {
        header.readOnly = readOnly;
        header.hidden = hidden;
        header.owner = owner;
    }
    void AdvanceStamp(uint32_t count) { header.stamp += count; }

    THeader header;
};

// An entry that holds no texts and owns no child entries: nothing moves to or from the store
// beside its body.
class TTextlessEntry : public TBaseEntry {
public:
    using TBaseEntry::TBaseEntry;
    void PutStrings(IEntryStore&) override {}
    void Release(IEntryStore&) override {}
    void ClearStrings() override {}
    void GetStrings(IEntryStore&) override {}
};

// Gives each kind its Clone without repeating it.
template <typename Derived, typename Base> class TEntryClone : public Base {
public:
    using Base::Base;
    std::unique_ptr<TBaseEntry> Clone() const override {
        static_assert(alignof(Derived) <= TBlockPool::kGrain, "the entry pool aligns no further");
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace tavix
