/*
 * Runs the reports page: a tool bar above a filter bar, a chart and a legend with check boxes. A
 * full rebuild reads the choices from the two bars, collects matching rows from the data base,
 * turns them into series in report_, then fills the legend and draws the chart; a redraw starts
 * from the report_ already built. Legend rows and report_ series share one order, and collected_
 * and figures_ are paired by index, so handlers go from a click to a series and on to its
 * transactions by position. The drill level and legendState_ outlive a rebuild and shape the next
 * one. Nothing is collected until a data base is attached.
 */
#include "UnitReportsView.h"

#include "ChartView.h"
#include "DataBase.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "UnitChartFrame.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"
#include "UnitReportFilters.h"
#include "UnitTransactionsForm.h"
#include "WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using tavix::ADate;

namespace {

constexpr std::uint64_t kTransactionCategories = 4;

// Id 0 stands for no entry and is turned away before the lookup. LevelUp relies on the type check
// here to cast the found entry to TCategory.
bool IsCategoryEntry(const TDataBase& db, std::uint64_t id) {
    const tavix::TBaseEntry* entry = id == 0 ? nullptr : db.FindEntry(id, tavix::kTableGeneral);
    return entry != nullptr && entry->header.typeCode == tavix::kTypeCategory;
}

} // namespace

