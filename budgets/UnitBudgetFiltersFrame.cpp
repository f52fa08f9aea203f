/*
 * Builds the budget page's toolbar and keeps its choices: budget or savings view, grouping, status
 * filter, show-all switch and period offset. The constructor creates the menus and buttons, and
 * Attach then binds the owner and restores the saved choices. After that a click updates the
 * stored state first and tells the owner last, which can read the new choices through the getters.
 * The period offset is the exception: it is posted to the owner but not written to the settings.
 */
#include "UnitBudgetFiltersFrame.h"

#include "Settingsstorage.h"
#include "SymbolicIcons.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using toolbar::AddButton;
using toolbar::AddItem;
using toolbar::Text;

TFrameBudgetFilters::TFrameBudgetFilters(QWidget* parent)
    : TToolBarBase(parent, "FrameBudgetFilters1", "BudgetFilters") {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(0);

    BuildMenus(*this);
    // Budget and Savings share an exclusive group, so checking one clears the other. Show all is
    // added without a group and toggles on its own.
    auto* kinds = new QActionGroup(ViewMenu);
    BtBudget = AddItem(*ViewMenu, "BtBudget", "x-office-spreadsheet-symbolic", true, kinds);
    BtBudget->setChecked(true);
    BtSavings = AddItem(*ViewMenu, "BtSavings", "emblem-favorite-symbolic", true, kinds);
    ViewMenu->addSeparator();
    BtShowAll = AddItem(*ViewMenu, "BtShowAll", nullptr, true);
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);

    FiltersMenu = toolbar::NewMenu(*this, "FiltersMenu");
    const toolbar::TStatusItems statuses = toolbar::AddStatusNone(*FiltersMenu, "BtFilterNone");
    BtFilterNone = statuses.none;
    BtInProgress =
        AddItem(*FiltersMenu, "BtInProgress", "media-playback-start-symbolic", true, statuses.group);
    BtCompleted = AddItem(*FiltersMenu, "BtCompleted", "object-select-symbolic", true, statuses.group);

    // These items share one handler. `triggered` fires on a user's choice but not on setChecked,
    // so restoring them in Attach does not run it.
    for (QAction* item : {BtBudget, BtSavings, BtFilterNone, BtInProgress, BtCompleted, BtFlat, BtCategories,
                          BtFamily, BtPayee, BtProjects})
        connect(item, &QAction::triggered, this, [this] { BtUpdateDataClick(); });
    connect(BtShowAll, &QAction::triggered, this, [this] { BtShowAllClick(); });
    SetCustomizeColumnsItem(BtCustomizeColumns);

    BuildViewToolBar(*this);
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
    // The stretch takes the spare width and pushes the actions toolbar to the far end.
    layout->addStretch(1);

    const toolbar::TActionsButtons actions = toolbar::NewActionsToolBar(*this, "BtFilters", *FiltersMenu);
    ActionsToolBar = actions.toolBar;
    BtFilters = actions.filters;
    BtActions = actions.actions;
    layout->addWidget(ActionsToolBar);

    SetQuickFilterButton(BtFilters, {BtFilterNone, BtInProgress, BtCompleted}, "FilterMode");
    SetGroupItems(BtGroup, {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects}, "GroupMode");
    SetActionsButton(BtActions);
    connect(BtPrev, &QToolButton::clicked, this, [this] { BtPrevClick(); });
    connect(BtNext, &QToolButton::clicked, this, [this] { BtNextClick(); });
    connect(BtToday, &QToolButton::clicked, this, [this] { BtTodayClick(); });
    // Comes last because it writes texts and tooltips to the items and buttons created above.
    Localize();
}

TFrameBudgetFilters::~TFrameBudgetFilters() = default;

void TFrameBudgetFilters::Attach(const WindowHandle& owner, const std::string& section) {
    BindOwner(owner);
    // Set before the reads below, which look up their keys in this section.
    section_ = section;
    Settings::CSettingsStorage* settings = GetSettings();
    const auto read = [&](const char* key, int fallback, int last) {
        // Clamping keeps a damaged setting from indexing past the arrays below: a GroupMode of 9
        // becomes 4, and -1 becomes 0.
        return std::clamp(settings->ReadInteger(section_, key, fallback), 0, last);
    };
    // While this is set, UpdateViewButton refreshes the button without writing the view mode back
    // to the settings.
    restoring_ = true;
    (read("ViewMode", 0, 1) == 0 ? BtBudget : BtSavings)->setChecked(true);
    // The position is the stored number, so 1, the default, selects the categories. The order
    // matches the list given to SetGroupItems; changing it would give saved settings another
    // meaning.
    QAction* const groups[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects};
    groups[read("GroupMode", 1, 4)]->setChecked(true);
    QAction* const statuses[] = {BtFilterNone, BtInProgress, BtCompleted};
    statuses[read("FilterMode", 0, 2)]->setChecked(true);
    BtShowAll->setChecked(read("ShowAllBudgets", 0, 1) == 1);
    UpdateViewButton();
    StoreGrouping();
    StoreStatusFilter();
    restoring_ = false;
    attached_ = true;
}

