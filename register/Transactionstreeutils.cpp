#include "Transactionstreeutils.h"

#include "DataBase.h"
#include "NumberFormatting.h"
#include "QtStrings.h"
#include "ShownAmounts.h"
#include "TransactionRowParts.h"
#include "TransactionRows.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace VTUtils {

namespace {

// Resets a cell to a fresh one of the column in place: the texts and icon list keep their
// buffers, so a row rebuilt in place allocates nothing for texts that fit the old ones.
void ResetCell(VTColumn& cell, bool valid, int tag, bool rightAligned) {
    cell.Valid = valid;
    cell.Kind = kCellText;
    cell.RightAligned = rightAligned;
    cell.Negative = false;
    cell.HasSubTexts = false;
    cell.Tag = static_cast<std::int16_t>(tag);
    cell.Number = 0;
    cell.Value = 0;
    cell.Images = nullptr;
    cell.Icons.clear();
    cell.Text.clear();
    cell.ClearSubTexts();
}

void FillRow(TVTNodeTree& tree, VTRow& row, std::int32_t kind, const TRowCells& layout) {
    // A fresh node's cells come from the tree's arena.
    if (row.Cells.get_allocator().arena != &tree.Arena())
        row.Cells = decltype(row.Cells)(blockpool::TAllocator<VTColumn>(&tree.Arena()));
    row.Present = true;
    row.Kind = kind;
    const std::span<const TRowCells::TPlace> places = layout.Places();
    // Cells kept from before are reset; the others are made as their column's in one pass, not
    // made empty first and written again.
    const std::size_t kept = std::min(row.Cells.size(), places.size());
    if (kept < row.Cells.size()) row.Cells.resize(kept);
    for (std::size_t i = 0; i < kept; ++i)
        ResetCell(row.Cells[i], places[i].valid, places[i].tag, places[i].rightAligned);
    if (kept < places.size()) {
        row.Cells.reserve(places.size());
        for (std::size_t i = kept; i < places.size(); ++i)
            row.Cells.emplace_back(places[i].valid, places[i].tag, places[i].rightAligned);
    }
    row.ColumnMap = layout.Map();
}

const tavix::TCategory* StoredCategory(TDataBase* db, std::uint64_t id) {
    if (db == nullptr || id == 0) return nullptr;
    const tavix::TBaseEntry* entry = db->FindEntry(id, tavix::kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeCategory) return nullptr;
    return static_cast<const tavix::TCategory*>(entry);
}

// A parent chain longer than this is a loop left by a merge; the walk stops there.
constexpr int kMaxGroupDepth = 64;

TVTNode* AddCategoryGroupNodeAt(TVTNodeTree& tree, TVTNode* parent, TDataBase* db, std::uint64_t categoryId,
                                const ImageList* images, std::int32_t groupType, int depth) {
    const tavix::TCategory* category = StoredCategory(db, categoryId);
    if (category == nullptr || depth > kMaxGroupDepth) return parent;
    const std::uint64_t parentId = category->parentId;
    const std::uint64_t nameId = category->nameTextId;
    const std::uint64_t commentId = category->commentTextId;
    const std::int32_t icon = category->icon;
    if (parentId != 0 && parentId != categoryId)
        parent = AddCategoryGroupNodeAt(tree, parent, db, parentId, images, groupType, depth + 1);
    bool filled = false;
    VTRow& row = FindOrAddRow(tree, parent, categoryId, kRowGroup, &filled);
    row.GroupType = groupType;
    if (!filled) {
        row.SetCellText(1, db->GetText(commentId));
        SetRowIcon(row, images, icon, db->GetText(nameId));
    }
    return row.Node;
}

std::u16string FormatQuantity(double value) {
    return GetSettings()->FormatFloat(value, Settings::ffGeneral, 10, 10);
}

} // namespace

