/*
 * Shows events, tasks or scheduled events as a tree, with a filter bar beside it and a panel of
 * command buttons. The host calls Initialize, then Localize, and fills the list through
 * ShowEvents, ShowScheduledEvents or ShowEventList. The first two combine the host's choice with
 * the filter bar in Query, which reads the data base and hands the result to FillTree; the third
 * passes its own events. When a filter changes, the frame does not query by itself but posts
 * Rebuild to its owner, who calls in again. The dates, grouping, texts and icons used to build
 * rows are shared in rows_.
 */
#include "UnitEventsFrame.h"

#include "DataBase.h"
#include "DialogService.h"
#include "EventIcons.h"
#include "ImageList.h"
#include "ListBitmaps.h"
#include "ListTreeHooks.h"
#include "Localizationkit.h"
#include "PanelBase.h"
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

// The category kind of events, for the quick-filter bar and the actions panel.
constexpr std::uint64_t kEventCategoryKind = 10;

} // namespace

void TEventsFrame::SetServices(TRegisterServices services) {
    // The argument has been moved from after this, so the next line has to read the text input
    // from services_.
    services_ = std::move(services);
    FrameActions1->SetTextInput(services_.textInput);
}

// Builds and wires the controls, but without an owner or a data base. Methods that need these
// return at once until Initialize has run.
TEventsFrame::TEventsFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EventsFrame"));
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return HandleMessage(message, wParam, lParam);
        });
    eventIcons_ = MakeEventRowIcons();
    priorityIcons_ = MakePriorityIcons();
    statusIcons_ = MakeStatusIcons();
    // rows_ receives plain pointers, while the frame owns the image lists. The lists must not be
    // replaced without setting these pointers again.
    rows_.EventIcons = eventIcons_.get();
    rows_.PriorityIcons = priorityIcons_.get();
    rows_.StatusIcons = statusIcons_.get();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const TFilterSide side = NewFilterSide(this, {}, 6);
    LeftPanel = side.leftPanel;
    FilterPanel = side.filterPanel;
    FrameFilters1 = side.filters;
    QVBoxLayout* left = side.layout;
    EventsTree = new TVirtualDrawTree(LeftPanel);
    EventsTree->setObjectName(QStringLiteral("EventsTree"));
    left->addWidget(EventsTree, 1);
    FrameFilters1->SetResultsList(EventsTree);
    layout->addWidget(LeftPanel, 1);

    buttons_.Build(*this, {.menuName = "EventMenu", .margins = {8, 0, 0, 0}, .close = true, .apply = true});
    Panel1 = buttons_.Commands;
    EventMenu = buttons_.Menu;
    layout->addWidget(ButtonsPanel);
    buttons_.Connect(this, {.add = [this] { BtMenuAddClick(); },
                            .copy = [this] { BtMenuCopyClick(); },
                            .edit = [this] { BtMenuEditClick(); },
                            .remove = [this] { BtMenuDeleteClick(); },
                            .expandAll =
                                [this] {
                                    // The first call changes the nodes and the second makes the
                                    // view follow them; the collapse command below works in the
                                    // same pair of steps.
                                    ExpandAll(EventsTree->Nodes());
                                    EventsTree->ApplyExpansion();
                                },
                            .collapseAll =
                                [this] {
                                    CollapseAll(EventsTree->Nodes());
                                    EventsTree->ApplyExpansion();
                                }});
    connect(BtApply, &QAction::triggered, this, [this] { BtApplyClick(); });
    // Its modal result closes the modal window that hosts the list.
    connect(BtClose, &QPushButton::clicked, this, [this] {
        // The cast gives null when the frame sits in a window that is not a dialog, and the click
        // then does nothing.
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(11);
    });

    TVirtualDrawTree& tree = *EventsTree;
    tree.SetFillColumnTag(kEvName);
    tree.OnMeasureItem = &TEventsFrame::MeasureItem;
    tree.OnHeaderCaption = [](int tag) { return ToQString(EventColumnCaption(tag)); };
    // Before Initialize there is no section name to build on, so the layout hook answers an empty
    // one. Sorting ignores the column argument, because rows_ sorts the nodes itself. Reload reads
    // the columns at once but leaves the rows to the owner's refill.
    InstallListTreeHooks(tree,
                         {.layoutSection = [this] { return initialized_ ? LayoutSection() : std::string(); },
                          .customizeColumns = [this] { CustomizeColumns(); },
                          .sort = [this](TVTNodeTree& nodes, int) { rows_.SortTree(nodes); },
                          .reload =
                              [this] {
                                  LoadColumns();
                                  PostRefresh();
                              },
                          .rowMenu = EventMenu,
                          .open = [this] { BtMenuEditClick(); }});
    // Focus and selection can change separately, for instance with the keyboard, and the Apply
    // command depends on both. So each of them updates the buttons.
    tree.OnFocusChanged = [this](TVTNode*) { UpdateButtons(); };
    tree.OnSelectionChanged = [this] { UpdateButtons(); };
    tree.OnDragAllowed = [this](const TVTNode&) { return DragAllowed(); };
    // Only drags out of this tree reach it: the tree takes no drops from elsewhere.
    tree.OnDragOver = [this](const std::vector<TVTNode*>&, TVTNode* target, TVTDropMode) {
        return DropAllowed(target);
    };
    tree.OnDragDrop = [this](const std::vector<TVTNode*>&, TVTNode* target, TVTDropMode) {
        DropOnNode(target);
    };
    UpdateButtons();
}

