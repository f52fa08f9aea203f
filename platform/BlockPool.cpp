#include "BlockPool.h"

#include "RadixSortBy.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace blockpool {

namespace {

// One huge page: the kernel can back a whole chunk with one fault. Chunks are aligned to their
// size, so the header at a chunk's start is found from any block in it.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
// Chunks kept for the next arena: as many as the largest arena that went away held, so that a
// list built again from scratch (a register reopened) finds all of its memory in place instead of
// fresh pages the kernel must clear, but at least this many and never more than the most.
constexpr std::size_t kKeptChunks = 128;
constexpr std::size_t kMostKeptChunks = 512;

struct TChunkCache {
    std::mutex lock;
    std::vector<void*> chunks;
    std::size_t keep = kKeptChunks;
    // Every chunk taken from the heap and not given back, kept or in an arena.
    std::size_t fromHeap = 0;
};

TChunkCache& Cache() {
    static auto* cache = new TChunkCache; // never destroyed: arenas may go after static destructors
    return *cache;
}

// A kept chunk, or null.
void* TakeKeptChunk() noexcept {
    TChunkCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    if (cache.chunks.empty()) return nullptr;
    void* chunk = cache.chunks.back();
    cache.chunks.pop_back();
    return chunk;
}

std::size_t KeptChunkCount() noexcept {
    TChunkCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    return cache.chunks.size();
}

void* FreshChunk() {
    void* chunk = AllocateHugePageBlock(kChunkBytes);
    TChunkCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    ++cache.fromHeap;
    return chunk;
}

// A fresh chunk never taken by an arena goes back to the system.
void FreeFreshChunk(void* chunk) noexcept {
    {
        TChunkCache& cache = Cache();
        const std::lock_guard<std::mutex> guard(cache.lock);
        --cache.fromHeap;
    }
    std::free(chunk);
}

// An arena of this many chunks goes away: the cache keeps room for as many.
void NoteArenaChunks(std::size_t count) noexcept {
    TChunkCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    cache.keep = std::max(cache.keep, std::min(count, kMostKeptChunks));
}

void GiveChunk(void* chunk) noexcept {
    TChunkCache& cache = Cache();
    {
        const std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.chunks.size() < cache.keep) {
            try {
                cache.chunks.push_back(chunk);
                return;
            } catch (...) {
            }
        }
        --cache.fromHeap;
    }
    std::free(chunk);
}

} // namespace

