// A rebuild over a list that changed since the last one must leave the very rows that a rebuild
// into an empty tree makes: cells, sums, shares, order, stripes, marks and expansion alike, and
// sections or days that lost every row blank as those that never had one.

#include "ImageList.h"
#include "RegisterFixture.h"
#include "StoredCopies.h"
#include "TransactionRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>

using namespace VTUtils;
using namespace tavix;
using tavix::testing::StoreChanged;

namespace {

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (const char16_t unit : text)
        out += unit < 128 ? static_cast<char>(unit) : '?';
    return out;
}

// Everything a row shows or the lists read back, one line per row in tree order. A row without
// children shows no expansion, whatever its flag says.
void Dump(const TVTNode& node, int depth, std::ostringstream& out) {
    for (const auto& child : node.Children) {
        const VTRow& row = child->Row;
        // A description group's key is made afresh by each rebuild that adds it; nothing shows it.
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
        if (row.Kind == kRowValueGroup)
            out << "group";
        else
            out << row.Key;
        out << " kind " << row.Kind << " group " << row.GroupType << (row.Present ? " present" : "")
            << (row.Stripe ? " stripe" : "") << (child->Expanded && !child->Children.empty() ? " open" : "")
            << " check " << static_cast<int>(child->Check) << " amount " << row.Amount << " base " << row.Base
            << " debit " << row.Debit << " credit " << row.Credit << " count " << row.Count
            << (row.Excluded ? " excluded" : "") << (row.Dimmed ? " dimmed" : "") << " order " << row.Order
            << " match '" << Narrow(row.MatchText.str()) << "'";
        for (const VTColumn& cell : row.Cells) {
            out << " | " << cell.Tag << (cell.Valid ? "" : " hidden") << " k" << static_cast<int>(cell.Kind)
                << " '" << Narrow(cell.Text.str()) << "' '" << Narrow(cell.SubTexts().Upper()) << "' "
                << cell.Value << " " << cell.Number << (cell.Negative ? " neg" : "")
                << (cell.RightAligned ? " right" : "") << (cell.HasSubTexts ? " sub" : "");
            // The two lists of the rows differ in size: the width tells which one a cell shows.
            if (cell.Images != nullptr) out << " images " << cell.Images->Width();
            out << " icons";
            for (const std::uint32_t icon : cell.Icons)
                out << " " << icon;
        }
        out << "\n";
        Dump(*child, depth + 1, out);
    }
}

std::string Dump(const TVTNodeTree& tree) {
    std::ostringstream out;
    Dump(*tree.Root(), 0, out);
    return out.str();
}

// How the register is laid out for a rebuild: what it shows, how it groups, what it searches.
struct Layout {
    const char* name;
    TRegisterContent content;
    TRegisterGrouping grouping;
    bool allDays = false;
    std::u16string search{};
};

class RebuildInPlace : public ::testing::Test, public registertest::RegisterData {
public:
    RebuildInPlace() {
        for (int i = 0; i < 24; ++i)
            Add(-4 + i % 8, cash, 0, 3 + i, u"Fruit stand", fruit);
        for (int i = 0; i < 6; ++i)
            Add(-3 + i, 0, bank, 40 + i, u"Pay", salary);
        Add(-2, cash, bank, 25, u"Savings");
        Add(-1, card, 0, 12, u"Books", food);
        Add(1, cash, 0, 9, u"Later", groceries, kTransactionUncleared);
    }