TRowCells::TRowCells(const TVTNodeTree& tree) {
    TColumnMap map{};
    const auto& columns = tree.Columns();
    if (columns.empty()) {
        count_ = 1;
        inline_[0] = {0, true, false};
        map[0] = 1;
        map_ = SharedColumnMap(map);
        return;
    }
    // Hidden columns after the last visible one get no cell: nothing fills, draws, sorts or
    // prints them, and a list keeps most of its columns hidden.
    std::size_t cells = columns.size();
    while (cells > 1 && !columns[cells - 1].Visible)
        --cells;
    count_ = cells;
    if (cells > kInline) more_.resize(cells);
    TPlace* places = more_.empty() ? inline_.data() : more_.data();
    for (std::size_t i = 0; i < cells; ++i) {
        const TVTHeaderColumn& column = columns[i];
        places[i] = {static_cast<std::int16_t>(column.Tag), column.Visible, column.RightAligned};
        // With two visible columns of one tag, the later one wins.
        if (column.Visible && column.Tag >= 0 && column.Tag < kColumnMapSize && i < 255)
            map[static_cast<std::size_t>(column.Tag)] = static_cast<std::uint8_t>(i + 1);
    }
    map_ = SharedColumnMap(map);
}

TRowMemoryAhead::TRowMemoryAhead(TVTNodeTree& tree, std::size_t rows) : arena_(tree.Arena()) {
    arena_.MakeChunksAhead(rows * kRowBytes);
}

TRowMemoryAhead::~TRowMemoryAhead() {
    arena_.EndChunksAhead();
}

// ---- Rows and cells ----

VTRow& FindOrAddRow(TVTNodeTree& tree, TVTNode* parent, std::uint64_t key, std::int32_t kind, bool* filled) {
    if (parent == nullptr) parent = tree.Root();
    TVTNode* node = tree.FindChildByKey(parent, key);
    if (filled != nullptr) {
        *filled = node != nullptr && node->Row.Present;
        if (*filled) return node->Row;
    }
    return RefillOrAddRow(tree, parent, node, key, kind);
}

VTRow& RefillOrAddRow(TVTNodeTree& tree, TVTNode* parent, TVTNode* found, std::uint64_t key,
                      std::int32_t kind) {
    return RefillOrAddRow(tree, parent, found, key, kind, TRowCells(tree));
}

VTRow& RefillOrAddRow(TVTNodeTree& tree, TVTNode* parent, TVTNode* found, std::uint64_t key,
                      std::int32_t kind, const TRowCells& cells) {
    if (found == nullptr) {
        found = tree.AddChild(parent != nullptr ? parent : tree.Root(), key);
        found->Row.Present = false;
    }
    FillRow(tree, found->Row, kind, cells);
    return found->Row;
}

void RefillRow(TVTNodeTree& tree, VTRow& row, std::int32_t kind) {
    FillRow(tree, row, kind, TRowCells(tree));
}

void ClearRowMarks(TVTNodeTree& tree, TVTNode* node) {
    if (node == nullptr) return;
    std::vector<TVTNode*> pending{node};
    while (!pending.empty()) {
        TVTNode* current = pending.back();
        pending.pop_back();
        if (current != tree.Root()) current->Row.Present = false;
        for (const auto& child : current->Children)
            pending.push_back(child.get());
    }
}

void DeleteUnmarkedRows(TVTNodeTree& tree, TVTNode* node) {
    if (node == nullptr) return;
    if (node->Parent != nullptr && !node->Row.Present) {
        tree.DeleteNode(node);
        return;
    }
    // One pass over the tree; a deleted node takes its subtree along, marked rows included.
    tree.DeleteWhere([&tree, node](const TVTNode& candidate) {
        if (candidate.Row.Present) return false;
        if (node == tree.Root()) return true;
        for (const TVTNode* up = candidate.Parent; up != nullptr; up = up->Parent)
            if (up == node) return true;
        return false;
    });
}

void SetStripeFlags(TVTNodeTree& tree, TVTNode* node, bool start) {
    if (node == nullptr) node = tree.Root();
    bool stripe = start;
    // The rows of a large list lie out of the cache by now: each is asked for a few rows ahead.
    constexpr std::size_t kAhead = 16;
    const auto& children = node->Children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i + kAhead < children.size()) {
            __builtin_prefetch(&children[i + kAhead]->Children);
            __builtin_prefetch(&children[i + kAhead]->Row.Stripe, 1);
        }
        const auto& child = children[i];
        stripe = !stripe;
        child->Row.Stripe = stripe;
        if (!child->Children.empty()) SetStripeFlags(tree, child.get(), stripe);
    }
}

