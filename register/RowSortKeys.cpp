#include "RowSortKeys.h"

#include "MergeRuns.h"
#include "QtStrings.h"
#include "RadixSort.h"
#include "Transactionstreeutils.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace VTUtils {

namespace {

// A row's cell is asked for this many rows ahead, the row itself twice as far: at a million rows
// each is a trip to memory, and eight rows ahead left the cell reads waiting.
constexpr std::size_t kPrefetchAhead = 16;

// Ranks texts by the collation CompareRows uses: equal ranks for texts it finds equal, and each
// distinct text collated once per sort instead of once per comparison.
class TTextRanks {
public:
    // The text's number among the distinct texts seen so far.
    std::uint32_t Number(std::u16string_view text) {
        const auto [slot, added] = distinct_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
        if (added) texts_.push_back(text);
        return slot->second;
    }
    // Turns the keys' numbers into ranks.
    void Rank(TRowSortKeys& keys) const {
        std::vector<QString> collated;
        collated.reserve(texts_.size());
        for (const std::u16string_view text : texts_)
            collated.push_back(ToQString(text));
        const auto compare = [&collated](std::uint32_t left, std::uint32_t right) {
            return QString::localeAwareCompare(collated[left], collated[right]);
        };
        std::vector<std::uint32_t> order(texts_.size());
        std::iota(order.begin(), order.end(), 0u);
        const auto collate = [&] {
            std::sort(order.begin(), order.end(), [&compare](std::uint32_t left, std::uint32_t right) {
                return compare(left, right) < 0;
            });
        };
        // Many texts are ordered by their collation keys, each made once and compared as bytes,
        // where collating two texts for each of the sort's compares took most of a long list's
        // sort by a text; few, by collating them.
        if (texts_.size() >= kKeyedFrom)
            KeyOrder(collated, order);
        else
            collate();
        // Neighbours that collate alike share a rank. Keyed, the order is checked against the
        // collation on the way: where a key disagreed with it, the collation orders the texts.
        std::vector<std::uint32_t> rank(texts_.size(), 0);
        for (std::size_t i = 1; i < order.size(); ++i) {
            const int result = compare(order[i - 1], order[i]);
            if (result > 0) {
                collate();
                rank[order[0]] = 0;
                for (std::size_t j = 1; j < order.size(); ++j)
                    rank[order[j]] = rank[order[j - 1]] + (compare(order[j - 1], order[j]) != 0 ? 1 : 0);
                break;
            }
            rank[order[i]] = rank[order[i - 1]] + (result != 0 ? 1 : 0);
        }
        for (TRowSortKey& key : keys)
            if (key.Cell != nullptr) key.TextRank = rank[key.TextRank];
    }

private:
    // From this many distinct texts on, making a collator and a key for each costs less than
    // collating texts pair by pair.
    static constexpr std::size_t kKeyedFrom = 64;

    // Puts the texts' numbers in the order of their collation keys, the empty text first as the
    // collation puts it.
    static void KeyOrder(const std::vector<QString>& collated, std::vector<std::uint32_t>& order) {
        const QCollator collator;
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(collated.size());
        for (const QString& text : collated)
            sortKeys.push_back(collator.sortKey(text));
        std::sort(order.begin(), order.end(), [&](std::uint32_t left, std::uint32_t right) {
            if (collated[left].isEmpty() != collated[right].isEmpty()) return collated[left].isEmpty();
            return sortKeys[left].compare(sortKeys[right]) < 0;
        });
    }

    std::unordered_map<std::u16string_view, std::uint32_t> distinct_;
    std::vector<std::u16string_view> texts_;
};

// Value rows, or the others: the two kinds of rows outside sections that a compare orders apart.
std::size_t KindOf(const TRowSortKey& key) {
    return key.ValueRow ? 1 : 0;
}

bool TextKind(std::int8_t kind) {
    return kind != kCellNumber && kind != kCellAmount && kind != kCellProgress;
}

// Lists this long outgrow the caches.
constexpr std::size_t kReadByAddressFrom = std::size_t{1} << 14;

// Whether a long list's rows are better read in the order they lie in memory than in the
// children's order: so when a sort moved them far from it.
bool ReadByAddress(const TVTNode& parent) {
    return parent.Children.size() >= kReadByAddressFrom && !ChildrenMostlyInMemoryOrder(parent);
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

void MakeRowSortKeys(const TVTNode& parent, int column, TRowSortKeys& keys) {
    const auto& children = parent.Children;
    const std::size_t count = children.size();
    keys.clear();
    TTextRanks ranks;
    bool texts = false;
    // Of the rows outside sections, by kind (value rows or not): whether a cell of text and one of
    // a number, amount or progress were met. Only between those two does a compare read the rank
    // of a figure's text.
    std::array<bool, 2> textCells{false, false};
    std::array<bool, 2> figureCells{false, false};
    const bool withColumn = column >= 0;
    const auto at = static_cast<std::size_t>(column);
    const auto keyOf = [&](const VTRow& row, std::size_t index) {
        TRowSortKey key;
        key.Key = row.Key;
        key.Index = static_cast<std::uint32_t>(index);
        key.Order = row.Order;
        key.GroupType = row.GroupType;
        key.Section = row.Kind == kRowSection;
        key.ValueRow = IsValueRow(row);
        if (withColumn && at < row.Cells.size()) {
            const VTColumn& cell = row.Cells[at];
            key.Cell = &cell;
            key.CellKind = cell.Kind;
            key.Value = cell.Value;
            key.Number = cell.Number;
            key.TextEmpty = cell.Text.empty();
            key.IconsEmpty = cell.Icons.empty();
            // Texts are numbered while their cell is at hand; those of numbers and amounts only
            // when a text is compared with them below.
            if (TextKind(cell.Kind)) {
                key.TextRank = ranks.Number(cell.Text.view());
                texts = texts || !key.Section;
                if (!key.Section) textCells[KindOf(key)] = true;
            } else if (!key.Section) {
                figureCells[KindOf(key)] = true;
            }
        }
        return key;
    };
    // Each row is asked for well ahead, and its cell once the row itself has arrived.
    const auto prefetchRow = [](const TVTNode* node) {
        __builtin_prefetch(&node->Row.Key);
        __builtin_prefetch(&node->Row.Kind);
        __builtin_prefetch(&node->Row.Cells);
    };
    const auto prefetchCell = [withColumn, at](const TVTNode* node) {
        if (withColumn && at < node->Row.Cells.size()) __builtin_prefetch(&node->Row.Cells[at]);
    };
    if (!ReadByAddress(parent)) {
        // Filled in order, each key written once: no pass to clear them first.
        keys.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * kPrefetchAhead < count) prefetchRow(children[i + 2 * kPrefetchAhead].get());
            if (i + kPrefetchAhead < count) prefetchCell(children[i + kPrefetchAhead].get());
            keys.push_back(keyOf(children[i]->Row, i));
        }
    } else {
        // The rows in the order they lie in memory, so that each page and cache line is fetched
        // once and in sequence; each key goes to its child's place.
        vtsort::TSortBuffer<vtsort::TRadixItem> byAddress;
        {
            vtsort::TSortBuffer<std::uint64_t> addresses(count);
            for (std::size_t i = 0; i < count; ++i)
                addresses[i] = reinterpret_cast<std::uintptr_t>(children[i].get());
            const std::uint64_t* words[] = {addresses.data()};
            // Rows within a few cache lines of each other need no order among themselves.
            byAddress = vtsort::RadixSortIndices(count, words, 1);
        }
        const auto nodeAt = [&byAddress](std::size_t i) {
            return reinterpret_cast<const TVTNode*>(byAddress[i].Key);
        };
        keys.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * kPrefetchAhead < count) prefetchRow(nodeAt(i + 2 * kPrefetchAhead));
            if (i + kPrefetchAhead < count) {
                prefetchCell(nodeAt(i + kPrefetchAhead));
                __builtin_prefetch(&keys[byAddress[i + kPrefetchAhead].Index], 1);
            }
            const std::size_t index = byAddress[i].Index;
            keys[index] = keyOf(nodeAt(i)->Row, index);
        }
    }
    // Only a row whose cell is neither a number nor an amount has its text compared, and with it
    // the text of a figure in a row of the same kind: a list whose figures and texts lie in rows
    // of different kinds (dates of entries beside the names of their groups) ranks no figure's
    // text, of which a long list has thousands.
    if (!texts) return;
    if ((textCells[0] && figureCells[0]) || (textCells[1] && figureCells[1]))
        for (TRowSortKey& key : keys)
            if (key.Cell != nullptr && !TextKind(key.CellKind))
                key.TextRank = ranks.Number(key.Cell->Text.view());
    ranks.Rank(keys);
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

