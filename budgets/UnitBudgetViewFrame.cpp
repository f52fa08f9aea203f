/*
 * Shows the budgets as a tree of section, group and budget rows, with a chart pane below it, a
 * filter bar above and a button panel at the side. Refresh is the centre: it reads the choices
 * from the bar and the quick filters, calculates into calculated_, then builds, sorts and expands
 * the rows. Edits, messages and column changes lead to it, and it does nothing until the page is
 * attached to an open data base. The pane's height is settled by LoadColumns,
 * ShareOutDefaultHeight, KeepTreeRoom and the splitter handler, which share defaultBottomPending_
 * and wantedBottomHeight_.
 */
#include "UnitBudgetViewFrame.h"

#include "BudgetFigures.h"
#include "BudgetRules.h"
#include "DataBase.h"
#include "ImageList.h"
#include "ListBitmaps.h"
#include "ListTreeHooks.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "QuickFilterQuery.h"
#include "RowSelection.h"
#include "ShownAmounts.h"
#include "SymbolicIcons.h"
#include "ToolBarParts.h"
#include "Transactionstreeutils.h"
#include "UndoStepScope.h"
#include "UnitBudgetFiltersFrame.h"
#include "UnitEditBudget.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsForm.h"
#include "Utils.h"
#include "VirtualTree.h"
#include "WaitCursor.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace VTUtils;
using namespace budgets;

namespace {

// Both depth menus offer these values, and LoadColumns accepts a stored depth only if it is found
// here. Its fallback, 7, must therefore stay in the list, or no menu item would match it.
constexpr int kDepths[] = {1, 3, 5, 7, 12, 30};
// The tree keeps this much of the page's height whatever the lower pane is given.
constexpr int kTreeRoom = 300;
// The margins a cell's text keeps on either side of it.
constexpr int kIntervalCellPadding = 16;

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// Item names are the prefix and the depth, such as "BtHistory7" for 7. The callback and the depth
// are captured by value because the items are used long after this function has returned, and the
// connections end with the menu.
QMenu* NewDepthMenu(QWidget& owner, const char* name, const char* itemPrefix,
                    const std::function<void(int)>& chosen) {
    QMenu* menu = toolbar::NewMenu(owner, name);
    auto* group = new QActionGroup(menu);
    for (int depth : kDepths) {
        const std::string itemName = itemPrefix + std::to_string(depth);
        QAction* item = toolbar::AddItem(*menu, itemName.c_str(), nullptr, true, group);
        item->setText(QString::number(depth));
        item->setData(depth);
        QObject::connect(item, &QAction::triggered, menu, [chosen, depth] { chosen(depth); });
    }
    return menu;
}

} // namespace

void TFrameBudgetView::SetRegisterServices(TRegisterServices services) {
    // The parameter is empty of its services after the move, so the actions panel gets its text
    // input from the member.
    registerServices_ = std::move(services);
    FrameActions1->SetTextInput(registerServices_.textInput);
}

