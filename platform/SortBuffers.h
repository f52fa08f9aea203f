#pragma once

// Memory for the buffers of a sort over a long list: from a few megabytes on, in blocks the
// kernel backs with huge pages, so that a sort of a million rows takes a few dozen page faults for
// its keys instead of tens of thousands, each far dearer than writing the page.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace vtsort {

// At least `bytes`; never null (throws std::bad_alloc).
void* AllocateSortBuffer(std::size_t bytes);
// A block of AllocateSortBuffer with the same size.
void FreeSortBuffer(void* block, std::size_t bytes) noexcept;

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

} // namespace vtsort
