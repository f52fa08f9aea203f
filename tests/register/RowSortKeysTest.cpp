// The register's sort over keys read once per row gives exactly the order of the row compare it
// stands in for: every column, both directions, both orders of days, ties, missing cells, cells of
// mixed kinds, texts that collate alike and cells told apart by their icons only.

#include "RowSortKeys.h"
#include "TransactionRows.h"
#include "Transactionstreeutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace VTUtils;

namespace {

constexpr int kColumns = 4;

// A tree of every kind of row, made alike from the same seed.
void Fill(TVTNodeTree& tree, unsigned seed) {
    tree.Columns().clear();
    for (int tag = 0; tag < kColumns; ++tag)
        tree.Columns().push_back({tag, 110, 24, true, false, true, tag});
    std::mt19937 random(seed);
    const auto pick = [&random](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    const std::u16string texts[] = {u"",   u"apple", u"Apple", u"\u00e4pfel",  u"Zebra",  u"zebra", u"a b",
                                    u"ab", u"10",    u"9",     u"\u00c9clair", u"eclair", u"apple"};
    const double values[] = {0.0, -0.0, 1.5, -2.0, 1.5, std::numeric_limits<double>::quiet_NaN(), 7.0};
    const std::int32_t groupTypes[] = {kGroupDate,  kGroupDate, kGroupByKey,
                                       kGroupTotal, kGroupNone, kGroupIncome};
    const std::int32_t kinds[] = {kRowSection, kRowGroup, kRowValueGroup, kRowSplit, kRowEntry, kRowEntry};
    const std::int8_t cellKinds[] = {kCellText, kCellNumber, kCellAmount, kCellProgress, kCellText};
    std::uint64_t key = 1;
    const auto addRows = [&](TVTNode* parent, int count) {
        for (int i = 0; i < count; ++i) {
            // Some keys repeat, so that equal dates fall back to equal keys as well.
            VTRow& row = RefillOrAddRow(tree, parent, nullptr, pick(5) == 0 ? 7 : key++, kinds[pick(6)]);
            row.GroupType = groupTypes[pick(6)];
            row.Order = pick(4);
            row.Cells.resize(static_cast<std::size_t>(pick(kColumns + 1)));
            for (VTColumn& cell : row.Cells) {
                cell.Kind = cellKinds[pick(5)];
                cell.Number = pick(3);
                cell.Value = values[pick(7)];
                cell.Text = texts[pick(13)];
                cell.Icons.clear();
                for (int icon = pick(4); icon > 0; --icon)
                    cell.Icons.push_back(static_cast<std::uint32_t>(pick(3)));
            }
        }
    };
    addRows(tree.Root(), 60);
    for (const auto& child : tree.Root()->Children)
        if (pick(3) == 0) addRows(child.get(), 1 + pick(40));
}

void Collect(const TVTNode& node, std::vector<const VTRow*>& rows) {
    for (const auto& child : node.Children) {
        rows.push_back(&child->Row);
        Collect(*child, rows);
    }
}

// The rows in the order shown, as (key, order, first text) so that two trees compare.
std::vector<std::tuple<std::uint64_t, std::int32_t, std::u16string>> Shown(const TVTNodeTree& tree) {
    std::vector<const VTRow*> rows;
    Collect(*tree.Root(), rows);
    std::vector<std::tuple<std::uint64_t, std::int32_t, std::u16string>> shown;
    for (const VTRow* row : rows)
        shown.emplace_back(row->Key, row->Order, row->Cells.empty() ? u"-" : row->Cells[0].Text.str());
    return shown;
}

TEST(RowSortKeys, SortExactlyAsTheRowCompareForEveryColumnAndDirection) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (int column = -1; column <= kColumns; ++column) {
            for (const bool ascending : {true, false}) {
                for (const bool datesAscending : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << "seed " << seed << " column " << column << " ascending " << ascending
                                 << " dates ascending " << datesAscending);
                    TVTNodeTree byRows, byKeys;
                    Fill(byRows, seed);
                    Fill(byKeys, seed);
                    ASSERT_EQ(Shown(byRows), Shown(byKeys));
                    byRows.Sort(
                        [&](const TVTNode& l, const TVTNode& r, int c) {
                            return CompareRows(&l.Row, &r.Row, c, ascending, datesAscending);
                        },
                        column, ascending);
                    byKeys.SetSortColumn(column);
                    byKeys.SetSortAscending(ascending);
                    TTransactionRows rows;
                    rows.DatesAscending = datesAscending;
                    rows.SortTree(byKeys);
                    EXPECT_EQ(Shown(byRows), Shown(byKeys));
                }
            }
        }
    }
}

TEST(RowSortKeys, CompareAsTheRowsDoPairByPair) {
    TVTNodeTree tree;
    Fill(tree, 99);
    for (int column = -1; column <= kColumns; ++column) {
        TRowSortKeys keys;
        MakeRowSortKeys(*tree.Root(), column, keys);
        const auto& children = tree.Root()->Children;
        ASSERT_EQ(keys.size(), children.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            for (std::size_t j = 0; j < keys.size(); ++j)
                for (const bool ascending : {true, false}) {
                    const int expected =
                        CompareRows(&children[i]->Row, &children[j]->Row, column, ascending, true);
                    const int got = CompareRowSortKeys(keys[i], keys[j], ascending, true);
                    ASSERT_EQ(got < 0, expected < 0) << column << ' ' << i << ' ' << j;
                    ASSERT_EQ(got > 0, expected > 0) << column << ' ' << i << ' ' << j;
                }
    }
}

} // namespace