TFrameBudgetView::TFrameBudgetView(QWidget* parent) : TPanelBase(parent, "FrameBudgetView1", "BudgetView") {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FrameBudgetFilters1 = new TFrameBudgetFilters(this);
    layout->addWidget(FrameBudgetFilters1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(body, 1);

    const TFilterSide side = NewFilterSide(this, {}, 4);
    LeftPanel = side.leftPanel;
    FilterPanel = side.filterPanel;
    FrameFilters1 = side.filters;
    QVBoxLayout* left = side.layout;

    TopSplitter = new QSplitter(Qt::Vertical, LeftPanel);
    TopSplitter->setObjectName(QStringLiteral("TopSplitter"));
    TopSplitter->setChildrenCollapsible(false);
    TopSplitter->setOpaqueResize(true);
    BudgetTree = new TVirtualDrawTree(TopSplitter);
    BudgetTree->setObjectName(QStringLiteral("BudgetTree"));
    FrameFilters1->SetResultsList(BudgetTree);
    BudgetTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BudgetTree->SetFillColumnTag(kColName);

    BottomPanel = new QWidget(TopSplitter);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    // This minimum is also the floor in ShareOutDefaultHeight and KeepTreeRoom: neither asks for a
    // pane lower than 150, however low the page gets.
    BottomPanel->setMinimumHeight(150);
    auto* bottom = new QVBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 4, 0, 0);
    bottom->setSpacing(2);
    ChartSettingsPanel = new QToolBar(BottomPanel);
    ChartSettingsPanel->setObjectName(QStringLiteral("ChartSettingsPanel"));
    HistoryMenu =
        NewDepthMenu(*this, "HistoryMenu", "BtHistory", [this](int depth) { BtHistoryDepthClick(depth); });
    ForecastMenu =
        NewDepthMenu(*this, "ForecastMenu", "BtForecast", [this](int depth) { BtForecastDepthClick(depth); });
    TransactionsMenu = toolbar::NewMenu(*this, "TransactionsMenu");
    BtHistory = toolbar::AddButton(*ChartSettingsPanel, "BtHistory", "document-open-recent-symbolic");
    BtForecast = toolbar::AddButton(*ChartSettingsPanel, "BtForecast", "go-next-symbolic");
    // The button itself toggles and only its arrow opens the depth menu, so switching history or
    // forecast on and choosing its depth are separate clicks. The Transactions button below opens
    // its menu wherever it is clicked.
    for (auto [button, menu] : {std::pair{BtHistory, HistoryMenu}, std::pair{BtForecast, ForecastMenu}}) {
        button->setCheckable(true);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setMinimumWidth(94);
    }
    BtHistory->setChecked(true);
    ChartSettingsPanel->addSeparator()->setObjectName(QStringLiteral("ToolButton3"));
    BtTransactions = toolbar::AddButton(*ChartSettingsPanel, "BtTransactions", "view-list-symbolic");
    BtTransactions->setMenu(TransactionsMenu);
    BtTransactions->setPopupMode(QToolButton::InstantPopup);
    BtTransactions->setEnabled(false);
    bottom->addWidget(ChartSettingsPanel);
    ChartHost = new QWidget(BottomPanel);
    ChartHost->setObjectName(QStringLiteral("ChartFrame1"));
    auto* chartLayout = new QVBoxLayout(ChartHost);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    ChartPlaceholder = new QLabel(ChartHost);
    ChartPlaceholder->setObjectName(QStringLiteral("ChartPlaceholder"));
    ChartPlaceholder->setAlignment(Qt::AlignCenter);
    ChartPlaceholder->setEnabled(false);
    chartLayout->addWidget(ChartPlaceholder);
    bottom->addWidget(ChartHost, 1);
    // The tree must be pane 0 and BottomPanel pane 1: the size lists read and set further down
    // count on that order.
    TopSplitter->addWidget(BudgetTree);
    TopSplitter->addWidget(BottomPanel);
    // The tree alone has a stretch factor, so extra height goes to it and the lower pane keeps its
    // size until KeepTreeRoom or ShareOutDefaultHeight changes it.
    TopSplitter->setStretchFactor(0, 1);
    left->addWidget(TopSplitter, 1);
    body->addWidget(LeftPanel, 1);

    buttons_.Build(*this, {.menuName = "BudgetMenu",
                           .margins = {8, 0, 0, 0},
                           .buttonHeight = 30,
                           .copy = false,
                           .addIcon = "list-add-symbolic",
                           .editIcon = "document-edit-symbolic",
                           .deleteIcon = "list-remove-symbolic"});
    body->addWidget(ButtonsPanel);
    // Taken once Build has run, and before the tree hooks below, which are given this menu for the
    // rows.
    BudgetMenu = buttons_.Menu;

    InstallListBitmaps();
    budgetIcons_ = std::make_unique<ImageList>(QSize(16, 16));
    budgetIcons_->AddThemeIcon(QStringLiteral("changes-prevent-symbolic"));
    budgetIcons_->AddThemeIcon(QStringLiteral("view-conceal-symbolic"));

    buttons_.Connect(this, {.add = [this] { BtAddClick(); },
                            .edit = [this] { BtEditClick(); },
                            .remove = [this] { BtDeleteClick(); },
                            .expandAll = [this] { BtExpandAllClick(); },
                            .collapseAll = [this] { BtCollapseAllClick(); }});
    connect(BtHistory, &QToolButton::clicked, this, [this] { BtHistoryClick(); });
    connect(BtForecast, &QToolButton::clicked, this, [this] { BtForecastClick(); });
    // The signal comes from dragging the handle, not from setSizes, so this runs for the user's
    // own choice only. The drag ends the default share. Setting the wanted height to 0 makes
    // KeepTreeRoom judge the pane as dragged instead of pulling it back to the earlier height, and
    // what is left after that limit becomes the new wanted height.
    connect(TopSplitter, &QSplitter::splitterMoved, this, [this] {
        defaultBottomPending_ = false;
        wantedBottomHeight_ = 0;
        KeepTreeRoom();
        wantedBottomHeight_ = TopSplitter->sizes().value(1);
    });

    TVirtualDrawTree& tree = *BudgetTree;
    // The first section row is 30 high and later ones 50, which sets the sections apart. Group
    // rows take 29 and budget rows 27.
    tree.OnMeasureItem = [](const TVTNode& node) {
        if (node.Row.Kind == kRowSection) return node.Index() == 0 ? 30 : 50;
        if (node.Row.Kind == kRowGroup) return 29;
        return 27;
    };
    tree.OnHeaderCaption = [](int tag) { return GetColumnCaption(tag); };
    // The hooks reach the settings only through LayoutSection, which is replaced by an empty name
    // until the page is attached. The sort uses the same comparison as Refresh, so a click on a
    // header and the next rebuild give the same order. In the reload the columns come first,
    // because Refresh sorts by the column and direction that LoadColumns puts into the nodes.
    InstallListTreeHooks(tree,
                         {.layoutSection = [this] { return attached_ ? LayoutSection() : std::string(); },
                          .customizeColumns = [this] { CustomizeColumns(); },
                          .sort =
                              [](TVTNodeTree& nodes, int column) {
                                  const bool ascending = nodes.SortAscending();
                                  nodes.Sort(
                                      [ascending](const TVTNode& l, const TVTNode& r, int sortColumn) {
                                          return CompareRows(&l.Row, &r.Row, sortColumn, ascending, false);
                                      },
                                      column, ascending);
                              },
                          .reload =
                              [this] {
                                  LoadColumns();
                                  Refresh(false);
                              },
                          .rowMenu = BudgetMenu,
                          .open = [this] { BtEditClick(); }});
    tree.OnFocusChanged = [this](TVTNode*) {
        UpdateButtons();
        ScheduleDetails();
    };
    tree.OnSelectionChanged = [this] {
        UpdateButtons();
        ScheduleDetails();
    };
    // Last, because it sets texts on the buttons, the placeholder, the filter bar and the tree
    // header made above.
    Localize();
}