    void Configure(TTransactionRows& rows, TVTNodeTree& tree) const {
        std::vector<Settings::TColumn> columns;
        for (std::uint32_t tag : {0u, 2u, 3u, 4u, 8u, 11u, 12u, 13u, 14u, 1u}) {
            Settings::TColumn column;
            column.Tag = tag;
            column.Visible = tag != 1;
            column.Width = 100;
            column.RightAligned = tag == 3 || tag >= 11;
            columns.push_back(column);
        }
        SetupHeaderColumns(tree, columns, 2);
        tree.SetSortColumn(sortColumn);
        tree.SetSortAscending(ascending);
        rows.Content = content;
        rows.Grouping = grouping;
        rows.AllDays = allDays;
        rows.CheckBoxes = true;
        rows.SearchText = searchText;
        rows.DisplayCurrencyId = eur;
        rows.TransactionIcons = &transactionIcons;
        rows.CategoryIcons = &categoryIcons;
        rows.DateFrom = Day(-5);
        rows.DateTo = Day(5);
        db->GetAccountIds(rows.AccountIds);
    }

    std::vector<TTransaction> List() { return Query(Day(-5), Day(5)); }

    // `tree` holds the rows a rebuild of `entries` into an empty tree makes.
    void ExpectRowsOfAnEmptyTree(const TVTNodeTree& tree, const std::vector<TTransaction>& entries) {
        TVTNodeTree fresh;
        TTransactionRows freshRows;
        Configure(freshRows, fresh);
        freshRows.RebuildTree(fresh, *db, entries);
        EXPECT_EQ(Dump(tree), Dump(fresh));
        EXPECT_EQ(tree.NodeCount(), fresh.NodeCount());
    }

    void LayOut(const Layout& layout) {
        content = layout.content;
        grouping = layout.grouping;
        allDays = layout.allDays;
        searchText = layout.search;
    }

    ImageList transactionIcons{QSize(16, 16)};
    ImageList categoryIcons{QSize(20, 20)};
    int sortColumn = 1;
    bool ascending = true;
    std::u16string searchText;
    TRegisterContent content{false, true, true, false, true, true};
    TRegisterGrouping grouping{.ByCategory = true};
    bool allDays = false;
};

