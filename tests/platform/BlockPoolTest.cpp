#include "BlockPool.h"
#include "VirtualNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <span>
#include <vector>

using blockpool::TArena;

TEST(BlockPool, BlocksAreAlignedDistinctAndComeBackToTheirSize) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    TArena arena;
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::set<void*> seen;
    for (std::size_t bytes : {1u, 8u, 16u, 17u, 100u, 312u, 4096u, 4097u, 20000u})
        for (int i = 0; i < 50; ++i) {
            void* block = arena.Allocate(bytes);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << bytes;
            EXPECT_TRUE(seen.insert(block).second) << "a block handed out twice";
            std::memset(block, 0xAB, bytes);
            blocks.emplace_back(block, bytes);
            if (bytes <= TArena::kLargestPooled) {
                EXPECT_EQ(&TArena::OwnerOf(block), &arena);
            }
        }
    // A freed block is the next one of its size, and only of its size.
    auto [small, smallBytes] = blocks[60]; // 8 bytes
    arena.Free(small, smallBytes);
    EXPECT_NE(arena.Allocate(100), small);
    EXPECT_EQ(arena.Allocate(smallBytes), small);
    for (auto [block, bytes] : blocks)
        if (block != small) arena.Free(block, bytes);
}

// Blocks of a list's arena, of the shared arena and of the heap given back in one call each go
// back where they came from: the arenas hand them out again, the shared arena counts them free.
TEST(BlockPool, BlocksGivenBackTogetherGoToTheirOwnArenas) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    TArena arena;
    const std::size_t sharedBefore = TArena::SharedBytesInUse();
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (int i = 0; i < 300; ++i) {
        const std::size_t bytes = 16 + static_cast<std::size_t>(i % 5) * 40;
        blocks.emplace_back(i % 3 == 0 ? arena.Allocate(bytes) : TArena::AllocateShared(bytes), bytes);
    }
    blocks.emplace_back(TArena::AllocateShared(10000), 10000);
    blocks.emplace_back(arena.Allocate(9000), 9000);
    blocks.emplace_back(nullptr, 16);
    EXPECT_GT(TArena::SharedBytesInUse(), sharedBefore);
    TArena::FreeOwnedMany(blocks);
    EXPECT_EQ(TArena::SharedBytesInUse(), sharedBefore);
    // The last block of each size given back to the list's arena is its next of that size.
    EXPECT_EQ(arena.Allocate(16 + 3 * 40), blocks[288].first);
}