TFrameBudgetView::~TFrameBudgetView() {
    // The child frames are detached here while they still exist; Qt deletes them later, in the
    // base class destructor.
    DetachChildren();
}

// ---- The main window's calls ----

void TFrameBudgetView::Attached() {
    const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
    // Both values must be in place before the Refresh below: loading the columns measures sample
    // periods with these month names, and each rebuild hands the names and the fallback to the
    // rows through RowOptions.
    monthNames_ = formats.LongMonthNames;
    ownerFallback_ = Translate(26, u"Administrator");
    // The actions panel and the filter bar take their captions only once attached: the call in
    // the constructor came before.
    Localize();
    Refresh(false);
}

void TFrameBudgetView::AttachChildren() {
    // The layout is the data base's: the next rebuild loads it.
    layoutLoaded_ = false;
    FrameBudgetFilters1->Attach(Handle(), section_ + "_Settings");
    AttachCategoryListSides(Handle(), section_, static_cast<std::uint64_t>(tavix::kRootBudgets),
                            *FrameFilters1, *FrameActions1);
    MakeChart();
}

void TFrameBudgetView::DetachChildren() {
    FrameBudgetFilters1->Detach();
    FrameFilters1->Detach();
    FrameActions1->Detach();
}

void TFrameBudgetView::MakeChart() {
    // A chart made for the data base before goes with its widget, which the pane owns.
    if (chart_) {
        // The widget is asked for while the chart still exists, and the chart is destroyed before
        // its widget, so it is never left holding a deleted one.
        QWidget* old = chart_->Widget();
        chart_.reset();
        delete old;
    }
    // With no factory, or with one that returns no chart, the pane shows the placeholder text and
    // chart_ stays empty, so code using chart_ must allow for null.
    if (!chartFactory_) {
        ChartPlaceholder->show();
        return;
    }
    chart_ = chartFactory_(ChartHost, db_);
    if (!chart_) {
        ChartPlaceholder->show();
        return;
    }
    ChartPlaceholder->hide();
    ChartHost->layout()->addWidget(chart_->Widget());
}

