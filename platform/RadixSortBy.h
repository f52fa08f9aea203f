#pragma once

// A stable radix sort of plain items in place, by a key read from each item: eleven bits a pass
// over the bits in which the keys differ, so that a million items take a few passes where a
// comparison sort takes twenty. (RadixSort.h orders row indices by separate key words.)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vtsort {

// Orders items[0, count) by `key(item)`, equal keys in the order given. The keys are offsets from
// the smallest of them, at most `span`, so that only the bits they differ in cost a pass. `spare`
// is working room for `count` items; what it holds does not matter, as each pass writes every item
// before the next reads it. The order ends in `items` or in `spare`, whichever the last pass
// wrote: the one returned, so a caller that can read it where it is copies nothing back.
template <class T, class Key>
T* RadixSortByInPlaceOrSpare(T* items, std::size_t count, T* spare, std::uint64_t span, const Key& key) {
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<std::size_t> starts(kBuckets);
    T* from = items;
    T* to = spare;
    for (int shift = 0; shift < 64 && (span >> shift) != 0; shift += kBits) {
        const auto bucket = [&key, shift](const T& item) {
            return static_cast<std::size_t>((key(item) >> shift) & (kBuckets - 1));
        };
        std::fill(starts.begin(), starts.end(), 0);
        for (std::size_t i = 0; i < count; ++i)
            ++starts[bucket(from[i])];
        std::size_t at = 0;
        for (std::size_t& start : starts)
            at += std::exchange(start, at);
        for (std::size_t i = 0; i < count; ++i)
            to[starts[bucket(from[i])]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

// As above, the order always ending in `items`.
template <class T, class Key>
void RadixSortBy(T* items, std::size_t count, T* spare, std::uint64_t span, const Key& key) {
    T* sorted = RadixSortByInPlaceOrSpare(items, count, spare, span, key);
    if (sorted != items) std::copy(sorted, sorted + count, items);
}

} // namespace vtsort