// Shared blocks given back together, in whatever order a list dropped them, are taken again
// lowest address first, each once; a few given back among them are taken first, and the rest stay
// in order.
TEST(BlockPool, SharedBlocksGivenBackTogetherAreTakenAgainInTheOrderOfTheirAddresses) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    // A size no other test of this program takes, spread over several chunks.
    static constexpr std::size_t kBytes = 1900;
    constexpr std::size_t kCount = 3000;
    const std::size_t sharedBefore = TArena::SharedBytesInUse();
    std::vector<void*> taken;
    for (std::size_t i = 0; i < kCount; ++i)
        taken.push_back(TArena::AllocateShared(kBytes));
    const std::set<void*> all(taken.begin(), taken.end());
    ASSERT_EQ(all.size(), kCount);

    std::mt19937 random(48);
    const auto giveBack = [&random](std::vector<void*> blocks) {
        std::shuffle(blocks.begin(), blocks.end(), random);
        std::vector<std::pair<void*, std::size_t>> sized;
        for (void* block : blocks)
            sized.emplace_back(block, kBytes);
        // In batches, as a list that goes away gives its texts back.
        for (std::size_t at = 0; at < sized.size(); at += 256)
            TArena::FreeOwnedMany(
                std::span(sized).subspan(at, std::min<std::size_t>(256, sized.size() - at)));
    };
    const auto takeAgain = [](std::size_t count) {
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < count; ++i) {
            blocks.push_back(TArena::AllocateShared(kBytes));
            std::memset(blocks.back(), static_cast<int>(i & 0xFF), kBytes);
        }
        return blocks;
    };

    giveBack(taken);
    EXPECT_EQ(TArena::SharedBytesInUse(), sharedBefore);
    std::vector<void*> first = takeAgain(1000);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    std::vector<void*> ordered(all.begin(), all.end());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), ordered.begin())) << "the lowest first";

    // A few given back now come first, then the rest in order.
    const std::vector<void*> few(first.begin() + 100, first.begin() + 400);
    giveBack(few);
    std::vector<void*> again = takeAgain(kCount - 1000 + few.size());
    EXPECT_EQ(std::set<void*>(again.begin(), again.begin() + 300), std::set<void*>(few.begin(), few.end()));
    EXPECT_TRUE(std::is_sorted(again.begin() + 300, again.end()));
    EXPECT_TRUE(std::equal(again.begin() + 300, again.end(), ordered.begin() + 1000));

    // Everything given back at once is in order again, and no block was handed out twice.
    std::vector<void*> everything(first.begin(), first.begin() + 100);
    everything.insert(everything.end(), first.begin() + 400, first.end());
    everything.insert(everything.end(), again.begin(), again.end());
    ASSERT_EQ(std::set<void*>(everything.begin(), everything.end()), all);
    giveBack(everything);
    std::vector<void*> last = takeAgain(kCount);
    EXPECT_EQ(last, ordered);
    std::vector<std::pair<void*, std::size_t>> sized;
    for (void* block : last)
        sized.emplace_back(block, kBytes);
    TArena::FreeOwnedMany(sized);
    EXPECT_EQ(TArena::SharedBytesInUse(), sharedBefore);
}

TEST(BlockPool, ChunksOfAnArenaThatWentAwayServeTheNextOne) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    void* first = nullptr;
    {
        TArena arena;
        first = arena.Allocate(64);
    }
    TArena next;
    void* reused = next.Allocate(64);
    EXPECT_EQ(reused, first) << "the chunk kept for the next arena, from its start";
    EXPECT_EQ(&TArena::OwnerOf(reused), &next);
}

// A list larger than the cache's first allowance is built again from scratch: all of its chunks
// wait for it, not fresh memory the kernel must clear.
TEST(BlockPool, EveryChunkOfTheLargestArenaIsKeptForTheNext) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    std::size_t chunkBytes = 0;
    std::size_t arenaBytes = 0;
    {
        TArena arena;
        (void)arena.Allocate(TArena::kLargestPooled);
        chunkBytes = arena.ChunkBytes();
        // More chunks than the 128 a cache kept at first.
        while (arena.ChunkBytes() < 140 * chunkBytes)
            (void)arena.Allocate(TArena::kLargestPooled);
        arenaBytes = arena.ChunkBytes();
    }
    const std::size_t kept = TArena::KeptChunkBytes();
    EXPECT_GE(kept, arenaBytes);
    TArena next;
    while (next.ChunkBytes() < arenaBytes)
        (void)next.Allocate(TArena::kLargestPooled);
    EXPECT_EQ(TArena::KeptChunkBytes(), kept - arenaBytes) << "the next arena takes kept chunks only";
}

