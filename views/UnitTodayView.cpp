/*
 * Shows the day's summary beside a list: a calendar, three totals and the currency rates on the
 * left, and the transactions register or the events list on the right. The constructor builds the
 * widgets, attaching binds them to settings sections, and Activate binds the open data base and
 * fills the panel. Clicks and messages lead to Reload, which reads the tool bar, stores totals and
 * currencies in members and refills the calendar and the list shown. The paint callbacks draw from
 * those members later, so they must be up to date before a repaint is asked for.
 */
#include "UnitTodayView.h"

#include "EventsList.h"
#include "EventsListHost.h"
#include "ListPanelMessages.h"

#include "ColorConversion.h"
#include "DataBase.h"
#include "ListItemDrawing.h"
#include "Localizationkit.h"
#include "NumberFormatting.h"
#include "PanelLayout.h"
#include "QtStrings.h"
#include "RegisterQuickFilter.h"
#include "RowSelection.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "UnitCalendarFrame.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"
#include "UnitTodayFilters.h"
#include "UnitTransactionsFrame.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

const QColor kBorderGrey(216, 216, 216);

// A widget that its owner paints.
class TPaintBox final : public QWidget {
public:
    TPaintBox(QWidget* parent, std::function<void(QPainter&)> onPaint)
        : QWidget(parent), onPaint_(std::move(onPaint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        onPaint_(painter);
    }

private:
    // Called while paintEvent has its painter open on this widget, so the callback must draw with
    // that painter and not open another one here.
    std::function<void(QPainter&)> onPaint_;
};

// Owner-drawn rows of a fixed height.
class TDrawItemDelegate final : public QStyledItemDelegate {
public:
    TDrawItemDelegate(QObject* parent, int height, std::function<void(QPainter&, int, const QRect&)> onDraw)
        : QStyledItemDelegate(parent), height_(height), onDraw_(std::move(onDraw)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view uses one painter for its rows, so the pen the callback sets has to be undone
        // before the next row is drawn.
        painter->save();
        onDraw_(*painter, index.row(), option.rect);
        painter->restore();
    }
    // The view stretches a row to its own width, so just the height matters. It is the same for
    // each row, as setUniformItemSizes requires.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, height_}; }

private:
    int height_;
    std::function<void(QPainter&, int, const QRect&)> onDraw_;
};

} // namespace

