#pragma once

// The pieces every panel tool bar is made of: menu items and buttons named as the form names them,
// translated captions, the Filters button's image rule and the caption rule of the right-hand
// tool bar.

#include <QIcon>
#include <QString>

#include <cstdint>
#include <string_view>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

QString ToolBarText(std::uint32_t id, std::u16string_view fallback);

// A menu item with the object name `name`, an optional symbolic icon, checkable or not, and a
// member of `group` when one is given (radio items).
QAction* AddToolBarItem(QMenu& menu, const char* name, const char* icon, bool checkable,
                        QActionGroup* group = nullptr);

// A button with caption beside its icon, 30 pixels high, as the family's tool bars show them.
QToolButton* AddToolBarButton(QToolBar& bar, const char* name, const char* icon);

// A drop-down button whose click anywhere opens `menu`.
void SetDropDownMenu(QToolButton& button, QMenu& menu, int minimumWidth);

// The Filters button's own image, shown while no status is chosen or while the quick-filter bar is up.
QIcon FiltersButtonImage();

// The caption rule: while the tool bar shows captions, remember its width and hide the Filters
// button's caption once the tool bar no longer fits the panel; bring it back only when the panel
// is wider than the remembered width by more than 10 pixels.
struct TCaptionRule {
    int rememberedWidth = 0;
    bool captionsShown = true;
    void Apply(const QWidget& panel, const QToolBar& bar, QToolButton& filters);
};