TFrameReportsView::TFrameReportsView(QWidget* parent)
    : TPanelBase(parent, "FrameReportsView1", "ReportSettings") {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ReportFiltersFrame1 = new TReportFiltersFrame(this);
    layout->addWidget(ReportFiltersFrame1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(8, 0, 8, 8);
    RightSplitter = new QSplitter(Qt::Horizontal, Panel1);
    RightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    RightSplitter->setHandleWidth(8);
    RightSplitter->setChildrenCollapsible(false);
    panel->addWidget(RightSplitter);

    ChartPanel = new QWidget(RightSplitter);
    ChartPanel->setObjectName(QStringLiteral("ChartPanel"));
    auto* chartLayout = new QVBoxLayout(ChartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(6);
    FilterPanel = new QWidget(ChartPanel);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    auto* filterLayout = new QVBoxLayout(FilterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    FrameFilters1 = new TFrameFilters(FilterPanel);
    filterLayout->addWidget(FrameFilters1);
    // The tool bar starts with its Filters toggle off; the bar follows it.
    FilterPanel->hide();
    chartLayout->addWidget(FilterPanel);
    ChartFrame1 = new TChartFrame(ChartPanel);
    chartLayout->addWidget(ChartFrame1, 1);

    CBLegend = new QListWidget(RightSplitter);
    CBLegend->setObjectName(QStringLiteral("CBLegend"));
    CBLegend->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CBLegend->setMinimumWidth(kMinLegendWidth);
    CBLegend->setMaximumWidth(kMaxLegendWidth);
    CBLegend->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both widgets are already children of the splitter; adding them again here fixes their order.
    // The stretch factors and sizes below go by index, so the chart must be 0 and the legend 1.
    RightSplitter->addWidget(ChartPanel);
    RightSplitter->addWidget(CBLegend);
    // Extra width goes to the chart when the window grows, while the legend stays within its
    // minimum and maximum.
    RightSplitter->setStretchFactor(0, 1);
    RightSplitter->setStretchFactor(1, 0);
    RightSplitter->setSizes({800, 175});
    layout->addWidget(Panel1, 1);

    LegendMenu = new QMenu(this);
    LegendMenu->setObjectName(QStringLiteral("LegendMenu"));
    BtLevelUp = LegendMenu->addAction(QStringLiteral("Level up"));
    BtLevelUp->setObjectName(QStringLiteral("BtLevelUp"));
    BtSelectAll = LegendMenu->addAction(QStringLiteral("Select all"));
    BtSelectAll->setObjectName(QStringLiteral("BtSelectAll"));
    BtClearAll = LegendMenu->addAction(QStringLiteral("Clear all"));
    BtClearAll->setObjectName(QStringLiteral("BtClearAll"));
    connect(BtLevelUp, &QAction::triggered, this, [this] { LevelUp(); });
    connect(BtSelectAll, &QAction::triggered, this, [this] { CheckLegendItems(true); });
    connect(BtClearAll, &QAction::triggered, this, [this] { CheckLegendItems(false); });
    connect(CBLegend, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { LegendMenu->popup(CBLegend->viewport()->mapToGlobal(at)); });
    // Qt emits itemChanged for changes made by code as well as by the user. The fillingLegend_
    // flag lets only the user's clicks through, otherwise filling the list would redraw the chart
    // for each row.
    connect(CBLegend, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!fillingLegend_) CBLegendClickCheck(CBLegend->row(item));
    });
    connect(CBLegend, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { CBLegendDblClick(CBLegend->row(item)); });
    // The page watches the list's key presses so that Enter acts like a double click; see
    // eventFilter.
    CBLegend->installEventFilter(this);
    connect(ChartFrame1->View(), &TChartView::PointClicked, this,
            [this](int pane, int series, int point) { ChartPointClick(pane, series, point); });
}

// The call has to be made here: once the base destructor runs, this class's override can no longer
// be reached.
TFrameReportsView::~TFrameReportsView() {
    DetachChildren();
}

// Does nothing when a data base is already attached. The texts and textsGiven_ are set before
// AttachTo because Attached reads the flag to decide whether to replace them with translated ones.
void TFrameReportsView::Initialize(TDataBase* dataBase, int firstDayOfWeek, const TSeriesLabels& labels,
                                   const std::array<std::u16string, 12>& monthNames) {
    if (attached_) return;
    firstDayOfWeek_ = firstDayOfWeek;
    labels_ = labels;
    monthNames_ = monthNames;
    textsGiven_ = true;
    AttachTo(dataBase);
}

void TFrameReportsView::Attached() {
    // The tool bar and the filter bar take their captions only once attached.
    Localize();
    // Texts handed to Initialize stay; otherwise they come in the program's language.
    if (textsGiven_) return;
    firstDayOfWeek_ = db_->dataBaseHeader.firstDayOfWeek;
    labels_.none = Translate(2030, u"<none>");
    labels_.income = Translate(14030, u"Income");
    labels_.expenses = Translate(14031, u"Expenses");
    labels_.balance = Translate(14032, u"Balance");
    labels_.cashFlow = Translate(14033, u"Cash flow");
    const QLocale locale = QLocale::system();
    // The text numbers count from 100 and Qt's months from 1, so i = 0 asks for text 100 with the
    // locale's name of month 1, and i = 11 for text 111 with that of month 12.
    for (int i = 0; i < 12; ++i)
        monthNames_[static_cast<std::size_t>(i)] =
            Translate(static_cast<std::uint32_t>(100 + i),
                      ToU16(locale.standaloneMonthName(i + 1, QLocale::LongFormat)));
}

void TFrameReportsView::AttachChildren() {
    ReportFiltersFrame1->Attach(Handle(), db_);
    FrameFilters1->Attach(
        Handle(), section_, kTransactionCategories,
        {.account = true, .favorites = true, .transactionStatus = true, .dictionaries = true});
    ChartFrame1->Attach(db_);
    // Another data base: the report is built anew from its top level when next shown.
    collectedOnce_ = false;
    // The drill level and the keys of legendState_ are ids from the previous data base, where they
    // could name something else or nothing in the new one.
    drillLevel_ = 0;
    legendState_.clear();
}

void TFrameReportsView::DetachChildren() {
    ReportFiltersFrame1->Detach();
    FrameFilters1->Detach();
}

// Gives up when no open data base can be bound. Otherwise it brings the period up to date,
// collects if needed and places the keyboard focus.
void TFrameReportsView::Activate() {
    if (!BindToOpenDataBase()) return;
    // The selector's range must be read before the tool bar's Activate, which replaces it with the
    // shared period. Read afterwards, the two would agree and a period moved by another panel
    // would go unnoticed.
    const ADate first = ADate::FromDateTime(ReportFiltersFrame1->DateFrame1->RangeStart());
    const ADate last = ADate::FromDateTime(ReportFiltersFrame1->DateFrame1->RangeEnd());
    ReportFiltersFrame1->Activate();
    // The report is built when first shown, and again when another panel moved the shared period.
    if (!collectedOnce_ || first != db_->periodStart || last != db_->periodEnd) CollectTransactions(0);
    // The legend is the page's list: the arrows walk its series, Space shows or hides one.
    if (CBLegend->isVisibleTo(this))
        CBLegend->setFocus();
    else
        ChartFrame1->setFocus();
}

void TFrameReportsView::Localize() {
    ReportFiltersFrame1->Localize();
    FrameFilters1->Localize();
}

void TFrameReportsView::ExecuteCommand(int code) {
    if (attached_) ReportFiltersFrame1->ExecuteCommand(code);
}

// Goes by order alone: PreviousInterval and each code above it count as available, whether or not
// a data base is attached.
bool TFrameReportsView::CommandAvailable(int code) const {
    return code >= static_cast<int>(PanelCommand::PreviousInterval);
}

// For Rebuild, lParam is handed on unchanged and 1 means redraw only. For the messages that show a
// bar or check the legend, 1 means on and any other value off.
std::int64_t TFrameReportsView::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    switch (message) {
    case FrameMessage::Rebuild:
        CollectTransactions(lParam);
        break;
    case FrameMessage::QuickFilterShown:
        ShowFilterBar(lParam == 1);
        break;
    case FrameMessage::ButtonsPanelShown:
        ShowLegend(lParam == 1);
        break;
    case FrameMessage::LevelUp:
        LevelUp();
        break;
    case FrameMessage::SelectAll:
        CheckLegendItems(lParam == 1);
        break;
    case FrameMessage::ReportTransactions:
        ShowReportTransactions();
        break;
    default:
        break;
    }
    return 0;
}

