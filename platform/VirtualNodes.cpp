#include "VirtualNodes.h"

#include "MergeRuns.h"
#include "SortBuffers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <optional>

namespace {
// Below this many children a scan is cheaper than keeping an index.
constexpr std::size_t kIndexedChildren = 16;

// Versions are unique over all trees, so a tree made where another one was never passes for it.
std::uint64_t NextShapeVersion() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

constexpr std::size_t kPrefetchAhead = 6;

// A tree keeps at most this much of its last sort's buffers per node, for its next sort.
constexpr std::size_t kKeptSortBytesPerNode = 160;

void Prefetch(const TVTNode& node) {
    __builtin_prefetch(&node.Row.Kind);
    __builtin_prefetch(node.Row.Cells.data());
}

std::size_t SlotOf(std::uint64_t key, std::size_t mask) {
    // Fibonacci hashing: ids that differ only in their low or high bits spread over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
} // namespace

TVTNode* TVTNode::NextSibling() const {
    if (Parent == nullptr) return nullptr;
    const int index = Index();
    if (index + 1 >= Parent->ChildCount()) return nullptr;
    return Parent->Children[static_cast<std::size_t>(index + 1)].get();
}

int TVTNode::Level() const {
    int level = -1;
    for (const TVTNode* node = Parent; node != nullptr; node = node->Parent)
        ++level;
    return level;
}

bool ChildrenMostlyInMemoryOrder(const TVTNode& parent) {
    const auto& children = parent.Children;
    std::size_t backwards = 0;
    for (std::size_t i = 1; i < children.size(); ++i)
        backwards += children[i].get() < children[i - 1].get() ? 1 : 0;
    return backwards <= children.size() / 8;
}

TVTNodeTree::TVTNodeTree() = default;
TVTNodeTree::~TVTNodeTree() {
    OnNodeFreed = nullptr;
    OnBeginUpdate = nullptr;
    OnEndUpdate = nullptr;
    FreeSubtrees(root_.Children);
    FreeSubtrees(spare_);
}

namespace {

// Freeing a node reads its links, its row's long texts and cell block, and every cell; a text that
// lies in a block of its own has that block read as well. After a sort the rows of a long list lie
// all over memory, and the nodes of a large tree no longer lie in the cache: each is asked for
// well ahead, its cells once it has arrived, and their blocks once those have.
constexpr std::size_t kFreedAhead = 8;

void PrefetchFreedNode(const TVTNode* node) {
    if (node == nullptr) return;
    __builtin_prefetch(&node->Children);
    __builtin_prefetch(&node->Row.MatchText);
    __builtin_prefetch(&node->Row.Cells);
}

void PrefetchFreedCells(const TVTNode* node) {
    if (node == nullptr) return;
    for (const VTUtils::VTColumn& cell : node->Row.Cells)
        __builtin_prefetch(&cell);
}

void PrefetchFreedTexts(const TVTNode* node) {
    if (node == nullptr) return;
    node->Row.MatchText.PrefetchBlock();
    for (const VTUtils::VTColumn& cell : node->Row.Cells)
        cell.Text.PrefetchBlock();
}

// The long texts of freed rows, given back together.
class TFreedTexts {
public:
    TFreedTexts() = default;
    ~TFreedTexts() { Flush(); }
    TFreedTexts(const TFreedTexts&) = delete;
    TFreedTexts& operator=(const TFreedTexts&) = delete;

