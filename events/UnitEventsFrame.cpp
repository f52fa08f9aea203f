#include "UnitEventsFrame.h"

#include "DataBase.h"
#include "DialogService.h"
#include "EventIcons.h"
#include "ImageList.h"
#include "ListBitmaps.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Transactionstreeutils.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"
#include "ViewQueries.h"
#include "WaitCursor.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

using namespace VTUtils;

namespace {

TEventsFrame::ColumnChooser& CurrentChooser() {
    static TEventsFrame::ColumnChooser chooser;
    return chooser;
}

QString Tr(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// The category kind of events, for the quick-filter bar and the actions panel.
constexpr std::uint64_t kEventCategoryKind = 10;

} // namespace

void TEventsFrame::SetColumnChooser(ColumnChooser chooser) {
    CurrentChooser() = std::move(chooser);
}

TEventsFrame::TEventsFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EventsFrame"));
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return HandleMessage(message, wParam, lParam);
        });
    eventIcons_ = MakeEventRowIcons();
    priorityIcons_ = MakePriorityIcons();
    statusIcons_ = MakeStatusIcons();
    rows_.EventIcons = eventIcons_.get();
    rows_.PriorityIcons = priorityIcons_.get();
    rows_.StatusIcons = statusIcons_.get();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto* left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    FilterPanel = new QWidget(LeftPanel);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    FilterPanel->setFixedHeight(40);
    auto* filterLayout = new QHBoxLayout(FilterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    FrameFilters1 = new TFrameFilters(FilterPanel);
    filterLayout->addWidget(FrameFilters1);
    FilterPanel->hide();
    left->addWidget(FilterPanel);
    EventsTree = new TVirtualDrawTree(LeftPanel);
    EventsTree->setObjectName(QStringLiteral("EventsTree"));
    left->addWidget(EventsTree, 1);
    layout->addWidget(LeftPanel, 1);

    ButtonsPanel = new QWidget(this);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    ButtonsPanel->setFixedWidth(111);
    auto* buttons = new QVBoxLayout(ButtonsPanel);
    buttons->setContentsMargins(8, 0, 0, 0);
    Panel1 = new QWidget(ButtonsPanel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* commands = new QVBoxLayout(Panel1);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(6);
    const auto button = [&](const char* name, const QString& caption) {
        auto* created = new QPushButton(caption, Panel1);
        created->setObjectName(QString::fromLatin1(name));
        created->setMinimumHeight(26);
        commands->addWidget(created);
        return created;
    };
    BtAdd = button("BtAdd", QStringLiteral("Add"));
    BtCopy = button("BtCopy", QStringLiteral("Copy"));
    BtEdit = button("BtEdit", QStringLiteral("Edit"));
    BtDelete = button("BtDelete", QStringLiteral("Delete"));
    buttons->addWidget(Panel1);
    FrameActions1 = new TFrameActions(ButtonsPanel);
    buttons->addWidget(FrameActions1);
    buttons->addStretch(1);
    BtClose = new QPushButton(QStringLiteral("Close"), ButtonsPanel);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    BtClose->hide();
    buttons->addWidget(BtClose);
    layout->addWidget(ButtonsPanel);

    EventMenu = new QMenu(this);
    EventMenu->setObjectName(QStringLiteral("EventMenu"));
    const auto item = [&](const char* name, const QString& caption) {
        QAction* created = EventMenu->addAction(caption);
        created->setObjectName(QString::fromLatin1(name));
        return created;
    };
    BtApply = item("BtApply", QStringLiteral("Apply now"));
    EventMenu->addSeparator();
    BtMenuAdd = item("BtMenuAdd", QStringLiteral("Add"));
    BtMenuCopy = item("BtMenuCopy", QStringLiteral("Copy"));
    BtMenuEdit = item("BtMenuEdit", QStringLiteral("Edit"));
    BtMenuDelete = item("BtMenuDelete", QStringLiteral("Delete"));
    EventMenu->addSeparator()->setObjectName(QStringLiteral("N4"));
    BtExpandAll = item("BtExpandAll", QStringLiteral("Expand all"));
    BtCollapseAll = item("BtCollapseAll", QStringLiteral("Collapse all"));
    BtApply->setVisible(false);

    connect(BtAdd, &QPushButton::clicked, this, [this] { BtMenuAddClick(); });
    connect(BtMenuAdd, &QAction::triggered, this, [this] { BtMenuAddClick(); });
    connect(BtCopy, &QPushButton::clicked, this, [this] { BtMenuCopyClick(); });
    connect(BtMenuCopy, &QAction::triggered, this, [this] { BtMenuCopyClick(); });
    connect(BtEdit, &QPushButton::clicked, this, [this] { BtMenuEditClick(); });
    connect(BtMenuEdit, &QAction::triggered, this, [this] { BtMenuEditClick(); });
    connect(BtDelete, &QPushButton::clicked, this, [this] { BtMenuDeleteClick(); });
    connect(BtMenuDelete, &QAction::triggered, this, [this] { BtMenuDeleteClick(); });
    connect(BtApply, &QAction::triggered, this, [this] { BtApplyClick(); });
    connect(BtExpandAll, &QAction::triggered, this, [this] {
        ExpandAll(EventsTree->Nodes());
        EventsTree->ApplyExpansion();
    });
    connect(BtCollapseAll, &QAction::triggered, this, [this] {
        CollapseAll(EventsTree->Nodes());
        EventsTree->ApplyExpansion();
    });
    // Its modal result closes the modal window that hosts the list.
    connect(BtClose, &QPushButton::clicked, this, [this] {
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(11);
    });

    TVirtualDrawTree& tree = *EventsTree;
    tree.SetFillColumnTag(kEvName);
    tree.OnDrawCell = [this](QPainter& painter, TVTNode& node, int column, const QRect& cell, bool selected) {
        DrawCell(painter, node, column, cell, selected);
    };
    tree.OnMeasureItem = &TEventsFrame::MeasureItem;
    tree.OnHeaderCaption = [](int tag) { return ToQString(EventColumnCaption(tag)); };
    tree.OnHeaderClick = [this](int column, Qt::MouseButton mouse) { HeaderClick(column, mouse); };
    tree.OnHeaderDragged = [this] { HeaderDragged(); };
    tree.OnColumnResize = [this](int column) {
        const auto& columns = EventsTree->Nodes().Columns();
        if (initialized_ && column >= 0 && column < static_cast<int>(columns.size()))
            GetSettings()->WriteColumnWidth(
                LayoutSection(), static_cast<std::uint32_t>(columns[static_cast<std::size_t>(column)].Tag),
                columns[static_cast<std::size_t>(column)].Width);
    };
    tree.OnFocusChanged = [this](TVTNode*) { UpdateButtons(); };
    tree.OnSelectionChanged = [this] { UpdateButtons(); };
    tree.OnContextMenu = [this](TVTNode* node, const QPoint& globalPos) {
        if (node != nullptr) EventMenu->popup(globalPos);
    };
    tree.OnIncrementalSearch = [](const TVTNode& node, const QString& text) {
        return CompareSearchText(node.Row, text);
    };
    tree.OnDoubleClick = [this](TVTNode*) { BtMenuEditClick(); };
    tree.OnDragAllowed = [this](const TVTNode&) { return DragAllowed(); };
    // Only drags out of this tree reach it: the tree takes no drops from elsewhere.
    tree.OnDragOver = [](const std::vector<TVTNode*>&, TVTNode*, TVTDropMode) { return true; };
    tree.OnDragDrop = [this](const std::vector<TVTNode*>&, TVTNode* target, TVTDropMode) {
        DropOnNode(target);
    };
    UpdateButtons();
}

TEventsFrame::~TEventsFrame() {
    receiver_->Detach();
}

WindowHandle TEventsFrame::Handle() {
    return receiver_->Handle();
}

std::int64_t TEventsFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // The quick-filter bar's changes travel up to the host, who fills the list again.
    if (message == FrameMessage::Rebuild) PostRefresh();
    if (message == FrameMessage::Action) ApplyAction(static_cast<int>(lParam));
    return 0;
}

