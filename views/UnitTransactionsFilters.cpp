#include "UnitTransactionsFilters.h"

#include "DataBase.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "ToolBarParts.h"
#include "ToolBarSettings.h"
#include "UnitDateFrame.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using toolbar::AddButton;
using toolbar::AddItem;
using toolbar::Text;

TFrameTransactionsFilters::TFrameTransactionsFilters(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameTransactionsFilters1"));
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return HandleMessage(message, wParam, lParam);
        });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    ViewMenu = new QMenu(this);
    ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    BtIncomeExpense = AddItem(*ViewMenu, "BtIncomeExpense", "view-list-symbolic", true);
    BtIncomeExpense->setChecked(true);
    BtTransfers = AddItem(*ViewMenu, "BtTransfers", "media-playlist-repeat-symbolic", true);
    BtLoans = AddItem(*ViewMenu, "BtLoans", "emblem-documents-symbolic", true);
    ViewMenu->addSeparator();
    BtTotal = AddItem(*ViewMenu, "BtTotal", "accessories-calculator-symbolic", true);
    BtTotal->setChecked(true);
    BtFutureTransactions = AddItem(*ViewMenu, "BtFutureTransactions", "x-office-calendar-symbolic", true);
    BtFutureTransactions->setChecked(true);
    ViewMenu->addSeparator();
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);

    GroupMenu = new QMenu(this);
    GroupMenu->setObjectName(QStringLiteral("GroupMenu"));
    auto* groups = new QActionGroup(GroupMenu);
    BtFlat = AddItem(*GroupMenu, "BtFlat", "view-list-symbolic", true, groups);
    BtCategories = AddItem(*GroupMenu, "BtCategories", "folder-symbolic", true, groups);
    BtCategories->setChecked(true);
    BtFamily = AddItem(*GroupMenu, "BtFamily", "system-users-symbolic", true, groups);
    BtPayee = AddItem(*GroupMenu, "BtPayee", "avatar-default-symbolic", true, groups);
    BtProjects = AddItem(*GroupMenu, "BtProjects", "applications-engineering-symbolic", true, groups);
    BtSplit = AddItem(*GroupMenu, "BtSplit", "edit-cut-symbolic", true, groups);
    GroupMenu->addSeparator();
    BtGroupByName = AddItem(*GroupMenu, "BtGroupByName", "format-text-bold-symbolic", true);

    FiltersMenu = new QMenu(this);
    FiltersMenu->setObjectName(QStringLiteral("FiltersMenu"));
    auto* statuses = new QActionGroup(FiltersMenu);
    BtFilterNone = AddItem(*FiltersMenu, "BtFilterNone", nullptr, true, statuses);
    BtFilterNone->setChecked(true);
    FiltersMenu->addSeparator();
    BtUncleared = AddItem(*FiltersMenu, "BtUncleared", "dialog-question-symbolic", true, statuses);
    BtCleared = AddItem(*FiltersMenu, "BtCleared", "object-select-symbolic", true, statuses);
    BtReconciled = AddItem(*FiltersMenu, "BtReconciled", "security-high-symbolic", true, statuses);

    for (QMenu* menu : {ViewMenu, GroupMenu, FiltersMenu})
        for (QAction* item : menu->actions())
            if (item->isCheckable())
                connect(item, &QAction::triggered, this, [this] { BtUpdateDataClick(); });
    connect(BtCustomizeColumns, &QAction::triggered, this, [this] { BtCustomizeColumnsClick(); });

    ViewToolBar = new QToolBar(this);
    ViewToolBar->setObjectName(QStringLiteral("ViewToolBar"));
    BtView = AddButton(*ViewToolBar, "BtView", "view-more-symbolic");
    toolbar::SetDropDownMenu(*BtView, *ViewMenu, 77);
    BtGroup = AddButton(*ViewToolBar, "BtGroup", "folder-symbolic");
    toolbar::SetDropDownMenu(*BtGroup, *GroupMenu, 77);
    layout->addWidget(ViewToolBar);
    layout->addSpacing(24);
    DateFrame1 = new TDateFrame(this);
    layout->addWidget(DateFrame1);
    layout->addSpacing(24);

    FiltersPanel = new QWidget(this);
    FiltersPanel->setObjectName(QStringLiteral("FiltersPanel"));
    auto* panel = new QHBoxLayout(FiltersPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    LbTotalAmount = new QLabel(FiltersPanel);
    LbTotalAmount->setObjectName(QStringLiteral("LbTotalAmount"));
    LbTotalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbTotalAmount->setContentsMargins(0, 6, 24, 6);
    LbTotalAmount->setMinimumWidth(0);
    LbTotalAmount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panel->addWidget(LbTotalAmount, 1);
    ActionsToolBar = new QToolBar(FiltersPanel);
    ActionsToolBar->setObjectName(QStringLiteral("ActionsToolBar"));
    BtFilters = AddButton(*ActionsToolBar, "BtFilters", "edit-find-symbolic");
    BtFilters->setMenu(FiltersMenu);
    BtFilters->setPopupMode(QToolButton::MenuButtonPopup);
    BtFilters->setCheckable(true);
    BtFilters->setMinimumWidth(62);
    ActionsToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton1"));
    BtActions = AddButton(*ActionsToolBar, "BtActions", "emblem-system-symbolic");
    BtActions->setCheckable(true);
    BtActions->setChecked(true);
    BtActions->setToolButtonStyle(Qt::ToolButtonIconOnly);
    panel->addWidget(ActionsToolBar);
    layout->addWidget(FiltersPanel, 1);

    connect(BtFilters, &QToolButton::clicked, this, [this] {
        // The pressed state follows the quick-filter flag only.
        BtFilters->setChecked(quickFilter_);
        BtFiltersClick();
    });
    connect(BtActions, &QToolButton::clicked, this, [this] { BtActionsClick(); });
}

