#pragma once
// Byte builders and a memory input for the tests of the entry kinds, beside the recording output
// of RecordBytes.h.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ADate.h"
#include "ByteStreams.h"
#include "Entry.h"
#include "RecordBytes.h"

namespace tavix::testing::kinds {

using Bytes = std::vector<uint8_t>;
using tavix::testing::BodyOf;
using tavix::testing::RecordingOutput;

template <typename T> Bytes LE(T value) {
    Bytes out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value); // the test host is little-endian, as the files
    return out;
}
inline Bytes U64(uint64_t v) {
    return LE(v);
}
inline Bytes U32(uint32_t v) {
    return LE(v);
}
inline Bytes U16(uint16_t v) {
    return LE(v);
}
inline Bytes I32(int32_t v) {
    return LE(v);
}
inline Bytes F64(double v) {
    return LE(v);
}
// Eight-byte values side by side, as the reference ids open most bodies.
inline Bytes U64s(std::initializer_list<uint64_t> values) {
    Bytes out;
    for (uint64_t v : values) {
        const Bytes one = U64(v);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

struct Field {
    size_t offset;
    Bytes bytes;
};

// A block of `size` bytes holding `fill` but where the fields are placed.
inline Bytes Block(size_t size, std::initializer_list<Field> fields, uint8_t fill = 0) {
    Bytes out(size, fill);
    for (const Field& f : fields) {
        EXPECT_LE(f.offset + f.bytes.size(), size) << "field at " << f.offset << " overruns the block";
        if (f.offset + f.bytes.size() <= size)
            std::copy(f.bytes.begin(), f.bytes.end(), out.begin() + f.offset);
    }
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A new entry's header: no id, stamp, owner or access marks yet, and the constants of its kind.
inline void ExpectNewHeader(const TBaseEntry& e, int32_t typeCode, int32_t layoutVersion, int32_t bodySize,
                            uint8_t table) {
    EXPECT_EQ(e.header.id, 0u);
    EXPECT_EQ(e.header.stamp, 0u);
    EXPECT_EQ(e.header.owner, 0u);
    EXPECT_EQ(e.header.hidden, 0);
    EXPECT_EQ(e.header.readOnly, 0);
    EXPECT_EQ(e.header.typeCode, typeCode);
    EXPECT_EQ(e.header.layoutVersion, layoutVersion);
    EXPECT_EQ(e.header.bodySize, bodySize);
    EXPECT_EQ(e.GetTable(), table);
}

// Makes the entry a case starts from: a new one of a kind, or one with fields set.
using Make = std::function<std::unique_ptr<TBaseEntry>()>;
template <typename Kind> Make New() {
    return [] { return std::make_unique<Kind>(); };
}
template <typename Kind> Make Filled(std::function<void(Kind&)> fill) {
    return [fill] {
        auto e = std::make_unique<Kind>();
        fill(*e);
        return e;
    };
}

// An input stream over a copy of some bytes.
class MemoryInput {
public:
    explicit MemoryInput(Bytes bytes) : memory_(std::move(bytes)) { in_.Attach(memory_); }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;
    IInputStream& in() { return in_; }
    int64_t position() { return in_.GetPosition(); }

private:
    TMemoryStream memory_;
    InputStream in_;
};

// Entries take today's date as a default: every test of the kinds runs on one fixed day.
class KindsTest : public ::testing::Test {
protected:
    static constexpr int32_t kToday = 19800; // 2024-03-18
    void SetUp() override { SetFixedToday(MakeDate(kToday)); }
    void TearDown() override { ReleaseFixedToday(); }
};

} // namespace tavix::testing::kinds
