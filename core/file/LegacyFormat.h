#pragma once
// The container of data-base files of versions 280 to 399: the header fields kept at fixed offsets
// in the first kilobyte, and a body of records that each carry a 12-byte header. Texts are records
// of their own there, in an 8-bit code page or in UTF-16. This layout is only ever read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "ByteStreams.h"

namespace tavix::legacy {

enum RecordKind : uint8_t {
    kEmptyBlock = 0,
    kFirstAnsiText = 1,
    kLastAnsiText = 7,
    kFirstWideText = 8,
    kLastWideText = 14,
    kCategoryShort = 102,
    kExRate = 104,
    kCurrencyShort = 105,
    kAccount80 = 107,
    kBudget48 = 108,
    kBudgetFilter = 109,
    kCurrencyLong = 110,
    kLoan = 111,
    kCategoryLong = 112,
    kBudget56 = 113,
    kEvent = 114,
    kAccount64 = 115,
    kAccGroup = 116,
    kTransaction88 = 212,
    kSchedule152 = 213,
    kTransaction136 = 215,
    kSchedule208 = 216,
    kTransactionWithoutSplit = 217,
};

constexpr uint8_t kStateDeleted = 1;
constexpr int64_t kRecordHeaderSize = 12;
constexpr int64_t kHeaderFieldsOffset = 264;
constexpr int64_t kTextSlotBlockOffset = 512;
constexpr int64_t kTextSlotBlockSize = 20;
// Longer texts are taken as damage: no text of the program comes near, and the whole text is
// held in memory while it is converted.
constexpr uint32_t kMaxTextBytes = 1u << 24;

// The body size that a size field of 0 stands for: kinds 1 to 7 are size classes, others 0.
uint32_t SizeClassOf(uint8_t kind);
// How many bytes of the body a converted entry kind reads; 0 for texts and kinds not converted.
uint32_t EntryBytesOf(uint8_t kind);
inline bool IsAnsiText(uint8_t kind) {
    return kind >= kFirstAnsiText && kind <= kLastAnsiText;
}
inline bool IsWideText(uint8_t kind) {
    return kind >= kFirstWideText && kind <= kLastWideText;
}
inline bool IsText(uint8_t kind) {
    return IsAnsiText(kind) || IsWideText(kind);
}

struct TRecordHeader {
    uint8_t state = 0;
    uint8_t kind = 0;
    uint32_t id = 0;
    uint32_t bodySize = 0; // the size class applied already
    int64_t bodyStart = 0;

    bool IsLive() const { return state != kStateDeleted && kind != kEmptyBlock; }
    int64_t BodyEnd() const { return bodyStart + bodySize; }
};

// The leading bytes of an old body, as many as the kind reads. Bytes beyond the record's own body
// are 0: they belong to the next record, not to this one.
class TOldBody {
public:
    static constexpr size_t kMaxSize = 208; // the largest layout read

    TOldBody() = default;
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }

    uint8_t Byte(size_t offset) const { return bytes_[offset]; }
    int8_t SignedByte(size_t offset) const { return static_cast<int8_t>(bytes_[offset]); }
    uint16_t U16(size_t offset) const { return le::Get<uint16_t>(bytes_.data() + offset); }
    uint32_t U32(size_t offset) const { return le::Get<uint32_t>(bytes_.data() + offset); }
    double F64(size_t offset) const { return le::Get<double>(bytes_.data() + offset); }
    void CopyTo(size_t offset, void* target, size_t count) const {
        std::memcpy(target, bytes_.data() + offset, count);
    }

private:
    std::array<uint8_t, kMaxSize> bytes_{};
};

// The header fields of the first kilobyte that the conversion uses.
struct TLegacyHeader {
    double periodStart = 0;                // date-time at 264
    double periodEnd = 0;                  // date-time at 272
    uint32_t defaultAccount = 0;           // at 280
    uint32_t defaultCurrency = 0;          // at 292
    uint32_t passwordTextId = 0;           // at 512
    std::array<uint32_t, 4> slotTextIds{}; // at 516
};

// Walks the records of a legacy file. Every read stays inside the file: record lengths are checked
// against the file's size before anything is read or allocated.
class TLegacyReader {
public:
    explicit TLegacyReader(IInputStream& in);

    // Measures the file and reads the body offset and the header fields; false when the body
    // offset does not lie between the header fields and the end of the file.
    bool Start();
    const TLegacyHeader& Header() const { return header_; }
    // Back to the first record.
    void Rewind() { next_ = bodyOffset_; }

    enum class TStep { Record, End, Damaged };
    // The next record's header; its body is read with ReadBody or ReadText before the next call.
    // Damaged: a header cut short by the end of the file, or a body reaching past it.
    TStep Next(TRecordHeader& record);

    // The first `count` bytes of the body (at most TOldBody::kMaxSize).
    bool ReadBody(const TRecordHeader& record, size_t count, TOldBody& body);
    // The text of a text record, decoded; nullopt when it cannot be read.
    std::optional<std::u16string> ReadText(const TRecordHeader& record, const std::string& codePage);

private:
    bool ReadAt(int64_t position, void* target, size_t count);

    IInputStream& in_;
    int64_t size_ = 0;
    int64_t bodyOffset_ = 0;
    int64_t next_ = 0;
    TLegacyHeader header_;
    // Records are read in order; a window of the file saves a system call per field.
    std::vector<uint8_t> window_;
    int64_t windowStart_ = 0;
};

// The text of an 8-bit text body: up to the first zero byte, never the body's last byte, decoded
// from the code page (windows-1252 when the system does not know it).
std::u16string DecodeAnsiText(const uint8_t* body, size_t size, const std::string& codePage);
// The text of a UTF-16 body: up to the first zero unit or the last whole unit.
std::u16string DecodeWideText(const uint8_t* body, size_t size);

// The size of the stream behind the reader; measured by reading when the stream cannot tell.
int64_t MeasureStream(IInputStream& in);

} // namespace tavix::legacy