    template <class Text> void Take(Text& text) noexcept {
        if (void* block = text.TakeBlock()) {
            if (count_ == blocks_.size()) Flush();
            blocks_[count_++] = block;
        }
    }
    void TakeRow(VTUtils::VTRow& row) noexcept {
        Take(row.MatchText);
        for (VTUtils::VTColumn& cell : row.Cells)
            Take(cell.Text);
    }
    void Flush() noexcept {
        VTUtils::TCellText::ReleaseBlocks(std::span(blocks_.data(), count_));
        count_ = 0;
    }

private:
    std::array<void*, 512> blocks_;
    std::size_t count_ = 0;
};

} // namespace

void TVTNodeTree::FreeSubtrees(std::vector<std::unique_ptr<TVTNode>>& nodes) noexcept {
    // Depth first without recursion, each list of children read in its order: a node goes once its
    // children have gone.
    struct TLevel {
        std::vector<std::unique_ptr<TVTNode>>* children;
        std::size_t next;
        TVTNode* owner;
    };
    std::vector<TLevel> levels;
    try {
        levels.reserve(16);
    } catch (...) {
        // Without room for the walk the nodes go one by one, as their destructors free them.
        nodes.clear();
        return;
    }
    levels.push_back({&nodes, 0, nullptr});
    TFreedTexts texts;
    while (!levels.empty()) {
        auto& children = *levels.back().children;
        std::size_t next = levels.back().next;
        const std::size_t count = children.size();
        TVTNode* below = nullptr;
        for (; next < count; ++next) {
            if (next + 3 * kFreedAhead < count) PrefetchFreedNode(children[next + 3 * kFreedAhead].get());
            if (next + 2 * kFreedAhead < count) PrefetchFreedCells(children[next + 2 * kFreedAhead].get());
            if (next + kFreedAhead < count) PrefetchFreedTexts(children[next + kFreedAhead].get());
            TVTNode* child = children[next].get();
            if (child == nullptr) continue;
            texts.TakeRow(child->Row);
            if (!child->Children.empty()) {
                below = child;
                break;
            }
            children[next].reset();
        }
        if (below != nullptr) {
            levels.back().next = next + 1;
            children[next].release();
            try {
                levels.push_back({&below->Children, 0, below});
            } catch (...) {
                delete below; // its destructor frees its subtree by itself
            }
            continue;
        }
        // Every child has gone: the list holds nulls only.
        TVTNode* owner = levels.back().owner;
        levels.pop_back();
        delete owner;
    }
}

// Opens a bracket for the length of one structural operation.
class TVTNodeTree::Bracket {
public:
    explicit Bracket(TVTNodeTree& tree) : tree_(tree) { tree_.BeginUpdate(); }
    ~Bracket() { tree_.EndUpdate(); }

private:
    TVTNodeTree& tree_;
};

void TVTNodeTree::BeginUpdate() {
    if (updateDepth_++ == 0 && OnBeginUpdate) OnBeginUpdate();
}

void TVTNodeTree::ExpansionChanged() {
    if (updateDepth_ > 0)
        pendingChange_ = true;
    else if (OnExpansionChanged)
        OnExpansionChanged();
}

void TVTNodeTree::NotifyRowsChanged() {
    if (updateDepth_ == 0 && OnRowsChanged) OnRowsChanged();
}

void TVTNodeTree::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        const bool changed = pendingChange_;
        pendingChange_ = false;
        if (OnEndUpdate) OnEndUpdate(changed);
    }
}

std::unique_ptr<TVTNode> TVTNodeTree::MakeNode() {
    if (spare_.empty()) return std::unique_ptr<TVTNode>(new (arena_) TVTNode());
    std::unique_ptr<TVTNode> node = std::move(spare_.back());
    spare_.pop_back();
    return node;
}

void TVTNodeTree::Retire(std::unique_ptr<TVTNode> node) {
    for (auto& child : node->Children)
        Retire(std::move(child));
    node->Children.clear();
    node->Parent = nullptr;
    node->index_ = 0;
    node->Expanded = false;
    node->Selected = false;
    node->Check = TVTCheckState::None;
    node->childrenMayHaveChildren_ = false;
    node->InvalidateKeys();
    if (node->keys_ != nullptr) node->keys_->bySlot.reset();
    // A fresh row, but the cell block stays for the next row's cells.
    auto cells = std::move(node->Row.Cells);
    cells.clear();
    node->Row = VTUtils::VTRow{};
    node->Row.Cells = std::move(cells);
    spare_.push_back(std::move(node));
}

TVTNode* TVTNodeTree::AddChild(TVTNode* parent, std::uint64_t key) {
    Bracket bracket(*this);
    if (parent == nullptr) parent = &root_;
    std::unique_ptr<TVTNode> node = MakeNode();
    node->Parent = parent;
    node->index_ = parent->ChildCount();
    node->Row.Node = node.get();
    node->Row.Key = key;
    TVTNode* added = node.get();
    parent->Children.push_back(std::move(node));
    AddSlot(parent, added);
    MayHaveChildren(parent);
    ++nodeCount_;
    shapeVersion_ = NextShapeVersion();
    if (parent->KeysValid()) {
        // Kept at most half full, so that a probe ends soon.
        if ((parent->keys_->count + 1) * 2 > parent->keys_->table.size())
            IndexChildren(parent, parent->keys_->table.size() * 2);
        else
            IndexKey(parent, key, added);
    }
    Changed();
    return added;
}

