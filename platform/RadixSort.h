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
// first word first. The lowest `unsortedDigits` digits of each word are left out of the order
// (ties in index order), for an order that needs to be only near: addresses by their block.
inline TSortBuffer<TRadixItem> RadixSortIndices(std::size_t count,
                                                std::span<const std::uint64_t* const> words,
                                                std::size_t unsortedDigits = 0) {
    TSortBuffer<TRadixItem> items(count);
    if (words.empty()) {
        for (std::size_t i = 0; i < count; ++i)
            items[i] = {0, static_cast<std::uint32_t>(i)};
        return items;
    }
    TSortBuffer<TRadixItem> buffer(count);
    std::array<std::array<std::uint32_t, kRadixBuckets>, kRadixDigits> counts;
    // Until a digit moves the rows, they stand in index order and the items are not written yet:
    // the first pass reads the word itself.
    bool placed = false;
    // The last word first: each stable pass keeps the order of the less significant ones.
    for (std::size_t w = words.size(); w-- > 0;) {
        const std::uint64_t* word = words[w];
        for (auto& digit : counts)
            digit.fill(0);
        const auto countDigits = [&counts](std::uint64_t key) {
            for (std::size_t d = 0; d < kRadixDigits; ++d)
                ++counts[d][(key >> (kRadixBits * d)) & kRadixMask];
        };
        if (placed) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint64_t key = word[items[i].Index];
                items[i].Key = key;
                countDigits(key);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i)
                countDigits(word[i]);
        }
        if (count == 0) continue;
        const std::uint64_t first = placed ? items[0].Key : word[0];
        for (std::size_t d = unsortedDigits; d < kRadixDigits; ++d) {
            auto& digit = counts[d];
            const auto shift = static_cast<unsigned>(kRadixBits * d);
            if (digit[(first >> shift) & kRadixMask] == count) continue;
            std::uint32_t start = 0;
            for (std::uint32_t& slot : digit) {
                const std::uint32_t size = slot;
                slot = start;
                start += size;
            }
            if (placed) {
                for (std::size_t i = 0; i < count; ++i) {
                    const TRadixItem item = items[i];
                    buffer[digit[(item.Key >> shift) & kRadixMask]++] = item;
                }
            } else {
                for (std::size_t i = 0; i < count; ++i) {
                    const std::uint64_t key = word[i];
                    buffer[digit[(key >> shift) & kRadixMask]++] = {key, static_cast<std::uint32_t>(i)};
                }
                placed = true;
            }
            items.swap(buffer);
        }
    }
    if (!placed)
        for (std::size_t i = 0; i < count; ++i)
            items[i] = {words[0][i], static_cast<std::uint32_t>(i)};
    return items;
}

// A key of at most 32 bits beside a word a sort carries along: half the bytes of a TRadixItem,
// so each pass moves half as much memory.
struct TRadixItem32 {
    std::uint32_t Key;
    std::uint32_t Payload;
};

} // namespace vtsort