TEventsFrame::~TEventsFrame() {
    // The receiver's callback captures this frame, so it is cut off before the members it uses are
    // destroyed.
    receiver_->Detach();
}

WindowHandle TEventsFrame::Handle() {
    return receiver_->Handle();
}

std::int64_t TEventsFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // The quick-filter bar's changes travel up to the host, who fills the list again.
    if (message == FrameMessage::Rebuild) PostRefresh();
    // The number of the action travels in lParam, which is the only message parameter used here.
    if (message == FrameMessage::Action) ApplyAction(static_cast<int>(lParam));
    return 0;
}

// A second call does nothing until Detach has cleared the flag, so a new owner or section needs a
// Detach first.
void TEventsFrame::Initialize(const WindowHandle& owner, const std::string& section, TEventsListShape shape) {
    const bool embedded = shape.embedded;
    if (initialized_) return;
    InstallListBitmaps();
    rows_.ScheduledList = shape.scheduledEvents;
    section_ = section;
    owner_ = owner;
    db_ = GetDataBase();
    // The category icons belong to the settings and are only borrowed; Detach sets the pointer
    // back to null.
    rows_.CategoryIcons = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    ButtonsPanel->setVisible(!embedded);
    // An embedded list shows no command panel and leaves its actions panel unattached, which
    // Localize takes into account when it computes the width.
    if (!embedded) {
        FrameActions1->Attach(Handle(), {.categorize = true,
                                         .categoryKind = kEventCategoryKind,
                                         .priority = true,
                                         .eventStatus = true,
                                         .rename = true,
                                         .access = true});
        BtClose->setVisible(shape.showClose);
    }
    // Makes the next FillTree read the column layout, even if the same data base was shown before
    // a Detach.
    layoutLoaded_ = false;
    layoutDataBaseId_ = 0;
    // Both days are today until ShowEvents sets a range. As they are equal, NewEntryDate answers
    // this day for a list that only shows scheduled events.
    rows_.FirstDay = rows_.LastDay = tavix::ADate::Today();
    // The filters have their own section: a list with the section "List" keeps them under
    // "List_Filters". Unlike LayoutSection, this name does not contain the data base id.
    FrameFilters1->Attach(Handle(), section_ + "_Filters", kEventCategoryKind,
                          {.priority = true, .eventStatus = true, .search = true, .dictionaries = true});
    initialized_ = true;
}

void TEventsFrame::FocusList() {
    EventsTree->setFocus();
    // Enter and Delete act at once: with no event picked yet they act on the first one.
    PickFirstEntryRowIfNone(*EventsTree);
}

// Undoes Initialize: the panels are released, the owner is forgotten and the borrowed icons are
// dropped. The controls stay, so the frame can be initialized again.
void TEventsFrame::Detach() {
    if (!initialized_) return;
    FrameActions1->Detach();
    FrameFilters1->Detach();
    owner_.clear();
    rows_.CategoryIcons = nullptr;
    initialized_ = false;
}

