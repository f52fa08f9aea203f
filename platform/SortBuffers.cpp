#include "SortBuffers.h"

#include "BlockPool.h"

#include <algorithm>
#include <cstdlib>

namespace vtsort {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Whole huge pages only: a smaller block gains nothing from them.
bool InHugePages(std::size_t bytes) {
    return bytes >= kHugePage;
}

// What AllocateHugePageBlock hands out for this many bytes.
std::size_t WholePages(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

thread_local TKeepSortBuffers* current = nullptr;

} // namespace

void* AllocateSortBuffer(std::size_t bytes) {
    if (!InHugePages(bytes)) return ::operator new(bytes);
    if (current != nullptr) return current->Take(bytes);
    return blockpool::AllocateHugePageBlock(bytes);
}

void FreeSortBuffer(void* block, std::size_t bytes) noexcept {
    if (!InHugePages(bytes)) {
        ::operator delete(block);
        return;
    }
    if (current != nullptr && current->Give(block, bytes)) return;
    // Every block of huge pages, kept or not, comes from one aligned allocation.
    std::free(block);
}

void* AllocateKeptArray(std::size_t bytes) {
    if (!InHugePages(bytes)) return ::operator new(bytes);
    return blockpool::AllocateHugePageBlock(bytes);
}

void FreeKeptArray(void* block, std::size_t bytes) noexcept {
    if (!InHugePages(bytes)) {
        ::operator delete(block);
        return;
    }
    std::free(block);
}

void TKeptSortBuffers::Release() noexcept {
    for (const TBlock& block : blocks_)
        std::free(block.block);
    blocks_.clear();
    bytes_ = 0;
}

TKeepSortBuffers::TKeepSortBuffers(TKeptSortBuffers& kept, std::size_t most)
    : kept_(kept), most_(most), outer_(current) {
    earlier_.swap(kept_.blocks_);
    kept_.bytes_ = 0;
    current = this;
}

TKeepSortBuffers::~TKeepSortBuffers() {
    current = outer_;
    for (const TBlock& block : earlier_)
        std::free(block.block);
}

void* TKeepSortBuffers::Take(std::size_t bytes) {
    const std::size_t whole = WholePages(bytes);
    // The smallest block that holds the buffer, of a block freed during this sort or kept from
    // the last one; none more than twice the size, which a larger buffer may still need.
    std::vector<TBlock>* from = nullptr;
    std::size_t at = 0;
    for (std::vector<TBlock>* blocks : {&kept_.blocks_, &earlier_})
        for (std::size_t i = 0; i < blocks->size(); ++i) {
            const std::size_t size = (*blocks)[i].bytes;
            if (size < whole || size > 2 * whole) continue;
            if (from == nullptr || size < (*from)[at].bytes) {
                from = blocks;
                at = i;
            }
        }
    lent_.reserve(lent_.size() + 1);
    TBlock block{nullptr, whole};
    if (from != nullptr) {
        block = (*from)[at];
        from->erase(from->begin() + static_cast<std::ptrdiff_t>(at));
        if (from == &kept_.blocks_) kept_.bytes_ -= block.bytes;
    } else {
        try {
            block.block = blockpool::AllocateHugePageBlock(bytes);
        } catch (const std::bad_alloc&) {
            // What the last sort kept and this one has not taken yet makes room.
            for (const TBlock& earlier : earlier_)
                std::free(earlier.block);
            earlier_.clear();
            block.block = blockpool::AllocateHugePageBlock(bytes);
        }
    }
    lent_.push_back(block);
    return block.block;
}

bool TKeepSortBuffers::Give(void* block, std::size_t bytes) noexcept {
    std::size_t whole = WholePages(bytes);
    // A block taken whole for a smaller buffer goes back whole.
    for (TKeepSortBuffers* scope = this; scope != nullptr; scope = scope->outer_) {
        auto& lent = scope->lent_;
        const auto taken =
            std::find_if(lent.begin(), lent.end(), [block](const TBlock& b) { return b.block == block; });
        if (taken == lent.end()) continue;
        whole = taken->bytes;
        lent.erase(taken);
        break;
    }
    if (kept_.bytes_ + whole > most_) return false;
    try {
        kept_.blocks_.push_back({block, whole});
    } catch (...) {
        return false;
    }
    kept_.bytes_ += whole;
    return true;
}

} // namespace vtsort
