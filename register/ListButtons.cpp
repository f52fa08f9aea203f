/*
 * Creates the command buttons and the row menu of a list and routes clicks, menu choices and
 * command codes to one set of handlers. Build fills the widget pointers that the other methods
 * read, so it has to run first. Connect then stores the handlers and binds them, and Run looks
 * them up again by code. Localize and Enable keep a button and its menu item in step. A null
 * pointer in the shared widget struct stands for a command the list was built without.
 */
#include "ListButtons.h"

#include "Localizationkit.h"
#include "Messages.h"
#include "SymbolicIcons.h"
#include "Transactionstreeutils.h"
#include "UnitFrameActions.h"
#include "VirtualTree.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

QString Text(const TListText& text) {
    return QString::fromStdU16String(Translate(text.id, text.fallback));
}

void SetIcon(QPushButton& button, const char* icon) {
    if (icon != nullptr) button.setIcon(SymbolicIcon(QString::fromLatin1(icon)));
}

// Connects one handler to a button, a menu item or both; a null widget is skipped and an empty
// handler connects nothing. Each connection holds its own copy of the handler and ends when
// `context` is destroyed.
void Bind(QObject* context, QPushButton* button, QAction* item, const std::function<void()>& run) {
    if (!run) return;
    if (button != nullptr) QObject::connect(button, &QPushButton::clicked, context, [run] { run(); });
    if (item != nullptr) QObject::connect(item, &QAction::triggered, context, [run] { run(); });
}

} // namespace

// An empty selection gives false, and one entry among rows of other kinds is enough for true.
bool AnyEntrySelected(const TVTNodeTree& nodes) {
    for (const TVTNode* node : nodes.SelectedNodes())
        if (node->Row.Kind == VTUtils::kRowEntry) return true;
    return false;
}

// `add` keeps its default of true in every case. With three rows selected only `remove` joins it,
// without a look at their kinds. With at most one selected the focused row decides: an entry
// allows copy, edit and delete, while a row of another kind allows copy alone.
TListCommandState ListCommandState(const TVTNodeTree& nodes) {
    TListCommandState state;
    const TVTNode* focused = nodes.Focused();
    if (nodes.SelectedCount() > 1) {
        state.remove = true;
    } else if (focused != nullptr) {
        state.copy = true;
        state.edit = state.remove = focused->Row.Kind == VTUtils::kRowEntry;
    }
    return state;
}

// The panel and the menu are children of `owner`, which deletes them with itself, so the raw
// pointers kept here and in the widget struct are valid no longer than it is. The order of the
// calls below is the order on screen.
void TListButtons::Build(QWidget& owner, const TListButtonsShape& shape) {
    w_.ButtonsPanel = new QWidget(&owner);
    w_.ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    w_.ButtonsPanel->setFixedWidth(shape.width);
    auto* column = new QVBoxLayout(w_.ButtonsPanel);
    column->setContentsMargins(shape.margins);
    Commands = new QWidget(w_.ButtonsPanel);
    Commands->setObjectName(QString::fromLatin1(shape.commandsName));
    auto* commands = new QVBoxLayout(Commands);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(6);
    // Adds the button to the layout at once, so the sequence of calls sets the sequence from top
    // to bottom.
    const auto button = [&](const char* name, const char* caption, const char* icon) {
        auto* created = new QPushButton(QString::fromLatin1(caption), Commands);
        created->setObjectName(QString::fromLatin1(name));
        SetIcon(*created, icon);
        created->setMinimumHeight(shape.buttonHeight);
        commands->addWidget(created);
        return created;
    };
    w_.BtAdd = button("BtAdd", "Add", shape.addIcon);
    // The same flag governs the menu item further down. Both must be left out together, since
    // Localize and Run test only the button.
    if (shape.copy) w_.BtCopy = button("BtCopy", "Copy", nullptr);
    w_.BtEdit = button("BtEdit", "Edit", shape.editIcon);
    w_.BtDelete = button("BtDelete", "Delete", shape.deleteIcon);
    column->addWidget(Commands);
    w_.FrameActions1 = new TFrameActions(w_.ButtonsPanel);
    column->addWidget(w_.FrameActions1);
    // The stretch takes up the spare height, which keeps the commands at the top and pushes a
    // Close button to the bottom edge.
    column->addStretch(1);
    if (shape.close) {
        w_.BtClose = new QPushButton(QStringLiteral("Close"), w_.ButtonsPanel);
        w_.BtClose->setObjectName(QStringLiteral("BtClose"));
        w_.BtClose->hide();
        column->addWidget(w_.BtClose);
    }

    Menu = new QMenu(&owner);
    Menu->setObjectName(QString::fromLatin1(shape.menuName));
    const auto item = [&](const char* name, const char* caption, const char* icon) {
        QAction* created = Menu->addAction(QString::fromLatin1(caption));
        created->setObjectName(QString::fromLatin1(name));
        if (icon != nullptr) created->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
        return created;
    };
    if (shape.apply) {
        w_.BtApply = item("BtApply", "Apply now", nullptr);
        w_.BtApply->setVisible(false);
        Menu->addSeparator();
    }
    w_.BtMenuAdd = item("BtMenuAdd", "Add", shape.addIcon);
    if (shape.copy) w_.BtMenuCopy = item("BtMenuCopy", "Copy", nullptr);
    w_.BtMenuEdit = item("BtMenuEdit", "Edit", shape.editIcon);
    w_.BtMenuDelete = item("BtMenuDelete", "Delete", shape.deleteIcon);
    Menu->addSeparator()->setObjectName(QStringLiteral("N4"));
    w_.BtExpandAll = item("BtExpandAll", "Expand all", shape.expandAllIcon);
    w_.BtCollapseAll = item("BtCollapseAll", "Collapse all", shape.collapseAllIcon);
}

