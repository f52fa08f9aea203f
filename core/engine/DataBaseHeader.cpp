/*
 * Converts the data-base header between its struct and its 180-byte file record, field by field at
 * fixed offsets. The two methods mirror each other, so an offset changed in one must change in the
 * other.
 */
#include "DataBaseHeader.h"

#include <cstring>

#include "ByteOrder.h"

namespace tavix {

std::array<uint8_t, TDataBaseHeader::kSize> TDataBaseHeader::ToBytes() const {
    std::array<uint8_t, kSize> bytes{};
    uint8_t* p = bytes.data();
    le::Put(p + 0, dataBaseId);
    le::Put(p + 8, stamp);
    le::Put(p + 16, reserved);
    p[20] = firstDayOfWeek;
    std::memcpy(p + 21, reservedFlags.data(), reservedFlags.size());
    le::Put(p + 24, defaultCurrencyId);
    le::Put(p + 32, defaultAccountId);
    le::Put(p + 40, periodStart.count);
    le::Put(p + 44, periodEnd.count);
    p[48] = passwordLength;
    p[49] = unused49;
    // The units fill offsets 50 to 169: the last, i = 59, goes to 50 + 118 = 168. All 60 are
    // written, whatever passwordLength says.
    for (int i = 0; i < kPasswordUnits; ++i)
        le::Put<uint16_t>(p + 50 + 2 * i, password[i]);
    std::memcpy(p + 170, unused170.data(), unused170.size());
    le::Put(p + 172, passwordStamp);
    return bytes;
}

// The caller must supply at least 180 readable bytes, as no length is passed. Every field is
// overwritten, and values are taken without range checks.
void TDataBaseHeader::AssignBytes(const uint8_t* p) {
    dataBaseId = le::Get<uint64_t>(p + 0);
    stamp = le::Get<uint64_t>(p + 8);
    reserved = le::Get<int32_t>(p + 16);
    firstDayOfWeek = p[20];
    // Copied as they stand; this method does not zero them.
    std::memcpy(reservedFlags.data(), p + 21, reservedFlags.size());
    defaultCurrencyId = le::Get<uint64_t>(p + 24);
    defaultAccountId = le::Get<uint64_t>(p + 32);
    periodStart.count = le::Get<int32_t>(p + 40);
    periodEnd.count = le::Get<int32_t>(p + 44);
    passwordLength = p[48];
    unused49 = p[49];
    for (int i = 0; i < kPasswordUnits; ++i)
        password[i] = le::Get<uint16_t>(p + 50 + 2 * i);
    std::memcpy(unused170.data(), p + 170, unused170.size());
    passwordStamp = le::Get<uint64_t>(p + 172);
}

} // namespace tavix