TVTNode* TVTNodeTree::FindChildByKey(TVTNode* parent, std::uint64_t key) {
    if (parent == nullptr) return nullptr;
    if (parent->Children.size() < kIndexedChildren) {
        for (const auto& child : parent->Children)
            if (child->Row.Key == key) return child.get();
        return nullptr;
    }
    if (!parent->KeysValid()) IndexChildren(parent, parent->Children.size() * 2);
    const auto& slots = parent->keys_->table;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
        if (slots[slot].Node == nullptr) return nullptr;
        if (slots[slot].Key == key) return slots[slot].Node;
    }
}

void TVTNodeTree::IndexChildren(TVTNode* parent, std::size_t capacity) {
    std::size_t size = 64;
    while (size < capacity || size < parent->Children.size() * 2)
        size *= 2;
    if (parent->keys_ == nullptr) parent->keys_ = std::make_unique<TVTNode::TKeyIndex>();
    parent->keys_->table.assign(size, {});
    parent->keys_->count = 0;
    for (const auto& child : parent->Children)
        IndexKey(parent, child->Row.Key, child.get());
    parent->keys_->valid = true;
}

void TVTNodeTree::IndexKey(TVTNode* parent, std::uint64_t key, TVTNode* node) {
    auto& slots = parent->keys_->table;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
        if (slots[slot].Node == nullptr) {
            slots[slot] = {key, node};
            ++parent->keys_->count;
            return;
        }
        if (slots[slot].Key == key) return;
    }
}

void TVTNodeTree::Forget(TVTNode* node) {
    for (const auto& child : node->Children)
        Forget(child.get());
    if (OnNodeFreed) OnNodeFreed(node);
    if (focused_ == node) focused_ = nullptr;
    if (node->Selected) selected_.erase(node);
    --nodeCount_;
}

void TVTNodeTree::Renumber(TVTNode* parent, int from) {
    auto& children = parent->Children;
    for (std::size_t i = static_cast<std::size_t>(from); i < children.size(); ++i) {
        if (i + kPrefetchAhead < children.size())
            __builtin_prefetch(&children[i + kPrefetchAhead]->index_, 1);
        SetIndex(children[i].get(), i);
    }
}

void TVTNodeTree::SetIndex(TVTNode* child, std::size_t index) {
    if (TVTNode::TSlots* slots = child->Parent->Slots())
        slots->entries[static_cast<std::size_t>(child->index_)].place = static_cast<std::uint32_t>(index);
    else
        child->index_ = static_cast<int>(index);
}

void TVTNodeTree::OrderChanged(TVTNode* parent) {
    if (TVTNode::TSlots* slots = parent->Slots()) slots->version = NextShapeVersion();
}

void TVTNodeTree::MayHaveChildren(TVTNode* node) {
    if (node->Parent == nullptr) return;
    node->Parent->childrenMayHaveChildren_ = true;
    if (TVTNode::TSlots* slots = node->Parent->Slots()) {
        const auto slot = static_cast<std::size_t>(node->index_);
        slots->withChildren[slot / 64] |= std::uint64_t{1} << (slot % 64);
    }
}

void TVTNodeTree::DropSlots(TVTNode* parent) {
    if (parent->Slots() == nullptr) return;
    parent->keys_->bySlot.reset();
    Renumber(parent, 0);
}

void TVTNodeTree::AddSlot(TVTNode* parent, TVTNode* child) {
    TVTNode::TSlots* slots = parent->Slots();
    if (slots == nullptr) return;
    const std::size_t slot = slots->entries.size();
    try {
        slots->entries.push_back({child, static_cast<std::uint32_t>(parent->Children.size() - 1)});
        slots->withChildren.resize(slot / 64 + 1, 0);
    } catch (...) {
        // Without room for the slot the children are numbered in themselves again.
        slots->entries.resize(slot);
        child->index_ = static_cast<int>(slot);
        DropSlots(parent);
        return;
    }
    child->index_ = static_cast<int>(slot);
    slots->version = NextShapeVersion();
}

void TVTNodeTree::FreeSlot(TVTNode* parent, TVTNode* child) {
    TVTNode::TSlots* slots = parent->Slots();
    if (slots == nullptr) return;
    slots->entries[static_cast<std::size_t>(child->index_)].node = nullptr;
    ++slots->dead;
    slots->version = NextShapeVersion();
}