namespace {

// A list in order but for this many runs merges them in a pass or three, fewer than the radix
// sort's passes over every row.
constexpr std::size_t kMergeRunsAtMost = 8;
// Shorter lists merge in fewer steps than the radix sort takes to set up its counts.
constexpr std::size_t kRadixFrom = 256;
// What orders two rows of one kind (value rows, or the other rows outside sections) by the sort
// column.
enum class TCellOrder : std::uint8_t { None, Number, Value, Text };

constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;

// A double as an unsigned number of the same order, -0 as 0; not for NaN.
std::uint64_t OrderedBits(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

std::uint64_t OrderedBits(std::int32_t value) {
    return static_cast<std::uint32_t>(value) ^ 0x80000000u;
}

struct TIconsLess {
    bool operator()(const std::vector<std::uint32_t>& left, const std::vector<std::uint32_t>& right) const {
        if (left.size() != right.size()) return left.size() < right.size();
        return left < right;
    }
};

// The keys of the rows outside sections packed into as few 64-bit words as the ranges of their
// fields need, the most significant word first: the dates of twenty years and the keys of a
// million rows share one. Sections, few and apart from the rows, are placed on their own.
struct TPackedKeys {
    // The fields of a row, the most significant first, each a number whose unsigned order is the
    // rows' order in that field: its kind, then what orders the sort column's cells.
    static constexpr std::size_t kFields = 3;
    using TFields = std::array<std::uint64_t, kFields>;

    std::vector<vtsort::TSortBuffer<std::uint64_t>> Words;
    std::vector<const std::uint64_t*> Columns;
    // Per word, the bits of the fields after the kind: flipped, they order the rows the other way.
    std::vector<std::uint64_t> Flip;
    // Of the other rows and of the value rows.
    std::array<TCellOrder, 2> Orders{TCellOrder::None, TCellOrder::None};
    // With sections: the indices of the rows outside them, whose keys the words hold in this
    // order, and the sections that go before and after those rows, in their order.
    bool Sections = false;
    // The group type of the rows outside sections, and the sections' keys.
    std::int32_t GroupType = 0;
    std::vector<TRowSortKey> SectionKeys;
    vtsort::TSortBuffer<std::uint32_t> Rows;
    std::vector<std::uint32_t> Before;
    std::vector<std::uint32_t> After;

    std::size_t RowCount(std::size_t keys) const { return Sections ? Rows.size() : keys; }
    std::size_t IndexOf(std::size_t row) const { return Sections ? Rows[row] : row; }

    // Fills the words from the fields of each row, which `fields(row, out)` gives.
    template <class Fields> void Pack(std::size_t count, Fields&& fields) {
        TFields least;
        TFields most;
        least.fill(~std::uint64_t{0});
        most.fill(0);
        // Each row's fields worked out once, for their ranges and then their words. From the heap:
        // a sort's buffers of huge pages stay with the list for its next sort, and these are not
        // needed after the packing.
        std::vector<TFields> rows(count);
        for (std::size_t i = 0; i < count; ++i) {
            TFields& row = rows[i];
            fields(i, row);
            for (std::size_t f = 0; f < kFields; ++f) {
                least[f] = std::min(least[f], row[f]);
                most[f] = std::max(most[f], row[f]);
            }
        }
        // From the least significant field on: each goes where the word so far has room.
        std::array<std::size_t, kFields> wordOf{};
        std::array<unsigned, kFields> shiftOf{};
        std::array<unsigned, kFields> widthOf{};
        std::size_t words = 0;
        unsigned used = 64;
        for (std::size_t f = kFields; f-- > 0;) {
            widthOf[f] = count == 0 ? 0 : static_cast<unsigned>(std::bit_width(most[f] - least[f]));
            if (widthOf[f] == 0) continue;
            if (used + widthOf[f] > 64) {
                ++words;
                used = 0;
            }
            wordOf[f] = words - 1;
            shiftOf[f] = used;
            used += widthOf[f];
        }
        for (std::size_t w = 0; w < words; ++w)
            Words.emplace_back(count);
        Flip.assign(words, 0);
        for (std::size_t f = 1; f < kFields; ++f)
            if (widthOf[f] != 0)
                Flip[words - 1 - wordOf[f]] |=
                    (widthOf[f] == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << widthOf[f]) - 1)
                    << shiftOf[f];
        std::array<std::uint64_t, kFields> word{};
        for (std::size_t i = 0; i < count; ++i) {
            const TFields& row = rows[i];
            word.fill(0);
            for (std::size_t f = 0; f < kFields; ++f)
                if (widthOf[f] != 0) word[wordOf[f]] |= (row[f] - least[f]) << shiftOf[f];
            // Counted from the least significant word: stored the other way round.
            for (std::size_t w = 0; w < words; ++w)
                Words[words - 1 - w][i] = word[w];
        }
        for (const auto& packed : Words)
            Columns.push_back(packed.data());
    }
};

// Sections in order among themselves by group type, then by day or key, and before or after the
// rows (of `groupType`) by group type, as their indices. False when two sections tie, which the
// compare breaks against their order.
bool PlaceSections(std::span<const TRowSortKey> sections, std::int32_t groupType, bool datesAscending,
                   std::vector<std::uint32_t>& before, std::vector<std::uint32_t>& after) {
    struct TPlaced {
        std::uint32_t GroupType;
        std::uint64_t Within;
        std::uint32_t Index;
    };
    std::vector<TPlaced> placed;
    placed.reserve(sections.size());
    for (const TRowSortKey& key : sections) {
        std::uint64_t within = 0;
        if (key.GroupType == kGroupDate)
            within = datesAscending ? OrderedBits(key.Order) : kLow32 - OrderedBits(key.Order);
        else if (key.GroupType == kGroupByKey)
            within = key.Key;
        placed.push_back({static_cast<std::uint32_t>(key.GroupType), within, key.Index});
    }
    const auto order = [](const TPlaced& left, const TPlaced& right) {
        return std::tie(left.GroupType, left.Within) < std::tie(right.GroupType, right.Within);
    };
    std::sort(placed.begin(), placed.end(), order);
    for (std::size_t i = 1; i < placed.size(); ++i)
        if (!order(placed[i - 1], placed[i])) return false;
    before.clear();
    after.clear();
    for (const TPlaced& section : placed)
        (section.GroupType < static_cast<std::uint32_t>(groupType) ? before : after).push_back(section.Index);
    return true;
}

// The packed keys of the rows, or nothing when the row compare does not rank them consistently:
// a row without the cell beside rows with it, cells of different kinds, NaN, a section beside
// rows of its own group type or beside rows of several, sections alike, texts that collate as
// the empty text. Equal dates of equal keys are found after the sort.
std::optional<TPackedKeys> PackKeys(const TRowSortKeys& keys, bool ascending, bool datesAscending) {
    TPackedKeys packed;
    bool others = false;
    bool oneGroupType = true;
    std::int32_t groupType = 0;
    std::array<bool, 2> withCell{false, false};
    std::array<bool, 2> withoutCell{false, false};
    std::array<std::optional<std::uint32_t>, 2> emptyRank;
    bool icons = false;
    for (const TRowSortKey& key : keys) {
        if (key.Section) {
            packed.Sections = true;
            continue;
        }
        if (others && key.GroupType != groupType) oneGroupType = false;
        groupType = key.GroupType;
        others = true;
        const std::size_t kind = KindOf(key);
        if (key.Cell == nullptr) {
            withoutCell[kind] = true;
            continue;
        }
        withCell[kind] = true;
        TCellOrder order = TCellOrder::Text;
        if (key.CellKind == kCellNumber) {
            order = TCellOrder::Number;
        } else if (key.CellKind == kCellAmount || key.CellKind == kCellProgress) {
            if (std::isnan(key.Value)) return std::nullopt;
            order = TCellOrder::Value;
        } else if (key.TextEmpty) {
            emptyRank[kind] = key.TextRank;
            icons = icons || !key.IconsEmpty;
        }
        if (packed.Orders[kind] != TCellOrder::None && packed.Orders[kind] != order) return std::nullopt;
        packed.Orders[kind] = order;
    }
    for (std::size_t kind = 0; kind < 2; ++kind)
        if (withCell[kind] && withoutCell[kind]) return std::nullopt;
    if (packed.Sections && others && !oneGroupType) return std::nullopt;

    if (packed.Sections) {
        std::vector<TRowSortKey> sections;
        for (const TRowSortKey& key : keys) {
            if (key.Section) {
                if (others && key.GroupType == groupType) return std::nullopt;
                sections.push_back(key);
            } else {
                packed.Rows.push_back(key.Index);
            }
        }
        if (!PlaceSections(sections, groupType, datesAscending, packed.Before, packed.After))
            return std::nullopt;
        packed.SectionKeys = std::move(sections);
    }
    packed.GroupType = groupType;
    // A text that collates as the empty one would tie with empty texts that their icons tell apart.
    for (const TRowSortKey& key : keys) {
        if (key.Section || key.Cell == nullptr) continue;
        const std::size_t kind = KindOf(key);
        if (packed.Orders[kind] == TCellOrder::Text && emptyRank[kind] && !key.TextEmpty &&
            key.TextRank == *emptyRank[kind])
            return std::nullopt;
    }
    // Empty texts fall back to their icons: the distinct lists ranked, the empty list first.
    std::map<std::vector<std::uint32_t>, std::uint32_t, TIconsLess> iconRanks;
    const auto iconsOf = [](const TRowSortKey& key) {
        return std::vector<std::uint32_t>(key.Cell->Icons.begin(), key.Cell->Icons.end());
    };
    if (icons) {
        for (const TRowSortKey& key : keys)
            if (!key.Section && key.Cell != nullptr && packed.Orders[KindOf(key)] == TCellOrder::Text &&
                key.TextEmpty && !key.IconsEmpty)
                iconRanks.try_emplace(iconsOf(key), 0);
        std::uint32_t rank = 0;
        for (auto& [list, slot] : iconRanks)
            slot = ++rank;
    }

    packed.Pack(packed.RowCount(keys.size()), [&](std::size_t row, TPackedKeys::TFields& fields) {
        const TRowSortKey& key = keys[packed.IndexOf(row)];
        const std::size_t kind = KindOf(key);
        // Value rows after the others in either direction.
        fields[0] = kind;
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        switch (packed.Orders[kind]) {
        case TCellOrder::None:
            break;
        case TCellOrder::Number:
            a = OrderedBits(key.Number);
            b = key.Key;
            if (!ascending) {
                a = kLow32 - a;
                b = ~b;
            }
            break;
        case TCellOrder::Value:
            a = OrderedBits(key.Value);
            if (!ascending) a = ~a;
            break;
        case TCellOrder::Text:
            a = key.TextRank;
            if (key.TextEmpty && !key.IconsEmpty) b = iconRanks.find(iconsOf(key))->second;
            if (!ascending) {
                a = kLow32 - a;
                b = kLow32 - b;
            }
            break;
        }
        fields[1] = a;
        fields[2] = b;
    });
    return packed;
}

// The merge sort itself, for what the packed keys cannot stand in for.
bool MergeOrder(TRowSortKeys& keys, bool ascending, bool datesAscending, TRowOrder& order) {
    const bool sorted = vtsort::MergeRuns(
        keys,
        [ascending, datesAscending](const TRowSortKey& left, const TRowSortKey& right) {
            const int result = CompareRowSortKeys(left, right, ascending, datesAscending);
            return ascending ? result <= 0 : result >= 0;
        },
        // The keys lie side by side: nothing to ask for early.
        [](const TRowSortKey&) {}, 0, [] {});
    if (!sorted) return false;
    order.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].Index;
    return true;
}

} // namespace

