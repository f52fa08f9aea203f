// The register's sort over keys read once per row gives exactly the order of the row compare it
// stands in for: every column, both directions, both orders of days, ties, missing cells, cells of
// mixed kinds, texts that collate alike and cells told apart by their icons only; and so does its
// radix sort over the register's own lists, long ones read in memory order among them. Keys kept
// from one sort to the next never outlive what they were read from, whichever way a row changes.

#include "RowSortKeys.h"
#include "MergeRuns.h"
#include "TransactionRows.h"
#include "Transactionstreeutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>

using namespace VTUtils;

namespace {

// Puts the parent's children in a random order, as the tree lets a list reorder them.
void ShuffleChildren(TVTNodeTree& tree, TVTNode* parent, std::mt19937& random) {
    std::vector<std::uint32_t> order(parent->Children.size());
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), random);
    tree.ReorderChildren(parent, order);
}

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

// ---- Lists as the register builds them: rows of one group type, sections apart ----

// Reversed: sorted by the column the other way round first.
enum class TStart { Shuffled, Sorted, Appended, Reversed };

struct TListShape {
    const char* name;
    std::size_t rows;
    // Group rows among the entry rows, with cells of the same kinds.
    bool groupRows;
    // Sections before the rows (income, expenses), after them (Total, days, keyed groups).
    bool sections;
    // Rows of one date that share a key: ties the compare breaks against their order.
    bool sharedKeys;
    TStart start;
};

const TListShape kShapes[] = {
    {"empty", 0, false, false, false, TStart::Shuffled},
    {"one row", 1, false, false, false, TStart::Shuffled},
    {"two rows", 2, false, false, false, TStart::Shuffled},
    {"one section", 1, false, true, false, TStart::Shuffled},
    {"entries", 400, false, false, false, TStart::Shuffled},
    {"entries, groups and sections", 400, true, true, false, TStart::Shuffled},
    {"shared keys", 400, false, true, true, TStart::Shuffled},
    {"in order", 400, true, true, false, TStart::Sorted},
    {"rows added at the end", 400, true, true, false, TStart::Appended},
    // Past 2^16 rows every byte of the keys varies; past 2^14 rows out of their memory order are
    // read in memory order.
    {"long list", 70000, true, true, false, TStart::Shuffled},
    // Without sections the rows stay in the order they were made, which is their order in memory.
    {"long list in memory order", 70000, true, false, false, TStart::Shuffled},
    // Entries alone: group rows would go after them in either direction.
    {"entries the other way round", 400, false, false, false, TStart::Reversed},
    {"entries and sections the other way round", 400, false, true, false, TStart::Reversed},
    {"shared keys the other way round", 400, false, true, true, TStart::Reversed},
    {"long list the other way round", 70000, false, true, false, TStart::Reversed},
};

constexpr int kText = 0;
constexpr int kDate = 1;
constexpr int kAmount = 2;
constexpr int kRatio = 3;

void AddListRows(TVTNodeTree& tree, const TListShape& shape, std::size_t count, std::mt19937& random,
                 std::uint64_t& key) {
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::u16string texts[] = {u"",    u"apple", u"Apple",       u"\u00e4pfel", u"Zebra", u"zebra",
                                    u"a b", u"ab",    u"\u00c9clair", u"eclair",     u"10",    u"9"};
    const double amounts[] = {0.0,
                              -0.0,
                              -12.5,
                              12.5,
                              -1e9,
                              1e9,
                              0.01,
                              -0.01,
                              1e-300,
                              -1e-300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < count; ++i) {
        const bool group = shape.groupRows && pick(5) == 0;
        const std::uint64_t rowKey = shape.sharedKeys && pick(4) == 0 ? 1000 + pick(3) : key++;
        VTRow& row = RefillOrAddRow(tree, tree.Root(), nullptr, rowKey, group ? kRowGroup : kRowEntry);
        row.GroupType = kGroupCategory;
        row.Cells.resize(4);
        VTColumn& text = row.Cells[kText];
        text.Kind = kCellText;
        // Few distinct texts in a long list, as descriptions repeat.
        if (pick(3) == 0)
            text.Text = u"Payee " + std::u16string(1, static_cast<char16_t>(u'A' + pick(26))) +
                        std::u16string(1, static_cast<char16_t>(u'a' + pick(8)));
        else
            text.Text = texts[pick(std::size(texts))];
        if (text.Text.empty() && pick(2) == 0) text.Icons = {static_cast<std::uint32_t>(pick(3))};
        if (text.Text.empty() && pick(4) == 0) text.Icons = {1, static_cast<std::uint32_t>(pick(2))};
        VTColumn& date = row.Cells[kDate];
        date.Kind = kCellNumber;
        // Days of two years around the epoch: ties and dates below zero.
        date.Number = shape.sharedKeys ? static_cast<std::int32_t>(pick(3))
                                       : static_cast<std::int32_t>(pick(730)) - 365;
        VTColumn& amount = row.Cells[kAmount];
        amount.Kind = kCellAmount;
        amount.Value = pick(2) == 0
                           ? amounts[pick(std::size(amounts))]
                           : static_cast<double>(static_cast<std::int64_t>(pick(2000001)) - 1000000) / 100;
        VTColumn& ratio = row.Cells[kRatio];
        ratio.Kind = kCellProgress;
        ratio.Value = static_cast<double>(pick(5)) / 4;
    }
}

