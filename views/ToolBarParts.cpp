/*
 * Builds the menus, buttons and tool bars of the panels from a few small makers and keeps their
 * icons and captions in step with the user's choices. Menus come first, because the tool bars
 * attach them to their buttons; captions are set in a separate pass over the finished items.
 * Choices live in the checked state of actions held in exclusive groups, and the icon and index
 * helpers read them back from there. Qt parents own the widgets, menus and groups, so the structs
 * here hold plain pointers that they never delete.
 */
#include "ToolBarParts.h"

#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "ToolBarOverflow.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace toolbar {

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// The object name doubles as the text until a Localize function sets the caption. A null icon
// leaves the item without one, as the "no status" items are.
QAction* AddItem(QMenu& menu, const char* name, const char* icon, bool checkable, QActionGroup* group) {
    QAction* item = menu.addAction(QString::fromLatin1(name));
    item->setObjectName(QString::fromLatin1(name));
    if (icon != nullptr) item->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    item->setCheckable(checkable);
    // In a menu an icon takes the place of the check or radio mark, leaving the choice shown only
    // by a faint frame around it.
    if (checkable) item->setIconVisibleInMenu(false);
    // A QActionGroup is exclusive by default, so checking one item unchecks the others of its
    // group.
    if (group != nullptr) group->addAction(item);
    return item;
}

