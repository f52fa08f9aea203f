#pragma once

// The stable merge sort of the lists: the nodes of a tree sort with it, and so do the sort keys
// that a list computes once per row, so that both give the same order from the same comparisons.

#include <cstddef>
#include <utility>
#include <vector>

namespace vtsort {

// A natural merge sort: the runs already in order are found first and then merged pairwise, the
// left run first, taking the left item whenever inOrder(left, right). Rows rebuilt in place mostly
// keep their order, so a refresh costs one pass instead of n log n comparisons. `prefetch` is
// handed the item `ahead` places further on each side of a merge, so that items lying far apart
// in memory are asked for early; `moving` is called once the items are found out of order, before
// the first one moves. False, with the items untouched, when they are in order already.
// `items` is a std::vector of any allocator; the buffer takes the same.
template <class Items, class InOrder, class Prefetch, class Moving>
bool MergeRuns(Items& items, InOrder&& inOrder, Prefetch&& prefetch, std::size_t ahead, Moving&& moving) {
    const std::size_t count = items.size();
    if (count < 2) return false;
    std::vector<std::size_t> runs{0};
    for (std::size_t i = 1; i < count; ++i)
        if (!inOrder(items[i - 1], items[i])) runs.push_back(i);
    if (runs.size() == 1) return false;
    moving();
    runs.push_back(count);
    Items buffer(count);
    auto* from = &items;
    auto* to = &buffer;
    while (runs.size() > 2) {
        std::vector<std::size_t> merged{0};
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            const std::size_t start = runs[r];
            const std::size_t middle = runs[r + 1];
            const std::size_t end = r + 2 < runs.size() ? runs[r + 2] : middle;
            std::size_t left = start;
            std::size_t right = middle;
            std::size_t out = start;
            while (left < middle && right < end) {
                if (left + ahead < middle) prefetch((*from)[left + ahead]);
                if (right + ahead < end) prefetch((*from)[right + ahead]);
                const bool takeLeft = inOrder((*from)[left], (*from)[right]);
                (*to)[out++] = std::move((*from)[takeLeft ? left++ : right++]);
            }
            while (left < middle)
                (*to)[out++] = std::move((*from)[left++]);
            while (right < end)
                (*to)[out++] = std::move((*from)[right++]);
            merged.push_back(end);
        }
        if (merged.back() != count) merged.push_back(count);
        runs.swap(merged);
        std::swap(from, to);
    }
    if (from != &items) items.swap(buffer);
    return true;
}

} // namespace vtsort