void TFrameBudgetView::Activate() {
    if (!BindToOpenDataBase()) return;
    ShowButtonsPanel(FrameBudgetFilters1->BtActions->isChecked());
    Refresh(false);
    BudgetTree->setFocus();
    // Enter and Delete act at once: with no row picked yet they act on the first budget.
    PickFirstEntryRowIfNone(*BudgetTree);
}

void TFrameBudgetView::Localize() {
    buttons_.Localize({.add = {1050, u"Add"},
                       .edit = {1052, u"Edit"},
                       .remove = {1053, u"Delete"},
                       .expandAll = {1066, u"Expand all"},
                       .collapseAll = {1067, u"Collapse all"}});
    BtHistory->setText(Text(26502, u"History"));
    BtForecast->setText(Text(26503, u"Forecast"));
    BtTransactions->setText(Text(1070, u"Transactions"));
    ChartPlaceholder->setText(Text(26515, u"No chart"));
    // The rows take these captions only when they are built, through RowOptions. A change of
    // language therefore reaches the interval texts at the next Refresh, while the column headings
    // follow at once through ApplyHeader below.
    for (std::size_t code = 0; code < intervalCaptions_.size(); ++code)
        intervalCaptions_[code] = Translate(kIntervalCaptions[code].textId, kIntervalCaptions[code].text);
    FrameBudgetFilters1->Localize();
    LocalizeCategoryListSides(*FrameFilters1, *FrameActions1, *ButtonsPanel);
    BudgetTree->ApplyHeader();
}

void TFrameBudgetView::SavingState() {
    // LoadColumns reads this value back: a height above 0 replaces the default share as the wanted
    // height.
    GetSettings()->WriteInteger(LayoutSection(), "BottomPanelHeight", BottomPanel->height());
}

void TFrameBudgetView::ExecuteCommand(int code) {
    // The list's own commands are tried first; what they don't take goes to the filter bar, which
    // knows the period steps and the quick-filter toggle and ignores other codes.
    if (!buttons_.Run(code)) FrameBudgetFilters1->ExecuteCommand(code);
}

bool TFrameBudgetView::CommandAvailable(int code) const {
    // Add, Edit and Delete as the list's buttons allow them; budgets are not copied.
    switch (static_cast<PanelCommand>(code)) {
    case PanelCommand::Add:
    case PanelCommand::Edit:
    case PanelCommand::Delete:
        return buttons_.Available(code);
    default:
        // Codes other than the three above don't depend on the selection: they are reported as
        // available, Copy excepted.
        return code != static_cast<int>(PanelCommand::Copy);
    }
}

void TFrameBudgetView::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    VTUtils::PrintTree(page, BudgetTree->Nodes(), unit, y,
                       [](int tag) { return GetColumnCaption(tag).toStdU16String(); });
}

std::int64_t TFrameBudgetView::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    switch (message) {
    case FrameMessage::CustomizeColumns:
        CustomizeColumns();
        break;
    // Moving the period changes only which period the rows are built for, so the figures already
    // calculated are used again. The other messages that lead to a Refresh calculate anew.
    case FrameMessage::BudgetPeriodMoved:
        Refresh(true);
        break;
    case FrameMessage::Rebuild:
        Refresh(false);
        break;
    case FrameMessage::Action:
        ApplyAction(static_cast<int>(lParam));
        break;
    case FrameMessage::QuickFilterShown:
        ShowFilterPanel(lParam == 1);
        break;
    case FrameMessage::ButtonsPanelShown:
        ShowButtonsPanel(lParam == 1);
        break;
    default:
        break;
    }
    return 0;
}

// ---- The page ----

BudgetRowOptions TFrameBudgetView::RowOptions() const {
    // Most of these values are members that Refresh has just set, so this is meant to be called
    // after them. The budgets or savings choice and Show all are read from the bar directly.
    BudgetRowOptions options;
    options.db = db_;
    options.periodOffset = periodOffset_;
    options.groupByCategory = groupByCategory_;
    options.groupByFamily = groupByFamily_;
    options.groupByPayee = groupByPayee_;
    options.groupByProject = groupByProject_;
    options.expenseView = FrameBudgetFilters1->BudgetsWanted();
    options.showAll = FrameBudgetFilters1->ShowAll();
    options.searchText = searchText_;
    options.viewCurrency = viewCurrency_;
    options.categoryIcons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    options.budgetIcons = budgetIcons_.get();
    options.monthNames = monthNames_;
    options.ownerFallback = ownerFallback_;
    options.intervalCaptions = intervalCaptions_;
    return options;
}