QToolButton* AddButton(QToolBar& bar, const char* name, const char* icon) {
    auto* button = new QToolButton(&bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMinimumHeight(30);
    // The height is fixed while the horizontal policy stays as Qt set it, so a button can still
    // follow the width of its caption.
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    bar.addWidget(button);
    return button;
}

QMenu* NewMenu(QWidget& owner, const char* name) {
    auto* menu = new QMenu(&owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

TGroupItems AddGroupItems(QMenu& menu) {
    TGroupItems items{};
    items.group = new QActionGroup(&menu);
    items.flat = AddItem(menu, "BtFlat", "view-list-symbolic", true, items.group);
    items.categories = AddItem(menu, "BtCategories", "folder-symbolic", true, items.group);
    // Checked as soon as it is in the group; the items added after it arrive unchecked and leave
    // this choice in place.
    items.categories->setChecked(true);
    items.family = AddItem(menu, "BtFamily", "system-users-symbolic", true, items.group);
    items.payee = AddItem(menu, "BtPayee", "avatar-default-symbolic", true, items.group);
    items.projects = AddItem(menu, "BtProjects", "applications-engineering-symbolic", true, items.group);
    return items;
}

void TViewGroupControls::BuildMenus(QWidget& owner) {
    ViewMenu = NewMenu(owner, "ViewMenu");
    GroupMenu = NewMenu(owner, "GroupMenu");
    const TGroupItems groups = AddGroupItems(*GroupMenu);
    Groupings = groups.group;
    BtFlat = groups.flat;
    BtCategories = groups.categories;
    BtFamily = groups.family;
    BtPayee = groups.payee;
    BtProjects = groups.projects;
}

// With BtFlat checked all four flags are false, and the same holds for a grouping that a tool bar
// added to the group itself. BuildMenus must have run, as the items are null before it.
TGroupBy TViewGroupControls::CheckedGroupBy() const {
    return {.byCategory = BtCategories->isChecked(),
            .byFamilyMember = BtFamily->isChecked(),
            .byPayee = BtPayee->isChecked(),
            .byProject = BtProjects->isChecked()};
}

// Call after BuildMenus: both menus are dereferenced here.
void TViewGroupControls::BuildViewToolBar(QWidget& owner) {
    const TViewButtons buttons = NewViewToolBar(owner, *ViewMenu, *GroupMenu);
    ViewToolBar = buttons.toolBar;
    BtView = buttons.view;
    BtGroup = buttons.group;
}

// The group is returned so that the caller can add its statuses to it. They land below the
// separator, yet choosing one still unchecks the "no status" item above.
TStatusItems AddStatusNone(QMenu& menu, const char* noneName) {
    TStatusItems items{};
    items.group = new QActionGroup(&menu);
    items.none = AddItem(menu, noneName, nullptr, true, items.group);
    items.none->setChecked(true);
    menu.addSeparator();
    return items;
}

TListChoice AddListChoice(QMenu& viewMenu) {
    auto* lists = new QActionGroup(&viewMenu);
    const TListChoice choice{AddItem(viewMenu, "BtTransactions", "view-list-symbolic", true, lists),
                             AddItem(viewMenu, "BtEvents", "x-office-calendar-symbolic", true, lists)};
    choice.transactions->setChecked(true);
    viewMenu.addSeparator();
    return choice;
}

void TTransactionStatusControls::BuildTransactionStatusMenu(QWidget& owner) {
    FiltersMenu = NewMenu(owner, "FiltersMenu");
    const TStatusItems none = AddStatusNone(*FiltersMenu, "BtFilterNone");
    BtFilterNone = none.none;
    BtUncleared = AddItem(*FiltersMenu, "BtUncleared", "dialog-question-symbolic", true, none.group);
    BtCleared = AddItem(*FiltersMenu, "BtCleared", "object-select-symbolic", true, none.group);
    BtReconciled = AddItem(*FiltersMenu, "BtReconciled", "security-high-symbolic", true, none.group);
}

// The items are null until BuildTransactionStatusMenu has run. Calling this again only replaces
// the texts, so the checked status is kept.
void TTransactionStatusControls::LocalizeTransactionStatuses() {
    BtFilterNone->setText(Text(2030, u"<none>"));
    BtUncleared->setText(Text(2066, u"Uncleared"));
    BtCleared->setText(Text(2050, u"Cleared"));
    BtReconciled->setText(Text(2067, u"Reconciled"));
}

void TEventStatusControls::BuildEventStatusMenu(QWidget& owner) {
    EventFiltersMenu = NewMenu(owner, "EventFiltersMenu");
    const TStatusItems none = AddStatusNone(*EventFiltersMenu, "BtEventFilterNone");
    BtEventFilterNone = none.none;
    BtFailed = AddItem(*EventFiltersMenu, "BtFailed", "dialog-error-symbolic", true, none.group);
    BtInProgress =
        AddItem(*EventFiltersMenu, "BtInProgress", "media-playback-start-symbolic", true, none.group);
    BtCompleted = AddItem(*EventFiltersMenu, "BtCompleted", "object-select-symbolic", true, none.group);
}

// Needs BuildEventStatusMenu first, for the same reason as the transaction statuses.
void TEventStatusControls::LocalizeEventStatuses() {
    BtEventFilterNone->setText(Text(2030, u"<none>"));
    BtFailed->setText(Text(34006, u"Failed"));
    BtInProgress->setText(Text(34007, u"In progress"));
    BtCompleted->setText(Text(34005, u"Completed"));
}

void LocalizeGroupItems(const TGroupItems& items) {
    items.flat->setText(Text(2030, u"<none>"));
    items.categories->setText(Text(1007, u"Categories"));
    items.family->setText(Text(7005, u"Family members"));
    items.payee->setText(Text(33004, u"Payee"));
    items.projects->setText(Text(57, u"Projects"));
}

void LocalizeViewButtons(QToolButton& view, QToolButton& group) {
    view.setText(Text(12010, u"View"));
    // The hint is copied from the text just set, so this order matters; it keeps the name within
    // reach when only the icon is shown.
    view.setToolTip(view.text());
    group.setText(Text(23033, u"Group by"));
    group.setToolTip(group.text());
}

void LocalizeFiltersButton(QToolButton& button) {
    button.setText(Text(59, u"Filters"));
    button.setToolTip(button.text());
}

// Listens to triggered rather than toggled: a check set from code does not call onChange, and one
// choice in an exclusive group calls it once although two items change state. Items added to a
// menu after this call are not connected, so the menus must be complete.
void ConnectCheckableItems(std::initializer_list<QMenu*> menus, QObject& context,
                           const std::function<void()>& onChange) {
    for (QMenu* menu : menus)
        for (QAction* item : menu->actions())
            if (item->isCheckable()) QObject::connect(item, &QAction::triggered, &context, onChange);
}

TViewButtons NewViewToolBar(QWidget& owner, QMenu& viewMenu, QMenu& groupMenu) {
    TViewButtons bar{};
    bar.toolBar = new QToolBar(&owner);
    bar.toolBar->setObjectName(QStringLiteral("ViewToolBar"));
    bar.view = AddButton(*bar.toolBar, "BtView", "view-more-symbolic");
    SetDropDownMenu(*bar.view, viewMenu, 77);
    bar.group = AddButton(*bar.toolBar, "BtGroup", "folder-symbolic");
    SetDropDownMenu(*bar.group, groupMenu, 77);
    ListHiddenButtonsInOverflow(*bar.toolBar);
    return bar;
}

void SetFiltersButton(QToolButton& button, QMenu& menu) {
    button.setMenu(&menu);
    button.setPopupMode(QToolButton::MenuButtonPopup);
    // Makes the button itself a pressed/released switch; choosing a status in the menu does not
    // alter that state.
    button.setCheckable(true);
    button.setMinimumWidth(62);
}

QToolButton* AddActionsButton(QToolBar& bar) {
    bar.addSeparator()->setObjectName(QStringLiteral("ToolButton1"));
    QToolButton* button = AddButton(bar, "BtActions", "emblem-system-symbolic");
    // Checkable has to come first, since setChecked does nothing on a button that is not
    // checkable.
    button->setCheckable(true);
    button->setChecked(true);
    // Replaces the text-beside-icon style that AddButton gave it.
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

QLabel* NewTotalLabel(QWidget& owner) {
    auto* label = new QLabel(&owner);
    label->setObjectName(QStringLiteral("LbTotalAmount"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setContentsMargins(0, 6, 24, 6);
    // With the Ignored policy a long total does not force its panel to grow wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Qt has already flipped a checkable button when clicked arrives, so the state is put back to the
// flag before `click` decides. With the flag false, a press checks the button, this unchecks it,
// and `click` may then set both. The flag is captured by reference and must outlive the
// connection, which ends with `context` or the button.
void ConnectFlagButton(QToolButton& button, QObject& context, const bool& flag, std::function<void()> click) {
    QObject::connect(&button, &QToolButton::clicked, &context, [&button, &flag, click = std::move(click)] {
        button.setChecked(flag);
        click();
    });
}

void WriteChecks(const std::string& section,
                 std::initializer_list<std::pair<const char*, const QAction*>> checks) {
    Settings::CSettingsStorage* settings = GetSettings();
    for (const auto& [key, item] : checks)
        settings->WriteInteger(section, key, item->isChecked() ? 1 : 0);
}

void SetDropDownMenu(QToolButton& button, QMenu& menu, int minimumWidth) {
    button.setMenu(&menu);
    button.setPopupMode(QToolButton::InstantPopup);
    button.setMinimumWidth(minimumWidth);
}

const QIcon& FiltersButtonImage() {
    // Made on the first call and shared by later ones.
    static const QIcon image = SymbolicIcon(QStringLiteral("edit-find-symbolic"));
    return image;
}

// QToolBar wraps an added widget in an action, which is found here by comparing widgets. A button
// that is not on this bar matches nothing and the call has no effect.
void SetButtonShown(QToolBar& bar, QWidget& button, bool shown) {
    for (QAction* action : bar.actions())
        if (bar.widgetForAction(action) == &button) action->setVisible(shown);
}

int CheckedIndex(std::initializer_list<const QAction*> items) {
    int index = 0;
    for (const QAction* item : items) {
        if (item->isChecked()) return index;
        ++index;
    }
    return -1;
}

namespace {

// The position counts from the start of the span, so callers can use it to index the same items
// again; an empty span gives -1.
int FirstChecked(std::span<QAction* const> items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

} // namespace

int ShowStatusChoice(QToolButton& button, std::span<QAction* const> items, const QIcon& ownImage) {
    if (button.isChecked()) {
        button.setIcon(ownImage);
        return -1;
    }
    // No checked item (-1) is treated like the first one (0). That one takes the button's own
    // image because the "no status" item has no icon to lend; with the third item checked, the
    // mode is 2 and its icon is shown.
    const int mode = std::max(0, FirstChecked(items));
    button.setIcon(mode == 0 ? ownImage : items[static_cast<std::size_t>(mode)]->icon());
    return mode;
}

int ShowChosenItem(QToolButton& button, std::span<QAction* const> items) {
    const int mode = FirstChecked(items);
    // With nothing checked the button keeps the icon it had.
    if (mode >= 0) button.setIcon(items[static_cast<std::size_t>(mode)]->icon());
    return mode;
}

TActionsButtons NewActionsToolBar(QWidget& parent, const char* filtersName, QMenu& statusMenu) {
    TActionsButtons buttons{};
    buttons.toolBar = new QToolBar(&parent);
    buttons.toolBar->setObjectName(QStringLiteral("ActionsToolBar"));
    buttons.filters = AddButton(*buttons.toolBar, filtersName, "edit-find-symbolic");
    SetFiltersButton(*buttons.filters, statusMenu);
    buttons.actions = AddActionsButton(*buttons.toolBar);
    ListHiddenButtonsInOverflow(*buttons.toolBar);
    return buttons;
}

// A hidden panel is skipped, so its width does not decide about the captions; call again once it
// is visible.
void TCaptionRule::Apply(const QWidget& panel, const QToolBar& bar, std::span<QToolButton* const> buttons) {
    if (!panel.isVisible()) return;
    if (captionsShown_) {
        // Measured only while captions are shown, because the icon-only bar has a smaller size
        // hint that would bring them back too early. A hint of 400 in a panel of 380 hides the
        // captions and keeps 400 as the mark.
        rememberedWidth_ = bar.sizeHint().width();
        if (rememberedWidth_ > panel.width()) {
            captionsShown_ = false;
            for (QToolButton* button : buttons)
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    } else if (panel.width() - 10 > rememberedWidth_) {
        // The margin keeps the captions from flickering around the limit: with 400 remembered, a
        // panel of 410 still shows icons only and one of 411 brings the captions back. The width
        // is measured afresh on the next call.
        captionsShown_ = true;
        for (QToolButton* button : buttons)
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

} // namespace toolbar
