#pragma once

// The list-view kit that every owner-drawn list shares: rows found or added by key and rebuilt in
// place, group rows of categories with their sums, header columns from a stored layout, the row
// order of a header click, expansion commands, and the painting and printing of rows.

#include "ListEntryRules.h"
#include "Settingsstorage.h"
#include "VTRow.h"
#include "VirtualNodes.h"

#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ImageList;
class QFont;
class QPainter;
class QPagedPaintDevice;
class TDataBase;

class QWidget;

namespace VTUtils {

// Group types of section and group rows.
enum GroupType : std::int32_t {
    kGroupNone = 0,
    kGroupIncome = 1,
    kGroupExpenses = 2,
    kGroupTransfers = 3,
    kGroupLoans = 4,
    kGroupCategory = 5,
    kGroupFamilyMember = 6,
    kGroupPayee = 7,
    kGroupProject = 8,
    kGroupTotal = 10,
    kGroupDate = 11,
    kGroupByKey = 12,
};

// Row kinds.
enum RowKind : std::int32_t {
    kRowSection = 0,
    kRowGroup = 1,
    kRowValueGroup = 2,
    kRowSplit = 3,
    kRowEntry = 4
};

using TCategoryCache = std::unordered_map<std::uint64_t, std::pair<std::uint32_t, TCellText>>;

// ---- Rows and cells ----
// While the rows of a list are made into an empty tree: the arena memory they will take (a node
// and its cells, ≈600 bytes a row) is faulted in ahead on a thread of the arena's own, so that the
// kernel clears it beside the rows' own work; what was not taken goes back when this goes.
class TRowMemoryAhead {
public:
    static constexpr std::size_t kRowBytes = 600;

    TRowMemoryAhead(TVTNodeTree& tree, std::size_t rows);
    ~TRowMemoryAhead();
    TRowMemoryAhead(const TRowMemoryAhead&) = delete;
    TRowMemoryAhead& operator=(const TRowMemoryAhead&) = delete;

private:
    blockpool::TArena& arena_;
};

// The cells a row of a tree gets for its columns as they stand: how many, each one's column
// fields and the shared map of tags to cells. Worked out once, it fills the many rows of a rebuild
// without a walk over the columns for each; valid while the tree's columns do not change.
class TRowCells {
public:
    explicit TRowCells(const TVTNodeTree& tree);
    TRowCells(const TRowCells&) = delete;
    TRowCells& operator=(const TRowCells&) = delete;