bool TVTNodeTree::SlotChildren(TVTNode* parent) {
    const auto& children = parent->Children;
    const std::size_t count = children.size();
    if (count == 0) return false;
    if (const TVTNode::TSlots* slots = parent->Slots(); slots != nullptr && slots->dead == 0) return true;
    // Slots of children that went are given up: the children are numbered by their index again.
    DropSlots(parent);
    auto slots = std::make_unique<TVTNode::TSlots>();
    slots->entries.resize(count);
    slots->withChildren.assign((count + 63) / 64, 0);
    if (!parent->childrenMayHaveChildren_) {
        // No child ever had children: the nodes need not be read.
        for (std::size_t i = 0; i < count; ++i)
            slots->entries[i] = {children[i].get(), static_cast<std::uint32_t>(i)};
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kPrefetchAhead < count) __builtin_prefetch(&children[i + kPrefetchAhead]->Children);
            const TVTNode* child = children[i].get();
            slots->entries[i] = {children[i].get(), static_cast<std::uint32_t>(i)};
            if (!child->Children.empty()) slots->withChildren[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
    slots->version = NextShapeVersion();
    if (parent->keys_ == nullptr) parent->keys_ = std::make_unique<TVTNode::TKeyIndex>();
    parent->keys_->bySlot = std::move(slots);
    return true;
}

void TVTNodeTree::DropDeadSlots(TVTNode* parent) {
    const TVTNode::TSlots* slots = parent->Slots();
    if (slots != nullptr && slots->dead > parent->Children.size()) DropSlots(parent);
}

std::vector<TVTNode*> TVTNodeTree::ChildSlots(const TVTNode* parent) const {
    const TVTNode::TSlots* slots = parent->Slots();
    std::vector<TVTNode*> nodes;
    if (slots == nullptr) return nodes;
    nodes.reserve(slots->entries.size());
    for (const TVTNode::TSlot& slot : slots->entries)
        nodes.push_back(slot.node);
    return nodes;
}

std::size_t TVTNodeTree::SlotCount(const TVTNode* parent) const {
    const TVTNode::TSlots* slots = parent->Slots();
    return slots != nullptr ? slots->entries.size() : 0;
}

std::vector<std::uint32_t> TVTNodeTree::SlotOrder(const TVTNode* parent) const {
    const TVTNode::TSlots* slots = parent->Slots();
    if (slots == nullptr) return {};
    std::vector<std::uint32_t> order(parent->Children.size());
    for (std::size_t slot = 0; slot < slots->entries.size(); ++slot)
        if (slots->entries[slot].node != nullptr)
            order[slots->entries[slot].place] = static_cast<std::uint32_t>(slot);
    return order;
}

std::uint64_t TVTNodeTree::ChildOrderVersion(const TVTNode* parent) const {
    const TVTNode::TSlots* slots = parent->Slots();
    return slots != nullptr ? slots->version : 0;
}

namespace {

// Room for `more` items without growing by less than half at a time.
void ReserveMore(std::vector<TVTNode*>& items, std::size_t more) {
    const std::size_t needed = items.size() + more;
    if (needed > items.capacity()) items.reserve(std::max(needed, items.capacity() + items.capacity() / 2));
}

// Below this many children every list is read in its own order.
constexpr std::size_t kLongList = std::size_t{1} << 14;

// After a sort the children lie all over memory: each is asked for this many places ahead, and
// where it lies twice as far ahead.
constexpr std::size_t kRelinkAhead = 16;
constexpr std::size_t kFarSlotsAhead = 2 * vtsort::kFarAhead;

// Asks for what a sort writes of a node: its index and its list of children, which may lie on two
// cache lines, since nodes are not aligned to lines.
void PrefetchPlaced(TVTNode* node) {
    __builtin_prefetch(&node->Children, 1);
    // The index lies just before.
    __builtin_prefetch(&node->Expanded, 1);
}

// What a walk over the children reads of each: its links and the row's flags.
void PrefetchVisit(const TVTNode& node) {
    __builtin_prefetch(&node.Children);
    __builtin_prefetch(&node.Row.Present);
}

} // namespace

void TVTNodeTree::RenumberSorted(TVTNode* parent) {
    auto& children = parent->Children;
    const std::size_t count = children.size();
    std::vector<TVTNode*>* pending = nullptr;
    if (parent == visit_.parent) {
        pending = visit_.pending;
        // A second sort of the same children lists them again.
        pending->resize(visit_.pendingBefore);
        ReserveMore(*pending, count);
        visit_.listed = true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kRelinkAhead < count) PrefetchPlaced(children[i + kRelinkAhead].get());
        TVTNode& child = *children[i];
        SetIndex(&child, i);
        if (pending != nullptr && !child.Children.empty()) pending->push_back(&child);
    }
    OrderChanged(parent);
}

