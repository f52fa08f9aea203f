// The command column and row menu that the lists build alike, and the tree habits they share: a
// button and its menu item run one handler, the main window's codes reach the same handlers and
// fall through where a list lacks the command, the states follow the rows, and the header keeps
// sort, widths and order only in an attached list's section.

#include "ListButtons.h"
#include "GuiTestSupport.h"
#include "ListTreeHooks.h"
#include "Messages.h"
#include "Settingsstorage.h"
#include "Transactionstreeutils.h"
#include "UnitFrameActions.h"
#include "VirtualTree.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace VTUtils;

// Builds the command column and row menu on a bare owner widget and connects them to handlers that
// only write down their names. A test calls Build first, since that creates the widgets, then
// connects, enables or localizes them, and reads them through the shared widgets struct.
class ListButtons : public GuiTest {
protected:
    // Every handler notes its name, so a test sees which one a click reached.
    TListCommands Recording(bool withMenuAdd) {
        // A function that makes functions: each call returns a handler bound to one name. The name
        // is kept as a bare pointer, which is fine for the string literals passed here but not for
        // a temporary string.
        const auto note = [this](const char* name) { return [this, name] { ran.emplace_back(name); }; };
        TListCommands commands{.add = note("add"),
                               .copy = note("copy"),
                               .edit = note("edit"),
                               .remove = note("remove"),
                               .expandAll = note("expandAll"),
                               .collapseAll = note("collapseAll")};
        // Left unset, the menu's add item falls back to the handler of the button. Set, it runs
        // its own.
        if (withMenuAdd) commands.menuAdd = note("menuAdd");
        return commands;
    }
    // Hands over the names and leaves the list empty, so the next check sees only later calls.
    std::vector<std::string> Taken() { return std::exchange(ran, {}); }
    static std::vector<QString> ItemNames(const QMenu& menu) {
        std::vector<QString> names;
        // A separator without a name is listed as "-", while a named one such as N4 appears under
        // its name, so a test can check the order of the whole menu in one comparison.
        for (const QAction* item : menu.actions())
            names.push_back(item->isSeparator() && item->objectName().isEmpty() ? QStringLiteral("-")
                                                                                : item->objectName());
        return names;
    }

    QWidget owner;
    // Must stay above buttons, which is constructed with it and fills in its pointers during
    // Build.
    TListButtonWidgets widgets;
    TListButtons buttons{widgets};
    std::vector<std::string> ran;
};

TEST_F(ListButtons, AButtonAndItsMenuItemRunOneHandlerAndSoDoTheCommandCodes) {
    buttons.Build(owner, {.menuName = "RowMenu", .close = true, .apply = true});
    buttons.Connect(&owner, Recording(false));
    struct Case {
        QPushButton* button;
        QAction* item;
        PanelCommand code;
        const char* handler;
    };
    const Case cases[] = {
        {widgets.BtAdd, widgets.BtMenuAdd, PanelCommand::Add, "add"},
        {widgets.BtCopy, widgets.BtMenuCopy, PanelCommand::Copy, "copy"},
        {widgets.BtEdit, widgets.BtMenuEdit, PanelCommand::Edit, "edit"},
        {widgets.BtDelete, widgets.BtMenuDelete, PanelCommand::Delete, "remove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        c.button->click();
        c.item->trigger();
        EXPECT_TRUE(buttons.Run(static_cast<int>(c.code)));
        // One name for the button, one for the menu item and one for the code passed to Run.
        EXPECT_EQ(Taken(), (std::vector<std::string>{c.handler, c.handler, c.handler}));
    }
    widgets.BtExpandAll->trigger();
    widgets.BtCollapseAll->trigger();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"expandAll", "collapseAll"}));
    // Run answers false for a code the list does not handle and calls nothing, so the caller knows
    // it has to deal with the code itself.
    for (PanelCommand other :
         {PanelCommand::PreviousInterval, PanelCommand::NextInterval, PanelCommand::Search}) {
        EXPECT_FALSE(buttons.Run(static_cast<int>(other))) << "the tool bar's command";
    }
    EXPECT_TRUE(Taken().empty());
    // The apply item and its separator lead the menu only because apply was asked for. The next
    // test has neither.
    EXPECT_EQ(ItemNames(*buttons.Menu),
              (std::vector<QString>{"BtApply", "-", "BtMenuAdd", "BtMenuCopy", "BtMenuEdit", "BtMenuDelete",
                                    "N4", "BtExpandAll", "BtCollapseAll"}));
    EXPECT_FALSE(widgets.BtApply->isVisible());
    ASSERT_NE(widgets.BtClose, nullptr);
    // The owner is never shown, so isVisible would be false for any child. isHidden tells whether
    // the button itself was hidden.
    EXPECT_TRUE(widgets.BtClose->isHidden()) << "a host shows it when it wants it";
    EXPECT_EQ(widgets.FrameActions1->parentWidget(), widgets.ButtonsPanel);
}

