/*
 * Runs a tool bar that switches its host between transactions and events, each with its own status
 * menu and Filters button. The constructor builds the widgets once; Attach then binds them to an
 * owner and a settings section, and Detach releases them. A menu choice goes through
 * BtUpdateDataClick, which stores the choices and updates the buttons before the owner is told, so
 * the owner's questions meet the new state. Quick filters take another path: BtFiltersClick defers
 * to ToggleQuickFilters, which flips a flag and posts it to the owner. The checked menu items are
 * themselves the current choice; the settings only mirror them.
 */
#include "PanelViewFilters.h"

#include "DataBase.h"
#include "PanelLayout.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "ToolBarOverflow.h"
#include "UnitDateFrame.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using toolbar::AddButton;
using toolbar::AddItem;
using toolbar::Text;

TPanelViewFilters::TPanelViewFilters(QWidget* parent, const char* objectName, const char* defaultSection,
                                     bool alwaysShared, bool oneQuickFilter)
    : TToolBarBase(parent, objectName, defaultSection), oneQuickFilter_(oneQuickFilter) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    // The menus come first, because the list items go into ViewMenu and the buttons below are
    // given finished menus.
    BuildMenus(*this);
    const toolbar::TListChoice lists = toolbar::AddListChoice(*ViewMenu);
    BtTransactions = lists.transactions;
    BtEvents = lists.events;

    BuildTransactionStatusMenu(*this);
    BuildEventStatusMenu(*this);

    for (QMenu* menu : {GroupMenu, FiltersMenu, EventFiltersMenu})
        ConnectMenu(*menu);
    for (QAction* item : {BtTransactions, BtEvents})
        connect(item, &QAction::triggered, this, [this] { BtUpdateDataClick(); });

    BuildViewToolBar(*this);
    const TPeriodRow row = AddPeriodRow(*layout, *ViewToolBar, "FiltersPanel", alwaysShared);
    DateFrame1 = row.dateFrame;
    FiltersPanel = row.panel;
    filtersLayout_ = row.panelLayout;
    ActionsToolBar = new QToolBar(FiltersPanel);
    ActionsToolBar->setObjectName(QStringLiteral("ActionsToolBar"));
    BtEventFilters = AddButton(*ActionsToolBar, "BtEventFilters", "edit-find-symbolic");
    toolbar::SetFiltersButton(*BtEventFilters, *EventFiltersMenu);
    BtFilters = AddButton(*ActionsToolBar, "BtFilters", "edit-find-symbolic");
    toolbar::SetFiltersButton(*BtFilters, *FiltersMenu);
    const std::pair<QToolButton*, int> filterButtons[] = {{BtEventFilters, kEventsTag},
                                                          {BtFilters, kTransactionsTag}};
    // These clicks are connected here rather than through SetQuickFilterButton, since the base
    // keeps one quick-filter flag and this tool bar needs one for each list.
    for (const auto& [button, tag] : filterButtons) {
        connect(button, &QToolButton::clicked, this, [this, button = button, tag = tag] {
            // The pressed state follows the quick-filter flag only.
            button->setChecked(quickFilters_[static_cast<std::size_t>(tag)]);
            BtFiltersClick(tag);
        });
    }
    toolbar::SetButtonShown(*ActionsToolBar, *BtEventFilters, false);
    filtersLayout_->addWidget(ActionsToolBar);
    ListHiddenButtonsInOverflow(*ActionsToolBar);
    // The position of an item is the number stored under its key, so reordering either list
    // changes what stored settings mean. CheckGroupMode and CheckStatusModes repeat the same
    // orders and must change with them.
    SetStatusFilter(BtFilters, {BtFilterNone, BtUncleared, BtCleared, BtReconciled}, "FilterMode");
    SetGroupItems(BtGroup, {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects}, "GroupMode");
    SetCaptionButtons(FiltersPanel, ActionsToolBar, {BtFilters, BtEventFilters});
}

TPanelViewFilters::~TPanelViewFilters() = default;

void TPanelViewFilters::ConnectMenu(QMenu& menu) {
    toolbar::ConnectCheckableItems({&menu}, *this, [this] { BtUpdateDataClick(); });
}

