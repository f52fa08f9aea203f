#pragma once

// A stable least-significant-digit radix sort of row indices by keys of one or more 64-bit words:
// linear in the rows, so that a list of a million rows sorts in ten times the time of one of a
// hundred thousand, where a comparison sort needs more. Byte digits on which every key agrees
// cost one look at their count and no pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "SortBuffers.h"

namespace vtsort {

// One key word beside the index of its row. Left uninitialised: a sort writes every item.
struct TRadixItem {
    std::uint64_t Key;
    std::uint32_t Index;
};

// The indices 0..count-1 ordered by their keys, ties in index order, each with the first word of
// its key: the key of index i is words[0][i], words[1][i], ... compared as unsigned numbers, the
// first word first.
inline TSortBuffer<TRadixItem> RadixSortIndices(std::size_t count, std::span<const std::uint64_t* const> words) {
    TSortBuffer<TRadixItem> items(count);
    if (words.empty()) {
        for (std::size_t i = 0; i < count; ++i)
            items[i] = {0, static_cast<std::uint32_t>(i)};
        return items;
    }
    TSortBuffer<TRadixItem> buffer(count);
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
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
            for (std::size_t d = 0; d < 8; ++d)
                ++counts[d][(key >> (8 * d)) & 0xFF];
        }
        if (count == 0) continue;
        for (std::size_t d = 0; d < 8; ++d) {
            auto& digit = counts[d];
            const auto shift = static_cast<unsigned>(8 * d);
            if (digit[(items[0].Key >> shift) & 0xFF] == count) continue;
            std::uint32_t start = 0;
            for (std::uint32_t& slot : digit) {
                const std::uint32_t size = slot;
                slot = start;
                start += size;
            }
            for (std::size_t i = 0; i < count; ++i) {
                const TRadixItem item = items[i];
                buffer[digit[(item.Key >> shift) & 0xFF]++] = item;
            }
            items.swap(buffer);
        }
    }
    return items;
}

} // namespace vtsort
