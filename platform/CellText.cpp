#include "CellText.h"

namespace VTUtils {

// Out of line: inlined into a caller with a short literal, the long-text branch draws false
// overread warnings.
void TCellText::Set(std::u16string_view text) {
    if (text.size() <= kInline) {
        if (!text.empty()) std::memcpy(chars_, text.data(), text.size() * sizeof(char16_t));
        SetMeta(text.size(), false);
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
    SetMeta(0, true);
}

} // namespace VTUtils