VTRow* FindChildByText(TVTNodeTree&, TVTNode* parent, std::u16string_view text) {
    if (parent == nullptr) return nullptr;
    for (const auto& child : parent->Children)
        if (child->Row.Present && child->Row.MatchText == text) return &child->Row;
    return nullptr;
}

void CollectSelectedNodes(TVTNode* node, std::vector<TVTNode*>& out) {
    if (node == nullptr) return;
    if (node->Selected) out.push_back(node);
    for (const auto& child : node->Children)
        CollectSelectedNodes(child.get(), out);
}

listrules::TListTarget ListTargetOf(const VTRow& row, const listrules::TListTarget& entry,
                                    const listrules::TListTarget& schedule) {
    return row.OwnerFlag ? listrules::TListTarget{row.OwnerId, schedule.table, schedule.typeCode}
                         : listrules::TListTarget{row.Key, entry.table, entry.typeCode};
}

std::vector<listrules::TListTarget> SelectedListTargets(TVTNode* root, const listrules::TListTarget& entry,
                                                        const listrules::TListTarget& schedule) {
    std::vector<TVTNode*> selected;
    CollectSelectedNodes(root, selected);
    std::vector<listrules::TListTarget> targets;
    std::unordered_set<std::uint64_t> schedules;
    for (const TVTNode* node : selected) {
        const VTRow& row = node->Row;
        if (row.Kind != kRowEntry) continue;
        if (!row.OwnerFlag || schedules.insert(row.OwnerId).second)
            targets.push_back(ListTargetOf(row, entry, schedule));
    }
    return targets;
}

bool IsValueRow(const VTRow& row) {
    return row.Kind == kRowValueGroup || row.Kind == kRowSplit || row.Kind == kRowEntry;
}

std::u16string UpperCase(std::u16string_view text) {
    return QLocale().toUpper(ToQString(text)).toStdU16String();
}

bool RowMatchesText(const VTRow& row, const std::u16string& upperText) {
    if (upperText.empty()) return false;
    for (const VTColumn& cell : row.Cells)
        if (cell.Valid && !cell.Text.empty() && UpperCase(cell.Text).find(upperText) != std::u16string::npos)
            return true;
    return false;
}

void SetRowIcon(VTRow& row, const ImageList* images, std::int32_t index, std::u16string_view text) {
    for (VTColumn& cell : row.Cells) {
        if (!cell.Valid) continue;
        cell.Images = images;
        cell.Icons.push_back(static_cast<std::uint32_t>(index));
        cell.Text = text;
        return;
    }
}

// ---- Group rows ----

TVTNode* AddCategoryGroupNode(TVTNodeTree& tree, TVTNode* parent, TDataBase* db, std::uint64_t categoryId,
                              const ImageList* images, std::int32_t groupType) {
    if (parent == nullptr) parent = tree.Root();
    return AddCategoryGroupNodeAt(tree, parent, db, categoryId, images, groupType, 0);
}

const std::pair<std::uint32_t, TCellText>& GetCachedCategory(TDataBase* db, std::uint64_t categoryId,
                                                             TCategoryCache& cache) {
    const auto found = cache.find(categoryId);
    if (found != cache.end()) return found->second;
    std::pair<std::uint32_t, TCellText> value;
    if (const tavix::TCategory* category = StoredCategory(db, categoryId))
        value = {static_cast<std::uint32_t>(category->icon), TCellText(db->GetText(category->nameTextId))};
    return cache.emplace(categoryId, std::move(value)).first->second;
}

namespace {

// With `stripes`, the walk also sets the stripes of the rows below the node as SetStripeFlags
// does from `start`.
struct TStripes {
    bool set = false;
    bool start = false;
};

void SumGroup(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db, bool withSubtrees,
              TStripes stripes = {});

} // namespace