namespace {

// The order of the rows whose keys `packed` holds in the children's order (`count` children), as
// SortRowOrder gives it; `merge()` gives it where the packed keys cannot, and `numberOrdered(row)`
// tells whether packed row `row` is ordered by a number cell.
// `sorted(items)`, where given, is told the rows in their new order when the radix sort made it.
template <class Merge, class NumberOrdered, class Sorted>
bool OrderFromPacked(const TPackedKeys& packed, std::size_t count, bool ascending, TRowOrder& order,
                     Merge&& merge, NumberOrdered&& numberOrdered, Sorted&& sorted) {
    const std::vector<const std::uint64_t*>& words = packed.Columns;
    const std::size_t rows = packed.RowCount(count);
    // Equal dates of equal keys come out against their order under the merge sort ascending.
    const bool tiesAgainst =
        ascending && (packed.Orders[0] == TCellOrder::Number || packed.Orders[1] == TCellOrder::Number);
    // Below zero, zero or above zero as the key of row `left` is below, equal to or above that of
    // row `right`, from word `from` on.
    const auto compareWords = [&words](std::size_t left, std::size_t right, std::size_t from) {
        for (std::size_t w = from; w < words.size(); ++w)
            if (words[w][left] != words[w][right]) return words[w][left] < words[w][right] ? -1 : 1;
        return 0;
    };
    std::size_t runs = 1;
    // Steps to a key strictly below the one before: at every step, the rows stand exactly the other
    // way round, as a list built by date does for a sort by date descending.
    std::size_t falls = 0;
    for (std::size_t i = 1; i < rows; ++i) {
        const int result = compareWords(i - 1, i, 0);
        falls += result > 0 ? 1 : 0;
        if (result > 0 || (result == 0 && tiesAgainst && numberOrdered(i))) ++runs;
    }
    if (runs > 1 && runs <= kMergeRunsAtMost) return merge();

    order.clear();
    order.reserve(count);
    order.insert(order.end(), packed.Before.begin(), packed.Before.end());
    if (runs == 1) {
        for (std::size_t row = 0; row < rows; ++row)
            order.push_back(static_cast<std::uint32_t>(packed.IndexOf(row)));
    } else {
        // No two keys alike: their order turned round is the one order a sort can give.
        const bool reversed = falls + 1 == rows;
        vtsort::TSortBuffer<vtsort::TRadixItem> items;
        if (reversed) {
            items.resize(rows);
            for (std::size_t i = 0; i < rows; ++i) {
                const std::size_t row = rows - 1 - i;
                items[i] = {words[0][row], static_cast<std::uint32_t>(row)};
            }
        } else {
            items = vtsort::RadixSortIndices(rows, words);
        }
        // The radix sort leaves equal keys in their order; the merge sort puts equal dates of equal
        // keys the other way round (each starts a run of its own, and every merge takes the right
        // run's first), so each such group is turned round.
        if (tiesAgainst && !reversed)
            for (std::size_t i = 1; i < rows;) {
                std::size_t end = i;
                while (end < rows && items[end].Key == items[end - 1].Key &&
                       compareWords(items[end - 1].Index, items[end].Index, 1) == 0 &&
                       numberOrdered(items[end].Index))
                    ++end;
                if (end != i) std::reverse(items.data() + (i - 1), items.data() + end);
                i = end + 1;
            }
        for (std::size_t i = 0; i < rows; ++i) {
            if (packed.Sections && i + kPrefetchAhead < rows)
                __builtin_prefetch(&packed.Rows[items[i + kPrefetchAhead].Index]);
            order.push_back(static_cast<std::uint32_t>(packed.IndexOf(items[i].Index)));
        }
        sorted(items);
    }
    order.insert(order.end(), packed.After.begin(), packed.After.end());
    if (runs > 1) return true;
    // Rows in order: the list is too unless a section moves.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != i) return true;
    return false;
}

} // namespace

