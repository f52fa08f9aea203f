/*
 * Builds the tool bar that chooses a report's kind, grouping, period length and chart style,
 * beside the shared period and the filter and legend buttons. The checked menu items are
 * themselves the state, and the Get and Is methods read them back as codes. A click on a choice
 * stores those four settings as needed, adjusts which items and icons are shown, and posts a
 * message asking the owner for a rebuild or only a redraw. Attach binds the owner and restores the
 * stored choices; Detach releases the binding.
 */
#include "UnitReportFilters.h"

#include "DataBase.h"
#include "ReportSeries.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "ToolBarOverflow.h"
#include "UnitDateFrame.h"
#include "Utils.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>

using toolbar::AddButton;
using toolbar::AddItem;

namespace {

constexpr const char* kPieIcon = "x-office-presentation-symbolic";
constexpr const char* kLineIcon = "x-office-drawing-symbolic";
constexpr const char* kBarIcon = "view-paged-symbolic";
constexpr const char* kAreaIcon = "applications-graphics-symbolic";

QIcon Icon(const char* name) {
    return SymbolicIcon(QString::fromLatin1(name));
}

// A radio item of the group with its caption; the captions of this tool bar are fixed English texts.
QAction* Radio(QMenu& menu, const char* name, const char* caption, QActionGroup& group,
               const char* icon = nullptr) {
    QAction* item = AddItem(menu, name, icon, true, &group);
    item->setText(QString::fromLatin1(caption));
    return item;
}

QAction* Check(QMenu& menu, const char* name, const char* caption, bool checked) {
    QAction* item = AddItem(menu, name, nullptr, true);
    item->setText(QString::fromLatin1(caption));
    item->setChecked(checked);
    return item;
}

// Independent choices get groups of their own, so one menu can hold several: the chart menu has
// three. The owner, as Qt parent, deletes the group.
QActionGroup* NewGroup(QObject* owner) {
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    return group;
}

// The first checked item's code, or the fallback.
int FirstChecked(std::initializer_list<std::pair<const QAction*, int>> items, int fallback) {
    // In an exclusive group at most one item is checked, so the order of the list does not matter
    // there. Callers leave one item of the group out and pass its code as the fallback.
    for (const auto& [item, code] : items)
        if (item->isChecked()) return code;
    return fallback;
}

} // namespace

