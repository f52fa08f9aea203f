/*
 * Builds menus at run time and finds their items again by tag or by object name. The tag lives as
 * a dynamic property on the item's QAction, so the adding functions write it and the searches read
 * it back. Both searches share one walk that differs only in the test applied to each action. What
 * is added is parented to its menu, and clearing relies on that parent to tell which items it may
 * free.
 */
#include "RuntimeMenus.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QVariant>

namespace {

constexpr const char* tagProperty = "tag";

// Level by level, so an item directly in the menu wins over one with the same tag or name deeper
// down.
template <typename Match> QAction* FindMenuItem(const QWidget& menu, const Match& match) {
    // Breadth-first over sub-menus, with a bound on the walk: a menu can be reachable from itself.
    QList<const QWidget*> pending{&menu};
    for (qsizetype next = 0; next < pending.size() && next < 10000; ++next) {
        for (QAction* action : pending[next]->actions()) {
            if (match(*action)) return action;
            if (QMenu* sub = action->menu(); sub != nullptr && !pending.contains(sub)) pending.append(sub);
        }
    }
    return nullptr;
}

} // namespace

// A property that was never set reads as an invalid QVariant, whose toInt() gives 0.
void SetTag(QObject& object, int tag) {
    object.setProperty(tagProperty, tag);
}

int TagOf(const QObject& object) {
    return object.property(tagProperty).toInt();
}

QAction* AddMenuItem(QMenu& menu, const QString& objectName, const QString& caption, int tag,
                     MenuClickHandler onClick) {
    auto* action = new QAction(caption, &menu);
    action->setObjectName(objectName);
    SetTag(*action, tag);
    // The action is also the connection's context, so the captured pointer cannot outlive it.
    if (onClick)
        QObject::connect(action, &QAction::triggered, action, [action, onClick] { onClick(*action); });
    menu.addAction(action);
    return action;
}

QAction* AddMenuSeparator(QMenu& menu, const QString& objectName) {
    QAction* separator = menu.addSeparator();
    separator->setObjectName(objectName);
    return separator;
}

QMenu* AddSubMenu(QMenu& menu, const QString& objectName, const QString& caption, int tag) {
    auto* sub = new QMenu(caption, &menu);
    sub->setObjectName(objectName);
    // The name search compares actions, not menus, so the sub-menu's own action needs the name
    // too.
    sub->menuAction()->setObjectName(objectName);
    SetTag(*sub->menuAction(), tag);
    menu.addMenu(sub);
    return sub;
}

void ClearMenu(QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        menu.removeAction(action);
        if (QMenu* sub = action->menu(); sub != nullptr) {
            // Items with another parent are only taken out of this menu, not freed. A sub-menu
            // owns its menuAction(), so that action goes with it.
            if (sub->parent() == &menu) {
                sub->setParent(nullptr);
                sub->deleteLater();
            }
        } else if (action->parent() == &menu) {
            action->setParent(nullptr);
            action->deleteLater();
        }
    }
}

QAction* FindMenuItemByTag(const QWidget& menu, int tag) {
    // Separators carry no tag and would otherwise match a search for 0.
    return FindMenuItem(
        menu, [tag](const QAction& action) { return !action.isSeparator() && TagOf(action) == tag; });
}

QAction* FindMenuItemByName(const QWidget& menu, const QString& objectName) {
    return FindMenuItem(menu,
                        [&objectName](const QAction& action) { return action.objectName() == objectName; });
}

QToolButton* CreateSplitButton(QWidget* parent, const QString& objectName, const QString& caption,
                               QMenu* menu) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(menu);
    return button;
}