bool SortRowOrder(const TVTNode& parent, int column, bool ascending, bool datesAscending, TRowOrder& order) {
    if (parent.Children.size() < 2) return false;
    TRowSortKeys keys;
    MakeRowSortKeys(parent, column, keys);
    if (keys.size() < kRadixFrom) return MergeOrder(keys, ascending, datesAscending, order);
    const std::optional<TPackedKeys> packed = PackKeys(keys, ascending, datesAscending);
    if (!packed) return MergeOrder(keys, ascending, datesAscending, order);
    return OrderFromPacked(
        *packed, keys.size(), ascending, order,
        [&] { return MergeOrder(keys, ascending, datesAscending, order); },
        [&](std::size_t row) {
            return packed->Orders[KindOf(keys[packed->IndexOf(row)])] == TCellOrder::Number;
        },
        [](const vtsort::TSortBuffer<vtsort::TRadixItem>&) {});
}

// ---- Keys kept from one sort to the next ----

namespace {

// Shorter lists sort by the merge sort, which needs every key of each row anyway.
constexpr std::size_t kKeepFrom = kRadixFrom;
// The columns a list keeps the keys of at most: those sorted by last.
constexpr std::size_t kKeptColumns = 4;

constexpr std::uint8_t kKeptSection = 1;
constexpr std::uint8_t kKeptValueRow = 2;

// The keys of one column, packed as for an ascending sort, by the children's slots.
struct TKeptColumn {
    int Column = 0;
    // False for a column the packed keys cannot stand in for: it sorts from its rows each time.
    bool Packed = false;
    std::array<TCellOrder, 2> Orders{TCellOrder::None, TCellOrder::None};
    std::vector<std::vector<std::uint64_t>> Words;
    std::vector<std::uint64_t> Flip;
    std::uint64_t LastUse = 0;
    // Once ranked, the words give way to each row's rank among the distinct keys of the list, by
    // slot: those of the other rows first, then those of the value rows, each kind ascending. How
    // many rows hold each rank does not change with their order, so a sort places every row in
    // one pass, in the children's order, straight where its rank's rows begin.
    bool Ranked = false;
    vtsort::TKeptArray<std::uint32_t> Ranks;
    // Ranked with every rank held by one row (dates with their rows' keys): the rows' order is then
    // the same from any order of them, and the column keeps, in place of each slot's rank, the
    // slots in the order of their ranks. A sort reads them in sequence, no rank at random.
    bool Distinct = false;
    vtsort::TKeptArray<std::uint32_t> SlotsByRank;
    std::vector<std::uint32_t> RankCounts;
    // The ranks of the other rows: those of the value rows come after.
    std::uint32_t OtherRanks = 0;
    // Whether two rows ordered by a number cell share a rank: ascending, such rows then go against
    // the order they stood in, as the merge sort leaves them.
    bool NumberTies = false;
};

// What a long list keeps: for each present place of its children, the slot the tree numbers that
// child by (see TVTNodeTree::SlotChildren), and what it kept of the child under its slot.
struct TKeptList {
    // The children are the tree's slots Current[0], Current[1], ...
    vtsort::TKeptArray<std::uint32_t> Current;
    // Where a sort writes the slots' new order, which then changes places with Current: a million
    // slots are not copied once more, nor fresh pages cleared for them.
    vtsort::TKeptArray<std::uint32_t> Spare;
    // The tree's ChildOrderVersion when Current was last right.
    std::uint64_t Version = 0;
    vtsort::TKeptArray<std::uint8_t> Flags;
    std::int32_t GroupType = 0;
    // With Index naming a node.
    std::vector<TRowSortKey> Sections;
    std::vector<TKeptColumn> Columns;
    // The last sort by a ranked column, while the children stand in its order (the list's Version
    // is still the one it left): its column, directions, and where the rows begin after the
    // sections before them. The next sort by that column, either way, starts from it.
    struct TLastSort {
        int Column = -1;
        bool Ascending = true;
        bool DatesAscending = true;
        std::uint64_t Version = 0;
        std::size_t RowsFrom = 0;
    };
    TLastSort LastSort;