// The rows, then (when asked) sections before and after them, all in one shuffled list.
void FillList(TVTNodeTree& tree, const TListShape& shape, unsigned seed) {
    tree.Columns().clear();
    for (int tag = 0; tag < 4; ++tag)
        tree.Columns().push_back({tag, 110, 24, true, false, true, tag});
    std::mt19937 random(seed);
    std::uint64_t key = 1;
    AddListRows(tree, shape, shape.rows, random, key);
    if (shape.sections) {
        const auto section = [&](std::int32_t groupType, std::int32_t order, std::uint64_t sectionKey) {
            VTRow& row = RefillOrAddRow(tree, tree.Root(), nullptr, sectionKey, kRowSection);
            row.GroupType = groupType;
            row.Order = order;
            row.Cells.resize(4);
        };
        section(kGroupIncome, 0, 1u << 30);
        section(kGroupExpenses, 0, (1u << 30) + 1);
        section(kGroupTotal, 0, (1u << 30) + 2);
        for (std::int32_t day = 0; day < 5; ++day)
            section(kGroupDate, (day * 7) % 5 - 2, (1u << 30) + 10 + static_cast<unsigned>(day));
        section(kGroupByKey, 0, (1u << 30) + 30);
        section(kGroupByKey, 0, (1u << 30) + 20);
        ShuffleChildren(tree, tree.Root(), random);
    }
}

TEST(RowSortKeys, SortTheRegistersListsAsTheMergeSortOverTheRowCompare) {
    for (const TListShape& shape : kShapes) {
        const bool longList = shape.rows > 10000;
        for (int column = -1; column < 4; ++column) {
            for (const bool ascending : {true, false}) {
                for (const bool datesAscending : {true, false}) {
                    if (longList && !datesAscending) continue;
                    SCOPED_TRACE(testing::Message() << shape.name << " column " << column << " ascending "
                                                    << ascending << " dates ascending " << datesAscending);
                    const TVTCompare compare = [&](const TVTNode& l, const TVTNode& r, int c) {
                        return CompareRows(&l.Row, &r.Row, c, ascending, datesAscending);
                    };
                    const TVTCompare otherWay = [&](const TVTNode& l, const TVTNode& r, int c) {
                        return CompareRows(&l.Row, &r.Row, c, !ascending, datesAscending);
                    };
                    TVTNodeTree byRows, byKeys;
                    for (TVTNodeTree* tree : {&byRows, &byKeys}) {
                        FillList(*tree, shape, 5);
                        if (shape.start == TStart::Reversed)
                            tree->Sort(otherWay, column, !ascending);
                        else if (shape.start != TStart::Shuffled)
                            tree->Sort(compare, column, ascending);
                        if (shape.start == TStart::Appended) {
                            std::mt19937 random(9);
                            std::uint64_t key = 500000;
                            AddListRows(*tree, shape, 3, random, key);
                        }
                    }
                    ASSERT_EQ(Shown(byRows), Shown(byKeys));
                    const bool moved = byRows.SortChildren(byRows.Root(), compare, column, ascending);
                    TRowOrder order;
                    const bool sorted =
                        SortRowOrder(*byKeys.Root(), column, ascending, datesAscending, order);
                    EXPECT_EQ(sorted, moved);
                    if (sorted) byKeys.ReorderChildren(byKeys.Root(), order);
                    EXPECT_EQ(Shown(byRows), Shown(byKeys));
                    if (shape.start == TStart::Sorted) {
                        EXPECT_FALSE(sorted);
                    }
                }
            }
        }
    }
}

// ---- Keys kept from one sort to the next ----

using TShownRows = std::vector<const VTRow*>;

TShownRows ChildRows(const TVTNodeTree& tree) {
    TShownRows rows;
    for (const auto& child : tree.Root()->Children)
        rows.push_back(&child->Row);
    return rows;
}

// What stable_sort over the row compare makes of the children as they stand.
TShownRows StableSorted(const TVTNodeTree& tree, int column, bool ascending, bool datesAscending) {
    TShownRows rows = ChildRows(tree);
    // The merge sort takes the later row first only where the compare puts the earlier one after it.
    std::stable_sort(rows.begin(), rows.end(), [&](const VTRow* later, const VTRow* earlier) {
        const int result = CompareRows(earlier, later, column, ascending, datesAscending);
        return ascending ? result > 0 : result < 0;
    });
    return rows;
}

