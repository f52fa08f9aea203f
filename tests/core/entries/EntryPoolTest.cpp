#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "EntryPool.h"
#include "ScheduledTransaction.h"
#include "Transaction.h"

using namespace tavix;

namespace {

struct Block {
    void* at;
    size_t size;
    uint8_t mark;
};

bool Aligned(const void* at) {
    return reinterpret_cast<uintptr_t>(at) % TBlockPool::kGrain == 0;
}

// More than the pool makes ahead at a time.
constexpr size_t kRounds = 16;

bool HoldsMark(const Block& block) {
    const auto* bytes = static_cast<const uint8_t*>(block.at);
    for (size_t i = 0; i < block.size; ++i)
        if (bytes[i] != block.mark) return false;
    return true;
}

// Blocks of every size up to the largest pooled one and beyond, filled whole with a mark of their
// own: a block that overlaps another or is shorter than asked for spoils a mark.
TEST(EntryPool, BlocksOfEverySizeAreAlignedAndApart) {
    TBlockPool pool;
    std::vector<Block> blocks;
    for (size_t size = 1; size <= TBlockPool::kLargestBlock + 64; size += 7) {
        for (int copy = 0; copy < 3; ++copy) {
            Block block{pool.Allocate(size), size, static_cast<uint8_t>(blocks.size() * 31 + 1)};
            EXPECT_TRUE(Aligned(block.at)) << size;
            std::memset(block.at, block.mark, size);
            blocks.push_back(block);
        }
    }
    for (const Block& block : blocks)
        EXPECT_TRUE(HoldsMark(block)) << block.size;
    for (const Block& block : blocks)
        pool.Free(block.at, block.size);
}

TEST(EntryPool, AFreedBlockIsTheNextOfItsSize) {
    TBlockPool pool;
    void* keep = pool.Allocate(448); // keeps the pool from letting its chunks go
    void* a = pool.Allocate(448);
    void* b = pool.Allocate(448);
    void* other = pool.Allocate(80);
    pool.Free(a, 448);
    pool.Free(other, 80);
    EXPECT_EQ(pool.Allocate(444), a); // same size class
    pool.Free(b, 448);
    EXPECT_EQ(pool.Allocate(80), other);
    EXPECT_EQ(pool.Allocate(448), b);
    for (void* block : {keep, a, b})
        pool.Free(block, 448);
    pool.Free(other, 80);
}

// Many chunks' worth of blocks; once all are free, all chunks but one go back and the pool starts
// over in the one it kept.
TEST(EntryPool, ChunksGoBackOnceEveryBlockIsFree) {
    TBlockPool pool;
    const size_t count = 3 * TBlockPool::kChunkBytes / 448 + 10;
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(pool.Allocate(448));
        std::memset(blocks.back(), static_cast<int>(i), 448);
    }
    EXPECT_EQ(pool.ChunkCount(), 4u);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(blocks[i])[447], static_cast<uint8_t>(i));
    for (size_t i = 0; i < count; ++i)
        pool.Free(blocks[i], 448);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    void* again = pool.Allocate(448);
    EXPECT_EQ(again, blocks.front());
    pool.Free(again, 448);
}

// Once a large data base is read the chunks are taken in huge pages from the first; the blocks are
// as sound as ever, and every chunk but the first goes back once all of them are free.
TEST(EntryPool, ALargeLoadKeepsBlocksApartAndGivesChunksBack) {
    TBlockPool pool;
    pool.BeginLargeLoad();
    pool.BeginLargeLoad(); // a second large load changes nothing
    std::vector<Block> blocks;
    for (size_t i = 0; i < 5 * TBlockPool::kChunkBytes / 336; ++i) {
        blocks.push_back(Block{pool.Allocate(336), 336, static_cast<uint8_t>(i % 251)});
        std::memset(blocks.back().at, blocks.back().mark, 336);
    }
    EXPECT_GE(pool.ChunkCount(), 5u);
    for (const Block& block : blocks)
        EXPECT_TRUE(HoldsMark(block));
    for (const Block& block : blocks)
        pool.Free(block.at, block.size);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    void* again = pool.Allocate(336);
    pool.Free(again, 336);
}

