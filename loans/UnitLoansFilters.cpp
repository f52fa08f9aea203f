#include "UnitLoansFilters.h"

#include "PanelLayout.h"
#include "Settingsstorage.h"
#include "ToolBarParts.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using toolbar::AddItem;

TFrameLoansFilters::TFrameLoansFilters(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameLoansFilters1"));
    receiver_ = panellayout::NewReceiver(this, &TFrameLoansFilters::HandleMessage);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The captions are the bar's own English texts.
    ViewMenu = toolbar::NewMenu(*this, "ViewMenu");
    BtLoansCredits = AddItem(*ViewMenu, "BtLoansCredits", "view-list-symbolic", true);
    BtLoansCredits->setText(QStringLiteral("Debtors and creditors"));
    BtLoansCredits->setChecked(true);
    BtTotal = AddItem(*ViewMenu, "BtTotal", "accessories-calculator-symbolic", true);
    BtTotal->setText(QStringLiteral("Total"));
    BtTotal->setChecked(true);
    ViewMenu->addSeparator();
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);
    BtCustomizeColumns->setText(QStringLiteral("Customize columns"));

    GroupMenu = toolbar::NewMenu(*this, "GroupMenu");
    const toolbar::TGroupItems groups = toolbar::AddGroupItems(*GroupMenu);
    BtFlat = groups.flat;
    BtCategories = groups.categories;
    BtFamily = groups.family;
    BtPayee = groups.payee;
    BtProjects = groups.projects;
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
    connect(BtCustomizeColumns, &QAction::triggered, this, [this] { BtCustomizeColumnsClick(); });

    const toolbar::TViewButtons viewButtons = toolbar::NewViewToolBar(*this, *ViewMenu, *GroupMenu);
    ViewToolBar = viewButtons.toolBar;
    BtView = viewButtons.view;
    BtGroup = viewButtons.group;
    BtView->setText(QStringLiteral("View"));
    BtGroup->setText(QStringLiteral("Group by"));
    layout->addWidget(ViewToolBar);
    layout->addStretch(1);

    ActionsToolBar = new QToolBar(this);
    ActionsToolBar->setObjectName(QStringLiteral("ActionsToolBar"));
    BtFilters = toolbar::AddButton(*ActionsToolBar, "BtFilters", "edit-find-symbolic");
    BtFilters->setText(QStringLiteral("Filters"));
    toolbar::SetFiltersButton(*BtFilters, *FiltersMenu);
    BtActions = toolbar::AddActionsButton(*ActionsToolBar);
    layout->addWidget(ActionsToolBar);

    // The pressed state follows the quick-filter flag only.
    toolbar::ConnectFlagButton(*BtFilters, *this, quickFilters_, [this] { BtFiltersClick(); });
    connect(BtActions, &QToolButton::clicked, this, [this] { BtActionsClick(); });
}

TFrameLoansFilters::~TFrameLoansFilters() {
    receiver_->Detach();
}

WindowHandle TFrameLoansFilters::Handle() {
    return receiver_->Handle();
}

void TFrameLoansFilters::Attach(const WindowHandle& owner) {
    if (attached_) return;
    owner_ = owner;
    Settings::CSettingsStorage* settings = GetSettings();
    QAction* const groupItems[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    groupItems[std::clamp(settings->ReadInteger(section_, "ViewMode", 1), 0, 4)]->setChecked(true);
    QAction* const statusItems[] = {BtFilterNone, BtInProgress, BtCompleted};
    statusItems[std::clamp(settings->ReadInteger(section_, "FilterMode", 0), 0, 2)]->setChecked(true);
    StoreGroupMode();
    StoreFilterMode();
    attached_ = true;
}

void TFrameLoansFilters::ExecuteCommand(int code) {
    if (code == static_cast<int>(PanelCommand::Search))
        PostWindowMessage(Handle(), FrameMessage::ToggleFilters, 0, 0);
}

bool TFrameLoansFilters::IsStatusFilterOn() const {
    return !BtFilters->isChecked() && !BtFilterNone->isChecked();
}

bool TFrameLoansFilters::IsCompletedFilter() const {
    return BtCompleted->isChecked();
}

std::int64_t TFrameLoansFilters::HandleMessage(unsigned message, std::int64_t, std::int64_t) {
    if (message == FrameMessage::ToggleFilters)
        ToggleFilters();
    else if (message == FrameMessage::Rebuild)
        NotifyOwner();
    return 0;
}

void TFrameLoansFilters::BtUpdateDataClick() {
    StoreGroupMode();
    StoreFilterMode();
    NotifyOwner();
}

void TFrameLoansFilters::BtCustomizeColumnsClick() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::CustomizeColumns, 0, 0);
}

void TFrameLoansFilters::BtFiltersClick() {
    PostWindowMessage(Handle(), FrameMessage::ToggleFilters, 0, 0);
}

void TFrameLoansFilters::BtActionsClick() {
    PostWindowMessage(owner_, FrameMessage::ButtonsPanelShown, 0, BtActions->isChecked() ? 1 : 0);
}

void TFrameLoansFilters::ToggleFilters() {
    quickFilters_ = !quickFilters_;
    BtFilters->setChecked(quickFilters_);
    PostWindowMessage(owner_, FrameMessage::QuickFilterShown, 0, quickFilters_ ? 1 : 0);
    StoreFilterMode();
}

void TFrameLoansFilters::StoreGroupMode() {
    const int mode = toolbar::CheckedIndex({BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    if (mode < 0) return;
    GetSettings()->WriteInteger(section_, "ViewMode", mode);
    QAction* const items[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    BtGroup->setIcon(items[mode]->icon());
}

void TFrameLoansFilters::StoreFilterMode() {
    toolbar::StoreStatusChoice(*BtFilters, {BtFilterNone, BtInProgress, BtCompleted},
                               toolbar::FiltersButtonImage(), section_, "FilterMode");
}

void TFrameLoansFilters::NotifyOwner() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}
