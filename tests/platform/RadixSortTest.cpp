// The radix sort of row indices orders exactly as a stable sort of the same keys: ties in index
// order, the first word first, digits that vary in any byte, lists long enough for huge-page
// buffers.

#include "RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

struct TCase {
    const char* name;
    std::size_t count;
    std::size_t words;
    // The key word `word` of row `row`, from the case's random numbers.
    std::uint64_t (*make)(std::mt19937_64& random, std::size_t row, std::size_t word);
    // Low digits of each word left out of the order.
    std::size_t unsortedDigits = 0;
};

const TCase kCases[] = {
    {"empty", 0, 1, [](std::mt19937_64& random, std::size_t, std::size_t) { return random(); }},
    {"one row", 1, 2, [](std::mt19937_64& random, std::size_t, std::size_t) { return random(); }},
    {"no words", 5, 0, [](std::mt19937_64& random, std::size_t, std::size_t) { return random(); }},
    {"all equal", 1000, 1, [](std::mt19937_64&, std::size_t, std::size_t) { return std::uint64_t{42}; }},
    {"few distinct", 5000, 1, [](std::mt19937_64& random, std::size_t, std::size_t) { return random() % 7; }},
    {"descending", 3000, 1,
     [](std::mt19937_64&, std::size_t row, std::size_t) { return std::uint64_t{1} << 40 >> (row % 41); }},
    {"only the top byte varies", 4000, 1,
     [](std::mt19937_64& random, std::size_t, std::size_t) { return (random() % 5) << 56; }},
    {"every byte varies", 70000, 1,
     [](std::mt19937_64& random, std::size_t, std::size_t) { return random(); }},
    {"two words with ties in the first", 70000, 2,
     [](std::mt19937_64& random, std::size_t, std::size_t word) {
         return word == 0 ? random() % 3 : random() % 1000;
     }},
    {"three words, ties in all", 20000, 3,
     [](std::mt19937_64& random, std::size_t, std::size_t word) { return (random() % 4) << (20 * word); }},
    // 16 bytes an item: past two megabytes the buffers come from huge pages.
    {"long list", 140000, 1,
     [](std::mt19937_64& random, std::size_t, std::size_t) { return random() >> 20; }},
    {"low digit left out", 70000, 1,
     [](std::mt19937_64& random, std::size_t, std::size_t) { return random() >> 30; }, 1},
    {"low digits left out of two words, one all alike above them", 20000, 2,
     [](std::mt19937_64& random, std::size_t, std::size_t word) {
         return word == 0 ? random() % (std::uint64_t{1} << 30)
                          : (std::uint64_t{3} << 22) | (random() % 4096);
     },
     2},
};

TEST(RadixSortIndices, OrdersAsAStableSortOfTheSameKeys) {
    for (const TCase& test : kCases) {
        SCOPED_TRACE(test.name);
        std::mt19937_64 random(11);
        std::vector<std::vector<std::uint64_t>> words(test.words, std::vector<std::uint64_t>(test.count));
        for (std::size_t row = 0; row < test.count; ++row)
            for (std::size_t word = 0; word < test.words; ++word)
                words[word][row] = test.make(random, row, word);
        std::vector<std::uint32_t> expected(test.count);
        std::iota(expected.begin(), expected.end(), 0u);
        const unsigned shift = static_cast<unsigned>(vtsort::kRadixBits * test.unsortedDigits);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t left, std::uint32_t right) {
            for (const auto& word : words)
                if (word[left] >> shift != word[right] >> shift)
                    return word[left] >> shift < word[right] >> shift;
            return false;
        });
        std::vector<const std::uint64_t*> columns;
        for (const auto& word : words)
            columns.push_back(word.data());
        const vtsort::TSortBuffer<vtsort::TRadixItem> items =
            vtsort::RadixSortIndices(test.count, columns, test.unsortedDigits);
        ASSERT_EQ(items.size(), test.count);
        std::vector<std::uint32_t> got;
        for (std::size_t i = 0; i < items.size(); ++i) {
            got.push_back(items[i].Index);
            // Each item carries the first word of its key.
            if (!words.empty()) {
                ASSERT_EQ(items[i].Key, words[0][items[i].Index]) << i;
            }
        }
        EXPECT_EQ(got, expected);
    }
}

} // namespace