void TVTNodeTree::DeleteNode(TVTNode* node) {
    if (node == nullptr || node == &root_ || node->Parent == nullptr) return;
    Bracket bracket(*this);
    TVTNode* parent = node->Parent;
    const int index = node->Index();
    FreeSlot(parent, node);
    Forget(node);
    Retire(std::move(parent->Children[static_cast<std::size_t>(index)]));
    parent->Children.erase(parent->Children.begin() + index);
    parent->InvalidateKeys();
    Renumber(parent, index);
    DropDeadSlots(parent);
    shapeVersion_ = NextShapeVersion();
    Changed();
}

void TVTNodeTree::DeleteWhere(const std::function<bool(const TVTNode&)>& doomed) {
    Bracket bracket(*this);
    bool any = false;
    std::vector<TVTNode*> pending{&root_};
    while (!pending.empty()) {
        TVTNode* parent = pending.back();
        pending.pop_back();
        auto& children = parent->Children;
        const std::size_t count = children.size();
        TVTNode::TSlots* slots = parent->Slots();
        std::size_t kept = 0;
        // Each child is visited once, asked for well ahead: after a sort the children of a long
        // list lie all over memory. Only a child that moves is written to, or its place.
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kRelinkAhead < count) PrefetchVisit(*children[i + kRelinkAhead]);
            if (doomed(*children[i])) {
                FreeSlot(parent, children[i].get());
                Forget(children[i].get());
                Retire(std::move(children[i]));
                any = true;
                continue;
            }
            TVTNode& child = *children[i];
            if (kept != i) {
                children[kept] = std::move(children[i]);
                if (slots != nullptr)
                    slots->entries[static_cast<std::size_t>(child.index_)].place =
                        static_cast<std::uint32_t>(kept);
                else
                    child.index_ = static_cast<int>(kept);
            }
            if (!child.Children.empty()) pending.push_back(&child);
            ++kept;
        }
        if (kept != count) {
            children.resize(kept);
            parent->InvalidateKeys();
            DropDeadSlots(parent);
        }
    }
    if (any) {
        shapeVersion_ = NextShapeVersion();
        Changed();
    }
    TrimSpare();
}

void TVTNodeTree::TrimSpare() {
    // A list that shrank for good gives back what it will not fill again soon.
    const std::size_t keep = std::max<std::size_t>(nodeCount_, 1024);
    if (spare_.size() > keep) spare_.resize(keep);
}

void TVTNodeTree::Clear() {
    Bracket bracket(*this);
    if (root_.Children.empty()) return;
    for (auto& child : root_.Children) {
        Forget(child.get());
        Retire(std::move(child));
    }
    root_.Children.clear();
    if (root_.keys_ != nullptr) root_.keys_->bySlot.reset();
    keptSortState_.reset();
    TrimSpare();
    root_.InvalidateKeys();
    root_.childrenMayHaveChildren_ = false;
    shapeVersion_ = NextShapeVersion();
    Changed();
}

bool TVTNodeTree::MoveNode(TVTNode* node, TVTNode* newParent) {
    if (node == nullptr || node == &root_ || newParent == nullptr) return false;
    for (const TVTNode* up = newParent; up != nullptr; up = up->Parent)
        if (up == node) return false;
    Bracket bracket(*this);
    TVTNode* parent = node->Parent;
    const int index = node->Index();
    FreeSlot(parent, node);
    std::unique_ptr<TVTNode> owned = std::move(parent->Children[static_cast<std::size_t>(index)]);
    parent->Children.erase(parent->Children.begin() + index);
    parent->InvalidateKeys();
    Renumber(parent, index);
    DropDeadSlots(parent);
    owned->Parent = newParent;
    owned->index_ = newParent->ChildCount();
    newParent->Children.push_back(std::move(owned));
    AddSlot(newParent, node);
    MayHaveChildren(newParent);
    // It may bring children of its own.
    if (!node->Children.empty()) MayHaveChildren(node);
    newParent->InvalidateKeys();
    shapeVersion_ = NextShapeVersion();
    Changed();
    return true;
}

