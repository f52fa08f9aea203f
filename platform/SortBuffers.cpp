#include "SortBuffers.h"

#include "BlockPool.h"

#include <cstdlib>

namespace vtsort {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Whole huge pages only: a smaller block gains nothing from them.
bool InHugePages(std::size_t bytes) {
    return bytes >= kHugePage;
}

} // namespace

void* AllocateSortBuffer(std::size_t bytes) {
    if (!InHugePages(bytes)) return ::operator new(bytes);
    return blockpool::AllocateHugePageBlock(bytes);
}

void FreeSortBuffer(void* block, std::size_t bytes) noexcept {
    if (!InHugePages(bytes)) {
        ::operator delete(block);
        return;
    }
    std::free(block);
}

} // namespace vtsort
