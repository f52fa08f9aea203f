#pragma once

// The nodes of a virtual tree and its header columns, without any widget: the lists build, sort
// and walk their rows here, and the tree view only shows what this holds. Children find a key in
// one step through an index kept per parent, so a parent with many thousand rows stays cheap to
// refresh.

#include "BlockPool.h"
#include "MergeRuns.h"
#include "SortBuffers.h"
#include "VTRow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

enum class TVTCheckState : std::uint8_t { None, Unchecked, Checked };

// A node's children change only through its tree: a long list may keep its children's places
// beside them (see TVTNodeTree::SlotChildren), which a list of children reordered by hand leaves wrong.
struct TVTNode {
    TVTNode* Parent = nullptr;
    std::vector<std::unique_ptr<TVTNode>> Children;

private:
    // The place among the parent's children, or the child's slot when the parent keeps their
    // places.
    int index_ = 0;

public:
    bool Expanded = false;
    bool Selected = false;
    TVTCheckState Check = TVTCheckState::None;

private:
    // Whether a child may have children of its own: set when one gets some, cleared only when the
    // node leaves the tree. A list whose children never got any is then slotted without a read of
    // each child. It lies in the byte before the row, which the row's alignment leaves free.
    bool childrenMayHaveChildren_ = false;

public:
    VTUtils::VTRow Row; // unused on the root

    // The place among the parent's children.
    int Index() const;
    int ChildCount() const { return static_cast<int>(Children.size()); }
    TVTNode* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
    TVTNode* NextSibling() const;
    // The depth below the root: 0 for a top-level node.
    int Level() const;

    // A tree takes its nodes from its own arena; a node made anywhere else comes from the shared one.
    static void* operator new(std::size_t bytes) { return blockpool::TArena::AllocateShared(bytes); }
    static void* operator new(std::size_t bytes, blockpool::TArena& arena) { return arena.Allocate(bytes); }
    static void operator delete(void* node, std::size_t bytes) noexcept {
        blockpool::TArena::FreeOwned(node, bytes);
    }
    static void operator delete(void* node, blockpool::TArena& arena) noexcept {
        arena.Free(node, sizeof(TVTNode));
    }

private:
    friend class TVTNodeTree;
    // The children by key: open addressing with linear probing in one block, so that finding or
    // adding a row allocates nothing per row. A slot with a null node is free.
    struct TKeySlot {
        std::uint64_t Key = 0;
        TVTNode* Node = nullptr;
    };
    // The places of a long list's children by slot: a sort then writes these and no child.
    // A slot's child, null once it went, and the child's index, side by side: a sort reads the one
    // and writes the other of each slot, at random, in one cache line. Twelve bytes, not sixteen.
    struct __attribute__((packed, aligned(4))) TSlot {
        TVTNode* node;
        std::uint32_t place;
    };
    static_assert(sizeof(TSlot) == 12);
    struct TSlots {
        // By slot: the child and its index; whether it may have children (bits).
        vtsort::TKeptArray<TSlot> entries;
        std::vector<std::uint64_t> withChildren;
        std::size_t dead = 0;
        std::uint64_t version = 0;
    };
    struct TKeyIndex {
        std::vector<TKeySlot> table;
        std::size_t count = 0;
        bool valid = false;
        std::unique_ptr<TSlots> bySlot;
    };
    // Only parents of many children have one: most nodes are leaves.
    std::unique_ptr<TKeyIndex> keys_;
    bool KeysValid() const { return keys_ != nullptr && keys_->valid; }
    void InvalidateKeys() {
        if (keys_ != nullptr) keys_->valid = false;
    }
    TSlots* Slots() const { return keys_ != nullptr ? keys_->bySlot.get() : nullptr; }
};

inline int TVTNode::Index() const {
    const TSlots* bySlot = Parent != nullptr ? Parent->Slots() : nullptr;
    return bySlot != nullptr ? static_cast<int>(bySlot->entries[static_cast<std::size_t>(index_)].place)
                             : index_;
}