void TVTNodeTree::SetSelected(TVTNode* node, bool selected) {
    if (node == nullptr || node == &root_ || node->Selected == selected) return;
    node->Selected = selected;
    if (selected)
        selected_.insert(node);
    else
        selected_.erase(node);
}

void TVTNodeTree::ClearSelection() {
    for (TVTNode* node : selected_)
        node->Selected = false;
    selected_.clear();
}

void TVTNodeTree::SetExpanded(TVTNode* node, bool expanded) {
    if (node == nullptr || node == &root_ || node->Expanded == expanded) return;
    node->Expanded = expanded;
    ExpansionChanged();
}

void TVTNodeTree::FullExpand(TVTNode* node) {
    SetExpandedBelow(node, true);
}

void TVTNodeTree::FullCollapse(TVTNode* node) {
    SetExpandedBelow(node, false);
}

void TVTNodeTree::SetExpandedBelow(TVTNode* node, bool expanded) {
    std::vector<TVTNode*> pending{node != nullptr ? node : &root_};
    while (!pending.empty()) {
        TVTNode* current = pending.back();
        pending.pop_back();
        // Only a node with children opens; the node named closes even without any.
        if (current != &root_ && (!expanded || !current->Children.empty())) current->Expanded = expanded;
        for (const auto& child : current->Children)
            if (!child->Children.empty()) pending.push_back(child.get());
    }
    ExpansionChanged();
}

bool TVTNodeTree::SortChildren(TVTNode* parent, const TVTCompare& compare, int column, bool ascending) {
    std::optional<Bracket> bracket;
    const bool sorted = vtsort::MergeRuns(
        parent->Children,
        [&](const std::unique_ptr<TVTNode>& left, const std::unique_ptr<TVTNode>& right) {
            const int result = compare(*left, *right, column);
            return ascending ? result <= 0 : result >= 0;
        },
        // The rows of a long list lie far apart: asking for the next ones early keeps the
        // compares from waiting on memory.
        [](const std::unique_ptr<TVTNode>& node) { Prefetch(*node); }, kPrefetchAhead,
        [&] {
            bracket.emplace(*this);
            Changed();
        });
    if (sorted) RenumberSorted(parent);
    return sorted;
}

void TVTNodeTree::Reorder(TVTNode* parent, std::span<const std::uint32_t> order) {
    auto& children = parent->Children;
    const std::size_t count = children.size();
    if (order.size() != count) return;
    Bracket bracket(*this);
    Changed();
    // Through a buffer of huge pages: fresh small pages for a million children cost more than
    // the moves. Everything that may throw comes before the first child leaves its place.
    vtsort::TSortBuffer<TVTNode*> before(count);
    std::vector<TVTNode*>* pending = nullptr;
    if (parent == visit_.parent) {
        pending = visit_.pending;
        pending->resize(visit_.pendingBefore);
        ReserveMore(*pending, count);
        visit_.listed = true;
    }
    if (count < kLongList || !ChildrenMostlyInMemoryOrder(*parent)) {
        for (std::size_t i = 0; i < count; ++i)
            before[i] = children[i].release();
        // Each child is linked, numbered and looked at in one visit, in its new place.
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * kRelinkAhead < count) __builtin_prefetch(&before[order[i + 2 * kRelinkAhead]]);
            if (i + kRelinkAhead < count) PrefetchPlaced(before[order[i + kRelinkAhead]]);
            TVTNode* child = before[order[i]];
            children[i].reset(child);
            SetIndex(child, i);
            if (pending != nullptr && !child->Children.empty()) pending->push_back(child);
        }
        OrderChanged(parent);
        return;
    }
    // Children that lie in memory in their present order are visited in it, each sent to its new
    // place: the processor then fetches them ahead on its own.
    vtsort::TSortBuffer<std::uint32_t> place(count);
    std::vector<std::uint64_t> withChildren(pending != nullptr ? (count + 63) / 64 : 0, 0);
    for (std::size_t i = 0; i < count; ++i)
        place[order[i]] = static_cast<std::uint32_t>(i);
    for (std::size_t i = 0; i < count; ++i)
        before[i] = children[i].release();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kRelinkAhead < count) __builtin_prefetch(&children[place[i + kRelinkAhead]], 1);
        TVTNode* child = before[i];
        const std::uint32_t to = place[i];
        SetIndex(child, to);
        if (pending != nullptr && !child->Children.empty())
            withChildren[to / 64] |= std::uint64_t{1} << (to % 64);
        children[to].reset(child);
    }
    for (std::size_t word = 0; word < withChildren.size(); ++word)
        for (std::uint64_t bits = withChildren[word]; bits != 0; bits &= bits - 1)
            pending->push_back(children[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))].get());
    OrderChanged(parent);
}

