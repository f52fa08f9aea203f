#pragma once

// The row record of every owner-drawn list: one per node of a virtual tree. A new node's row is
// value-initialised (every field zero, false or empty), as the lists expect of a fresh node.

#include "BlockPool.h"
#include "CellText.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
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

// The small fields first, so that a cell packs without holes and fills one cache line: a list
// holds one per column and row, and each line less written per row counts over a million rows.
struct VTColumn {
    bool Valid : 1 = false;
    bool RightAligned : 1 = false;
    bool Negative : 1 = false;
    bool HasSubTexts : 1 = false;
    std::int8_t Kind = kCellText;
    std::int16_t Tag = 0;
    std::int32_t Number = 0;
    double Value = 0;
    TCellText Text;
    TSubTexts SubTexts;
    TIconList Icons;
    TImageListRef Images; // not owned
};

static_assert(sizeof(VTColumn) == 64);

// Per tag, the index of its cell plus one; 0 for a tag without a cell.
using TColumnMap = std::array<std::uint8_t, kColumnMapSize>;
// The one copy of this map that every row showing it points at, kept as long as the process:
// the rows of a list share their columns, and a map in each row would cost more than the pointer.
const TColumnMap* SharedColumnMap(const TColumnMap& map);

struct VTRow {
    // The fields in order of size, so that the row packs without holes: a list holds one per row.
    std::uint64_t Key = 0;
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
    TCellText MatchText;
    std::int32_t Kind = 0;
    std::int32_t GroupType = 0;
    std::int32_t Order = 0;
    std::int32_t Count = 0;
    std::uint32_t TaskCount = 0;
    std::uint32_t DoneCount = 0;
    bool Present = false;
    bool OwnerFlag = false;
    bool Excluded = false;
    bool Dimmed = false;
    bool RedOverflow = false;
    bool Stripe = false;
    std::vector<VTColumn, blockpool::TAllocator<VTColumn>> Cells;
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

} // namespace VTUtils
