// The keys of a focused button, the same in every window: Enter presses tool buttons, and push
// buttons outside dialogs, as Space does; in a dialog every other field hands Enter to the default
// button, a drop-down field that takes typing too; Alt+Down opens a split button's menu; a menu
// opened by the keys starts with its first item marked.
#include "GuiTestSupport.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

class PressOnEnterTest : public GuiTest {};

// How often each button was clicked since the last Clear, in the order they were given.
class TClickCounts {
public:
    explicit TClickCounts(std::initializer_list<QAbstractButton*> buttons) : counts_(buttons.size(), 0) {
        std::size_t at = 0;
        for (QAbstractButton* button : buttons) {
            QObject::connect(button, &QAbstractButton::clicked, [this, at] { ++counts_[at]; });
            ++at;
        }
    }
    TClickCounts(const TClickCounts&) = delete;
    TClickCounts& operator=(const TClickCounts&) = delete;
    void Clear() { std::fill(counts_.begin(), counts_.end(), 0); }
    const std::vector<int>& Counts() const { return counts_; }

private:
    std::vector<int> counts_;
};

// Enter pressed on `focus` and let go, held down for three of the display's repeats if `held`.
void PressEnter(QWidget* focus, bool held) {
    QTest::keyPress(focus, Qt::Key_Return);
    if (held)
        for (int repeat = 0; repeat < 3; ++repeat) {
            QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(focus, &again);
        }
    QTest::keyRelease(focus, Qt::Key_Return);
}

// A dialog as the program builds them: fields, a tool button, push buttons and OK as the default.
TEST_F(PressOnEnterTest, InADialogEnterPressesTheFocusedToolButtonAndOtherwiseGoesWhereItWent) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit(&dialog);
    auto* check = new QCheckBox(QStringLiteral("Check"), &dialog);
    auto* typed = new QComboBox(&dialog);
    typed->setEditable(true);
    typed->addItems({QStringLiteral("dd/MM/yy"), QStringLiteral("MM/dd/yy")});
    typed->setEditText(QStringLiteral("MM/dd/yy"));
    auto* list = new QTreeWidget(&dialog);
    new QTreeWidgetItem(list, {QStringLiteral("row")});
    list->setCurrentItem(list->topLevelItem(0));
    auto* tool = new QToolButton(&dialog);
    tool->setText(QStringLiteral("Add"));
    auto* push = new QPushButton(QStringLiteral("Browse"), &dialog);
    auto* quiet = new QPushButton(QStringLiteral("Save profile"), &dialog);
    quiet->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{field, check, typed, list, tool, push, quiet, ok})
        layout->addWidget(widget);
    TClickCounts clicks{tool, push, quiet, ok};
    int listActivations = 0;
    QObject::connect(list, &QTreeWidget::itemActivated, [&] { ++listActivations; });

    const struct {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> clicks; // tool, push, quiet, OK, list
    } cases[] = {
        {"Return on the tool button presses it", tool, Qt::Key_Return, Qt::NoModifier, {1, 0, 0, 0, 0}},
        {"keypad Enter on the tool button presses it",
         tool,
         Qt::Key_Enter,
         Qt::KeypadModifier,
         {1, 0, 0, 0, 0}},
        {"Ctrl+Return on the tool button presses nothing",
         tool,
         Qt::Key_Return,
         Qt::ControlModifier,
         {0, 0, 0, 0, 0}},
        {"an auto-default push button takes Enter itself",
         push,
         Qt::Key_Return,
         Qt::NoModifier,
         {0, 1, 0, 0, 0}},
        {"a push button that is no auto-default hands it to OK",
         quiet,
         Qt::Key_Return,
         Qt::NoModifier,
         {0, 0, 0, 1, 0}},
        {"a field hands it to OK", field, Qt::Key_Return, Qt::NoModifier, {0, 0, 0, 1, 0}},
        {"a check box hands it to OK", check, Qt::Key_Return, Qt::NoModifier, {0, 0, 0, 1, 0}},
        {"a drop-down field that takes typing hands it to OK",
         typed,
         Qt::Key_Return,
         Qt::NoModifier,
         {0, 0, 0, 1, 0}},
        {"a list reports its row and lets Enter go on to OK",
         list,
         Qt::Key_Return,
         Qt::NoModifier,
         {0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.Clear();
        listActivations = 0;
        ShowActive(dialog);
        c.focus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.focus, c.key, c.modifiers);
        std::vector<int> counts = clicks.Counts();
        counts.push_back(listActivations);
        EXPECT_EQ(counts, c.clicks);
        dialog.setResult(0);
    }
    // And keeps its text: the field did not take Enter for its list.
    EXPECT_EQ(typed->currentText(), QStringLiteral("MM/dd/yy"));
}