TFrameTransactionsFilters::~TFrameTransactionsFilters() {
    receiver_->Detach();
}

WindowHandle TFrameTransactionsFilters::Handle() {
    return receiver_->Handle();
}

void TFrameTransactionsFilters::Attach(const WindowHandle& owner, const std::string& section,
                                       bool showFuture) {
    if (attached_) return;
    quickFilter_ = false;
    BtFilters->setChecked(false);
    BtActions->setChecked(true);
    section_ = section;
    DateFrame1->Attach(Handle(), true);
    owner_ = owner;
    db_ = GetDataBase();
    BtFutureTransactions->setVisible(showFuture);
    Settings::CSettingsStorage* settings = GetSettings();
    const TTransactionsToolBarChoices choices = ReadTransactionsToolBarChoices(
        [&](std::string_view key, int fallback) { return settings->ReadInteger(section_, key, fallback); });
    QAction* const groupItems[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects, BtSplit};
    groupItems[choices.viewMode]->setChecked(true);
    QAction* const statusItems[] = {BtFilterNone, BtUncleared, BtCleared, BtReconciled};
    statusItems[choices.filterMode]->setChecked(true);
    BtIncomeExpense->setChecked(choices.showIncomeExpense);
    BtTransfers->setChecked(choices.showTransfers);
    BtLoans->setChecked(choices.showLoans);
    BtTotal->setChecked(choices.showTotal);
    BtFutureTransactions->setChecked(choices.showFutureTransactions);
    BtGroupByName->setChecked(choices.groupNames);
    Localize();
    StoreGrouping();
    StoreStatusFilter();
    attached_ = true;
}

void TFrameTransactionsFilters::Activate() {
    sharedMode_ = true;
    if (attached_ && db_ != nullptr) DateFrame1->SetPeriod(db_->periodStart, db_->periodEnd);
    FiltersPanelResize();
    if (attached_) PostWindowMessage(owner_, FrameMessage::SidePanel, 0, 0);
}

void TFrameTransactionsFilters::ActivateWithPeriod(tavix::ADate firstDay, tavix::ADate lastDay) {
    sharedMode_ = false;
    if (attached_) DateFrame1->SetPeriod(firstDay, lastDay);
    FiltersPanelResize();
    if (attached_) PostWindowMessage(owner_, FrameMessage::SidePanel, 0, 0);
}