// With keep set, the rows are rebuilt from the figures in calculated_; without it the budgets are
// calculated again first. Pass true only when nothing that goes into the calculation has changed,
// such as the data, the status filter or the quick filters.
void TFrameBudgetView::Refresh(bool keep) {
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return;
    viewCurrency_ = db_->defaultCurrency;
    TFrameBudgetFilters& bar = *FrameBudgetFilters1;
    tavix::TBudgetQuery query;
    query.statusFilterOn = bar.IsStatusFilterOn();
    query.completedWanted = bar.IsCompletedFilter();
    query.shownRemainder = BudgetRemainderAsShown(*db_);
    query.rowAsShown = AmountsAsShown(*db_);
    periodOffset_ = bar.PeriodOffset();
    searchText_.clear();
    // A widget on a hidden page doesn't count as visible in Qt, so the bar's own toggle is asked
    // too. Without it, a rebuild before the page is on screen would leave the quick filters out.
    // When neither holds, the search text stays empty and the filters don't narrow the list.
    if (FilterPanel->isVisible() || bar.FiltersShown()) {
        // A save that took in the other copy may have closed a chosen category to the user.
        FrameFilters1->Refresh();
        searchText_ = NarrowByQuickFilters(*FrameFilters1, query);
    }
    WaitCursor wait;
    // The layout is loaded once for each data base and again when the id differs. It has to happen
    // before the sort below, which takes its column and direction from what LoadColumns stored in
    // the nodes.
    if (!layoutLoaded_ || db_->dataBaseHeader.dataBaseId != layoutBaseId_) {
        layoutBaseId_ = db_->dataBaseHeader.dataBaseId;
        layoutLoaded_ = true;
        LoadColumns();
    }
    groupByCategory_ = bar.BtCategories->isChecked();
    groupByFamily_ = bar.BtFamily->isChecked();
    groupByPayee_ = bar.BtPayee->isChecked();
    groupByProject_ = bar.BtProjects->isChecked();

    TVTNodeTree& nodes = BudgetTree->Nodes();
    nodes.BeginUpdate();
    if (!keep) {
        members_.clear();
        calculated_.clear();
        // The rest of the query is filled in only for a calculation. When the figures are kept,
        // the filters gathered above go unused, apart from the search text, which reaches the rows
        // through RowOptions.
        query.dataBase = db_;
        query.result = &calculated_;
        query.kindFilterOn = true;
        query.budgetsWanted = bar.BudgetsWanted();
        // The rows and the chart need the sums only; a drill-down fetches its period's list.
        query.withTransactions = false;
        db_->CalculateBudgets(query);
        ++calculations_;
    }
    BuildBudgetRows(nodes, RowOptions(), calculated_, members_);
    const int sortColumn = nodes.SortColumn();
    const bool ascending = nodes.SortAscending();
    nodes.Sort([ascending](const TVTNode& l, const TVTNode& r,
                           int column) { return CompareRows(&l.Row, &r.Row, column, ascending, false); },
               sortColumn, ascending);
    // The top rows are opened at every rebuild, even if the user had closed them. Only the groups
    // below keep the user's choice, through knownGroups_.
    for (const auto& child : nodes.Root()->Children)
        nodes.SetExpanded(child.get(), true);
    // The groups of this rebuild become the known ones: a group that went with its last budget
    // and comes back (an Undo, an edit back into its interval) is new again.
    std::set<std::pair<std::uint64_t, std::uint64_t>> present;
    ExpandNewGroups(nodes.Root(), present);
    knownGroups_ = std::move(present);
    SetStripeFlags(nodes, nodes.Root(), true);
    nodes.EndUpdate();
    BudgetTree->ApplyExpansion();
    // As in the other lists, the budgets an Undo or Redo put back or changed take the keys; a
    // redisplay of the same figures leaves that to the next calculation.
    if (!keep) SelectRows(*BudgetTree, EntryRowsOf(nodes, revertWatch_.TouchedSinceLastLook(*db_)));
    ShowBudgetDetails();
    UpdateButtons();
}