// Merges requests: however many arrive before the event loop runs again, one collection follows.
// The delay also lets a list or chart signal finish before its handler's data is replaced. The
// flag is cleared before collecting, so a request made during the collection queues another. With
// this page as the timer's context, Qt drops the call if the page is destroyed first.
void TFrameReportsView::CollectSoon() {
    if (collectPending_) return;
    collectPending_ = true;
    QTimer::singleShot(0, this, [this] {
        collectPending_ = false;
        CollectTransactions(0);
    });
}

// Takes a snapshot of the choices, so that one collection works from one consistent set. FreshRows
// uses it too, and so sees the same filters as the page.
TCollectRequest TFrameReportsView::ReadChoices() const {
    const TReportFiltersFrame& bar = *ReportFiltersFrame1;
    TCollectRequest request;
    request.grouping = bar.GetGroupBy();
    request.reportType = bar.GetReportType();
    request.transfers = bar.BtTransfers->isChecked();
    request.loans = bar.BtLoans->isChecked();
    request.hiddenAccounts = bar.BtHiddenAccounts->isChecked();
    request.periodFirst = bar.DateFrame1->FirstDay();
    request.periodLast = bar.DateFrame1->LastDay();
    request.drillLevel = drillLevel_;
    // isHidden tells whether the bar itself was hidden, not whether it is on screen now, so its
    // filters still count while the whole page is out of view. When it is hidden, the filter
    // fields keep the request's defaults.
    request.filterBarShown = !FilterPanel->isHidden();
    if (request.filterBarShown) {
        const TFrameFilters& filters = *FrameFilters1;
        filters.GetAccounts(request.accounts);
        filters.GetReferences(request);
        request.favouritesFilterOn = filters.IsFilterOn(TFrameFilters::kFavorites);
        request.favouritesWanted = filters.IsFavoriteChecked();
        request.statusFilterOn = filters.IsFilterOn(TFrameFilters::kTransactionStatus);
        request.status = static_cast<std::uint8_t>(filters.GetTransactionStatus());
    }
    return request;
}