// A large list about to be built: chunks made ahead on the arena's thread serve it after the kept
// ones, every block distinct and owned by the arena; those not taken go back to the system.
TEST(BlockPool, ChunksMadeAheadServeTheArenaAfterTheKeptOnesAndTheRestGoBack) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    TArena::ReleaseKeptChunks();
    EXPECT_EQ(TArena::KeptChunkBytes(), 0u);
    const std::size_t heapBefore = TArena::HeapChunkBytes();
    void* keptBlock = nullptr;
    std::size_t chunkBytes = 0;
    {
        TArena first;
        keptBlock = first.Allocate(64);
        chunkBytes = first.ChunkBytes();
    }
    ASSERT_EQ(TArena::KeptChunkBytes(), chunkBytes);
    {
        TArena arena;
        arena.MakeChunksAhead(64 * chunkBytes);
        EXPECT_EQ(arena.Allocate(64), keptBlock) << "the kept chunk first";
        std::set<void*> seen;
        while (arena.ChunkBytes() < 24 * chunkBytes) {
            void* block = arena.Allocate(TArena::kLargestPooled);
            std::memset(block, 0x3C, TArena::kLargestPooled);
            EXPECT_TRUE(seen.insert(block).second) << "a block handed out twice";
            EXPECT_EQ(&TArena::OwnerOf(block), &arena);
        }
        arena.EndChunksAhead();
        EXPECT_EQ(TArena::HeapChunkBytes(), heapBefore + arena.ChunkBytes())
            << "chunks made ahead and not taken go back";
        // Past the end the arena makes its own chunks again.
        const std::size_t held = arena.ChunkBytes();
        while (arena.ChunkBytes() == held)
            EXPECT_TRUE(seen.insert(arena.Allocate(TArena::kLargestPooled)).second);
        // Asked again while a thread still makes chunks, the arena goes away before taking them.
        arena.MakeChunksAhead(64 * chunkBytes);
    }
    EXPECT_EQ(TArena::HeapChunkBytes(), heapBefore + TArena::KeptChunkBytes());
}

// A list long enough that two threads make its chunks: each chunk reaches the arena once, and
// those not taken go back, whether the arena takes fewer than asked for or more.
TEST(BlockPool, ChunksMadeAheadOnTwoThreadsAreEachTakenOnceAndTheRestGoBack) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    TArena::ReleaseKeptChunks();
    const std::size_t heapBefore = TArena::HeapChunkBytes();
    std::size_t chunkBytes = 0;
    {
        TArena probe;
        (void)probe.Allocate(64);
        chunkBytes = probe.ChunkBytes();
    }
    TArena::ReleaseKeptChunks();
    constexpr std::size_t kAsked = 80;
    for (const std::size_t taken : {std::size_t{20}, kAsked + 10}) {
        SCOPED_TRACE(taken);
        // None kept: the threads make every chunk asked for.
        TArena::ReleaseKeptChunks();
        TArena arena;
        arena.MakeChunksAhead(kAsked * chunkBytes);
        std::set<std::uintptr_t> chunks;
        std::set<void*> blocks;
        while (arena.ChunkBytes() < taken * chunkBytes) {
            void* block = arena.Allocate(TArena::kLargestPooled);
            std::memset(block, 0x5A, TArena::kLargestPooled);
            EXPECT_TRUE(blocks.insert(block).second) << "a block handed out twice";
            EXPECT_EQ(&TArena::OwnerOf(block), &arena);
            chunks.insert(reinterpret_cast<std::uintptr_t>(block) / chunkBytes);
        }
        EXPECT_EQ(chunks.size() * chunkBytes, arena.ChunkBytes()) << "each chunk in the arena once";
        // Besides those taken, only chunks made ahead and waiting: the arena makes its own while
        // none is ready.
        EXPECT_LE(TArena::HeapChunkBytes(), heapBefore + arena.ChunkBytes() + kAsked * chunkBytes);
        arena.EndChunksAhead();
        EXPECT_EQ(TArena::HeapChunkBytes(), heapBefore + arena.ChunkBytes())
            << "chunks made ahead and not taken go back";
    }
    TArena::ReleaseKeptChunks();
    EXPECT_EQ(TArena::HeapChunkBytes(), heapBefore);
}

TEST(BlockPool, NodesLiveInTheirTreeAndOutsideOfIt) {
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    TVTNodeTree tree;
    TVTNode* child = tree.AddChild(nullptr, 7);
    EXPECT_EQ(&TArena::OwnerOf(child), &tree.Arena());
    tree.DeleteNode(child);
    // The dropped node's block is the next node's.
    EXPECT_EQ(tree.AddChild(nullptr, 8), child);

    // A node made outside any tree comes from the shared arena and goes back there.
    auto loose = std::make_unique<TVTNode>();
    loose->Row.Cells.resize(3);
    EXPECT_NE(&TArena::OwnerOf(loose.get()), &tree.Arena());
    loose.reset();

    // A row copied out of the tree holds its cells on the heap, and outlives the tree.
    VTUtils::VTRow copy;
    {
        TVTNodeTree shortLived;
        TVTNode* node = shortLived.AddChild(nullptr, 1);
        node->Row.Cells =
            decltype(node->Row.Cells)(blockpool::TAllocator<VTUtils::VTColumn>(&shortLived.Arena()));
        node->Row.Cells.resize(2);
        node->Row.Cells[1].Text = u"A description longer than the cell";
        copy = node->Row;
    }
    ASSERT_EQ(copy.Cells.size(), 2u);
    EXPECT_EQ(copy.Cells[1].Text, u"A description longer than the cell");
    EXPECT_EQ(copy.Cells.get_allocator().arena, nullptr);
}