void SumTransactionGroupTotals(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db) {
    SumGroup(tree, node, currencyId, db, true);
}

void SumTransactionGroupTotalsAndStripes(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId,
                                         TDataBase* db, bool start) {
    if (node == nullptr) node = tree.Root();
    if (db == nullptr) {
        SetStripeFlags(tree, node, start);
        return;
    }
    SumGroup(tree, node, currencyId, db, true, {true, start});
}

void SumTransactionGroup(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db) {
    SumGroup(tree, node, currencyId, db, false);
}

namespace {

// What the sums read of a node: its children, its figures and its marks, on up to four cache
// lines. Addresses only: nothing is read here.
void PrefetchSummed(const TVTNode* node) {
    __builtin_prefetch(&node->Children);
    __builtin_prefetch(&node->Row.Amount);
    __builtin_prefetch(&node->Row.Credit);
    __builtin_prefetch(&node->Row.Present);
}

// With subtrees, each child with children of its own is summed just before its sums are read: one
// pass over a million rows instead of one to find the groups and one to add. The rows of a large
// list no longer lie in the cache once all are made: each child is asked for a few children ahead.
void SumGroup(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db, bool withSubtrees,
              TStripes stripes) {
    if (node == nullptr || node->Children.empty() || db == nullptr) return;
    const bool hasRow = node != tree.Root();
    VTRow& row = node->Row;
    if (hasRow) {
        row.Amount = row.Base = row.Quantity = row.Debit = row.Credit = 0;
        row.Count = 0;
    }
    constexpr std::size_t kSummedAhead = 16;
    const auto& children = node->Children;
    bool stripe = stripes.start;
    bool counted = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i + kSummedAhead < children.size()) PrefetchSummed(children[i + kSummedAhead].get());
        const auto& childNode = children[i];
        // On the cache line of the marks the sums read.
        if (stripes.set) {
            stripe = !stripe;
            childNode->Row.Stripe = stripe;
        }
        if (withSubtrees && !childNode->Children.empty())
            SumGroup(tree, childNode.get(), currencyId, db, true, {stripes.set, stripe});
        const VTRow& child = childNode->Row;
        if (!hasRow || !child.Present) continue;
        ++row.Count;
        if (child.Excluded) continue;
        counted = true;
        row.Base += std::fabs(child.Amount);
        row.Amount += child.Amount;
        row.Quantity += child.Quantity;
        row.Debit += child.Debit;
        row.Credit += child.Credit;
    }
    if (!hasRow) return;
    // A section, group or split of entries that all await approval counts nothing, as they do: it
    // shows no sum, where 0.00 beside their amounts would read as a wrong one.
    if (row.Kind != kRowEntry) row.Excluded = row.Count > 0 && !counted;
    if (row.Count == 0 && (row.Kind == kRowGroup || row.Kind == kRowValueGroup || row.Kind == kRowSplit)) {
        row.Present = false;
    } else if (row.Excluded) {
        for (int tag : {kColAmount, kColQuantity, kColDebit, kColCredit}) {
            row.SetCellAmount(tag, 0);
            row.SetCellText(tag, std::u16string_view());
        }
    } else if (row.Count == 0) {
        // Its rows are about to go: the row keeps the blank sums of a row that never had any, as a
        // rebuild into an empty tree leaves it.
        return;
    } else {
        // The children hold figures as shown, of five decimals at most: so does their sum, less the
        // binary noise that would colour a day or group netting to nothing as a loss.
        row.Amount = Settings::RoundAsWritten(row.Amount, transactionrows::kMostDecimals);
        // So are the debits and credits: a refund typed with a minus nets them to nothing.
        row.Debit = Settings::RoundAsWritten(row.Debit, transactionrows::kMostDecimals);
        row.Credit = Settings::RoundAsWritten(row.Credit, transactionrows::kMostDecimals);
        if (row.HasCell(kColAmount)) {
            row.SetCellAmount(kColAmount, row.Amount);
            row.SetCellText(kColAmount, db->FormatAmount(row.Amount, currencyId, false));
        }
        if (row.HasCell(kColQuantity)) {
            row.SetCellAmount(kColQuantity, row.Quantity);
            row.SetCellText(kColQuantity, FormatQuantity(row.Quantity));
        }
        if (row.HasCell(kColDebit)) {
            row.SetCellAmount(kColDebit, row.Debit);
            if (row.Debit != 0) row.SetCellText(kColDebit, db->FormatAmount(row.Debit, currencyId, true));
        }
        if (row.HasCell(kColCredit)) {
            row.SetCellAmount(kColCredit, row.Credit);
            if (row.Credit != 0) row.SetCellText(kColCredit, db->FormatAmount(row.Credit, currencyId, true));
        }
    }
    // The shares need a pass over the children again: only when a column shows them. Every row
    // of the tree has the cells of the tree's visible columns.
    const auto& columns = tree.Columns();
    const bool showsShare = std::any_of(columns.begin(), columns.end(), [](const TVTHeaderColumn& column) {
        return column.Visible && column.Tag == kColShare;
    });
    if (!showsShare) return;
    for (const auto& childNode : node->Children) {
        VTRow& child = childNode->Row;
        int share = 0;
        if (row.Base > 0 && !child.Excluded) {
            const double percent = child.Base / row.Base * 100.0 + 0.5;
            share = static_cast<int>(std::clamp(std::trunc(percent), 0.0, 100.0));
        }
        if (child.HasCell(kColShare)) {
            child.SetCellDate(kColShare, share);
            child.SetCellText(kColShare, QString::number(share).toStdU16String() + u"%");
        }
    }
}