TEST_F(ListButtons, AListWithoutCopyLeavesTheCodeToItsToolBarAndTheMenuAddMayDiffer) {
    buttons.Build(owner, {.menuName = "RowMenu", .copy = false, .deleteIcon = "edit-delete-symbolic"});
    buttons.Connect(&owner, Recording(true));
    // A command that is left out has null pointers in the struct, so code that uses these widgets
    // must check them first.
    EXPECT_EQ(widgets.BtCopy, nullptr);
    EXPECT_EQ(widgets.BtMenuCopy, nullptr);
    EXPECT_EQ(widgets.BtClose, nullptr);
    EXPECT_EQ(owner.findChild<QPushButton*>(QStringLiteral("BtCopy")), nullptr);
    // False here lets the code for copy go on to whoever else handles it, instead of being
    // swallowed by a list that cannot copy.
    EXPECT_FALSE(buttons.Run(static_cast<int>(PanelCommand::Copy)));
    EXPECT_EQ(ItemNames(*buttons.Menu), (std::vector<QString>{"BtMenuAdd", "BtMenuEdit", "BtMenuDelete", "N4",
                                                              "BtExpandAll", "BtCollapseAll"}));
    // One icon name serves both the delete button and its menu item.
    EXPECT_FALSE(widgets.BtDelete->icon().isNull());
    EXPECT_FALSE(widgets.BtMenuDelete->icon().isNull());
    EXPECT_TRUE(widgets.BtEdit->icon().isNull()) << "no picture was asked for";

    widgets.BtAdd->click();
    widgets.BtMenuAdd->trigger();
    EXPECT_TRUE(buttons.Run(static_cast<int>(PanelCommand::Add)));
    // The code for add follows the button, not the menu item, when the two have different
    // handlers.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"add", "menuAdd", "add"}));
}

