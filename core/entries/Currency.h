#pragma once
// Money units and their relations: currencies and exchange-rate entries.
#include <array>
#include <cstdint>
#include <string>

#include "ADate.h"
#include "Entry.h"
#include "EntryStore.h"

namespace tavix {

class TCurrency : public TEntryClone<TCurrency, TBaseEntry> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 32;
    TCurrency() : TEntryClone(kTypeCurrency, kLayoutVersion, kBodySize) {}

    void PutStrings(IEntryStore& store) override;
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }
    void GetStrings(IEntryStore& store) override;

    // The code bytes widened, up to the first zero byte and at most three.
    std::u16string GetCode() const;
    // Keeps the low 8 bits of the first three characters; missing ones become 0.
    void SetCode(const std::u16string& text);

    // The body keeps the symbol's text id before the name's; the texts move name first.
    uint64_t symbolTextId = 0;
    uint64_t nameTextId = 0;
    uint32_t reservedAt16 = 0; // carried over from converted files, written back as read
    uint8_t symbolAfter = 0;   // 1: "100.00$", 0: "$100.00"
    uint8_t decimals = 2;
    uint8_t shown = 1;
    uint8_t builtIn = 0;
    uint8_t updateRate = 0;
    std::array<uint8_t, 3> code{};
    uint32_t reservedAt28 = 0;

    std::u16string name;
    std::u16string symbol;
};

// One rate between two currencies, valid from a date; either order of the pair may be stored.
class TExRate : public TEntryClone<TExRate, TTextlessEntry> {
public:
    static constexpr int32_t kLayoutVersion = 0;
    static constexpr int32_t kBodySize = 32;
    TExRate() : TEntryClone(kTypeExRate, kLayoutVersion, kBodySize) {}

    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableExRates; }

    uint64_t firstCurrencyId = 0;
    uint64_t secondCurrencyId = 0;
    double rate = 1.0; // one unit of the first currency is worth this many of the second
    ADate date;
    int32_t reservedAt28 = 0;
};

} // namespace tavix