// Meant to be called once after Build: a second call would add connections beside the first ones,
// and one click would then run both the old and the new handler.
void TListButtons::Connect(QObject* context, TListCommands commands) {
    commands_ = std::move(commands);
    // With a separate menuAdd the menu item is withheld here, as it would otherwise be bound twice
    // and run both handlers on one click.
    Bind(context, w_.BtAdd, commands_.menuAdd ? nullptr : w_.BtMenuAdd, commands_.add);
    Bind(context, nullptr, w_.BtMenuAdd, commands_.menuAdd);
    Bind(context, w_.BtCopy, w_.BtMenuCopy, commands_.copy);
    Bind(context, w_.BtEdit, w_.BtMenuEdit, commands_.edit);
    Bind(context, w_.BtDelete, w_.BtMenuDelete, commands_.remove);
    Bind(context, nullptr, w_.BtExpandAll, commands_.expandAll);
    Bind(context, nullptr, w_.BtCollapseAll, commands_.collapseAll);
}

// Looks only at the handler, not at whether the button is enabled; a caller that cares asks
// Available first.
bool TListButtons::Run(int code) const {
    const std::function<void()>* run = nullptr;
    switch (static_cast<PanelCommand>(code)) {
    case PanelCommand::Add:
        run = &commands_.add;
        break;
    case PanelCommand::Copy:
        // A list without the Copy button has no Copy command, whatever it was handed.
        run = w_.BtCopy != nullptr ? &commands_.copy : nullptr;
        break;
    case PanelCommand::Edit:
        run = &commands_.edit;
        break;
    case PanelCommand::Delete:
        run = &commands_.remove;
        break;
    default:
        break;
    }
    // An empty std::function throws when called, so a command that was given no handler is
    // reported as not run.
    if (run == nullptr || !*run) return false;
    (*run)();
    return true;
}

void TListButtons::Localize(const TListTexts& texts) {
    // The item takes its text from the button, so the two cannot differ. A missing button ends the
    // call before the item is touched.
    const auto set = [](QPushButton* button, QAction* item, const TListText& text) {
        if (button == nullptr) return;
        button->setText(Text(text));
        if (item != nullptr) item->setText(button->text());
    };
    set(w_.BtAdd, w_.BtMenuAdd, texts.add);
    set(w_.BtCopy, w_.BtMenuCopy, texts.copy);
    set(w_.BtEdit, w_.BtMenuEdit, texts.edit);
    set(w_.BtDelete, w_.BtMenuDelete, texts.remove);
    set(w_.BtClose, nullptr, texts.close);
    // Expand all and Collapse all are created for every list, so they are used without a null
    // test; this is where Localize relies on Build having run.
    w_.BtExpandAll->setText(Text(texts.expandAll));
    w_.BtCollapseAll->setText(Text(texts.collapseAll));
    if (w_.BtApply != nullptr) w_.BtApply->setText(Text(texts.apply));
}

bool TListButtons::Available(int code) const {
    const QPushButton* button = nullptr;
    switch (static_cast<PanelCommand>(code)) {
    case PanelCommand::Add:
        button = w_.BtAdd;
        break;
    case PanelCommand::Copy:
        button = w_.BtCopy;
        break;
    case PanelCommand::Edit:
        button = w_.BtEdit;
        break;
    case PanelCommand::Delete:
        button = w_.BtDelete;
        break;
    default:
        break;
    }
    // isEnabled is also false while a parent widget is disabled, so disabling the whole panel
    // makes its commands unavailable too.
    return button != nullptr && button->isEnabled();
}

void TListButtons::Enable(const TListCommandState& state) {
    // The braces form an initializer list, so every tuple must have exactly the same type: button
    // pointer, action pointer, bool.
    for (auto [button, item, on] :
         {std::tuple{w_.BtAdd, w_.BtMenuAdd, state.add}, std::tuple{w_.BtCopy, w_.BtMenuCopy, state.copy},
          std::tuple{w_.BtEdit, w_.BtMenuEdit, state.edit},
          std::tuple{w_.BtDelete, w_.BtMenuDelete, state.remove}}) {
        if (button != nullptr) button->setEnabled(on);
        if (item != nullptr) item->setEnabled(on);
    }
}