TTodayViewFrame::TTodayViewFrame(QWidget* parent, const EventsListMaker& makeList)
    : TPanelBase(parent, "TodayViewFrame1", "TodayView"), SummaryImages(QSize(24, 24)) {
    // The order of the images is the row number in SummaryPBPaint: 0 for the balance, 1 for the
    // loans, 2 for the total.
    SummaryImages.AddThemeIcon(QStringLiteral("user-home-symbolic"));
    SummaryImages.AddThemeIcon(QStringLiteral("emblem-documents-symbolic"));
    SummaryImages.AddThemeIcon(QStringLiteral("accessories-calculator-symbolic"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const panellayout::TTopStrip strip = panellayout::NewTopStrip(this, 6);
    TopPanel = strip.panel;
    auto* top = strip.layout;
    AccountToolBar = strip.toolBar;
    CalendarMenu = new QMenu(this);
    CalendarMenu->setObjectName(QStringLiteral("CalendarMenu"));
    BtCurrentMonth = CalendarMenu->addAction(QStringLiteral("Current month"));
    BtCurrentMonth->setObjectName(QStringLiteral("BtCurrentMonth"));
    BtCurrentMonth->setCheckable(true);
    // The calendar starts on today's month; unchecked, it follows the period of the tool bar.
    BtCurrentMonth->setChecked(true);
    connect(BtCurrentMonth, &QAction::triggered, this, [this] { BtCurrentMonthClick(); });
    BtCalendar =
        panellayout::AddMenuButton(AccountToolBar, CalendarMenu, QStringLiteral("BtCalendar"),
                                   QStringLiteral("Calendar"), QStringLiteral("x-office-calendar-symbolic"));
    top->addWidget(AccountToolBar);
    Panel2 = panellayout::AddSpacer(strip, QStringLiteral("Panel2"));
    TodayFiltersFrame1 = new TTodayFiltersFrame(TopPanel);
    top->addWidget(TodayFiltersFrame1, 1);
    layout->addWidget(TopPanel);

    const panellayout::TSideSplit split = panellayout::NewSideSplit(this, 200, QMargins(8, 0, 0, 8));
    LeftSplitter = split.splitter;
    LeftPanel = split.leftPanel;
    auto* left = split.leftLayout;
    CalendarSplitter = new QSplitter(Qt::Vertical, LeftPanel);
    CalendarSplitter->setObjectName(QStringLiteral("CalendarSplitter"));
    CalendarSplitter->setHandleWidth(8);
    CalendarSplitter->setChildrenCollapsible(false);
    CalendarPanel = new QWidget(CalendarSplitter);
    CalendarPanel->setObjectName(QStringLiteral("CalendarPanel"));
    CalendarPanel->setMinimumHeight(150);
    auto* calendarLayout = new QVBoxLayout(CalendarPanel);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    CalendarFrame1 = new TCalendarFrame(CalendarPanel);
    CalendarFrame1->setObjectName(QStringLiteral("CalendarFrame1"));
    calendarLayout->addWidget(CalendarFrame1);
    Panel1 = new QWidget(CalendarSplitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* summaryLayout = new QVBoxLayout(Panel1);
    summaryLayout->setContentsMargins(0, 8, 0, 0);
    summaryLayout->setSpacing(16);
    SummaryPB = new TPaintBox(Panel1, [this](QPainter& painter) { SummaryPBPaint(painter); });
    SummaryPB->setObjectName(QStringLiteral("SummaryPB"));
    // Three rows of 30 pixels, the same figures that SummaryPBPaint draws with; a fourth row needs
    // both places changed.
    SummaryPB->setFixedHeight(90);
    summaryLayout->addWidget(SummaryPB);
    LBCurrencies = new QListWidget(Panel1);
    LBCurrencies->setObjectName(QStringLiteral("LBCurrencies"));
    LBCurrencies->setFrameShape(QFrame::NoFrame);
    LBCurrencies->setUniformItemSizes(true);
    LBCurrencies->setSelectionMode(QAbstractItemView::NoSelection);
    LBCurrencies->setFocusPolicy(Qt::NoFocus);
    QPalette palette = LBCurrencies->palette();
    // The space below the last currency takes the button colour. The Base colour of this palette
    // is thereby lost, which is why LBCurrenciesDrawItem takes it from SummaryPB.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    LBCurrencies->setPalette(palette);
    LBCurrencies->setItemDelegate(
        new TDrawItemDelegate(LBCurrencies, 24, [this](QPainter& painter, int index, const QRect& rect) {
            LBCurrenciesDrawItem(painter, index, rect);
        }));
    summaryLayout->addWidget(LBCurrencies, 1);
    CalendarSplitter->addWidget(CalendarPanel);
    CalendarSplitter->addWidget(Panel1);
    // Index 1 is the summary panel: extra height goes to it, and the calendar above keeps its
    // size.
    CalendarSplitter->setStretchFactor(1, 1);
    CalendarSplitter->setSizes({289, 300});
    left->addWidget(CalendarSplitter);

    ListPanel = new QWidget(LeftSplitter);
    ListPanel->setObjectName(QStringLiteral("ListPanel"));
    auto* listLayout = new QVBoxLayout(ListPanel);
    listLayout->setContentsMargins(0, 0, 8, 8);
    TransactionsFrame1 = new TTransactionsFrame(ListPanel);
    TransactionsFrame1->setObjectName(QStringLiteral("TransactionsFrame1"));
    listLayout->addWidget(TransactionsFrame1);
    EventsFrame1 = new QWidget(ListPanel);
    EventsFrame1->setObjectName(QStringLiteral("EventsFrame1"));
    // The register is the list shown at first; Reload swaps the two by the tool bar's choice.
    EventsFrame1->hide();
    listLayout->addWidget(EventsFrame1);
    panellayout::FinishSideSplit(split, ListPanel, *layout);
    // EventsFrame1 has to exist by now, as the list goes into it. The result may be null, so code
    // that calls the list tests the pointer first.
    eventsList_ = MakeEventsList(makeList, EventsFrame1);
    if (eventsList_ != nullptr) eventsList_->SetCommandsChanged(CommandsChangedHandler());

    FrameFilters1 = AddRegisterFilterBar(*TransactionsFrame1);

    panellayout::ConnectPanelButton(BtCalendar, this, calendarPanelShown_, [this] { BtCalendarClick(); });
    panellayout::ConnectSideSplitter(
        LeftSplitter, this, [this](int& width) { return LeftSplitterCanResize(width); },
        [this] { LeftSplitterMoved(); });
}

TTodayViewFrame::~TTodayViewFrame() {
    // The events list is not ours and may be gone already.
    eventsList_ = nullptr;
    // With the pointer cleared, DetachChildren skips the events list and detaches the panel's own
    // children while they still exist; QWidget deletes them afterwards.
    DetachChildren();
}

bool TTodayViewFrame::ShowsTransactions() const {
    return TodayFiltersFrame1->BtTransactions->isChecked();
}

// Works before and after attaching: a list already in use is detached first, and the new one is
// attached and localised at once if the panel is attached, otherwise later by AttachChildren and
// Localize. Null takes the list away. The new list gets its rows at the next Reload.
void TTodayViewFrame::SetEventsList(IEventsList* list) {
    if (eventsList_ != nullptr && attached_) eventsList_->Detach();
    eventsList_ = list;
    if (eventsList_ != nullptr) eventsList_->SetCommandsChanged(CommandsChangedHandler());
    if (eventsList_ != nullptr && attached_) {
        AttachEventsList();
        eventsList_->Localize();
    }
}

void TTodayViewFrame::AttachEventsList() {
    // Its own section: the register beside it keeps other columns under the panel's.
    eventsList_->Initialize(Handle(), "TodayEvents", {});
    eventsList_->ShowButtonsPanel(TodayFiltersFrame1->BtActions->isChecked());
}

// The tool bar goes first: the state of its Actions button is read right afterwards for the
// register's buttons and again in AttachEventsList.
void TTodayViewFrame::AttachChildren() {
    TodayFiltersFrame1->Attach(Handle(), section_);
    TransactionsFrame1->Attach(Handle(), section_);
    TransactionsFrame1->ShowButtonsPanel(TodayFiltersFrame1->BtActions->isChecked());
    AttachRegisterFilterBar(*FrameFilters1, *TransactionsFrame1, section_);
    CalendarFrame1->Attach(Handle(), true, section_);
    if (eventsList_ != nullptr) AttachEventsList();
}

// The counterpart of AttachChildren: a child attached there needs its call here. It runs from the
// destructor too.
void TTodayViewFrame::DetachChildren() {
    if (eventsList_ != nullptr) eventsList_->Detach();
    TodayFiltersFrame1->Detach();
    FrameFilters1->Detach();
    TransactionsFrame1->Detach();
    CalendarFrame1->Detach();
}

void TTodayViewFrame::Attached() {
    // 300 when nothing is stored. A stored width above the limit is cut to it, the same limit that
    // LeftSplitterCanResize keeps to.
    const int width =
        std::min(kMaxLeftPanelWidth, GetSettings()->ReadInteger(section_, "LeftPanelWidth", 300));
    panellayout::SetSideWidth(*LeftSplitter, width, this->width());
    // Sets just the flag; the button and the side panel follow when ArrangeSidePanel runs.
    calendarPanelShown_ = true;
    // The main window may have localised the panel before it was first shown and attached.
    Localize();
}

void TTodayViewFrame::Localize() {
    BtCalendar->setText(ToQString(Translate(1093, u"Calendar")));
    BtCurrentMonth->setText(ToQString(Translate(23047, u"Current month")));
    // In the row order of SummaryAmount and SummaryImages: balance, loans, total. The three must
    // change together.
    summaryCaptions_ = {ToQString(Translate(23048, u"Balance")), ToQString(Translate(1102, u"Loans")),
                        ToQString(Translate(23007, u"Total"))};
    TodayFiltersFrame1->Localize();
    TransactionsFrame1->Localize();
    FrameFilters1->Localize();
    CalendarFrame1->Localize();
    if (eventsList_ != nullptr) eventsList_->Localize();
    // A translated caption can change the width of BtCalendar, and the spacer next to it is worked
    // out from that width.
    LeftSplitterMoved();
}

// Brings the panel up to date each time it is shown: data base, side width, tool bar, rows, and
// then the keyboard focus. The width is read again because LeftSplitterCanResize stores a new one
// while the panel is in use. Without an open data base none of this happens.
void TTodayViewFrame::Activate() {
    if (!BindToOpenDataBase()) return;
    const int width =
        std::min(kMaxLeftPanelWidth, GetSettings()->ReadInteger(section_, "LeftPanelWidth", 300));
    panellayout::SetSideWidth(*LeftSplitter, width);
    TodayFiltersFrame1->Activate();
    // Runs once control is back in the event loop, because ArrangeSidePanel works from widths that
    // a pending layout can still change.
    QTimer::singleShot(0, this, [this] { ArrangeSidePanel(); });
    // Filled at once, so that a command given right after showing the panel finds it filled.
    Reload();
    if (ShowsTransactions()) {
        TransactionsFrame1->Tree().setFocus();
        // Enter and Delete act at once: with no row picked yet they act on the first entry.
        PickFirstEntryRowIfNone(TransactionsFrame1->Tree());
    } else if (eventsList_ != nullptr) {
        eventsList_->FocusList();
    }
}

void TTodayViewFrame::ExecuteCommand(int code) {
    TodayFiltersFrame1->ExecuteCommand(code);
    // Read after the tool bar has had the command, so a change of list made there would already
    // count.
    const bool transactions = ShowsTransactions();
    // The register is given each code, the events list just those from Add to Delete, and without
    // an events list those are dropped.
    if (transactions) {
        TransactionsFrame1->ExecuteCommand(code);
    } else if (eventsList_ != nullptr && code >= static_cast<int>(PanelCommand::Add) &&
               code <= static_cast<int>(PanelCommand::Delete)) {
        eventsList_->ExecuteCommand(code);
    }
    // The tag says which list's quick filter is meant. The message is posted, so it is handled
    // after this command has returned.
    if (code == static_cast<int>(PanelCommand::Search))
        PostWindowMessage(TodayFiltersFrame1->Handle(), FrameMessage::ToggleFilters, 0,
                          transactions ? TTodayFiltersFrame::kTransactionsTag
                                       : TTodayFiltersFrame::kEventsTag);
}

bool TTodayViewFrame::CommandAvailable(int code) const {
    // Add, Copy, Edit and Delete as the buttons of the list shown allow them.
    if (code > static_cast<int>(PanelCommand::Delete)) return true;
    if (ShowsTransactions()) return TransactionsFrame1->CommandAvailable(code);
    // While events are to be shown but there is no list for them, the four commands are
    // unavailable.
    return eventsList_ != nullptr && eventsList_->CommandAvailable(code);
}

std::int64_t TTodayViewFrame::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // SidePanel is handled here; any other message goes on together with both lists, the tool bar
    // and Reload as the callback. The commands are refreshed below, after the handling, so that
    // they reflect the new state.
    if (message == FrameMessage::SidePanel)
        ArrangeSidePanel();
    else
        HandleListPanelMessage({*TransactionsFrame1, eventsList_, ShowsTransactions(), *TodayFiltersFrame1},
                               message, lParam, *this, [this] { Reload(); });
    // Edit and Delete follow the register's row; a rebuild may also switch to the events list.
    if (message == FrameMessage::SelectionChanged || message == FrameMessage::Rebuild) CommandsChanged();
    return 0;
}

// Fills the panel in a fixed order: totals and their hint, currencies, calendar, then the one list
// that is shown. It returns at once while the panel is detached or has no open data base, so
// callers need not check that themselves.
void TTodayViewFrame::Reload() {
    if (!attached_ || db_ == nullptr || !db_->IsOpen()) return;
    TDataBase& db = *db_;
    // Taken once, so that the totals and the calendar month agree even if midnight passes during
    // the reload.
    const tavix::ADate today = tavix::ADate::Today();
    // Kept in a member because SummaryAmount reads it, for the hint below and again at each
    // repaint.
    totals_ = ComputeTodayTotals(db, today);
    // The hint gives every figure in full and says which balance the first one is.
    QStringList hint;
    for (int row = 0; row < 3; ++row)
        hint << (row == 0 ? ToQString(Translate(23091, u"Cleared balance")) : SummaryCaption(row)) +
                    QStringLiteral(": ") + SummaryAmount(row);
    SummaryPB->setToolTip(hint.join(u'\n'));
    currencies_.clear();
    db.GetCurrenciesSorted(currencies_, false);
    LBCurrencies->clear();
    // The items stay blank: they just give the view its number of rows. LBCurrenciesDrawItem takes
    // the text from currencies_ by row number, so both must have the same length and order.
    for (std::size_t i = 0; i < currencies_.size(); ++i)
        LBCurrencies->addItem(QString());
    SummaryPB->update();

    TTodayFiltersFrame& bar = *TodayFiltersFrame1;
    const bool transactions = ShowsTransactions();
    // The calendar marks the same kind of entry as the list beside it, never both kinds.
    CalendarFrame1->SetViewOptions(
        {.showTransactions = transactions, .showEvents = !transactions, .minimumCellHeight = 40});
    const tavix::ADate firstDay = bar.DateFrame1->FirstDay();
    const tavix::ADate lastDay = bar.DateFrame1->LastDay();
    // Affects the calendar alone; the list keeps to the tool bar's period either way. With today
    // on 15 March and a period of 1 to 7 January, the checked item gives a calendar for March
    // beside a list for that January week.
    const auto [calendarFirst, calendarLast] =
        BtCurrentMonth->isChecked() ? MonthOf(today) : std::pair{firstDay, lastDay};
    CalendarFrame1->Fill({}, false, calendarFirst, calendarLast, db.defaultCurrency, 0, false, 0);

    if (transactions) {
        // The keys go with the list shown in place of the one that had them.
        const bool keys = panellayout::HoldsKeys(*EventsFrame1);
        EventsFrame1->hide();
        TransactionsFrame1->show();
        // Flags, options and grouping are set before ShowAccounts, so that the call finds them in
        // place and one pass is enough.
        TransactionsFrame1->SetContentFlags({.DateRows = true, .FutureEntries = true});
        TransactionsFrame1->SetViewOptions(
            {.allDays = bar.BtAllDays->isChecked(), .datesAscending = bar.BtAscending->isChecked()});
        TransactionsFrame1->SetGrouping({.ByCategory = bar.BtCategories->isChecked(),
                                         .ByFamilyMember = bar.BtFamily->isChecked(),
                                         .ByPayee = bar.BtPayee->isChecked(),
                                         .ByProject = bar.BtProjects->isChecked()});
        TransactionsFrame1->ShowAccounts({}, bar.StatusFilterActive(), firstDay, lastDay, db.defaultCurrency,
                                         static_cast<std::uint8_t>(bar.GetStatusFilter()));
        if (keys) {
            TransactionsFrame1->Tree().setFocus();
            PickFirstEntryRowIfNone(TransactionsFrame1->Tree());
        }
    } else {
        // Read before the hide below, because Qt takes the focus away from a widget when it is
        // hidden.
        const bool keys = panellayout::HoldsKeys(*TransactionsFrame1);
        TransactionsFrame1->hide();
        EventsFrame1->show();
        // The empty place stays visible then; the totals, currencies and calendar have been filled
        // by this point.
        if (eventsList_ == nullptr) return;
        // As with the register, the grouping and day options come first and the call that shows
        // the entries comes last.
        eventsList_->SetKindGrouping(false, true);
        eventsList_->SetDayNodeOptions(bar.BtAllDays->isChecked(), bar.BtAscending->isChecked());
        eventsList_->SetGroupBy(bar.CheckedGroupBy());
        eventsList_->ShowEvents(bar.StatusFilterActive(), bar.GetStatusFilter(), firstDay, lastDay);
        if (keys) eventsList_->FocusList();
    }
}

// The row must be 0, 1 or 2, as it indexes the array directly. The text is empty without a data
// base, which can happen when a repaint comes before the first Activate.
QString TTodayViewFrame::SummaryAmount(int row) const {
    if (db_ == nullptr) return {};
    const double amounts[] = {totals_.accounts, totals_.loans, totals_.Sum()};
    return ToQString(db_->FormatAmount(amounts[row], db_->defaultCurrency, true));
}

// Empty for the default currency, which needs no rate to itself, and also for an index past the
// end or without a data base. LBCurrenciesDrawItem then leaves the whole row to the name.
QString TTodayViewFrame::CurrencyValueText(std::size_t index) const {
    if (db_ == nullptr || index >= currencies_.size()) return {};
    const tavix::TCurrency& currency = currencies_[index];
    if (currency.header.id == db_->defaultCurrency) return {};
    // A rate, not an amount: 1.2345 with all its decimals, not rounded to cents behind a sign.
    const double unit = static_cast<double>(db_->GetExRate(currency.header.id, db_->defaultCurrency));
    return ToQString(Settings::FormatRateWith(unit, GetSettings()->FormatSettings));
}

void TTodayViewFrame::SummaryPBPaint(QPainter& painter) {
    const QPalette& colours = SummaryPB->palette();
    QFont font = painter.font();
    // One point above the chosen size. The metrics below come from this same font, so what is
    // measured is what gets drawn.
    font.setPointSize(GetSettings()->FontSize + 1);
    painter.setFont(font);
    const int width = SummaryPB->width();
    const int height = SummaryPB->height();
    const QFontMetrics metrics(font);
    for (int row = 0; row < 3; ++row) {
        const int top = row * 30;
        painter.fillRect(QRect(0, top, width, 30),
                         colours.color(row == 1 ? QPalette::Button : QPalette::Base));
        SummaryImages.Draw(painter, 5, top + 2, row);
        painter.setPen(colours.color(QPalette::WindowText));
        // The amount is shown whole or as the no-room mark (the hint gives it); the caption gives way.
        const QString amount = FitFigure(metrics, SummaryAmount(row), width - 6 - 36);
        // With a width of 200 and an amount 70 wide, the amount starts at 200 - 70 - 6 = 124 and
        // the caption gets 124 - 8 - 36 = 80 pixels. The caption begins at 36, after the image, so
        // it ends at 116 and leaves a gap of 8. The max keeps its room from going negative in a
        // narrow panel.
        const int left = width - metrics.horizontalAdvance(amount) - 6;
        const QString caption =
            metrics.elidedText(SummaryCaption(row), Qt::ElideRight, std::max(0, left - 8 - 36));
        painter.drawText(QRect(36, top + 6, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop, caption);
        painter.drawText(QRect(left, top + 6, width - left, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         amount);
    }
    // The lines come after the loop because the row fills would cover them. The far edges lie at
    // width - 1 and height - 1, the last pixels inside the box.
    painter.setPen(kBorderGrey);
    painter.drawLine(0, 0, width - 1, 0);
    painter.drawLine(width - 1, 0, width - 1, height - 1);
    painter.drawLine(width - 1, height - 1, 0, height - 1);
    painter.drawLine(0, height - 1, 0, 0);
    painter.drawLine(0, 30, width - 1, 30);
    painter.drawLine(0, 60, width - 1, 60);
}

void TTodayViewFrame::LBCurrenciesDrawItem(QPainter& painter, int index, const QRect& rect) {
    const QPalette& colours = LBCurrencies->palette();
    // Odd rows take the button colour and even rows the Base colour of SummaryPB, since this
    // list's own Base was set to the button colour as well.
    painter.fillRect(rect, index % 2 == 1 ? colours.color(QPalette::Button)
                                          : SummaryPB->palette().color(QPalette::Base));
    painter.setPen(colours.color(QPalette::WindowText));
    // A row without a currency still gets its background and border.
    if (index >= 0 && static_cast<std::size_t>(index) < currencies_.size()) {
        const QFontMetrics metrics(painter.font());
        const int offset = (rect.height() - metrics.height()) / 2;
        const int top = rect.top() + offset;
        const QString value =
            FitFigure(metrics, CurrencyValueText(static_cast<std::size_t>(index)), rect.width() - 8);
        const int valueWidth = metrics.horizontalAdvance(value);
        // In a row 200 wide, a value 50 wide leaves the name 200 - 8 - 58 = 134 pixels; with no
        // value the name gets 192. The first 8 are the margins of 4 on both sides, the other 8 the
        // gap before the value.
        const int nameRoom = std::max(0, rect.width() - 8 - (value.isEmpty() ? 0 : valueWidth + 8));
        painter.drawText(QRect(rect.left() + 4, top, nameRoom, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(ToQString(currencies_[static_cast<std::size_t>(index)].name),
                                            Qt::ElideRight, nameRoom));
        if (!value.isEmpty()) {
            // QRect::right() is the last pixel inside the row, one less than left plus width; the
            // + 1 in the width below makes up for that.
            const int left = rect.right() - valueWidth - 4;
            painter.drawText(QRect(left, top, rect.right() - left + 1, metrics.height()),
                             Qt::AlignLeft | Qt::AlignTop, value);
        }
    }
    painter.setPen(kBorderGrey);
    const int left = rect.left();
    // One past the last pixel, unlike QRect::right(), and the same goes for bottom; hence the - 1
    // in the lines drawn below.
    const int right = rect.left() + rect.width();
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    painter.drawLine(left, top, left, bottom - 1);
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, bottom - 1, right - 1, top);
    // The first row alone draws its top line. A later row has the bottom line of the row above it
    // there, so a second one would look double.
    if (index == 0) painter.drawLine(right - 1, top, left, top);
}

void TTodayViewFrame::BtCalendarClick() {
    // The flag decides, not the button's check mark: ArrangeSidePanel sets the button and the
    // panel from it, so the two cannot drift apart.
    calendarPanelShown_ = !calendarPanelShown_;
    QTimer::singleShot(0, this, [this] { ArrangeSidePanel(); });
}

void TTodayViewFrame::BtCurrentMonthClick() {
    // Qt has flipped the check mark before it emits triggered, so the delayed Reload reads the new
    // choice.
    QTimer::singleShot(0, this, [this] { Reload(); });
}

void TTodayViewFrame::ArrangeSidePanel() {
    BtCalendar->setChecked(calendarPanelShown_);
    LeftPanel->setVisible(calendarPanelShown_);
    // With the side panel hidden the list keeps 8 pixels from the left edge; with it shown, the
    // splitter handle already separates the two.
    ListPanel->layout()->setContentsMargins(calendarPanelShown_ ? 0 : 8, 0, 8, 8);
    // Has to follow setVisible, because LeftSplitterMoved tests whether the side panel is hidden.
    LeftSplitterMoved();
}

// A width above the limit comes back cut to it with false, and nothing is stored. An accepted
// width is stored at once, for Attached and Activate to read.
bool TTodayViewFrame::LeftSplitterCanResize(int& newSize) {
    if (newSize > kMaxLeftPanelWidth) {
        newSize = kMaxLeftPanelWidth;
        return false;
    }
    GetSettings()->WriteInteger(section_, "LeftPanelWidth", newSize);
    return true;
}

// Sizes the spacer in the top strip so that the filters begin about where the list begins below,
// and repaints both summary boxes, whose contents are placed by width.
void TTodayViewFrame::LeftSplitterMoved() {
    // isHidden is true after an explicit hide and not merely because the window is not shown yet,
    // so a call from Localize before the first showing still gets the full calculation.
    if (LeftPanel->isHidden()) {
        Panel2->setFixedWidth(16);
        return;
    }
    // With a side panel of 300, a handle of 8 and a button 100 wide, the spacer is 300 + 8 - 100 -
    // 8 = 200. A button wider than the panel would make this negative, so 16 is the least, as with
    // a hidden panel.
    Panel2->setFixedWidth(
        std::max(16, LeftPanel->width() + LeftSplitter->handleWidth() - BtCalendar->width() - 8));
    SummaryPB->update();
    LBCurrencies->viewport()->update();
}

bool TTodayViewFrame::HasPrintableList() const {
    // Both lists are passed whichever one is shown, and eventsList_ may be null here.
    return RegisterOrEventsPrintable(*TransactionsFrame1, eventsList_);
}

void TTodayViewFrame::PrintList(VTUtils::TPrintPage& page, int& y, int unit) {
    // y is a reference handed straight on, so the caller gets back the position the printing
    // leaves in it.
    PrintRegisterOrEvents(*TransactionsFrame1, eventsList_, page, y, unit);
}
