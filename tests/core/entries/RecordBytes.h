#pragma once
// What the tests of entry bodies work with: streams that record writes and reads, and bodies
// built from listed fields with every other byte zero.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ByteStreams.h"
#include "Entry.h"

namespace tavix::testing {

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

    std::vector<uint8_t> bytes;
    std::vector<int32_t> writes;
};

// Serves a fixed run of bytes and shows how far a reader went.
class ByteInput : public IInputStream {
public:
    explicit ByteInput(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int32_t Read(void* buffer, int32_t count) override {
        const auto n = static_cast<int32_t>(
            std::min<size_t>(static_cast<size_t>(std::max(count, 0)), bytes_.size() - position_));
        if (n > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += static_cast<size_t>(n);
        return n;
    }
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    bool Seek(int64_t position) override {
        position_ = std::min(static_cast<size_t>(position), bytes_.size());
        return true;
    }
    bool AtEnd() override { return position_ >= bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// A field of a body: its offset, width in bytes and value (a double given through Bits).
struct Field {
    size_t offset;
    size_t width;
    uint64_t value;
};

inline uint64_t Bits(double v) {
    return std::bit_cast<uint64_t>(v);
}

// A body of the given size holding the fields, zero elsewhere.
inline std::vector<uint8_t> BodyWith(size_t size, const std::vector<Field>& fields) {
    std::vector<uint8_t> body(size, 0);
    for (const Field& f : fields)
        std::memcpy(body.data() + f.offset, &f.value, f.width);
    return body;
}

// The fields moved to another offset, for blocks that stand at different places in different layouts.
inline std::vector<Field> Shifted(std::vector<Field> fields, ptrdiff_t by) {
    for (Field& f : fields)
        f.offset = static_cast<size_t>(static_cast<ptrdiff_t>(f.offset) + by);
    return fields;
}

inline std::vector<uint8_t> BodyOf(const TBaseEntry& entry) {
    RecordingOutput out;
    entry.WriteBody(out);
    return out.bytes;
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return {bytes.begin() + static_cast<ptrdiff_t>(from), bytes.begin() + static_cast<ptrdiff_t>(to)};
}

} // namespace tavix::testing