void TEventsFrame::Initialize(const WindowHandle& owner, const std::string& section, bool embedded,
                              bool showClose, bool scheduledList) {
    if (initialized_) return;
    InstallListBitmaps();
    rows_.ScheduledList = scheduledList;
    section_ = section;
    owner_ = owner;
    db_ = GetDataBase();
    rows_.CategoryIcons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    ButtonsPanel->setVisible(!embedded);
    if (!embedded) {
        FrameActions1->Attach(Handle(), {.categorize = true,
                                         .categoryKind = kEventCategoryKind,
                                         .priority = true,
                                         .eventStatus = true,
                                         .rename = true,
                                         .access = true});
        BtClose->setVisible(showClose);
    }
    layoutLoaded_ = false;
    layoutDataBaseId_ = 0;
    rows_.FirstDay = rows_.LastDay = tavix::ADate::Today();
    FrameFilters1->Attach(Handle(), section_ + "_Filters", kEventCategoryKind,
                          {.priority = true, .eventStatus = true, .search = true, .dictionaries = true});
    initialized_ = true;
}

void TEventsFrame::Detach() {
    if (!initialized_) return;
    FrameActions1->Detach();
    FrameFilters1->Detach();
    owner_.clear();
    rows_.CategoryIcons = nullptr;
    initialized_ = false;
}

