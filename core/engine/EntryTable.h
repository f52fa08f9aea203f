#pragma once
// One of the store's five tables: owned entries by ascending id. The table of child entries also
// keeps an index by parent, so that the children of one parent are found without a walk of the
// whole table.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Entry.h"
#include "SortedVectorMap.h"

namespace tavix {

class TEntryTable {
public:
    explicit TEntryTable(bool indexByParent = false) : indexByParent_(indexByParent) {}

    TBaseEntry* Find(uint64_t id) const {
        const auto* slot = entries_.Find(id);
        return slot ? slot->get() : nullptr;
    }
    bool Contains(uint64_t id) const { return entries_.Contains(id); }

    // Inserts under the entry's id; false, leaving `entry` with the caller, when the id is taken.
    bool Insert(std::unique_ptr<TBaseEntry>& entry);
    // Removes the entry of that id and hands it out; null when absent.
    std::unique_ptr<TBaseEntry> Take(uint64_t id);
    // Puts `entry` in place of the entry with its id and hands the old one out (null: it was absent).
    std::unique_ptr<TBaseEntry> Replace(std::unique_ptr<TBaseEntry> entry);

    // Loading: appends without a lookup; of two entries with one id the first appended stays.
    void AppendLoaded(std::unique_ptr<TBaseEntry> entry);
    // Restores the order and the parent index after loading (otherwise done on the next access).
    void FinishLoading() const;

    // f(TBaseEntry&) for every entry in ascending id.
    template <typename F> void ForEach(F&& f) const {
        entries_.ForEach([&](uint64_t, const std::unique_ptr<TBaseEntry>& entry) { f(*entry); });
    }

    // f(TBaseEntry&) from the first id not below `from`, in ascending id, while f returns true.
    // The entries lie scattered over memory, each a miss of its own once the table outgrows the
    // cache: the first bytes of an entry some places ahead are asked for meanwhile, so that the
    // waits overlap.
    template <typename F> void ForEachFrom(uint64_t from, F&& f) const {
        constexpr size_t kAhead = 8;
        entries_.ForEachFrom(
            from, [&](uint64_t, const std::unique_ptr<TBaseEntry>& entry) { return f(*entry); }, kAhead,
            [](const std::unique_ptr<TBaseEntry>& entry) {
                if (!entry) return;
                const char* bytes = reinterpret_cast<const char*>(entry.get());
                for (size_t offset = 0; offset < kAheadBytes; offset += 64)
                    __builtin_prefetch(bytes + offset);
            });
    }

    // Appends the children of `parentId` with that type code, in ascending id.
    void ListChildren(uint64_t parentId, int32_t typeCode, std::vector<TBaseEntry*>& out) const;
    // The ids of those children, in ascending id.
    std::vector<uint64_t> ChildIds(uint64_t parentId, int32_t typeCode) const;

    size_t Size() const { return entries_.Size(); }
    // Moves on with every entry put in, taken out or replaced, and never comes back: what was
    // derived from the table at one version holds while it stays there.
    uint64_t Version() const { return version_; }
    // Hands out the ids of the entries put in, taken out or replaced since the last call, each
    // as often as it changed. True when they are all there; false the first time, after loading
    // or clearing, and when more changed than a view kept from the table could follow one by one
    // (the list stops growing then: whoever asks makes his view anew).
    bool TakeChangedIds(std::vector<uint64_t>& ids) {
        ids.clear();
        ids.swap(changed_);
        const bool whole = watched_ && !changesLost_;
        watched_ = true;
        changesLost_ = false;
        return whole;
    }
    // Room for that many entries in all, so that loading a known number moves none of them.
    void Reserve(size_t count) {
        entries_.Reserve(count);
        if (indexByParent_) parents_.Reserve(count);
    }
    void Clear() {
        ++version_;
        LoseChanges();
        entries_.Clear();
        parents_.Clear();
        index_ = TIndex::Current;
    }

private:
    // What a walk usually reads of an entry: its header and the fields after it. A transaction
    // keeps what the queries read in its first three cache lines, an event in fewer.
    static constexpr size_t kAheadBytes = 192;
    using ParentKey = std::pair<uint64_t, uint64_t>; // parent id, child id

    void IndexAdd(const TBaseEntry& entry) {
        if (indexByParent_) parents_.Insert({entry.GetParentId(), entry.header.id}, true);
    }
    void IndexRemove(const TBaseEntry& entry) {
        if (indexByParent_) parents_.Erase({entry.GetParentId(), entry.header.id});
    }
    void RebuildIndexIfStale() const;
    void NoteChange(uint64_t id) {
        if (!watched_ || changesLost_) return;
        if (changed_.size() >= kMostChanges && changed_.size() >= Size() / 8) return LoseChanges();
        changed_.push_back(id);
    }
    void LoseChanges() {
        changesLost_ = true;
        changed_ = {};
    }
    static constexpr size_t kMostChanges = 4096;

    SortedVectorMap<uint64_t, std::unique_ptr<TBaseEntry>> entries_;
    // Loading appends to it unordered; it is checked and ordered in one go afterwards. In small
    // pages: it is reserved for as many entries as the table, and fills a part of that.
    mutable SortedVectorMap<ParentKey, bool, false> parents_;
    enum class TIndex : uint8_t { Current, Appended, Stale };
    mutable TIndex index_ = TIndex::Current;
    bool indexByParent_;
    uint64_t version_ = 0;
    // The changes since TakeChangedIds, kept once it has been called.
    std::vector<uint64_t> changed_;
    bool watched_ = false;
    bool changesLost_ = false;
};

} // namespace tavix