void* AllocateHugePageBlock(std::size_t bytes) {
    const std::size_t rounded = (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
    void* block = std::aligned_alloc(kChunkBytes, rounded);
    if (block == nullptr) throw std::bad_alloc();
    // A hint: without huge pages the block still works.
    (void)madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

namespace {

struct TKeptRoom {
    std::mutex lock;
    // Each block with its size rounded up to whole huge pages.
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::size_t bytes = 0;
    // Kept blocks handed out for less than their size, with their size.
    std::vector<std::pair<void*, std::size_t>> lent;
};

TKeptRoom& KeptRoom() {
    static auto* room = new TKeptRoom; // never destroyed: lists may go after static destructors
    return *room;
}

std::size_t RoundedRoom(std::size_t bytes) noexcept {
    return (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
}

bool FromRoom(std::size_t bytes) noexcept {
    return VERODAVO_ROW_ARENA && bytes >= TWorkingRoom::kSmallest;
}

} // namespace

void* TWorkingRoom::Take(std::size_t bytes) {
    if (!FromRoom(bytes)) return ::operator new(bytes);
    const std::size_t rounded = RoundedRoom(bytes);
    {
        TKeptRoom& room = KeptRoom();
        const std::lock_guard<std::mutex> guard(room.lock);
        auto best = room.blocks.end();
        for (auto it = room.blocks.begin(); it != room.blocks.end(); ++it)
            if (it->second >= rounded && (best == room.blocks.end() || it->second < best->second)) best = it;
        // A block far larger than asked for stays for a list of its size.
        if (best != room.blocks.end() && best->second <= 2 * rounded) {
            const auto [block, bytes] = *best;
            room.bytes -= bytes;
            room.blocks.erase(best);
            if (bytes != rounded) {
                try {
                    room.lent.emplace_back(block, bytes);
                } catch (...) {
                    std::free(block);
                    throw;
                }
            }
            return block;
        }
    }
    return AllocateHugePageBlock(rounded);
}

void TWorkingRoom::Give(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!FromRoom(bytes)) {
        ::operator delete(block);
        return;
    }
    TKeptRoom& room = KeptRoom();
    const std::lock_guard<std::mutex> guard(room.lock);
    std::size_t size = RoundedRoom(bytes);
    const auto lent = std::find_if(room.lent.begin(), room.lent.end(),
                                   [block](const auto& item) { return item.first == block; });
    if (lent != room.lent.end()) {
        size = lent->second;
        room.lent.erase(lent);
    }
    try {
        room.blocks.emplace_back(block, size);
    } catch (...) {
        std::free(block);
        return;
    }
    room.bytes += room.blocks.back().second;
    // Over the limits, the smallest blocks go first: they are the cheapest to clear again.
    while (room.blocks.size() > kKeptRoomBlocks || room.bytes > kMostKeptRoom) {
        const auto smallest =
            std::min_element(room.blocks.begin(), room.blocks.end(),
                             [](const auto& left, const auto& right) { return left.second < right.second; });
        room.bytes -= smallest->second;
        std::free(smallest->first);
        room.blocks.erase(smallest);
    }
}

std::size_t TWorkingRoom::KeptBytes() noexcept {
    TKeptRoom& room = KeptRoom();
    const std::lock_guard<std::mutex> guard(room.lock);
    return room.bytes;
}

void TWorkingRoom::Release() noexcept {
    TKeptRoom& room = KeptRoom();
    const std::lock_guard<std::mutex> guard(room.lock);
    for (const auto& [block, bytes] : room.blocks)
        std::free(block);
    room.blocks.clear();
    room.bytes = 0;
}

struct TArena::TChunk {
    TArena* owner;
    TChunk* next;
};

// Makes up to a given number of fresh chunks, each faulted in page by page: the kernel backs it
// with a huge page where it can, with small pages each cleared on its own touch where it cannot.
// The clearing is most of a fresh list's cost and one thread clears slower than a list of a million
// rows takes chunks, so a long run of chunks is made on two threads. It stays at most kMostReady
// chunks ahead of the arena, so that rows left out by a search or filter cost no more than that.
class TArena::TAhead {
public:
    static constexpr std::size_t kMostReady = 64;
    // Fewer chunks than this are made by one thread: a second would mostly wait.
    static constexpr std::size_t kTwoThreadsFrom = 64;

    explicit TAhead(std::size_t chunks) : wanted_(chunks) {
        threads_.emplace_back([this] { Run(); });
        if (chunks >= kTwoThreadsFrom) {
            try {
                threads_.emplace_back([this] { Run(); });
            } catch (...) {
                // One thread makes them all, as it can.
            }
        }
    }
    ~TAhead() {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
        for (void* chunk : ready_)
            FreeFreshChunk(chunk);
    }
    TAhead(const TAhead&) = delete;
    TAhead& operator=(const TAhead&) = delete;

    // A chunk made ahead, or null.
    void* Take() noexcept {
        void* chunk = nullptr;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            if (ready_.empty()) return nullptr;
            chunk = ready_.back();
            ready_.pop_back();
        }
        wake_.notify_one();
        return chunk;
    }

private:
    void Run() noexcept {
        for (;;) {
            {
                // A chunk being made counts as ready: the threads together stay within the bound.
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [this] { return stop_ || ready_.size() + making_ < kMostReady; });
                if (stop_ || started_ == wanted_) return;
                ++started_;
                ++making_;
            }
            void* chunk = nullptr;
            try {
                chunk = FreshChunk();
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock_);
                --making_;
                return; // no memory: the arena makes its own and finds out there
            }
            constexpr std::size_t kSmallPage = 4096;
            for (std::size_t at = 0; at < kChunkBytes; at += kSmallPage)
                static_cast<volatile char*>(chunk)[at] = 0;
            const std::lock_guard<std::mutex> guard(lock_);
            --making_;
            try {
                ready_.push_back(chunk);
            } catch (...) {
                FreeFreshChunk(chunk);
                return;
            }
        }
    }

    const std::size_t wanted_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<void*> ready_;
    std::size_t started_ = 0;
    std::size_t making_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_; // last: they start once the rest is set up
};