void TEventsFrame::Localize() {
    if (!initialized_) return;
    QFont treeFont = EventsTree->font();
    treeFont.setPointSize(GetSettings()->FontSize);
    EventsTree->setFont(treeFont);
    QFont headerFont = EventsTree->header()->font();
    headerFont.setPointSize(GetSettings()->GetFormFontSize());
    EventsTree->header()->setFont(headerFont);
    TEventTexts& texts = rows_.Texts;
    for (int month = 0; month < 12; ++month)
        texts.months[static_cast<std::size_t>(month)] =
            Translate(static_cast<std::uint32_t>(100 + month),
                      QLocale().standaloneMonthName(month + 1, QLocale::LongFormat).toStdU16String());
    texts.tasks = Translate(34013, u"Tasks");
    texts.events = Translate(58, u"Events");
    texts.administrator = Translate(26, u"Administrator");
    texts.awaiting = Translate(32001, u"Awaiting approval");
    texts.priorities = {Translate(34008, u"Very low"), Translate(34009, u"Low"), Translate(34010, u"Medium"),
                        Translate(34011, u"Hi"), Translate(34012, u"Very hi")};
    texts.statuses = {Translate(34006, u"Failed"), Translate(34007, u"In progress"),
                      Translate(34005, u"Completed")};
    BtAdd->setText(Tr(4, u"Add"));
    BtMenuAdd->setText(BtAdd->text());
    BtCopy->setText(Tr(10, u"Copy"));
    BtMenuCopy->setText(BtCopy->text());
    BtEdit->setText(Tr(5, u"Edit"));
    BtMenuEdit->setText(BtEdit->text());
    BtDelete->setText(Tr(6, u"Delete"));
    BtMenuDelete->setText(BtDelete->text());
    BtApply->setText(Tr(1086, u"Apply now"));
    BtExpandAll->setText(Tr(23014, u"Expand all"));
    BtCollapseAll->setText(Tr(23015, u"Collapse all"));
    BtClose->setText(Tr(8, u"Close"));
    FrameActions1->Localize();
    FrameFilters1->Localize();
    const QFontMetrics metrics(font());
    int width = std::max(50, metrics.horizontalAdvance(BtAdd->text()) + 12);
    for (const QPushButton* each : {BtCopy, BtEdit, BtDelete})
        width = std::max(width, metrics.horizontalAdvance(each->text()));
    if (!BtClose->isHidden()) width = std::max(width, metrics.horizontalAdvance(BtClose->text()));
    // The actions panel below the buttons sizes its own buttons; the column must not cut them.
    const int actionsWidth = FrameActions1->IsAttached() ? FrameActions1->BtCategorize->width() + 8 : 0;
    ButtonsPanel->setFixedWidth(std::max(std::clamp(width + 36, 100, 250), actionsWidth));
}

void TEventsFrame::SetKindGrouping(bool byKind, bool byDay) {
    rows_.Grouping.ByKind = byKind;
    rows_.Grouping.ByDay = byDay;
}

void TEventsFrame::SetDayNodeOptions(bool allDays, bool daysAscending) {
    rows_.Grouping.AllDays = allDays;
    rows_.Grouping.DaysAscending = daysAscending;
}

void TEventsFrame::SetGroupBy(bool byCategory, bool byFamilyMember, bool byPayee, bool byProject) {
    rows_.Grouping.ByCategory = byCategory;
    rows_.Grouping.ByFamilyMember = byFamilyMember;
    rows_.Grouping.ByPayee = byPayee;
    rows_.Grouping.ByProject = byProject;
}

void TEventsFrame::ShowEvents(bool statusFilterOn, int status, tavix::ADate firstDay, tavix::ADate lastDay) {
    if (!initialized_ || db_ == nullptr) return;
    rows_.FirstDay = firstDay;
    rows_.LastDay = lastDay;
    if (rows_.LastDay < rows_.FirstDay) std::swap(rows_.FirstDay, rows_.LastDay);
    Query(false, statusFilterOn, status, false, false);
}

void TEventsFrame::ShowScheduledEvents(bool stateFilterOn, bool active) {
    if (!initialized_ || db_ == nullptr) return;
    Query(true, false, 0, stateFilterOn, active);
}

