#include "EntryPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavix {

#if defined(__linux__)
void* MapLargeChunk(size_t bytes, bool hugePages) {
    constexpr size_t align = TBlockPool::kChunkBytes;
    const size_t mappedBytes = bytes + align;
    void* mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + align - 1) & ~(uintptr_t{align} - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    if (const uintptr_t tail = start + mappedBytes - (aligned + bytes); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* chunk = reinterpret_cast<void*>(aligned);
    if (hugePages) madvise(chunk, bytes, MADV_HUGEPAGE); // a hint: without huge pages the chunk still works
    return chunk;
}
void UnmapLargeChunk(void* chunk, size_t bytes) {
    if (chunk) munmap(chunk, bytes);
}
#else
void* MapLargeChunk(size_t bytes, bool) {
    return std::aligned_alloc(TBlockPool::kChunkBytes, bytes);
}
void UnmapLargeChunk(void* chunk, size_t) {
    std::free(chunk);
}
#endif

namespace {

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
void FaultIn(const void* from, size_t bytes) {
    constexpr uintptr_t page = 4096;
    const uintptr_t first = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + bytes + page - 1) & ~(page - 1);
    // Faults the pages in as a write would, without writing: the owner may be filling them meanwhile.
    // A failure (an older system, memory already let go) leaves the faulting to the owner.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}
#else
void FaultIn(const void*, size_t) {}
#endif

} // namespace

TBlockPool::~TBlockPool() {
    for (std::jthread& preparer : preparers_)
        preparer.request_stop();
    preparers_.clear();
    for (void* chunk : ready_)
        UnmapLargeChunk(chunk, kChunkBytes);
    for (void* chunk : chunks_)
        UnmapLargeChunk(chunk, kChunkBytes);
}

void* TBlockPool::Allocate(size_t size) {
    if (size > kLargestBlock) return ::operator new(size);
    const size_t sizeClass = ClassOf(size);
    std::lock_guard lock(mutex_);
    if (FreeBlock* block = free_[sizeClass]) {
        free_[sizeClass] = block->next;
        ++live_;
        return block;
    }
    const size_t bytes = (sizeClass + 1) * kGrain;
    // What is left of a chunk too small for the block stays unused: less than one block.
    if (left_ < bytes && !AddChunk()) throw std::bad_alloc();
    void* block = next_;
    next_ += bytes;
    left_ -= bytes;
    ++live_;
    return block;
}

void TBlockPool::Free(void* block, size_t size) noexcept {
    if (!block) return;
    if (size > kLargestBlock) {
        ::operator delete(block);
        return;
    }
    std::lock_guard lock(mutex_);
    auto* freed = static_cast<FreeBlock*>(block);
    const size_t sizeClass = ClassOf(size);
    freed->next = free_[sizeClass];
    free_[sizeClass] = freed;
    if (--live_ == 0) ReleaseChunks();
}

size_t TBlockPool::ChunkCount() const {
    std::lock_guard lock(mutex_);
    return chunks_.size();
}

void TBlockPool::BeginLargeLoad() {
    std::vector<std::jthread> stopped; // the last load's threads, joined once the lock is let go
    std::lock_guard lock(mutex_);
    hugePages_ = true;
    if (largeLoads_++ > 0) return;
    stopped.swap(preparers_);
    try {
        for (size_t i = 0; i < PreparerCount(); ++i)
            preparers_.emplace_back([this](std::stop_token stop) { PrepareChunks(stop); });
    } catch (...) {
        // Without threads the reader faults its chunks in itself.
    }
}

void TBlockPool::EndLargeLoad() {
    std::vector<void*> unused;
    {
        std::lock_guard lock(mutex_);
        if (largeLoads_ == 0 || --largeLoads_ > 0) return;
        // Not waited for: one may be faulting a chunk in, which it gives back itself once it sees
        // the stop. They are joined by the next load or by the pool's end.
        for (std::jthread& preparer : preparers_)
            preparer.request_stop();
        unused.swap(ready_);
        ahead_.clear(); // the memory asked for may be gone by the next load
    }
    for (void* chunk : unused)
        UnmapLargeChunk(chunk, kChunkBytes);
}

size_t TBlockPool::PreparerCount() {
    // A core each is left to the reading and to the inflating; beyond two, the kernel's clearing
    // hardly goes faster on more.
    static const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 3, 4) - 2;
    return count;
}