// Needs Initialize to have run. It also sets texts that LoadColumns measures, so it should come
// before the first fill.
void TEventsFrame::Localize() {
    if (!initialized_) return;
    QFont treeFont = EventsTree->font();
    treeFont.setPointSize(GetSettings()->FontSize);
    EventsTree->setFont(treeFont);
    QFont headerFont = EventsTree->header()->font();
    headerFont.setPointSize(GetSettings()->GetFormFontSize());
    EventsTree->header()->setFont(headerFont);
    TEventTexts& texts = rows_.Texts;
    // The text ids run from 100 to 111 while Qt counts months from 1: month 0 uses id 100 and
    // falls back to Qt's name for month 1, January.
    for (int month = 0; month < 12; ++month)
        texts.months[static_cast<std::size_t>(month)] =
            Translate(static_cast<std::uint32_t>(100 + month),
                      QLocale().standaloneMonthName(month + 1, QLocale::LongFormat).toStdU16String());
    texts.tasks = Translate(34013, u"Tasks");
    texts.events = Translate(58, u"Events");
    texts.administrator = Translate(26, u"Administrator");
    texts.awaiting = Translate(32001, u"Awaiting approval");
    // The texts stand in the order of the stored values, as in the editor's lists: priority 0 is
    // very low and status 0 is failed.
    texts.priorities = {Translate(34008, u"Very low"), Translate(34009, u"Low"), Translate(34010, u"Medium"),
                        Translate(34011, u"Hi"), Translate(34012, u"Very hi")};
    texts.statuses = {Translate(34006, u"Failed"), Translate(34007, u"In progress"),
                      Translate(34005, u"Completed")};
    buttons_.Localize({.add = {4, u"Add"},
                       .copy = {10, u"Copy"},
                       .edit = {5, u"Edit"},
                       .remove = {6, u"Delete"},
                       .expandAll = {23014, u"Expand all"},
                       .collapseAll = {23015, u"Collapse all"},
                       .apply = {1086, u"Apply now"},
                       .close = {8, u"Close"}});
    FrameActions1->Localize();
    FrameFilters1->Localize();
    const QFontMetrics metrics(font());
    // The column starts from at least 50 pixels or the Add text with its extra 12, and then grows
    // to the widest of the other texts.
    int width = std::max(50, metrics.horizontalAdvance(BtAdd->text()) + 12);
    for (const QPushButton* each : {BtCopy, BtEdit, BtDelete})
        width = std::max(width, metrics.horizontalAdvance(each->text()));
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // window is not shown yet, and the Close text would be left out.
    if (!BtClose->isHidden()) width = std::max(width, metrics.horizontalAdvance(BtClose->text()));
    // The actions panel below the buttons sizes its own buttons; the column must not cut them.
    const int actionsWidth = FrameActions1->IsAttached() ? FrameActions1->BtCategorize->width() + 8 : 0;
    // The buttons ask for their text plus 36, kept between 100 and 250: a text of 80 gives 116. If
    // the actions panel needs 140, the column becomes 140; that need may also go past 250.
    ButtonsPanel->setFixedWidth(std::max(std::clamp(width + 36, 100, 250), actionsWidth));
}

// This and the two setters below only store flags. The tree keeps its rows until the next fill
// reads them.
void TEventsFrame::SetKindGrouping(bool byKind, bool byDay) {
    rows_.Grouping.ByKind = byKind;
    rows_.Grouping.ByDay = byDay;
}

void TEventsFrame::SetDayNodeOptions(bool allDays, bool daysAscending) {
    rows_.Grouping.AllDays = allDays;
    rows_.Grouping.DaysAscending = daysAscending;
}

void TEventsFrame::SetGroupBy(TGroupBy groupBy) {
    rows_.Grouping.ByCategory = groupBy.byCategory;
    rows_.Grouping.ByFamilyMember = groupBy.byFamilyMember;
    rows_.Grouping.ByPayee = groupBy.byPayee;
    rows_.Grouping.ByProject = groupBy.byProject;
}

void TEventsFrame::ShowEvents(bool statusFilterOn, int status, tavix::ADate firstDay, tavix::ADate lastDay) {
    if (!initialized_ || db_ == nullptr) return;
    rows_.FirstDay = firstDay;
    rows_.LastDay = lastDay;
    // The two days may come in either order: a range from 10 to 3 March becomes 3 to 10 March.
    // Later code can rely on FirstDay not being after LastDay.
    if (rows_.LastDay < rows_.FirstDay) std::swap(rows_.FirstDay, rows_.LastDay);
    Query({.statusFilterOn = statusFilterOn, .status = status});
}

