#pragma once

// The texts and icon lists of list cells. A list holds one cell per column and row, so a cell must
// cost no heap block for what most cells show: short texts (dates, most amounts) and up to two icons
// lie in the cell itself, and a longer text lies in one block that every copy shares, so a
// category name or a description shown in many rows is held once.

#include "BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace VTUtils {

class TCellText {
public:
    // Characters held in the text itself; longer texts take a shared block. Thirteen hold a
    // running balance of tens of millions with its separators ("12,345,678.90"), which a register
    // of a million rows shows in nearly every row.
    static constexpr std::size_t kInline = 13;

    TCellText() noexcept = default;
    explicit TCellText(std::u16string_view text) { Set(text); }
    TCellText(const TCellText& other) noexcept { CopyFrom(other); }
    TCellText(TCellText&& other) noexcept { TakeFrom(other); }
    ~TCellText() { Release(); }

    TCellText& operator=(const TCellText& other) noexcept {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    TCellText& operator=(TCellText&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    TCellText& operator=(std::u16string_view text) {
        // The text may lie in this one's own block: it is copied before that block goes.
        TCellText made(text);
        return *this = std::move(made);
    }
    TCellText& operator=(const std::u16string& text) { return *this = std::u16string_view(text); }
    TCellText& operator=(const char16_t* text) { return *this = std::u16string_view(text); }

    std::u16string_view view() const noexcept { return {data(), size()}; }
    operator std::u16string_view() const noexcept { return view(); }
    std::u16string str() const { return std::u16string(view()); }
    const char16_t* data() const noexcept { return Shared() ? Block()->chars() : chars_; }
    std::size_t size() const noexcept {
        const char16_t last = chars_[kInline - 1];
        if (last < kInline) return last;
        return last == kSharedMark ? Block()->size : kInline;
    }
    bool empty() const noexcept { return chars_[kInline - 1] == 0; }
    void clear() noexcept {
        Release();
        SetInlineSize(0);
    }
    // Asks for the block of a long text ahead of a walk that reads it; nothing for a short one.
    void PrefetchBlock() const noexcept {
        if (Shared()) __builtin_prefetch(Block());
    }
    // Takes a long text's block out of the text, which is left empty, with its reference; null for a
    // short text. A walk that drops many texts gives their blocks back together (ReleaseBlocks):
    // each reference dropped on its own is an atomic step that waits for every read still on its way.
    [[nodiscard]] void* TakeBlock() noexcept {
        if (!Shared()) return nullptr;
        TBlock* block = Block();
        SetInlineSize(0);
        return block;
    }
    // Drops one reference to each block taken by TakeBlock; the blocks no text holds any more go
    // back to their arenas.
    static void ReleaseBlocks(std::span<void* const> blocks) noexcept;

    friend bool operator==(const TCellText& left, const TCellText& right) noexcept {
        return (left.Shared() && right.Shared() && left.Block() == right.Block()) ||
               left.view() == right.view();
    }
    friend bool operator==(const TCellText& left, std::u16string_view right) noexcept {
        return left.view() == right;
    }
    friend bool operator==(const TCellText& left, const std::u16string& right) noexcept {
        return left.view() == std::u16string_view(right);
    }
    friend bool operator==(const TCellText& left, const char16_t* right) noexcept {
        return left.view() == std::u16string_view(right);
    }

private:
    struct TBlock {
        std::atomic<std::uint32_t> refs;
        std::uint32_t size;
        // The characters follow the block.
        char16_t* chars() noexcept { return reinterpret_cast<char16_t*>(this + 1); }
    };

    // The last character slot tells what the slots hold. Below kInline: a shorter text in place,
    // of that length; kSharedMark: a shared block, whose address lies in the first bytes; any other
    // value: the last character of a text of kInline characters in place. A text of that length
    // whose last character reads as one of the marks takes a block. The mark is a lone leading
    // surrogate, which cannot end well-formed text; all zeros read as the empty text.
    static constexpr char16_t kSharedMark = 0xDBFF;
    static constexpr bool FitsInPlace(std::u16string_view text) noexcept {
        return text.size() < kInline ||
               (text.size() == kInline && text.back() >= kInline && text.back() != kSharedMark);
    }
    bool Shared() const noexcept { return chars_[kInline - 1] == kSharedMark; }
    void SetInlineSize(std::size_t size) noexcept {
        if (size < kInline) chars_[kInline - 1] = static_cast<char16_t>(size);
    }
    static std::size_t BlockBytes(std::size_t size) noexcept {
        return sizeof(TBlock) + size * sizeof(char16_t);
    }
    TBlock* Block() const noexcept {
        TBlock* block;
        std::memcpy(&block, chars_, sizeof(block));
        return block;
    }
    void Set(std::u16string_view text);
    void CopyFrom(const TCellText& other) noexcept {
        std::memcpy(chars_, other.chars_, sizeof(chars_));
        if (Shared()) Block()->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void TakeFrom(TCellText& other) noexcept {
        std::memcpy(chars_, other.chars_, sizeof(chars_));
        other.SetInlineSize(0);
    }
    // True when the reference was the block's last.
    static bool DropReference(TBlock* block) noexcept;
    // Out of line: inlined into every destructor, the shared branch draws false warnings of
    // characters read before they were written.
    void ReleaseShared() noexcept;
    void Release() noexcept {
        if (Shared()) ReleaseShared();
    }

    // Zeroed at first: only a shared text reads its block pointer here, which the compiler cannot
    // always see through the inlined copies. Two-byte aligned: a cell packs its other fields
    // around it.
    char16_t chars_[kInline]{};
};

static_assert(sizeof(TCellText) == 26 && alignof(TCellText) == 2);

// A list of icon indices: up to two in place, more in a block of their own. Twelve bytes with
// four-byte alignment.
class TIconList {
public:
    // The most icons a list holds.
    static constexpr std::size_t kMost = 0xFFFF;

    TIconList() noexcept = default;
    TIconList(std::initializer_list<std::uint32_t> icons) { assign(icons.begin(), icons.end()); }
    TIconList(const std::vector<std::uint32_t>& icons) { assign(icons.data(), icons.data() + icons.size()); }
    TIconList(const TIconList& other) { assign(other.begin(), other.end()); }
    TIconList(TIconList&& other) noexcept { TakeFrom(other); }
    ~TIconList() { FreeHeap(); }
    TIconList& operator=(const TIconList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    TIconList& operator=(TIconList&& other) noexcept {
        if (this != &other) {
            FreeHeap();
            TakeFrom(other);
        }
        return *this;
    }
    TIconList& operator=(const std::vector<std::uint32_t>& icons) {
        assign(icons.data(), icons.data() + icons.size());
        return *this;
    }
    TIconList& operator=(std::initializer_list<std::uint32_t> icons) {
        assign(icons.begin(), icons.end());
        return *this;
    }

    const std::uint32_t* begin() const noexcept { return data(); }
    const std::uint32_t* end() const noexcept { return data() + size_; }
    std::uint32_t* begin() noexcept { return data(); }
    std::uint32_t* end() noexcept { return data() + size_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::uint32_t operator[](std::size_t index) const noexcept { return data()[index]; }
    std::uint32_t& operator[](std::size_t index) noexcept { return data()[index]; }
    std::uint32_t front() const noexcept { return data()[0]; }
    std::uint32_t back() const noexcept { return data()[size_ - 1]; }
    // Keeps a block for the next icons.
    void clear() noexcept { size_ = 0; }
    // Throws std::length_error beyond kMost icons.
    void push_back(std::uint32_t icon) {
        if (size_ == Capacity()) Grow(std::size_t{size_} * 2);
        data()[size_++] = icon;
    }

    friend bool operator==(const TIconList& left, const TIconList& right) noexcept {
        return left.size_ == right.size_ && std::equal(left.begin(), left.end(), right.begin());
    }
    friend bool operator==(const TIconList& left, const std::vector<std::uint32_t>& right) noexcept {
        return left.size_ == right.size() && std::equal(left.begin(), left.end(), right.begin());
    }

private:
    static constexpr std::size_t kInline = 2;

    std::size_t Capacity() const noexcept { return capacity_ == 0 ? kInline : capacity_; }
    // The block's address lies in the bytes of the icons in place, which are only four-byte aligned.
    std::uint32_t* Heap() const noexcept {
        std::uint32_t* heap;
        std::memcpy(&heap, inline_, sizeof(heap));
        return heap;
    }
    std::uint32_t* data() noexcept { return capacity_ == 0 ? inline_ : Heap(); }
    const std::uint32_t* data() const noexcept { return capacity_ == 0 ? inline_ : Heap(); }
    void assign(const std::uint32_t* first, const std::uint32_t* last) {
        const auto count = static_cast<std::size_t>(last - first);
        if (count > kMost) throw std::length_error("too many icons in a cell");
        if (count > Capacity()) Grow(count);
        std::copy(first, last, data());
        size_ = static_cast<std::uint16_t>(count);
    }
    void Grow(std::size_t capacity) {
        capacity = std::min(capacity, kMost);
        if (capacity <= Capacity()) throw std::length_error("too many icons in a cell");
        auto* heap = new std::uint32_t[capacity];
        std::copy(begin(), end(), heap);
        FreeHeap();
        std::memcpy(inline_, &heap, sizeof(heap));
        capacity_ = static_cast<std::uint16_t>(capacity);
    }
    void FreeHeap() noexcept {
        if (capacity_ != 0) delete[] Heap();
        capacity_ = 0;
    }
    void TakeFrom(TIconList& other) noexcept {
        size_ = other.size_;
        capacity_ = other.capacity_;
        std::memcpy(inline_, other.inline_, sizeof(inline_));
        other.size_ = 0;
        other.capacity_ = 0;
    }

    static_assert(sizeof(std::uint32_t*) <= kInline * sizeof(std::uint32_t));
    std::uint32_t inline_[kInline] = {};
    std::uint16_t size_ = 0;
    std::uint16_t capacity_ = 0; // 0 while the icons lie in place
};

static_assert(sizeof(TIconList) == 12 && alignof(TIconList) == 4);

} // namespace VTUtils