// What the tree's own merge sort over the row compare makes of them: unlike stable_sort it holds
// where the compare finds neither of two rows before the other (equal dates of equal keys).
TShownRows MergeSorted(const TVTNodeTree& tree, int column, bool ascending, bool datesAscending) {
    TShownRows rows = ChildRows(tree);
    vtsort::MergeRuns(
        rows,
        [&](const VTRow* left, const VTRow* right) {
            const int result = CompareRows(left, right, column, ascending, datesAscending);
            return ascending ? result <= 0 : result >= 0;
        },
        [](const VTRow*) {}, 0, [] {});
    return rows;
}

TShownRows ShownRows(const TVTNodeTree& tree) {
    for (std::size_t i = 0; i < tree.Root()->Children.size(); ++i)
        EXPECT_EQ(tree.Root()->Children[i]->Index(), static_cast<int>(i));
    return ChildRows(tree);
}

// A long list of rows whose compare is a strict order, so that std::stable_sort may stand for the
// merge sort: keys, days and group types of sections all differ; each column holds cells of one
// kind (or none of the list has the column). With shared keys, rows of one day share a key too.
struct TKeptListTest {
    TVTNodeTree tree;
    std::mt19937 random{17};
    std::uint64_t nextKey = 1;
    std::int32_t nextDay = 1000;
    std::int32_t columnThreeKind = kCellProgress;
    std::int32_t rowGroupType = kGroupCategory;
    TTransactionRows rows;

    // A third of the rows take one of five keys, so that rows of one day share a key: ties the
    // compare breaks against their order ascending.
    bool sharedKeys = false;
    // When not set, every row is an entry: no group rows, which go before the entries either way.
    bool groupRows = true;

    // Sorts through the kept keys and compares with stable_sort, or with the merge sort where rows
    // share keys.
    void SortAndCheck(int column, bool ascending, bool datesAscending) {
        rows.DatesAscending = datesAscending;
        const TShownRows expected = sharedKeys ? MergeSorted(tree, column, ascending, datesAscending)
                                               : StableSorted(tree, column, ascending, datesAscending);
        tree.SetSortColumn(column);
        tree.SetSortAscending(ascending);
        rows.SortTree(tree);
        ASSERT_EQ(ShownRows(tree), expected);
    }

    std::size_t Pick(std::size_t count) { return static_cast<std::size_t>(random() % count); }
    // When set, texts and the last column's figures are nearly all distinct: every column then
    // has tens of thousands of ranks.
    bool manyDistinct = false;
    std::u16string Text() {
        if (manyDistinct) {
            const std::string number = std::to_string(Pick(1000000));
            return u"row " + std::u16string(number.begin(), number.end());
        }
        static const std::u16string texts[] = {u"",   u"apple",       u"Apple",  u"\u00e4pfel", u"Zebra",
                                               u"ab", u"\u00c9clair", u"eclair", u"10",         u"9"};
        return texts[Pick(std::size(texts))];
    }
    // When not 0, amounts are payments of up to this many cents instead of a few figures: keys
    // of one sign fit one word, which the kept keys rank.
    std::size_t amountCents = 0;
    double Amount() {
        if (amountCents != 0) return -static_cast<double>(Pick(amountCents) + 1) / 100;
        static const double amounts[] = {0.0, -0.0, -12.5, 12.5, 1e9, 0.01, -0.01, 3.0};
        return amounts[Pick(std::size(amounts))];
    }
    void FillCells(VTRow& row) {
        row.SetCellText(kText, Text());
        if (row.Cells[kText].Text.empty() && Pick(2) == 0)
            row.SetCellIcon(kText, nullptr, 1 + static_cast<std::uint32_t>(Pick(3)));
        row.SetCellDate(kDate, static_cast<std::int32_t>(Pick(40)) - 20);
        row.SetCellAmount(kAmount, Amount());
        if (columnThreeKind == kCellProgress)
            row.SetCellProgress(kRatio, static_cast<double>(Pick(manyDistinct ? 100000 : 5)) / 4, false);
        else
            row.SetCellDate(kRatio, static_cast<std::int32_t>(Pick(9)));
    }
    TVTNode* AddRow() {
        const std::uint64_t key = sharedKeys && Pick(3) == 0 ? (std::uint64_t{1} << 40) + Pick(5) : nextKey++;
        VTRow& row = RefillOrAddRow(tree, tree.Root(), nullptr, key,
                                    groupRows && Pick(4) == 0 ? kRowGroup : kRowEntry);
        row.GroupType = rowGroupType;
        FillCells(row);
        return row.Node;
    }
    void AddSection(std::int32_t groupType) {
        VTRow& row = RefillOrAddRow(tree, tree.Root(), nullptr, nextKey++, kRowSection);
        row.GroupType = groupType;
        row.Order = groupType == kGroupDate ? nextDay-- : 0;
    }
    // Without `sections`, the list holds the rows alone.
    void Fill(int rowCount = 700, bool sections = true) {
        tree.Columns().clear();
        for (int tag = 0; tag < 4; ++tag)
            tree.Columns().push_back({tag, 110, 24, true, false, true, tag});
        for (int i = 0; i < rowCount; ++i)
            AddRow();
        for (const std::int32_t groupType : {kGroupIncome, kGroupTotal, kGroupByKey, kGroupByKey})
            AddSection(groupType);
        for (int day = 0; day < 6; ++day)
            AddSection(kGroupDate);
        if (!sections) tree.DeleteWhere([](const TVTNode& node) { return node.Row.Kind == kRowSection; });
    }
    // A row outside the sections.
    TVTNode& AnyRow() {
        auto& children = tree.Root()->Children;
        for (;;) {
            TVTNode& node = *children[Pick(children.size())];
            if (node.Row.Kind != kRowSection) return node;
        }
    }
    TVTNode* AnySection(std::int32_t groupType) {
        std::vector<TVTNode*> sections;
        for (const auto& child : tree.Root()->Children)
            if (child->Row.Kind == kRowSection && child->Row.GroupType == groupType)
                sections.push_back(child.get());
        return sections.empty() ? nullptr : sections[Pick(sections.size())];
    }
    // The cells of every row outside the sections.
    template <class Change> void EveryRow(Change&& change) {
        for (const auto& child : tree.Root()->Children)
            if (child->Row.Kind != kRowSection) change(child->Row);
    }
};