// Adds up the present children of a budget or loan group; false when the row has no cells to fill.
bool SumPlanGroup(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db,
                  void (*recurse)(TVTNodeTree&, TVTNode*, std::uint64_t, TDataBase*)) {
    if (node == nullptr || node->Children.empty() || db == nullptr) return false;
    const bool hasRow = node != tree.Root();
    VTRow& row = node->Row;
    if (hasRow) {
        row.Amount = row.Base = row.Remainder = 0;
        row.Count = 0;
    }
    for (const auto& childNode : node->Children) {
        VTRow& child = childNode->Row;
        if (hasRow) child.RedOverflow = row.RedOverflow;
        recurse(tree, childNode.get(), currencyId, db);
        if (!hasRow || !child.Present) continue;
        ++row.Count;
        row.Base += child.Base;
        row.Amount += child.Amount;
        row.Remainder += child.Remainder;
    }
    if (!hasRow) return false;
    // The rows hold figures as shown; their sum, too, less the binary noise of adding cents that
    // would draw a group spent or repaid to the cent as over its whole, or nothing left as a loss.
    row.Base = AmountAsShown(*db, row.Base, currencyId);
    row.Amount = AmountAsShown(*db, row.Amount, currencyId);
    row.Remainder = AmountAsShown(*db, row.Remainder, currencyId);
    if (row.Count == 0 && (row.Kind == kRowGroup || row.Kind == kRowValueGroup || row.Kind == kRowSplit)) {
        row.Present = false;
        return false;
    }
    return true;
}

void SetAmountCell(VTRow& row, int tag, double value, std::uint64_t currencyId, TDataBase* db) {
    if (!row.HasCell(tag)) return;
    row.SetCellAmount(tag, value);
    row.SetCellText(tag, db->FormatAmount(value, currencyId, true));
}

} // namespace

void SumBudgetGroupTotals(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db) {
    if (!SumPlanGroup(tree, node, currencyId, db, &SumBudgetGroupTotals)) return;
    VTRow& row = node->Row;
    SetAmountCell(row, 3, row.Base, currencyId, db);
    SetAmountCell(row, 4, row.Amount, currencyId, db);
    SetAmountCell(row, 5, row.Remainder, currencyId, db);
    row.SetCellProgress(6, row.Base != 0 ? row.Amount / row.Base : 0.0, row.RedOverflow);
}