TEST_F(RebuildInPlace, ChangedListGivesTheRowsOfAFreshRebuild) {
    using Change = std::function<void(RebuildInPlace&, std::vector<TTransaction>&, TVTNodeTree&)>;
    struct Case {
        const char* name;
        Change change;
        int sortColumn = 1; // the date
        bool ascending = true;
        // Groups equal in the sort column stay in the order their first entries came in: a list in
        // another order brings a fresh rebuild's groups under a day in another order, while the
        // rows kept from the last rebuild keep theirs. Not compared with a row per day.
        bool movesTiedGroups = false;
    };
    const auto entryWith = [](std::vector<TTransaction>& list, const char16_t* description) -> TTransaction& {
        for (TTransaction& entry : list)
            if (entry.description == description) return entry;
        return list.front();
    };
    const Case cases[] = {
        {"nothing changes", [](RebuildInPlace&, std::vector<TTransaction>&, TVTNodeTree&) {}},
        {"one amount grows",
         [&](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             TTransaction& books = entryWith(list, u"Books");
             books.netAmount -= 100;
             books.amountOut += 200;
         }},
        {"one amount grows while sorted by amount",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) { list[3].netAmount -= 1000; },
         2},
        {"descending by amount, an income row passes the others",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             for (TTransaction& entry : list)
                 if (entry.description == u"Pay") {
                     entry.netAmount += 500;
                     break;
                 }
         },
         2, false},
        {"the sort turns to the amount",
         [](RebuildInPlace& test, std::vector<TTransaction>&, TVTNodeTree&) { test.sortColumn = 2; }},
        {"a transfer's net amount changes sign",
         [&](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             TTransaction& savings = entryWith(list, u"Savings");
             savings.netAmount = savings.netAmount < 0 ? 25 : -25;
         }},
        {"a description and a comment change",
         [&](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             TTransaction& savings = entryWith(list, u"Savings");
             savings.description = u"Rainy day";
             savings.comment = u"monthly";
         }},
        {"an entry moves to another category",
         [&](RebuildInPlace& test, std::vector<TTransaction>& list, TVTNodeTree&) {
             entryWith(list, u"Books").category = test.salary;
         }},
        {"an entry becomes pending",
         [&](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             entryWith(list, u"Books").status = kTransactionUncleared;
         }},
        {"the last entry of a category goes away",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             std::erase_if(list, [](const TTransaction& entry) { return entry.description == u"Books"; });
         }},
        {"a new entry comes",
         [](RebuildInPlace& test, std::vector<TTransaction>& list, TVTNodeTree&) {
             test.Add(0, test.cash, 0, 7, u"Bakery", test.food);
             list = test.List();
         }},
        {"a category is renamed",
         [](RebuildInPlace& test, std::vector<TTransaction>&, TVTNodeTree&) {
             ASSERT_TRUE(StoreChanged<TCategory>(*test.db, test.fruit, kTableGeneral,
                                                 [&](TCategory& category) { category.name = u"Berries"; }));
         }},
        {"an account is renamed",
         [](RebuildInPlace& test, std::vector<TTransaction>&, TVTNodeTree&) {
             ASSERT_TRUE(StoreChanged<TAccount>(*test.db, test.bank, kTableGeneral,
                                                [&](TAccount& account) { account.name = u"Savings bank"; }));
         }},
        {"a search narrows the rows",
         [](RebuildInPlace& test, std::vector<TTransaction>&, TVTNodeTree&) { test.searchText = u"PAY"; }},
        {"the user closed a section and ticked a box",
         [](RebuildInPlace&, std::vector<TTransaction>&, TVTNodeTree& tree) {
             TVTNode* section = tree.Root()->FirstChild();
             tree.SetExpanded(section, false);
             // The first entry row: only those have a box to tick.
             const std::function<TVTNode*(TVTNode*)> firstEntry = [&](TVTNode* node) -> TVTNode* {
                 for (const auto& child : node->Children) {
                     if (child->Row.Kind == kRowEntry) return child.get();
                     if (TVTNode* found = firstEntry(child.get())) return found;
                 }
                 return nullptr;
             };
             TVTNode* entry = firstEntry(tree.Root());
             ASSERT_NE(entry, nullptr);
             entry->Check =
                 entry->Check == TVTCheckState::Checked ? TVTCheckState::Unchecked : TVTCheckState::Checked;
         }},
        {"the only transfer goes away and its section empties",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             std::erase_if(list, [](const TTransaction& entry) { return entry.IsTransfer(); });
         }},
        {"every income goes away",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             std::erase_if(list, [](const TTransaction& entry) { return entry.description == u"Pay"; });
         }},
        {"the list empties",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) { list.clear(); }},
        {"every other fruit entry goes away",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             std::vector<TTransaction> fewer;
             bool drop = false;
             for (const TTransaction& entry : list) {
                 if (entry.description == u"Fruit stand") drop = !drop;
                 if (!drop || entry.description != u"Fruit stand") fewer.push_back(entry);
             }
             list = fewer;
         }},
        {"the list comes in the opposite order",
         [](RebuildInPlace&, std::vector<TTransaction>& list, TVTNodeTree&) {
             std::reverse(list.begin(), list.end());
         },
         1, true, true},
        {"a section deleted by hand comes back",
         [](RebuildInPlace&, std::vector<TTransaction>&, TVTNodeTree& tree) {
             TVTNode* section = tree.Root()->FirstChild();
             if (section->FirstChild() != nullptr) tree.SetSelected(section->FirstChild(), true);
             tree.DeleteNode(section);
         }},
        {"a row was deleted by hand",
         [](RebuildInPlace&, std::vector<TTransaction>&, TVTNodeTree& tree) {
             TVTNode* entry = tree.Root()->FirstChild();
             while (entry->FirstChild() != nullptr)
                 entry = entry->FirstChild();
             tree.DeleteNode(entry);
         }},
    };
    // Each change under the layouts whose rows an in-place rebuild keeps in different ways: sections
    // refilled row by row, a row per day with the days' balances, and one list grouped by description.
    const Layout layouts[] = {
        {"sections by category", {false, true, true, false, true, true}, {.ByCategory = true}},
        {"every day a row", {true, false, false, false, true, true}, {}, true},
        {"the days with entries", {true, false, false, false, false, false}, {.ByCategory = true}},
        {"one list by description", {false, false, false, false, true, true}, {.ByDescription = true}},
    };
    for (const Layout& layout : layouts)
        for (const Case& c : cases) {
            if (c.movesTiedGroups && layout.content.DateRows) continue;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(layout.name);
            LayOut(layout);
            sortColumn = c.sortColumn;
            ascending = c.ascending;
            TVTNodeTree kept;
            TTransactionRows keptRows;
            Configure(keptRows, kept);
            std::vector<TTransaction> list = List();
            keptRows.RebuildTree(kept, *db, list);
            c.change(*this, list, kept);
            Configure(keptRows, kept);
            keptRows.RebuildTree(kept, *db, list);
            ExpectRowsOfAnEmptyTree(kept, list);
        }
}

