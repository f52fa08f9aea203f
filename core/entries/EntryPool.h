#pragma once
// Blocks of a few fixed sizes cut from large chunks, for the stored entries: a data base holds them
// by the hundred thousand, and one heap allocation each cost more than reading them. A freed block
// goes on the free list of its size and is the next one handed out for that size; once every block
// of the pool is free again, the chunks but the first go back to the system.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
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

    TBlockPool();
    ~TBlockPool();
    TBlockPool(const TBlockPool&) = delete;
    TBlockPool& operator=(const TBlockPool&) = delete;

    // A block of at least `size` bytes aligned to kGrain; throws std::bad_alloc when none can be had.
    void* Allocate(size_t size);
    // Gives back a block of Allocate with the same size.
    void Free(void* block, size_t size) noexcept;

    // The chunks held from the system.
    size_t ChunkCount() const;

    // Once a large data base is read every chunk is taken in huge pages, the first as well: the
    // pool will hold many, and one in small pages would be faulted in page by page. Until
    // EndLargeLoad a thread of the pool's own maps and faults in the next few chunks ahead, so that
    // the kernel clears their pages beside the reading instead of inside it.
    void BeginLargeLoad();
    // Stops faulting in ahead; what was made ahead and not taken goes back to the system.
    void EndLargeLoad();
    // A chunk in huge pages for another owner of a large load (the text arena). It goes back with
    // UnmapLargeChunk; null when none is had.
    void* TakeChunk();
    // Chunks made ahead and not yet taken.
    size_t ChunksAhead() const;

private:
    static constexpr size_t kClassCount = kLargestBlock / kGrain;

    struct FreeBlock {
        FreeBlock* next;
    };

    static size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
    // A chunk faulted in ahead, or null; with mutex_ held.
    void* ChunkMadeAhead();
    bool AddChunk();
    void ReleaseChunks() noexcept;

    mutable std::mutex mutex_;
    std::array<FreeBlock*, kClassCount> free_{};
    std::vector<void*> chunks_;
    char* next_ = nullptr; // the untouched rest of the newest chunk
    size_t left_ = 0;
    size_t live_ = 0; // blocks handed out and not yet given back
    bool hugePages_ = false;
    class TAhead;
    std::unique_ptr<TAhead> ahead_; // while a large load runs
};

// A large load of the pool, from BeginLargeLoad to EndLargeLoad, however the reading ends.
class TLargeLoad {
public:
    explicit TLargeLoad(TBlockPool& pool) : pool_(pool) { pool_.BeginLargeLoad(); }
    ~TLargeLoad() { pool_.EndLargeLoad(); }
    TLargeLoad(const TLargeLoad&) = delete;
    TLargeLoad& operator=(const TLargeLoad&) = delete;

private:
    TBlockPool& pool_;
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
// whose untouched pages then cost nothing.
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