void TArena::MakeChunksAhead(std::size_t bytes) {
    if (!VERODAVO_ROW_ARENA || ahead_) return;
    const std::size_t wanted = (bytes + kChunkBytes - 1) / kChunkBytes;
    const std::size_t kept = KeptChunkCount();
    // A few chunks are made faster here than a thread is started.
    constexpr std::size_t kFewest = 8;
    if (wanted < kept + kFewest) return;
    try {
        ahead_ = std::make_unique<TAhead>(wanted - kept);
    } catch (...) {
        // Without a thread the arena makes its chunks itself, as it always could.
    }
}

void TArena::EndChunksAhead() noexcept {
    ahead_.reset();
}

TArena::TArena() = default;

TArena::~TArena() {
    ahead_.reset();
    if (chunkCount_ != 0) NoteArenaChunks(chunkCount_);
    while (chunks_ != nullptr) {
        TChunk* chunk = chunks_;
        chunks_ = chunk->next;
        GiveChunk(chunk);
    }
}

void* TArena::Carve(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        void* taken = TakeKeptChunk();
        if (taken == nullptr && ahead_) taken = ahead_->Take();
        if (taken == nullptr) taken = FreshChunk();
        auto* chunk = static_cast<TChunk*>(taken);
        chunk->owner = this;
        chunk->next = chunks_;
        chunks_ = chunk;
        ++chunkCount_;
        // The rest of the old chunk stays unused: it is smaller than the largest block.
        next_ = reinterpret_cast<char*>(chunk) + kGranule * ((sizeof(TChunk) + kGranule - 1) / kGranule);
        end_ = reinterpret_cast<char*>(chunk) + kChunkBytes;
    }
    void* block = next_;
    next_ += bytes;
    return block;
}

void* TArena::Allocate(std::size_t bytes) {
    if (!VERODAVO_ROW_ARENA || bytes > kLargestPooled) return ::operator new(bytes);
    const std::size_t sizeClass = bytes == 0 ? 1 : (bytes + kGranule - 1) / kGranule;
    if (TFreeBlock* block = free_[sizeClass]) {
        free_[sizeClass] = block->next;
        // Blocks come back in the order a list dropped them, all over the chunks: the next one is
        // asked for now, so that taking it finds its link in the cache.
        __builtin_prefetch(block->next);
        return block;
    }
    return Carve(sizeClass * kGranule);
}

void TArena::Free(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!VERODAVO_ROW_ARENA || bytes > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    const std::size_t sizeClass = bytes == 0 ? 1 : (bytes + kGranule - 1) / kGranule;
    auto* freed = static_cast<TFreeBlock*>(block);
    freed->next = free_[sizeClass];
    free_[sizeClass] = freed;
}

std::size_t TArena::ChunkBytes() const noexcept {
    return chunkCount_ * kChunkBytes;
}

std::size_t TArena::HeapChunkBytes() noexcept {
    TChunkCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    return cache.fromHeap * kChunkBytes;
}

std::size_t TArena::KeptChunkBytes() noexcept {
    TChunkCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    return cache.chunks.size() * kChunkBytes;
}

void TArena::ReleaseKeptChunks() noexcept {
    TChunkCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    for (void* chunk : cache.chunks)
        std::free(chunk);
    cache.fromHeap -= cache.chunks.size();
    cache.chunks.clear();
}

TArena& TArena::OwnerOf(void* block) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kChunkBytes} - 1);
    return *reinterpret_cast<TChunk*>(address)->owner;
}

