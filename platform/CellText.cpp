#include "CellText.h"

#include <array>
#include <utility>

namespace VTUtils {

// Out of line: inlined into a caller with a short literal, the long-text branch draws false
// overread warnings.
void TCellText::Set(std::u16string_view text) {
    if (FitsInPlace(text)) {
        if (!text.empty()) std::memcpy(chars_, text.data(), text.size() * sizeof(char16_t));
        SetInlineSize(text.size());
        return;
    }
    // From the shared block pool: a list of a million rows makes as many long texts (large amounts,
    // descriptions) and drops them all at once, which the heap answers slowly.
    void* memory = blockpool::TArena::AllocateShared(BlockBytes(text.size()));
    auto* block = static_cast<TBlock*>(memory);
    new (&block->refs) std::atomic<std::uint32_t>(1);
    block->size = static_cast<std::uint32_t>(text.size());
    std::memcpy(block->chars(), text.data(), text.size() * sizeof(char16_t));
    std::memcpy(chars_, &block, sizeof(block));
    chars_[kInline - 1] = kSharedMark;
}

bool TCellText::DropReference(TBlock* block) noexcept {
    // The last reference needs no atomic step: no other text holds the block to copy it from.
    return block->refs.load(std::memory_order_acquire) == 1 ||
           block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

void TCellText::ReleaseShared() noexcept {
    TBlock* block = Block();
    if (DropReference(block)) blockpool::TArena::FreeOwned(block, BlockBytes(block->size));
}

void TCellText::ReleaseBlocks(std::span<void* const> blocks) noexcept {
    std::array<std::pair<void*, std::size_t>, 256> freed;
    std::size_t count = 0;
    for (void* taken : blocks) {
        auto* block = static_cast<TBlock*>(taken);
        if (!DropReference(block)) continue;
        freed[count++] = {block, BlockBytes(block->size)};
        if (count == freed.size()) {
            blockpool::TArena::FreeOwnedMany(freed);
            count = 0;
        }
    }
    blockpool::TArena::FreeOwnedMany(std::span(freed.data(), count));
}

} // namespace VTUtils
