#pragma once

// The row record of every owner-drawn list: one per node of a virtual tree. A new node's row is
// value-initialised (every field zero, false or empty), as the lists expect of a fresh node.

#include "BlockPool.h"
#include "CellText.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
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

// The two secondary texts of a cell, in a heap block only once one is set: few cells have them,
// and a list holds a cell per column and row.
class TSubTexts {
public:
    TSubTexts() = default;
    TSubTexts(const TSubTexts& other) {
        if (other.texts_ != nullptr) texts_ = std::make_unique<TTexts>(*other.texts_);
    }
    TSubTexts(TSubTexts&&) noexcept = default;
    TSubTexts& operator=(const TSubTexts& other) {
        if (this != &other) {
            if (other.texts_ == nullptr)
                clear();
            else
                Set(other.texts_->upper, other.texts_->lower);
        }
        return *this;
    }
    TSubTexts& operator=(TSubTexts&&) noexcept = default;

    const std::u16string& Upper() const { return texts_ != nullptr ? texts_->upper : None(); }
    const std::u16string& Lower() const { return texts_ != nullptr ? texts_->lower : None(); }
    void Set(std::u16string upper, std::u16string lower) {
        if (texts_ == nullptr) {
            if (upper.empty() && lower.empty()) return;
            texts_ = std::make_unique<TTexts>();
        }
        texts_->upper = std::move(upper);
        texts_->lower = std::move(lower);
    }
    // Keeps the block for the next texts.
    void clear() {
        if (texts_ != nullptr) {
            texts_->upper.clear();
            texts_->lower.clear();
        }
    }

private:
    struct TTexts {
        std::u16string upper;
        std::u16string lower;
    };
    static const std::u16string& None() {
        static const std::u16string none;
        return none;
    }
    std::unique_ptr<TTexts> texts_;
};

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
// that a cell fills one cache line. Reads and compares as the pointer.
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

// A cell's icons that a sort reads: read as the list, every write noted.
class TWatchedIcons {
public:
    TWatchedIcons() noexcept { NoteRowWrite(); }
    explicit TWatchedIcons(TUnnoted) noexcept {}
    TWatchedIcons(const TWatchedIcons& other) : icons_(other.icons_) { NoteRowWrite(); }
    TWatchedIcons(TWatchedIcons&& other) noexcept : icons_(std::move(other.icons_)) { NoteRowWrite(); }
    TWatchedIcons& operator=(const TWatchedIcons& other) {
        icons_ = other.icons_;
        NoteRowWrite();
        return *this;
    }
    TWatchedIcons& operator=(TWatchedIcons&& other) noexcept {
        icons_ = std::move(other.icons_);
        NoteRowWrite();
        return *this;
    }
    TWatchedIcons& operator=(const TIconList& icons) {
        icons_ = icons;
        NoteRowWrite();
        return *this;
    }
    TWatchedIcons& operator=(const std::vector<std::uint32_t>& icons) {
        icons_ = icons;
        NoteRowWrite();
        return *this;
    }
    TWatchedIcons& operator=(std::initializer_list<std::uint32_t> icons) {
        icons_ = icons;
        NoteRowWrite();
        return *this;
    }
    void clear() noexcept {
        icons_.clear();
        NoteRowWrite();
    }
    // Throws std::length_error beyond TIconList::kMost icons.
    void push_back(std::uint32_t icon) {
        // Noted first: a list that throws is left as it was, but a note too many costs only a
        // sort's keys.
        NoteRowWrite();
        icons_.push_back(icon);
    }

    const TIconList& get() const noexcept { return icons_; }
    operator const TIconList&() const noexcept { return icons_; }
    const std::uint32_t* begin() const noexcept { return icons_.begin(); }
    const std::uint32_t* end() const noexcept { return icons_.end(); }
    std::size_t size() const noexcept { return icons_.size(); }
    bool empty() const noexcept { return icons_.empty(); }
    std::uint32_t operator[](std::size_t index) const noexcept { return icons_[index]; }
    std::uint32_t front() const noexcept { return icons_.front(); }
    std::uint32_t back() const noexcept { return icons_.back(); }

    friend bool operator==(const TWatchedIcons& left, const TWatchedIcons& right) noexcept {
        return left.icons_ == right.icons_;
    }
    friend bool operator==(const TWatchedIcons& left, const TIconList& right) noexcept {
        return left.icons_ == right;
    }
    friend bool operator==(const TWatchedIcons& left, const std::vector<std::uint32_t>& right) noexcept {
        return left.icons_ == right;
    }

private:
    TIconList icons_;
};

// The small fields first, so that a cell packs without holes and fills one cache line: a list
// holds one per column and row, and each line less written per row counts over a million rows.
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
    TSubTexts SubTexts;
    TWatchedText Text;
    TImageListRef Images; // not owned
    TWatchedIcons Icons;
};

static_assert(sizeof(VTColumn) == 64);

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
            cell->SubTexts.Set(std::move(upper), std::move(lower));
        }
    }
};

// Watching its fields adds nothing to a row: a list holds one per row.
static_assert(sizeof(VTRow) == 176);

} // namespace VTUtils
