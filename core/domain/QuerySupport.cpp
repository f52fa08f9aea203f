#include "QuerySupport.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavix {

double OpeningBalance(const TTavixDB& db, const TIdSet& accounts, uint64_t displayCurrency) {
    double balance = 0;
    for (uint64_t id : accounts) {
        const TBaseEntry* entry = db.FindEntry(id, kTableGeneral);
        if (!entry || entry->header.typeCode != kTypeAccount) continue;
        const auto& account = static_cast<const TAccount&>(*entry);
        // An account hidden from the user can reach the set through another user's entry (a
        // budget's filter): his rows leave out its bookings, and its own starting sum is no more
        // his to read than they are.
        if (db.IsAccountGroupHidden(account)) continue;
        balance +=
            static_cast<double>(account.initialBalance * db.GetExRate(account.currencyId, displayCurrency));
    }
    return balance;
}

void AdviseHugePages(const void* data, size_t bytes) {
#if defined(__linux__)
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    // A hint only: where it is refused, the room works in small pages.
    if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void SortByDateThenId(std::vector<const TTransaction*>& rows) {
    struct Key {
        int32_t date;
        uint64_t id;
        const TTransaction* row;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const TTransaction* row : rows)
        keys.push_back({row->date.count, row->header.id, row});
    SortByDateThenId(
        keys, [](const Key& key) { return key.date; }, [](const Key& key) { return key.id; });
    for (size_t i = 0; i < keys.size(); ++i)
        rows[i] = keys[i].row;
}

} // namespace tavix
