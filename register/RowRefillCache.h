#pragma once

// What a list's last rebuild made of its items, so that the next rebuild of the same items can
// refill only the rows whose stamps changed instead of building every row again. A list stamps
// each item twice: what its row is filled from (every shown field) and what places the row (the
// fields that choose its parent). The cache compares a new list with the recorded one, item by
// item in order, and answers which rows to refill, or that the rows must all be built again.

#include "VirtualNodes.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// A 64-bit mix of the values a row is made from. Each step is a bijection of the state for a
// given word, so a change in any one value always changes the stamp. Never 0.
class TRowStamp {
public:
    explicit TRowStamp(std::uint64_t seed) : value_(seed) {}
    void AddWord(std::uint64_t word) { value_ = std::rotl((value_ ^ word) * 0x9E3779B97F4A7C15ull, 29); }
    void AddReal(double value) { AddWord(std::bit_cast<std::uint64_t>(value)); }
    void AddText(std::u16string_view text);
    std::uint64_t Value() const;

private:
    std::uint64_t value_;
};

class TRowRefillCache {
public:
    // ---- Recording a full rebuild ----
    // Starts a record for the tree; the rows of the previous record stay at hand for NodeOf
    // while the tree kept its shape since.
    void BeginRecording(const TVTNodeTree& tree, std::size_t expectedItems);
    // Notes one item's row in list order. A row that was not found from an earlier rebuild
    // (firstTouch) is new; a row found twice in one rebuild makes the record unusable for refills.
    void Record(std::uint64_t id, std::uint64_t placement, std::uint64_t fill, TVTNode* node,
                bool firstTouch);
    // Ends the record. A refillable record keeps the group rows with their stamps and the
    // context (the options of the rebuild, the sort); otherwise only NodeOf may use it.
    void EndRecording(const TVTNodeTree& tree, std::uint64_t context, bool refillable,
                      const std::function<std::uint64_t(const TVTNode& group)>& groupStamp,
                      const std::function<bool(const TVTNode&)>& isGroup);
    // The same with the group rows given, every one of the tree once: a rebuild into an empty tree
    // knows them from adding them, and a walk over a million rows to find a few hundred is not free.
    void EndRecording(const TVTNodeTree& tree, std::uint64_t context, bool refillable,
                      const std::function<std::uint64_t(const TVTNode& group)>& groupStamp,
                      std::span<TVTNode* const> groups);

    // The row the last rebuild made for the item under this parent, when the items come in about
    // the same order as then; null when not found this way (the caller looks the key up itself).
    TVTNode* NodeOf(const TVTNode* parent, std::uint64_t id);

    // ---- Refilling ----
    struct TChange {
        std::size_t index; // in the list, as recorded
        std::uint64_t fill;
    };
    // The rows to refill for a new list of count items, or false when the rows must be built
    // again: another tree, a tree whose shape changed since, another context or sort, other
    // items or another order, a changed placement, or a group row whose stamp changed. The
    // placement of an item is asked only when its fill stamp changed, as the fill holds it.
    bool FindChanges(const TVTNodeTree& tree, std::uint64_t context, std::size_t count,
                     const std::function<std::uint64_t(std::size_t)>& idAt,
                     const std::function<std::uint64_t(std::size_t)>& fillAt,
                     const std::function<std::uint64_t(std::size_t)>& placementAt,
                     const std::function<std::uint64_t(const TVTNode& group)>& groupStamp,
                     std::vector<TChange>& changes) const;
    // False when the record cannot serve the tree whatever its items: another tree, a tree whose
    // shape changed since, another context or sort. A list asks before it stamps its items.
    [[nodiscard]] bool MayFit(const TVTNodeTree& tree, std::uint64_t context) const;
    // The recorded row of the item at the index.
    TVTNode* Node(std::size_t index) const { return nodes_[index]; }
    // After the caller refilled the changed rows: their new stamps and the tree as it is now.
    void Refilled(const TVTNodeTree& tree, const std::vector<TChange>& changes);
    void Forget();

    // Stamps of what the rows showed of other entries (names, icons, currencies): while all of
    // them are as noted, rows with unchanged fill stamps need no refill at all.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> References;

private:
    // Ends the record but for its group rows; false when the record cannot serve refills.
    bool EndRecordingRows(const TVTNodeTree& tree, std::uint64_t context, bool refillable);

    bool valid_ = false;
    std::size_t firstTouches_ = 0;
    const TVTNodeTree* tree_ = nullptr;
    std::uint64_t shapeVersion_ = 0;
    std::uint64_t context_ = 0;
    int sortColumn_ = 0;
    bool sortAscending_ = true;
    // A list of a million rows records tens of megabytes: a register opened again finds them in
    // the working room instead of fresh pages.
    template <class T> using TRecord = std::vector<T, blockpool::TRoomAllocator<T>>;
    TRecord<std::uint64_t> ids_;
    TRecord<std::uint64_t> placements_;
    TRecord<std::uint64_t> fills_;
    TRecord<TVTNode*> nodes_;
    std::vector<std::pair<TVTNode*, std::uint64_t>> groups_;
    // The rows of the record before, for NodeOf during a rebuild.
    TRecord<std::uint64_t> lastIds_;
    TRecord<TVTNode*> lastNodes_;
    std::size_t lastAt_ = 0;
};