// Without a data base the call is ignored. A redraw (1) skips collecting and building; any other
// value does the full rebuild.
void TFrameReportsView::CollectTransactions(std::int64_t lParam) {
    if (!attached_ || db_ == nullptr) return;
    if (lParam == 1) {
        UpdateChart();
        return;
    }
    const WaitCursor wait;
    collectedOnce_ = true;
    const TCollectRequest request = ReadChoices();
    CollectReportRows(*db_, request, collected_);
    viewCurrency_ = collected_.viewCurrency;
    // legendState_ goes in through the request, so series the user has unchecked can stay so
    // across rebuilds. The builder also fills figures_, which later ties each row to the series
    // and period it was counted in.
    BuildReportSeriesOfRows(*db_, collected_, SeriesRequest(request, viewCurrency_, legendState_), report_,
                            &figures_);
    FillLegend();
    UpdateChart();
    // Must come after the series are built, which work from the rows as collected. figures_ is
    // passed along because FigureRows matches row i with figure i.
    KeepPeriodOnly(collected_, request.periodFirst, &figures_);
}

// The request keeps a pointer to legendState, so the map must outlive it. The currency and the map
// are parameters because FreshRows passes its own instead of the page's.
TSeriesRequest TFrameReportsView::SeriesRequest(const TCollectRequest& request, std::uint64_t viewCurrency,
                                                std::map<std::uint64_t, bool>& legendState) const {
    TSeriesRequest series;
    series.grouping = request.grouping;
    series.reportType = request.reportType;
    series.periodGrouping = ReportFiltersFrame1->GetGraphBy();
    series.firstDay = request.periodFirst;
    series.lastDay = request.periodLast;
    // A status filter left on in a hidden bar has no effect.
    series.statusFilterOn = request.filterBarShown && request.statusFilterOn;
    series.today = ADate::Today();
    series.drillLevel = drillLevel_;
    series.viewCurrency = viewCurrency;
    series.firstDayOfWeek = firstDayOfWeek_;
    series.monthNames = monthNames_;
    series.labels = labels_;
    series.legendState = &legendState;
    return series;
}

// Adds one row per series in the order of report_, hidden ones included. The click handlers use
// the row number as the series index, so no series may be skipped or sorted here.
void TFrameReportsView::FillLegend() {
    fillingLegend_ = true;
    // The keyboard stays on the row it was on, so that Enter and the arrows go on from there.
    const int current = CBLegend->currentRow();
    CBLegend->setUpdatesEnabled(false);
    CBLegend->clear();
    for (const TTrendData& series : report_.Series()) {
        auto* item = new QListWidgetItem(ToQString(series.name), CBLegend);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(series.shown ? Qt::Checked : Qt::Unchecked);
    }
    // The old row is cut to the new length: row 7 of a list that now has 5 rows becomes row 4.
    // NoUpdate moves the current row without selecting it, as CheckLegendItems gives the selection
    // a meaning of its own.
    if (current >= 0 && CBLegend->count() > 0)
        CBLegend->setCurrentRow(std::min(current, CBLegend->count() - 1), QItemSelectionModel::NoUpdate);
    CBLegend->setUpdatesEnabled(true);
    fillingLegend_ = false;
}