void TFrameBudgetFilters::Detach() {
    ReleaseOwner();
    attached_ = false;
}

void TFrameBudgetFilters::Localize() {
    BtBudget->setText(Text(1081, u"Budget"));
    BtSavings->setText(Text(26508, u"Savings"));
    BtShowAll->setText(Text(26511, u"Show all"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    toolbar::LocalizeGroupItems({nullptr, BtFlat, BtCategories, BtFamily, BtPayee, BtProjects});
    // Set after the shared group texts, so that this page's own wording for the flat list stands.
    BtFlat->setText(Text(23034, u"List (none)"));
    BtFilterNone->setText(Text(2030, u"none"));
    BtInProgress->setText(Text(34007, u"In progress"));
    BtCompleted->setText(Text(34005, u"Completed"));
    BtGroup->setText(Text(23033, u"Group by"));
    BtGroup->setToolTip(BtGroup->text());
    toolbar::LocalizeFiltersButton(*BtFilters);
    BtActions->setToolTip(Text(51, u"Actions"));
    BtPrev->setToolTip(Text(26512, u"Previous period"));
    BtToday->setToolTip(Text(26513, u"Current period"));
    BtNext->setToolTip(Text(26514, u"Next period"));
    // Reads the item texts set at the top of this method, so it has to follow them.
    BtView->setText(BtBudget->isChecked() ? BtBudget->text() : BtSavings->text());
}

void TFrameBudgetFilters::ExecuteCommand(int code) {
    if (code == static_cast<int>(PanelCommand::PreviousInterval))
        BtPrevClick();
    else if (code == static_cast<int>(PanelCommand::NextInterval))
        BtNextClick();
    else if (code == static_cast<int>(PanelCommand::Search))
        QTimer::singleShot(0, this, [this] { ToggleQuickFilters(); });
}

bool TFrameBudgetFilters::IsStatusFilterOn() const {
    return StatusFilterActive();
}

bool TFrameBudgetFilters::IsCompletedFilter() const {
    return BtCompleted->isChecked();
}

bool TFrameBudgetFilters::BudgetsWanted() const {
    // The two views exclude each other, so false means Savings.
    return BtBudget->isChecked();
}

bool TFrameBudgetFilters::ShowAll() const {
    return BtShowAll->isChecked();
}

void TFrameBudgetFilters::BtUpdateDataClick() {
    // The view button, grouping and status are all brought up to date whichever item was chosen,
    // and the owner is told once, after them.
    UpdateViewButton();
    StoreGrouping();
    StoreStatusFilter();
    NotifyOwner();
}

void TFrameBudgetFilters::BtShowAllClick() {
    // Written as 1 or 0, the form that Attach compares with.
    GetSettings()->WriteInteger(section_, "ShowAllBudgets", BtShowAll->isChecked() ? 1 : 0);
    NotifyOwner();
}

void TFrameBudgetFilters::StepPeriod(int offset) {
    // Stored before the message is posted, so the new offset is in place when the owner handles
    // it. No limit applies here: stepping back from 0 gives -1, and a budget without a record that
    // far away has no figures to show.
    periodOffset_ = offset;
    PostToOwner(FrameMessage::BudgetPeriodMoved, 0);
}

void TFrameBudgetFilters::BtPrevClick() {
    StepPeriod(periodOffset_ - 1);
}

void TFrameBudgetFilters::BtNextClick() {
    StepPeriod(periodOffset_ + 1);
}

void TFrameBudgetFilters::BtTodayClick() {
    // Posts the message even when the offset is already 0.
    StepPeriod(0);
}

void TFrameBudgetFilters::UpdateViewButton() {
    const bool budgets = BtBudget->isChecked();
    // 0 stands for Budget and 1 for Savings, as Attach reads them.
    if (!restoring_) GetSettings()->WriteInteger(section_, "ViewMode", budgets ? 0 : 1);
    BtView->setIcon(budgets ? BtBudget->icon() : BtSavings->icon());
    BtView->setText(budgets ? Text(1081, u"Budget") : Text(26508, u"Savings"));
}