// A dialog with no default button, as the rate download and the currencies window are: Qt hands
// Enter from a focused push button that is no auto-default to no one, and the key was lost. Held
// down, Enter presses a button once, also an auto-default one, which Qt pressed on every repeat.
TEST_F(PressOnEnterTest, InADialogWithoutDefaultEnterPressesTheFocusedButtonOnceEvenHeld) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* check = new QCheckBox(QStringLiteral("Update automatically"), &dialog);
    auto* download = new QPushButton(QStringLiteral("Download"), &dialog);
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    auto* automatic = new QPushButton(QStringLiteral("Add"), &dialog);
    for (QPushButton* button : {download, close})
        button->setAutoDefault(false);
    for (QWidget* widget : std::initializer_list<QWidget*>{check, download, close, automatic})
        layout->addWidget(widget);
    // Shown, Qt makes the first auto-default button the default one; this dialog must have none.
    ShowActive(dialog);
    automatic->setAutoDefault(false);
    automatic->setDefault(false);
    TClickCounts clicks{download, close, automatic};

    const struct {
        const char* name;
        QWidget* focus;
        bool autoDefault;
        bool held;
        std::vector<int> clicks; // download, close, add
    } cases[] = {
        {"Download", download, false, false, {1, 0, 0}},
        {"Download, Enter held down", download, false, true, {1, 0, 0}},
        {"Close", close, false, false, {0, 1, 0}},
        {"the check box", check, false, false, {0, 0, 0}},
        {"an auto-default button, Enter held down", automatic, true, true, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.Clear();
        automatic->setAutoDefault(c.autoDefault);
        c.focus->setFocus(Qt::TabFocusReason);
        PressEnter(c.focus, c.held);
        EXPECT_EQ(clicks.Counts(), c.clicks);
        EXPECT_TRUE(dialog.isVisible());
    }
}