// Draws from report_ and the tool bar alone, which makes it enough for changes of style or of the
// shown series.
void TFrameReportsView::UpdateChart() {
    const TReportFiltersFrame& bar = *ReportFiltersFrame1;
    const int type = bar.GetReportType();
    const bool zeroBased = type == kTrendIncome || type == kTrendExpense;
    TChartOptions options;
    options.summaryAsBar = bar.IsSummaryBar();
    options.trendStyle = bar.GetTrendStyle();
    options.showLegend = bar.BtShowLegend->isChecked();
    options.showValues = bar.BtShowValues->isChecked();
    // Only the income and expense trends let the user choose panes. The other reports have the
    // amount pane whatever the buttons say, and neither quantity nor price.
    options.amountPane = zeroBased ? bar.BtAmount->isChecked() : true;
    options.quantityPane = zeroBased && bar.BtQuantity->isChecked();
    options.pricePane = zeroBased && bar.BtPrice->isChecked();
    options.stacking = bar.GetStacking();
    options.zeroBased = zeroBased;
    ChartFrame1->Clear();
    ChartFrame1->SetOptions(options);
    if (bar.IsTrend())
        ChartFrame1->DrawTrend(report_, viewCurrency_);
    else
        ChartFrame1->DrawSummary(report_, viewCurrency_);
}

// ReadChoices leaves out the filters of a hidden bar, so showing or hiding it can change which
// rows belong to the report; a redraw would not do.
void TFrameReportsView::ShowFilterBar(bool shown) {
    FilterPanel->setVisible(shown);
    CollectSoon();
}

void TFrameReportsView::ShowLegend(bool shown) {
    CBLegend->setVisible(shown);
}

// Keeps the choice in two places: series.shown for the redraw now, and legendState_ by key for the
// next rebuild, when the series are made anew and may stand in another order.
void TFrameReportsView::CBLegendClickCheck(int item) {
    auto& all = report_.Series();
    if (item < 0 || item >= static_cast<int>(all.size()) || item >= CBLegend->count()) return;
    TTrendData& series = all[static_cast<std::size_t>(item)];
    series.shown = CBLegend->item(item)->checkState() == Qt::Checked;
    legendState_[series.key] = series.shown;
    UpdateChart();
}

// Acts on the selected rows when two or more are selected, otherwise on the whole list. Of six
// rows, a selection of three changes those three, while a selection of one or none changes all
// six.
void TFrameReportsView::CheckLegendItems(bool checked) {
    auto& all = report_.Series();
    const bool every = CBLegend->selectedItems().size() < 2;
    // Holds back itemChanged, so the chart is redrawn once at the end and not for each row. The
    // handler's work on the series and legendState_ is therefore done in the loop.
    fillingLegend_ = true;
    for (int i = 0; i < CBLegend->count() && i < static_cast<int>(all.size()); ++i) {
        QListWidgetItem* item = CBLegend->item(i);
        if (!every && !item->isSelected()) continue;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        TTrendData& series = all[static_cast<std::size_t>(i)];
        series.shown = checked;
        legendState_[series.key] = checked;
    }
    fillingLegend_ = false;
    UpdateChart();
}

// Makes the category the new top of the report and returns true, or returns false with nothing
// changed when it cannot be opened. ChartPointClick uses the false to show transactions instead.
// The range test needs the groupings from kByCategory to kByProject to stay next to each other.
bool TFrameReportsView::DrillInto(std::uint64_t key) {
    // Only the category-like groupings have levels; a key there is a category entry.
    const int grouping = ReportFiltersFrame1->GetGroupBy();
    if (grouping < kByCategory || grouping > kByProject || !IsCategoryEntry(*db_, key)) return false;
    std::vector<tavix::TCategory> children;
    db_->GetChildren(key, children, false);
    // A category without children has no level below it, and opening one would give no further
    // breakdown.
    if (children.empty()) return false;
    drillLevel_ = key;
    CollectSoon();
    return true;
}

// Returning true stops the list from handling Enter itself. With no current row the index is -1,
// which CBLegendDblClick turns away.
bool TFrameReportsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CBLegend && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CBLegendDblClick(CBLegend->currentRow());
            return true;
        }
    }
    return TPanelBase::eventFilter(watched, event);
}

