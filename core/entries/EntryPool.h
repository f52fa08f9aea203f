#pragma once
// Blocks of a few fixed sizes cut from large chunks, for the stored entries: a data base holds them
// by the hundred thousand, and one heap allocation each cost more than reading them. A freed block
// goes on the free list of its size and is the next one handed out for that size; once every block
// of the pool is free again, the chunks but the first go back to the system.
#include <array>
#include <cstddef>
#include <mutex>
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
    static constexpr size_t kGrain = 16; // block sizes are multiples of it, and so is their alignment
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

private:
    static constexpr size_t kClassCount = kLargestBlock / kGrain;

    struct FreeBlock {
        FreeBlock* next;
    };

    static size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
    bool AddChunk();
    void ReleaseChunks() noexcept;

    mutable std::mutex mutex_;
    std::array<FreeBlock*, kClassCount> free_{};
    std::vector<void*> chunks_;
    char* next_ = nullptr; // the untouched rest of the newest chunk
    size_t left_ = 0;
    size_t live_ = 0; // blocks handed out and not yet given back
};

// Memory of `bytes` bytes, a multiple of TBlockPool::kChunkBytes, aligned to it and offered to the
// kernel for huge pages, so that it is faulted in a huge page at a time: fresh memory faulted in
// page by page costs more than anything else of reading a large data base. Without huge pages the
// kernel backs only the pages touched. Null when none is had.
void* MapLargeChunk(size_t bytes, bool hugePages = true);
void UnmapLargeChunk(void* chunk, size_t bytes);

// The pool that every stored entry comes from.
TBlockPool& EntryPool();

} // namespace tavix
