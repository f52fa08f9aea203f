#pragma once
// Little-endian field access for the fixed binary layouts of the data-base file.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ByteStreams.h"

namespace tavix {

namespace le {

template <typename T> inline T Get(const uint8_t* p) {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, p, sizeof v); // the supported targets are little-endian, as the files are
    return v;
}

template <typename T> inline void Put(uint8_t* p, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(p, &v, sizeof v);
}

} // namespace le

static_assert(std::endian::native == std::endian::little, "stored layouts are little-endian");

// Builds one body block of a fixed size; fields are placed at their offsets, gaps stay zero.
// Blocks are made for every record read or written, so the usual small sizes live on the stack.
class TBlock {
public:
    explicit TBlock(size_t size) : size_(size) {
        if (size > kInlineSize)
            heap_.assign(size, 0);
        else
            std::memset(inline_, 0, size);
    }
    template <typename T> void Put(size_t offset, T v) { le::Put(data() + offset, v); }
    template <typename T> T Get(size_t offset) const { return le::Get<T>(data() + offset); }
    void PutBytes(size_t offset, const void* src, size_t n) { std::memcpy(data() + offset, src, n); }
    void GetBytes(size_t offset, void* dst, size_t n) const { std::memcpy(dst, data() + offset, n); }
    uint8_t* data() { return size_ > kInlineSize ? heap_.data() : inline_; }
    const uint8_t* data() const { return size_ > kInlineSize ? heap_.data() : inline_; }
    size_t size() const { return size_; }

private:
    static constexpr size_t kInlineSize = 256;
    size_t size_;
    uint8_t inline_[kInlineSize];
    std::vector<uint8_t> heap_;
};

// A layout is listed once, as a function calling `field(offset, member)` for each stored field, and
// serves both directions through these two: what is written and what is read cannot drift apart.
// A field is as wide as its member; `at` is where the listed offsets start in the block.
class TFieldWriter {
public:
    explicit TFieldWriter(TBlock& block, size_t at = 0) : block_(block), at_(at) {}
    template <typename T> void operator()(size_t offset, const T& field) const {
        static_assert(!std::is_same_v<T, bool>, "a stored flag is a byte");
        block_.Put<T>(at_ + offset, field);
    }

private:
    TBlock& block_;
    size_t at_;
};

class TFieldReader {
public:
    explicit TFieldReader(const TBlock& block, size_t at = 0) : block_(block), at_(at) {}
    template <typename T> void operator()(size_t offset, T& field) const {
        static_assert(!std::is_same_v<T, bool>, "a stored flag is a byte");
        field = block_.Get<T>(at_ + offset);
    }

private:
    const TBlock& block_;
    size_t at_;
};

// The whole body of a kind with one fixed layout, through `fields(field)`, which lists the layout
// for the writer or the reader it is given.
template <typename Fields> void WriteBlock(IOutputStream& out, int32_t size, Fields fields) {
    TBlock block(static_cast<size_t>(size));
    fields(TFieldWriter(block));
    out.Write(block.data(), size);
}

// False on a short read, the fields then untouched.
template <typename Fields> bool ReadBlock(IInputStream& in, int32_t size, Fields fields) {
    TBlock block(static_cast<size_t>(size));
    if (!ReadExactly(in, block.data(), size)) return false;
    fields(TFieldReader(block));
    return true;
}

} // namespace tavix