struct TKeptListEdit {
    const char* name;
    std::function<void(TKeptListTest&)> apply;
};

// Every way to write what the sort reads: the row's setters, its fields and cells written
// directly, its cells resized, rows refilled in place, added, deleted, moved and copied, the
// children put in another order by the tree or by hand, and the list emptied and filled again.
const TKeptListEdit kKeptListEdits[] = {
    {"SetCellText", [](TKeptListTest& t) { t.AnyRow().Row.SetCellText(kText, t.Text()); }},
    {"SetCellText of a shared text",
     [](TKeptListTest& t) { t.AnyRow().Row.SetCellText(kText, TCellText(t.Text())); }},
    {"SetCellDate",
     [](TKeptListTest& t) { t.AnyRow().Row.SetCellDate(kDate, static_cast<std::int32_t>(t.Pick(40))); }},
    {"SetCellAmount", [](TKeptListTest& t) { t.AnyRow().Row.SetCellAmount(kAmount, t.Amount()); }},
    {"SetCellProgress",
     [](TKeptListTest& t) {
         if (t.columnThreeKind == kCellProgress)
             t.AnyRow().Row.SetCellProgress(kRatio, static_cast<double>(t.Pick(5)) / 4, true);
     }},
    {"SetCellIcon",
     [](TKeptListTest& t) {
         VTRow& row = t.AnyRow().Row;
         row.SetCellText(kText, u"");
         row.SetCellIcon(kText, nullptr, static_cast<std::uint32_t>(t.Pick(4)));
     }},
    {"SetCellValues",
     [](TKeptListTest& t) {
         VTRow& row = t.AnyRow().Row;
         row.SetCellText(kText, u"");
         row.SetCellValues(kText, nullptr, TIconList{1, static_cast<std::uint32_t>(t.Pick(3))});
     }},
    {"text written", [](TKeptListTest& t) { t.AnyRow().Row.Cells[kText].Text = t.Text(); }},
    {"text cleared", [](TKeptListTest& t) { t.AnyRow().Row.Cells[kText].Text.clear(); }},
    {"icon added",
     [](TKeptListTest& t) {
         VTColumn& cell = t.AnyRow().Row.Cells[kText];
         if (cell.Text.empty()) cell.Icons.push_back(static_cast<std::uint32_t>(t.Pick(3)));
     }},
    {"icons cleared", [](TKeptListTest& t) { t.AnyRow().Row.Cells[kText].Icons.clear(); }},
    {"icons written",
     [](TKeptListTest& t) {
         t.AnyRow().Row.Cells[kText].Icons = {2, 0};
     }},
    {"number written",
     [](TKeptListTest& t) { t.AnyRow().Row.Cells[kDate].Number = static_cast<std::int32_t>(t.Pick(40)); }},
    {"value written", [](TKeptListTest& t) { t.AnyRow().Row.Cells[kAmount].Value = t.Amount(); }},
    {"cell copied from another row",
     [](TKeptListTest& t) {
         const std::size_t column = t.Pick(4);
         t.AnyRow().Row.Cells[column] = VTColumn(t.AnyRow().Row.Cells[column]);
     }},
    {"kind of a column",
     [](TKeptListTest& t) {
         t.columnThreeKind = t.columnThreeKind == kCellProgress ? kCellNumber : kCellProgress;
         t.EveryRow([&t](VTRow& row) {
             if (!row.Cells.empty() && row.Cells.size() > kRatio)
                 row.Cells[kRatio].Kind = static_cast<std::int8_t>(t.columnThreeKind);
         });
     }},
    {"key written", [](TKeptListTest& t) { t.AnyRow().Row.Key = t.nextKey++; }},
    {"row kind written",
     [](TKeptListTest& t) {
         VTRow& row = t.AnyRow().Row;
         row.Kind = row.Kind == kRowGroup ? kRowEntry : kRowGroup;
     }},
    {"group type of the rows",
     [](TKeptListTest& t) {
         t.rowGroupType = t.rowGroupType == kGroupCategory ? kGroupPayee : kGroupCategory;
         t.EveryRow([&t](VTRow& row) { row.GroupType = t.rowGroupType; });
     }},
    {"day of a section",
     [](TKeptListTest& t) {
         if (TVTNode* section = t.AnySection(kGroupDate)) section->Row.Order = t.nextDay--;
     }},
    // Sorted while no row has the columns cut off, then filled again: rows with the cell beside
    // rows without it would make the compare no order at all.
    {"cells cut off",
     [](TKeptListTest& t) {
         t.EveryRow([](VTRow& row) { row.Cells.resize(2); });
         t.SortAndCheck(static_cast<int>(t.Pick(4)), t.Pick(2) == 0, true);
         t.EveryRow([&t](VTRow& row) {
             RefillRow(t.tree, row, row.Kind);
             t.FillCells(row);
         });
     }},
    {"row refilled in place",
     [](TKeptListTest& t) {
         TVTNode& node = t.AnyRow();
         RefillRow(t.tree, node.Row, kRowEntry);
         t.FillCells(node.Row);
     }},
    {"every row refilled in place",
     [](TKeptListTest& t) {
         t.EveryRow([&t](VTRow& row) {
             RefillOrAddRow(t.tree, t.tree.Root(), row.Node, row.Key, row.Kind);
             t.FillCells(row);
         });
     }},
    {"row added", [](TKeptListTest& t) { t.AddRow(); }},
    {"row deleted", [](TKeptListTest& t) { t.tree.DeleteNode(&t.AnyRow()); }},
    {"rows deleted",
     [](TKeptListTest& t) {
         const std::uint64_t every = 5 + t.Pick(20);
         t.tree.DeleteWhere([every](const TVTNode& node) {
             return node.Row.Kind != kRowSection && node.Row.Key % every == 0;
         });
     }},
    {"row moved away and back",
     [](TKeptListTest& t) {
         TVTNode& node = t.AnyRow();
         TVTNode* other = &t.AnyRow();
         if (other == &node) return;
         ASSERT_TRUE(t.tree.MoveNode(&node, other));
         ASSERT_TRUE(t.tree.MoveNode(&node, t.tree.Root()));
     }},
    {"row copied over another",
     [](TKeptListTest& t) {
         TVTNode& node = t.AnyRow();
         const VTRow copy = t.AnyRow().Row;
         node.Row = copy;
         node.Row.Node = &node;
         node.Row.Key = t.nextKey++;
     }},
    {"children put in a random order",
     [](TKeptListTest& t) { ShuffleChildren(t.tree, t.tree.Root(), t.random); }},
    {"sorted by the tree's merge sort",
     [](TKeptListTest& t) {
         t.tree.Sort([](const TVTNode& l, const TVTNode& r,
                        int c) { return CompareRows(&l.Row, &r.Row, c, true, true); },
                     kAmount, true);
     }},
    {"emptied and filled again",
     [](TKeptListTest& t) {
         t.tree.Clear();
         EXPECT_EQ(t.tree.KeptSortStateBytes(), 0u);
         t.Fill();
     }},
    {"nothing", [](TKeptListTest&) {}},
};

