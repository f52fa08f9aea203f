#pragma once

// The row record of every owner-drawn list: one per node of a virtual tree. A new node's row is
// value-initialised (every field zero, false or empty), as the lists expect of a fresh node.

#include "BlockPool.h"
#include "CellText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class ImageList;
struct TVTNode;

namespace VTUtils {

// Column tags below this reach their cell through the map.
inline constexpr int kColumnMapSize = 40;

// Value kinds of a cell.
enum CellKind : std::int8_t { kCellText = 1, kCellAmount = 2, kCellNumber = 3, kCellProgress = 4 };

// The icons of a cell and its two secondary texts, in twelve bytes: up to two icons lie in place,
// and the few cells with more icons or with secondary texts hold all of them in one heap block.
// A list holds a cell per column and row, and each byte less a cell counts over a million rows.
class TCellMarks {
public:
    TCellMarks() noexcept = default;
    TCellMarks(const TCellMarks& other) {
        if (other.blocked_) {
            CopyBlock(other);
        } else {
            std::memcpy(inline_, other.inline_, sizeof(inline_));
            size_ = other.size_;
        }
    }
    TCellMarks(TCellMarks&& other) noexcept { TakeFrom(other); }
    ~TCellMarks() { delete Block(); }
    TCellMarks& operator=(const TCellMarks& other) {
        if (this != &other) {
            TCellMarks copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    TCellMarks& operator=(TCellMarks&& other) noexcept {
        if (this != &other) {
            delete Block();
            TakeFrom(other);
        }
        return *this;
    }

    const std::uint32_t* begin() const noexcept { return blocked_ ? Block()->icons.begin() : inline_; }
    const std::uint32_t* end() const noexcept { return begin() + size(); }
    std::size_t size() const noexcept { return blocked_ ? Block()->icons.size() : size_; }
    bool empty() const noexcept { return size() == 0; }
    std::uint32_t operator[](std::size_t index) const noexcept { return begin()[index]; }
    // Keeps the block, and the texts in it.
    void clear() noexcept {
        if (blocked_)
            Block()->icons.clear();
        else
            size_ = 0;
    }
    // Throws std::length_error beyond TIconList::kMost icons, the icons left as they were.
    void push_back(std::uint32_t icon) {
        if (!blocked_ && size_ < kInline)
            inline_[size_++] = icon;
        else
            PushIntoBlock(icon);
    }
    // The same.
    void assign(const std::uint32_t* first, const std::uint32_t* last) {
        const auto count = static_cast<std::size_t>(last - first);
        if (blocked_ || count > kInline) return AssignInBlock(first, last);
        std::copy(first, last, inline_);
        size_ = static_cast<std::uint16_t>(count);
    }

    const std::u16string& Upper() const noexcept { return blocked_ ? Block()->upper : None(); }
    const std::u16string& Lower() const noexcept { return blocked_ ? Block()->lower : None(); }
    void SetTexts(std::u16string upper, std::u16string lower) {
        if (!blocked_ && upper.empty() && lower.empty()) return;
        TBlock& block = MakeBlock();
        block.upper = std::move(upper);
        block.lower = std::move(lower);
    }
    // Keeps the block for the next texts.
    void ClearTexts() noexcept {
        if (blocked_) {
            Block()->upper.clear();
            Block()->lower.clear();
        }
    }

private:
    static constexpr std::uint16_t kInline = 2;
    struct TBlock {
        TIconList icons;
        std::u16string upper;
        std::u16string lower;
    };
    static const std::u16string& None() noexcept {
        static const std::u16string none;
        return none;
    }
    // The block's address lies in the bytes of the icons in place, which are only four-byte aligned.
    TBlock* Block() const noexcept {
        if (!blocked_) return nullptr;
        TBlock* block;
        std::memcpy(&block, inline_, sizeof(block));
        return block;
    }
    void SetBlock(TBlock* block) noexcept {
        std::memcpy(inline_, &block, sizeof(block));
        size_ = 0;
        blocked_ = 1;
    }
    // The block, made with the icons in place moved into it when there is none yet. The paths
    // through the block stay out of line: a cell of most lists never takes them, and the making of
    // a million rows runs through the ones in place.
    [[gnu::noinline]] TBlock& MakeBlock() {
        if (!blocked_) {
            auto block = std::make_unique<TBlock>();
            block->icons = std::vector<std::uint32_t>(inline_, inline_ + size_);
            SetBlock(block.release());
        }
        return *Block();
    }
    [[gnu::noinline]] void PushIntoBlock(std::uint32_t icon) { MakeBlock().icons.push_back(icon); }
    [[gnu::noinline]] void AssignInBlock(const std::uint32_t* first, const std::uint32_t* last) {
        if (static_cast<std::size_t>(last - first) > TIconList::kMost)
            throw std::length_error("too many icons in a cell");
        MakeBlock().icons = std::vector<std::uint32_t>(first, last);
    }
    [[gnu::noinline]] void CopyBlock(const TCellMarks& other) { SetBlock(new TBlock(*other.Block())); }
    void TakeFrom(TCellMarks& other) noexcept {
        std::memcpy(inline_, other.inline_, sizeof(inline_));
        size_ = other.size_;
        blocked_ = other.blocked_;
        other.size_ = 0;
        other.blocked_ = 0;
    }

    static_assert(sizeof(TBlock*) <= kInline * sizeof(std::uint32_t));
    std::uint32_t inline_[kInline] = {};
    std::uint16_t size_ = 0; // icons in place
    std::uint16_t blocked_ = 0;
};

static_assert(sizeof(TCellMarks) == 12 && alignof(TCellMarks) == 4);

// The slot of an image list in the process's table of lists that cells show, given on first
// use; 0 for none. A list gives its slot back when it goes, and cells that still name it show
// no icons from then on (or those of a later list in its slot), never a list that is gone.
// Throws std::length_error when every slot is taken by a living list.
std::uint16_t ImageListSlot(const ImageList* images);
// Called by a list that goes.
void ForgetImageList(const ImageList* images) noexcept;

namespace detail {
inline constexpr std::size_t kImageListSlots = 0x10000;
// Never destroyed: cells copied out of a list may outlive static destructors.
extern std::atomic<const ImageList*>* const imageLists;
} // namespace detail

// A cell's image list, held as its slot in the table: two bytes where a pointer takes eight, so
// that a cell packs small. Reads and compares as the pointer.
class TImageListRef {
public:
    TImageListRef() noexcept = default;
    TImageListRef(const ImageList* images) : slot_(images != nullptr ? ImageListSlot(images) : 0) {}
    TImageListRef& operator=(const ImageList* images) {
        slot_ = images != nullptr ? ImageListSlot(images) : 0;
        return *this;
    }
    const ImageList* get() const noexcept {
        return slot_ == 0 ? nullptr : detail::imageLists[slot_].load(std::memory_order_acquire);
    }
    operator const ImageList*() const noexcept { return get(); }
    const ImageList* operator->() const noexcept { return get(); }

private:
    std::uint16_t slot_ = 0;
};

// ---- Writes a sort reads ----
// A list may keep what a sort read of its rows (the keys of a column) for the next sort. Every
// field such a sort reads is reachable for writing only through the members below, and each
// write notes that rows changed, so that no kept key outlives what it was read from. One flag for
// the process: a write costs one store, and a list asks whether anything was written once a sort.
namespace detail {
inline std::atomic<bool> rowsWritten{true};
} // namespace detail

inline void NoteRowWrite() noexcept {
    detail::rowsWritten.store(true, std::memory_order_relaxed);
}

// Makes a watched value without noting the write: for a record that notes its making once
// instead of once a field (a cell made in a rebuild of a million rows).
struct TUnnoted {};

// A number that stays the same between two calls only when no row was written in between (as far
// as this thread can see: rows are written and sorted on one thread).
[[nodiscard]] std::uint64_t RowWriteEpoch();

// A value of a row or cell that a sort reads: reads as the value, every write noted.
template <class T> class TWatched {
public:
    TWatched() noexcept { NoteRowWrite(); }
    // Not explicit: a choice (?:) between a watched value and a plain one then fails to compile
    // instead of quietly taking the plain one's type (an int for 0): it reads the value by get().
    TWatched(T value) noexcept : value_(value) { NoteRowWrite(); }
    TWatched(T value, TUnnoted) noexcept : value_(value) {}
    TWatched(const TWatched& other) noexcept : value_(other.value_) { NoteRowWrite(); }
    TWatched& operator=(const TWatched& other) noexcept {
        value_ = other.value_;
        NoteRowWrite();
        return *this;
    }
    TWatched& operator=(T value) noexcept {
        value_ = value;
        NoteRowWrite();
        return *this;
    }
    operator T() const noexcept { return value_; }
    T get() const noexcept { return value_; }

private:
    T value_{};
};

// A cell's text that a sort reads: reads as the text, every write noted.
class TWatchedText {
public:
    TWatchedText() noexcept { NoteRowWrite(); }
    explicit TWatchedText(TUnnoted) noexcept {}
    TWatchedText(const TWatchedText& other) noexcept : text_(other.text_) { NoteRowWrite(); }
    TWatchedText(TWatchedText&& other) noexcept : text_(std::move(other.text_)) { NoteRowWrite(); }
    TWatchedText& operator=(const TWatchedText& other) noexcept {
        text_ = other.text_;
        NoteRowWrite();
        return *this;
    }
    TWatchedText& operator=(TWatchedText&& other) noexcept {
        text_ = std::move(other.text_);
        NoteRowWrite();
        return *this;
    }
    // Anything a TCellText takes.
    template <class Text>
    requires(!std::is_same_v<std::remove_cvref_t<Text>, TWatchedText>) TWatchedText& operator=(Text&& text) {
        text_ = std::forward<Text>(text);
        NoteRowWrite();
        return *this;
    }
    void clear() noexcept {
        text_.clear();
        NoteRowWrite();
    }

    const TCellText& get() const noexcept { return text_; }
    operator const TCellText&() const noexcept { return text_; }
    void PrefetchBlock() const noexcept { text_.PrefetchBlock(); }
    // For a row that goes: see TCellText::TakeBlock.
    [[nodiscard]] void* TakeBlock() noexcept {
        NoteRowWrite();
        return text_.TakeBlock();
    }
    operator std::u16string_view() const noexcept { return text_.view(); }
    std::u16string_view view() const noexcept { return text_.view(); }
    std::u16string str() const { return text_.str(); }
    const char16_t* data() const noexcept { return text_.data(); }
    std::size_t size() const noexcept { return text_.size(); }
    bool empty() const noexcept { return text_.empty(); }

    friend bool operator==(const TWatchedText& left, const TWatchedText& right) noexcept {
        return left.text_ == right.text_;
    }
    friend bool operator==(const TWatchedText& left, const TCellText& right) noexcept {
        return left.text_ == right;
    }
    friend bool operator==(const TWatchedText& left, std::u16string_view right) noexcept {
        return left.text_ == right;
    }
    friend bool operator==(const TWatchedText& left, const std::u16string& right) noexcept {
        return left.text_ == right;
    }
    friend bool operator==(const TWatchedText& left, const char16_t* right) noexcept {
        return left.text_ == right;
    }

private:
    TCellText text_;
};

// A cell's icons that a sort reads, every write noted; its secondary texts lie beside them (see
// TCellMarks), which a sort does not read.
class TWatchedIcons {
public:
    TWatchedIcons() noexcept { NoteRowWrite(); }
    explicit TWatchedIcons(TUnnoted) noexcept {}
    TWatchedIcons(const TWatchedIcons& other) : marks_(other.marks_) { NoteRowWrite(); }
    TWatchedIcons(TWatchedIcons&& other) noexcept : marks_(std::move(other.marks_)) { NoteRowWrite(); }
    TWatchedIcons& operator=(const TWatchedIcons& other) {
        marks_ = other.marks_;
        NoteRowWrite();
        return *this;
    }
    TWatchedIcons& operator=(TWatchedIcons&& other) noexcept {
        marks_ = std::move(other.marks_);
        NoteRowWrite();
        return *this;
    }
    // Each assignment of icons keeps the secondary texts.
    TWatchedIcons& operator=(const TIconList& icons) {
        marks_.assign(icons.begin(), icons.end());
        NoteRowWrite();
        return *this;
    }
    TWatchedIcons& operator=(const std::vector<std::uint32_t>& icons) {
        marks_.assign(icons.data(), icons.data() + icons.size());
        NoteRowWrite();
        return *this;
    }
    TWatchedIcons& operator=(std::initializer_list<std::uint32_t> icons) {
        marks_.assign(icons.begin(), icons.end());
        NoteRowWrite();
        return *this;
    }
    void clear() noexcept {
        marks_.clear();
        NoteRowWrite();
    }
    // Throws std::length_error beyond TIconList::kMost icons.
    void push_back(std::uint32_t icon) {
        // Noted first: a list that throws is left as it was, but a note too many costs only a
        // sort's keys.
        NoteRowWrite();
        marks_.push_back(icon);
    }

    const std::uint32_t* begin() const noexcept { return marks_.begin(); }
    const std::uint32_t* end() const noexcept { return marks_.end(); }
    std::size_t size() const noexcept { return marks_.size(); }
    bool empty() const noexcept { return marks_.empty(); }
    std::uint32_t operator[](std::size_t index) const noexcept { return marks_[index]; }
    std::uint32_t front() const noexcept { return marks_[0]; }
    std::uint32_t back() const noexcept { return marks_[marks_.size() - 1]; }

    friend bool operator==(const TWatchedIcons& left, const TWatchedIcons& right) noexcept {
        return std::equal(left.begin(), left.end(), right.begin(), right.end());
    }
    friend bool operator==(const TWatchedIcons& left, const TIconList& right) noexcept {
        return std::equal(left.begin(), left.end(), right.begin(), right.end());
    }
    friend bool operator==(const TWatchedIcons& left, const std::vector<std::uint32_t>& right) noexcept {
        return std::equal(left.begin(), left.end(), right.begin(), right.end());
    }

private:
    friend struct VTColumn;
    TCellMarks marks_;
};

// The secondary texts of a cell, as read.
struct TSubTextsView {
    const std::u16string& upper;
    const std::u16string& lower;
    const std::u16string& Upper() const noexcept { return upper; }
    const std::u16string& Lower() const noexcept { return lower; }
};

// The small fields first, so that a cell packs without holes into 56 bytes: a list holds one per
// column and row, and each line less written per row counts over a million rows. The secondary
// texts, which few cells have, lie with the icons.
// The fields a sort reads are watched (see NoteRowWrite); the others are plain.
struct VTColumn {
    VTColumn() = default;
    // A fresh cell of a column, its making noted once.
    VTColumn(bool valid, std::int16_t tag, bool rightAligned) noexcept
        : Valid(valid), RightAligned(rightAligned), Kind(kCellText, TUnnoted{}), Tag(tag),
          Number(0, TUnnoted{}), Value(0.0, TUnnoted{}), Text(TUnnoted{}), Icons(TUnnoted{}) {
        NoteRowWrite();
    }

    bool Valid : 1 = false;
    bool RightAligned : 1 = false;
    bool Negative : 1 = false;
    bool HasSubTexts : 1 = false;
    TWatched<std::int8_t> Kind{kCellText};
    std::int16_t Tag = 0;
    TWatched<std::int32_t> Number{0};
    TWatched<double> Value{0.0};
    TWatchedText Text;
    TImageListRef Images; // not owned
    TWatchedIcons Icons;

    TSubTextsView SubTexts() const noexcept { return {Icons.marks_.Upper(), Icons.marks_.Lower()}; }
    void SetSubTexts(std::u16string upper, std::u16string lower) {
        Icons.marks_.SetTexts(std::move(upper), std::move(lower));
    }
    // Keeps their block for the next texts.
    void ClearSubTexts() noexcept { Icons.marks_.ClearTexts(); }
};

static_assert(sizeof(VTColumn) == 56);

// A row's cells: each cell watches its own fields; what changes which cells a row has is noted
// here.
class TCells {
public:
    using TVector = std::vector<VTColumn, blockpool::TAllocator<VTColumn>>;
    using value_type = VTColumn;
    using allocator_type = TVector::allocator_type;
    using size_type = TVector::size_type;
    using iterator = TVector::iterator;
    using const_iterator = TVector::const_iterator;

    TCells() noexcept { NoteRowWrite(); }
    explicit TCells(const allocator_type& allocator) noexcept : cells_(allocator) { NoteRowWrite(); }
    TCells(const TCells& other) : cells_(other.cells_) { NoteRowWrite(); }
    TCells(TCells&& other) noexcept : cells_(std::move(other.cells_)) { NoteRowWrite(); }
    TCells& operator=(const TCells& other) {
        cells_ = other.cells_;
        NoteRowWrite();
        return *this;
    }
    TCells& operator=(TCells&& other) noexcept {
        cells_ = std::move(other.cells_);
        NoteRowWrite();
        return *this;
    }

    void resize(size_type count) {
        NoteRowWrite();
        cells_.resize(count);
    }
    void clear() noexcept {
        cells_.clear();
        NoteRowWrite();
    }
    void reserve(size_type count) { cells_.reserve(count); }
    template <class... Args> VTColumn& emplace_back(Args&&... args) {
        NoteRowWrite();
        return cells_.emplace_back(std::forward<Args>(args)...);
    }
    void push_back(const VTColumn& cell) {
        NoteRowWrite();
        cells_.push_back(cell);
    }

    // A cell reached from here writes its watched fields through them.
    VTColumn& operator[](size_type at) noexcept { return cells_[at]; }
    const VTColumn& operator[](size_type at) const noexcept { return cells_[at]; }
    VTColumn& front() noexcept { return cells_.front(); }
    const VTColumn& front() const noexcept { return cells_.front(); }
    VTColumn& back() noexcept { return cells_.back(); }
    const VTColumn& back() const noexcept { return cells_.back(); }
    VTColumn* data() noexcept { return cells_.data(); }
    const VTColumn* data() const noexcept { return cells_.data(); }
    iterator begin() noexcept { return cells_.begin(); }
    iterator end() noexcept { return cells_.end(); }
    const_iterator begin() const noexcept { return cells_.begin(); }
    const_iterator end() const noexcept { return cells_.end(); }
    size_type size() const noexcept { return cells_.size(); }
    bool empty() const noexcept { return cells_.empty(); }
    size_type capacity() const noexcept { return cells_.capacity(); }
    allocator_type get_allocator() const noexcept { return cells_.get_allocator(); }

private:
    TVector cells_;
};

// Per tag, the index of its cell plus one; 0 for a tag without a cell.
using TColumnMap = std::array<std::uint8_t, kColumnMapSize>;
// The one copy of this map that every row showing it points at, kept as long as the process:
// the rows of a list share their columns, and a map in each row would cost more than the pointer.
const TColumnMap* SharedColumnMap(const TColumnMap& map);

// Key, Kind, GroupType, Order and Cells are watched (see NoteRowWrite): a sort reads them.
struct VTRow {
    // The fields in order of size, so that the row packs without holes: a list holds one per row.
    TWatched<std::uint64_t> Key{0};
    TVTNode* Node = nullptr;
    std::uint64_t OwnerId = 0;
    // What the row's cells were last filled from, for lists that refill only rows that changed;
    // 0 for nothing.
    std::uint64_t FillStamp = 0;
    double Amount = 0;
    double Base = 0;
    double Remainder = 0;
    double Quantity = 0;
    double Debit = 0;
    double Credit = 0;
    // The marks before the text, which fills two-byte places up to the next four-byte field.
    bool Present = false;
    bool OwnerFlag = false;
    bool Excluded = false;
    bool Dimmed = false;
    bool RedOverflow = false;
    bool Stripe = false;
    TCellText MatchText;
    TWatched<std::int32_t> Kind{0};
    TWatched<std::int32_t> GroupType{0};
    TWatched<std::int32_t> Order{0};
    std::int32_t Count = 0;
    std::uint32_t TaskCount = 0;
    std::uint32_t DoneCount = 0;
    TCells Cells;
    // Which cell shows which tag (see SharedColumnMap); null in a row without cells.
    const TColumnMap* ColumnMap = nullptr;

    // The cell of a visible column, or null for a tag without one.
    VTColumn* CellOf(int tag) {
        if (tag < 0 || tag >= kColumnMapSize || ColumnMap == nullptr) return nullptr;
        const std::size_t slot = (*ColumnMap)[static_cast<std::size_t>(tag)];
        return slot != 0 && slot <= Cells.size() ? &Cells[slot - 1] : nullptr;
    }
    const VTColumn* CellOf(int tag) const { return const_cast<VTRow*>(this)->CellOf(tag); }

    bool HasCell(int tag) const { return CellOf(tag) != nullptr; }
    void SetCellText(int tag, std::u16string_view text) {
        if (VTColumn* cell = CellOf(tag)) cell->Text = text;
    }
    // Shares the text's block with the cell.
    void SetCellText(int tag, const TCellText& text) {
        if (VTColumn* cell = CellOf(tag)) cell->Text = text;
    }
    void SetCellAmount(int tag, double amount) {
        if (VTColumn* cell = CellOf(tag)) {
            cell->Value = amount;
            // NaN and negative zero are not below zero.
            cell->Negative = amount < 0;
            cell->Kind = kCellAmount;
        }
    }
    void SetCellDate(int tag, std::int32_t number) {
        if (VTColumn* cell = CellOf(tag)) {
            cell->Number = number;
            cell->Kind = kCellNumber;
        }
    }
    void SetCellProgress(int tag, double ratio, bool redOverflow) {
        if (VTColumn* cell = CellOf(tag)) {
            cell->Kind = kCellProgress;
            cell->Value = ratio;
            cell->Negative = redOverflow;
        }
    }
    void SetCellValues(int tag, const ImageList* images, const TIconList& indices) {
        if (VTColumn* cell = CellOf(tag)) {
            cell->Images = images;
            cell->Icons = indices;
        }
    }
    void SetCellIcon(int tag, const ImageList* images, std::uint32_t index) {
        if (VTColumn* cell = CellOf(tag)) {
            cell->Images = images;
            cell->Icons = {index};
        }
    }
    void SetCellSubTexts(int tag, std::u16string upper, std::u16string lower) {
        if (VTColumn* cell = CellOf(tag)) {
            cell->HasSubTexts = true;
            cell->SetSubTexts(std::move(upper), std::move(lower));
        }
    }
};

// Watching its fields adds nothing to a row: a list holds one per row.
static_assert(sizeof(VTRow) == 176);

} // namespace VTUtils
