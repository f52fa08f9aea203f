/*
 * Builds the widgets of a side-panel panel and wires their reactions, holding no state of its own.
 * The builders return plain pointers to widgets that belong to Qt parents, so the caller keeps the
 * pointers but deletes nothing. A split takes two calls: NewSideSplit makes the left side, the
 * caller creates the right one, and FinishSideSplit fixes their order, which the width functions
 * rely on by treating index 0 as the side panel.
 */
#include "PanelLayout.h"

#include "DataBase.h"
#include "SymbolicIcons.h"
#include "ToolBarParts.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace panellayout {

TTopStrip NewTopStrip(QWidget* owner, int toolBarBottomMargin) {
    TTopStrip strip{};
    strip.panel = new QWidget(owner);
    strip.panel->setObjectName(QStringLiteral("TopPanel"));
    strip.layout = new QHBoxLayout(strip.panel);
    strip.layout->setContentsMargins(0, 0, 0, 0);
    strip.layout->setSpacing(0);
    strip.toolBar = new QToolBar(strip.panel);
    strip.toolBar->setObjectName(QStringLiteral("AccountToolBar"));
    strip.toolBar->setContentsMargins(8, 8, 0, toolBarBottomMargin);
    return strip;
}

QToolButton* AddMenuButton(QToolBar* toolBar, QMenu* menu, const QString& name, const QString& text,
                           const QString& iconName) {
    auto* button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(SymbolicIcon(iconName));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The arrow alone opens the menu; the rest of the button stays an ordinary click, free for
    // ConnectPanelButton.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(menu);
    button->setCheckable(true);
    button->setMinimumHeight(30);
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    toolBar->addWidget(button);
    return button;
}

QWidget* AddSpacer(const TTopStrip& strip, const QString& name) {
    auto* spacer = new QWidget(strip.panel);
    spacer->setObjectName(name);
    spacer->setFixedWidth(16);
    strip.layout->addWidget(spacer);
    return spacer;
}

TSideSplit NewSideSplit(QWidget* owner, int leftMinimumWidth, const QMargins& leftMargins) {
    TSideSplit split{};
    split.splitter = new QSplitter(Qt::Horizontal, owner);
    split.splitter->setObjectName(QStringLiteral("LeftSplitter"));
    split.splitter->setHandleWidth(8);
    // Without this a drag could fold the side panel to nothing despite its minimum width.
    split.splitter->setChildrenCollapsible(false);
    split.leftPanel = new QWidget(split.splitter);
    split.leftPanel->setObjectName(QStringLiteral("LeftPanel"));
    split.leftPanel->setMinimumWidth(leftMinimumWidth);
    split.leftLayout = new QVBoxLayout(split.leftPanel);
    split.leftLayout->setContentsMargins(leftMargins);
    return split;
}

void FinishSideSplit(const TSideSplit& split, QWidget* right, QVBoxLayout& layout) {
    // Adding a widget that is already in the splitter moves it to the end, so these two calls give
    // left, then right, whatever order they were created in.
    split.splitter->addWidget(split.leftPanel);
    split.splitter->addWidget(right);
    split.splitter->setStretchFactor(1, 1);
    layout.addWidget(split.splitter, 1);
}

void ConnectPanelButton(QToolButton* button, QObject* context, const bool& shown,
                        std::function<void()> click) {
    toolbar::ConnectFlagButton(*button, *context, shown, std::move(click));
}

// detach runs while `bound` is still the old data base and attach once it is the new one. On the
// first call `bound` may be null, so detach must cope with nothing being attached. A false result
// leaves `bound` and the children as they were.
bool BindToOpenDataBase(TDataBase*& bound, const std::function<void()>& detach,
                        const std::function<void()>& attach) {
    TDataBase* db = GetDataBase();
    if (db == nullptr || !db->IsOpen()) return false;
    if (db != bound) {
        detach();
        bound = db;
        attach();
    }
    return true;
}

bool HoldsKeys(const QWidget& widget) {
    const QWidget* focus = QApplication::focusWidget();
    // isAncestorOf does not count the widget itself, hence the separate comparison.
    return focus != nullptr && (focus == &widget || widget.isAncestorOf(focus));
}

void SetSideWidth(QSplitter& splitter, int width, int total) {
    // A total smaller than the width, as before the first layout, gives the right side 0 rather
    // than a negative size.
    splitter.setSizes({width, std::max(0, total - width)});
}

void SetSideWidth(QSplitter& splitter, int width) {
    const QList<int> sizes = splitter.sizes();
    // With sides of 180 and 620, a width of 250 gives 250 and 550.
    SetSideWidth(splitter, width, sizes.value(0) + sizes.value(1));
}

void ConnectSideSplitter(QSplitter* splitter, QObject* context, std::function<bool(int&)> canResize,
                         std::function<void()> moved) {
    QObject::connect(splitter, &QSplitter::splitterMoved, context,
                     [splitter, canResize = std::move(canResize), moved = std::move(moved)] {
                         int width = splitter->sizes().value(0);
                         // canResize may change the width it is given; false means the changed
                         // width has to be applied. setSizes does not emit splitterMoved, so this
                         // does not call itself again.
                         if (!canResize(width)) SetSideWidth(*splitter, width);
                         moved();
                     });
}

QAction* AddWindowShortcut(QWidget& window, const char* name, const QKeySequence& keys,
                           std::function<void()> handler) {
    auto* action = new QAction(&window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut answers only once its action has been added to a widget; being the window's child
    // is not enough.
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &window, std::move(handler));
    return action;
}

} // namespace panellayout
