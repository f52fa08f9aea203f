/*
 * Writes the header common to all entries and takes their memory from the entry pool, or from the
 * heap when the pool is compiled out.
 */
#include "Entry.h"

#include "EntryPool.h"

namespace tavix {

void TBaseEntry::WriteHeader(IOutputStream& out) const {
    out.Write(&header, sizeof header);
}

void* TBaseEntry::operator new(size_t size) {
#if VERODAVO_ENTRY_POOL
    return EntryPool().Allocate(size);
#else
    return ::operator new(size);
#endif
}

void TBaseEntry::operator delete(void* block, [[maybe_unused]] size_t size) noexcept {
#if VERODAVO_ENTRY_POOL
    // The size selects the free list, so it must match the allocation.
    EntryPool().Free(block, size);
#else
    ::operator delete(block);
#endif
}

} // namespace tavix