void SumLoanGroupTotals(TVTNodeTree& tree, TVTNode* node, std::uint64_t currencyId, TDataBase* db) {
    if (!SumPlanGroup(tree, node, currencyId, db, &SumLoanGroupTotals)) return;
    VTRow& row = node->Row;
    SetAmountCell(row, 2, row.Base, currencyId, db);
    SetAmountCell(row, 3, row.Amount, currencyId, db);
    SetAmountCell(row, 4, row.Remainder, currencyId, db);
    row.SetCellProgress(5, std::fabs(row.Base) > 0 ? std::fabs(row.Amount / row.Base) : 0.0, row.Amount < 0);
}

void SumEventGroupCounts(TVTNodeTree& tree, TVTNode* node) {
    if (node == nullptr || node->Children.empty()) return;
    const bool hasRow = node != tree.Root();
    VTRow& row = node->Row;
    if (hasRow) {
        row.TaskCount = row.DoneCount = 0;
        row.Count = 0;
    }
    for (const auto& childNode : node->Children) {
        VTRow& child = childNode->Row;
        if (hasRow) child.RedOverflow = row.RedOverflow;
        SumEventGroupCounts(tree, childNode.get());
        if (!hasRow || !child.Present) continue;
        ++row.Count;
        row.TaskCount += child.TaskCount;
        row.DoneCount += child.DoneCount;
    }
    if (!hasRow || row.GroupType == kGroupNone || row.GroupType == kGroupDate) return;
    if (row.Count == 0 && (row.Kind == kRowGroup || row.Kind == kRowValueGroup || row.Kind == kRowSplit)) {
        row.Present = false;
        return;
    }
    if (row.TaskCount > 0)
        row.SetCellProgress(3, static_cast<double>(row.DoneCount) / row.TaskCount, row.RedOverflow);
}

// ---- Header, order and expansion ----

void SetupHeaderColumns(TVTNodeTree& tree, const std::vector<Settings::TColumn>& columns,
                        std::int32_t sortTag) {
    auto& header = tree.Columns();
    header.clear();
    int sortColumn = 0;
    std::vector<const Settings::TColumn*> hidden;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Settings::TColumn& column = columns[i];
        if (!column.Visible || column.ForcedHidden) {
            hidden.push_back(&column);
            continue;
        }
        if (static_cast<std::int32_t>(column.Tag) == sortTag) sortColumn = static_cast<int>(header.size());
        header.push_back({static_cast<int>(column.Tag), column.Width, i == 0 ? 150 : 24, true,
                          column.RightAligned, true, 0});
    }
    for (const Settings::TColumn* column : hidden)
        header.push_back(
            {static_cast<int>(column->Tag), column->Width, 24, true, column->RightAligned, false, 0});
    tree.SetSortColumn(sortColumn);
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i].Position = static_cast<int>(i);
}

void WidenDefaultWidths(std::vector<Settings::TColumn>& columns, const Settings::CSettingsStorage& settings,
                        std::string_view section, const std::function<int(std::uint32_t tag)>& neededWidth) {
    constexpr std::int32_t kNotStored = std::numeric_limits<std::int32_t>::min();
    for (Settings::TColumn& column : columns) {
        const std::string key = "ColumnWidth_" + std::to_string(column.Tag);
        if (settings.ReadInteger(section, key, kNotStored) != kNotStored) continue;
        column.Width = std::max(column.Width, neededWidth(column.Tag));
    }
}