bool TVTNodeTree::PlaceChildren(TVTNode* parent, std::span<TVTNode* const> nodes,
                                std::span<const std::uint32_t> places) {
    auto& children = parent->Children;
    const std::size_t count = children.size();
    if (nodes.size() != count || places.size() != count) return false;
    std::vector<std::uint64_t> withChildren;
    if (parent == visit_.parent) {
        withChildren.assign((count + 63) / 64, 0);
        // Room first: nothing may throw once the children move.
        visit_.pending->reserve(visit_.pendingBefore + count);
    }
    // Each node is read and numbered in one visit, checked on the way: each a child and each
    // child and place once. The children leave their places only once all of them checked out.
    vtsort::TSortBuffer<TVTNode*> after(count);
    std::vector<std::uint64_t> seen((count + 63) / 64, 0);
    std::vector<std::uint64_t> placed((count + 63) / 64, 0);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + 2 * kRelinkAhead < count) PrefetchPlaced(nodes[k + 2 * kRelinkAhead]);
        if (k + kRelinkAhead < count) {
            const TVTNode* ahead = nodes[k + kRelinkAhead];
            const auto aheadAt = static_cast<std::size_t>(ahead->Index());
            if (aheadAt < count) __builtin_prefetch(&children[aheadAt]);
            __builtin_prefetch(&after[places[k + kRelinkAhead] < count ? places[k + kRelinkAhead] : 0], 1);
        }
        TVTNode* node = nodes[k];
        if (node->Parent != parent) {
            Renumber(parent, 0);
            return false;
        }
        const auto at = static_cast<std::size_t>(node->Index());
        const std::size_t to = places[k];
        const std::uint64_t atBit = std::uint64_t{1} << (at % 64);
        const std::uint64_t toBit = std::uint64_t{1} << (to % 64);
        if (at >= count || to >= count || children[at].get() != node || (seen[at / 64] & atBit) != 0 ||
            (placed[to / 64] & toBit) != 0) {
            // The children stay where they are, numbered as they stand.
            Renumber(parent, 0);
            return false;
        }
        seen[at / 64] |= atBit;
        placed[to / 64] |= toBit;
        SetIndex(node, to);
        if (!withChildren.empty() && !node->Children.empty())
            withChildren[to / 64] |= std::uint64_t{1} << (to % 64);
        after[to] = node;
    }
    Bracket bracket(*this);
    Changed();
    for (std::size_t i = 0; i < count; ++i) {
        static_cast<void>(children[i].release());
        children[i].reset(after[i]);
    }
    if (!withChildren.empty()) {
        std::vector<TVTNode*>* pending = visit_.pending;
        pending->resize(visit_.pendingBefore);
        visit_.listed = true;
        for (std::size_t word = 0; word < withChildren.size(); ++word)
            for (std::uint64_t bits = withChildren[word]; bits != 0; bits &= bits - 1)
                pending->push_back(
                    children[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))].get());
    }
    OrderChanged(parent);
    return true;
}

bool TVTNodeTree::PlaceSlots(TVTNode* parent, std::span<const std::uint32_t> order) {
    TVTNode::TSlots* slots = parent->Slots();
    if (slots == nullptr || order.size() != parent->Children.size()) return false;
    const std::size_t total = slots->entries.size();
    // Each slot once and each a child's: with as many as there are children, every child once.
    // Without a gap every slot holds a child, and the slots need not be read here.
    std::vector<std::uint64_t> seen((total + 63) / 64, 0);
    const bool gaps = slots->dead != 0;
    for (const std::uint32_t slot : order) {
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        if (slot >= total || (seen[slot / 64] & bit) != 0 || (gaps && slots->entries[slot].node == nullptr))
            return false;
        seen[slot / 64] |= bit;
    }
    MoveToSlots(parent, *slots, order);
    return true;
}

