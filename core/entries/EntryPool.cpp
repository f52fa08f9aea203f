#include "EntryPool.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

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

// Maps chunks in huge pages and faults them in on a thread of its own, a few ahead of the reading
// that takes them. A reading faster than the kernel's clearing maps its own chunks meanwhile, so
// that both share the work and neither waits for the other.
class TBlockPool::TAhead {
public:
    static constexpr size_t kChunks = 4;

    TAhead() : thread_([this] { Run(); }) {}
    ~TAhead() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        for (void* chunk : ready_)
            UnmapLargeChunk(chunk, kChunkBytes);
    }
    TAhead(const TAhead&) = delete;
    TAhead& operator=(const TAhead&) = delete;

    void* Take() {
        void* chunk = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (ready_.empty()) return nullptr;
            chunk = ready_.back();
            ready_.pop_back();
        }
        wake_.notify_one();
        return chunk;
    }
    size_t Ready() const {
        std::lock_guard lock(mutex_);
        return ready_.size();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || ready_.size() < kChunks; });
            if (stop_) return;
            lock.unlock();
            void* chunk = MapLargeChunk(kChunkBytes);
            // Small pages where the kernel gives no huge one: each is faulted in by its own touch.
            constexpr size_t kSmallPage = 4096;
            if (chunk)
                for (size_t at = 0; at < kChunkBytes; at += kSmallPage)
                    static_cast<volatile char*>(chunk)[at] = 0;
            lock.lock();
            if (!chunk) return; // no memory: the reading maps its own and finds out there
            ready_.push_back(chunk);
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<void*> ready_;
    bool stop_ = false;
    std::thread thread_; // last: it starts once the rest is set up
};

TBlockPool::TBlockPool() = default;

TBlockPool::~TBlockPool() {
    EndLargeLoad();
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
    std::lock_guard lock(mutex_);
    hugePages_ = true;
    if (ahead_) return;
    try {
        ahead_ = std::make_unique<TAhead>();
    } catch (...) {
        // Without a thread the reading faults its chunks in itself, as it always could.
    }
}

void TBlockPool::EndLargeLoad() {
    std::unique_ptr<TAhead> ended;
    {
        std::lock_guard lock(mutex_);
        ended = std::move(ahead_);
    }
    // Stopped outside the lock: the thread may be inside the kernel for a chunk meanwhile.
}

size_t TBlockPool::ChunksAhead() const {
    std::lock_guard lock(mutex_);
    return ahead_ ? ahead_->Ready() : 0;
}

void* TBlockPool::ChunkMadeAhead() {
    return ahead_ ? ahead_->Take() : nullptr;
}

void* TBlockPool::TakeChunk() {
    {
        std::lock_guard lock(mutex_);
        if (void* chunk = ChunkMadeAhead()) return chunk;
    }
    return MapLargeChunk(kChunkBytes);
}

bool TBlockPool::AddChunk() {
    // The first chunks in small pages: a small data base would otherwise hold a huge page it
    // barely uses, and a large one hardly notices.
    constexpr size_t kSmallPageChunks = 2;
    void* chunk = ChunkMadeAhead();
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