void TBlockPool::PrepareChunks(const std::stop_token& stop) {
    for (;;) {
        std::pair<const void*, size_t> ahead{nullptr, 0};
        {
            std::unique_lock lock(mutex_);
            const auto wanted = [this] {
                return !ahead_.empty() || ready_.size() + preparing_ < PreparerCount();
            };
            if (!readyTaken_.wait(lock, stop, wanted)) return;
            if (!ahead_.empty()) {
                ahead = ahead_.back();
                ahead_.pop_back();
            } else {
                ++preparing_;
            }
        }
        if (ahead.first) {
            FaultIn(ahead.first, ahead.second);
            continue;
        }
        void* chunk = MapLargeChunk(kChunkBytes);
        if (!chunk) {
            std::lock_guard lock(mutex_);
            --preparing_;
            return;
        }
        // A write to every small page: one faults the whole chunk in where huge pages are had.
        for (size_t at = 0; at < kChunkBytes; at += 4096)
            static_cast<volatile char*>(chunk)[at] = 0;
        {
            std::lock_guard lock(mutex_);
            --preparing_;
            try {
                // The load may have ended meanwhile: the chunk is then no one's.
                if (!stop.stop_requested()) {
                    ready_.push_back(chunk);
                    continue;
                }
            } catch (...) {
            }
        }
        UnmapLargeChunk(chunk, kChunkBytes);
        return;
    }
}

void TBlockPool::FaultInAhead(const void* from, size_t bytes) {
    if (!from || bytes == 0) return;
    std::lock_guard lock(mutex_);
    if (largeLoads_ == 0 || preparers_.empty()) return; // no thread would take it
    try {
        ahead_.emplace_back(from, bytes);
    } catch (...) {
        return; // the reader faults it in itself
    }
    readyTaken_.notify_one();
}

void* TBlockPool::TakeReady() {
    if (ready_.empty()) return nullptr;
    void* chunk = ready_.back();
    ready_.pop_back();
    readyTaken_.notify_one();
    return chunk;
}

void* TBlockPool::TakeChunk() {
    {
        std::lock_guard lock(mutex_);
        if (void* chunk = TakeReady()) return chunk;
    }
    return MapLargeChunk(kChunkBytes);
}

bool TBlockPool::AddChunk() {
    // The first chunks in small pages: a small data base would otherwise hold a huge page it
    // barely uses, and a large one hardly notices.
    constexpr size_t kSmallPageChunks = 2;
    void* chunk = TakeReady();
    if (!chunk) chunk = MapLargeChunk(kChunkBytes, hugePages_ || chunks_.size() >= kSmallPageChunks);
    if (!chunk) return false;
    try {
        chunks_.push_back(chunk);
    } catch (...) {
        UnmapLargeChunk(chunk, kChunkBytes);
        return false;
    }
    next_ = static_cast<char*>(chunk);
    left_ = kChunkBytes;
    return true;
}

void TBlockPool::ReleaseChunks() noexcept {
    // The first chunk stays, so that a lone entry made and dropped again and again (a copy taken
    // out of an empty store) does not map and fault in a chunk each time.
    free_.fill(nullptr);
    if (chunks_.empty()) return;
    for (size_t i = 1; i < chunks_.size(); ++i)
        UnmapLargeChunk(chunks_[i], kChunkBytes);
    chunks_.resize(1);
    next_ = static_cast<char*>(chunks_.front());
    left_ = kChunkBytes;
}

TBlockPool& EntryPool() {
    // Never destroyed: entries held by other static objects may be freed after the end of main.
    static TBlockPool* const pool = new TBlockPool;
    return *pool;
}

} // namespace tavix
