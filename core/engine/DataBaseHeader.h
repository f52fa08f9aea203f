#pragma once
// The 180-byte header record of a data-base file (file offset 32), held by the store and copied
// whole to and from the file. Its fields belong to the data-base file layer. The fields are kept
// naturally aligned and moved to and from their file offsets explicitly: in the file the password
// stamp sits at offset 172, where no 8-byte field can be aligned.
#include <array>
#include <cstddef>
#include <cstdint>

#include "ADate.h"

namespace tavix {

struct TDataBaseHeader {
    static constexpr size_t kSize = 180;
    static constexpr int kPasswordUnits = 60;

    // Ids, stamps, defaults and password empty, both dates today.
    TDataBaseHeader() : periodStart(ADate::Today()), periodEnd(ADate::Today()) {}

    // The record as it stands in the file, byte for byte.
    std::array<uint8_t, kSize> ToBytes() const;
    void AssignBytes(const uint8_t* bytes);

    bool operator==(const TDataBaseHeader&) const = default;

    uint64_t dataBaseId = 0;                // offset 0; every copy of one data base carries the same id
    uint64_t stamp = 0;                     // 8; stamp of the first day of the week and the default currency
    int32_t reserved = 0;                   // 16; a new data base writes 10000 here
    uint8_t firstDayOfWeek = 0;             // 20; 0 Monday .. 6 Sunday
    std::array<uint8_t, 3> reservedFlags{}; // 21; set to 0 whenever a header record is read
    uint64_t defaultCurrencyId = 0;         // 24
    uint64_t defaultAccountId = 0;          // 32
    ADate periodStart;                      // 40
    ADate periodEnd;                        // 44
    uint8_t passwordLength = 0;             // 48; code units of `password` in use, at most 60
    uint8_t unused49 = 0;                   // 49; carried as read
    std::array<char16_t, kPasswordUnits> password{}; // 50
    std::array<uint8_t, 2> unused170{};              // 170; carried as read
    uint64_t passwordStamp = 0;                      // 172
};

} // namespace tavix