// A rebuild into an empty tree notes its group rows from the groups it added, not from a walk over
// its rows: a category that holds rows only through the one below must be noted as well, so that
// its new name brings the rows of a fresh rebuild.
TEST_F(RebuildInPlace, ACategoryAboveTheRowsOwnShowsItsNewNameAfterARebuildInPlace) {
    const std::uint64_t home = AddCategory(kRootExpense, u"Home");
    const std::uint64_t garden = AddCategory(home, u"Garden");
    const std::uint64_t seeds = AddCategory(garden, u"Seeds");
    for (int i = 0; i < 3; ++i)
        Add(-2 + i, cash, 0, 4 + i, u"Seed packets", seeds);
    const struct {
        const char* name;
        std::uint64_t category;
    } cases[] = {{"the middle one", garden}, {"the top one", home}, {"the rows' own", seeds}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVTNodeTree kept;
        TTransactionRows keptRows;
        Configure(keptRows, kept);
        const std::vector<TTransaction> list = List();
        keptRows.RebuildTree(kept, *db, list);
        ASSERT_TRUE(StoreChanged<TCategory>(*db, c.category, kTableGeneral,
                                            [&](TCategory& category) { category.name += u" and more"; }));
        Configure(keptRows, kept);
        keptRows.RebuildTree(kept, *db, list);
        ExpectRowsOfAnEmptyTree(kept, list);
        EXPECT_NE(Dump(kept).find("and more"), std::string::npos);
    }
}

// A rebuild into an empty tree adds every row without looking its key up: it must give the rows
// of a rebuild into a tree that held other rows, with nested categories reached again and again,
// two groupings at once, lists in any order of ids and an entry that comes twice.
TEST_F(RebuildInPlace, RebuildIntoAnEmptyTreeGivesTheRowsOfOneIntoAFullTree) {
    Add(0, cash, 0, 5, u"Apples", groceries);
    Add(-1, cash, 0, 6, u"Bread", food);
    for (TTransaction& entry : List()) {
        if (entry.category != fruit && entry.category != food) continue;
        ASSERT_TRUE(StoreChanged<TTransaction>(*db, entry.header.id, kTableTransactions,
                                               [&](TTransaction& stored) { stored.familyMember = me; }));
    }
    using Shape = std::function<void(std::vector<TTransaction>&)>;
    struct Case {
        const char* name;
        Shape shape;
    };
    const Case cases[] = {
        {"the query's order", [](std::vector<TTransaction>&) {}},
        {"ids from the highest",
         [](std::vector<TTransaction>& list) { std::reverse(list.begin(), list.end()); }},
        {"an entry comes twice",
         [](std::vector<TTransaction>& list) { list.push_back(list[list.size() / 2]); }},
        {"an entry comes twice, changed the second time",
         [](std::vector<TTransaction>& list) {
             TTransaction twice = list.front();
             twice.netAmount -= 50;
             twice.description = u"Again";
             list.insert(list.begin() + 3, twice);
         }},
    };
    const Layout layouts[] = {
        {"sections by category", {false, true, true, false, true, true}, {.ByCategory = true}},
        {"by category and member",
         {false, true, true, false, true, true},
         {.ByCategory = true, .ByFamilyMember = true}},
        {"days by member", {true, false, false, false, true, true}, {.ByFamilyMember = true}},
        {"one list by description", {false, false, false, false, true, true}, {.ByDescription = true}},
    };
    for (const Layout& layout : layouts)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(layout.name);
            LayOut(layout);
            std::vector<TTransaction> list = List();
            c.shape(list);

            TVTNodeTree full;
            TTransactionRows fullRows;
            Configure(fullRows, full);
            std::vector<TTransaction> other = List();
            other.resize(other.size() / 3);
            fullRows.RebuildTree(full, *db, other);
            ASSERT_GT(full.NodeCount(), 0u);
            fullRows.RebuildTree(full, *db, list);
            ExpectRowsOfAnEmptyTree(full, list);
        }
}