TReportFiltersFrame::TReportFiltersFrame(QWidget* parent)
    : TToolBarBase(parent, "ReportFiltersFrame1", "ReportFilters") {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    ViewMenu = toolbar::NewMenu(*this, "ViewMenu");
    // One group spans the summary and the trend items, so choosing a trend takes the mark off the
    // summary kind and a single kind stays chosen.
    QActionGroup* kinds = NewGroup(ViewMenu);
    BtSummary = AddItem(*ViewMenu, "BtSummary", kPieIcon, false);
    BtSummary->setText(QStringLiteral("Summary"));
    // Disabled entries serve as headings for the items below them.
    BtSummary->setEnabled(false);
    BtSummaryIncome = Radio(*ViewMenu, "BtSummaryIncome", "Income", *kinds);
    BtSummaryExpense = Radio(*ViewMenu, "BtSummaryExpense", "Expense", *kinds);
    // The marks set while building are starting values; on Attach, RestoreChoices sets kind,
    // grouping, period length and chart style from the settings.
    BtSummaryExpense->setChecked(true);
    ViewMenu->addSeparator();
    BtTrend = AddItem(*ViewMenu, "BtTrend", kLineIcon, false);
    BtTrend->setText(QStringLiteral("Trend"));
    BtTrend->setEnabled(false);
    BtIncome = Radio(*ViewMenu, "BtIncome", "Income", *kinds);
    BtExpense = Radio(*ViewMenu, "BtExpense", "Expenses", *kinds);
    BtCashFlow = Radio(*ViewMenu, "BtCashFlow", "Cash flow", *kinds);
    BtBalance = Radio(*ViewMenu, "BtBalance", "Balance", *kinds);
    ViewMenu->addSeparator();
    BtHiddenAccounts = Check(*ViewMenu, "BtHiddenAccounts", "Hidden accounts", false);
    BtTransfers = Check(*ViewMenu, "BtTransfers", "Transfers", true);
    BtLoans = Check(*ViewMenu, "BtLoans", "Loans", true);
    ViewMenu->addSeparator();
    BtShowTransactions = AddItem(*ViewMenu, "BtShowTransactions", "view-list-ordered-symbolic", false);
    BtShowTransactions->setText(QStringLiteral("Transactions"));

    GroupMenu = toolbar::NewMenu(*this, "GroupMenu");
    QActionGroup* groupings = NewGroup(GroupMenu);
    BtIncomeExpense =
        Radio(*GroupMenu, "BtIncomeExpense", "Income and expenses", *groupings, "view-list-symbolic");
    BtIncomeExpense->setChecked(true);
    BtAccounts = Radio(*GroupMenu, "BtAccounts", "Accounts", *groupings, "emblem-documents-symbolic");
    BtCategories = Radio(*GroupMenu, "BtCategories", "Categories", *groupings, "folder-symbolic");
    BtFamily = Radio(*GroupMenu, "BtFamily", "Family members", *groupings, "system-users-symbolic");
    BtPayee = Radio(*GroupMenu, "BtPayee", "Payee", *groupings, "avatar-default-symbolic");
    BtProjects = Radio(*GroupMenu, "BtProjects", "Projects", *groupings, "folder-documents-symbolic");
    BtDescription =
        Radio(*GroupMenu, "BtDescription", "Description", *groupings, "format-text-bold-symbolic");

    GraphByMenu = toolbar::NewMenu(*this, "GraphByMenu");
    QActionGroup* lengths = NewGroup(GraphByMenu);
    BtDay = Radio(*GraphByMenu, "BtDay", "Day", *lengths, "x-office-calendar-symbolic");
    BtDay->setChecked(true);
    BtWeek = Radio(*GraphByMenu, "BtWeek", "Week", *lengths, "x-office-calendar-symbolic");
    BtMonth = Radio(*GraphByMenu, "BtMonth", "Month", *lengths, "x-office-calendar-symbolic");
    BtQuarter = Radio(*GraphByMenu, "BtQuarter", "Quarter", *lengths, "x-office-calendar-symbolic");
    BtYear = Radio(*GraphByMenu, "BtYear", "Year", *lengths, "x-office-calendar-symbolic");

    ChartMenu = toolbar::NewMenu(*this, "ChartMenu");
    // Summary style, trend style and stacking are separate groups, so the style of a summary
    // survives a switch to a trend and back.
    QActionGroup* summaryStyles = NewGroup(ChartMenu);
    BtPie = Radio(*ChartMenu, "BtPie", "Pie", *summaryStyles, kPieIcon);
    BtPie->setChecked(true);
    BtBarSummary = Radio(*ChartMenu, "BtBarSummary", "Bar", *summaryStyles, kBarIcon);
    ChartMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    QActionGroup* trendStyles = NewGroup(ChartMenu);
    BtLine = Radio(*ChartMenu, "BtLine", "Line", *trendStyles, kLineIcon);
    BtLine->setChecked(true);
    BtBar = Radio(*ChartMenu, "BtBar", "Bar", *trendStyles, kBarIcon);
    BtArea = Radio(*ChartMenu, "BtArea", "Area", *trendStyles, kAreaIcon);
    ChartMenu->addSeparator()->setObjectName(QStringLiteral("N7"));
    QActionGroup* stackings = NewGroup(ChartMenu);
    BtNoStacked = Radio(*ChartMenu, "BtNoStacked", "none", *stackings);
    BtNoStacked->setChecked(true);
    BtStacked = Radio(*ChartMenu, "BtStacked", "Stacked", *stackings);
    BtStackedPercentage = Radio(*ChartMenu, "BtStackedPercentage", "Stacked percentage", *stackings);
    ChartMenu->addSeparator()->setObjectName(QStringLiteral("N5"));
    BtAmount = Check(*ChartMenu, "BtAmount", "Amount", true);
    BtQuantity = Check(*ChartMenu, "BtQuantity", "Quantity", false);
    BtPrice = Check(*ChartMenu, "BtPrice", "Price", false);
    ChartMenu->addSeparator()->setObjectName(QStringLiteral("N6"));
    BtShowLegend = Check(*ChartMenu, "BtShowLegend", "Legend", true);
    BtShowValues = Check(*ChartMenu, "BtShowValues", "Values", false);

    LegendMenu = toolbar::NewMenu(*this, "LegendMenu");
    BtLevelUp = AddItem(*LegendMenu, "BtLevelUp", "go-up-symbolic", false);
    BtLevelUp->setText(QStringLiteral("Level up"));
    BtSelectAll = AddItem(*LegendMenu, "BtSelectAll", "edit-select-all-symbolic", false);
    BtSelectAll->setText(QStringLiteral("Select all"));
    BtClearAll = AddItem(*LegendMenu, "BtClearAll", "edit-clear-all-symbolic", false);
    BtClearAll->setText(QStringLiteral("Clear all"));

    // Connected after the menus are filled, since actions() returns only the items present now.
    // The triggered signal comes from the user's choice and not from setChecked, so restoring
    // stored choices posts nothing to the owner. Headings, separators and the transactions entry
    // are not checkable and are passed over.
    for (QAction* item : ViewMenu->actions())
        if (item->isCheckable()) connect(item, &QAction::triggered, this, [this] { BtUpdateDataClick(); });
    for (QMenu* menu : {GroupMenu, GraphByMenu})
        for (QAction* item : menu->actions())
            connect(item, &QAction::triggered, this, [this] { BtUpdateDataClick(); });
    // The chart menu changes how figures are drawn, not the figures, so it asks for a redraw only.
    for (QAction* item : ChartMenu->actions())
        if (!item->isSeparator()) connect(item, &QAction::triggered, this, [this] { BtUpdateChartClick(); });
    connect(BtShowTransactions, &QAction::triggered, this, [this] { BtShowTransactionsClick(); });
    connect(BtLevelUp, &QAction::triggered, this, [this] { PostToOwner(FrameMessage::LevelUp, 0); });
    // One message serves both entries: 1 selects all, 0 clears all.
    connect(BtSelectAll, &QAction::triggered, this, [this] { PostToOwner(FrameMessage::SelectAll, 1); });
    connect(BtClearAll, &QAction::triggered, this, [this] { PostToOwner(FrameMessage::SelectAll, 0); });

    ViewToolBar = new QToolBar(this);
    ViewToolBar->setObjectName(QStringLiteral("ViewToolBar"));
    BtView = AddButton(*ViewToolBar, "BtView", "view-more-symbolic");
    toolbar::SetDropDownMenu(*BtView, *ViewMenu, 77);
    BtGroup = AddButton(*ViewToolBar, "BtGroup", "view-list-symbolic");
    toolbar::SetDropDownMenu(*BtGroup, *GroupMenu, 77);
    BtChart = AddButton(*ViewToolBar, "BtChart", kPieIcon);
    toolbar::SetDropDownMenu(*BtChart, *ChartMenu, 77);
    BtGraphBy = AddButton(*ViewToolBar, "BtGraphBy", "x-office-calendar-symbolic");
    toolbar::SetDropDownMenu(*BtGraphBy, *GraphByMenu, 77);
    ListHiddenButtonsInOverflow(*ViewToolBar);
    // The period is the data base's shared one, as on the other panels.
    const TPeriodRow row = AddPeriodRow(*layout, *ViewToolBar, "ActionsPanel", true);
    DateFrame1 = row.dateFrame;
    ActionsPanel = row.panel;
    QHBoxLayout* panel = row.panelLayout;
    panel->addStretch(1);
    ActionsToolBar = new QToolBar(ActionsPanel);
    ActionsToolBar->setObjectName(QStringLiteral("ActionsToolBar"));
    BtFilters = AddButton(*ActionsToolBar, "BtFilters", "edit-find-symbolic");
    BtFilters->setCheckable(true);
    ActionsToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton1"));
    BtLegend = AddButton(*ActionsToolBar, "BtLegend", "view-list-bullet-symbolic");
    BtLegend->setCheckable(true);
    BtLegend->setChecked(true);
    BtLegend->setMenu(LegendMenu);
    // The button's body switches the legend on and off, while its arrow opens the menu with level
    // up, select all and clear all.
    BtLegend->setPopupMode(QToolButton::MenuButtonPopup);
    panel->addWidget(ActionsToolBar);
    ListHiddenButtonsInOverflow(*ActionsToolBar);

    SetQuickFilterButton(BtFilters);
    // The pressed state follows the legend's flag only.
    toolbar::ConnectFlagButton(*BtLegend, *this, legendShown_, [this] { ToggleLegend(); });
    SetCaptionButtons(ActionsPanel, ActionsToolBar, {BtFilters, BtLegend});
    // attached_ is still false here, so this sets the button texts and leaves the date frame
    // alone.
    Localize();
}