bool TVTNodeTree::PlaceKnownSlots(TVTNode* parent, std::span<const std::uint32_t> order) {
    TVTNode::TSlots* slots = parent->Slots();
    if (slots == nullptr || order.size() != parent->Children.size()) return false;
    MoveToSlots(parent, *slots, order);
    return true;
}

void TVTNodeTree::MoveToSlots(TVTNode* parent, TVTNode::TSlots& slots, std::span<const std::uint32_t> order) {
    auto& children = parent->Children;
    const std::size_t count = children.size();
    // The places of those that may have children of their own, for SortEach, found before
    // anything moves: nothing may throw once it does.
    std::vector<std::uint32_t> parents;
    if (parent == visit_.parent) {
        for (std::size_t word = 0; word < slots.withChildren.size(); ++word)
            for (std::uint64_t bits = slots.withChildren[word]; bits != 0; bits &= bits - 1) {
                const std::size_t slot = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                if (slots.entries[slot].node != nullptr && !slots.entries[slot].node->Children.empty())
                    parents.push_back(static_cast<std::uint32_t>(slot));
            }
        visit_.pending->reserve(visit_.pendingBefore + parents.size());
    }
    Bracket bracket(*this);
    Changed();
    TVTNode::TSlot* bySlot = slots.entries.data();
    // A million slots are placed in two thirds of the time when asked for far ahead, and in about a
    // tenth less again when asked for twice as far as other far reads: the rows' new order puts
    // each slot on a line of its own, and more of those lines are then on their way at once.
    const std::size_t ahead = count >= vtsort::kFarFrom ? kFarSlotsAhead : kRelinkAhead;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            // A slot of twelve bytes crosses a cache line one time in eight: both lines are asked for.
            const TVTNode::TSlot* far = &bySlot[order[i + ahead]];
            __builtin_prefetch(far, 1);
            __builtin_prefetch(reinterpret_cast<const char*>(far) + sizeof(TVTNode::TSlot) - 1, 1);
        }
        TVTNode::TSlot& slot = bySlot[order[i]];
        static_cast<void>(children[i].release());
        children[i].reset(slot.node);
        slot.place = static_cast<std::uint32_t>(i);
    }
    slots.version = NextShapeVersion();
    if (parent == visit_.parent) {
        for (std::uint32_t& slot : parents)
            slot = bySlot[slot].place;
        std::sort(parents.begin(), parents.end());
        std::vector<TVTNode*>* pending = visit_.pending;
        pending->resize(visit_.pendingBefore);
        visit_.listed = true;
        for (const std::uint32_t at : parents)
            pending->push_back(children[at].get());
    }
}

void TVTNodeTree::Sort(const TVTCompare& compare, int column, bool ascending) {
    SortEach([&](TVTNode* parent) { return SortChildren(parent, compare, column, ascending); });
}

void TVTNodeTree::SortEach(const std::function<bool(TVTNode* parent)>& sortChildren) {
    Bracket bracket(*this);
    vtsort::TKeepSortBuffers keep(sortBuffers_, kKeptSortBytesPerNode * nodeCount_);
    std::vector<TVTNode*> pending{&root_};
    while (!pending.empty()) {
        TVTNode* parent = pending.back();
        pending.pop_back();
        const TVisit outer = visit_;
        visit_ = {parent, &pending, pending.size(), false};
        try {
            sortChildren(parent);
        } catch (...) {
            visit_ = outer;
            throw;
        }
        const bool listed = visit_.listed;
        visit_ = outer;
        if (listed) continue;
        const auto& children = parent->Children;
        if (const TVTNode::TSlots* slots = parent->Slots()) {
            // A list kept by slot marks the children that may have children: a sort that moved
            // nothing then reads none of the others, which lie all over memory after a sort.
            std::vector<std::uint32_t> places;
            for (std::size_t word = 0; word < slots->withChildren.size(); ++word)
                for (std::uint64_t bits = slots->withChildren[word]; bits != 0; bits &= bits - 1) {
                    const std::size_t slot = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                    const TVTNode* child = slots->entries[slot].node;
                    if (child != nullptr && !child->Children.empty())
                        places.push_back(slots->entries[slot].place);
                }
            std::sort(places.begin(), places.end());
            for (const std::uint32_t at : places)
                pending.push_back(children[at].get());
            continue;
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i + kPrefetchAhead < children.size())
                __builtin_prefetch(&children[i + kPrefetchAhead]->Children);
            if (!children[i]->Children.empty()) pending.push_back(children[i].get());
        }
    }
    Changed();
}