// A rebuild into an empty tree sorts its long lists over packed keys, after the sums have written
// the shares into every row: each list must end as a stable sort over the rows' compare leaves it,
// by every column and in both directions, and so must the next header click, which sorts over the
// keys kept from that sort.
TEST_F(RebuildInPlace, LongListsOfARebuildIntoAnEmptyTreeEndSortedByTheRowsAsTheyEnd) {
    const char16_t* descriptions[] = {u"Apples", u"apples", u"Bread", u"", u"Pears", u"Zucchini"};
    // Uncleared entries lie ahead: one of a past day shows no balance, and the compare ranks an
    // empty balance against figures by whichever row comes first, no order to check a sort by.
    for (int i = 0; i < 400; ++i) {
        const int day = -5 + (i * 7) % 11;
        Add(day, i % 5 == 0 ? card : cash, i % 13 == 0 ? bank : 0, 1 + (i * 37) % 41 + (i % 3) * 0.25,
            descriptions[static_cast<std::size_t>(i) % std::size(descriptions)],
            i % 4 == 0 ? groceries : fruit,
            i % 17 == 0 && day > 0 ? kTransactionUncleared : kTransactionCleared);
    }
    const Layout layouts[] = {
        {"sections by category", {false, true, true, false, true, true}, {.ByCategory = true}},
        {"one list", {false, false, false, false, true, true}, {}},
        {"days", {true, false, false, false, true, true}, {}},
    };
    const std::vector<TTransaction> list = List();
    for (const Layout& layout : layouts) {
        LayOut(layout);
        for (sortColumn = 0; sortColumn < 9; ++sortColumn) {
            for (const bool up : {true, false}) {
                ascending = up;
                SCOPED_TRACE(::testing::Message() << layout.name << ", column " << sortColumn
                                                  << (up ? " ascending" : " descending"));
                TVTNodeTree tree;
                TTransactionRows rows;
                Configure(rows, tree);
                rows.RebuildTree(tree, *db, list);
                const auto sortedByRows = [&](bool clickAscending) {
                    const std::string shown = Dump(tree);
                    tree.Sort(
                        [&](const TVTNode& left, const TVTNode& right, int column) {
                            return CompareRows(&left.Row, &right.Row, column, clickAscending,
                                               rows.DatesAscending);
                        },
                        sortColumn, clickAscending);
                    return shown == Dump(tree);
                };
                EXPECT_TRUE(sortedByRows(up));
                // The header clicked again: the other direction, over the keys kept.
                tree.SetSortAscending(!up);
                rows.SortTree(tree);
                EXPECT_TRUE(sortedByRows(!up));
            }
        }
    }
}

