#include "VTRow.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

namespace VTUtils {

std::uint64_t RowWriteEpoch() {
    // The flag is cleared and the epoch moved on in one step under the lock: a write that another
    // call's clearing hid has moved the epoch past every number handed out before it.
    static std::mutex lock;
    static std::uint64_t epoch = 0;
    const std::lock_guard<std::mutex> guard(lock);
    if (detail::rowsWritten.exchange(false, std::memory_order_acq_rel)) ++epoch;
    return epoch;
}

const TColumnMap* SharedColumnMap(const TColumnMap& map) {
    // The last map asked for on this thread answers without the lock: a list fills its rows one
    // after the other with the same columns.
    thread_local const TColumnMap* last = nullptr;
    if (last != nullptr && *last == map) return last;
    static std::mutex lock;
    // Never destroyed: rows copied out of a list may outlive static destructors.
    static auto* maps = new std::set<TColumnMap>;
    const std::lock_guard<std::mutex> guard(lock);
    last = &*maps->insert(map).first;
    return last;
}

namespace detail {
std::atomic<const ImageList*>* const imageLists = new std::atomic<const ImageList*>[kImageListSlots]();
} // namespace detail

namespace {

std::mutex& ImageListLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
// One past the highest slot ever taken: the slots that a look-up reads.
std::atomic<std::size_t> imageListSlotsUsed{1};

std::uint16_t FindImageList(const ImageList* images) noexcept {
    const std::size_t used = imageListSlotsUsed.load(std::memory_order_acquire);
    for (std::size_t slot = 1; slot < used; ++slot)
        if (detail::imageLists[slot].load(std::memory_order_relaxed) == images)
            return static_cast<std::uint16_t>(slot);
    return 0;
}

} // namespace

std::uint16_t ImageListSlot(const ImageList* images) {
    if (images == nullptr) return 0;
    // A list's rows name two or three lists in turn: the slots last found on this thread answer
    // at once while the table still holds their lists there.
    thread_local std::uint16_t recent[4] = {};
    std::uint16_t& cached = recent[(reinterpret_cast<std::uintptr_t>(images) >> 4) & 3];
    if (cached != 0 && detail::imageLists[cached].load(std::memory_order_acquire) == images) return cached;
    // A process has a handful of lists at a time: looking through them costs less than a lock.
    if (const std::uint16_t slot = FindImageList(images); slot != 0) return cached = slot;
    const std::lock_guard<std::mutex> guard(ImageListLock());
    if (const std::uint16_t slot = FindImageList(images); slot != 0) return slot;
    const std::size_t used = imageListSlotsUsed.load(std::memory_order_relaxed);
    std::size_t slot = 1;
    while (slot < used && detail::imageLists[slot].load(std::memory_order_relaxed) != nullptr)
        ++slot;
    if (slot == detail::kImageListSlots) throw std::length_error("too many image lists");
    detail::imageLists[slot].store(images, std::memory_order_release);
    if (slot == used) imageListSlotsUsed.store(used + 1, std::memory_order_release);
    return cached = static_cast<std::uint16_t>(slot);
}

void ForgetImageList(const ImageList* images) noexcept {
    if (images == nullptr) return;
    const std::lock_guard<std::mutex> guard(ImageListLock());
    if (const std::uint16_t slot = FindImageList(images); slot != 0)
        detail::imageLists[slot].store(nullptr, std::memory_order_release);
}

} // namespace VTUtils