// Whether the children mostly step forward through memory in their order, as those of a list
// built in order do, and not after a sort moved them: a long list is then best read in its order.
bool ChildrenMostlyInMemoryOrder(const TVTNode& parent);

struct TVTHeaderColumn {
    int Tag = 0;
    int Width = 100;
    int MinWidth = 24;
    bool OwnerDraw = true;
    bool RightAligned = false;
    bool Visible = true;
    int Position = 0;
};

// Compares two sibling nodes: below zero, zero or above zero.
using TVTCompare = std::function<int(const TVTNode& left, const TVTNode& right, int column)>;

class TVTNodeTree {
public:
    TVTNodeTree();
    ~TVTNodeTree();
    TVTNodeTree(const TVTNodeTree&) = delete;
    TVTNodeTree& operator=(const TVTNodeTree&) = delete;

    TVTNode* Root() { return &root_; }
    // Where the nodes and their cells live.
    blockpool::TArena& Arena() { return arena_; }
    const TVTNode* Root() const { return &root_; }

    // A new zero-filled last child whose row has the key.
    TVTNode* AddChild(TVTNode* parent, std::uint64_t key = 0);
    // The first child whose row has the key, or null.
    TVTNode* FindChildByKey(TVTNode* parent, std::uint64_t key);
    // Deletes the node with its subtree and renumbers its siblings. The root stays.
    void DeleteNode(TVTNode* node);
    // Deletes, in one pass over each parent, every node the predicate picks, with its subtree.
    void DeleteWhere(const std::function<bool(const TVTNode&)>& doomed);
    void Clear();
    // Moves the node to be the last child of the new parent (not into its own subtree).
    bool MoveNode(TVTNode* node, TVTNode* newParent);

    std::size_t NodeCount() const { return nodeCount_; }
    // ---- Children kept by slot ----
    // Numbers the parent's children by slots that stay while their order changes, each child's
    // slot its present index, and keeps their places beside them: a sort through PlaceSlots then
    // writes no child. Reads no child when they are so numbered already without a gap (no child
    // went since); false when the parent has no children.
    bool SlotChildren(TVTNode* parent);
    // The children by slot, null where a child went; empty when they are not numbered so.
    std::vector<TVTNode*> ChildSlots(const TVTNode* parent) const;
    // How many slots the parent's children are numbered by, those of children that went included.
    std::size_t SlotCount(const TVTNode* parent) const;
    // The slot of each child, in the children's order; empty when they are not numbered so.
    std::vector<std::uint32_t> SlotOrder(const TVTNode* parent) const;
    // Puts the children numbered by slots in this order of their slots: `order` must hold the slot
    // of each child once; false, changing nothing, if not.
    [[nodiscard]] bool PlaceSlots(TVTNode* parent, std::span<const std::uint32_t> order);
    // As PlaceSlots, for an order its caller made by moving the children's present slots, each
    // exactly once: nothing is checked. False, changing nothing, when the sizes disagree.
    [[nodiscard]] bool PlaceKnownSlots(TVTNode* parent, std::span<const std::uint32_t> order);
    // Changes, to a value no list had before, whenever the children of a parent numbered by slots
    // change their order or a child comes or goes; 0 for a parent whose children are not.
    std::uint64_t ChildOrderVersion(const TVTNode* parent) const;

    // What the tree keeps of its last sort's buffers for the next one.
    std::size_t KeptSortBytes() const { return sortBuffers_.Bytes(); }
    // Changes with every node added, deleted or moved, to a value no tree had before: a list that
    // remembers nodes between two rebuilds checks that the tree kept its shape in between.
    std::uint64_t ShapeVersion() const { return shapeVersion_; }