TEST_F(ListButtons, TheCommandsFollowTheRowsAndTheMenuItemsTheButtons) {
    buttons.Build(owner, {.menuName = "RowMenu"});
    TVTNodeTree nodes;
    // One section with two entries below it. The states depend on the kind of the rows as well as
    // on how many are selected.
    TVTNode* section = nodes.AddChild(nodes.Root(), 1);
    section->Row.Kind = kRowSection;
    TVTNode* entry = nodes.AddChild(section, 2);
    entry->Row.Kind = kRowEntry;
    TVTNode* other = nodes.AddChild(section, 3);
    other->Row.Kind = kRowEntry;
    struct Case {
        const char* name;
        TVTNode* focused;
        std::vector<TVTNode*> selected;
        bool copy, edit, remove, drag;
    };
    // Copy and edit need a single row, and edit also needs it to be an entry, so a section can be
    // copied but not edited. Remove and drag need just one entry somewhere in the selection: in
    // "two rows" the section does not stop them, because the other row is an entry.
    const Case cases[] = {
        {"nothing focused", nullptr, {}, false, false, false, false},
        {"a section row", section, {section}, true, false, false, false},
        {"one entry", entry, {entry}, true, true, true, true},
        {"two rows", entry, {section, other}, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one tree, so the selection of the previous case has to go first.
        nodes.ClearSelection();
        for (TVTNode* node : c.selected)
            nodes.SetSelected(node, true);
        nodes.SetFocused(c.focused);
        const TListCommandState state = ListCommandState(nodes);
        EXPECT_EQ(state.copy, c.copy);
        EXPECT_EQ(state.edit, c.edit);
        EXPECT_EQ(state.remove, c.remove);
        EXPECT_EQ(AnyEntrySelected(nodes), c.drag);
        buttons.Enable(state);
        // Adding does not depend on a row, so no state may turn it off.
        EXPECT_TRUE(widgets.BtAdd->isEnabled());
        // The button and its menu item must change together, or the menu would offer what the
        // column refuses.
        for (auto [button, item, on] : {std::tuple{widgets.BtCopy, widgets.BtMenuCopy, c.copy},
                                        std::tuple{widgets.BtEdit, widgets.BtMenuEdit, c.edit},
                                        std::tuple{widgets.BtDelete, widgets.BtMenuDelete, c.remove}}) {
            EXPECT_EQ(button->isEnabled(), on) << button->objectName().toStdString();
            EXPECT_EQ(item->isEnabled(), on) << item->objectName().toStdString();
        }
    }
}

TEST_F(ListButtons, TheMenuItemsTakeTheTextsOfTheirButtons) {
    buttons.Build(owner, {.menuName = "RowMenu", .close = true, .apply = true});
    // Each command is given one text, which has to reach both the button and the menu item. The
    // texts all differ, so a mix-up between two commands would show.
    buttons.Localize({.add = {999901, u"Add budget"},
                      .copy = {999902, u"Copy it"},
                      .edit = {999903, u"Change"},
                      .remove = {999904, u"Remove"},
                      .expandAll = {999905, u"Open all"},
                      .collapseAll = {999906, u"Close all"},
                      .apply = {999907, u"Apply it"},
                      .close = {999908, u"Done"}});
    for (auto [button, item, text] : {std::tuple{widgets.BtAdd, widgets.BtMenuAdd, "Add budget"},
                                      std::tuple{widgets.BtCopy, widgets.BtMenuCopy, "Copy it"},
                                      std::tuple{widgets.BtEdit, widgets.BtMenuEdit, "Change"},
                                      std::tuple{widgets.BtDelete, widgets.BtMenuDelete, "Remove"}}) {
        EXPECT_EQ(button->text(), QString::fromLatin1(text));
        EXPECT_EQ(item->text(), QString::fromLatin1(text));
    }
    EXPECT_EQ(widgets.BtExpandAll->text(), QStringLiteral("Open all"));
    EXPECT_EQ(widgets.BtCollapseAll->text(), QStringLiteral("Close all"));
    EXPECT_EQ(widgets.BtApply->text(), QStringLiteral("Apply it"));
    EXPECT_EQ(widgets.BtClose->text(), QStringLiteral("Done"));
}

TEST(ListTreeHooks, TheSearchMatchesTheStartOfTheFirstCellWhateverTheCase) {
    VTRow row;
    // The row has no cells yet, so the comparison has to check for that before it reads the first
    // one. Nonzero means no match, and the search moves on.
    EXPECT_NE(CompareFirstCell(row, QStringLiteral("a")), 0) << "a row without cells";
    row.Cells.resize(2);
    row.Cells[0].Text = u"Groceries";
    row.Cells[1].Text = u"Bread";
    struct Case {
        const char* typed;
        bool match;
    };
    // Zero means a match. Case is ignored, and typed text longer than the cell still matches if it
    // begins with the whole cell, as "Groceriesx" does. "b" would fit "Bread", but that is the
    // second cell, which is not searched.
    for (const Case& c : {Case{"g", true}, Case{"GROC", true}, Case{"Groceries", true},
                          Case{"Groceriesx", true}, Case{"b", false}, Case{"rice", false}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CompareFirstCell(row, QString::fromLatin1(c.typed)) == 0, c.match);
    }
}

// Sets up a real tree with three visible columns and installs the hooks with callbacks that only
// count or record. The tests call the tree's header events directly and then look in two places:
// the counters for what the list was told, and the settings for what was kept.
class ListTreeHooksInATree : public GuiTest {
protected:
    ListTreeHooksInATree() {
        std::vector<Settings::TColumn> columns(3);
        for (std::uint32_t tag = 0; tag < 3; ++tag) {
            columns[tag].Tag = tag;
            columns[tag].Width = 80;
            columns[tag].Visible = true;
        }
        SetupHeaderColumns(tree.Nodes(), columns, 0);
        tree.ApplyHeader();
        // The section is asked for through a callback and not stored, so flipping attached later
        // takes effect at once without installing the hooks again.
        InstallListTreeHooks(tree, {.layoutSection = [this] { return attached ? section : std::string(); },
                                    .customizeColumns = [this] { ++customized; },
                                    .sort = [this](TVTNodeTree&, int column) { sorted.push_back(column); },
                                    .reload = [this] { ++reloaded; }});
    }
    // Reads the width back from the settings, not from the tree, since the tree holds the new
    // width whether or not it was kept.
    int KeptWidth(std::uint32_t tag) const {
        std::vector<Settings::TColumn> columns;
        GetSettings()->LoadColumns(section, columns, 3);
        return columns.at(tag).Width;
    }

    TVirtualDrawTree tree;
    // Its own section in every run: nothing another run kept reaches this one.
    const std::string section = "ListTreeHooksTest_" + std::to_string(QCoreApplication::applicationPid()) +
                                "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    bool attached = true;
    int customized = 0;
    int reloaded = 0;
    std::vector<int> sorted;
};

TEST_F(ListTreeHooksInATree, TheHeaderSortsChoosesAndKeepsOnlyWhileAttached) {
    // The right button opens the column choice and the middle one does nothing, so the counter
    // ends at 1.
    tree.OnHeaderClick(0, Qt::RightButton);
    tree.OnHeaderClick(0, Qt::MiddleButton);
    EXPECT_EQ(customized, 1);
    EXPECT_TRUE(sorted.empty()) << "only a left click sorts";

    tree.OnHeaderClick(2, Qt::LeftButton);
    EXPECT_EQ(sorted, std::vector<int>{2});
    // The default of -1 is no valid column, so it would reveal that nothing was written.
    EXPECT_EQ(GetSettings()->ReadInteger(section, "SortIndex", -1), 2);
    // The tree has columns 0 to 2. A click reported for column 7 must be dropped before it is used
    // as an index.
    tree.OnHeaderClick(7, Qt::LeftButton);
    EXPECT_EQ(sorted, std::vector<int>{2}) << "outside the columns";

    // The event passes only the column number, so the new width has to be in the column before the
    // call. The same goes for the position before the drag below.
    tree.Nodes().Columns()[1].Width = 123;
    tree.OnColumnResize(1);
    EXPECT_EQ(KeptWidth(1), 123);
    tree.Nodes().Columns()[1].Position = 2;
    // Adds a row so that the later check can tell that the rows were cleared.
    tree.Nodes().AddChild(tree.Nodes().Root(), 5);
    tree.OnHeaderDragged();
    EXPECT_EQ(GetSettings()->ReadInteger(section, "ColumnsOrder_1", -1), 2);
    EXPECT_EQ(reloaded, 0) << "once the view has finished moving the column";
    // The reload is queued by the drag and runs only here. Done inside the drag, it would rebuild
    // the header while the view is still moving a column.
    QCoreApplication::processEvents();
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(tree.Nodes().Root()->ChildCount(), 0) << "the rows go with the old header";

    // A list that is not attached sorts but keeps nothing.
    attached = false;
    // Each step is repeated with values that differ from the kept ones: sort column 1 against 2,
    // width 150 against 123, position 0 against 2. Anything written by mistake would therefore
    // show.
    tree.OnHeaderClick(1, Qt::LeftButton);
    tree.Nodes().Columns()[1].Width = 150;
    tree.OnColumnResize(1);
    tree.Nodes().Columns()[1].Position = 0;
    tree.OnHeaderDragged();
    QCoreApplication::processEvents();
    EXPECT_EQ(sorted, (std::vector<int>{2, 1}));
    // Events have been processed again, yet the count stays at 1: a drag in a list that is not
    // attached does not reload either.
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(GetSettings()->ReadInteger(section, "SortIndex", -1), 2);
    EXPECT_EQ(KeptWidth(1), 123);
    EXPECT_EQ(GetSettings()->ReadInteger(section, "ColumnsOrder_1", -1), 2);
}

} // namespace
