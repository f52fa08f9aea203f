#include "UnitEventsFilters.h"

#include "DataBase.h"
#include "PanelLayout.h"
#include "Settingsstorage.h"
#include "ToolBarSettings.h"
#include "UnitDateFrame.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using toolbar::AddButton;
using toolbar::AddItem;
using toolbar::Text;

TEventsFilterFrame::TEventsFilterFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EventsFilterFrame1"));
    receiver_ = panellayout::NewReceiver(this, &TEventsFilterFrame::HandleMessage);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    ViewMenu = new QMenu(this);
    ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    BtEventsTasks = AddItem(*ViewMenu, "BtEventsTasks", "view-list-symbolic", true);
    BtEventsTasks->setChecked(true);
    ViewMenu->addSeparator();
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);

    GroupMenu = toolbar::NewMenu(*this, "GroupMenu");
    const toolbar::TGroupItems groups = toolbar::AddGroupItems(*GroupMenu);
    BtFlat = groups.flat;
    BtCategories = groups.categories;
    BtFamily = groups.family;
    BtPayee = groups.payee;
    BtProjects = groups.projects;

    EventFiltersMenu = toolbar::NewMenu(*this, "EventFiltersMenu");
    const toolbar::TStatusItems statuses = toolbar::AddStatusNone(*EventFiltersMenu, "BtEventFilterNone");
    BtEventFilterNone = statuses.none;
    const toolbar::TEventStatusItems eventStatusItems =
        toolbar::AddEventStatuses(*EventFiltersMenu, statuses.group);
    BtFailed = eventStatusItems.failed;
    BtInProgress = eventStatusItems.inProgress;
    BtCompleted = eventStatusItems.completed;

    toolbar::ConnectCheckableItems({ViewMenu, GroupMenu, EventFiltersMenu}, *this,
                                   [this] { BtUpdateDataClick(); });
    connect(BtCustomizeColumns, &QAction::triggered, this, [this] { BtCustomizeColumnsClick(); });

    const toolbar::TViewButtons viewButtons = toolbar::NewViewToolBar(*this, *ViewMenu, *GroupMenu);
    ViewToolBar = viewButtons.toolBar;
    BtView = viewButtons.view;
    BtGroup = viewButtons.group;
    layout->addWidget(ViewToolBar);
    layout->addSpacing(24);
    DateFrame1 = new TDateFrame(this);
    layout->addWidget(DateFrame1);
    layout->addSpacing(24);

    FiltersPanel = new QWidget(this);
    FiltersPanel->setObjectName(QStringLiteral("FiltersPanel"));
    auto* panel = new QHBoxLayout(FiltersPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addStretch(1);
    ActionsToolBar = new QToolBar(FiltersPanel);
    ActionsToolBar->setObjectName(QStringLiteral("ActionsToolBar"));
    BtEventFilters = AddButton(*ActionsToolBar, "BtEventFilters", "edit-find-symbolic");
    toolbar::SetFiltersButton(*BtEventFilters, *EventFiltersMenu);
    BtActions = toolbar::AddActionsButton(*ActionsToolBar);
    panel->addWidget(ActionsToolBar);
    layout->addWidget(FiltersPanel, 1);

    // The pressed state follows the quick-filter flag only.
    toolbar::ConnectFlagButton(*BtEventFilters, *this, quickFilter_, [this] { BtEventFiltersClick(); });
    connect(BtActions, &QToolButton::clicked, this, [this] { BtActionsClick(); });
}

TEventsFilterFrame::~TEventsFilterFrame() {
    receiver_->Detach();
}

WindowHandle TEventsFilterFrame::Handle() {
    return receiver_->Handle();
}