    // ---- Focus and selection ----
    TVTNode* Focused() const { return focused_; }
    void SetFocused(TVTNode* node) { focused_ = node; }
    void SetSelected(TVTNode* node, bool selected);
    void ClearSelection();
    std::size_t SelectedCount() const { return selected_.size(); }
    const std::unordered_set<TVTNode*>& SelectedNodes() const { return selected_; }

    // ---- Expansion ----
    void SetExpanded(TVTNode* node, bool expanded);
    void FullExpand(TVTNode* node);   // the node and all below it; null: the whole tree
    void FullCollapse(TVTNode* node); // likewise

    // ---- Header ----
    std::vector<TVTHeaderColumn>& Columns() { return columns_; }
    const std::vector<TVTHeaderColumn>& Columns() const { return columns_; }
    int SortColumn() const { return sortColumn_; }
    void SetSortColumn(int column) { sortColumn_ = column; }
    bool SortAscending() const { return sortAscending_; }
    void SetSortAscending(bool ascending) { sortAscending_ = ascending; }

    // Sorts the children of every node by a stable merge sort that calls compare(left, right)
    // with left from the earlier run: ascending takes the left node on a result of 0 or less,
    // descending on 0 or more.
    void Sort(const TVTCompare& compare, int column, bool ascending);
    // True when the order of the children changed.
    bool SortChildren(TVTNode* parent, const TVTCompare& compare, int column, bool ascending);
    // Sorts the children of every node as Sort does, each parent's through `sortChildren`.
    void SortEach(const std::function<bool(TVTNode* parent)>& sortChildren);
    // The sort of SortChildren over keys that a list computed once per child: `keys` holds one
    // per child in the children's order, each naming its child's index in `Index`; compare(left,
    // right) compares two keys as the list compares their rows. The keys end in the new order.
    template <class Key, class KeyCompare>
    bool SortChildrenByKeys(TVTNode* parent, std::vector<Key>& keys, KeyCompare&& compare, bool ascending) {
        const bool sorted = vtsort::MergeRuns(
            keys,
            [&](const Key& left, const Key& right) {
                const int result = compare(left, right);
                return ascending ? result <= 0 : result >= 0;
            },
            // The keys lie side by side: nothing to ask for early.
            [](const Key&) {}, 0, [] {});
        if (!sorted) return false;
        vtsort::TSortBuffer<std::uint32_t> order(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = keys[i].Index;
        Reorder(parent, order);
        return true;
    }

    // Puts the children in this order of their present indices, as a sort that found them out
    // of order does: `order` holds each index once.
    void ReorderChildren(TVTNode* parent, std::span<const std::uint32_t> order) { Reorder(parent, order); }
    // Puts each of `nodes` at its place in `places` among the parent's children, visiting them in
    // the order given: a list that knows the order its children lie in memory hands them over in
    // it, so that each is read once and in sequence. `nodes` must hold each child once and
    // `places` each index once, with every child's Index right; false, changing nothing, if not.
    [[nodiscard]] bool PlaceChildren(TVTNode* parent, std::span<TVTNode* const> nodes,
                                     std::span<const std::uint32_t> places);

    // What a list keeps of its sorts for the next one. The list checks before each use that what
    // it kept was made from the rows as they are; the tree frees it when emptied.
    struct TKeptSortState {
        virtual ~TKeptSortState() = default;
        virtual std::size_t Bytes() const = 0;
    };
    std::unique_ptr<TKeptSortState>& KeptSortState() { return keptSortState_; }
    std::size_t KeptSortStateBytes() const { return keptSortState_ != nullptr ? keptSortState_->Bytes() : 0; }

    // ---- Updates ----
    // Changes inside a bracket reach the view once, at its end; every structural change opens a
    // bracket of its own when none is open.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return updateDepth_ > 0; }
    // The view's hooks: before the outermost bracket opens, when it closes (whether the nodes
    // changed), when only expansion states changed outside a bracket, and when only rows changed.
    std::function<void()> OnBeginUpdate;
    std::function<void(bool structureChanged)> OnEndUpdate;
    std::function<void()> OnExpansionChanged;
    std::function<void()> OnRowsChanged;
    // Called before a node goes away, so the view can drop what it keeps of it.
    std::function<void(TVTNode*)> OnNodeFreed;
    void NotifyRowsChanged();

private:
    class Bracket;
    void Changed() { pendingChange_ = true; }
    void ExpansionChanged();
    void SetExpandedBelow(TVTNode* node, bool expanded);
    void Forget(TVTNode* node);
    static void Renumber(TVTNode* parent, int from);
    // Records the child's index, in the child or where its parent keeps the places.
    static void SetIndex(TVTNode* child, std::size_t index);
    // The children changed their order, or some came or went.
    static void OrderChanged(TVTNode* parent);
    // A child slot that may have children from now on.
    static void MayHaveChildren(TVTNode* node);
    // The node's children numbered by their index again, the slots gone.
    static void DropSlots(TVTNode* parent);
    // A new last child of a parent that keeps its children's places.
    static void AddSlot(TVTNode* parent, TVTNode* child);
    // A child leaving its parent, which keeps its children's places.
    static void FreeSlot(TVTNode* parent, TVTNode* child);
    // Gives up the slots once more of them belong to children that went than to children there.
    static void DropDeadSlots(TVTNode* parent);
    // Renumbers the children of a parent that a sort reordered; while SortEach visits that parent,
    // also lists those with children of their own for it in the same pass.
    void RenumberSorted(TVTNode* parent);
    // Puts the children in this order of their present indices.
    void Reorder(TVTNode* parent, std::span<const std::uint32_t> order);
    // Puts the children numbered by slots in this order of their slots, each known to be there once.
    void MoveToSlots(TVTNode* parent, TVTNode::TSlots& slots, std::span<const std::uint32_t> order);
    // Takes the node and its subtree out of the tree into the spare nodes.
    void Retire(std::unique_ptr<TVTNode> node);
    // Frees the nodes with their subtrees, reading each list of children in its order and the
    // nodes well ahead: a tree of a million rows goes in a fraction of the time that freeing node
    // after node through their destructors takes. The list is left holding nulls.
    static void FreeSubtrees(std::vector<std::unique_ptr<TVTNode>>& nodes) noexcept;
    std::unique_ptr<TVTNode> MakeNode();
    void TrimSpare();
    static void IndexChildren(TVTNode* parent, std::size_t capacity);
    // Adds the key unless it is there: the first of equal keys stays.
    static void IndexKey(TVTNode* parent, std::uint64_t key, TVTNode* node);

    // Declared before the root, so that it outlives every node.
    blockpool::TArena arena_;
    TVTNode root_;
    std::size_t nodeCount_ = 0;
    // Nodes deleted from the tree, kept for the next ones added: a rebuild that replaces rows
    // (another month, another filter) then neither frees nor allocates nodes, child lists or
    // cell blocks.
    std::vector<std::unique_ptr<TVTNode>> spare_;
    std::uint64_t shapeVersion_ = 0;
    TVTNode* focused_ = nullptr;
    std::unordered_set<TVTNode*> selected_;
    std::vector<TVTHeaderColumn> columns_;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    int updateDepth_ = 0;
    bool pendingChange_ = false;
    // What the last SortEach used of huge pages, for the next one.
    vtsort::TKeptSortBuffers sortBuffers_;
    std::unique_ptr<TKeptSortState> keptSortState_;
    // The parent SortEach is sorting, where the parents still to sort go, and whether a reorder
    // of its children listed those with children already, so that SortEach need not walk them
    // again: after a sort of a long list, each walk reaches every node in a new place in memory.
    struct TVisit {
        TVTNode* parent = nullptr;
        std::vector<TVTNode*>* pending = nullptr;
        std::size_t pendingBefore = 0;
        bool listed = false;
    };
    TVisit visit_;
};
