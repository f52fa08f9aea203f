#pragma once
// Data-base files of versions 280 to 399 built byte by byte from their layout: the prefix, the
// header fields at 264, the text-slot block at 512, and a body of records, each a 12-byte header
// (state, kind, two unread bytes, id, body size) followed by its body.
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ADate.h"
#include "ByteOrder.h"

namespace tavix::testing {

using LegacyBytes = std::vector<uint8_t>;

// The desktop date-time of a day (days since 30 December 1899), with an optional time of day.
inline double DateTimeOf(int year, int month, int day, double timeOfDay = 0.0) {
    return ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month - 1),
                          static_cast<int16_t>(day))
               .ToDateTime() +
           timeOfDay;
}

inline ADate Day(int year, int month, int day) {
    return ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month - 1),
                          static_cast<int16_t>(day));
}

// An old record body of a fixed size, filled field by field at its offsets.
class LegacyBody {
public:
    explicit LegacyBody(size_t size) : bytes(size, 0) {}

    LegacyBody& U8(size_t offset, uint8_t value) {
        bytes.at(offset) = value;
        return *this;
    }
    LegacyBody& U16(size_t offset, uint16_t value) { return Put(offset, value); }
    LegacyBody& U32(size_t offset, uint32_t value) { return Put(offset, value); }
    LegacyBody& F64(size_t offset, double value) { return Put(offset, value); }
    LegacyBody& Chars(size_t offset, std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i)
            U8(offset + i, static_cast<uint8_t>(text[i]));
        return *this;
    }

    LegacyBytes bytes;

private:
    template <typename T> LegacyBody& Put(size_t offset, T value) {
        if (offset + sizeof value > bytes.size()) throw std::out_of_range("field beyond the body");
        le::Put(bytes.data() + offset, value);
        return *this;
    }
};

class LegacyFileBuilder {
public:
    static constexpr int32_t kBodyOffset = 1024;
    static constexpr uint8_t kDeleted = 1;

    explicit LegacyFileBuilder(uint32_t version = 350) : version_(version) {}

    LegacyFileBuilder& Period(double firstDateTime, double lastDateTime) {
        periodStart_ = firstDateTime;
        periodEnd_ = lastDateTime;
        return *this;
    }
    LegacyFileBuilder& DefaultAccount(uint32_t id) {
        defaultAccount_ = id;
        return *this;
    }
    LegacyFileBuilder& DefaultCurrency(uint32_t id) {
        defaultCurrency_ = id;
        return *this;
    }
    LegacyFileBuilder& PasswordText(uint32_t textId) {
        passwordTextId_ = textId;
        return *this;
    }
    LegacyFileBuilder& SlotText(int slot, uint32_t textId) {
        slots_[slot] = textId;
        return *this;
    }
    LegacyFileBuilder& BodyOffset(int32_t offset) {
        bodyOffset_ = offset;
        return *this;
    }

    // A record as it stands: the size field is the body's length unless given (0 asks for the
    // kind's size class, and then the body must have that length).
    LegacyFileBuilder& Record(uint8_t kind, uint32_t id, const LegacyBytes& body,
                              std::optional<uint32_t> sizeField = std::nullopt, uint8_t state = 0) {
        uint8_t header[12] = {};
        header[0] = state;
        header[1] = kind;
        header[2] = 0xA5; // never read
        header[3] = 0x5A;
        le::Put<uint32_t>(header + 4, id);
        le::Put<uint32_t>(header + 8, sizeField.value_or(static_cast<uint32_t>(body.size())));
        records_.insert(records_.end(), header, header + sizeof header);
        records_.insert(records_.end(), body.begin(), body.end());
        return *this;
    }
    LegacyFileBuilder& Record(uint8_t kind, uint32_t id, const LegacyBody& body) {
        return Record(kind, id, body.bytes);
    }
    LegacyFileBuilder& Deleted(uint8_t kind, uint32_t id, const LegacyBody& body) {
        return Record(kind, id, body.bytes, std::nullopt, kDeleted);
    }

    // An 8-bit text in the smallest size class that holds it and its closing zero, written with
    // the size field 0 as the old program wrote texts.
    LegacyFileBuilder& AnsiText(uint32_t id, std::string_view bytes) {
        uint8_t kind = 1;
        uint32_t size = 16;
        while (size < bytes.size() + 1) {
            ++kind;
            size *= 4;
        }
        LegacyBytes body(size, 0);
        std::memcpy(body.data(), bytes.data(), bytes.size());
        return Record(kind, id, body, 0u);
    }
    // A UTF-16 text of kind 8 with its closing zero unit and an explicit size.
    LegacyFileBuilder& WideText(uint32_t id, std::u16string_view text) {
        LegacyBytes body((text.size() + 1) * 2, 0);
        for (size_t i = 0; i < text.size(); ++i)
            le::Put<uint16_t>(body.data() + 2 * i, text[i]);
        return Record(8, id, body);
    }
    // Bytes as they are, for framing that no record header describes.
    LegacyFileBuilder& Raw(const LegacyBytes& bytes) {
        records_.insert(records_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    LegacyBytes Build() const {
        LegacyBytes file(static_cast<size_t>(kBodyOffset), 0);
        le::Put<int32_t>(file.data(), bodyOffset_);
        le::Put<uint32_t>(file.data() + 4, version_);
        std::memcpy(file.data() + 8, "Tavix DBE", 9);
        le::Put<double>(file.data() + 264, periodStart_);
        le::Put<double>(file.data() + 272, periodEnd_);
        le::Put<uint32_t>(file.data() + 280, defaultAccount_);
        std::memcpy(file.data() + 284, "\x11\x22\x33\x44\x55\x66\x77\x88", 8); // not used
        le::Put<uint32_t>(file.data() + 292, defaultCurrency_);
        le::Put<uint32_t>(file.data() + 512, passwordTextId_);
        for (int i = 0; i < 4; ++i)
            le::Put<uint32_t>(file.data() + 516 + 4 * i, slots_[i]);
        file.insert(file.end(), records_.begin(), records_.end());
        return file;
    }

private:
    uint32_t version_;
    int32_t bodyOffset_ = kBodyOffset;
    double periodStart_ = 0;
    double periodEnd_ = 0;
    uint32_t defaultAccount_ = 0;
    uint32_t defaultCurrency_ = 0;
    uint32_t passwordTextId_ = 0;
    uint32_t slots_[4] = {};
    LegacyBytes records_;
};

} // namespace tavix::testing