    // Whether the parent's children are still the slots in the kept order: the tree tells whether
    // they moved, so that no child nor the list of them is read.
    bool Holds(const TVTNodeTree& tree, const TVTNode& parent) const {
        return Version != 0 && Version == tree.ChildOrderVersion(&parent) &&
               parent.Children.size() == Current.size();
    }
    std::size_t Bytes() const {
        std::size_t bytes = (Current.capacity() + Spare.capacity()) * sizeof(std::uint32_t) +
                            Flags.capacity() + Sections.capacity() * sizeof(TRowSortKey);
        for (const TKeptColumn& column : Columns) {
            for (const auto& word : column.Words)
                bytes += word.capacity() * sizeof(std::uint64_t);
            bytes +=
                (column.Ranks.capacity() + column.SlotsByRank.capacity() + column.RankCounts.capacity()) *
                sizeof(std::uint32_t);
        }
        return bytes;
    }
};

// What the collation of texts depends on.
std::string CollationName() {
    const char* collate = std::setlocale(LC_COLLATE, nullptr);
    return QLocale().name().toStdString() + '/' + (collate != nullptr ? collate : "");
}

class TKeptKeys final : public TVTNodeTree::TKeptSortState {
public:
    // The lists kept, after dropping every one made before a row was written or the collation
    // changed.
    std::unordered_map<const TVTNode*, TKeptList>& Lists() {
        const std::uint64_t epoch = RowWriteEpoch();
        std::string collation = CollationName();
        if (epoch != epoch_ || collation != collation_) {
            lists_.clear();
            epoch_ = epoch;
            collation_ = std::move(collation);
        }
        return lists_;
    }
    std::uint64_t NextUse() { return ++uses_; }
    std::size_t Bytes() const override {
        std::size_t bytes = 0;
        for (const auto& [parent, list] : lists_)
            bytes += list.Bytes();
        return bytes;
    }

private:
    std::unordered_map<const TVTNode*, TKeptList> lists_;
    std::uint64_t epoch_ = 0;
    std::string collation_;
    std::uint64_t uses_ = 0;
};

TKeptKeys& KeptKeysOf(TVTNodeTree& tree) {
    auto& state = tree.KeptSortState();
    auto* kept = dynamic_cast<TKeptKeys*>(state.get());
    if (kept == nullptr) {
        state = std::make_unique<TKeptKeys>();
        kept = static_cast<TKeptKeys*>(state.get());
    }
    return *kept;
}

// A list for the parent's children, numbered by the tree's slots.
TKeptList MakeKeptList(TVTNodeTree& tree, TVTNode* parent) {
    TKeptList list;
    if (!tree.SlotChildren(parent)) return list;
    const std::vector<std::uint32_t> order = tree.SlotOrder(parent);
    list.Current.assign(order.begin(), order.end());
    list.Version = tree.ChildOrderVersion(parent);
    return list;
}

// Keeps the column's keys, made in the children's order, in the list.
TKeptColumn& KeepColumn(TKeptList& list, int column, const TRowSortKeys& keys, std::uint64_t use) {
    if (list.Flags.empty()) {
        // What does not depend on the column, from the first column's keys.
        list.Flags.resize(keys.size());
        for (const TRowSortKey& key : keys) {
            const std::uint32_t node = list.Current[key.Index];
            list.Flags[node] = static_cast<std::uint8_t>((key.Section ? kKeptSection : 0) |
                                                         (key.ValueRow ? kKeptValueRow : 0));
            if (key.Section) {
                TRowSortKey section = key;
                section.Cell = nullptr;
                section.Index = node;
                list.Sections.push_back(section);
            } else {
                list.GroupType = key.GroupType;
            }
        }
        // By node, to be found again in any order of the children.
        std::sort(list.Sections.begin(), list.Sections.end(),
                  [](const TRowSortKey& left, const TRowSortKey& right) { return left.Index < right.Index; });
    }
    if (list.Columns.size() >= kKeptColumns) {
        const auto oldest = std::min_element(
            list.Columns.begin(), list.Columns.end(),
            [](const TKeptColumn& left, const TKeptColumn& right) { return left.LastUse < right.LastUse; });
        list.Columns.erase(oldest);
    }
    TKeptColumn& kept = list.Columns.emplace_back();
    kept.Column = column;
    kept.LastUse = use;
    const std::optional<TPackedKeys> packed = PackKeys(keys, true, true);
    if (!packed) return kept;
    kept.Packed = true;
    kept.Orders = packed->Orders;
    kept.Flip = packed->Flip;
    const std::size_t rows = packed->RowCount(keys.size());
    for (std::size_t w = 0; w < packed->Words.size(); ++w) {
        std::vector<std::uint64_t>& word = kept.Words.emplace_back(keys.size(), 0);
        const std::uint64_t* from = packed->Words[w].data();
        for (std::size_t row = 0; row < rows; ++row)
            word[list.Current[packed->IndexOf(row)]] = from[row];
    }
    return kept;
}

// No slot kept for a rank.
constexpr std::uint32_t kNoRank = ~std::uint32_t{0};

// A ranked row's key in the direction: descending turns each kind's ranks round and keeps the
// kinds in their order.
std::uint32_t RankedKey(const TKeptColumn& kept, std::uint32_t rank, bool ascending) {
    if (ascending) return rank;
    const auto total = static_cast<std::uint32_t>(kept.RankCounts.size());
    return rank < kept.OtherRanks ? kept.OtherRanks - 1 - rank : kept.OtherRanks + (total - 1 - rank);
}

// The packed keys of the children in their present order, for the direction, from those kept.
std::optional<TPackedKeys> PackedFromKept(const TKeptList& list, const TKeptColumn& kept, bool ascending,
                                          bool datesAscending) {
    // Distinct ranks sort by their slots alone (SortByDistinctRanks): where that cannot, the rows tell.
    if (kept.Ranked && kept.Distinct) return std::nullopt;
    TPackedKeys packed;
    packed.Orders = kept.Orders;
    packed.GroupType = list.GroupType;
    packed.Sections = !list.Sections.empty();
    const std::size_t count = list.Current.size();
    const std::size_t rows = count - list.Sections.size();
    const std::size_t words = kept.Ranked ? 1 : kept.Words.size();
    for (std::size_t w = 0; w < words; ++w)
        packed.Words.emplace_back(rows);
    if (packed.Sections) packed.Rows.resize(rows);
    std::vector<TRowSortKey> sections;
    std::size_t row = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) {
            const std::uint32_t ahead = list.Current[i + kPrefetchAhead];
            __builtin_prefetch(&list.Flags[ahead]);
            if (kept.Ranked)
                __builtin_prefetch(&kept.Ranks[ahead]);
            else
                for (std::size_t w = 0; w < words; ++w)
                    __builtin_prefetch(&kept.Words[w][ahead]);
        }
        const std::uint32_t node = list.Current[i];
        if ((list.Flags[node] & kKeptSection) != 0) {
            const auto found = std::lower_bound(
                list.Sections.begin(), list.Sections.end(), node,
                [](const TRowSortKey& section, std::uint32_t at) { return section.Index < at; });
            if (found == list.Sections.end() || found->Index != node) return std::nullopt;
            TRowSortKey section = *found;
            section.Index = static_cast<std::uint32_t>(i);
            sections.push_back(section);
            continue;
        }
        if (row == rows) return std::nullopt;
        if (packed.Sections) packed.Rows[row] = static_cast<std::uint32_t>(i);
        if (kept.Ranked)
            packed.Words[0][row] = RankedKey(kept, kept.Ranks[node], ascending);
        else
            for (std::size_t w = 0; w < words; ++w)
                packed.Words[w][row] = kept.Words[w][node] ^ (ascending ? 0 : kept.Flip[w]);
        ++row;
    }
    if (row != rows) return std::nullopt;
    if (packed.Sections &&
        !PlaceSections(sections, packed.GroupType, datesAscending, packed.Before, packed.After))
        return std::nullopt;
    for (const auto& word : packed.Words)
        packed.Columns.push_back(word.data());
    return packed;
}

