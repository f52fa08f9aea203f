#include "UnitBudgetFiltersFrame.h"

#include "PanelLayout.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using toolbar::AddButton;
using toolbar::AddItem;
using toolbar::Text;

TFrameBudgetFilters::TFrameBudgetFilters(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameBudgetFilters1"));
    receiver_ = panellayout::NewReceiver(this, &TFrameBudgetFilters::HandleMessage);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(0);

    ViewMenu = toolbar::NewMenu(*this, "ViewMenu");
    auto* kinds = new QActionGroup(ViewMenu);
    BtBudget = AddItem(*ViewMenu, "BtBudget", "x-office-spreadsheet-symbolic", true, kinds);
    BtBudget->setChecked(true);
    BtSavings = AddItem(*ViewMenu, "BtSavings", "emblem-favorite-symbolic", true, kinds);
    ViewMenu->addSeparator();
    BtShowAll = AddItem(*ViewMenu, "BtShowAll", nullptr, true);
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);

    GroupMenu = toolbar::NewMenu(*this, "GroupMenu");
    const toolbar::TGroupItems groups = toolbar::AddGroupItems(*GroupMenu);
    BtFlat = groups.flat;
    BtCategories = groups.categories;
    BtFamily = groups.family;
    BtPayee = groups.payee;
    BtProjects = groups.projects;

    FiltersMenu = toolbar::NewMenu(*this, "FiltersMenu");
    const toolbar::TStatusItems statuses = toolbar::AddStatusNone(*FiltersMenu, "BtFilterNone");
    BtFilterNone = statuses.none;
    BtInProgress =
        AddItem(*FiltersMenu, "BtInProgress", "media-playback-start-symbolic", true, statuses.group);
    BtCompleted = AddItem(*FiltersMenu, "BtCompleted", "object-select-symbolic", true, statuses.group);

    for (QAction* item : {BtBudget, BtSavings, BtFilterNone, BtInProgress, BtCompleted, BtFlat, BtCategories,
                          BtFamily, BtPayee, BtProjects})
        connect(item, &QAction::triggered, this, [this] { BtUpdateDataClick(); });
    connect(BtShowAll, &QAction::triggered, this, [this] { BtShowAllClick(); });
    connect(BtCustomizeColumns, &QAction::triggered, this, [this] { BtCustomizeColumnsClick(); });

    const toolbar::TViewButtons viewButtons = toolbar::NewViewToolBar(*this, *ViewMenu, *GroupMenu);
    ViewToolBar = viewButtons.toolBar;
    BtView = viewButtons.view;
    BtGroup = viewButtons.group;
    layout->addWidget(ViewToolBar);
    layout->addSpacing(16);

    PeriodToolBar = new QToolBar(this);
    PeriodToolBar->setObjectName(QStringLiteral("PeriodToolBar"));
    BtPrev = AddButton(*PeriodToolBar, "BtPrev", "go-previous-symbolic");
    BtToday = AddButton(*PeriodToolBar, "BtToday", "go-home-symbolic");
    BtNext = AddButton(*PeriodToolBar, "BtNext", "go-next-symbolic");
    for (QToolButton* button : {BtPrev, BtToday, BtNext})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(PeriodToolBar);
    layout->addStretch(1);

    ActionsToolBar = new QToolBar(this);
    ActionsToolBar->setObjectName(QStringLiteral("ActionsToolBar"));
    BtFilters = AddButton(*ActionsToolBar, "BtFilters", "edit-find-symbolic");
    toolbar::SetFiltersButton(*BtFilters, *FiltersMenu);
    BtActions = toolbar::AddActionsButton(*ActionsToolBar);
    layout->addWidget(ActionsToolBar);

    // The face's pressed state follows the quick-filter flag only.
    toolbar::ConnectFlagButton(*BtFilters, *this, filtersShown_, [this] { BtFiltersClick(); });
    connect(BtActions, &QToolButton::clicked, this, [this] { BtActionsClick(); });
    connect(BtPrev, &QToolButton::clicked, this, [this] { BtPrevClick(); });
    connect(BtNext, &QToolButton::clicked, this, [this] { BtNextClick(); });
    connect(BtToday, &QToolButton::clicked, this, [this] { BtTodayClick(); });
    Localize();
}

TFrameBudgetFilters::~TFrameBudgetFilters() {
    receiver_->Detach();
}

WindowHandle TFrameBudgetFilters::Handle() {
    return receiver_->Handle();
}

