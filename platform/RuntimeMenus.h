#pragma once

// Menus and buttons built while the program runs. Each item carries an integer tag (which command
// or which entry it stands for) and an object name, so its handler can tell items apart and tests
// can find them.

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QToolButton;
class QWidget;

using MenuClickHandler = std::function<void(QAction& item)>;

void SetTag(QObject& object, int tag);
// 0 for an object that was never given a tag.
int TagOf(const QObject& object);

QAction* AddMenuItem(QMenu& menu, const QString& objectName, const QString& caption, int tag = 0,
                     MenuClickHandler onClick = {});
QAction* AddMenuSeparator(QMenu& menu, const QString& objectName = {});
// A sub-menu; its item in `menu` carries the same object name and tag.
QMenu* AddSubMenu(QMenu& menu, const QString& objectName, const QString& caption, int tag = 0);

// Removes every item at once, so a search by name no longer finds them, and frees them (with
// their sub-menus) once control is back in the event loop: an item may be rebuilding the menu
// from its own click handler.
void ClearMenu(QMenu& menu);

// Search a menu, menu bar or any widget's actions, sub-menus included; nullptr when missing.
QAction* FindMenuItemByTag(const QWidget& menu, int tag);
QAction* FindMenuItemByName(const QWidget& menu, const QString& objectName);

// A tool button whose main part runs its own command and whose arrow opens `menu`.
QToolButton* CreateSplitButton(QWidget* parent, const QString& objectName, const QString& caption,
                               QMenu* menu);
