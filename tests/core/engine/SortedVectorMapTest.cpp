#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "CoreDB.h"
#include "SortedVectorMap.h"

namespace {

// Random inserts (ascending, inside and repeated), appends, takes and erases, checked step by step
// against std::map, so the vector, its dead slots and the waiting inserts always agree. `make`
// turns an int into a value, `read` a value back into its int.
template <typename V, typename Make, typename Read> void AgreesWithAnOrderedMap(Make make, Read read) {
    std::mt19937 random(7);
    tavix::SortedVectorMap<uint64_t, V> map;
    std::map<uint64_t, int> model;
    uint64_t top = 1000;
    for (int step = 0; step < 20000; ++step) {
        const int op = static_cast<int>(random() % 10);
        const uint64_t key = op < 3 ? ++top : random() % (top + 1);
        const int value = static_cast<int>(random());
        if (op < 6) {
            V moved = make(value);
            EXPECT_EQ(map.Insert(key, std::move(moved)), model.emplace(key, value).second);
        } else if (op == 6) {
            const auto taken = map.Take(key);
            const auto it = model.find(key);
            ASSERT_EQ(taken.has_value(), it != model.end());
            if (taken) {
                EXPECT_EQ(read(*taken), it->second);
                model.erase(it);
            }
        } else if (op == 7) {
            EXPECT_EQ(map.Erase(key), model.erase(key) != 0);
        } else {
            const V* found = map.Find(key);
            const auto it = model.find(key);
            ASSERT_EQ(found != nullptr, it != model.end());
            if (found) {
                EXPECT_EQ(read(*found), it->second);
            }
        }
        if (step % 997 == 0) {
            EXPECT_EQ(map.Size(), model.size());
            auto expected = model.begin();
            map.ForEach([&](uint64_t k, const V& v) {
                ASSERT_NE(expected, model.end());
                EXPECT_EQ(k, expected->first);
                EXPECT_EQ(read(v), expected->second);
                ++expected;
            });
            EXPECT_EQ(expected, model.end());
            // Keys asked in ascending order, repeated and absent ones among them, and now and
            // then one below the last, find what Find finds.
            std::vector<uint64_t> asked(300);
            for (uint64_t& k : asked)
                k = random() % (top + 2);
            std::sort(asked.begin(), asked.end());
            for (int swap = 0; swap < 3; ++swap)
                std::swap(asked[random() % asked.size()], asked[random() % asked.size()]);
            size_t hint = 0;
            for (uint64_t k : asked) {
                const V* found = map.FindAscending(k, hint);
                ASSERT_EQ(found, map.Find(k)) << k;
            }
            // A walk from a key that looks some slots ahead visits what the model holds from
            // there; of owned pointers, whose dead slots are null, the live values looked at
            // ahead are the walk's own, but for at most the first few.
            const uint64_t from = random() % (top + 2);
            constexpr size_t kDistance = 3;
            std::vector<int> walked;
            std::vector<int> lookedAhead;
            map.ForEachFrom(
                from,
                [&](uint64_t, const V& v) {
                    walked.push_back(read(v));
                    return true;
                },
                kDistance,
                [&](const V& v) {
                    if constexpr (std::is_same_v<V, std::unique_ptr<int>>)
                        if (v != nullptr) lookedAhead.push_back(read(v));
                });
            std::vector<int> fromThere;
            for (auto it = model.lower_bound(from); it != model.end(); ++it)
                fromThere.push_back(it->second);
            EXPECT_EQ(walked, fromThere);
            if constexpr (std::is_same_v<V, std::unique_ptr<int>>) {
                ASSERT_LE(lookedAhead.size(), walked.size());
                EXPECT_LE(walked.size() - lookedAhead.size(), kDistance);
                EXPECT_TRUE(std::equal(lookedAhead.rbegin(), lookedAhead.rend(), walked.rbegin()));
            }
        }
    }
}

TEST(SortedVectorMap, AgreesWithAnOrderedMap) {
    AgreesWithAnOrderedMap<int>([](int v) { return v; }, [](int v) { return v; });
}

// Owned pointers mark a dead slot by null instead of a flag: the same steps must come out the same.
TEST(SortedVectorMap, OwnedPointersAgreeWithAnOrderedMap) {
    AgreesWithAnOrderedMap<std::unique_ptr<int>>([](int v) { return std::make_unique<int>(v); },
                                                 [](const std::unique_ptr<int>& v) { return *v; });
}

// A text record lends its spare bytes to the slot's flag; writing a value must never reach it.
TEST(SortedVectorMap, TextRecordsAgreeWithAnOrderedMap) {
    using Record = tavix::TCoreDB::TTextRecord;
    EXPECT_EQ((tavix::SortedVectorMap<uint64_t, Record>::SlotBytes()), 32u);
    AgreesWithAnOrderedMap<Record>(
        [](int v) {
            return Record{static_cast<uint64_t>(v), tavix::TStoredText(std::u16string(v & 7, u'x'))};
        },
        [](const Record& r) {
            EXPECT_EQ(r.text.size(), r.stamp & 7);
            return static_cast<int>(r.stamp);
        });
}

TEST(SortedVectorMap, AppendKeepsTheFirstOfEqualKeys) {
    tavix::SortedVectorMap<uint64_t, int> map;
    int a = 1, b = 2, c = 3, d = 4;
    map.Insert(5, std::move(a));
    map.Insert(3, std::move(b)); // waits beside the vector
    map.Append(9, std::move(c));
    map.Append(3, std::move(d)); // a duplicate of a key already there
    std::vector<std::pair<uint64_t, int>> seen;
    map.ForEach([&](uint64_t k, int v) { seen.emplace_back(k, v); });
    EXPECT_EQ(seen, (std::vector<std::pair<uint64_t, int>>{{3, 2}, {5, 1}, {9, 3}}));
}

} // namespace