void TFrameBudgetFilters::Attach(const WindowHandle& owner, const std::string& section) {
    owner_ = owner;
    section_ = section;
    Settings::CSettingsStorage* settings = GetSettings();
    const auto read = [&](const char* key, int fallback, int last) {
        return std::clamp(settings->ReadInteger(section_, key, fallback), 0, last);
    };
    restoring_ = true;
    (read("ViewMode", 0, 1) == 0 ? BtBudget : BtSavings)->setChecked(true);
    QAction* const groups[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    groups[read("GroupMode", 1, 4)]->setChecked(true);
    QAction* const statuses[] = {BtFilterNone, BtInProgress, BtCompleted};
    statuses[read("FilterMode", 0, 2)]->setChecked(true);
    BtShowAll->setChecked(read("ShowAllBudgets", 0, 1) == 1);
    UpdateViewButton();
    UpdateGroupButton();
    UpdateFilterButton();
    restoring_ = false;
    attached_ = true;
}

void TFrameBudgetFilters::Detach() {
    owner_.clear();
    attached_ = false;
}

void TFrameBudgetFilters::Localize() {
    BtBudget->setText(Text(1081, u"Budget"));
    BtSavings->setText(Text(26508, u"Savings"));
    BtShowAll->setText(Text(26511, u"Show all"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    BtFlat->setText(Text(23034, u"List (none)"));
    BtCategories->setText(Text(1007, u"Categories"));
    BtFamily->setText(Text(7005, u"Family members"));
    BtPayee->setText(Text(33004, u"Payee"));
    BtProjects->setText(Text(57, u"Projects"));
    BtFilterNone->setText(Text(2030, u"none"));
    BtInProgress->setText(Text(34007, u"In progress"));
    BtCompleted->setText(Text(34005, u"Completed"));
    BtGroup->setText(Text(23033, u"Group by"));
    BtGroup->setToolTip(BtGroup->text());
    BtFilters->setText(Text(59, u"Filters"));
    BtFilters->setToolTip(BtFilters->text());
    BtActions->setToolTip(Text(51, u"Actions"));
    BtPrev->setToolTip(Text(26512, u"Previous period"));
    BtToday->setToolTip(Text(26513, u"Current period"));
    BtNext->setToolTip(Text(26514, u"Next period"));
    BtView->setText(BtBudget->isChecked() ? BtBudget->text() : BtSavings->text());
}

void TFrameBudgetFilters::ExecuteCommand(int code) {
    if (code == static_cast<int>(PanelCommand::PreviousInterval))
        BtPrevClick();
    else if (code == static_cast<int>(PanelCommand::NextInterval))
        BtNextClick();
    else if (code == static_cast<int>(PanelCommand::Search))
        PostWindowMessage(Handle(), FrameMessage::ToggleFilters, 0, 0);
}

bool TFrameBudgetFilters::IsStatusFilterOn() const {
    return !filtersShown_ && !BtFilterNone->isChecked();
}

bool TFrameBudgetFilters::IsCompletedFilter() const {
    return BtCompleted->isChecked();
}

bool TFrameBudgetFilters::BudgetsWanted() const {
    return BtBudget->isChecked();
}

bool TFrameBudgetFilters::ShowAll() const {
    return BtShowAll->isChecked();
}

std::int64_t TFrameBudgetFilters::HandleMessage(unsigned message, std::int64_t, std::int64_t) {
    if (message == FrameMessage::ToggleFilters)
        ToggleFilters();
    else if (message == FrameMessage::Rebuild)
        NotifyOwner();
    return 0;
}

void TFrameBudgetFilters::BtUpdateDataClick() {
    UpdateViewButton();
    UpdateGroupButton();
    UpdateFilterButton();
    NotifyOwner();
}

void TFrameBudgetFilters::BtShowAllClick() {
    GetSettings()->WriteInteger(section_, "ShowAllBudgets", BtShowAll->isChecked() ? 1 : 0);
    NotifyOwner();
}

void TFrameBudgetFilters::BtCustomizeColumnsClick() {
    PostWindowMessage(owner_, FrameMessage::CustomizeColumns, 0, 0);
}

void TFrameBudgetFilters::BtFiltersClick() {
    PostWindowMessage(Handle(), FrameMessage::ToggleFilters, 0, 0);
}

void TFrameBudgetFilters::BtActionsClick() {
    PostWindowMessage(owner_, FrameMessage::ButtonsPanelShown, 0, BtActions->isChecked() ? 1 : 0);
}

void TFrameBudgetFilters::StepPeriod(int offset) {
    periodOffset_ = offset;
    PostWindowMessage(owner_, FrameMessage::BudgetPeriodMoved, 0, 0);
}

void TFrameBudgetFilters::BtPrevClick() {
    StepPeriod(periodOffset_ - 1);
}

void TFrameBudgetFilters::BtNextClick() {
    StepPeriod(periodOffset_ + 1);
}

void TFrameBudgetFilters::BtTodayClick() {
    StepPeriod(0);
}

void TFrameBudgetFilters::ToggleFilters() {
    filtersShown_ = !filtersShown_;
    BtFilters->setChecked(filtersShown_);
    PostWindowMessage(owner_, FrameMessage::QuickFilterShown, 0, filtersShown_ ? 1 : 0);
    UpdateFilterButton();
}

void TFrameBudgetFilters::NotifyOwner() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

void TFrameBudgetFilters::UpdateViewButton() {
    const bool budgets = BtBudget->isChecked();
    if (!restoring_) GetSettings()->WriteInteger(section_, "ViewMode", budgets ? 0 : 1);
    BtView->setIcon(budgets ? BtBudget->icon() : BtSavings->icon());
    BtView->setText(budgets ? Text(1081, u"Budget") : Text(26508, u"Savings"));
}

void TFrameBudgetFilters::UpdateGroupButton() {
    const int mode = toolbar::CheckedIndex({BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    if (mode < 0) return;
    if (!restoring_) GetSettings()->WriteInteger(section_, "GroupMode", mode);
    QAction* const items[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    BtGroup->setIcon(items[mode]->icon());
}

void TFrameBudgetFilters::UpdateFilterButton() {
    if (filtersShown_) {
        BtFilters->setIcon(toolbar::FiltersButtonImage());
        return;
    }
    const int mode = BtInProgress->isChecked() ? 1 : BtCompleted->isChecked() ? 2 : 0;
    if (!restoring_) GetSettings()->WriteInteger(section_, "FilterMode", mode);
    BtFilters->setIcon(mode == 1   ? BtInProgress->icon()
                       : mode == 2 ? BtCompleted->icon()
                                   : toolbar::FiltersButtonImage());
}