void TEventsFrame::Query(bool scheduled, bool statusFilterOn, int status, bool stateFilterOn, bool active) {
    WaitCursor wait;
    FrameActions1->Refresh();
    FrameFilters1->Refresh();
    tavix::TIdList categories, familyMembers, payees, projects, tags;
    bool priorityOn = false;
    std::u16string search;
    if (!FilterPanel->isHidden()) {
        FrameFilters1->GetCategories(categories);
        FrameFilters1->GetFamilyMembers(familyMembers);
        FrameFilters1->GetPayees(payees);
        FrameFilters1->GetProjects(projects);
        FrameFilters1->GetTags(tags);
        priorityOn = FrameFilters1->IsFilterOn(TFrameFilters::kPriority);
        // The bar's own status choice replaces the host's, even when it is off.
        statusFilterOn = FrameFilters1->IsFilterOn(TFrameFilters::kEventStatus);
        status = FrameFilters1->GetEventStatus();
        search = ToU16(FrameFilters1->GetSearchText().toUpper());
    }
    const auto priority = static_cast<std::uint8_t>(FrameFilters1->GetPriority());
    // Kept from fill to fill: its room is reused, so a refresh copies the events without growing it.
    std::vector<tavix::TEvent>& result = queried_;
    result.clear();
    if (scheduled) {
        tavix::TScheduledEventQuery query;
        query.categories = std::move(categories);
        query.familyMembers = std::move(familyMembers);
        query.payees = std::move(payees);
        query.projects = std::move(projects);
        query.tags = std::move(tags);
        query.priorityFilterOn = priorityOn;
        query.priorityWanted = priority;
        query.statusFilterOn = statusFilterOn;
        query.statusWanted = static_cast<std::uint8_t>(status);
        query.activityFilterOn = stateFilterOn;
        query.activeWanted = active;
        db_->QueryScheduledEvents(result, query);
    } else {
        tavix::TEventQuery query;
        query.firstDay = rows_.FirstDay;
        query.lastDay = rows_.LastDay;
        query.categories = std::move(categories);
        query.familyMembers = std::move(familyMembers);
        query.payees = std::move(payees);
        query.projects = std::move(projects);
        query.tags = std::move(tags);
        query.priorityFilterOn = priorityOn;
        query.priorityWanted = priority;
        query.statusFilterOn = statusFilterOn;
        query.statusWanted = static_cast<std::uint8_t>(status);
        query.keepOverdueTasks = rows_.Grouping.ByDay;
        db_->QueryEvents(result, query);
    }
    rows_.SearchText = std::move(search);
    FillTree(result);
    // The rows keep what they show; the copies' texts need not live until the next fill.
    result.clear();
}

void TEventsFrame::ShowEventList(const std::vector<tavix::TEvent>& events) {
    if (!initialized_ || db_ == nullptr) return;
    FrameActions1->Refresh();
    FilterPanel->hide();
    FillTree(events);
}

void TEventsFrame::FillTree(const std::vector<tavix::TEvent>& events) {
    WaitCursor wait;
    rows_.Today = tavix::ADate::Today();
    if (!layoutLoaded_ || db_->dataBaseHeader.dataBaseId != layoutDataBaseId_) {
        layoutLoaded_ = true;
        layoutDataBaseId_ = db_->dataBaseHeader.dataBaseId;
        LoadColumns();
    }
    EventsTree->SetShowRootButtons(rows_.ShowRootButtons());
    rows_.FillTree(EventsTree->Nodes(), *db_, events);
    EventsTree->ApplyExpansion();
    SelectPendingRow();
    UpdateButtons();
}

void TEventsFrame::SelectPendingRow() {
    const std::uint64_t key = std::exchange(pendingSelection_, 0);
    if (key == 0) return;
    TVTNode* found = nullptr;
    std::vector<TVTNode*> pending{EventsTree->Nodes().Root()};
    while (found == nullptr && !pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->Children) {
            if (child->Row.Kind == VTUtils::kRowEntry && child->Row.Key == key) found = child.get();
            pending.push_back(child.get());
        }
    }
    // A saved entry outside what the list shows leaves the selection as it was.
    if (found == nullptr) return;
    const QModelIndex index = EventsTree->IndexOf(found, 0);
    EventsTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    EventsTree->scrollTo(index);
    EventsTree->setFocus(Qt::OtherFocusReason);
}

void TEventsFrame::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    VTUtils::PrintTree(page, EventsTree->Nodes(), unit, y, EventColumnCaption);
}

void TEventsFrame::ShowFilterPanel(bool shown) {
    FilterPanel->setVisible(shown);
    if (shown && FrameFilters1->EdSearch != nullptr && isVisible())
        FrameFilters1->EdSearch->setFocus(Qt::ShortcutFocusReason);
}