namespace {
constexpr std::size_t kSharedClasses = TArena::kLargestPooled / 16 + 1;

// The blocks of one size that lists which went away gave back together, for the next lists. Such a
// list drops its rows' long texts in the order of its rows, which grouping and sorting made unlike
// the order their blocks lie in; taken again in the order they came back, the blocks of a million
// rows come from all over the shared arena, each a wait for memory. Taken in the order of their
// addresses, they are read one after the other, as when they were carved.
struct TReturnedBlocks {
    // The lowest address last; the last `unordered` came back after the others were put in order.
    std::vector<void*> blocks;
    std::size_t unordered = 0;
};

// Puts the blocks in falling order of their addresses: a radix sort, eleven bits a pass over the
// bits in which they differ, where a comparison sort of a million blocks takes twenty passes.
void OrderByFallingAddress(std::vector<void*>& blocks) {
    if (blocks.size() < 2) return;
    const auto address = [](void* block) { return reinterpret_cast<std::uintptr_t>(block); };
    std::uintptr_t lowest = address(blocks.front());
    std::uintptr_t highest = lowest;
    for (void* block : blocks) {
        lowest = std::min(lowest, address(block));
        highest = std::max(highest, address(block));
    }
    // Blocks lie whole granules apart: the low bits tell none apart.
    constexpr int kGranuleBits = 4;
    TRoomBuffer<void*> spare(blocks.size());
    vtsort::RadixSortBy(
        blocks.data(), blocks.size(), spare.data(), (highest - lowest) >> kGranuleBits,
        [&address, highest](void* block) { return (highest - address(block)) >> kGranuleBits; });
}

struct TSharedArena {
    std::mutex lock;
    TArena arena;
    std::size_t bytesInUse = 0;
    std::array<TReturnedBlocks, kSharedClasses> returned;
};

TSharedArena& Shared() {
    static auto* shared = new TSharedArena; // never destroyed, like the blocks it hands out
    return *shared;
}
} // namespace

void* TArena::AllocateShared(std::size_t bytes) {
    if (!VERODAVO_ROW_ARENA || bytes > kLargestPooled) return ::operator new(bytes);
    static_assert(kSharedClasses == kClasses + 1);
    TSharedArena& shared = Shared();
    const std::lock_guard<std::mutex> guard(shared.lock);
    const std::size_t sizeClass = bytes == 0 ? 1 : (bytes + kGranule - 1) / kGranule;
    TReturnedBlocks& returned = shared.returned[sizeClass];
    void* block = nullptr;
    if (shared.arena.free_[sizeClass] == nullptr && !returned.blocks.empty()) {
        // Ordered again once more came back than were there: a list that takes and gives back a
        // few blocks at a time does not order all of them each time.
        if (2 * returned.unordered > returned.blocks.size()) {
            try {
                OrderByFallingAddress(returned.blocks);
            } catch (...) {
                // Without room to order them they are taken as they came back.
            }
            returned.unordered = 0;
        }
        block = returned.blocks.back();
        returned.blocks.pop_back();
        if (returned.unordered != 0) --returned.unordered;
    } else {
        block = shared.arena.Allocate(bytes);
    }
    shared.bytesInUse += bytes;
    return block;
}

std::size_t TArena::SharedBytesInUse() noexcept {
    TSharedArena& shared = Shared();
    const std::lock_guard<std::mutex> guard(shared.lock);
    return shared.bytesInUse;
}

void TArena::FreeOwned(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!VERODAVO_ROW_ARENA || bytes > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    TArena& owner = OwnerOf(block);
    TSharedArena& shared = Shared();
    if (&owner != &shared.arena) {
        owner.Free(block, bytes);
        return;
    }
    const std::lock_guard<std::mutex> guard(shared.lock);
    shared.arena.Free(block, bytes);
    shared.bytesInUse -= bytes;
}

void TArena::FreeOwnedMany(std::span<const std::pair<void*, std::size_t>> blocks) noexcept {
    TSharedArena& shared = Shared();
    std::unique_lock<std::mutex> guard(shared.lock, std::defer_lock);
    for (const auto& [block, bytes] : blocks) {
        if (block == nullptr) continue;
        if (!VERODAVO_ROW_ARENA || bytes > kLargestPooled) {
            ::operator delete(block);
            continue;
        }
        TArena& owner = OwnerOf(block);
        if (&owner != &shared.arena) {
            owner.Free(block, bytes);
            continue;
        }
        if (!guard.owns_lock()) guard.lock();
        shared.bytesInUse -= bytes;
        const std::size_t sizeClass = bytes == 0 ? 1 : (bytes + kGranule - 1) / kGranule;
        TReturnedBlocks& returned = shared.returned[sizeClass];
        try {
            returned.blocks.push_back(block);
            ++returned.unordered;
        } catch (...) {
            shared.arena.Free(block, bytes);
        }
    }
}

} // namespace blockpool