// The pass of a ranked sort that writes each row's slot straight to its place among the rows. Even
// at a million rows of over a hundred thousand keys, whose places lie all over four megabytes,
// this one pass took about three quarters of the time of a first pass into buckets of neighbouring
// keys and a second within each: its stores wait on nothing.
struct TDirectPass {
    const std::uint32_t* Current = nullptr;
    const std::uint32_t* RankOf = nullptr;
    // Null for a list without sections.
    const std::uint8_t* Flags = nullptr;
    std::size_t Count = 0;
    std::size_t Rows = 0;
    // Where the next row of each key goes among the rows.
    std::uint32_t* Next = nullptr;
    std::uint32_t* Placed = nullptr;
};

// Each row's slot to its place, in the children's order; `section(node)` takes each section met.
// Counts how many times a key falls below the one before it. False when a slot or a rank lies
// outside the list, the rows outnumber those kept, a key's rows outnumber its count or a section
// is not the list's.
template <bool Ascending, class Section>
__attribute__((noinline)) bool DirectRanks(const TDirectPass& pass, const TKeptColumn& kept,
                                           Section&& section, std::size_t& runs) {
    // All in locals: in the sort's body its counters lived in memory, and each row waited on the
    // store of the last.
    const std::uint32_t* const current = pass.Current;
    const std::uint32_t* const rankOf = pass.RankOf;
    const std::uint8_t* const flags = pass.Flags;
    std::uint32_t* const next = pass.Next;
    std::uint32_t* const placed = pass.Placed;
    const std::size_t count = pass.Count;
    const std::size_t rows = pass.Rows;
    const auto ranks = static_cast<std::uint32_t>(kept.RankCounts.size());
    const std::uint32_t otherRanks = kept.OtherRanks;
    const std::uint32_t otherBase = otherRanks - 1;
    const std::uint32_t valueBase = otherRanks + ranks - 1;
    const std::size_t readAhead = count >= vtsort::kFarFrom ? vtsort::kFarAhead : kPrefetchAhead;
    const std::size_t lastChild = count - 1;
    std::size_t row = 0;
    std::size_t below = 0;
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t ahead = current[std::min(i + readAhead, lastChild)];
        __builtin_prefetch(&rankOf[ahead]);
        if (flags != nullptr) __builtin_prefetch(&flags[ahead]);
        const std::uint32_t node = current[i];
        if (node >= count) return false;
        if (flags != nullptr && (flags[node] & kKeptSection) != 0) {
            if (!section(node)) return false;
            continue;
        }
        const std::uint32_t rank = rankOf[node];
        if (row == rows || rank >= ranks) return false;
        ++row;
        std::uint32_t key = rank;
        if constexpr (!Ascending) key = (rank < otherRanks ? otherBase : valueBase) - rank;
        below += key < last ? 1 : 0;
        last = key;
        const std::uint32_t to = next[key]++;
        // Only the last key's rows could run past the end.
        if (to >= rows) return false;
        placed[to] = node;
    }
    if (row != rows) return false;
    runs += below;
    return true;
}

// The sort by a kept column of distinct ranks: the slots in the order of their ranks, each kind
// turned round descending, between the sections that go before and after them. No row's rank is
// read, and no order of the rows matters: rows of distinct keys have one order.
std::optional<bool> SortByDistinctRanks(TVTNodeTree& tree, TVTNode* parent, TKeptList& list,
                                        const TKeptColumn& kept, bool ascending, bool datesAscending) {
    const std::size_t count = list.Current.size();
    const std::size_t rows = count - list.Sections.size();
    const std::uint32_t* byRank = kept.SlotsByRank.data();
    if (kept.SlotsByRank.size() != rows || kept.RankCounts.size() != rows || kept.OtherRanks > rows)
        return std::nullopt;
    std::vector<std::uint32_t> before;
    std::vector<std::uint32_t> after;
    if (!list.Sections.empty() &&
        !PlaceSections(list.Sections, list.GroupType, datesAscending, before, after))
        return std::nullopt;
    auto& order = list.Spare;
    order.resize(count);
    std::uint32_t* const to = order.data();
    std::copy(before.begin(), before.end(), to);
    std::uint32_t* const rowsTo = to + before.size();
    if (ascending) {
        std::copy(byRank, byRank + rows, rowsTo);
    } else {
        const std::size_t others = kept.OtherRanks;
        std::reverse_copy(byRank, byRank + others, rowsTo);
        std::reverse_copy(byRank + others, byRank + rows, rowsTo + others);
    }
    std::copy(after.begin(), after.end(), rowsTo + rows);
    // Compared with the present order only up to the first place they differ: a sort that moves
    // the rows reads next to nothing of it, where a million rows read in full took a third of the
    // sort.
    if (std::equal(order.begin(), order.end(), list.Current.begin())) return false;
    // The slots kept by rank are those of the rows, each once, and the sections are the list's,
    // each once: the order holds each child's slot once.
    if (!tree.PlaceKnownSlots(parent, order)) {
        list.Current.clear();
        return std::nullopt;
    }
    std::swap(list.Current, list.Spare);
    list.Version = tree.ChildOrderVersion(parent);
    return true;
}

// Whether the children stand as the last sort by this ranked column left them, with days the same
// way.
bool InLastSortsOrder(const TKeptList& list, const TKeptColumn& kept, bool datesAscending) {
    const TKeptList::TLastSort& last = list.LastSort;
    return last.Column == kept.Column && last.Version == list.Version &&
           last.DatesAscending == datesAscending;
}

// The sort by a ranked column from the order that the last sort by it left, the other way round
// (a second click on its header) or the same way: each rank's rows stand together there, in the
// order the new sort keeps them (a stable sort keeps equal keys in their order), so that the
// ranks' blocks are copied in the new order of the ranks and no row's rank is read. Ascending, a
// block of rows ordered by a number cell is turned round, as the merge sort leaves them. The
// sections stand where they stood.
std::optional<bool> SortFromLastOrder(TVTNodeTree& tree, TVTNode* parent, TKeptList& list,
                                      const TKeptColumn& kept, bool ascending, bool datesAscending) {
    const std::size_t count = list.Current.size();
    const std::size_t rows = count - list.Sections.size();
    const std::size_t rowsFrom = list.LastSort.RowsFrom;
    const auto ranks = static_cast<std::uint32_t>(kept.RankCounts.size());
    if (rowsFrom > list.Sections.size()) return std::nullopt;
    // Where each rank's rows begin among the rows as they stand.
    vtsort::TSortBuffer<std::uint32_t> start(ranks);
    std::size_t at = 0;
    for (std::uint32_t key = 0; key < ranks; ++key) {
        const std::uint32_t rank = RankedKey(kept, key, list.LastSort.Ascending);
        start[rank] = static_cast<std::uint32_t>(at);
        at += kept.RankCounts[rank];
    }
    if (at != rows) return std::nullopt;
    const bool tiesAgainst = ascending && kept.NumberTies;
    const std::uint32_t* from = list.Current.data() + rowsFrom;
    auto& order = list.Spare;
    order.resize(count);
    std::copy(list.Current.begin(), list.Current.begin() + static_cast<std::ptrdiff_t>(rowsFrom),
              order.begin());
    std::copy(list.Current.begin() + static_cast<std::ptrdiff_t>(rowsFrom + rows), list.Current.end(),
              order.begin() + static_cast<std::ptrdiff_t>(rowsFrom + rows));
    std::uint32_t* to = order.data() + rowsFrom;
    for (std::uint32_t key = 0; key < ranks; ++key) {
        const std::uint32_t rank = RankedKey(kept, key, ascending);
        const std::uint32_t size = kept.RankCounts[rank];
        const std::uint32_t* block = from + start[rank];
        if (tiesAgainst && size > 1 && kept.Orders[rank < kept.OtherRanks ? 0 : 1] == TCellOrder::Number)
            std::reverse_copy(block, block + size, to);
        else
            std::copy(block, block + size, to);
        to += size;
    }
    if (std::equal(order.begin(), order.end(), list.Current.begin())) return false;
    // A reorder of the slots the list holds, each once while its version holds.
    if (!tree.PlaceKnownSlots(parent, order)) {
        list.Current.clear();
        return std::nullopt;
    }
    std::swap(list.Current, list.Spare);
    list.Version = tree.ChildOrderVersion(parent);
    list.LastSort = {kept.Column, ascending, datesAscending, list.Version, rowsFrom};
    return true;
}

