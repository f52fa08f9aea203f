#include "SortBuffers.h"

#include <sys/mman.h>

#include <cstdlib>

namespace vtsort {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Whole huge pages only: a smaller block gains nothing from them.
bool InHugePages(std::size_t bytes) {
    return bytes >= kHugePage;
}

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateSortBuffer(std::size_t bytes) {
    if (!InHugePages(bytes)) return ::operator new(bytes);
    void* block = std::aligned_alloc(kHugePage, Rounded(bytes));
    if (block == nullptr) throw std::bad_alloc();
    // A hint: without huge pages the block still works.
    (void)madvise(block, Rounded(bytes), MADV_HUGEPAGE);
    return block;
}

void FreeSortBuffer(void* block, std::size_t bytes) noexcept {
    if (!InHugePages(bytes)) {
        ::operator delete(block);
        return;
    }
    std::free(block);
}

} // namespace vtsort
