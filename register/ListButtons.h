#pragma once

// The command column at the right of an owner-drawn list and the list's row menu, built the same
// way for every list: Add, Copy, Edit and Delete as buttons and as menu items, the bulk-action
// panel below the buttons, a Close button at the bottom, and Expand all / Collapse all in the menu.
// Each list says which of them it has, where its pictures come from and under which language ids
// its texts stand; the button and the menu item of a command run the same handler, and so do the
// main window's command codes. The keys of the commands belong to the window that hosts the list
// (the main window's Edit commands, the events window's actions), so the items carry none.

#include <QMargins>
#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

class QAction;
class QMenu;
class QObject;
class QPushButton;
class QWidget;
class TFrameActions;
class TVTNodeTree;

// How the column and the menu look; a list names what differs from the plain register-like column.
struct TListButtonsShape {
    const char* commandsName = "Panel1"; // the panel that holds the command buttons
    const char* menuName = "";
    QMargins margins = {};
    int width = 111;
    int buttonHeight = 26;
    bool copy = true;
    bool close = false; // a hidden Close button at the bottom
    bool apply = false; // a hidden "Apply now" item on top of the menu
    // Symbolic pictures of the commands; none where null.
    const char* addIcon = nullptr;
    const char* editIcon = nullptr;
    const char* deleteIcon = nullptr;
    const char* expandAllIcon = nullptr;
    const char* collapseAllIcon = nullptr;
};

// What the commands do. A command without a handler does nothing; the menu's Add runs menuAdd when
// it is given and add otherwise.
struct TListCommands {
    std::function<void()> add = {};
    std::function<void()> menuAdd = {};
    std::function<void()> copy = {};
    std::function<void()> edit = {};
    std::function<void()> remove = {};
    std::function<void()> expandAll = {};
    std::function<void()> collapseAll = {};
};

struct TListText {
    std::uint32_t id = 0;
    std::u16string_view fallback = {};
};

// The language ids of the texts; the menu items take the texts of their buttons.
struct TListTexts {
    TListText add = {}, copy = {}, edit = {}, remove = {}, expandAll = {}, collapseAll = {}, apply = {},
              close = {};
};

// Which commands the rows allow: several selected rows may be deleted only; one focused row may be
// copied, and edited and deleted when it is an entry.
struct TListCommandState {
    bool add = true;
    bool copy = false;
    bool edit = false;
    bool remove = false;
};
TListCommandState ListCommandState(const TVTNodeTree& nodes);
// Whether the selected rows may be dragged: once they hold an entry row.
bool AnyEntrySelected(const TVTNodeTree& nodes);

// The widgets, under the names the lists give them; a list window inherits them, so that they are
// its own controls.
struct TListButtonWidgets {
    QWidget* ButtonsPanel = nullptr;
    QPushButton* BtAdd = nullptr;
    QPushButton* BtCopy = nullptr;
    QPushButton* BtEdit = nullptr;
    QPushButton* BtDelete = nullptr;
    TFrameActions* FrameActions1 = nullptr;
    QPushButton* BtClose = nullptr;
    QAction* BtApply = nullptr;
    QAction* BtMenuAdd = nullptr;
    QAction* BtMenuCopy = nullptr;
    QAction* BtMenuEdit = nullptr;
    QAction* BtMenuDelete = nullptr;
    QAction* BtExpandAll = nullptr;
    QAction* BtCollapseAll = nullptr;
};

class TListButtons {
public:
    explicit TListButtons(TListButtonWidgets& widgets) : w_(widgets) {}

    // Builds the column as a child of `owner` and the menu, once, where the owner's other children
    // are made (their order is the tab order); the column still has to be put into a layout.
    void Build(QWidget& owner, const TListButtonsShape& shape);
    // Connects the buttons and the menu items; Run uses the same handlers.
    void Connect(QObject* context, TListCommands commands);
    // Runs the handler of an Edit command code (PanelCommand: Add, Copy, Edit, Delete); false for
    // any other code and for a command the list does not have.
    bool Run(int code) const;
    // Whether Run would act on the code now: its button is there and enabled (no work per call).
    bool Available(int code) const;
    void Localize(const TListTexts& texts);
    // Enables the buttons and their menu items alike.
    void Enable(const TListCommandState& state);

    // The panel of the command buttons, and the row menu.
    QWidget* Commands = nullptr;
    QMenu* Menu = nullptr;

private:
    TListButtonWidgets& w_;
    TListCommands commands_;
};