// Walks the tree below node, opens the groups that knownGroups_ lacks and collects those it finds
// in present. The caller replaces knownGroups_ only after the walk, since the walk still compares
// with the previous rebuild.
void TFrameBudgetView::ExpandNewGroups(TVTNode* node,
                                       std::set<std::pair<std::uint64_t, std::uint64_t>>& present) {
    // A group row shows its budgets when it appears; while it stays, the user's choice stays.
    for (const auto& child : node->Children) {
        // Budget rows end the walk. Sections are not recorded, but the walk goes on through them
        // to reach their groups, and through groups to any groups nested in them.
        if (child->Row.Kind == kRowEntry) continue;
        if (child->Row.Kind == kRowGroup) {
            // The parent's key is part of the pair, so groups with the same key under two
            // different parents are remembered separately and each keeps its own open or closed
            // state.
            const std::pair<std::uint64_t, std::uint64_t> key{node->Row.Key, child->Row.Key};
            if (!knownGroups_.contains(key)) BudgetTree->Nodes().SetExpanded(child.get(), true);
            present.insert(key);
        }
        ExpandNewGroups(child.get(), present);
    }
}

void TFrameBudgetView::LoadColumns() {
    const std::string section = LayoutSection();
    Settings::CSettingsStorage* settings = GetSettings();
    std::vector<Settings::TColumn> columns;
    settings->LoadColumns(section, columns, kBudgetColumnCount);
    for (Settings::TColumn& column : columns)
        column.RightAligned =
            column.Tag == kColTarget || column.Tag == kColActual || column.Tag == kColRemainder;
    // A width the user set is kept; the default one takes a whole period's range.
    if (settings->ReadInteger(section, "ColumnWidth_" + std::to_string(kColInterval), -1) == -1)
        for (Settings::TColumn& column : columns)
            if (column.Tag == kColInterval) column.Width = std::max(column.Width, IntervalFitWidth());
    TVTNodeTree& nodes = BudgetTree->Nodes();
    SetupHeaderColumns(nodes, columns, settings->ReadInteger(section, "SortIndex", 0));
    // Only a stored 1 sorts ascending; a missing value reads as 0 and gives the other direction.
    nodes.SetSortAscending(settings->ReadInteger(section, "SortOrder", 0) == 1);
    BudgetTree->ApplyHeader();
    // The depths are kept per data base, beside the layout; the menus start on 7.
    const auto depth = [&](const char* key) {
        // A stored 12 is kept, while a stored 6 is not in kDepths and becomes 7, so the menu
        // always has an item to check.
        const int stored = settings->ReadInteger(section, key, 7);
        return std::find(std::begin(kDepths), std::end(kDepths), stored) != std::end(kDepths) ? stored : 7;
    };
    historyDepth_ = depth("HistoryDepth");
    forecastDepth_ = depth("ForecastDepth");
    CheckDepthItem(*HistoryMenu, historyDepth_);
    CheckDepthItem(*ForecastMenu, forecastDepth_);
    const int bottomHeight = settings->ReadInteger(section, "BottomPanelHeight", 0);
    if (bottomHeight > 0) {
        // With 700 to share and 250 stored, the tree gets 450 and the pane 250. The splitter may
        // still be lower than the stored height before its first layout, so the tree's part is
        // held at 0 or more. The stored height is remembered as the wanted one, and later resizes
        // can still reach it.
        const int total = TopSplitter->height();
        TopSplitter->setSizes({std::max(0, total - bottomHeight), bottomHeight});
        defaultBottomPending_ = false;
        wantedBottomHeight_ = bottomHeight;
        KeepTreeRoom();
    } else {
        // The pane's minimum leaves the chart too low to read; a first layout gives it a share.
        defaultBottomPending_ = true;
        ShareOutDefaultHeight();
    }
}

// Measures three sample periods in the tree's font and returns the widest plus the cell padding.
// It needs monthNames_, which Attached sets before the first Refresh.
int TFrameBudgetView::IntervalFitWidth() const {
    const std::int16_t year = tavix::ADate::Today().Year();
    // Months count from 0.
    const auto day = [](int y, int month, int dayOfMonth) {
        return tavix::ADate::FromYmd(static_cast<std::int16_t>(y), static_cast<std::int16_t>(month),
                                     static_cast<std::int16_t>(dayOfMonth));
    };
    // A week across the new year, the month with the longest name, a whole year.
    const std::pair<tavix::ADate, tavix::ADate> samples[] = {
        {day(year, 11, 28), day(year + 1, 0, 3)},
        {day(year, 8, 1), day(year, 8, 30)},
        {day(year, 0, 1), day(year, 11, 31)},
    };
    const QFontMetrics metrics(BudgetTree->font());
    int widest = 0;
    for (const auto& [from, to] : samples)
        widest = std::max(
            widest, metrics.horizontalAdvance(ToQString(FormatDateRange(from.count, to.count, monthNames_))));
    return widest + kIntervalCellPadding;
}