TReportFiltersFrame::~TReportFiltersFrame() = default;

// A second call before Detach is ignored, even with another owner or data base. attached_ has to
// be set before the date frame is localized through Localize, which skips that frame until then;
// here the frame is localized directly.
void TReportFiltersFrame::Attach(const WindowHandle& owner, TDataBase* dataBase) {
    if (attached_) return;
    BindOwner(owner);
    AttachPeriod(dataBase);
    RestoreChoices();
    attached_ = true;
    DateFrame1->Localize();
}

// Releases the period before the owner, the reverse of Attach, and lets the frame be attached
// again. A repeated call does nothing.
void TReportFiltersFrame::Detach() {
    if (!attached_) return;
    DetachPeriod();
    ReleaseOwner();
    attached_ = false;
}

// The period is shared with other panels and may have changed there, so it is shown anew.
void TReportFiltersFrame::Activate() {
    ShowSharedPeriod();
    FiltersPanelResize();
}

void TReportFiltersFrame::Localize() {
    BtView->setText(QStringLiteral("View"));
    BtGroup->setText(QStringLiteral("Group by"));
    BtChart->setText(QStringLiteral("Chart"));
    BtGraphBy->setText(QStringLiteral("Graph by"));
    BtFilters->setText(QStringLiteral("Filters"));
    BtLegend->setText(QStringLiteral("Legend"));
    // Tool tips copy the button texts, so this has to follow the lines that set them.
    for (QToolButton* button : {BtView, BtGroup, BtChart, BtGraphBy, BtFilters, BtLegend})
        button->setToolTip(button->text());
    if (attached_) DateFrame1->Localize();
}