// Working room: a block given back serves the next rebuild that fits in it, the smallest that
// fits first, never one more than twice the size asked for; what is kept stays within its limits.
TEST(WorkingRoom, GivenBackBlocksServeTheNextRebuildWithinTheLimits) {
    using blockpool::TWorkingRoom;
    if (!TArena::kPooled) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
    constexpr std::size_t kMB = std::size_t{1} << 20;
    TWorkingRoom::Release();

    // Below the smallest room, the heap: nothing is kept.
    void* small = TWorkingRoom::Take(TWorkingRoom::kSmallest - 1);
    TWorkingRoom::Give(small, TWorkingRoom::kSmallest - 1);
    EXPECT_EQ(TWorkingRoom::KeptBytes(), 0u);

    void* large = TWorkingRoom::Take(9 * kMB);
    void* middle = TWorkingRoom::Take(5 * kMB);
    std::memset(large, 0x5A, 9 * kMB);
    std::memset(middle, 0x5A, 5 * kMB);
    TWorkingRoom::Give(large, 9 * kMB);
    TWorkingRoom::Give(middle, 5 * kMB);
    EXPECT_EQ(TWorkingRoom::KeptBytes(), 16 * kMB) << "whole huge pages: 10 and 6 MB";

    struct TCase {
        std::size_t bytes;
        void* expected; // null: a fresh block
    };
    const TCase cases[] = {
        {4 * kMB, middle},   // the smallest that fits
        {5 * kMB, middle},   // exactly
        {6 * kMB, middle},   // rounded up to the same pages
        {7 * kMB, large},    // the middle one is too small
        {10 * kMB, large},   // exactly the large one's pages
        {2 * kMB, nullptr},  // the middle one is three times that
        {11 * kMB, nullptr}, // none is large enough
    };
    for (const TCase& c : cases) {
        void* block = TWorkingRoom::Take(c.bytes);
        if (c.expected != nullptr)
            EXPECT_EQ(block, c.expected) << c.bytes / kMB << " MB";
        else
            EXPECT_TRUE(block != middle && block != large) << c.bytes / kMB << " MB";
        std::memset(block, 0xA5, c.bytes);
        TWorkingRoom::Give(block, c.bytes);
    }

    // Beyond the count, the smallest go first.
    TWorkingRoom::Release();
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < TWorkingRoom::kKeptRoomBlocks + 3; ++i)
        blocks.push_back(TWorkingRoom::Take((2 + 2 * i) * kMB));
    for (std::size_t i = 0; i < blocks.size(); ++i)
        TWorkingRoom::Give(blocks[i], (2 + 2 * i) * kMB);
    std::size_t expectedBytes = 0;
    for (std::size_t i = 3; i < blocks.size(); ++i)
        expectedBytes += (2 + 2 * i) * kMB;
    EXPECT_EQ(TWorkingRoom::KeptBytes(), expectedBytes) << "the three smallest freed";

    // Beyond the bytes, likewise: a block over the whole limit is not kept at all.
    TWorkingRoom::Release();
    void* huge = TWorkingRoom::Take(TWorkingRoom::kMostKeptRoom + kMB);
    TWorkingRoom::Give(huge, TWorkingRoom::kMostKeptRoom + kMB);
    EXPECT_EQ(TWorkingRoom::KeptBytes(), 0u);
    TWorkingRoom::Release();
}
