#pragma once

// A stable least-significant-digit radix sort of row indices by keys of one or more 64-bit words:
// linear in the rows, so that a list of a million rows sorts in ten times the time of one of a
// hundred thousand, where a comparison sort needs more. Digits on which every key agrees
// cost one look at their count and no pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "SortBuffers.h"

namespace vtsort {

// Digits of 11 bits: six passes for a word whose every bit varies, and counts that stay in the
// first-level cache.
inline constexpr std::size_t kRadixBits = 11;
inline constexpr std::size_t kRadixDigits = (64 + kRadixBits - 1) / kRadixBits;
inline constexpr std::size_t kRadixBuckets = std::size_t{1} << kRadixBits;
inline constexpr std::uint64_t kRadixMask = kRadixBuckets - 1;

// One key word beside the index of its row. Left uninitialised: a sort writes every item.
struct TRadixItem {
    std::uint64_t Key;
    std::uint32_t Index;
};

// The indices 0..count-1 ordered by their keys, ties in index order, each with the first word of
// its key: the key of index i is words[0][i], words[1][i], ... compared as unsigned numbers, the
// first word first.
inline TSortBuffer<TRadixItem> RadixSortIndices(std::size_t count,
                                                std::span<const std::uint64_t* const> words) {
    TSortBuffer<TRadixItem> items(count);
    if (words.empty()) {
        for (std::size_t i = 0; i < count; ++i)
            items[i] = {0, static_cast<std::uint32_t>(i)};
        return items;
    }
    TSortBuffer<TRadixItem> buffer(count);
    std::array<std::array<std::uint32_t, kRadixBuckets>, kRadixDigits> counts;
    // The last word first: each stable pass keeps the order of the less significant ones.
    for (std::size_t w = words.size(); w-- > 0;) {
        const std::uint64_t* word = words[w];
        const bool first = w + 1 == words.size();
        for (auto& digit : counts)
            digit.fill(0);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t index = first ? static_cast<std::uint32_t>(i) : items[i].Index;
            const std::uint64_t key = word[index];
            items[i] = {key, index};
            for (std::size_t d = 0; d < kRadixDigits; ++d)
                ++counts[d][(key >> (kRadixBits * d)) & kRadixMask];
        }
        if (count == 0) continue;
        for (std::size_t d = 0; d < kRadixDigits; ++d) {
            auto& digit = counts[d];
            const auto shift = static_cast<unsigned>(kRadixBits * d);
            if (digit[(items[0].Key >> shift) & kRadixMask] == count) continue;
            std::uint32_t start = 0;
            for (std::uint32_t& slot : digit) {
                const std::uint32_t size = slot;
                slot = start;
                start += size;
            }
            for (std::size_t i = 0; i < count; ++i) {
                const TRadixItem item = items[i];
                buffer[digit[(item.Key >> shift) & kRadixMask]++] = item;
            }
            items.swap(buffer);
        }
    }
    return items;
}

} // namespace vtsort