    struct TPlace {
        std::int16_t tag = 0;
        bool valid = false;
        bool rightAligned = false;
    };
    std::span<const TPlace> Places() const { return {more_.empty() ? inline_.data() : more_.data(), count_}; }
    const TColumnMap* Map() const { return map_; }

private:
    // Lists with more cells than this keep their places on the heap.
    static constexpr std::size_t kInline = 32;
    std::array<TPlace, kInline> inline_;
    std::vector<TPlace> more_;
    std::size_t count_ = 0;
    const TColumnMap* map_ = nullptr;
};

VTRow& FindOrAddRow(TVTNodeTree& tree, TVTNode* parent, std::uint64_t key, std::int32_t kind,
                    bool* filled = nullptr);
// Refills the row of a node already found under the parent, or adds a row with the key when none
// was found: the find-or-add of a caller that looked the key up itself.
VTRow& RefillOrAddRow(TVTNodeTree& tree, TVTNode* parent, TVTNode* found, std::uint64_t key,
                      std::int32_t kind);
// The same with the cells of the tree's columns worked out before.
VTRow& RefillOrAddRow(TVTNodeTree& tree, TVTNode* parent, TVTNode* found, std::uint64_t key,
                      std::int32_t kind, const TRowCells& cells);
// Empties a row's cells for the tree's columns and marks it, keeping the list's own fields.
void RefillRow(TVTNodeTree& tree, VTRow& row, std::int32_t kind);
void ClearRowMarks(TVTNodeTree& tree, TVTNode* node);
void DeleteUnmarkedRows(TVTNodeTree& tree, TVTNode* node);
void SetStripeFlags(TVTNodeTree& tree, TVTNode* node, bool start);
VTRow* FindChildByText(TVTNodeTree& tree, TVTNode* parent, std::u16string_view text);
void CollectSelectedNodes(TVTNode* node, std::vector<TVTNode*>& out);
// The stored entry of an entry row, as `entry` and `schedule` name it: an occurrence stands for its
// schedule.
listrules::TListTarget ListTargetOf(const VTRow& row, const listrules::TListTarget& entry,
                                    const listrules::TListTarget& schedule);
// The stored entries of the selected entry rows, as `entry` and `schedule` name them: the
// occurrences of one schedule stand for the schedule, once.
std::vector<listrules::TListTarget> SelectedListTargets(TVTNode* root, const listrules::TListTarget& entry,
                                                        const listrules::TListTarget& schedule);
bool IsValueRow(const VTRow& row);
bool RowMatchesText(const VTRow& row, const std::u16string& upperText);
void SetRowIcon(VTRow& row, const ImageList* images, std::int32_t index, std::u16string_view text);
// Upper case by the user's locale.
std::u16string UpperCase(std::u16string_view text);

// ---- Group rows and sums ----
TVTNode* AddCategoryGroupNode(TVTNodeTree& tree, TVTNode* parent, TDataBase* db, std::uint64_t categoryId,
                              const ImageList* images, std::int32_t groupType);
const std::pair<std::uint32_t, TCellText>& GetCachedCategory(TDataBase* db, std::uint64_t categoryId,
                                                             TCategoryCache& cache);
void SumTransactionGroupTotals(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db);
// The same, setting the stripes of every row below the node in the same walk as SetStripeFlags(tree,
// node, start) sets them: a list whose rows neither go nor move after the sums need not walk them
// all again for their stripes.
void SumTransactionGroupTotalsAndStripes(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId,
                                         TDataBase* db, bool start);
// The sums of one node from its children as they stand, and the shares of its children.
void SumTransactionGroup(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db);
void SumBudgetGroupTotals(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db);
void SumLoanGroupTotals(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db);
void SumEventGroupCounts(TVTNodeTree& tree, TVTNode* node);

// ---- Header, order and expansion ----
void SetupHeaderColumns(TVTNodeTree& tree, const std::vector<Settings::TColumn>& columns,
                        std::int32_t sortTag);
// The default widths of a stored layout count pixels of a narrower font than the one on screen:
// a column whose width the user never set is widened to what it needs (its caption, its usual
// figures). A width the user set stays as it is.
void WidenDefaultWidths(std::vector<Settings::TColumn>& columns, const Settings::CSettingsStorage& settings,
                        std::string_view section, const std::function<int(std::uint32_t tag)>& neededWidth);
// What every list's column chooser is: the stored layout of `section` with its captions in, true
// when the user changed it (the chooser stores it).
using ColumnChooser = std::function<bool(QWidget* owner, const std::string& section,
                                         const std::vector<Settings::TColumn>& columns)>;
// Runs the chooser over the `count` stored columns of `section`, each captioned by its tag.
bool ChooseColumns(QWidget* owner, const ColumnChooser& chooser, const std::string& section, int count,
                   const std::function<std::u16string(int tag)>& caption);
// A header click on `column`: the same column turns its order round, another becomes the sort
// column ascending as it was; the choice is stored in `section` unless that is empty. False when
// the click is outside the columns.
bool StepSortColumn(TVTNodeTree& nodes, int column, const std::string& section);
// The width of a cell that DrawRowCell paints with this right-aligned figure whole, in this font.
int FigureCellWidth(const QFont& font, const QString& figure);
int CompareRows(const VTRow* left, const VTRow* right, int column, bool ascending, bool datesAscending);
void ExpandAll(TVTNodeTree& tree);
void CollapseAll(TVTNodeTree& tree);

// ---- Painting ----
// The paint information of one owner-drawn cell.
struct TPaintInfo {
    QPainter* Canvas = nullptr;
    const TVTNode* Node = nullptr;
    int Column = 0; // negative in a tree without header columns
    QRect ContentRect;
    bool Selected = false;
};
void DrawRowCell(const VTRow& row, const TPaintInfo& paint);
void DrawCellContent(const VTColumn& cell, QPainter& canvas, QRect rect, bool dimmed, bool selected);
// Whether the cell that DrawRowCell paints in this rectangle, in this font, holds a figure too wide
// for it, so that it shows the no-room mark and the list's hint has to give the figure.
bool CellFigureHidden(const VTRow& row, int column, const QRect& contentRect, const QFont& font);
void DrawProgressBar(QPainter& canvas, int left, int top, int right, int bottom, double ratio,
                     bool redOverflow);
// Right and bottom edges exclusive.
void FillGradient(QPainter& canvas, int x1, int y1, int x2, int y2, std::uint32_t topColour,
                  std::uint32_t bottomColour);

// ---- Printing ----
// A print job's page: the canvas, the page size in device pixels and the page number.
class TPrintPage {
public:
    TPrintPage(QPainter& canvas, QPagedPaintDevice& device);
    QPainter& Canvas() { return canvas_; }
    int Width() const;
    int Height() const;
    int PageNumber() const { return page_; }
    void NewPage();

private:
    QPainter& canvas_;
    QPagedPaintDevice& device_;
    int page_ = 1;
};
// The print column list of a tree: its visible columns in index order, widths scaled to the page
// width less two units, captions from the list.
std::vector<Settings::TColumn> MakePrintColumns(const std::vector<TVTHeaderColumn>& columns, int pageWidth,
                                                int u, const std::function<std::u16string(int tag)>& caption);
void PrintHeader(TPrintPage& page, int& y, int u, const std::vector<Settings::TColumn>& columns);
// A whole list as shown: its header, then every row that is not inside a collapsed one.
void PrintTree(TPrintPage& page, TVTNodeTree& tree, int u, int& y,
               const std::function<std::u16string(int tag)>& caption);
void PrintRows(TPrintPage& page, TVTNodeTree& tree, TVTNode* node, int u, int indent, int& y,
               const std::vector<Settings::TColumn>& columns);
void PrintRow(const VTRow& row, QPainter& canvas, int pageWidth, int u, int indent, int& y,
              const std::vector<Settings::TColumn>& columns);
void PrintCell(const VTColumn& cell, QPainter& canvas, QRect rect, int u, bool dimmed);
void PrintIcon(QPainter& canvas, QRect square, int margin, const ImageList* images, std::int32_t index,
               bool dimmed);
void PrintProgressBar(QPainter& canvas, QRect rect, int s, double ratio, bool redOverflow);
void PrintPageFooter(TPrintPage& page, int margin);

} // namespace VTUtils
