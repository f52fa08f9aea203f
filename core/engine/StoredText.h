#pragma once
// The characters of one record of the text table. A text read with a whole data base lies in the
// store's text arena, next to the others, and costs no allocation of its own; a text put in later
// owns its characters. A copy always owns its characters, so only the store's own records point
// into the arena, and the store empties them before it releases the arena.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EntryPool.h"

namespace tavix {

class TStoredText {
public:
    TStoredText() = default;
    // An owned copy of the characters.
    explicit TStoredText(std::u16string_view text) { Own(text); }
    // Characters that stay where they are for as long as this text is used.
    static TStoredText InArena(const char16_t* data, uint32_t size) {
        TStoredText text;
        text.data_ = data;
        text.size_ = size;
        return text;
    }
    TStoredText(const TStoredText& other) { Own(other.View()); }
    TStoredText(TStoredText&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          owned_(std::exchange(other.owned_, false)) {}
    TStoredText& operator=(const TStoredText& other) { return *this = other.View(); }
    TStoredText& operator=(TStoredText&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            owned_ = std::exchange(other.owned_, false);
        }
        return *this;
    }
    TStoredText& operator=(std::u16string_view text) {
        TStoredText copy(text); // the view may lie inside this text
        return *this = std::move(copy);
    }
    ~TStoredText() { Release(); }

    std::u16string_view View() const { return {data_ ? data_ : u"", size_}; }
    std::u16string Str() const { return std::u16string(View()); }
    const char16_t* data() const { return View().data(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool operator==(std::u16string_view other) const { return View() == other; }

private:
    void Own(std::u16string_view text) {
        if (text.empty()) return;
        auto* copy = new char16_t[text.size()];
        std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
        data_ = copy;
        size_ = static_cast<uint32_t>(text.size());
        owned_ = true;
    }
    void Release() {
        if (owned_) delete[] data_;
        data_ = nullptr;
        size_ = 0;
        owned_ = false;
    }

    const char16_t* data_ = nullptr;
    uint32_t size_ = 0;
    bool owned_ = false;
};

// Blocks of characters that texts are read into one after another. Nothing is freed before Clear.
// The first block is small, so that a small data base takes little memory; the later ones are
// large chunks taken in huge pages, for a large data base reads megabytes of texts.
class TTextArena {
public:
    TTextArena() = default;
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;
    ~TTextArena() { Clear(); }

    // Room for `size` characters; the room is not set to anything. Throws std::bad_alloc when no
    // memory is had.
    char16_t* Room(size_t size) {
        if (blocks_.empty() || left_ < size) {
            blocks_.reserve(blocks_.size() + 1);
            Block block;
            if (blocks_.empty() && size <= kFirstBlockCharacters && !hugePages_) {
                // Not filled in advance, so the part not yet used costs no memory.
                block.bytes = kFirstBlockCharacters * sizeof(char16_t);
                block.at = new char16_t[kFirstBlockCharacters];
                block.large = false;
            } else {
                block.bytes = RoundedToChunks(size * sizeof(char16_t));
                // While a large data base is read the entry pool may have a chunk faulted in already.
                block.at = block.bytes == TBlockPool::kChunkBytes ? EntryPool().TakeChunk()
                                                                  : MapLargeChunk(block.bytes);
                if (!block.at) throw std::bad_alloc();
                block.large = true;
            }
            blocks_.push_back(block); // cannot throw after the reserve
            next_ = static_cast<char16_t*>(block.at);
            left_ = block.bytes / sizeof(char16_t);
        }
        return next_;
    }
    // Until Clear every block is a large chunk: for a data base known to be large, whose texts
    // would fault the small first block in page by page.
    void TakeHugePages() { hugePages_ = true; }
    // Keeps the first `size` characters of the room as a text.
    void Take(size_t size) {
        next_ += size;
        left_ -= size;
    }
    void Clear() {
        for (const Block& block : blocks_) {
            if (block.large)
                UnmapLargeChunk(block.at, block.bytes);
            else
                delete[] static_cast<char16_t*>(block.at);
        }
        blocks_.clear();
        next_ = nullptr;
        left_ = 0;
        hugePages_ = false; // the next data base read may be a small one
    }

private:
    struct Block {
        void* at = nullptr;
        size_t bytes = 0;
        bool large = false;
    };
    static constexpr size_t kFirstBlockCharacters = size_t{1} << 18;

    std::vector<Block> blocks_;
    char16_t* next_ = nullptr;
    size_t left_ = 0;
    bool hugePages_ = false;
};

} // namespace tavix