void TEventsFrame::ShowButtonsPanel(bool shown) {
    ButtonsPanel->setVisible(shown);
}

void TEventsFrame::PostRefresh() {
    PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

std::string TEventsFrame::LayoutSection() const {
    TDataBase* db = db_ != nullptr ? db_ : GetDataBase();
    return section_ + "_" + std::to_string(db != nullptr ? db->dataBaseHeader.dataBaseId : 0);
}

tavix::ADate TEventsFrame::NewEntryDate() const {
    if (rows_.FirstDay == rows_.LastDay) return rows_.FirstDay;
    const DayCount stored = GetSettings()->LastEntryDate;
    return stored != 0 ? tavix::MakeDate(stored) : tavix::ADate::Today();
}

// ---- Header and columns ----

void TEventsFrame::LoadColumns() {
    if (!initialized_) return;
    LoadEventColumns(LayoutSection(), EventsTree->Nodes());
    EventsTree->ApplyHeader();
}

void TEventsFrame::CustomizeColumns() {
    if (!initialized_ || !CurrentChooser()) return;
    if (ChooseColumns(this, CurrentChooser(), LayoutSection(), kEventColumnCount, EventColumnCaption)) {
        EventsTree->Nodes().Clear();
        LoadColumns();
        PostRefresh();
    }
}

void TEventsFrame::HeaderClick(int column, Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        CustomizeColumns();
        return;
    }
    TVTNodeTree& nodes = EventsTree->Nodes();
    if (button != Qt::LeftButton ||
        !StepSortColumn(nodes, column, initialized_ ? LayoutSection() : std::string()))
        return;
    rows_.SortTree(nodes);
    SetStripeFlags(nodes, nodes.Root(), true);
    EventsTree->ApplySortIndicator();
}

void TEventsFrame::HeaderDragged() {
    if (!initialized_) return;
    const std::string section = LayoutSection();
    for (const TVTHeaderColumn& column : EventsTree->Nodes().Columns())
        GetSettings()->WriteInteger(section, "ColumnsOrder_" + std::to_string(column.Tag), column.Position);
    // The header is rebuilt after the view has finished moving its section.
    QTimer::singleShot(0, this, [this] {
        EventsTree->Nodes().Clear();
        LoadColumns();
        PostRefresh();
    });
}

// ---- Drawing ----

void TEventsFrame::DrawCell(QPainter& painter, TVTNode& node, int column, const QRect& cell, bool selected) {
    painter.setFont(EventsTree->font());
    TPaintInfo paint;
    paint.Canvas = &painter;
    paint.Node = &node;
    paint.Column = column;
    paint.ContentRect = cell;
    paint.Selected = selected;
    DrawRowCell(node.Row, paint);
}

int TEventsFrame::MeasureItem(const TVTNode& node) {
    const VTRow& row = node.Row;
    if (row.Kind == kRowSection) {
        if (row.GroupType == kGroupDate || row.GroupType == kStyleEvents) return 49;
        return 29;
    }
    if (row.Kind == kRowGroup) return 29;
    return 27;
}

int TEventsFrame::CompareSearchText(const VTRow& row, const QString& text) {
    // A node without cells is never what was typed.
    if (row.Cells.empty()) return 1;
    const QString cell = ToQString(row.Cells.front().Text);
    const qsizetype length = std::min(cell.size(), text.size());
    return QString::compare(cell.left(length), text.left(length), Qt::CaseInsensitive);
}

// ---- Buttons ----

void TEventsFrame::UpdateButtons() {
    const TVTNodeTree& nodes = EventsTree->Nodes();
    const TVTNode* focused = nodes.Focused();
    bool copy = false;
    bool edit = false;
    bool remove = false;
    bool apply = false;
    if (nodes.SelectedCount() > 1) {
        remove = true;
    } else if (focused != nullptr) {
        copy = true;
        edit = remove = focused->Row.Kind == kRowEntry;
        apply = focused->Row.Kind == kRowEntry && focused->Row.OwnerFlag;
    }
    BtAdd->setEnabled(true);
    BtMenuAdd->setEnabled(true);
    BtCopy->setEnabled(copy);
    BtEdit->setEnabled(edit);
    BtDelete->setEnabled(remove);
    BtApply->setVisible(apply);
    BtApply->setEnabled(apply);
    BtMenuCopy->setEnabled(copy);
    BtMenuEdit->setEnabled(edit);
    BtMenuDelete->setEnabled(remove);
}
