#pragma once
// Byte builders, a recording output and a memory input for the tests of the entry kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "ADate.h"
#include "ByteStreams.h"
#include "Entry.h"

namespace tavix::testing::kinds {

using Bytes = std::vector<uint8_t>;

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

// Keeps every byte written and the size of each write.
class RecordingOutput : public IOutputStream {
public:
    int32_t Write(const void* buffer, int32_t count) override {
        const auto* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
        writes.push_back(count);
        return count;
    }
    int64_t GetPosition() override { return static_cast<int64_t>(bytes.size()); }
    bool Seek(int64_t) override { return false; }

    Bytes bytes;
    std::vector<int32_t> writes;
};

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

inline Bytes BodyOf(const TBaseEntry& entry) {
    RecordingOutput out;
    entry.WriteBody(out);
    return out.bytes;
}

// Entries take today's date as a default: every test of the kinds runs on one fixed day.
class KindsTest : public ::testing::Test {
protected:
    static constexpr int32_t kToday = 19800; // 2024-03-18
    void SetUp() override { SetFixedToday(MakeDate(kToday)); }
    void TearDown() override { ReleaseFixedToday(); }
};

} // namespace tavix::testing::kinds
