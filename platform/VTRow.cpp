#include "VTRow.h"

#include <memory>
#include <mutex>
#include <set>

namespace VTUtils {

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

} // namespace VTUtils