// The sort by a kept column ranked, as the general way below sorts it: the rows' ranks read once
// in the children's order, each row's slot written straight to its place among the rows (where
// its rank's rows begin, after those of its rank met before), so that one pass over the list gives
// the slots' new order; equal dates of equal keys ascending are then turned round. Nothing when the
// children moved since the list was last right, or when the general way does better or decides
// (rows in order, a few runs, sections alike).
std::optional<bool> SortByKeptRanks(TVTNodeTree& tree, TVTNode* parent, TKeptList& list,
                                    const TKeptColumn& kept, bool ascending, bool datesAscending) {
    const std::size_t count = parent->Children.size();
    if (!kept.Ranked || !list.Holds(tree, *parent) || list.Sections.size() > count) return std::nullopt;
    if (kept.Distinct) return SortByDistinctRanks(tree, parent, list, kept, ascending, datesAscending);
    if (kept.Ranks.size() != count) return std::nullopt;
    if (InLastSortsOrder(list, kept, datesAscending))
        return SortFromLastOrder(tree, parent, list, kept, ascending, datesAscending);
    const std::size_t rows = count - list.Sections.size();
    // Each row's rank as a key in the direction of the sort, and where the rows of each key begin
    // among the rows. RankedKey is its own inverse: the key's rank gives its count.
    const auto ranks = static_cast<std::uint32_t>(kept.RankCounts.size());
    vtsort::TSortBuffer<std::uint32_t> next(ranks);
    {
        std::uint32_t start = 0;
        for (std::uint32_t key = 0; key < ranks; ++key) {
            next[key] = start;
            start += kept.RankCounts[RankedKey(kept, key, ascending)];
        }
        if (start != rows) return std::nullopt;
    }
    const bool withSections = !list.Sections.empty();
    // Ascending, rows ordered by a number cell that share a rank (equal dates of equal keys) go
    // against their order, as under the merge sort.
    const bool tiesAgainst = ascending && kept.NumberTies;
    const auto numberRank = [&kept](std::uint32_t rank) {
        return kept.Orders[rank < kept.OtherRanks ? 0 : 1] == TCellOrder::Number;
    };
    // The slots of the rows in their new order, with room for the sections before them.
    auto& order = list.Spare;
    order.resize(count);
    std::uint32_t* placed = order.data() + list.Sections.size();
    // With Index naming the node.
    std::vector<TRowSortKey> sections;
    // The rows are in order when no key is below the one before it.
    std::size_t runs = 1;
    const auto takeSection = [&](std::uint32_t node) {
        const auto found =
            std::lower_bound(list.Sections.begin(), list.Sections.end(), node,
                             [](const TRowSortKey& section, std::uint32_t at) { return section.Index < at; });
        if (found == list.Sections.end() || found->Index != node) return false;
        sections.push_back(*found);
        return true;
    };
    TDirectPass pass;
    pass.Current = list.Current.data();
    pass.RankOf = kept.Ranks.data();
    pass.Flags = withSections ? list.Flags.data() : nullptr;
    pass.Count = count;
    pass.Rows = rows;
    pass.Next = next.data();
    pass.Placed = placed;
    if (!(ascending ? DirectRanks<true>(pass, kept, takeSection, runs)
                    : DirectRanks<false>(pass, kept, takeSection, runs)))
        return std::nullopt;
    // Rows in order leave the list in order unless a section moves, or two rows that go against
    // their order stand side by side: the general way tells.
    if (runs == 1 && !tiesAgainst) {
        if (withSections) return std::nullopt;
        list.LastSort = {kept.Column, ascending, datesAscending, list.Version, 0};
        return false;
    }
    if (runs <= kMergeRunsAtMost) return std::nullopt;
    // Each rank's rows were placed in the order met: those to go against it are turned round.
    if (tiesAgainst) {
        std::uint32_t start = 0;
        for (std::uint32_t key = 0; key < ranks; ++key) {
            const std::uint32_t size = kept.RankCounts[key];
            if (size > 1 && numberRank(key)) std::reverse(placed + start, placed + start + size);
            start += size;
        }
    }
    std::size_t rowsFrom = 0;
    if (withSections) {
        std::vector<std::uint32_t> before;
        std::vector<std::uint32_t> after;
        if (!PlaceSections(sections, list.GroupType, datesAscending, before, after)) return std::nullopt;
        rowsFrom = before.size();
        // The rows move up behind the sections that go before them.
        if (before.size() != list.Sections.size())
            std::copy(placed, placed + rows, order.begin() + static_cast<std::ptrdiff_t>(before.size()));
        std::copy(before.begin(), before.end(), order.begin());
        std::copy(after.begin(), after.end(),
                  order.begin() + static_cast<std::ptrdiff_t>(before.size() + rows));
    }
    // Each rank's rows filling exactly the places its count gives them puts every row's place
    // written once, by a row of the list, and the sections are those of the list, each once: the
    // order then holds each child's slot once (the list held them so while its version held), and
    // the tree need not check it again.
    bool filled = true;
    {
        std::uint32_t end = 0;
        for (std::uint32_t key = 0; filled && key < ranks; ++key) {
            end += kept.RankCounts[RankedKey(kept, key, ascending)];
            filled = next[key] == end;
        }
    }
    if (!(filled ? tree.PlaceKnownSlots(parent, order) : tree.PlaceSlots(parent, order))) {
        // The children stand as they stood: the general way makes the list anew.
        list.Current.clear();
        return std::nullopt;
    }
    std::swap(list.Current, list.Spare);
    list.Version = tree.ChildOrderVersion(parent);
    // Each rank's rows stand together only where they filled their places.
    list.LastSort = filled
                        ? TKeptList::TLastSort{kept.Column, ascending, datesAscending, list.Version, rowsFrom}
                        : TKeptList::TLastSort{};
    return true;
}

} // namespace