// A series that cannot be opened is left alone here; unlike a click on the chart, this does not
// bring up its transactions.
void TFrameReportsView::CBLegendDblClick(int item) {
    if (!attached_ || item < 0 || item >= static_cast<int>(report_.Series().size())) return;
    DrillInto(report_.Series()[static_cast<std::size_t>(item)].key);
}

// Goes up one level. The parent stays 0, the top level, when the present level is already 0 or is
// no longer a category, or when its parent is not one.
void TFrameReportsView::LevelUp() {
    if (!attached_) return;
    std::uint64_t parent = 0;
    if (IsCategoryEntry(*db_, drillLevel_)) {
        const auto* level =
            static_cast<const tavix::TCategory*>(db_->FindEntry(drillLevel_, tavix::kTableGeneral));
        if (IsCategoryEntry(*db_, level->parentId)) parent = level->parentId;
    }
    drillLevel_ = parent;
    CollectSoon();
}

// In a trend, a click shows the transactions of one series in one period. In a summary, it opens
// the category, or shows the transactions of the whole period if there is no level below.
void TFrameReportsView::ChartPointClick(int pane, int series, int point) {
    if (!attached_) return;
    const auto& all = report_.Series();
    // The model lists the shown series only; its tag is the report series' key.
    const chart::TChartModel& model = ChartFrame1->Model();
    if (pane < 0 || pane >= static_cast<int>(model.panes.size())) return;
    const chart::TPane& shownPane = model.panes[static_cast<std::size_t>(pane)];
    if (series < 0 || series >= static_cast<int>(shownPane.series.size())) return;
    // One past the last series stands for not found, and both branches test for it before using
    // the index.
    std::size_t index = all.size();
    if (ReportFiltersFrame1->IsTrend()) {
        const std::uint64_t key = shownPane.series[static_cast<std::size_t>(series)].tag;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].key == key) index = i;
        if (index < all.size()) ShowFigureTransactions(index, point);
        return;
    }
    // A summary's points are the shown series in order.
    int shown = -1;
    // The count goes up only for shown series. With series shown, hidden, shown and point 1, the
    // first makes the count 0, the second is skipped and the third makes it 1, so index becomes 2.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].shown && ++shown == point) index = i;
    if (index >= all.size()) return;
    // Period -1 means all periods, since a summary's point has none of its own.
    if (!DrillInto(all[index].key)) ShowFigureTransactions(index, -1);
}

// Lists the transactions behind one figure, from the rows of the last collection, so the list
// agrees with the chart that was clicked.
void TFrameReportsView::ShowFigureTransactions(std::size_t seriesIndex, int period) {
    if (!attached_ || seriesIndex >= report_.Series().size()) return;
    const std::uint64_t key = report_.Series()[seriesIndex].key;
    const int grouping = ReportFiltersFrame1->GetGroupBy();
    // Balance and cash flow take in every counted transaction; an account's series every one
    // that touches the account.
    const bool everyCounted =
        grouping == kByIncomeExpense && (key == kSeriesBalance || key == kSeriesCashFlow);
    const TShownFigure shown{key, period, everyCounted};
    const std::vector<std::size_t> matching = FigureRows(collected_, figures_, grouping, shown);
    std::vector<tavix::TTransaction> figure;
    CopyReportRows(*db_, collected_, matching, figure);
    db_->FetchTransactionStrings(figure);
    TFormTransactions form(this, registerServices_);
    // The key, period and flag are captured by value. The refresher can thus find the same figure
    // again even when report_ has been rebuilt and its series have moved.
    form.SetRefresher([this, shown] { return FreshRows(&shown); });
    form.ShowReportData(figure, grouping, viewCurrency_);
    // Once the list returns, the report is collected again so that changes made meanwhile reach
    // the chart.
    CollectSoon();
}