int CompareRows(const VTRow* left, const VTRow* right, int column, bool ascending, bool datesAscending) {
    if (left == nullptr || right == nullptr) return 0;
    const VTRow& l = *left;
    const VTRow& r = *right;
    // A and B turn the fixed orders into results that the sort's direction does not reverse.
    const int a = ascending ? -1 : 1;
    const int b = -a;
    if (l.Kind == kRowSection || r.Kind == kRowSection) {
        if (l.GroupType == kGroupDate && r.GroupType == kGroupDate) {
            if (datesAscending) return r.Order > l.Order ? a : b;
            return r.Order > l.Order ? b : a;
        }
        if (l.GroupType == kGroupByKey && r.GroupType == kGroupByKey) return r.Key > l.Key ? a : b;
        return static_cast<std::uint32_t>(r.GroupType) > static_cast<std::uint32_t>(l.GroupType) ? a : b;
    }
    const bool leftValue = IsValueRow(l);
    const bool rightValue = IsValueRow(r);
    if (leftValue != rightValue) return rightValue ? a : b;
    if (column < 0 || (static_cast<std::size_t>(column) >= l.Cells.size() &&
                       static_cast<std::size_t>(column) >= r.Cells.size()))
        return 0;
    if (static_cast<std::size_t>(column) >= l.Cells.size() ||
        static_cast<std::size_t>(column) >= r.Cells.size())
        return 0;
    const VTColumn& c = l.Cells[static_cast<std::size_t>(column)];
    const VTColumn& d = r.Cells[static_cast<std::size_t>(column)];
    switch (c.Kind) {
    case kCellNumber:
        if (c.Number == d.Number) return r.Key > l.Key ? -1 : 1;
        return c.Number < d.Number ? -1 : 1;
    case kCellAmount:
    case kCellProgress:
        if (c.Value == d.Value) return 0;
        return c.Value < d.Value ? -1 : 1;
    default:
        break;
    }
    if (!c.Text.empty() || !d.Text.empty()) {
        // Equal texts need no collation, which converts both; neighbours in a sorted list are
        // often equal.
        if (c.Text == d.Text) return 0;
        const int result = QString::localeAwareCompare(ToQString(c.Text), ToQString(d.Text));
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    if (c.Icons.size() == d.Icons.size()) {
        for (std::size_t i = 0; i < c.Icons.size(); ++i)
            if (c.Icons[i] != d.Icons[i]) return c.Icons[i] < d.Icons[i] ? -1 : 1;
        return 0;
    }
    return c.Icons.size() < d.Icons.size() ? -1 : 1;
}

void ExpandAll(TVTNodeTree& tree) {
    TVTNode* focused = tree.Focused();
    if (focused != nullptr && focused->Children.empty()) {
        tree.BeginUpdate();
        for (const auto& child : tree.Root()->Children)
            tree.FullExpand(child.get());
        tree.EndUpdate();
        return;
    }
    tree.FullExpand(focused);
}

void CollapseAll(TVTNodeTree& tree) {
    TVTNode* focused = tree.Focused();
    const bool wasExpanded = focused != nullptr && focused->Expanded;
    tree.BeginUpdate();
    if (focused != nullptr && !focused->Children.empty())
        tree.FullCollapse(focused);
    else
        tree.FullCollapse(nullptr);
    if (wasExpanded) tree.SetExpanded(focused, true);
    tree.EndUpdate();
}

bool ChooseColumns(QWidget* owner, const ColumnChooser& chooser, const std::string& section, int count,
                   const std::function<std::u16string(int tag)>& caption) {
    if (!chooser) return false;
    std::vector<Settings::TColumn> columns;
    GetSettings()->LoadColumns(section, columns, count);
    for (Settings::TColumn& column : columns)
        column.Caption = caption(static_cast<int>(column.Tag));
    return chooser(owner, section, columns);
}

bool StepSortColumn(TVTNodeTree& nodes, int column, const std::string& section) {
    if (column < 0 || column >= static_cast<int>(nodes.Columns().size())) return false;
    if (column != nodes.SortColumn())
        nodes.SetSortColumn(column);
    else
        nodes.SetSortAscending(!nodes.SortAscending());
    if (!section.empty()) {
        GetSettings()->WriteInteger(section, "SortOrder", nodes.SortAscending() ? 1 : 0);
        GetSettings()->WriteInteger(section, "SortIndex",
                                    nodes.Columns()[static_cast<std::size_t>(column)].Tag);
    }
    return true;
}

void PrintTree(TPrintPage& page, TVTNodeTree& tree, int u, int& y,
               const std::function<std::u16string(int tag)>& caption) {
    const std::vector<Settings::TColumn> columns = MakePrintColumns(tree.Columns(), page.Width(), u, caption);
    PrintHeader(page, y, u, columns);
    PrintRows(page, tree, nullptr, u, 0, y, columns);
}

} // namespace VTUtils