QString TFrameBudgetView::GetColumnCaption(int tag) {
    // Both tables are indexed by column tag, so a new column needs an entry at the same place in
    // each. A table left too short still compiles, with 0 or an empty text in the last places. A
    // tag outside the range, such as -1, gives "Column #-1".
    static constexpr std::uint32_t kIds[kBudgetColumnCount] = {401, 405, 26001, 26509, 26510, 2056, 420,
                                                               406, 407, 33107, 427,   408,   25,   33};
    static constexpr const char16_t* kTexts[kBudgetColumnCount] = {
        u"Name",     u"Comment",       u"Interval", u"Target",  u"Actual", u"Remainder",     u"Progress",
        u"Category", u"Family member", u"Payee",    u"Project", u"Tags",   u"Access rights", u"Owner"};
    if (tag < 0 || tag >= kBudgetColumnCount) return QStringLiteral("Column #%1").arg(tag);
    return Text(kIds[tag], kTexts[tag]);
}

void TFrameBudgetView::CustomizeColumns() {
    // Does nothing until a column chooser has been registered. If the chooser reports no change,
    // the layout and the rows stay as they are; otherwise the columns are read back from the same
    // settings section before the rebuild.
    if (!attached_ || !registerServices_.columnChooser) return;
    if (!ChooseColumns(this, registerServices_.columnChooser, LayoutSection(), kBudgetColumnCount,
                       [](int tag) { return ToU16(GetColumnCaption(tag)); }))
        return;
    LoadColumns();
    Refresh(false);
}

std::vector<TVTNode*> TFrameBudgetView::SelectedNodes() const {
    // The nodes belong to the tree and Refresh rebuilds its rows, so callers should take the keys
    // they need before refreshing.
    std::vector<TVTNode*> nodes;
    CollectSelectedNodes(const_cast<TVirtualDrawTree*>(BudgetTree)->Nodes().Root(), nodes);
    return nodes;
}

TVTNode* TFrameBudgetView::FocusedBudgetNode() const {
    TVTNode* focused = BudgetTree->Nodes().Focused();
    // A focused section or group row counts as no budget, so callers must allow for null.
    return focused != nullptr && focused->Row.Kind == kRowEntry ? focused : nullptr;
}

void TFrameBudgetView::UpdateButtons() {
    TListCommandState state = ListCommandState(BudgetTree->Nodes());
    // Delete says nothing about the budgets it leaves: it is on only while it has one to take.
    const bool changeable = BudgetTree->Nodes().SelectedCount() != 0 && AnySelectedBudgetDeletable();
    if (state.remove) state.remove = changeable;
    buttons_.Enable(state);
    // The actions panel changes the picked budgets the user may change, as Delete takes them:
    // without one its commands would ask for a value and then do nothing.
    FrameActions1->setEnabled(changeable);
    CommandsChanged();
}

void TFrameBudgetView::FocusBudgetRow(std::uint64_t id) {
    SelectRows(*BudgetTree, EntryRowsOf(BudgetTree->Nodes(), {id}));
}

void TFrameBudgetView::BtAddClick() {
    if (!attached_) return;
    std::uint64_t stored = 0;
    {
        // The inner block destroys the dialog before the list is rebuilt, and only the new
        // budget's id leaves it. An id of 0 means that nothing was stored, and then the list is
        // left alone.
        TFormEditBudget editor(this);
        if (editor.Execute(0)) stored = editor.StoredBudgetId();
    }
    if (stored == 0) return;
    Refresh(false);
    FocusBudgetRow(stored);
}

void TFrameBudgetView::BtEditClick() {
    // Editing needs exactly one selected row and a budget in focus; a double click or Enter on a
    // group row therefore opens nothing.
    if (!attached_ || BudgetTree->Nodes().SelectedCount() != 1) return;
    TVTNode* focused = FocusedBudgetNode();
    if (focused == nullptr) return;
    // The key is copied now, because the node may be gone after the Refresh below, while the key
    // still finds the budget in its new place.
    const std::uint64_t id = focused->Row.Key;
    bool stored = false;
    {
        TFormEditBudget editor(this);
        stored = editor.Execute(id);
    }
    if (!stored) return;
    Refresh(false);
    // A changed interval or category moves the row into another group.
    FocusBudgetRow(id);
}

