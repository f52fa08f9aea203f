#include "RowSortKeys.h"

#include "QtStrings.h"
#include "Transactionstreeutils.h"

#include <QString>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace VTUtils {

namespace {

constexpr std::size_t kPrefetchAhead = 8;

bool TextCompared(const TRowSortKey& key) {
    return !key.Section && key.Cell != nullptr && key.CellKind != kCellNumber &&
           key.CellKind != kCellAmount && key.CellKind != kCellProgress;
}

// Ranks the texts of the keys' cells by the collation CompareRows uses: equal ranks for texts it
// finds equal, and each distinct text collated once per sort instead of once per comparison.
void RankTexts(std::vector<TRowSortKey>& keys) {
    std::unordered_map<std::u16string_view, std::uint32_t> distinct;
    std::vector<std::u16string_view> texts;
    for (TRowSortKey& key : keys) {
        if (key.Cell == nullptr) continue;
        const std::u16string_view text = key.Cell->Text.view();
        const auto [slot, added] = distinct.try_emplace(text, static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(text);
        key.TextRank = slot->second;
    }
    std::vector<QString> collated;
    collated.reserve(texts.size());
    for (const std::u16string_view text : texts)
        collated.push_back(ToQString(text));
    std::vector<std::uint32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&collated](std::uint32_t left, std::uint32_t right) {
        return QString::localeAwareCompare(collated[left], collated[right]) < 0;
    });
    std::vector<std::uint32_t> rank(texts.size(), 0);
    for (std::size_t i = 1; i < order.size(); ++i)
        rank[order[i]] =
            rank[order[i - 1]] +
            (QString::localeAwareCompare(collated[order[i - 1]], collated[order[i]]) != 0 ? 1 : 0);
    for (TRowSortKey& key : keys)
        if (key.Cell != nullptr) key.TextRank = rank[key.TextRank];
}

int CompareIcons(const VTColumn& c, const VTColumn& d) {
    if (c.Icons.size() == d.Icons.size()) {
        for (std::size_t i = 0; i < c.Icons.size(); ++i)
            if (c.Icons[i] != d.Icons[i]) return c.Icons[i] < d.Icons[i] ? -1 : 1;
        return 0;
    }
    return c.Icons.size() < d.Icons.size() ? -1 : 1;
}

} // namespace

void MakeRowSortKeys(const TVTNode& parent, int column, std::vector<TRowSortKey>& keys) {
    keys.clear();
    keys.reserve(parent.Children.size());
    bool texts = false;
    const auto& children = parent.Children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The rows of a long list lie all over memory after the first sort: each is asked for well
        // ahead, and its cell once the row itself has arrived.
        if (i + 2 * kPrefetchAhead < children.size()) {
            const VTRow& ahead = children[i + 2 * kPrefetchAhead]->Row;
            __builtin_prefetch(&ahead.Key);
            __builtin_prefetch(&ahead.Kind);
            __builtin_prefetch(&ahead.Cells);
        }
        if (column >= 0 && i + kPrefetchAhead < children.size()) {
            const VTRow& ahead = children[i + kPrefetchAhead]->Row;
            if (static_cast<std::size_t>(column) < ahead.Cells.size())
                __builtin_prefetch(&ahead.Cells[static_cast<std::size_t>(column)]);
        }
        const VTRow& row = children[i]->Row;
        TRowSortKey key;
        key.Key = row.Key;
        key.Index = static_cast<std::uint32_t>(keys.size());
        key.Order = row.Order;
        key.GroupType = row.GroupType;
        key.Section = row.Kind == kRowSection;
        key.ValueRow = IsValueRow(row);
        if (column >= 0 && static_cast<std::size_t>(column) < row.Cells.size()) {
            const VTColumn& cell = row.Cells[static_cast<std::size_t>(column)];
            key.Cell = &cell;
            key.CellKind = cell.Kind;
            key.Value = cell.Value;
            key.Number = cell.Number;
            key.TextEmpty = cell.Text.empty();
        }
        texts = texts || TextCompared(key);
        keys.push_back(key);
    }
    // Only a row whose cell is neither a number nor an amount has its text compared.
    if (texts) RankTexts(keys);
}

int CompareRowSortKeys(const TRowSortKey& l, const TRowSortKey& r, bool ascending, bool datesAscending) {
    // As CompareRows: A and B turn the fixed orders into results that the direction does not reverse.
    const int a = ascending ? -1 : 1;
    const int b = -a;
    if (l.Section || r.Section) {
        if (l.GroupType == kGroupDate && r.GroupType == kGroupDate) {
            if (datesAscending) return r.Order > l.Order ? a : b;
            return r.Order > l.Order ? b : a;
        }
        if (l.GroupType == kGroupByKey && r.GroupType == kGroupByKey) return r.Key > l.Key ? a : b;
        return static_cast<std::uint32_t>(r.GroupType) > static_cast<std::uint32_t>(l.GroupType) ? a : b;
    }
    if (l.ValueRow != r.ValueRow) return r.ValueRow ? a : b;
    if (l.Cell == nullptr || r.Cell == nullptr) return 0;
    switch (l.CellKind) {
    case kCellNumber:
        if (l.Number == r.Number) return r.Key > l.Key ? -1 : 1;
        return l.Number < r.Number ? -1 : 1;
    case kCellAmount:
    case kCellProgress:
        if (l.Value == r.Value) return 0;
        return l.Value < r.Value ? -1 : 1;
    default:
        break;
    }
    if (!l.TextEmpty || !r.TextEmpty) {
        if (l.TextRank == r.TextRank) return 0;
        return l.TextRank < r.TextRank ? -1 : 1;
    }
    return CompareIcons(*l.Cell, *r.Cell);
}

} // namespace VTUtils