// The choices kept when the program last ran come back, and the menus are brought in line with them.
void TReportFiltersFrame::RestoreChoices() {
    Settings::CSettingsStorage* settings = GetSettings();
    // The stored numbers serve as positions in these arrays, so the arrays must follow the codes
    // the Get methods return, not the order of the menus: accounts come second in the group menu
    // but sixth below. Clamp keeps an unknown number inside the array; a stored period length of 9
    // becomes 4 and checks BtYear. Checking an item unchecks the rest of its group.
    QAction* const kinds[] = {BtSummaryIncome, BtSummaryExpense, BtIncome, BtExpense, BtCashFlow, BtBalance};
    kinds[Clamp(settings->ReadInteger(section_, "ReportType", kSummaryExpense), 0, 5)]->setChecked(true);
    QAction* const groupings[] = {BtIncomeExpense, BtCategories, BtFamily,     BtPayee,
                                  BtProjects,      BtAccounts,   BtDescription};
    groupings[Clamp(settings->ReadInteger(section_, "Group", kByIncomeExpense), 0, 6)]->setChecked(true);
    QAction* const lengths[] = {BtDay, BtWeek, BtMonth, BtQuarter, BtYear};
    lengths[Clamp(settings->ReadInteger(section_, "GraphBy", kGroupDay), 0, 4)]->setChecked(true);
    QAction* const trendStyles[] = {BtLine, BtBar, BtArea};
    trendStyles[Clamp(settings->ReadInteger(section_, "ChartTrend", 0), 0, 2)]->setChecked(true);
    (settings->ReadInteger(section_, "ChartSummary", 0) == 1 ? BtBarSummary : BtPie)->setChecked(true);
    // This flag lives in the Accounts section, apart from the frame's own, and BtUpdateDataClick
    // writes it back there.
    BtHiddenAccounts->setChecked(settings->ReadInteger("Accounts", "ShowHiddenAccounts", 0) == 1);
    // StoreReportType also runs StoreChartStyle, so the chart style needs no call of its own here.
    StoreReportType();
    StoreGroupBy();
    StoreGraphBy();
}

