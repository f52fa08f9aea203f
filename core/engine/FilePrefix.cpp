// The fixed 1024-byte prefix of a data-base file: body offset, format version, signature, the
// header record and the header text slots.
#include <algorithm>
#include <array>
#include <cstring>

#include "ByteOrder.h"
#include "CoreDB.h"

namespace tavix {

namespace {

constexpr char kSignature[9] = {'T', 'a', 'v', 'i', 'x', ' ', 'D', 'B', 'E'};
constexpr int64_t kHeaderRecordOffset = 32;
constexpr int64_t kTextSlotsOffset = 512;
constexpr uint32_t kOldestConvertible = 280;
constexpr uint32_t kOldestReadable = 400;

bool WriteAll(IOutputStream& out, const void* data, int32_t count) {
    return out.Write(data, count) == count;
}

} // namespace

bool TCoreDB::WriteFileHeader(IOutputStream& out) const {
    // The gaps are moved past, never written, so a new file holds zeros there.
    bool ok = out.Seek(0);
    uint8_t start[17];
    le::Put<int32_t>(start, kBodyOffset);
    le::Put<int32_t>(start + 4, kFormatVersion);
    std::memcpy(start + 8, kSignature, sizeof kSignature);
    ok = WriteAll(out, start, sizeof start) && ok;

    ok = out.Seek(kHeaderRecordOffset) && ok;
    const auto record = dataBaseHeader.ToBytes();
    ok = WriteAll(out, record.data(), static_cast<int32_t>(record.size())) && ok;

    TBlock slots(kTextSlotCount * 16);
    for (int i = 0; i < kTextSlotCount; ++i) {
        slots.Put<uint64_t>(i * 16, textSlots[i].textId);
        slots.Put<uint64_t>(i * 16 + 8, textSlots[i].stamp);
    }
    ok = out.Seek(kTextSlotsOffset) && ok;
    ok = WriteAll(out, slots.data(), static_cast<int32_t>(slots.size())) && ok;
    return out.Seek(kBodyOffset) && ok;
}

bool TCoreDB::HasFileSignature(const void* start, size_t size) {
    return size >= 8 + sizeof kSignature &&
           std::memcmp(static_cast<const uint8_t*>(start) + 8, kSignature, sizeof kSignature) == 0;
}

uint8_t TCoreDB::ReadFileHeader(IInputStream& in, TDataBaseHeader& header, uint32_t& version) {
    in.Seek(0);
    uint8_t start[18] = {}; // a file too short leaves zeros, which fail the signature test
    in.Read(start, sizeof start);
    const uint32_t bodyOffset = le::Get<uint32_t>(start);
    version = le::Get<uint32_t>(start + 4);
    // Byte 17 is read and dropped; the nine signature bytes must match exactly.
    if (std::memcmp(start + 8, kSignature, sizeof kSignature) != 0) return kPrefixNotDataBase;
    if (version > static_cast<uint32_t>(kFormatVersion)) return kPrefixNewer;
    if (version < kOldestConvertible) return kPrefixTooOld;
    if (version < kOldestReadable) return kPrefixConvert;

    // A header record cut short is a damaged file, not one that opens with half a header.
    std::array<uint8_t, TDataBaseHeader::kSize> record;
    in.Seek(kHeaderRecordOffset);
    if (in.Read(record.data(), static_cast<int32_t>(record.size())) != static_cast<int32_t>(record.size()))
        return kPrefixNotDataBase;
    header.AssignBytes(record.data());
    dataBaseHeader.reservedFlags.fill(0);
    // 0 Monday .. 6 Sunday; a damaged byte would send every week's arithmetic past the last day.
    header.firstDayOfWeek = std::min<uint8_t>(header.firstDayOfWeek, 6);
    in.Seek(bodyOffset);
    return version == static_cast<uint32_t>(kFormatVersion) ? kPrefixCurrent : kPrefixUpgrade;
}

} // namespace tavix