// While a large load runs, chunks faulted in ahead go to blocks and to other owners alike, each to
// one only; once the load ends, those not taken go back, and a later load makes new ones.
TEST(EntryPool, ChunksMadeAheadAreHandedOutOnce) {
    TBlockPool pool;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        std::vector<Block> blocks;
        std::vector<Block> taken;
        {
            TLargeLoad large(pool);
            // Until the thread has made some, so that the blocks come from them (not a measure of
            // speed: the test is as sound without).
            for (int wait = 0; wait < 5000 && pool.ChunksAhead() < 2; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (size_t round = 0; round < kRounds; ++round) {
                for (size_t i = 0; i < TBlockPool::kChunkBytes / 336 / 2; ++i) {
                    blocks.push_back(
                        Block{pool.Allocate(336), 336, static_cast<uint8_t>(blocks.size() % 251)});
                    std::memset(blocks.back().at, blocks.back().mark, 336);
                }
                taken.push_back(
                    Block{pool.TakeChunk(), TBlockPool::kChunkBytes, static_cast<uint8_t>(round + 1)});
                ASSERT_NE(taken.back().at, nullptr);
                std::memset(taken.back().at, taken.back().mark, TBlockPool::kChunkBytes);
            }
            for (const Block& block : blocks)
                EXPECT_TRUE(HoldsMark(block));
            for (const Block& chunk : taken)
                EXPECT_TRUE(HoldsMark(chunk));
        }
        EXPECT_EQ(pool.ChunksAhead(), 0u);
        for (const Block& chunk : taken)
            UnmapLargeChunk(chunk.at, chunk.size);
        for (const Block& block : blocks)
            pool.Free(block.at, block.size);
        EXPECT_EQ(pool.ChunkCount(), 1u);
    }
}

// Several threads make and drop blocks at once (the editor's suggestions copy entries on a thread of
// their own); no block is handed out twice while it is in use.
TEST(EntryPool, ThreadsShareThePool) {
    TBlockPool pool;
    std::vector<std::thread> threads;
    std::vector<int> spoiled(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &spoiled, t] {
            std::vector<Block> held;
            for (int round = 0; round < 2000; ++round) {
                const size_t size = 64 + static_cast<size_t>((round * 7 + t) % 20) * 16;
                held.push_back(Block{pool.Allocate(size), size, static_cast<uint8_t>(t * 50 + round % 50)});
                std::memset(held.back().at, held.back().mark, size);
                if (round % 3 == 2) {
                    for (const Block& block : held) {
                        spoiled[static_cast<size_t>(t)] += HoldsMark(block) ? 0 : 1;
                        pool.Free(block.at, block.size);
                    }
                    held.clear();
                }
            }
            for (const Block& block : held)
                pool.Free(block.at, block.size);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(spoiled, std::vector<int>(4, 0));
}

// Entries are made and dropped through the pool, and dropping one through its base hands back the
// size of its real kind: a wrong size would put the block on another size's list.
TEST(EntryPool, EntriesComeFromTheEntryPool) {
    if (!VERODAVO_ENTRY_POOL) GTEST_SKIP() << "entries come from the heap under AddressSanitizer";
    auto keep = std::make_unique<TTransaction>(); // keeps the pool from letting its chunks go
    using Make = std::unique_ptr<TBaseEntry> (*)();
    const struct {
        const char* kind;
        size_t size;
        Make make;
    } kinds[] = {
        {"transaction", sizeof(TTransaction), [] { return std::unique_ptr<TBaseEntry>(new TTransaction); }},
        {"schedule", sizeof(TScheduledTransaction),
         [] { return std::unique_ptr<TBaseEntry>(new TScheduledTransaction); }},
        {"split", sizeof(TSplit), [] { return std::unique_ptr<TBaseEntry>(new TSplit); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        std::unique_ptr<TBaseEntry> entry = kind.make();
        const void* at = entry.get();
        EXPECT_TRUE(Aligned(at));
        entry.reset();
        void* next = EntryPool().Allocate(kind.size);
        EXPECT_EQ(next, at);
        EntryPool().Free(next, kind.size);
    }
}

} // namespace