void TEventsFilterFrame::Attach(const WindowHandle& owner, const std::string& section) {
    if (attached_) return;
    quickFilter_ = false;
    BtEventFilters->setChecked(false);
    section_ = section;
    DateFrame1->Attach(Handle(), true);
    owner_ = owner;
    db_ = GetDataBase();
    Settings::CSettingsStorage* settings = GetSettings();
    const TEventsToolBarChoices choices = ReadEventsToolBarChoices(
        [&](std::string_view key, int fallback) { return settings->ReadInteger(section_, key, fallback); });
    QAction* const groupItems[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    groupItems[choices.viewMode]->setChecked(true);
    QAction* const statusItems[] = {BtEventFilterNone, BtFailed, BtInProgress, BtCompleted};
    statusItems[choices.eventFilterMode]->setChecked(true);
    BtEventsTasks->setChecked(choices.showEventsTasks);
    Localize();
    StoreGrouping();
    StoreStatusFilter();
    attached_ = true;
}

void TEventsFilterFrame::Activate() {
    sharedMode_ = true;
    if (attached_ && db_ != nullptr) DateFrame1->SetPeriod(db_->periodStart, db_->periodEnd);
    FiltersPanelResize();
    if (attached_)
        PostWindowMessage(owner_, FrameMessage::ButtonsPanelShown, 0, BtActions->isChecked() ? 1 : 0);
}

void TEventsFilterFrame::ActivateWithPeriod(tavix::ADate firstDay, tavix::ADate lastDay) {
    sharedMode_ = false;
    if (!attached_) return;
    DateFrame1->SetPeriod(firstDay, lastDay);
    PostWindowMessage(owner_, FrameMessage::ButtonsPanelShown, 0, BtActions->isChecked() ? 1 : 0);
}

void TEventsFilterFrame::Localize() {
    BtEventsTasks->setText(Text(1110, u"Events and tasks"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    BtFlat->setText(Text(2030, u"<none>"));
    BtCategories->setText(Text(1007, u"Categories"));
    BtFamily->setText(Text(7005, u"Family members"));
    BtPayee->setText(Text(33004, u"Payee"));
    BtProjects->setText(Text(57, u"Projects"));
    BtEventFilterNone->setText(Text(2030, u"<none>"));
    BtFailed->setText(Text(34006, u"Failed"));
    BtInProgress->setText(Text(34007, u"In progress"));
    BtCompleted->setText(Text(34005, u"Completed"));
    BtView->setText(Text(12010, u"View"));
    BtView->setToolTip(BtView->text());
    BtGroup->setText(Text(23033, u"Group by"));
    BtGroup->setToolTip(BtGroup->text());
    BtEventFilters->setText(Text(59, u"Filters"));
    BtEventFilters->setToolTip(BtEventFilters->text());
    BtActions->setToolTip(Text(51, u"Actions"));
    DateFrame1->Localize();
    FiltersPanelResize();
}

void TEventsFilterFrame::Detach() {
    if (!attached_) return;
    toolbar::WriteChecks(section_, {{"ShowEventsTasks", BtEventsTasks}});
    DateFrame1->Detach();
    owner_.clear();
    db_ = nullptr;
    attached_ = false;
}

void TEventsFilterFrame::ExecuteCommand(int code) {
    DateFrame1->ExecuteCommand(code);
    if (code == static_cast<int>(PanelCommand::Search) && listCommands_)
        PostWindowMessage(Handle(), FrameMessage::Toggle, 0, 0);
}

void TEventsFilterFrame::EnableListCommands(bool on) {
    listCommands_ = on;
    BtCustomizeColumns->setEnabled(on);
    BtEventFilters->setEnabled(on);
    BtActions->setEnabled(on);
}

bool TEventsFilterFrame::StatusFilterActive() const {
    return !BtEventFilters->isChecked() && !BtEventFilterNone->isChecked();
}

int TEventsFilterFrame::GetStatusFilter() const {
    if (BtFailed->isChecked()) return 0;
    if (BtInProgress->isChecked()) return 1;
    return 2;
}

std::int64_t TEventsFilterFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t) {
    if (message == FrameMessage::Toggle)
        ToggleQuickFilters();
    else if (message == FrameMessage::Rebuild)
        PeriodChanged();
    return 0;
}

void TEventsFilterFrame::BtUpdateDataClick() {
    StoreGrouping();
    StoreStatusFilter();
    NotifyOwner();
}

void TEventsFilterFrame::BtCustomizeColumnsClick() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::CustomizeColumns, 0, 0);
}

void TEventsFilterFrame::BtEventFiltersClick() {
    PostWindowMessage(Handle(), FrameMessage::Toggle, 0, 0);
}

void TEventsFilterFrame::BtActionsClick() {
    PostWindowMessage(owner_, FrameMessage::ButtonsPanelShown, 0, BtActions->isChecked() ? 1 : 0);
}

void TEventsFilterFrame::StoreGrouping() {
    const int mode = toolbar::CheckedIndex({BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    if (mode < 0) return;
    GetSettings()->WriteInteger(section_, "ViewMode", mode);
    QAction* const items[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    BtGroup->setIcon(items[mode]->icon());
}

void TEventsFilterFrame::StoreStatusFilter() {
    toolbar::StoreStatusChoice(*BtEventFilters, {BtEventFilterNone, BtFailed, BtInProgress, BtCompleted},
                               toolbar::FiltersButtonImage(), section_, "EventFilterMode");
}

void TEventsFilterFrame::NotifyOwner() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

void TEventsFilterFrame::ToggleQuickFilters() {
    quickFilter_ = !quickFilter_;
    BtEventFilters->setChecked(quickFilter_);
    PostWindowMessage(owner_, FrameMessage::QuickFilterShown, 0, quickFilter_ ? 1 : 0);
    StoreStatusFilter();
}

void TEventsFilterFrame::PeriodChanged() {
    if (sharedMode_ && db_ != nullptr) {
        db_->periodStart = DateFrame1->FirstDay();
        db_->periodEnd = DateFrame1->LastDay();
    }
    NotifyOwner();
}

void TEventsFilterFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FiltersPanelResize();
}

void TEventsFilterFrame::FiltersPanelResize() {
    captionRule_.Apply(*FiltersPanel, *ActionsToolBar, {BtEventFilters});
}