void TPanelViewFilters::CheckGroupMode(int mode) {
    // mode indexes this array directly and must be 0 to 4.
    QAction* const items[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    items[mode]->setChecked(true);
}

// 1 chooses events; every other value falls back to transactions.
void TPanelViewFilters::CheckViewMode(int mode) {
    (mode == 1 ? BtEvents : BtTransactions)->setChecked(true);
}

// Both modes must be 0 to 3, where 0 is the "none" item.
void TPanelViewFilters::CheckStatusModes(int filterMode, int eventFilterMode) {
    QAction* const statusItems[] = {BtFilterNone, BtUncleared, BtCleared, BtReconciled};
    statusItems[filterMode]->setChecked(true);
    QAction* const eventItems[] = {BtEventFilterNone, BtFailed, BtInProgress, BtCompleted};
    eventItems[eventFilterMode]->setChecked(true);
}

// A second call while attached does nothing. ReadOwnKeys must run after BeginAttach, which sets
// section_, and before the Store calls, which write whatever is checked at that moment and would
// otherwise overwrite the stored choices. The owner is not notified from here.
void TPanelViewFilters::Attach(const WindowHandle& owner, const std::string& section) {
    if (attached_) return;
    BeginAttach(owner, section);
    // BeginAttach resets only the base's flag and the button registered with it, so the pair of
    // flags and the events button are reset here.
    quickFilters_ = {};
    BtEventFilters->setChecked(false);
    ReadOwnKeys();
    Localize();
    StoreViewMode();
    StoreGrouping();
    UpdateOwnIcons();
    StoreStatusFilter();
    attached_ = true;
}

void TPanelViewFilters::Activate() {
    ShowSharedPeriod();
    FiltersPanelResize();
}

void TPanelViewFilters::Localize() {
    BtTransactions->setText(Text(1011, u"Transactions"));
    BtEvents->setText(Text(1110, u"Events and tasks"));
    toolbar::LocalizeGroupItems({nullptr, BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    LocalizeTransactionStatuses();
    LocalizeEventStatuses();
    toolbar::LocalizeViewButtons(*BtView, *BtGroup);
    for (QToolButton* button : {BtFilters, BtEventFilters})
        toolbar::LocalizeFiltersButton(*button);
    LocalizeOwn();
    DateFrame1->Localize();
    // New captions have new widths, so the rule that hides them is applied again.
    FiltersPanelResize();
}

void TPanelViewFilters::Detach() {
    if (!attached_) return;
    // The keys are written while the period selector and the owner are still attached.
    WriteOwnKeys();
    DetachPeriod();
    ReleaseOwner();
    attached_ = false;
}

void TPanelViewFilters::ExecuteCommand(int code) {
    DateFrame1->ExecuteCommand(code);
}

// A pressed button means the quick-filter bar is in use, and the status choice then waits.
bool TPanelViewFilters::EventStatusFilterActive() const {
    return !BtEventFilters->isChecked() && !BtEventFilterNone->isChecked();
}

// 2 stands for completed but is also the answer while "none" is checked, so it means something
// only when EventStatusFilterActive is true.
int TPanelViewFilters::GetEventStatusFilter() const {
    if (BtFailed->isChecked()) return 0;
    if (BtInProgress->isChecked()) return 1;
    return 2;
}

std::int64_t TPanelViewFilters::HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam) {
    // The Today panel's calendar asks its tool bar to show or hide a quick-filter bar.
    if (message == FrameMessage::ToggleFilters) {
        ToggleQuickFilters(lParam);
        return 0;
    }
    return TToolBarBase::HandleMessage(message, wParam, lParam);
}

void TPanelViewFilters::BtUpdateDataClick() {
    StoreViewMode();
    StoreGrouping();
    UpdateOwnIcons();
    StoreStatusFilter();
    NotifyOwner();
}

void TPanelViewFilters::BtFiltersClick(int tag) {
    // The zero timer lets the click finish before the button's pressed state changes. With `this`
    // as context, the call is dropped if the tool bar is destroyed first.
    QTimer::singleShot(0, this, [this, tag] { ToggleQuickFilters(tag); });
}

// With one shared flag the tag is ignored and both entries stay equal. Otherwise tag 1 flips the
// transactions flag and any other value the events flag: from {false, true}, tag 1 gives {false,
// false} and posts 0. The message says whether a bar is shown, not which list it belongs to.
void TPanelViewFilters::ToggleQuickFilters(std::int64_t tag) {
    bool shown = false;
    if (oneQuickFilter_) {
        shown = !quickFilters_[0];
        quickFilters_ = {shown, shown};
        BtFilters->setChecked(shown);
        BtEventFilters->setChecked(shown);
    } else {
        const bool transactions = tag == kTransactionsTag;
        bool& flag = quickFilters_[transactions ? kTransactionsTag : kEventsTag];
        flag = !flag;
        shown = flag;
        (transactions ? BtFilters : BtEventFilters)->setChecked(shown);
    }
    PostToOwner(FrameMessage::QuickFilterShown, shown ? 1 : 0);
    // Comes after setChecked, since the pressed state decides whether the status choice applies.
    StoreStatusFilter();
}

// Besides storing the choice, this leaves exactly one of the two Filters buttons shown.
void TPanelViewFilters::StoreViewMode() {
    const bool transactions = !BtEvents->isChecked();
    GetSettings()->WriteInteger(section_, "ViewMode", transactions ? 0 : 1);
    toolbar::SetButtonShown(*ActionsToolBar, *BtFilters, transactions);
    toolbar::SetButtonShown(*ActionsToolBar, *BtEventFilters, !transactions);
}

void TPanelViewFilters::StoreStatusFilter() {
    // The base handles BtFilters, the one button registered with it; the events button is done
    // below.
    TToolBarBase::StoreStatusFilter();
    QAction* const eventItems[] = {BtEventFilterNone, BtFailed, BtInProgress, BtCompleted};
    const int mode = toolbar::ShowStatusChoice(*BtEventFilters, eventItems, toolbar::FiltersButtonImage());
    // A negative result writes nothing, so the choice stored earlier survives.
    if (mode >= 0) GetSettings()->WriteInteger(section_, "EventFilterMode", mode);
}