// The register reads the query's rows where the data base keeps them, texts included, and knows
// a stored row unchanged by its change stamp: after each change made in the data base, the rows
// rebuilt in place from those must be the rows of a fresh rebuild from copies.
TEST_F(RebuildInPlace, StoredChangesGiveTheRowsOfAFreshRebuildFromCopies) {
    const auto stored = [this](const char16_t* description) -> std::unique_ptr<TTransaction> {
        for (const TTransaction& entry : List())
            if (entry.description == description) {
                auto copy = std::make_unique<TTransaction>(
                    static_cast<const TTransaction&>(*db->FindEntry(entry.header.id, kTableTransactions)));
                copy->GetStrings(*db);
                return copy;
            }
        return nullptr;
    };
    const auto edit = [this, stored](const char16_t* description,
                                     const std::function<void(TTransaction&)>& change) {
        std::unique_ptr<TTransaction> entry = stored(description);
        ASSERT_NE(entry, nullptr) << Narrow(description);
        change(*entry);
        ASSERT_TRUE(db->StoreEntry(entry));
    };
    // Another copy's newer description, merged as Sync now does: the text record changes, the
    // entry and its stamp stay.
    const auto mergeDescription = [this, stored](const char16_t* description, const std::u16string& text) {
        std::unique_ptr<TTransaction> entry = stored(description);
        ASSERT_NE(entry, nullptr);
        THeader header;
        header.id = entry->descriptionId;
        header.stamp = db->FindText(header.id)->stamp + 1000;
        header.typeCode = kTypeText;
        header.layoutVersion = static_cast<int32_t>(text.size());
        header.bodySize = header.layoutVersion * 2;
        std::vector<uint8_t> bytes(sizeof header + text.size() * 2);
        std::memcpy(bytes.data(), &header, sizeof header);
        std::memcpy(bytes.data() + sizeof header, text.data(), text.size() * 2);
        TMemoryStream body(std::move(bytes));
        InputStream in;
        in.Attach(body);
        db->BeginUndoStep(kUndoImport);
        ASSERT_TRUE(db->ReadRecords(in, false));
        ASSERT_EQ(db->FindEntry(entry->header.id, kTableTransactions)->header.stamp, entry->header.stamp);
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing changes", [] {}},
        {"a merge brings another copy's description", [&] { mergeDescription(u"Books", u"Novels"); }},
        {"taking the merge back brings the description back", [&] { db->Undo(); }},
        {"a description and a comment change",
         [&] {
             edit(u"Savings", [](TTransaction& entry) {
                 entry.description = u"Rainy day";
                 entry.comment = u"monthly";
             });
         }},
        {"a comment is removed again",
         [&] { edit(u"Rainy day", [](TTransaction& entry) { entry.comment = u""; }); }},
        {"an amount grows", [&] { edit(u"Books", [](TTransaction& entry) { entry.amountOut += 100; }); }},
        {"an entry moves to another category",
         [&] { edit(u"Books", [this](TTransaction& entry) { entry.category = groceries; }); }},
        {"an entry becomes pending",
         [&] { edit(u"Books", [](TTransaction& entry) { entry.status = kTransactionUncleared; }); }},
        {"a new entry comes", [&] { Add(0, cash, 0, 7, u"Bakery", food); }},
        {"an entry is deleted",
         [&] {
             std::unique_ptr<TTransaction> entry = stored(u"Bakery");
             ASSERT_NE(entry, nullptr);
             ASSERT_TRUE(db->DeleteEntry(kTableTransactions, entry->header.id, true));
         }},
        {"the only transfer is deleted",
         [&] {
             std::unique_ptr<TTransaction> entry = stored(u"Rainy day");
             ASSERT_NE(entry, nullptr);
             ASSERT_TRUE(db->DeleteEntry(kTableTransactions, entry->header.id, true));
         }},
    };
    TVTNodeTree kept;
    TTransactionRows keptRows;
    TTransactionQuery query;
    query.firstDay = Day(-5);
    query.lastDay = Day(5);
    TTransactionRefs refs;
    Configure(keptRows, kept);
    db->QueryTransactionRefs(refs, eur, query);
    keptRows.RebuildTree(kept, *db, refs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        Configure(keptRows, kept);
        db->QueryTransactionRefs(refs, eur, query);
        keptRows.RebuildTree(kept, *db, refs);
        ExpectRowsOfAnEmptyTree(kept, List());
    }
}