// The date frame gets each code first, Search included, which then also toggles the quick filters.
void TReportFiltersFrame::ExecuteCommand(int code) {
    DateFrame1->ExecuteCommand(code);
    if (code == static_cast<int>(PanelCommand::Search)) ToggleQuickFilters();
}

// BtSummaryIncome is the one kind not listed; its code is the fallback.
int TReportFiltersFrame::GetReportType() const {
    return FirstChecked({{BtSummaryExpense, kSummaryExpense},
                         {BtIncome, kTrendIncome},
                         {BtExpense, kTrendExpense},
                         {BtCashFlow, kTrendCashFlow},
                         {BtBalance, kTrendBalance}},
                        kSummaryIncome);
}

// StoreGroupBy saves this code and RestoreChoices uses it as an array position, so changing the
// codes would make stored settings select other groupings.
int TReportFiltersFrame::GetGroupBy() const {
    return FirstChecked({{BtCategories, kByCategory},
                         {BtFamily, kByFamilyMember},
                         {BtPayee, kByPayee},
                         {BtProjects, kByProject},
                         {BtAccounts, kByAccount},
                         {BtDescription, kByDescription}},
                        kByIncomeExpense);
}

bool TReportFiltersFrame::IsSummaryBar() const {
    return BtBarSummary->isChecked();
}

// The same numbers are positions in the trend style array of RestoreChoices and the values of
// TChartOptions::trendStyle.
int TReportFiltersFrame::GetTrendStyle() const {
    return FirstChecked({{BtBar, 1}, {BtArea, 2}}, 0);
}

int TReportFiltersFrame::GetGraphBy() const {
    return FirstChecked(
        {{BtWeek, kGroupWeek}, {BtMonth, kGroupMonth}, {BtQuarter, kGroupQuarter}, {BtYear, kGroupYear}},
        kGroupDay);
}

bool TReportFiltersFrame::IsIncomeOrExpenseTrend() const {
    return BtIncome->isChecked() || BtExpense->isChecked();
}

// The stacking marks stay checked while their items are hidden, so other kinds of report are
// turned away first: with Stacked still checked, a balance trend gets 0. The line style is not
// tested, as line series ignore stacking when a trend is drawn.
int TReportFiltersFrame::GetStacking() const {
    if (!IsIncomeOrExpenseTrend()) return 0;
    return FirstChecked({{BtStacked, 1}, {BtStackedPercentage, 2}}, 0);
}

bool TReportFiltersFrame::IsTrend() const {
    return BtIncome->isChecked() || BtExpense->isChecked() || BtCashFlow->isChecked() ||
           BtBalance->isChecked();
}

