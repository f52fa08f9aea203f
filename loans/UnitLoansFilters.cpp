/*
 * Builds the loans page's tool bar and turns clicks on its items into stored choices and a message
 * to the page. The constructor creates the menus and buttons and hands them to the shared tool bar
 * code; Attach must follow, as it binds the owner window and brings the stored choices back. From
 * then on a toggle in the menus runs BtUpdateDataClick, which stores grouping and state and then
 * notifies the owner.
 */
#include "UnitLoansFilters.h"

#include "Settingsstorage.h"
#include "ToolBarParts.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using toolbar::AddItem;

TFrameLoansFilters::TFrameLoansFilters(QWidget* parent)
    : TToolBarBase(parent, "FrameLoansFilters1", "LoanFilters") {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The captions are the bar's own English texts.
    BuildMenus(*this);
    BtLoansCredits = AddItem(*ViewMenu, "BtLoansCredits", "view-list-symbolic", true);
    BtLoansCredits->setText(QStringLiteral("Debtors and creditors"));
    // Checked ahead of the ConnectCheckableItems call below, so these defaults do not run
    // BtUpdateDataClick.
    BtLoansCredits->setChecked(true);
    BtTotal = AddItem(*ViewMenu, "BtTotal", "accessories-calculator-symbolic", true);
    BtTotal->setText(QStringLiteral("Total"));
    BtTotal->setChecked(true);
    ViewMenu->addSeparator();
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);
    BtCustomizeColumns->setText(QStringLiteral("Customize columns"));

    BtFlat->setText(QStringLiteral("List (none)"));
    BtCategories->setText(QStringLiteral("Categories"));
    BtFamily->setText(QStringLiteral("Family members"));
    BtPayee->setText(QStringLiteral("Payee"));
    BtProjects->setText(QStringLiteral("Projects"));

    FiltersMenu = toolbar::NewMenu(*this, "FiltersMenu");
    const toolbar::TStatusItems statuses = toolbar::AddStatusNone(*FiltersMenu, "BtFilterNone");
    BtFilterNone = statuses.none;
    BtFilterNone->setText(QStringLiteral("none"));
    BtInProgress =
        AddItem(*FiltersMenu, "BtInProgress", "media-playback-start-symbolic", true, statuses.group);
    BtInProgress->setText(QStringLiteral("In progress"));
    BtCompleted = AddItem(*FiltersMenu, "BtCompleted", "object-select-symbolic", true, statuses.group);
    BtCompleted->setText(QStringLiteral("Completed"));

    toolbar::ConnectCheckableItems({ViewMenu, GroupMenu, FiltersMenu}, *this,
                                   [this] { BtUpdateDataClick(); });
    SetCustomizeColumnsItem(BtCustomizeColumns);

    BuildViewToolBar(*this);
    BtView->setText(QStringLiteral("View"));
    BtGroup->setText(QStringLiteral("Group by"));
    layout->addWidget(ViewToolBar);
    layout->addStretch(1);

    const toolbar::TActionsButtons actions = toolbar::NewActionsToolBar(*this, "BtFilters", *FiltersMenu);
    ActionsToolBar = actions.toolBar;
    BtFilters = actions.filters;
    BtFilters->setText(QStringLiteral("Filters"));
    BtActions = actions.actions;
    layout->addWidget(ActionsToolBar);

    // The clamps in Attach mirror these lists: three states for 0 to 2 and five groupings for 0 to
    // 4. Adding an item here means widening the matching clamp.
    SetQuickFilterButton(BtFilters, {BtFilterNone, BtInProgress, BtCompleted}, "FilterMode");
    SetGroupItems(BtGroup, {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects}, "ViewMode");
    SetActionsButton(BtActions);
}

TFrameLoansFilters::~TFrameLoansFilters() = default;

void TFrameLoansFilters::Attach(const WindowHandle& owner) {
    // A repeated call changes nothing, so the first owner stays.
    if (attached_) return;
    BindOwner(owner);
    Settings::CSettingsStorage* settings = GetSettings();
    // With nothing stored the grouping is 1 and the state 0. An out-of-range number moves to the
    // nearest end: a stored ViewMode of 9 becomes 4.
    CheckStoredChoices(std::clamp(settings->ReadInteger(section_, "ViewMode", 1), 0, 4),
                       std::clamp(settings->ReadInteger(section_, "FilterMode", 0), 0, 2));
    StoreGrouping();
    StoreStatusFilter();
    attached_ = true;
}

void TFrameLoansFilters::ExecuteCommand(int code) {
    // The zero timer runs the toggle from the event loop, after the current command has returned.
    // With the bar as its context, the call is dropped if the bar is destroyed first.
    if (code == static_cast<int>(PanelCommand::Search))
        QTimer::singleShot(0, this, [this] { ToggleQuickFilters(); });
}

bool TFrameLoansFilters::IsStatusFilterOn() const {
    return StatusFilterActive();
}

bool TFrameLoansFilters::IsCompletedFilter() const {
    return BtCompleted->isChecked();
}

void TFrameLoansFilters::BtUpdateDataClick() {
    // Stored before the owner hears of it, so the page is never told of a choice not yet recorded.
    StoreGrouping();
    StoreStatusFilter();
    NotifyOwner();
}
