/*
 * Turns the old container into record headers, raw body bytes and decoded texts. Start has to
 * succeed first, since it sets the file size and the position of the first record; Next then
 * yields one header per call and steps over its body, which ReadBody or ReadText fetches by the
 * position kept in that header. The positioned reads of the reader meet in ReadAt, which checks
 * the bounds and serves small reads from one shared window. The decoders work on bytes already in
 * memory and keep no state.
 */
#include "LegacyFormat.h"

#include <algorithm>
#include <limits>

#include "CodePages.h"

namespace tavix::legacy {

namespace {

constexpr size_t kWindowSize = 1 << 16;
constexpr char kFallbackCodePage[] = "windows-1252";

} // namespace

// Next asks for this only when the size field is 0: a kind 3 record then has a 256-byte body,
// while a kind outside 1 to 7 has an empty one and the next header follows directly.
uint32_t SizeClassOf(uint8_t kind) {
    switch (kind) {
    case 1:
        return 16;
    case 2:
        return 64;
    case 3:
        return 256;
    case 4:
        return 1024;
    case 5:
        return 4096;
    case 6:
        return 16384;
    case 7:
        return 65536;
    default:
        return 0;
    }
}

// A converter that begins to use a field past the size given here needs the number raised too. The
// largest, 208, equals TOldBody::kMaxSize, to which ReadBody cuts any request.
uint32_t EntryBytesOf(uint8_t kind) {
    switch (kind) {
    case kCategoryShort:
        return 16;
    case kCategoryLong:
        return 20;
    case kExRate:
        return 16;
    case kCurrencyShort:
        return 16;
    case kCurrencyLong:
        return 20;
    case kAccount80:
        return 80;
    case kAccount64:
        return 64;
    case kAccGroup:
        return 48;
    case kBudget48:
        return 48;
    case kBudget56:
        return 56;
    case kBudgetFilter:
        return 12;
    case kLoan:
        return 80;
    case kEvent:
        return 32;
    case kTransaction88:
        return 88;
    case kTransaction136:
        return 136;
    case kTransactionWithoutSplit:
        return 136;
    case kSchedule152:
        return 152;
    case kSchedule208:
        return 208;
    default:
        return 0;
    }
}

TLegacyReader::TLegacyReader(IInputStream& in) : in_(in) {}

bool TLegacyReader::Start() {
    size_ = MeasureStream(in_);
    window_.clear();
    uint8_t prefix[4];
    if (!ReadAt(0, prefix, sizeof prefix)) return false;
    // Read as signed, so a value with the top bit set turns negative and fails the lower bound of
    // 532 (512 + 20). An offset equal to the file size passes: Next then reports End at once.
    bodyOffset_ = le::Get<int32_t>(prefix);
    // Records over the header fields would be read as both; the file is damaged.
    if (bodyOffset_ < kTextSlotBlockOffset + kTextSlotBlockSize || bodyOffset_ > size_) return false;

    uint8_t fields[32];
    uint8_t slots[kTextSlotBlockSize];
    if (!ReadAt(kHeaderFieldsOffset, fields, sizeof fields) ||
        !ReadAt(kTextSlotBlockOffset, slots, sizeof slots))
        return false;
    // Offsets here count from byte 264, so the currency at + 28 lies at 292 in the file.
    header_.periodStart = le::Get<double>(fields + 0);
    header_.periodEnd = le::Get<double>(fields + 8);
    header_.defaultAccount = le::Get<uint32_t>(fields + 16);
    header_.defaultCurrency = le::Get<uint32_t>(fields + 28);
    header_.passwordTextId = le::Get<uint32_t>(slots);
    for (size_t i = 0; i < header_.slotTextIds.size(); ++i)
        header_.slotTextIds[i] = le::Get<uint32_t>(slots + 4 + 4 * i);
    next_ = bodyOffset_;
    return true;
}

TLegacyReader::TStep TLegacyReader::Next(TRecordHeader& record) {
    if (next_ >= size_) return TStep::End;
    // The record header carries no check of its own: one cut short marks a truncated file.
    if (size_ - next_ < kRecordHeaderSize) return TStep::Damaged;
    uint8_t bytes[kRecordHeaderSize];
    if (!ReadAt(next_, bytes, sizeof bytes)) return TStep::Damaged;
    record.state = bytes[0];
    record.kind = bytes[1];
    record.id = le::Get<uint32_t>(bytes + 4);
    record.bodySize = le::Get<uint32_t>(bytes + 8);
    // Must come before BodyEnd is used, since both the bounds check and the position of the next
    // record depend on the final size.
    if (record.bodySize == 0) record.bodySize = SizeClassOf(record.kind);
    record.bodyStart = next_ + kRecordHeaderSize;
    if (record.BodyEnd() > size_) return TStep::Damaged;
    next_ = record.BodyEnd();
    return TStep::Record;
}

bool TLegacyReader::ReadBody(const TRecordHeader& record, size_t count, TOldBody& body) {
    // Cleared first, so a 64-byte body read with a count of 80 leaves the last 16 bytes 0 and
    // still succeeds.
    body = TOldBody();
    count = std::min<size_t>(count, TOldBody::kMaxSize);
    const size_t inRecord = std::min<size_t>(count, record.bodySize);
    return ReadAt(record.bodyStart, body.data(), inRecord);
}

std::optional<std::u16string> TLegacyReader::ReadText(const TRecordHeader& record,
                                                      const std::string& codePage) {
    // Checked before the buffer is allocated, so a damaged size cannot ask for gigabytes.
    if (record.bodySize > kMaxTextBytes) return std::nullopt;
    std::vector<uint8_t> bytes(record.bodySize);
    if (!ReadAt(record.bodyStart, bytes.data(), bytes.size())) return std::nullopt;
    if (IsAnsiText(record.kind)) return DecodeAnsiText(bytes.data(), bytes.size(), codePage);
    return DecodeWideText(bytes.data(), bytes.size());
}

bool TLegacyReader::ReadAt(int64_t position, void* target, size_t count) {
    if (count == 0) return true;
    // Subtracting from the size, after the position is known to lie within it, avoids a sum that
    // could overflow.
    if (position < 0 || position > size_ || static_cast<uint64_t>(size_ - position) < count) return false;
    auto* out = static_cast<uint8_t*>(target);
    // Reads larger than the window go straight to the caller's buffer, in chunks that fit the
    // 32-bit count of Read. The window keeps its content and stays valid.
    if (count > kWindowSize) {
        if (!in_.Seek(position)) return false;
        while (count > 0) {
            const auto chunk = static_cast<int32_t>(std::min<size_t>(count, 1u << 30));
            if (in_.Read(out, chunk) != chunk) return false;
            out += chunk;
            count -= static_cast<size_t>(chunk);
        }
        return true;
    }
    const int64_t windowEnd = windowStart_ + static_cast<int64_t>(window_.size());
    if (position < windowStart_ || position + static_cast<int64_t>(count) > windowEnd) {
        // The new window starts at the wanted position, as records are walked forwards, and is
        // shortened near the end: at 90000 of a 100000-byte file it holds 10000 bytes.
        const auto want = static_cast<size_t>(std::min<int64_t>(kWindowSize, size_ - position));
        window_.resize(want);
        windowStart_ = position;
        if (!in_.Seek(position) ||
            in_.Read(window_.data(), static_cast<int32_t>(want)) != static_cast<int32_t>(want)) {
            window_.clear(); // the stream is shorter than it said: nothing of it is trusted
            return false;
        }
    }
    std::memcpy(out, window_.data() + (position - windowStart_), count);
    return true;
}

std::u16string DecodeAnsiText(const uint8_t* body, size_t size, const std::string& codePage) {
    // Needed before the search below, where size - 1 would wrap around for an empty body.
    if (size == 0) return {};
    const uint8_t* end = std::find(body, body + size - 1, uint8_t{0});
    const size_t length = static_cast<size_t>(end - body);
    // Plain ASCII reads the same in every code page the files were written in.
    if (std::all_of(body, end, [](uint8_t c) { return c < 0x80; })) return std::u16string(body, end);
    const std::string_view bytes(reinterpret_cast<const char*>(body), length);
    if (auto text = DecodeCodePage(bytes, codePage)) return *text;
    if (auto text = DecodeCodePage(bytes, kFallbackCodePage)) return *text;
    return std::u16string(body, end); // without iconv: Latin-1, which agrees with windows-1252 mostly
}

std::u16string DecodeWideText(const uint8_t* body, size_t size) {
    std::u16string text;
    text.reserve(size / 2);
    // An odd last byte is dropped: 5 bytes give at most two units, at 0 and 2.
    for (size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(body[i] | (body[i + 1] << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

int64_t MeasureStream(IInputStream& in) {
    if (auto* stream = dynamic_cast<InputStream*>(&in)) return stream->GetSize();
    // This path leaves the stream at its end, which does no harm to ReadAt, as it seeks before it
    // reads from the stream.
    in.Seek(0);
    std::vector<uint8_t> buffer(kWindowSize);
    int64_t size = 0;
    for (;;) {
        const int32_t got = in.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
        if (got <= 0) break;
        size += got;
    }
    return size;
}

} // namespace tavix::legacy
