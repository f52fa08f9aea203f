#pragma once

// Pieces shared by the panel tool bars: localised captions, menu items and tool buttons built the
// same way, the icon rule of a status drop-down button and the caption rule of the right-hand
// tool bar.

#include <QString>

#include "GroupBy.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class QAction;
class QActionGroup;
class QIcon;
class QLabel;
class QMenu;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;

namespace toolbar {

QString Text(std::uint32_t id, std::u16string_view fallback);

QAction* AddItem(QMenu& menu, const char* name, const char* icon, bool checkable,
                 QActionGroup* group = nullptr);
QToolButton* AddButton(QToolBar& bar, const char* name, const char* icon);

// A menu of the tool bar, owned by `owner`.
QMenu* NewMenu(QWidget& owner, const char* name);

// The five groupings every Group menu starts with, Categories chosen, all in one exclusive group
// that a tool bar may add more groupings to.
struct TGroupItems {
    QActionGroup* group;
    QAction* flat;
    QAction* categories;
    QAction* family;
    QAction* payee;
    QAction* projects;
};
TGroupItems AddGroupItems(QMenu& menu);

// The View and Group by drop-down buttons on "ViewToolBar", "ViewMenu" that each tool bar fills,
// and "GroupMenu" with the five groupings in `Groupings`, to which a tool bar may add more. The
// tool bars but the Reports one hold them as controls of their own names.
struct TViewGroupControls {
    // The two menus, owned by `owner`.
    void BuildMenus(QWidget& owner);
    // The tool bar and its two buttons opening the menus.
    void BuildViewToolBar(QWidget& owner);
    // The references the Group by menu has checked.
    TGroupBy CheckedGroupBy() const;

    QToolBar* ViewToolBar = nullptr;
    QToolButton* BtView = nullptr;
    QToolButton* BtGroup = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* GroupMenu = nullptr;
    QActionGroup* Groupings = nullptr;
    QAction* BtFlat = nullptr;
    QAction* BtCategories = nullptr;
    QAction* BtFamily = nullptr;
    QAction* BtPayee = nullptr;
    QAction* BtProjects = nullptr;
};

// A View menu's first items: "BtTransactions", chosen, and "BtEvents" in one exclusive group,
// then a separator.
struct TListChoice {
    QAction* transactions;
    QAction* events;
};
TListChoice AddListChoice(QMenu& viewMenu);

// A status menu's exclusive group and its first item, the chosen "no status" one, then a separator.
struct TStatusItems {
    QActionGroup* group;
    QAction* none;
};
TStatusItems AddStatusNone(QMenu& menu, const char* noneName);

// "FiltersMenu": "BtFilterNone" chosen, then the transaction statuses, in one exclusive group.
// The tool bars that filter transactions by status hold them as controls of their own names.
struct TTransactionStatusControls {
    // The menu, owned by `owner`.
    void BuildTransactionStatusMenu(QWidget& owner);
    void LocalizeTransactionStatuses();

    QMenu* FiltersMenu = nullptr;
    QAction* BtFilterNone = nullptr;
    QAction* BtUncleared = nullptr;
    QAction* BtCleared = nullptr;
    QAction* BtReconciled = nullptr;
};

// "EventFiltersMenu": "BtEventFilterNone" chosen, then the event statuses, in one exclusive group,
// held the same way by the tool bars that filter events by status.
struct TEventStatusControls {
    void BuildEventStatusMenu(QWidget& owner);
    void LocalizeEventStatuses();

    QMenu* EventFiltersMenu = nullptr;
    QAction* BtEventFilterNone = nullptr;
    QAction* BtFailed = nullptr;
    QAction* BtInProgress = nullptr;
    QAction* BtCompleted = nullptr;
};

// The captions every tool bar shares: the five groupings, the View and Group by buttons and a
// Filters button (each with its caption as its hint).
void LocalizeGroupItems(const TGroupItems& items);
void LocalizeViewButtons(QToolButton& view, QToolButton& group);
void LocalizeFiltersButton(QToolButton& button);

// Every checkable item of the menus calls `onChange` when chosen.
void ConnectCheckableItems(std::initializer_list<QMenu*> menus, QObject& context,
                           const std::function<void()>& onChange);

// "ViewToolBar" with its View and Group drop-down buttons.
struct TViewButtons {
    QToolBar* toolBar;
    QToolButton* view;
    QToolButton* group;
};
TViewButtons NewViewToolBar(QWidget& owner, QMenu& viewMenu, QMenu& groupMenu);

// A status filter button: pressing it shows the quick-filter bar, its arrow opens the status menu.
void SetFiltersButton(QToolButton& button, QMenu& menu);

// The separator and the pressed Actions button that end the right-hand tool bar.
QToolButton* AddActionsButton(QToolBar& bar);

// The right-aligned total of the selected rows.
QLabel* NewTotalLabel(QWidget& owner);

// A click on a button whose pressed state follows a flag of its owner only: the button takes the
// flag's state, then `click` runs (which may change the flag and the button).
void ConnectFlagButton(QToolButton& button, QObject& context, const bool& flag, std::function<void()> click);

// Writes 1 under each key whose item is checked, 0 under the others.
void WriteChecks(const std::string& section,
                 std::initializer_list<std::pair<const char*, const QAction*>> checks);

// A drop-down button whose click anywhere opens `menu`.
void SetDropDownMenu(QToolButton& button, QMenu& menu, int minimumWidth);

// The Filters buttons' own image, shown while no status is chosen or while the quick-filter bar is up.
const QIcon& FiltersButtonImage();

// Shows or hides a button of a tool bar: the bar shows what its action says, not the widget.
void SetButtonShown(QToolBar& bar, QWidget& button, bool shown);

// Index of the first checked item, -1 when none is.
int CheckedIndex(std::initializer_list<const QAction*> items);

// The icon rule of a status drop-down button: while the button is pressed (its list's quick-filter
// bar shown) it shows `ownImage` and the choice is suspended: -1. Otherwise the button shows the
// chosen item's image, or its own for the first item, and the chosen index is returned (0 when
// none is chosen).
int ShowStatusChoice(QToolButton& button, std::span<QAction* const> items, const QIcon& ownImage);

// The chosen item's image on `button` (a Group by button); its index, -1 when none is chosen.
int ShowChosenItem(QToolButton& button, std::span<QAction* const> items);

// "ActionsToolBar" on `parent`: the Filters button `filtersName` opening `statusMenu`, then the
// separator and the pressed Actions button.
struct TActionsButtons {
    QToolBar* toolBar;
    QToolButton* filters;
    QToolButton* actions;
};
TActionsButtons NewActionsToolBar(QWidget& parent, const char* filtersName, QMenu& statusMenu);

// The caption rule: while the tool bar shows captions its width is remembered and the captions
// are hidden once it is wider than its panel; they come back when the panel is more than 10
// pixels wider than the remembered width.
class TCaptionRule {
public:
    void Apply(const QWidget& panel, const QToolBar& bar, std::span<QToolButton* const> buttons);
    bool CaptionsShown() const { return captionsShown_; }

private:
    int rememberedWidth_ = 0;
    bool captionsShown_ = true;
};

} // namespace toolbar