// The texts of a rebuild from the data base's own rows are looked up in the order of their ids and
// each is put back at its row. Entries entered latest-dated first have ids that fall along the
// rows; ids a few apart sort in two passes, many in three, so the texts sorted lie in either list.
TEST_F(RebuildInPlace, TextsComeBackToTheirRowsWhateverOrderTheirIdsTake) {
    const struct {
        const char* name;
        int rows;
        bool comments;
        bool newestFirst;
    } cases[] = {
        {"one row", 1, true, true},
        {"two rows, ids falling", 2, false, true},
        {"two rows, ids rising", 2, false, false},
        {"three rows with comments, ids falling", 3, true, true},
        {"forty rows with comments, ids falling", 40, true, true},
        {"forty rows with comments, ids rising", 40, true, false},
    };
    int firstDay = -200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        firstDay -= 50;
        for (int i = 0; i < c.rows; ++i) {
            const int day = c.newestFirst ? c.rows - 1 - i : i;
            TTransaction entry = NewTransaction(Day(firstDay + day), cash, 0, 1 + i);
            entry.description = u"Row " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                std::u16string(static_cast<std::size_t>(i / 26), u'z');
            if (c.comments && i % 3 != 1)
                entry.comment = u"note " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
            ASSERT_NE(db->AddTransaction(entry), 0u);
        }
        TTransactionQuery query;
        query.firstDay = Day(firstDay);
        query.lastDay = Day(firstDay + c.rows - 1);
        TTransactionRefs refs;
        db->QueryTransactionRefs(refs, eur, query);
        const std::vector<TTransaction> copies = Query(query.firstDay, query.lastDay);
        ASSERT_EQ(refs.rows.size(), static_cast<std::size_t>(c.rows));
        ASSERT_EQ(copies.size(), refs.rows.size());

        TVTNodeTree stored;
        TTransactionRows storedRows;
        Configure(storedRows, stored);
        storedRows.DateFrom = query.firstDay;
        storedRows.DateTo = query.lastDay;
        storedRows.RebuildTree(stored, *db, refs, true);
        TVTNodeTree copied;
        TTransactionRows copiedRows;
        Configure(copiedRows, copied);
        copiedRows.DateFrom = query.firstDay;
        copiedRows.DateTo = query.lastDay;
        copiedRows.RebuildTree(copied, *db, copies);
        const std::string shown = Dump(stored);
        EXPECT_EQ(shown, Dump(copied));
        EXPECT_NE(shown.find("'Row a'"), std::string::npos) << shown;
    }
}