// The day range is left as it was, since a query for scheduled events has no days to filter by.
void TEventsFrame::ShowScheduledEvents(bool stateFilterOn, bool active) {
    if (!initialized_ || db_ == nullptr) return;
    Query({.scheduled = true, .stateFilterOn = stateFilterOn, .active = active});
}

void TEventsFrame::Query(TFillQuery fill) {
    bool statusFilterOn = fill.statusFilterOn;
    int status = fill.status;
    WaitCursor wait;
    // Both panels are refreshed before the filter values are read below.
    FrameActions1->Refresh();
    FrameFilters1->Refresh();
    // Filters count only while the bar is shown: with a hidden bar the host's status filter
    // stands, and priority, references and search text are left out. isHidden is used because the
    // frame itself may not be visible yet.
    const bool barShown = !FilterPanel->isHidden();
    bool priorityOn = false;
    std::u16string search;
    if (barShown) {
        priorityOn = FrameFilters1->IsFilterOn(TFrameFilters::kPriority);
        // The bar's own status choice replaces the host's, even when it is off.
        statusFilterOn = FrameFilters1->IsFilterOn(TFrameFilters::kEventStatus);
        status = FrameFilters1->GetEventStatus();
        // The text is turned to upper case once here, not for each row. It is not part of the data
        // base query but goes to rows_ before the tree is built.
        search = ToU16(FrameFilters1->GetSearchText().toUpper());
    }
    const auto priority = static_cast<std::uint8_t>(FrameFilters1->GetPriority());
    // Kept from fill to fill: its room is reused, so a refresh copies the events without growing it.
    std::vector<tavix::TEvent>& result = queried_;
    // Clearing a vector keeps its memory, which is what lets the next fill reuse it.
    result.clear();
    // The references, the priority and the status narrow both kinds of query alike.
    const auto narrow = [&](auto& query) {
        if (barShown) FrameFilters1->GetReferences(query);
        // The wanted values are filled in even when their filter is off; the flag beside each one
        // says whether it counts.
        query.priorityFilterOn = priorityOn;
        query.priorityWanted = priority;
        query.statusFilterOn = statusFilterOn;
        query.statusWanted = static_cast<std::uint8_t>(status);
    };
    // Scheduled events are narrowed by active state, ordinary ones by days. Both queries put their
    // result into the same vector, so the rest of the fill is shared.
    if (fill.scheduled) {
        tavix::TScheduledEventQuery query;
        narrow(query);
        query.activityFilterOn = fill.stateFilterOn;
        query.activeWanted = fill.active;
        db_->QueryScheduledEvents(result, query);
    } else {
        tavix::TEventQuery query;
        query.firstDay = rows_.FirstDay;
        query.lastDay = rows_.LastDay;
        narrow(query);
        // Overdue tasks are asked for only when the list is grouped by day.
        query.keepOverdueTasks = rows_.Grouping.ByDay;
        db_->QueryEvents(result, query);
    }
    // This has to come before FillTree. With a hidden bar the text is empty, which also removes
    // the search of an earlier fill.
    rows_.SearchText = std::move(search);
    FillTree(result);
    // The rows keep what they show; the copies' texts need not live until the next fill.
    result.clear();
}

// Shows the given events without a query. The filter bar is hidden, because its choices would have
// no effect on a list supplied by the host.
void TEventsFrame::ShowEventList(const std::vector<tavix::TEvent>& events) {
    if (!initialized_ || db_ == nullptr) return;
    FrameActions1->Refresh();
    FilterPanel->hide();
    FillTree(events);
}

void TEventsFrame::FillTree(const std::vector<tavix::TEvent>& events) {
    WaitCursor wait;
    // Taken anew for each fill, so a list left open past midnight uses the right day after its
    // next refresh.
    rows_.Today = tavix::ADate::Today();
    // The column layout is stored per data base, so it is read on the first fill and again when
    // the data base id has changed, but not on each refresh.
    if (!layoutLoaded_ || db_->dataBaseHeader.dataBaseId != layoutDataBaseId_) {
        layoutLoaded_ = true;
        layoutDataBaseId_ = db_->dataBaseHeader.dataBaseId;
        LoadColumns();
    }
    EventsTree->SetShowRootButtons(rows_.ShowRootButtons());
    rows_.FillTree(EventsTree->Nodes(), *db_, events);
    EventsTree->ApplyExpansion();
    // The rows to select must exist before they can be looked up, and the buttons depend on the
    // selection, hence this order.
    SelectPendingRow();
    UpdateButtons();
}