bool SortChildrenByKeptKeys(TVTNodeTree& tree, TVTNode* parent, int column, bool ascending,
                            bool datesAscending) {
    const std::size_t count = parent->Children.size();
    if (count < kKeepFrom) {
        TRowOrder order;
        if (!SortRowOrder(*parent, column, ascending, datesAscending, order)) return false;
        tree.ReorderChildren(parent, order);
        return true;
    }
    TKeptKeys& keptKeys = KeptKeysOf(tree);
    auto& lists = keptKeys.Lists();
    auto found = lists.find(parent);
    if (found != lists.end()) {
        TKeptList& list = found->second;
        const auto keptColumn =
            std::find_if(list.Columns.begin(), list.Columns.end(),
                         [column](const TKeptColumn& kept) { return kept.Column == column; });
        if (keptColumn != list.Columns.end()) {
            keptColumn->LastUse = keptKeys.NextUse();
            if (const std::optional<bool> sorted =
                    SortByKeptRanks(tree, parent, list, *keptColumn, ascending, datesAscending))
                return *sorted;
        }
    }
    if (found != lists.end() && !found->second.Holds(tree, *parent)) {
        lists.erase(found);
        found = lists.end();
    }
    if (found == lists.end()) found = lists.emplace(parent, MakeKeptList(tree, parent)).first;
    TKeptList& list = found->second;
    const std::uint64_t use = keptKeys.NextUse();

    TRowSortKeys keys;
    // The rows' ranks in their new order, when this sort ranks the column's keys.
    std::vector<std::uint32_t> ranks;
    const auto merge = [&](TRowOrder& into) {
        if (keys.empty()) MakeRowSortKeys(*parent, column, keys);
        return MergeOrder(keys, ascending, datesAscending, into);
    };
    const auto keptColumn = std::find_if(list.Columns.begin(), list.Columns.end(),
                                         [column](const TKeptColumn& kept) { return kept.Column == column; });
    TKeptColumn* kept = nullptr;
    if (keptColumn != list.Columns.end()) {
        kept = &*keptColumn;
        kept->LastUse = use;
    } else {
        MakeRowSortKeys(*parent, column, keys);
        kept = &KeepColumn(list, column, keys, use);
    }

    TRowOrder order;
    bool sorted = false;
    std::optional<TPackedKeys> packed;
    if (kept->Packed) packed = PackedFromKept(list, *kept, ascending, datesAscending);
    if (!packed) {
        sorted = merge(order);
    } else {
        sorted = OrderFromPacked(
            *packed, count, ascending, order, [&] { return merge(order); },
            [&](std::size_t row) {
                const bool valueRow = (list.Flags[list.Current[packed->IndexOf(row)]] & kKeptValueRow) != 0;
                return packed->Orders[valueRow ? 1 : 0] == TCellOrder::Number;
            },
            [&](const vtsort::TSortBuffer<vtsort::TRadixItem>& items) {
                // Ranked from a sort of one word, whose items hold the whole key.
                if (kept->Ranked || kept->Words.size() != 1) return;
                if (items.empty()) return;
                const std::uint64_t kindBits = ~kept->Flip[0];
                // Rows of one kind leave it out of their keys: it is then the first row's. Of two
                // kinds, the value rows' come last, with the kind's bit.
                const bool kindInKey = (items.back().Key & kindBits) != 0;
                const std::size_t soleKind =
                    (list.Flags[list.Current[packed->IndexOf(items.front().Index)]] & kKeptValueRow) != 0 ? 1
                                                                                                          : 0;
                const auto kindOf = [&](std::uint64_t key) -> std::size_t {
                    if (!kindInKey) return soleKind;
                    return (key & kindBits) != 0 ? 1 : 0;
                };
                ranks.resize(items.size());
                // Each row's rank within its kind, in the direction of this sort.
                std::uint32_t rank = 0;
                std::array<std::uint32_t, 2> most{0, 0};
                std::array<bool, 2> seen{false, false};
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i > 0 && items[i].Key != items[i - 1].Key)
                        rank = (items[i].Key & kindBits) != (items[i - 1].Key & kindBits) ? 0 : rank + 1;
                    const std::size_t kind = kindOf(items[i].Key);
                    ranks[i] = rank;
                    most[kind] = std::max(most[kind], rank);
                    seen[kind] = true;
                }
                // The kinds keep their order either way; a descending sort meets each kind's keys
                // from the largest down, so its ranks turned round are those of an ascending one.
                const std::uint32_t others = seen[0] ? most[0] + 1 : 0;
                kept->OtherRanks = others;
                kept->RankCounts.assign(others + (seen[1] ? most[1] + 1 : 0), 0);
                for (std::size_t i = 0; i < items.size(); ++i) {
                    const std::size_t kind = kindOf(items[i].Key);
                    const std::uint32_t within = ascending ? ranks[i] : most[kind] - ranks[i];
                    ranks[i] = kind == 0 ? within : others + within;
                    if (++kept->RankCounts[ranks[i]] == 2 && kept->Orders[kind] == TCellOrder::Number)
                        kept->NumberTies = true;
                }
            });
    }
    if (!sorted) return false;

    // The children's slots in their new order.
    vtsort::TKeptArray<std::uint32_t> current(count);
    // The rows outside sections stand between those before and those after them.
    const std::size_t ranksFrom = packed ? packed->Before.size() : 0;
    std::uint32_t* rankOf = nullptr;
    // Every rank held by one row: the rows' ranks in their new order are then 0, 1, 2... of each
    // kind, and the slots are kept by rank, written in sequence.
    const bool distinct = !ranks.empty() && kept->RankCounts.size() == ranks.size();
    std::uint32_t* slotByRank = nullptr;
    if (distinct) {
        kept->SlotsByRank.assign(ranks.size(), kNoRank);
        slotByRank = kept->SlotsByRank.data();
    } else if (!ranks.empty()) {
        kept->Ranks.assign(count, 0);
        rankOf = kept->Ranks.data();
    }
    for (std::size_t to = 0; to < count; ++to) {
        if (to + 2 * kPrefetchAhead < count)
            __builtin_prefetch(&list.Current[order[to + 2 * kPrefetchAhead]]);
        if (to + kPrefetchAhead < count) {
            const std::uint32_t ahead = list.Current[order[to + kPrefetchAhead]];
            if (rankOf != nullptr) __builtin_prefetch(&rankOf[ahead], 1);
        }
        const std::uint32_t node = list.Current[order[to]];
        current[to] = node;
        if (to >= ranksFrom && to - ranksFrom < ranks.size()) {
            if (rankOf != nullptr) rankOf[node] = ranks[to - ranksFrom];
            if (slotByRank != nullptr) slotByRank[ranks[to - ranksFrom]] = node;
        }
    }
    // Each rank given its one slot, each slot one of the children's: a sort may then place them
    // as they stand.
    kept->Distinct = distinct && std::none_of(kept->SlotsByRank.begin(), kept->SlotsByRank.end(),
                                              [count](std::uint32_t slot) { return slot >= count; });
    if (distinct && !kept->Distinct) kept->SlotsByRank = {};
    if (rankOf != nullptr || kept->Distinct) {
        kept->Ranked = true;
        kept->Words.clear();
        kept->Words.shrink_to_fit();
    }
    if (!tree.PlaceSlots(parent, current)) {
        // Slots that are not the children's: placed as any reorder places them, and nothing kept
        // of them.
        lists.erase(parent);
        tree.ReorderChildren(parent, order);
        return true;
    }
    list.Current = std::move(current);
    list.Version = tree.ChildOrderVersion(parent);
    if (rankOf != nullptr) list.LastSort = {column, ascending, datesAscending, list.Version, ranksFrom};
    return true;
}

} // namespace VTUtils
