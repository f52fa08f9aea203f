#include "RowRefillCache.h"

#include <algorithm>

void TRowStamp::AddText(std::u16string_view text) {
    AddWord(std::hash<std::u16string_view>{}(text));
    AddWord(text.size());
}

std::uint64_t TRowStamp::Value() const {
    std::uint64_t x = value_;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return (x ^ (x >> 31)) | 1;
}

void TRowRefillCache::BeginRecording(const TVTNodeTree& tree, std::size_t expectedItems) {
    lastIds_.clear();
    lastNodes_.clear();
    lastAt_ = 0;
    // The rows of the last record stand for its items while the tree kept its shape since.
    if (tree_ == &tree && shapeVersion_ == tree.ShapeVersion()) {
        lastIds_.swap(ids_);
        lastNodes_.swap(nodes_);
    }
    valid_ = false;
    firstTouches_ = 0;
    ids_.clear();
    placements_.clear();
    fills_.clear();
    nodes_.clear();
    groups_.clear();
    ids_.reserve(expectedItems);
    placements_.reserve(expectedItems);
    fills_.reserve(expectedItems);
    nodes_.reserve(expectedItems);
}

void TRowRefillCache::Record(std::uint64_t id, std::uint64_t placement, std::uint64_t fill, TVTNode* node,
                             bool firstTouch) {
    firstTouches_ += firstTouch ? 1 : 0;
    ids_.push_back(id);
    placements_.push_back(placement);
    fills_.push_back(fill);
    nodes_.push_back(node);
}

bool TRowRefillCache::EndRecordingRows(const TVTNodeTree& tree, std::uint64_t context, bool refillable) {
    tree_ = &tree;
    shapeVersion_ = tree.ShapeVersion();
    context_ = context;
    sortColumn_ = tree.SortColumn();
    sortAscending_ = tree.SortAscending();
    lastIds_.clear();
    lastNodes_.clear();
    // Two items on one row would both be refilled into it: such a list is built again each time.
    valid_ = refillable && firstTouches_ == ids_.size();
    return valid_;
}

void TRowRefillCache::EndRecording(const TVTNodeTree& tree, std::uint64_t context, bool refillable,
                                   const std::function<std::uint64_t(const TVTNode& group)>& groupStamp,
                                   std::span<TVTNode* const> groups) {
    if (!EndRecordingRows(tree, context, refillable)) return;
    groups_.reserve(groups.size());
    for (TVTNode* group : groups)
        groups_.emplace_back(group, groupStamp(*group));
}

void TRowRefillCache::EndRecording(const TVTNodeTree& tree, std::uint64_t context, bool refillable,
                                   const std::function<std::uint64_t(const TVTNode& group)>& groupStamp,
                                   const std::function<bool(const TVTNode&)>& isGroup) {
    if (!EndRecordingRows(tree, context, refillable)) return;
    std::vector<const TVTNode*> pending{tree.Root()};
    while (!pending.empty()) {
        const TVTNode* node = pending.back();
        pending.pop_back();
        if (node != tree.Root() && isGroup(*node))
            groups_.emplace_back(const_cast<TVTNode*>(node), groupStamp(*node));
        // Every row of a large list is read here once, out of the cache: a few rows ahead are asked
        // for.
        constexpr std::size_t kAhead = 16;
        const auto& children = node->Children;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i + kAhead < children.size()) __builtin_prefetch(&children[i + kAhead]->Children);
            if (!children[i]->Children.empty()) pending.push_back(children[i].get());
        }
    }
}

TVTNode* TRowRefillCache::NodeOf(const TVTNode* parent, std::uint64_t id) {
    // The items mostly come in the order of the last rebuild, some left out or added: a short look
    // ahead finds most rows without a probe of the parent's key index. A row found here is the one
    // that index would give, as a parent has one child per key.
    constexpr std::size_t kLookAhead = 8;
    const std::size_t end = std::min(lastAt_ + kLookAhead, lastIds_.size());
    for (std::size_t at = lastAt_; at < end; ++at) {
        if (lastIds_[at] != id) continue;
        TVTNode* node = lastNodes_[at];
        lastAt_ = at + 1;
        return node->Parent == parent && node->Row.Key == id ? node : nullptr;
    }
    return nullptr;
}

bool TRowRefillCache::MayFit(const TVTNodeTree& tree, std::uint64_t context) const {
    return valid_ && tree_ == &tree && shapeVersion_ == tree.ShapeVersion() && context_ == context &&
           sortColumn_ == tree.SortColumn() && sortAscending_ == tree.SortAscending();
}

bool TRowRefillCache::FindChanges(const TVTNodeTree& tree, std::uint64_t context, std::size_t count,
                                  const std::function<std::uint64_t(std::size_t)>& idAt,
                                  const std::function<std::uint64_t(std::size_t)>& fillAt,
                                  const std::function<std::uint64_t(std::size_t)>& placementAt,
                                  const std::function<std::uint64_t(const TVTNode& group)>& groupStamp,
                                  std::vector<TChange>& changes) const {
    changes.clear();
    if (!MayFit(tree, context) || count != ids_.size()) return false;
    for (std::size_t index = 0; index < count; ++index) {
        if (ids_[index] != idAt(index)) return false;
        // The fill stamp holds every field of the placement: only a changed row can have moved.
        const std::uint64_t fill = fillAt(index);
        if (fill == fills_[index]) continue;
        if (placements_[index] != placementAt(index)) return false;
        changes.push_back({index, fill});
    }
    for (const auto& [node, stamp] : groups_)
        if (groupStamp(*node) != stamp) return false;
    return true;
}

void TRowRefillCache::Refilled(const TVTNodeTree& tree, const std::vector<TChange>& changes) {
    for (const TChange& change : changes)
        fills_[change.index] = change.fill;
    shapeVersion_ = tree.ShapeVersion();
}

void TRowRefillCache::Forget() {
    valid_ = false;
    tree_ = nullptr;
    ids_.clear();
    placements_.clear();
    fills_.clear();
    nodes_.clear();
    groups_.clear();
    lastIds_.clear();
    lastNodes_.clear();
    References.clear();
}