void TEventsFrame::SelectPendingRow() {
    std::vector<std::uint64_t> keys = revertWatch_.TouchedSinceLastLook(*db_);
    // The exchange empties the pending id as it is read, so a saved entry is selected by one fill
    // only and a later refresh does not jump back to it.
    const std::uint64_t saved = std::exchange(pendingSelection_, 0);
    // An entry just saved takes precedence: its id replaces the whole list of touched entries
    // instead of joining it.
    if (saved != 0) keys.assign(1, saved);
    std::vector<TVTNode*> rows = EntryRowsOf(EventsTree->Nodes(), keys);
    // A scheduled event has no row of its own: its first occurrence shown stands for it.
    if (rows.empty() && saved != 0) rows = OccurrenceRowsOf(EventsTree->Nodes(), {saved});
    // Entries outside what the list shows leave the selection as it was.
    SelectRows(*EventsTree, rows);
}

void TEventsFrame::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    VTUtils::PrintTree(page, EventsTree->Nodes(), unit, y, EventColumnCaption);
}

void TEventsFrame::ShowFilterPanel(bool shown) {
    FilterPanel->setVisible(shown);
    // The search field takes the focus only if the frame is on screen, so setting up the panel
    // beforehand does not move it.
    if (shown && FrameFilters1->EdSearch != nullptr && isVisible())
        FrameFilters1->EdSearch->setFocus(Qt::ShortcutFocusReason);
}

void TEventsFrame::ShowButtonsPanel(bool shown) {
    ButtonsPanel->setVisible(shown);
}

