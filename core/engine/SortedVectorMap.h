#pragma once
// An ordered map kept as one sorted vector: lookups by binary search, ascending walks without
// pointer chasing, and no allocation per element. Removals leave a dead slot that a later insert of
// the same key revives; dead slots are swept out once they are a large share. Loading appends
// without lookups and restores the order on the next access, keeping the first of equal keys.
// Inserts that land inside the vector wait in a small side map and are merged in batches, so that
// many such inserts (entered occurrences carry ids below the newest ones) cost no memmove each.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "EntryPool.h"

namespace tavix {

// Whether a slot holds a value: a flag of its own, or for owned pointers, which such a map never
// holds null, the pointer itself; the slots of the largest tables are a third smaller for it.
template <typename V> struct TSlotState {
    bool live = true;
    bool Live(const V&) const { return live; }
    void SetLive(bool on) { live = on; }
};
template <typename T, typename D> struct TSlotState<std::unique_ptr<T, D>> {
    bool Live(const std::unique_ptr<T, D>& value) const { return value != nullptr; }
    void SetLive(bool) {}
};

// kHugePages: see TLargeAllocator.
template <typename K, typename V, bool kHugePages = true> class SortedVectorMap {
public:
    V* Find(const K& key) {
        Slot* slot = Locate(key);
        if (slot && slot->Live()) return &slot->value;
        auto waiting = pending_.find(key);
        return waiting != pending_.end() ? &waiting->second : nullptr;
    }
    const V* Find(const K& key) const { return const_cast<SortedVectorMap*>(this)->Find(key); }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // Find for keys asked in ascending order: the search starts where the last one ended (`hint`,
    // 0 before the first) and gallops forward, so a walk over sorted keys reads the vector about
    // once instead of searching all of it for every key. A key below the last one starts afresh.
    const V* FindAscending(const K& key, size_t& hint) const {
        OrderAppended();
        const auto less = [](const Slot& slot, const K& k) { return slot.key < k; };
        const size_t size = slots_.size();
        size_t low = std::min(hint, size);
        if (low > 0 && !(slots_[low - 1].key < key)) low = 0;
        size_t high = low;
        for (size_t step = 1; high < size && slots_[high].key < key; step *= 2) {
            low = high + 1;
            high += step;
        }
        const auto begin = slots_.begin();
        const auto it =
            std::lower_bound(begin + static_cast<std::ptrdiff_t>(low),
                             begin + static_cast<std::ptrdiff_t>(std::min(high, size)), key, less);
        hint = static_cast<size_t>(it - begin);
        if (it != slots_.end() && !(key < it->key) && it->Live()) return &it->value;
        if (pending_.empty()) return nullptr;
        const auto waiting = pending_.find(key);
        return waiting != pending_.end() ? &waiting->second : nullptr;
    }

    // Inserts when the key is absent; false, leaving `value` as it was, when it is present.
    bool Insert(const K& key, V&& value) {
        OrderAppended();
        if (pending_.empty() && (slots_.empty() || slots_.back().key < key)) {
            slots_.push_back(Slot{key, std::move(value), {}});
            return true;
        }
        auto it = LowerBound(key);
        if (it != slots_.end() && !(key < it->key)) {
            if (it->Live()) return false;
            it->value = std::move(value);
            it->SetLive(true);
            --dead_;
            return true;
        }
        if (!pending_.emplace(key, std::move(value)).second) return false;
        if (pending_.size() > PendingLimit()) MergePending();
        return true;
    }

    // Inserts or overwrites.
    void Assign(const K& key, V&& value) {
        if (V* present = Find(key)) {
            *present = std::move(value);
            return;
        }
        Insert(key, std::move(value));
    }

    // Removes the key and hands its value out; nothing when absent.
    std::optional<V> Take(const K& key) {
        Slot* slot = Locate(key);
        if (!slot || !slot->Live()) {
            auto waiting = pending_.find(key);
            if (waiting == pending_.end()) return std::nullopt;
            std::optional<V> taken(std::move(waiting->second));
            pending_.erase(waiting);
            return taken;
        }
        std::optional<V> taken(std::move(slot->value));
        Kill(*slot);
        return taken;
    }

    bool Erase(const K& key) {
        Slot* slot = Locate(key);
        if (!slot || !slot->Live()) return pending_.erase(key) != 0;
        Kill(*slot);
        return true;
    }

    // Adds at the back without a lookup; the order (first of equal keys kept) is restored on the
    // next access. For loading many records that mostly arrive in ascending order.
    void Append(const K& key, V&& value) {
        MergePending();
        if (ordered_ && !slots_.empty() && !(slots_.back().key < key)) ordered_ = false;
        slots_.push_back(Slot{key, std::move(value), {}});
    }

    // Calls f(key, value) for every element in ascending key order.
    template <typename F> void ForEach(F&& f) const {
        Order();
        for (const Slot& slot : slots_)
            if (slot.Live()) f(slot.key, slot.value);
    }
    template <typename F> void ForEachMutable(F&& f) {
        Order();
        for (Slot& slot : slots_)
            if (slot.Live()) f(slot.key, slot.value);
    }

    // Calls f(key, value) from the first key not below `from`, in ascending order, while f returns true.
    template <typename F> void ForEachFrom(const K& from, F&& f) const {
        ForEachFrom(from, std::forward<F>(f), 0, [](const V&) {});
    }
    // The same, calling ahead(value) of the slot `distance` places further on before each call of
    // f: a walk that reads what the values point to asks for it before it is needed. A dead slot's
    // value is handed to ahead as it is.
    template <typename F, typename Ahead>
    void ForEachFrom(const K& from, F&& f, size_t distance, Ahead&& ahead) const {
        Order();
        for (auto it = const_cast<SortedVectorMap*>(this)->LowerBound(from); it != slots_.end(); ++it) {
            if (distance != 0 && static_cast<size_t>(slots_.end() - it) > distance) ahead(it[distance].value);
            if (it->Live() && !f(it->key, it->value)) return;
        }
    }

    // What one element takes in the vector.
    static constexpr size_t SlotBytes() { return sizeof(Slot); }

    size_t Size() const {
        OrderAppended();
        return slots_.size() - dead_ + pending_.size();
    }
    bool Empty() const { return Size() == 0; }
    void Reserve(size_t count) { slots_.reserve(count); }
    void Clear() {
        slots_.clear();
        pending_.clear();
        dead_ = 0;
        ordered_ = true;
    }
    // Restores the order now, so that later const walks need not.
    void Order() const {
        OrderAppended();
        MergePending();
    }

private:
    struct Slot {
        K key;
        // A value with spare bytes at its end may hold the state there.
        [[no_unique_address]] V value;
        [[no_unique_address]] TSlotState<V> state;

        bool Live() const { return state.Live(value); }
        void SetLive(bool live) { state.SetLive(live); }
    };
    using TSlots = std::vector<Slot, TLargeAllocator<Slot, kHugePages>>;

    typename TSlots::iterator LowerBound(const K& key) {
        return std::lower_bound(slots_.begin(), slots_.end(), key,
                                [](const Slot& slot, const K& k) { return slot.key < k; });
    }

    // The vector part only; the side map is searched by the callers.
    Slot* Locate(const K& key) {
        OrderAppended();
        auto it = LowerBound(key);
        return it != slots_.end() && !(key < it->key) ? &*it : nullptr;
    }

    void Kill(Slot& slot) {
        slot.value = V{};
        slot.SetLive(false);
        ++dead_;
        if (dead_ > 64 && dead_ * 2 > slots_.size()) Sweep();
    }

    void Sweep() const {
        slots_.erase(
            std::remove_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.Live(); }),
            slots_.end());
        dead_ = 0;
    }

    void OrderAppended() const {
        if (!ordered_) Normalize();
    }

    // About the square root of the size: lookups scan a small map, merges stay rare.
    size_t PendingLimit() const {
        return std::max<size_t>(256, static_cast<size_t>(std::sqrt(static_cast<double>(slots_.size()))));
    }

    void MergePending() const {
        if (pending_.empty()) return;
        const auto middle = static_cast<std::ptrdiff_t>(slots_.size());
        slots_.reserve(slots_.size() + pending_.size());
        for (auto& [key, value] : pending_)
            slots_.push_back(Slot{key, std::move(value), {}});
        pending_.clear();
        std::inplace_merge(slots_.begin(), slots_.begin() + middle, slots_.end(),
                           [](const Slot& a, const Slot& b) { return a.key < b.key; });
    }

    void Normalize() const {
        Sweep();
        ordered_ = true;
        // A saved stream lists each table by ascending id: a scan, and no sort with its buffer.
        const auto notAscending = [](const Slot& a, const Slot& b) { return !(a.key < b.key); };
        if (std::adjacent_find(slots_.begin(), slots_.end(), notAscending) == slots_.end()) return;
        std::stable_sort(slots_.begin(), slots_.end(),
                         [](const Slot& a, const Slot& b) { return a.key < b.key; });
        // Equal keys are adjacent now, the first appended in front: it is the one that stays.
        auto last = std::unique(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
            return !(a.key < b.key) && !(b.key < a.key);
        });
        slots_.erase(last, slots_.end());
    }

    // Mutable so that a const walk can restore the order after appends.
    mutable TSlots slots_;
    mutable size_t dead_ = 0;
    mutable bool ordered_ = true;
    // Keys absent from the vector (live or dead), waiting to be merged in.
    mutable std::map<K, V> pending_;
};

} // namespace tavix
