// The register's rows in the real tree view, with Qt's item-model checks watching every rebuild:
// a fresh one, one that refills a changed row in place, one that drops and adds rows, one by day
// and one that a search narrows, while the user has rows open, closed and selected.

#include "GuiTestSupport.h"
#include "ModelCheck.h"
#include "RegisterFixture.h"
#include "TransactionRows.h"
#include "VirtualTree.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace tavix;

namespace {

class RegisterListModel : public GuiTest, protected registertest::RegisterData {
protected:
    RegisterListModel() {
        for (int i = 0; i < 12; ++i)
            Add(-4 + i % 6, cash, 0, 3 + i, i % 2 == 0 ? u"Fruit stand" : u"Corner shop", fruit);
        Add(-3, 0, bank, 40, u"Pay", salary);
        Add(-2, cash, bank, 25, u"Savings");
        std::vector<Settings::TColumn> columns;
        for (std::uint32_t tag : {0u, 2u, 3u, 4u, 13u}) {
            Settings::TColumn column;
            column.Tag = tag;
            column.Width = 90;
            column.RightAligned = tag == 3 || tag == 13;
            columns.push_back(column);
        }
        VTUtils::SetupHeaderColumns(view.Nodes(), columns, 2);
        view.ApplyHeader();
        view.resize(600, 400);
        view.show();
        rows.Content = {false, true, true, false, true, false};
        rows.Grouping.ByCategory = true;
        rows.CheckBoxes = true;
        rows.DisplayCurrencyId = eur;
        rows.DateFrom = Day(-5);
        rows.DateTo = Day(5);
        db->GetAccountIds(rows.AccountIds);
    }

    TVirtualDrawTree view;
    TTransactionRows rows;
};

TEST_F(RegisterListModel, EveryRebuildKeepsTheModelsRules) {
    TModelCheck check(view.model());
    std::vector<TTransaction> list = Query(Day(-5), Day(5));
    using Step = std::function<void()>;
    const std::pair<const char*, Step> steps[] = {
        {"a fresh rebuild", [] {}},
        {"an amount changes in place", [&] { list.front().netAmount -= 10; }},
        {"rows go", [&] { list.erase(list.begin(), list.begin() + 5); }},
        {"rows come back", [&] { list = Query(Day(-5), Day(5)); }},
        {"days as rows",
         [&] {
             rows.Content = {true, false, false, false, true, false};
             rows.AllDays = true;
         }},
        {"grouped by description",
         [&] {
             rows.Content = {false, true, true, false, true, false};
             rows.AllDays = false;
             rows.Grouping.ByDescription = true;
         }},
        {"a search narrows the rows", [&] { rows.SearchText = u"FRUIT"; }},
        {"nothing left", [&] { list.clear(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        rows.RebuildTree(view.Nodes(), *db, list);
        QApplication::processEvents();
        // The user opens and closes rows and selects one between rebuilds.
        TVTNode* first = view.Nodes().Root()->FirstChild();
        if (first == nullptr) continue;
        view.collapse(view.IndexOf(first));
        view.expandAll();
        TVTNode* last = first;
        while (last->FirstChild() != nullptr)
            last = last->FirstChild();
        view.FocusNode(last);
        EXPECT_EQ(view.NodeAt(view.currentIndex()), last);
        QApplication::processEvents();
    }
    EXPECT_EQ(view.model()->rowCount({}), static_cast<int>(view.Nodes().Root()->ChildCount()));
}

} // namespace