// Returns row indices in ascending order. It uses only its arguments, so it serves both the page's
// own data and the separate set FreshRows builds.
std::vector<std::size_t> TFrameReportsView::FigureRows(const TCollectedRows& collected,
                                                       const std::vector<TFigureOfTransaction>& figures,
                                                       int grouping, const TShownFigure& shown) {
    std::vector<std::size_t> matching;
    for (std::size_t i = 0; i < collected.Count() && i < figures.size(); ++i) {
        const TFigureOfTransaction& of = figures[i];
        const TReportRow& row = collected.Row(i);
        // Rows that were not counted in the report are left out. A negative period takes in every
        // period.
        if (!of.counted || (shown.period >= 0 && of.period != shown.period)) continue;
        // A figure holds a single key, but a transaction between two accounts belongs to both.
        // Grouped by account, the row's own source and target are compared, so it is listed under
        // either one.
        const bool matches =
            shown.everyCounted ||
            (grouping == kByAccount ? row.sourceAccount == shown.key || row.targetAccount == shown.key
                                    : of.key == shown.key);
        if (matches) matching.push_back(i);
    }
    return matching;
}

// Collects anew for an open transaction list: all the report's rows when shown is null, otherwise
// those of one figure. It works on local copies throughout, leaving the page's rows, report and
// figures as they were. The result is empty when no data base is attached.
std::vector<tavix::TTransaction> TFrameReportsView::FreshRows(const TShownFigure* shown) {
    std::vector<tavix::TTransaction> fresh;
    if (!attached_ || db_ == nullptr) return fresh;
    const TCollectRequest request = ReadChoices();
    TCollectedRows collected;
    CollectReportRows(*db_, request, collected);
    // The report's rows now, or those of the one figure the list shows, as the page would find
    // them; the page's own legend is left as it is.
    std::vector<std::size_t> candidates;
    if (shown != nullptr) {
        TReportData report;
        std::vector<TFigureOfTransaction> figures;
        std::map<std::uint64_t, bool> legendState = legendState_;
        // Uses the currency of this new collection, because viewCurrency_ belongs to the page's
        // last one.
        BuildReportSeriesOfRows(*db_, collected, SeriesRequest(request, collected.viewCurrency, legendState),
                                report, &figures);
        // Same order as in CollectTransactions: build first, then cut, with the figures kept in
        // step for FigureRows.
        KeepPeriodOnly(collected, request.periodFirst, &figures);
        candidates = FigureRows(collected, figures, request.grouping, *shown);
    } else {
        KeepPeriodOnly(collected, request.periodFirst);
        for (std::size_t i = 0; i < collected.Count(); ++i)
            candidates.push_back(i);
    }
    CopyReportRows(*db_, collected, candidates, fresh);
    db_->FetchTransactionStrings(fresh);
    return fresh;
}

// Gives the rows of the last collection without calling FetchTransactionStrings, which the methods
// that show a list do before passing rows on.
std::vector<tavix::TTransaction> TFrameReportsView::Transactions() const {
    std::vector<tavix::TTransaction> all;
    if (db_ != nullptr) CopyReportRows(*db_, collected_, all);
    return all;
}

// Shows every row of the report, not those of one figure; the null passed to FreshRows makes a
// refresh do the same. The inner block destroys the form and the copied rows before the new
// collection is asked for.
void TFrameReportsView::ShowReportTransactions() {
    if (!attached_) return;
    {
        std::vector<tavix::TTransaction> all;
        CopyReportRows(*db_, collected_, all);
        db_->FetchTransactionStrings(all);
        TFormTransactions form(this, registerServices_);
        form.SetRefresher([this] { return FreshRows(nullptr); });
        form.ShowReportData(all, ReportFiltersFrame1->GetGroupBy(), viewCurrency_);
    }
    CollectSoon();
}