// Asks the owner for a refill instead of doing it here, because the owner knows which query the
// list shows. As the message is posted, the calling handler can finish before the rows are
// replaced.
void TEventsFrame::PostRefresh() {
    PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

// Joins the section and the data base id, so each data base has its own column layout: "List" with
// id 7 gives "List_7". With no data base the id is written as 0.
std::string TEventsFrame::LayoutSection() const {
    TDataBase* db = db_ != nullptr ? db_ : GetDataBase();
    return section_ + "_" + std::to_string(db != nullptr ? db->dataBaseHeader.dataBaseId : 0);
}

// A list of a single day suggests that day. For a longer range the last entry date from the
// settings is used, where 0 means that none is stored and today is taken.
tavix::ADate TEventsFrame::NewEntryDate() const {
    if (rows_.FirstDay == rows_.LastDay) return rows_.FirstDay;
    const DayCount stored = GetSettings()->LastEntryDate;
    return stored != 0 ? tavix::MakeDate(stored) : tavix::ADate::Today();
}

// ---- Header and columns ----

namespace {

// The room of a cell's text after its one icon.
int IconRoom(const ImageList* icons) {
    // The icon's width plus a quarter of it as a gap: a 24 pixel icon takes 24 + 6 = 30. Without
    // an image list no room is needed.
    return icons != nullptr ? icons->Width() + icons->Width() / 4 : 0;
}

// The widest name the user may see among the entries of a kind.
int WidestName(TDataBase& db, std::uint64_t kind, const QFontMetrics& metrics) {
    int widest = 0;
    // The list serves as a stack of parents still to visit, so nested entries of any depth are
    // measured without recursion. The name of the kind itself is not measured, only those below
    // it.
    std::vector<std::uint64_t> parents{kind};
    while (!parents.empty()) {
        const std::uint64_t parent = parents.back();
        parents.pop_back();
        std::vector<tavix::TCategory> children;
        db.GetChildren(parent, children, true);
        for (const tavix::TCategory& child : children) {
            widest = std::max(widest, metrics.horizontalAdvance(ToQString(child.name)));
            parents.push_back(child.header.id);
        }
    }
    return widest;
}

template <std::size_t N>
int WidestText(const std::array<std::u16string, N>& texts, const QFontMetrics& metrics) {
    int widest = 0;
    for (const std::u16string& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(ToQString(text)));
    return widest;
}

} // namespace

void TEventsFrame::LoadColumns() {
    if (!initialized_) return;
    // A column left at its default width shows its usual texts whole: the names of its kind, the
    // statuses or the priorities, each after its icon. A single very long name does not widen it
    // past what the list can spare.
    constexpr int kWidestDefault = 300;
    // Kept between the text and the next column's.
    constexpr int kGap = 8;
    const QFontMetrics metrics(EventsTree->font());
    // The callback answers a default width for a column's tag. It measures with the fonts and
    // texts in force at this moment, so those must be set beforehand.
    LoadEventColumns(LayoutSection(), EventsTree->Nodes(), [&](std::uint32_t tag) {
        const int caption = EventsTree->CaptionWidth(ToQString(EventColumnCaption(static_cast<int>(tag))));
        int text = 0;
        switch (tag) {
        case kEvStatus:
            text = IconRoom(rows_.StatusIcons) + WidestText(rows_.Texts.statuses, metrics);
            break;
        case kEvPriority:
            text = IconRoom(rows_.PriorityIcons) + WidestText(rows_.Texts.priorities, metrics);
            break;
        case kEvCategory:
        case kEvFamilyMember:
        case kEvPayee:
        case kEvProject: {
            // Each reference column measures the names under its own root; the last branch is
            // reached only for the project column.
            const std::uint64_t kind = tag == kEvCategory       ? tavix::kRootEvents
                                       : tag == kEvFamilyMember ? tavix::kRootFamilyMembers
                                       : tag == kEvPayee        ? tavix::kRootPayees
                                                                : tavix::kRootProjects;
            // Without a data base the text width stays 0 and the column falls back to its caption
            // or the gap, whichever is wider.
            if (db_ != nullptr) text = IconRoom(rows_.CategoryIcons) + WidestName(*db_, kind, metrics);
            break;
        }
        default:
            return caption;
        }
        // The cap applies to the text and not to the caption. With a caption of 60, a text of 120
        // gives 128 and a text of 400 gives 300, while a caption of 320 keeps its 320.
        return std::max(caption, std::min(text + kGap, kWidestDefault));
    });
    // The widths have so far gone only into the nodes' columns; this brings the visible header
    // into line with them.
    EventsTree->ApplyHeader();
}

void TEventsFrame::CustomizeColumns() {
    if (!initialized_ || !services_.columnChooser) return;
    if (ChooseColumns(this, services_.columnChooser, LayoutSection(), kEventColumnCount,
                      EventColumnCaption)) {
        // The old rows are removed before the columns change under them, and the tree stays empty
        // until the owner answers the posted refresh.
        EventsTree->Nodes().Clear();
        LoadColumns();
        PostRefresh();
    }
}

// ---- Drawing ----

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
    return CompareFirstCell(row, text);
}

// ---- Buttons ----

void TEventsFrame::UpdateButtons() {
    const TVTNodeTree& nodes = EventsTree->Nodes();
    TListCommandState state = ListCommandState(nodes);
    // Delete says nothing about the entries it leaves: it is on only while it has one to take.
    const bool changeable = nodes.SelectedCount() != 0 && AnySelectedEventChangeable();
    // This can only switch Delete off. If the general rules already refused it, a changeable entry
    // does not bring it back.
    if (state.remove) state.remove = changeable;
    // The buttons get their state before the host is told at the end of this method, so the host's
    // menu items can copy it.
    buttons_.Enable(state);
    // The actions panel changes the picked entries the user may change: without one its commands
    // would ask for a value and then do nothing.
    FrameActions1->setEnabled(changeable);
    const TVTNode* focused = nodes.Focused();
    // Apply works on the focused row, so more than one selected row rules it out. No selection at
    // all is accepted, as long as the focus is on an entry row whose OwnerFlag is set.
    const bool apply = nodes.SelectedCount() <= 1 && focused != nullptr && focused->Row.Kind == kRowEntry &&
                       focused->Row.OwnerFlag;
    BtApply->setVisible(apply);
    BtApply->setEnabled(apply);
    // The host's Edit items follow the buttons, as they follow the register's.
    if (initialized_ && commandsChanged_) commandsChanged_();
}
