#pragma once

// Memory for the rows of one list. A list of many thousand rows takes and drops a node and a cell
// array per row on every rebuild; from the heap each is a call and, in a fresh list, fresh pages.
// An arena hands out blocks from large chunks, one after the other, and takes dropped blocks back
// into free lists per size; the chunks of an arena that goes away are kept for the next one, so a
// list rebuilt from scratch finds its memory already in place, up to the size of the largest list
// that went away.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

// Under AddressSanitizer every block comes from the heap by itself, so that a use after free or an
// overrun of a row is still found.
#if defined(__SANITIZE_ADDRESS__)
#define VERODAVO_ROW_ARENA 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VERODAVO_ROW_ARENA 0
#endif
#endif
#ifndef VERODAVO_ROW_ARENA
#define VERODAVO_ROW_ARENA 1
#endif

namespace blockpool {

class TArena {
public:
    // False where blocks come from the heap one by one.
    static constexpr bool kPooled = VERODAVO_ROW_ARENA != 0;
    // Larger blocks come from the heap.
    static constexpr std::size_t kLargestPooled = 4096;

    TArena();
    ~TArena();
    TArena(const TArena&) = delete;
    TArena& operator=(const TArena&) = delete;

    void* Allocate(std::size_t bytes);
    // The size must be the one the block was taken with.
    void Free(void* block, std::size_t bytes) noexcept;
    // About `bytes` more are about to be taken: what the chunks kept for the next arena do not
    // cover is made on a thread of the arena's own meanwhile, fresh memory faulted in there, so
    // that the kernel's clearing of it runs beside the work that fills it; a few dozen chunks ahead
    // at most. The arena takes kept chunks first, then those made ahead, and makes its own when
    // none is ready.
    void MakeChunksAhead(std::size_t bytes);
    // Stops making chunks ahead; those not taken go back to the system.
    void EndChunksAhead() noexcept;
    // The memory the arena took in chunks, in use or not.
    [[nodiscard]] std::size_t ChunkBytes() const noexcept;
    // The memory of every chunk taken from the heap, in an arena or kept.
    [[nodiscard]] static std::size_t HeapChunkBytes() noexcept;
    // The memory of chunks kept for the next arena.
    [[nodiscard]] static std::size_t KeptChunkBytes() noexcept;
    // Frees the chunks kept for the next arena, as a process that never built a list has none.
    static void ReleaseKeptChunks() noexcept;
    // The bytes asked for by the shared arena's pooled blocks in use.
    [[nodiscard]] static std::size_t SharedBytesInUse() noexcept;
    // The arena a pooled block came from.
    static TArena& OwnerOf(void* block) noexcept;
    // For blocks of no list in particular; lives as long as the process, and guards itself with
    // a lock, as its blocks may be taken on any thread.
    static void* AllocateShared(std::size_t bytes);
    // Gives a pooled block back to the arena it came from, the shared one included.
    static void FreeOwned(void* block, std::size_t bytes) noexcept;
    // FreeOwned for each block with its size, the shared arena's lock taken once. The shared arena
    // hands blocks given back this way out again lowest address first, so that a list built after
    // one went away writes its long texts one after the other through memory.
    static void FreeOwnedMany(std::span<const std::pair<void*, std::size_t>> blocks) noexcept;

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = kLargestPooled / kGranule;
    struct TFreeBlock {
        TFreeBlock* next;
    };
    struct TChunk;
    class TAhead;

    void* Carve(std::size_t bytes);

    TFreeBlock* free_[kClasses + 1] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
    TChunk* chunks_ = nullptr;
    std::size_t chunkCount_ = 0;
    std::unique_ptr<TAhead> ahead_;
};

// A block of whole 2 MB pages (the size rounded up), aligned to them and offered to the kernel for
// huge pages; never null (throws std::bad_alloc). Freed with std::free.
void* AllocateHugePageBlock(std::size_t bytes);

// Working room of a list's rebuild: lists of megabytes that a rebuild of many thousand rows fills
// and drops again. Fresh memory costs the kernel's clearing of each page, more than the rebuild's
// own work on it, and a list built again from scratch needs the same room: blocks given back are
// kept for the next rebuild (the smallest that fits is taken), at most kKeptRoomBlocks of them and
// kMostKeptRoom bytes. Smaller lists take the heap, and so does everything under the address
// sanitizer.
class TWorkingRoom {
public:
    static constexpr std::size_t kSmallest = std::size_t{1} << 20;
    static constexpr std::size_t kKeptRoomBlocks = 8;
    static constexpr std::size_t kMostKeptRoom = std::size_t{256} << 20;

    // Never null (throws std::bad_alloc).
    static void* Take(std::size_t bytes);
    // The size must be the one the block was taken with.
    static void Give(void* block, std::size_t bytes) noexcept;
    // What is kept for the next rebuild.
    [[nodiscard]] static std::size_t KeptBytes() noexcept;
    // Frees what is kept.
    static void Release() noexcept;
};

// A container allocator over the working room.
template <class T> struct TRoomAllocator {
    using value_type = T;

    TRoomAllocator() noexcept = default;
    template <class U> TRoomAllocator(const TRoomAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(TWorkingRoom::Take(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { TWorkingRoom::Give(block, count * sizeof(T)); }
    template <class U> bool operator==(const TRoomAllocator<U>&) const noexcept { return true; }
};

// Room for `count` items of a plain type, not initialised, given back at its end.
template <class T> class TRoomBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit TRoomBuffer(std::size_t count)
        : count_(count),
          data_(count != 0 ? static_cast<T*>(TWorkingRoom::Take(count * sizeof(T))) : nullptr) {}
    ~TRoomBuffer() {
        if (data_ != nullptr) TWorkingRoom::Give(data_, count_ * sizeof(T));
    }
    TRoomBuffer(const TRoomBuffer&) = delete;
    TRoomBuffer& operator=(const TRoomBuffer&) = delete;

    T* data() const noexcept { return data_; }

private:
    std::size_t count_;
    T* data_;
};

// A container allocator over an arena; without one it takes the heap, so copies made outside a
// list need no arena.
template <class T> struct TAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;

    TArena* arena = nullptr;

    TAllocator() noexcept = default;
    explicit TAllocator(TArena* owner) noexcept : arena(owner) {}
    template <class U> TAllocator(const TAllocator<U>& other) noexcept : arena(other.arena) {}
    TAllocator select_on_container_copy_construction() const noexcept { return {}; }

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        return static_cast<T*>(arena != nullptr ? arena->Allocate(bytes) : ::operator new(bytes));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        if (arena != nullptr)
            arena->Free(block, count * sizeof(T));
        else
            ::operator delete(block);
    }
    template <class U> bool operator==(const TAllocator<U>& other) const noexcept {
        return arena == other.arena;
    }
};

} // namespace blockpool
