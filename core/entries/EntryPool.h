#pragma once
// Blocks of a few fixed sizes cut from large chunks, for the stored entries: a data base holds them
// by the hundred thousand, and one heap allocation each cost more than reading them. A freed block
// goes on the free list of its size and is the next one handed out for that size; once every block
// of the pool is free again, the chunks but the first go back to the system.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

// Under AddressSanitizer entries come from the heap one by one, so that a use after free or an
// overrun of an entry is still found.
#if defined(__SANITIZE_ADDRESS__)
#define VERODAVO_ENTRY_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VERODAVO_ENTRY_POOL 0
#endif
#endif
#ifndef VERODAVO_ENTRY_POOL
#define VERODAVO_ENTRY_POOL 1
#endif

namespace tavix {

class TBlockPool {
public:
    // Block sizes are multiples of it, and so is their alignment: no entry asks for more.
    static constexpr size_t kGrain = 8;
    static constexpr size_t kLargestBlock = 1024; // larger requests go to the heap
    // One huge page of the system: a chunk of that size and alignment is faulted in at once.
    static constexpr size_t kChunkBytes = size_t{2} << 20;

    TBlockPool() = default;
    ~TBlockPool();
    TBlockPool(const TBlockPool&) = delete;
    TBlockPool& operator=(const TBlockPool&) = delete;

    // A block of at least `size` bytes aligned to kGrain; throws std::bad_alloc when none can be had.
    void* Allocate(size_t size);
    // Gives back a block of Allocate with the same size.
    void Free(void* block, size_t size) noexcept;

    // The chunks held from the system.
    size_t ChunkCount() const;

    // While a large data base is read. Every chunk from then on is taken in huge pages, the first
    // as well (the pool will hold many, and one in small pages would be faulted in page by page),
    // and threads of the pool fault the next chunks in before they are asked for, so that the
    // kernel clears them beside the reading rather than in its way: fresh memory is the largest
    // cost of reading a large data base. One chunk is kept ready per thread, one thread or two as
    // the machine has cores. EndLargeLoad gives back what was made ready and not taken; loads may
    // overlap.
    void BeginLargeLoad();
    void EndLargeLoad();
    // A chunk in huge pages for another owner of the load (the text arena): one made ready when
    // there is one, a fresh one otherwise. It goes back with UnmapLargeChunk; null when none is had.
    void* TakeChunk();
    // Asks those threads to fault in memory that the reader is about to fill (the end of a table
    // that grows while the data base is read), before the chunks they make ready. What the bytes
    // hold stays as it is; outside a large load, or where the system cannot, nothing is done.
    void FaultInAhead(const void* from, size_t bytes);

private:
    static constexpr size_t kClassCount = kLargestBlock / kGrain;

    struct FreeBlock {
        FreeBlock* next;
    };

    static size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
    bool AddChunk();
    void ReleaseChunks() noexcept;
    // A chunk made ready, or null; with the lock held.
    void* TakeReady();
    static size_t PreparerCount();
    void PrepareChunks(const std::stop_token& stop);

    mutable std::mutex mutex_;
    std::array<FreeBlock*, kClassCount> free_{};
    std::vector<void*> chunks_;
    char* next_ = nullptr; // the untouched rest of the newest chunk
    size_t left_ = 0;
    size_t live_ = 0; // blocks handed out and not yet given back
    bool hugePages_ = false;
    size_t largeLoads_ = 0;
    std::vector<void*> ready_; // faulted in, not yet taken
    std::condition_variable_any readyTaken_;
    size_t preparing_ = 0;                              // chunks being faulted in
    std::vector<std::pair<const void*, size_t>> ahead_; // asked for by FaultInAhead
    // Last: stopped and joined before anything they use goes. Between loads they are stopped, and
    // may still be ending.
    std::vector<std::jthread> preparers_;
};

// Memory of `bytes` bytes, a multiple of TBlockPool::kChunkBytes, aligned to it and offered to the
// kernel for huge pages, so that it is faulted in a huge page at a time: fresh memory faulted in
// page by page costs more than anything else of reading a large data base. Without huge pages the
// kernel backs only the pages touched. Null when none is had.
void* MapLargeChunk(size_t bytes, bool hugePages = true);
void UnmapLargeChunk(void* chunk, size_t bytes);

// Whole chunks for `bytes` bytes, one at least.
constexpr size_t RoundedToChunks(size_t bytes) {
    constexpr size_t chunk = TBlockPool::kChunkBytes;
    return bytes <= chunk ? chunk : (bytes + chunk - 1) / chunk * chunk;
}

// For the tables of a data base: an allocation of a huge page or more is mapped on its own, in
// huge pages, as the table of a large data base would otherwise be faulted in page by page; a
// smaller one comes from the heap, as every allocation does under AddressSanitizer. Without
// kHugePages the mapping is in small pages: for a table reserved far beyond what it will fill,
// whose pages are faulted in ahead of it instead.
template <typename T, bool kHugePages = true> struct TLargeAllocator {
    using value_type = T;
    template <typename U> struct rebind { using other = TLargeAllocator<U, kHugePages>; };

    TLargeAllocator() = default;
    template <typename U> TLargeAllocator(const TLargeAllocator<U, kHugePages>&) noexcept {}

    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        if (const size_t bytes = MappedBytes(count)) {
            if (void* chunk = MapLargeChunk(bytes, kHugePages)) return static_cast<T*>(chunk);
            throw std::bad_alloc();
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* at, size_t count) noexcept {
        if (const size_t bytes = MappedBytes(count))
            UnmapLargeChunk(at, bytes);
        else
            std::allocator<T>().deallocate(at, count);
    }
    template <typename U> bool operator==(const TLargeAllocator<U, kHugePages>&) const noexcept {
        return true;
    }

private:
    // Whole huge pages for an allocation that is mapped, none for one from the heap.
    static size_t MappedBytes(size_t count) {
        const size_t bytes = count * sizeof(T);
        if (!VERODAVO_ENTRY_POOL || bytes < TBlockPool::kChunkBytes) return 0;
        return RoundedToChunks(bytes);
    }
};

// The pool that every stored entry comes from.
TBlockPool& EntryPool();

} // namespace tavix
