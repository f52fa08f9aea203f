// The tree view's item model under Qt's model checks while the node tree changes in every way a
// list changes it: rows added, deleted, moved, sorted, cleared, opened, closed and ticked.

#include "GuiTestSupport.h"
#include "ModelCheck.h"
#include "VirtualTree.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>

namespace {

class VirtualTreeModel : public GuiTest {
protected:
    VirtualTreeModel() {
        for (int tag = 0; tag < 3; ++tag)
            view.Nodes().Columns().push_back({tag, 80, 24, true, false, true, tag});
        view.ApplyHeader();
        view.resize(300, 200);
        view.show();
    }
    TVTNode* Add(TVTNode* parent, std::uint64_t key) {
        TVTNode* node = view.Nodes().AddChild(parent, key);
        node->Row.Cells.resize(3);
        node->Row.Cells[0].Valid = true;
        static constexpr std::u16string_view kNames[] = {u"row A", u"row B", u"row C"};
        node->Row.Cells[0].Text = kNames[key % 3];
        return node;
    }

    TVirtualDrawTree view;
};

TEST_F(VirtualTreeModel, EveryChangeOfTheNodesKeepsTheModelsRules) {
    TModelCheck check(view.model());
    TVTNodeTree& nodes = view.Nodes();
    TVTNode* a = nullptr;
    TVTNode* b = nullptr;
    using Step = std::function<void()>;
    const std::pair<const char*, Step> steps[] = {
        {"rows added",
         [&] {
             nodes.BeginUpdate();
             a = Add(nullptr, 1);
             b = Add(nullptr, 2);
             for (std::uint64_t key = 10; key < 40; ++key)
                 Add(key % 2 == 0 ? a : b, key);
             nodes.EndUpdate();
         }},
        {"opened", [&] { nodes.FullExpand(nullptr); }},
        {"a row added outside a bracket", [&] { Add(a, 99); }},
        {"sorted backwards",
         [&] {
             nodes.Sort(
                 [](const TVTNode& left, const TVTNode& right, int) {
                     return left.Row.Key < right.Row.Key ? -1 : (left.Row.Key > right.Row.Key ? 1 : 0);
                 },
                 0, false);
         }},
        {"a row moved", [&] { nodes.MoveNode(a->FirstChild(), b); }},
        {"a selected row deleted",
         [&] {
             view.FocusNode(b->FirstChild());
             nodes.DeleteNode(b->FirstChild());
         }},
        {"rows deleted by a test",
         [&] { nodes.DeleteWhere([](const TVTNode& node) { return node.Row.Key % 3 == 0; }); }},
        {"closed", [&] { nodes.FullCollapse(nullptr); }},
        {"ticked",
         [&] {
             a->Check = TVTCheckState::Unchecked;
             view.model()->setData(view.IndexOf(a), Qt::Checked, Qt::CheckStateRole);
             EXPECT_EQ(a->Check, TVTCheckState::Checked);
         }},
        {"rows changed in place", [&] { nodes.NotifyRowsChanged(); }},
        {"cleared", [&] { nodes.Clear(); }},
        {"rows added again into cleared nodes",
         [&] {
             a = Add(nullptr, 5);
             Add(a, 6);
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        QApplication::processEvents();
        EXPECT_EQ(view.model()->rowCount({}), nodes.Root()->ChildCount());
    }
}

} // namespace