// The main window has an Enter command of its own (edit the focused entry): a focused button of a
// panel takes Enter before it, once per press even held down; a list leaves it to the command.
TEST_F(PressOnEnterTest, OutsideDialogsEnterPressesTheFocusedButtonBeforeTheWindowsEnterCommand) {
    QMainWindow window;
    auto* panel = new QWidget(&window);
    auto* layout = new QVBoxLayout(panel);
    auto* list = new QTreeWidget(panel);
    new QTreeWidgetItem(list, {QStringLiteral("row")});
    auto* tool = new QToolButton(panel);
    tool->setText(QStringLiteral("Categorize"));
    auto* push = new QPushButton(QStringLiteral("Add"), panel);
    for (QWidget* widget : std::initializer_list<QWidget*>{list, tool, push})
        layout->addWidget(widget);
    window.setCentralWidget(panel);
    int edits = 0;
    auto* edit = new QAction(&window);
    edit->setShortcut(QKeySequence(Qt::Key_Return));
    window.addAction(edit);
    QObject::connect(edit, &QAction::triggered, [&] { ++edits; });
    TClickCounts clicks{tool, push};
    ShowActive(window);

    const struct {
        const char* name;
        QWidget* focus;
        bool held;
        std::vector<int> counts; // edits, tool, push
    } cases[] = {
        {"the tool button", tool, false, {0, 1, 0}},
        {"the push button", push, false, {0, 0, 1}},
        {"the tool button, Enter held down", tool, true, {0, 1, 0}},
        {"the list", list, false, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edits = 0;
        clicks.Clear();
        c.focus->setFocus(Qt::TabFocusReason);
        PressEnter(c.focus, c.held);
        std::vector<int> counts{edits};
        counts.insert(counts.end(), clicks.Counts().begin(), clicks.Counts().end());
        EXPECT_EQ(counts, c.counts);
    }
}

// The arrow of a split button takes no key of its own: Alt+Down opens its menu; the face keeps
// Enter and Space. A menu opened by the keys, from a split button or a drop-down button, starts with
// its first item marked, as a menu opened by the keys from the menu bar, so that Enter takes it at
// once and Down moves on from it. It had opened with no item marked: Enter chose nothing, and the
// first Down only marked the first item.
TEST_F(PressOnEnterTest, AMenuOpenedByTheKeysFromAToolButtonStartsWithItsFirstItemMarked) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    const auto menuOf = [&](QToolButton* button, QToolButton::ToolButtonPopupMode mode) {
        auto* menu = new QMenu(button);
        // A disabled heading is passed over, as the menu bar's keys pass it over.
        menu->addAction(QStringLiteral("Summary"))->setEnabled(false);
        menu->addAction(QStringLiteral("Uncleared"));
        menu->addAction(QStringLiteral("Cleared"));
        menu->addAction(QStringLiteral("Reconciled"));
        button->setMenu(menu);
        button->setPopupMode(mode);
        layout->addWidget(button);
        return menu;
    };
    auto* split = new QToolButton(&dialog);
    QMenu* splitMenu = menuOf(split, QToolButton::MenuButtonPopup);
    auto* dropDown = new QToolButton(&dialog);
    QMenu* dropDownMenu = menuOf(dropDown, QToolButton::InstantPopup);
    int faces = 0;
    QObject::connect(split, &QToolButton::clicked, [&] { ++faces; });
    QAction* chosen = nullptr;
    for (QMenu* menu : {splitMenu, dropDownMenu})
        QObject::connect(menu, &QMenu::triggered, [&](QAction* item) { chosen = item; });
    ShowActive(dialog);
    split->setFocus(Qt::TabFocusReason);
    QTest::keyClick(split, Qt::Key_Return);
    EXPECT_EQ(faces, 1);
    EXPECT_FALSE(splitMenu->isVisible());

    const struct {
        const char* name;
        QToolButton* button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int downs;
        int chosen; // index among the menu's items
    } cases[] = {
        {"Alt+Down on a split button, Enter at once", split, Qt::Key_Down, Qt::AltModifier, 0, 1},
        {"Alt+Down on a split button, one Down", split, Qt::Key_Down, Qt::AltModifier, 1, 2},
        {"Space on a drop-down button, Enter at once", dropDown, Qt::Key_Space, Qt::NoModifier, 0, 1},
        {"Enter on a drop-down button, one Down", dropDown, Qt::Key_Return, Qt::NoModifier, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMenu* menu = c.button->menu();
        chosen = nullptr;
        QAction* marked = nullptr;
        QTimer::singleShot(0, menu, [&] {
            marked = menu->activeAction();
            for (int down = 0; down < c.downs; ++down)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            // A menu whose Enter took nothing stays open: closed here, so that the test goes on.
            menu->close();
        });
        c.button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.button, c.key, c.modifiers);
        EXPECT_EQ(marked, menu->actions().at(1));
        EXPECT_EQ(chosen, menu->actions().at(c.chosen));
    }
    EXPECT_EQ(faces, 1);
    EXPECT_TRUE(dialog.isVisible());

    // Opened otherwise than by the keys, the menu marks nothing of its own.
    for (QToolButton* button : {split, dropDown}) {
        QTimer::singleShot(0, button->menu(), [menu = button->menu()] {
            EXPECT_EQ(menu->activeAction(), nullptr);
            menu->close();
        });
        button->showMenu();
    }
}

} // namespace