void TFrameTransactionsFilters::Localize() {
    BtIncomeExpense->setText(Text(23003, u"Income and expenses"));
    BtTransfers->setText(Text(1090, u"Transfers"));
    BtLoans->setText(Text(1102, u"Loans"));
    BtTotal->setText(Text(23007, u"Total"));
    BtFutureTransactions->setText(Text(23035, u"Future transactions"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    BtFlat->setText(Text(2030, u"<none>"));
    BtCategories->setText(Text(1007, u"Categories"));
    BtFamily->setText(Text(7005, u"Family members"));
    BtPayee->setText(Text(33004, u"Payee"));
    BtProjects->setText(Text(57, u"Projects"));
    BtSplit->setText(Text(23011, u"Splits"));
    BtGroupByName->setText(Text(401, u"Description"));
    BtFilterNone->setText(Text(2030, u"<none>"));
    BtUncleared->setText(Text(2066, u"Uncleared"));
    BtCleared->setText(Text(2050, u"Cleared"));
    BtReconciled->setText(Text(2067, u"Reconciled"));
    BtView->setText(Text(12010, u"View"));
    BtView->setToolTip(BtView->text());
    BtGroup->setText(Text(23033, u"Group by"));
    BtGroup->setToolTip(BtGroup->text());
    BtFilters->setText(Text(59, u"Filters"));
    BtFilters->setToolTip(BtFilters->text());
    BtActions->setToolTip(Text(51, u"Actions"));
    DateFrame1->Localize();
    FiltersPanelResize();
}

void TFrameTransactionsFilters::Detach() {
    if (!attached_) return;
    Settings::CSettingsStorage* settings = GetSettings();
    const std::pair<const char*, QAction*> toggles[] = {
        {"ShowIncomeExpense", BtIncomeExpense},
        {"ShowTransfers", BtTransfers},
        {"ShowLoans", BtLoans},
        {"ShowTotal", BtTotal},
        {"ShowFutureTransactions", BtFutureTransactions},
        {"GroupNames", BtGroupByName},
    };
    for (const auto& [key, item] : toggles)
        settings->WriteInteger(section_, key, item->isChecked() ? 1 : 0);
    DateFrame1->Detach();
    owner_.clear();
    db_ = nullptr;
    attached_ = false;
}

void TFrameTransactionsFilters::ExecuteCommand(int code) {
    DateFrame1->ExecuteCommand(code);
    if (code == static_cast<int>(PanelCommand::Search))
        PostWindowMessage(Handle(), FrameMessage::Toggle, 0, 0);
}

void TFrameTransactionsFilters::SetTotalText(const QString& text) {
    LbTotalAmount->setText(text);
}

bool TFrameTransactionsFilters::StatusFilterActive() const {
    return !BtFilters->isChecked() && !BtFilterNone->isChecked();
}

int TFrameTransactionsFilters::GetStatusFilter() const {
    if (BtUncleared->isChecked()) return 0;
    if (BtCleared->isChecked()) return 1;
    return 2;
}

std::int64_t TFrameTransactionsFilters::HandleMessage(unsigned message, std::int64_t, std::int64_t) {
    if (message == FrameMessage::Toggle)
        ToggleQuickFilters();
    else if (message == FrameMessage::Rebuild)
        PeriodChanged();
    return 0;
}

void TFrameTransactionsFilters::BtUpdateDataClick() {
    StoreGrouping();
    StoreStatusFilter();
    NotifyOwner();
}

void TFrameTransactionsFilters::BtCustomizeColumnsClick() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::CustomizeColumns, 0, 0);
}

void TFrameTransactionsFilters::BtFiltersClick() {
    PostWindowMessage(Handle(), FrameMessage::Toggle, 0, 0);
}

void TFrameTransactionsFilters::BtActionsClick() {
    PostWindowMessage(owner_, FrameMessage::ButtonsPanelShown, 0, BtActions->isChecked() ? 1 : 0);
}

void TFrameTransactionsFilters::StoreGrouping() {
    QAction* const items[] = {BtFlat, BtCategories, BtFamily, BtPayee, BtProjects, BtSplit};
    for (int mode = 0; mode <= kLastViewMode; ++mode)
        if (items[mode]->isChecked()) {
            GetSettings()->WriteInteger(section_, "ViewMode", mode);
            BtGroup->setIcon(items[mode]->icon());
            return;
        }
}

void TFrameTransactionsFilters::StoreStatusFilter() {
    toolbar::StoreStatusChoice(*BtFilters, {BtFilterNone, BtUncleared, BtCleared, BtReconciled},
                               toolbar::FiltersButtonImage(), section_, "FilterMode");
}

void TFrameTransactionsFilters::NotifyOwner() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

void TFrameTransactionsFilters::ToggleQuickFilters() {
    quickFilter_ = !quickFilter_;
    BtFilters->setChecked(quickFilter_);
    PostWindowMessage(owner_, FrameMessage::QuickFilterShown, 0, quickFilter_ ? 1 : 0);
    StoreStatusFilter();
}

void TFrameTransactionsFilters::PeriodChanged() {
    if (sharedMode_ && db_ != nullptr) {
        db_->periodStart = DateFrame1->FirstDay();
        db_->periodEnd = DateFrame1->LastDay();
    }
    NotifyOwner();
}

void TFrameTransactionsFilters::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FiltersPanelResize();
}

void TFrameTransactionsFilters::FiltersPanelResize() {
    captionRule_.Apply(*FiltersPanel, *ActionsToolBar, {BtFilters});
}