// A rebuild from the data base's own rows reads their texts in one pass ordered by text id and
// hands them back in the order of the rows. Over many rows whose texts are shared, unique, long,
// empty or missing, with occurrences that hold their own texts among them and rows listed twice,
// the rows it makes must be those a rebuild makes from copies that hold their texts.
TEST_F(RebuildInPlace, RowsFromStoredEntriesAreTheRowsFromCopies) {
    std::mt19937 random(48);
    const auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    const std::u16string shared[] = {u"", u"Fruit stand", u"A description longer than a cell holds", u"Pay",
                                     u"x"};
    const std::uint64_t accounts[] = {cash, bank, card, 0};
    const std::uint64_t categories[] = {0, fruit, groceries, food, salary};
    for (int i = 0; i < 2500; ++i) {
        TTransaction entry;
        entry.date = Day(-5 + static_cast<int>(pick(11)));
        entry.sourceAccount = accounts[pick(4)];
        entry.targetAccount = entry.sourceAccount == 0 ? accounts[pick(3)] : accounts[pick(4)];
        if (entry.targetAccount == entry.sourceAccount) entry.targetAccount = 0;
        entry.amountOut = entry.sourceAccount != 0 ? 1 + static_cast<double>(pick(100000)) / 100 : 0;
        entry.amountIn = entry.targetAccount != 0 ? 1 + static_cast<double>(pick(100000)) / 100 : 0;
        entry.status = pick(6) == 0 ? kTransactionUncleared : kTransactionCleared;
        entry.category = categories[pick(5)];
        entry.description = pick(3) == 0
                                ? u"Item " + std::u16string(1, static_cast<char16_t>(u'a' + pick(26))) +
                                      std::u16string(pick(20), u'z')
                                : shared[pick(5)];
        if (pick(4) == 0) entry.comment = pick(2) == 0 ? std::u16string(u"note") : std::u16string(30, u'c');
        ASSERT_NE(db->AddTransaction(entry), 0u);
    }
    TTransactionQuery query;
    query.firstDay = Day(-5);
    query.lastDay = Day(5);

    struct Shape {
        const char* name;
        bool occurrences;
        bool twice;
    };
    const Shape shapes[] = {{"the query's rows", false, false},
                            {"occurrences among them", true, false},
                            {"rows listed twice", false, true},
                            {"both", true, true}};
    const Layout layouts[] = {
        {"sections by category", {false, true, true, false, true, true}, {.ByCategory = true}},
        {"days", {true, false, false, false, true, true}, {}},
        {"one list by description", {false, false, false, false, true, true}, {.ByDescription = true}},
        {"a search", {false, true, true, false, true, true}, {.ByCategory = true}, false, u"ITEM"},
    };
    for (const Shape& shape : shapes)
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(shape.name);
            SCOPED_TRACE(layout.name);
            LayOut(layout);
            TTransactionRefs refs;
            db->QueryTransactionRefs(refs, eur, query);
            std::vector<TTransaction> copies = List();
            ASSERT_EQ(refs.rows.size(), copies.size());
            ASSERT_GT(copies.size(), 2000u);
            if (shape.occurrences) {
                // Occurrences hold their own texts; one takes the id of a stored entry.
                refs.occurrences.reserve(40);
                for (std::size_t i = 0; i < 40; ++i) {
                    TTransaction occurrence = copies[pick(copies.size())];
                    occurrence.isOccurrence = 1;
                    occurrence.scheduleId = 77;
                    occurrence.header.id = i == 0 ? copies.front().header.id : 900000 + i;
                    occurrence.description = i % 2 == 0 ? u"Rent" : u"";
                    occurrence.comment = i % 3 == 0 ? u"monthly" : u"";
                    refs.occurrences.push_back(occurrence);
                    const std::size_t at = pick(copies.size());
                    copies.insert(copies.begin() + static_cast<std::ptrdiff_t>(at), occurrence);
                    refs.rows.insert(
                        refs.rows.begin() + static_cast<std::ptrdiff_t>(at),
                        {&refs.occurrences.back(), occurrence.netAmount, occurrence.runningBalance});
                }
            }
            if (shape.twice)
                for (std::size_t i = 0; i < 3; ++i) {
                    const std::size_t from = pick(copies.size());
                    copies.push_back(copies[from]);
                    refs.rows.push_back(refs.rows[from]);
                }
            // The query's own rows never share an id, as the register frame tells the rebuild; the
            // rows added above do, and the rebuild checks them itself.
            const bool idsDistinct = !shape.occurrences && !shape.twice;

            TVTNodeTree stored;
            TTransactionRows storedRows;
            Configure(storedRows, stored);
            storedRows.RebuildTree(stored, *db, refs, idsDistinct);

            TVTNodeTree copied;
            TTransactionRows copiedRows;
            Configure(copiedRows, copied);
            copiedRows.RebuildTree(copied, *db, copies);
            ASSERT_GT(copied.NodeCount(), 100u);
            EXPECT_EQ(Dump(stored), Dump(copied));
        }
}

} // namespace