TEST(RowSortKeys, KeptKeysSortAsStableSortOverTheRowCompareAfterEveryWrite) {
    TKeptListTest t;
    t.Fill();
    for (int step = 0; step < 800; ++step) {
        const TKeptListEdit& edit = kKeptListEdits[t.Pick(std::size(kKeptListEdits))];
        const int column = static_cast<int>(t.Pick(6)) - 1;
        const bool ascending = t.Pick(2) == 0;
        const bool datesAscending = t.Pick(4) != 0;
        SCOPED_TRACE(testing::Message() << "step " << step << " after " << edit.name << ", column " << column
                                        << (ascending ? " ascending" : " descending")
                                        << (datesAscending ? "" : ", days descending"));
        edit.apply(t);
        ASSERT_FALSE(HasFatalFailure());
        t.SortAndCheck(column, ascending, datesAscending);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_GT(t.tree.KeptSortStateBytes(), 0u);
}

// Sorts one after another with no row written in between, so that each column's keys are kept
// and ranked by its first sort and every later sort reads only the ranks: both directions, days
// either way, with and without sections, the children put in another order between two sorts,
// and rows of one day that share a key.
TEST(RowSortKeys, RankedKeptKeysSortAsStableSortOverTheRowCompare) {
    for (const auto& [sections, sharedKeys] :
         {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}, std::pair{false, true}}) {
        SCOPED_TRACE(testing::Message() << (sections ? "with sections" : "without sections")
                                        << (sharedKeys ? ", shared keys" : ""));
        TKeptListTest t;
        t.sharedKeys = sharedKeys;
        t.Fill(700, sections);
        for (int step = 0; step < 300; ++step) {
            const int column = static_cast<int>(t.Pick(6)) - 1;
            const bool ascending = t.Pick(2) == 0;
            const bool datesAscending = t.Pick(4) != 0;
            SCOPED_TRACE(testing::Message() << "step " << step << ", column " << column
                                            << (ascending ? " ascending" : " descending")
                                            << (datesAscending ? "" : ", days descending"));
            switch (t.Pick(10)) {
            case 0:
                ShuffleChildren(t.tree, t.tree.Root(), t.random);
                break;
            case 1:
                t.tree.Sort([](const TVTNode& l, const TVTNode& r,
                               int c) { return CompareRows(&l.Row, &r.Row, c, true, true); },
                            kDate, false);
                break;
            default:
                break;
            }
            t.SortAndCheck(column, ascending, datesAscending);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
}

// A list longer than the second-level cache, whose dates (each with its row's key) are all
// distinct and whose amounts take 20,000 figures below zero, a few rows each: a sort by either
// places the rows all over the list, and equal amounts must keep their order.
// In one list a third of the rows share five keys: their equal dates go against their order
// ascending, as under the merge sort.
// Sorts by four columns in turn, so that each sort reads ranks kept while the rows stood in
// another order. Both directions, days either way, with sections and without, with group rows
// among the entries, texts and figures of a few values or nearly all distinct, after the children
// were put in another order by hand or by another column, and after a row was written between two
// sorts.
TEST(RowSortKeys, RankedKeptKeysOfAListLongerThanTheCacheSortAsStableSort) {
    struct Step {
        int column;
        bool ascending;
        bool datesAscending;
        bool shuffle;
        bool edit;
    };
    const Step steps[] = {
        {kDate, true, true, false, false},    {kAmount, true, true, false, false},
        {kDate, false, true, false, false},   {kText, true, true, false, false},
        {kDate, true, false, false, false},   {kDate, false, false, true, false},
        {kAmount, false, true, false, false}, {kDate, true, true, true, false},
        {kDate, false, true, false, false},   {kAmount, true, true, true, false},
        {kText, false, true, false, false},   {kAmount, false, true, false, false},
        {kRatio, true, true, false, false},   {kDate, false, true, false, false},
        {kAmount, true, true, false, false},  {kText, true, true, false, false},
        {kRatio, false, true, false, false},  {kDate, true, false, false, false},
        {kAmount, false, true, false, true},  {kDate, true, true, false, false},
        {kRatio, true, true, false, false},   {kText, false, true, false, false},
        {kAmount, true, true, false, false},  {kDate, false, true, false, false},
    };
    struct Case {
        const char* name;
        int rows;
        bool sections;
        bool manyDistinct;
        bool sharedKeys;
    };
    const Case cases[] = {{"140,000 rows with sections", 140000, true, false, false},
                          {"70,000 rows without sections", 70000, false, false, false},
                          {"70,000 rows of distinct texts and figures", 70000, true, true, false},
                          {"70,000 rows, a third of them sharing keys", 70000, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeptListTest t;
        t.amountCents = 20000;
        t.manyDistinct = c.manyDistinct;
        t.sharedKeys = c.sharedKeys;
        t.Fill(c.rows, c.sections);
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message()
                         << "column " << step.column << (step.ascending ? " ascending" : " descending")
                         << (step.datesAscending ? "" : ", days descending")
                         << (step.shuffle ? ", shuffled first" : "")
                         << (step.edit ? ", a row written first" : ""));
            if (step.shuffle) ShuffleChildren(t.tree, t.tree.Root(), t.random);
            if (step.edit) t.AnyRow().Row.SetCellAmount(kAmount, t.Amount());
            t.SortAndCheck(step.column, step.ascending, step.datesAscending);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
}

// Once each column of a long list is ranked, sorts by them read the kept ranks alone: such a sort
// keeps what the list kept, to the byte, and gives up none of it to sort from the rows again. Rows
// of tens of thousands of amounts and texts land all over the list, after the sections before them.
TEST(RowSortKeys, SortsByRankedColumnsOfALongListKeepWhatTheListKept) {
    struct Case {
        const char* name;
        int rows;
        bool sections;
    };
    const Case cases[] = {{"70,000 rows with sections", 70000, true},
                          {"70,003 rows without sections", 70003, false},
                          {"140,000 rows with sections", 140000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeptListTest t;
        t.amountCents = 20000;
        t.manyDistinct = true;
        t.Fill(c.rows, c.sections);
        // Kept by the first sorts, ranked by the second, the list's spare order made by the last.
        for (const bool ascending : {true, false})
            for (const int column : {kDate, kAmount, kText})
                t.SortAndCheck(column, ascending, true);
        t.SortAndCheck(kDate, true, true);
        ASSERT_FALSE(HasFatalFailure());
        const std::size_t kept = t.tree.KeptSortStateBytes();
        for (const auto& [column, ascending] :
             {std::pair{kAmount, true}, std::pair{kText, false}, std::pair{kAmount, false},
              std::pair{kText, true}, std::pair{kDate, false}, std::pair{kAmount, true}}) {
            SCOPED_TRACE(testing::Message()
                         << "column " << column << (ascending ? " ascending" : " descending"));
            t.SortAndCheck(column, ascending, true);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(t.tree.KeptSortStateBytes(), kept);
        }
    }
}

// A second click on a header turns the order of the first round, and a sort by the same column the
// same way again starts from it too: each rank's rows are taken as a block from where the last sort
// left them, so the blocks must come in the new order, equal keys keep their order (ascending,
// equal dates of equal keys go against it, again at each sort), and the sections stay. Clicks on
// the same header in turn, the same sort twice, after sorts by another column, after the days
// changed their direction and after a row was written; short lists and one of tens of thousands of
// rows, with sections and without, rows that share keys.
TEST(RowSortKeys, ASecondSortByAColumnStartsFromTheOrderOfTheLastAsAStableSortWould) {
    struct Step {
        int column;
        bool ascending;
        bool datesAscending;
        bool edit;
    };
    const Step steps[] = {
        {kAmount, true, true, false},  {kAmount, false, true, false}, {kAmount, true, true, false},
        {kText, false, true, false},   {kText, true, true, false},    {kText, false, true, false},
        {kAmount, false, true, false}, {kAmount, true, true, false},  {kAmount, false, false, false},
        {kAmount, true, false, false}, {kRatio, true, false, false},  {kRatio, false, false, false},
        {kDate, true, true, false},    {kDate, false, true, false},   {kDate, true, true, false},
        {kDate, false, true, false},   {kDate, true, true, false},    {kDate, true, true, false},
        {kDate, true, true, false},    {kDate, false, true, false},   {kDate, false, true, false},
        {kText, true, true, false},    {kText, true, true, false},    {kAmount, true, true, true},
        {kAmount, false, true, false}, {kAmount, true, true, false},  {kAmount, true, true, false},
    };
    struct Case {
        const char* name;
        int rows;
        bool sections;
        bool sharedKeys;
    };
    const Case cases[] = {{"3,000 rows with sections", 3000, true, false},
                          {"3,000 rows without sections, a third sharing keys", 3000, false, true},
                          {"3,000 rows with sections, a third sharing keys", 3000, true, true},
                          {"70,000 rows with sections", 70000, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeptListTest t;
        t.amountCents = 20000;
        t.sharedKeys = c.sharedKeys;
        t.Fill(c.rows, c.sections);
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message()
                         << "column " << step.column << (step.ascending ? " ascending" : " descending")
                         << (step.datesAscending ? "" : ", days descending")
                         << (step.edit ? ", a row written first" : ""));
            if (step.edit) t.AnyRow().Row.SetCellAmount(kAmount, t.Amount());
            t.SortAndCheck(step.column, step.ascending, step.datesAscending);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
}

// A list that stands in the order of a column the other way round, as one built by date does for
// a first sort by date descending, sorted by that column through keys it keeps from then on: each
// direction from the other, with and without sections, short and long, and then sorts
// by that column and another that read the ranks this first sort left. Where rows of one day share
// a key the order is not simply turned round.
TEST(RowSortKeys, AListStandingTheOtherWayRoundSortsAsStableSortAndRanksForTheNext) {
    struct Case {
        const char* name;
        int rows;
        bool sections;
        bool sharedKeys;
    };
    const Case cases[] = {{"3,000 rows with sections", 3000, true, false},
                          {"3,000 rows without sections", 3000, false, false},
                          {"3,000 rows with sections, a third sharing keys", 3000, true, true},
                          {"70,000 rows with sections", 70000, true, false},
                          {"70,003 rows without sections", 70003, false, false}};
    for (const Case& c : cases) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (first ? ", dates ascending" : ", dates descending") << " first");
            TKeptListTest t;
            t.amountCents = 20000;
            t.groupRows = false;
            t.sharedKeys = c.sharedKeys;
            t.Fill(c.rows, c.sections);
            // Put so by the tree's own sort, which keeps nothing for the next.
            t.tree.Sort([first](const TVTNode& l, const TVTNode& r,
                                int c) { return CompareRows(&l.Row, &r.Row, c, first, true); },
                        kDate, first);
            for (const auto& [column, ascending] :
                 {std::pair{kDate, !first}, std::pair{kDate, first}, std::pair{kAmount, true},
                  std::pair{kDate, !first}, std::pair{kAmount, false}, std::pair{kDate, first}}) {
                SCOPED_TRACE(testing::Message()
                             << "column " << column << (ascending ? " ascending" : " descending"));
                t.SortAndCheck(column, ascending, true);
                ASSERT_FALSE(HasFatalFailure());
            }
        }
    }
}

} // namespace

// ---- Group rows named in the sort column beside entries dated there ----

struct TNamedGroupsShape {
    const char* name;
    std::size_t rows;
    // An entry with a text where the others have their date, or a group row with a date where the
    // others have their name: texts and figures then meet in one kind of row.
    bool textEntry;
    bool datedGroup;
};

// Every cell of the column holds a text, as an entry's date is written beside its day; the texts
// repeat, and differ in case or accents only or collate alike. A character past the first 65,536
// and one of the last of them order one way by their UTF-16 units and the other by their UTF-8
// bytes.
void FillNamedGroups(TVTNodeTree& tree, const TNamedGroupsShape& shape, unsigned seed) {
    tree.Columns().clear();
    for (int tag = 0; tag < 2; ++tag)
        tree.Columns().push_back({tag, 110, 24, true, false, true, tag});
    std::mt19937 random(seed);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::u16string texts[] = {
        u"",     u"Lebensmittel", u"lebensmittel", u"\u00c4rzte", u"Arzte",       u"\u00e4rzte", u"M\u00fcll",
        u"Mull", u"Muell",        u"\u00d6l",      u"Ol",         u"Stra\u00dfe", u"Strasse",    u"10",
        u"9",    u"\ue000",       u"\U0001f600"};
    for (std::size_t i = 0; i < shape.rows; ++i) {
        const bool group = pick(4) == 0;
        VTRow& row = RefillOrAddRow(tree, tree.Root(), nullptr, i + 1, group ? kRowGroup : kRowEntry);
        row.GroupType = kGroupCategory;
        row.Cells.resize(2);
        VTColumn& cell = row.Cells[1];
        // Past a few dozen distinct texts they are ranked by their collation keys.
        if (pick(3) == 0)
            cell.Text = u"Zahlung " + std::u16string(1, u"AaOo\u00c4\u00e4\u00d6\u00f6"[pick(8)]) +
                        std::u16string(1, static_cast<char16_t>(u'a' + pick(12)));
        else
            cell.Text = texts[pick(std::size(texts))];
        const bool text = group ? !(shape.datedGroup && pick(40) == 0) : shape.textEntry && pick(40) == 0;
        if (text) {
            cell.Kind = kCellText;
            if (cell.Text.empty() && pick(2) == 0) cell.Icons = {static_cast<std::uint32_t>(pick(3))};
        } else {
            cell.Kind = kCellNumber;
            cell.Number = static_cast<std::int32_t>(pick(60));
        }
    }
}

TEST(RowSortKeys, GroupsNamedInTheSortColumnBesideDatedEntriesSortAsTheRowCompare) {
    const TNamedGroupsShape shapes[] = {
        {"short list", 120, false, false},
        {"long list", 3000, false, false},
        {"long list, an entry with a text", 3000, true, false},
        {"long list, a group row with a date", 3000, false, true},
        {"short list, both", 120, true, true},
    };
    constexpr int kColumn = 1;
    for (const TNamedGroupsShape& shape : shapes) {
        for (const unsigned seed : {1u, 2u}) {
            TVTNodeTree byRows, byKeys;
            FillNamedGroups(byRows, shape, seed);
            FillNamedGroups(byKeys, shape, seed);
            byKeys.SetSortColumn(kColumn);
            const TTransactionRows rows;
            // Each way twice: a long list's second sort reads the keys its first one kept.
            for (const bool ascending : {true, false, false, true}) {
                SCOPED_TRACE(testing::Message()
                             << shape.name << " seed " << seed << " ascending " << ascending);
                byRows.Sort([&](const TVTNode& l, const TVTNode& r,
                                int c) { return CompareRows(&l.Row, &r.Row, c, ascending, true); },
                            kColumn, ascending);
                byKeys.SetSortAscending(ascending);
                rows.SortTree(byKeys);
                ASSERT_EQ(Shown(byRows), Shown(byKeys));
            }
            // Pair by pair, over as many pairs as a short list has.
            TRowSortKeys keys;
            MakeRowSortKeys(*byKeys.Root(), kColumn, keys);
            const auto& children = byKeys.Root()->Children;
            std::mt19937 random(seed);
            for (int pair = 0; pair < 20000; ++pair) {
                const std::size_t i = random() % keys.size();
                const std::size_t j = random() % keys.size();
                const int expected = CompareRows(&children[i]->Row, &children[j]->Row, kColumn, true, true);
                const int got = CompareRowSortKeys(keys[i], keys[j], true, true);
                ASSERT_EQ(got < 0, expected < 0) << shape.name << ' ' << i << ' ' << j;
                ASSERT_EQ(got > 0, expected > 0) << shape.name << ' ' << i << ' ' << j;
            }
        }
    }
}