// Settings are written and menus adjusted before the owner is told, so both are up to date when it
// acts. The transfers and loans ticks come here too; they are not stored, but they still ask for a
// rebuild.
void TReportFiltersFrame::BtUpdateDataClick() {
    GetSettings()->WriteInteger("Accounts", "ShowHiddenAccounts", BtHiddenAccounts->isChecked() ? 1 : 0);
    StoreReportType();
    StoreGroupBy();
    StoreGraphBy();
    NotifyOwner(0);
}

void TReportFiltersFrame::BtUpdateChartClick() {
    StoreChartStyle();
    NotifyOwner(1);
}

void TReportFiltersFrame::BtShowTransactionsClick() {
    PostToOwner(FrameMessage::ReportTransactions, 0);
}

// Saves the kind and fits the other menus to it. A balance trend enables the period length, swaps
// the summary styles for line, bar and area, and keeps the panes and stacking hidden; an expense
// trend shows those too. A summary has no periods to choose, so the length is disabled.
void TReportFiltersFrame::StoreReportType() {
    GetSettings()->WriteInteger(section_, "ReportType", GetReportType());
    const bool trend = IsTrend();
    const bool incomeOrExpense = IsIncomeOrExpenseTrend();
    BtGraphBy->setEnabled(trend);
    BtPie->setVisible(!trend);
    BtBarSummary->setVisible(!trend);
    for (QAction* item : {BtLine, BtBar, BtArea})
        item->setVisible(trend);
    for (QAction* item : {BtAmount, BtQuantity, BtPrice, BtNoStacked, BtStacked, BtStackedPercentage})
        item->setVisible(incomeOrExpense);
    // The kind decides which style is saved and which icon the chart button shows, so both are
    // refreshed with it.
    StoreChartStyle();
}

void TReportFiltersFrame::StoreChartStyle() {
    const bool trend = IsTrend();
    // Lines are not stacked, so the stacking items are greyed out for them. Whether the items are
    // visible at all is settled in StoreReportType.
    const bool stackable = trend && (BtArea->isChecked() || BtBar->isChecked());
    for (QAction* item : {BtNoStacked, BtStacked, BtStackedPercentage})
        item->setEnabled(stackable);
    // Only the style of the active kind is saved: a summary leaves the stored trend style as it
    // was, and a trend the summary style.
    if (trend) {
        const int style = GetTrendStyle();
        GetSettings()->WriteInteger(section_, "ChartTrend", style);
        BtChart->setIcon(Icon(style == 1 ? kBarIcon : style == 2 ? kAreaIcon : kLineIcon));
    } else {
        GetSettings()->WriteInteger(section_, "ChartSummary", IsSummaryBar() ? 1 : 0);
        BtChart->setIcon(Icon(IsSummaryBar() ? kBarIcon : kPieIcon));
    }
}

void TReportFiltersFrame::StoreGroupBy() {
    GetSettings()->WriteInteger(section_, "Group", GetGroupBy());
    // The group is exclusive, so the button takes the icon of the single checked item and shows
    // the grouping while the menu is closed.
    for (QAction* item : GroupMenu->actions())
        if (item->isChecked()) BtGroup->setIcon(item->icon());
}

void TReportFiltersFrame::StoreGraphBy() {
    GetSettings()->WriteInteger(section_, "GraphBy", GetGraphBy());
    for (QAction* item : GraphByMenu->actions())
        if (item->isChecked()) BtGraphBy->setIcon(item->icon());
}

// A data choice sends 0 and a chart style sends 1, so the owner can tell a full rebuild from a
// redraw.
void TReportFiltersFrame::NotifyOwner(int redrawOnly) {
    PostToOwner(FrameMessage::Rebuild, redrawOnly, redrawOnly);
}

void TReportFiltersFrame::ToggleLegend() {
    legendShown_ = !legendShown_;
    // A click on a checkable button changes its pressed state by itself, so the state is set again
    // from legendShown_ to keep the two from drifting apart.
    BtLegend->setChecked(legendShown_);
    PostToOwner(FrameMessage::ButtonsPanelShown, legendShown_ ? 1 : 0);
}