void TFrameBudgetView::BtDeleteClick() {
    if (!attached_ || BudgetTree->Nodes().SelectedCount() == 0) return;
    // A budget the user may not change stays, and the refresh shows it again.
    const TVTNode* next = EntryRowAfterSelection(BudgetTree->Nodes());
    // The row to go on from was found before this call, while the selection was intact, and its
    // key is read before the rebuild replaces the nodes. The count tells KeyAfterDelete whether
    // anything really went.
    const int deleted =
        listrules::DeleteEntries<tavix::TBudget>(*db_, SelectedBudgets(), listrules::kNoOwnLock);
    // The keys go on from the row after the deleted budgets, or stay where they were.
    const std::uint64_t nextId = KeyAfterDelete(BudgetTree->Nodes(), next, deleted != 0);
    Refresh(false);
    FocusBudgetRow(nextId);
}

void TFrameBudgetView::BtExpandAllClick() {
    // The focused row and the rows below it, a budget row too; every row with none focused.
    TVTNodeTree& nodes = BudgetTree->Nodes();
    nodes.FullExpand(nodes.Focused());
    // FullExpand changes the nodes only; this carries their state over to the tree on screen, as
    // Refresh does at its end.
    BudgetTree->ApplyExpansion();
}

void TFrameBudgetView::BtCollapseAllClick() {
    CollapseAroundFocus(*BudgetTree);
}

void TFrameBudgetView::ShowFilterPanel(bool shown) {
    // The visibility has to change before the Refresh, which looks at it to decide whether the
    // quick filters apply. Hiding the panel thus brings back the budgets it had filtered out.
    FilterPanel->setVisible(shown);
    if (shown) FrameFilters1->EdSearch->setFocus(Qt::ShortcutFocusReason);
    Refresh(false);
}

void TFrameBudgetView::ShowButtonsPanel(bool shown) {
    ButtonsPanel->setVisible(shown);
}

void TFrameBudgetView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShareOutDefaultHeight();
    KeepTreeRoom();
}

void TFrameBudgetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Resizes that came while the page was hidden were skipped by ShareOutDefaultHeight, so the
    // share is worked out here once the page is visible.
    ShareOutDefaultHeight();
    KeepTreeRoom();
}

// Gives the lower pane two fifths of the height while no height has been stored or dragged. Of 700
// it gets 280 and the tree 420; of 300 it would get 120, so the minimum of 150 applies.
// KeepTreeRoom may then lower it further.
void TFrameBudgetView::ShareOutDefaultHeight() {
    const QList<int> sizes = TopSplitter->sizes();
    if (!defaultBottomPending_ || !isVisible() || sizes.size() != 2) return;
    const int total = sizes[0] + sizes[1];
    if (total <= 0) return;
    // A share, not a height: the first layouts may still be squeezed, so it follows the page until
    // the user drags the splitter or a height is stored.
    wantedBottomHeight_ = std::max(BottomPanel->minimumHeight(), total * 2 / 5);
    TopSplitter->setSizes({total - wantedBottomHeight_, wantedBottomHeight_});
    KeepTreeRoom();
}

// The pane gives way while the page is low and takes its wanted height back when there is room
// again: switching panels squeezes the page for a moment.
void TFrameBudgetView::KeepTreeRoom() {
    const QList<int> sizes = TopSplitter->sizes();
    if (sizes.size() != 2) return;
    const int total = sizes[0] + sizes[1];
    // The room is counted off the whole page, filter bar included. With 280 wanted, a page 500
    // high allows 200 and the pane shrinks to that; at 800 it allows 500 and the pane returns to
    // 280. The wanted height itself is not changed here, which is what makes the return possible.
    const int most = std::max(BottomPanel->minimumHeight(), height() - kTreeRoom);
    // A wanted height of 0, as during a drag, means that the pane's present size is taken and only
    // held to the limit.
    const int wanted =
        wantedBottomHeight_ > 0 ? std::min(wantedBottomHeight_, most) : std::min(sizes[1], most);
    // Nothing is set when the size is already right, or when the splitter has no more than the
    // pane's height to give, as before its first layout; the tree is never given a zero or
    // negative size.
    if (wanted != sizes[1] && total > wanted) TopSplitter->setSizes({total - wanted, wanted});
}
