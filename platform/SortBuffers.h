#pragma once

// Memory for the buffers of a sort over a long list: from a few megabytes on, in blocks the
// kernel backs with huge pages, so that a sort of a million rows takes a few dozen page faults for
// its keys instead of tens of thousands, each far dearer than writing the page. A list may keep
// those blocks from one sort to the next, so that the kernel does not clear them again each time.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace vtsort {

// From this many rows a sort's arrays outgrow the second-level cache, and each entry read at random
// waits on memory: asked for this far ahead, more of them are on their way at once.
inline constexpr std::size_t kFarFrom = std::size_t{1} << 18;
inline constexpr std::size_t kFarAhead = 64;

// At least `bytes`; never null (throws std::bad_alloc).
void* AllocateSortBuffer(std::size_t bytes);
// A block of AllocateSortBuffer with the same size.
void FreeSortBuffer(void* block, std::size_t bytes) noexcept;

class TKeepSortBuffers;

// The blocks of huge pages that one list's last sort used, free for its next one.
class TKeptSortBuffers {
public:
    TKeptSortBuffers() = default;
    ~TKeptSortBuffers() { Release(); }
    TKeptSortBuffers(const TKeptSortBuffers&) = delete;
    TKeptSortBuffers& operator=(const TKeptSortBuffers&) = delete;

    void Release() noexcept;
    std::size_t Bytes() const noexcept { return bytes_; }

private:
    friend class TKeepSortBuffers;
    struct TBlock {
        void* block;
        std::size_t bytes;
    };
    std::vector<TBlock> blocks_;
    std::size_t bytes_ = 0;
};

// While one lives, the sort buffers of huge pages that this thread takes come from `kept` where a
// block fits and go back to it, as long as it holds at most `most` bytes. When it ends, the blocks
// `kept` held before that no buffer took go back to the system: a list keeps what its last sort
// used, no more.
class TKeepSortBuffers {
public:
    TKeepSortBuffers(TKeptSortBuffers& kept, std::size_t most);
    ~TKeepSortBuffers();
    TKeepSortBuffers(const TKeepSortBuffers&) = delete;
    TKeepSortBuffers& operator=(const TKeepSortBuffers&) = delete;

private:
    friend void* AllocateSortBuffer(std::size_t bytes);
    friend void FreeSortBuffer(void* block, std::size_t bytes) noexcept;
    using TBlock = TKeptSortBuffers::TBlock;
    void* Take(std::size_t bytes);
    bool Give(void* block, std::size_t bytes) noexcept;

    TKeptSortBuffers& kept_;
    std::size_t most_;
    // Kept from before, not yet taken.
    std::vector<TBlock> earlier_;
    // Taken while this lives, with their whole size.
    std::vector<TBlock> lent_;
    TKeepSortBuffers* outer_;
};

// An allocator over those blocks that leaves an element made without arguments default-initialised:
// a buffer that is filled in full is not cleared first.
template <class T> struct TSortBufferAllocator {
    using value_type = T;
    TSortBufferAllocator() noexcept = default;
    template <class U> TSortBufferAllocator(const TSortBufferAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateSortBuffer(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { FreeSortBuffer(block, count * sizeof(T)); }
    template <class U> void construct(U* place) noexcept(noexcept(U())) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const TSortBufferAllocator<U>&) const noexcept { return true; }
};

template <class T> using TSortBuffer = std::vector<T, TSortBufferAllocator<T>>;

// Memory for an array that a long list keeps between its sorts and that they read or write at
// random, a few bytes per row (the children's slots, each row's rank): from 2 MB on in blocks of
// huge pages of its own, so that reaching any of a million rows does not miss the address cache on
// nearly every step as with small pages; shorter arrays, such as those of the many lists of a few
// thousand rows, come from the heap. Never taken from the blocks a sort keeps (the array outlives
// the sort).
void* AllocateKeptArray(std::size_t bytes);
// A block of AllocateKeptArray with the same size.
void FreeKeptArray(void* block, std::size_t bytes) noexcept;

template <class T> struct TKeptArrayAllocator {
    using value_type = T;
    TKeptArrayAllocator() noexcept = default;
    template <class U> TKeptArrayAllocator(const TKeptArrayAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateKeptArray(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { FreeKeptArray(block, count * sizeof(T)); }
    template <class U> bool operator==(const TKeptArrayAllocator<U>&) const noexcept { return true; }
};

template <class T> using TKeptArray = std::vector<T, TKeptArrayAllocator<T>>;

} // namespace vtsort
