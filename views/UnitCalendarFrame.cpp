/*
 * Shows a period as a grid of days, seven to a row, and opens the selected day. After Attach and
 * the option setters, Fill queries the database, BuildCells turns the result into cells_,
 * LayoutGrid sizes the grid from it, and DrawCell paints from it when the grid calls back. cells_
 * runs row by row, and grid row 0 holds the weekday names, so a day's index is (row - 1) * 7 +
 * column. Changes made here do not refill the grid directly: NotifyOwner posts Rebuild to the
 * owner.
 */
#include "UnitCalendarFrame.h"

#include "CalendarGrid.h"
#include "DataBase.h"
#include "ListItemDrawing.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "WaitCursor.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kStripHeight = 24;
constexpr int kLineHeight = 24;
constexpr int kGroupLineHeight = 29;
// The strip covers offsets 0 to 23 and its separator is drawn at offset 24, so the first line
// starts at 25.
constexpr int kFirstLineTop = 25;
constexpr int kIconSize = 16;

// Marks of the line and day pictures.
enum Mark : int {
    // These numbers are positions in TransactionIcons, which the constructor fills by counting
    // from 0 to kMarkTaskCompleted. A new mark at the end needs that loop's bound moved as well.
    kMarkExpense = 0,
    kMarkIncome = 1,
    kMarkTransfer = 2,
    kMarkMore = 3,
    // Position 4 has no mark. DrawMark returns a transparent picture for it, which keeps the later
    // marks at their own positions in the list.
    kMarkMovement = 5,
    kMarkTasks = 6,
    kMarkEvent = 7,
    kMarkTaskFailed = 8,
    kMarkTaskInProgress = 9,
    kMarkTaskCompleted = 10,
};

const QColor kGray = QColor::fromRgb(0x808080);
const QColor kMaroon = QColor::fromRgb(0x800000);
const QColor kWeekend = QColor::fromRgb(0xF9D4D4);
const QColor kStripLine = QColor::fromRgb(0xD8D8D8);

// Paints on a transparent square in fixed coordinates that assume 16 pixels, so a change of
// kIconSize means redrawing the shapes. An unknown mark gives an empty picture.
QPixmap DrawMark(int mark) {
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2.5, 2.5, 11, 11);
    // Sets up an outline shape: the brush is cleared so that drawRect leaves the box hollow. The
    // filled marks set their own pen and brush instead.
    const auto pen = [&](unsigned rgb, double width = 2) {
        painter.setPen(QPen(QColor::fromRgb(rgb), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
    };
    switch (mark) {
    case kMarkExpense:
        pen(0xB03030);
        painter.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case kMarkIncome:
        pen(0x2E8B2E);
        painter.drawLine(QPointF(3, 8), QPointF(13, 8));
        painter.drawLine(QPointF(8, 3), QPointF(8, 13));
        break;
    case kMarkTransfer:
        pen(0x3060B0, 1.6);
        painter.drawLine(QPointF(2, 5.5), QPointF(13, 5.5));
        painter.drawLine(QPointF(10, 2.5), QPointF(13, 5.5));
        painter.drawLine(QPointF(3, 10.5), QPointF(14, 10.5));
        painter.drawLine(QPointF(6, 13.5), QPointF(3, 10.5));
        break;
    case kMarkMore:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(0x606060));
        for (double x : {3.5, 8.0, 12.5})
            painter.drawEllipse(QPointF(x, 11), 1.5, 1.5);
        break;
    case kMarkMovement:
        painter.setPen(QPen(QColor::fromRgb(0x8A6D10), 1));
        painter.setBrush(QColor::fromRgb(0xE8C040));
        painter.drawEllipse(box);
        break;
    case kMarkTasks:
        pen(0x3060B0, 1.5);
        painter.drawRect(box);
        painter.drawLine(QPointF(5, 8), QPointF(7.5, 10.5));
        painter.drawLine(QPointF(7.5, 10.5), QPointF(11.5, 5));
        break;
    case kMarkEvent:
        painter.setPen(QPen(QColor::fromRgb(0x6A3D9A), 1));
        painter.setBrush(QColor::fromRgb(0xB890E0));
        painter.drawEllipse(QRectF(4, 4, 8, 8));
        break;
    case kMarkTaskFailed:
        pen(0xB03030);
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case kMarkTaskInProgress:
        pen(0x606060, 1.5);
        painter.drawRect(box);
        break;
    case kMarkTaskCompleted:
        pen(0x2E8B2E);
        painter.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
        painter.drawLine(QPointF(6.5, 12), QPointF(13, 4));
        break;
    default:
        break;
    }
    return picture;
}

// With days counted from 0 for Monday, as in Fill, 5 and 6 are Saturday and Sunday, whichever day
// the week starts on.
bool IsWeekend(tavix::ADate date) {
    return date.DayOfWeek() >= 5;
}

// The period and the bar's reference lists, which the transaction and the event query both take.
template <class Query>
Query PeriodQuery(tavix::ADate firstDay, tavix::ADate lastDay, const TCalendarFilterValues& filters) {
    // Fill adds what differs between the two: accounts and favourites for transactions, priority
    // for events, and a status that comes from a separate filter value for each.
    Query query;
    query.firstDay = firstDay;
    query.lastDay = lastDay;
    query.categories = filters.categories;
    query.familyMembers = filters.familyMembers;
    query.payees = filters.payees;
    query.projects = filters.projects;
    query.tags = filters.tags;
    return query;
}

} // namespace

TCalendarFrame::TCalendarFrame(QWidget* parent)
    : QWidget(parent), TransactionIcons(QSize(kIconSize, kIconSize)) {
    setObjectName(QStringLiteral("CalendarFrame"));
    receiver_ = std::make_unique<TMessageReceiver>([this](unsigned message, std::int64_t, std::int64_t) {
        // The filter bar's and the grid's own changes travel on to the host.
        if (message == FrameMessage::Rebuild) NotifyOwner();
        return std::int64_t{0};
    });
    // The pictures have to be added in the order of the Mark numbers, without a gap, because the
    // drawing code passes a Mark as the index.
    for (int mark = 0; mark <= kMarkTaskCompleted; ++mark)
        TransactionIcons.Add(QIcon(DrawMark(mark)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    FilterPanel = new QWidget(this);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    // As high as the quick-filter bar needs at the user's font, 40 pixels at the least.
    FilterPanel->setMinimumHeight(40);
    // A fixed vertical policy keeps the panel at its own height, so the spare room goes to the
    // grid, which is added with a stretch of 1.
    FilterPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* filterLayout = new QVBoxLayout(FilterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    // The panel starts hidden, and its visibility has a meaning beyond looks: Fill and
    // OpenSelectedDay both test it to decide whether the bar's filters are in force.
    FilterPanel->hide();
    layout->addWidget(FilterPanel);
    CalendarGrid = new TCalendarGrid(this);
    layout->addWidget(CalendarGrid, 1);
    CalendarGrid->OnDrawCell = [this](QPainter& painter, int column, int row, const QRect& rect) {
        DrawCell(painter, column, row, rect);
    };
    CalendarGrid->OnDoubleClick = [this] { OpenSelectedDay(); };
    // Row heights and column widths depend on the viewport, so a resize lays the grid out again
    // from the cells already built, without a query.
    CalendarGrid->OnResize = [this] { LayoutGrid(); };
}

// The receiver's callback captures this and reads members through NotifyOwner, so it is detached
// while the frame is still whole.
TCalendarFrame::~TCalendarFrame() {
    receiver_->Detach();
}

// Has to come before the first Fill, which returns at once without an attached database. compact
// chooses between the small cells with marks and the full cells with lines.
void TCalendarFrame::Attach(const WindowHandle& owner, bool compact, const std::string& section) {
    owner_ = owner;
    db_ = GetDataBase();
    compact_ = compact;
    groupIcons_ = static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
    section_ = section;
    attached_ = true;
}

// Stops Fill and NotifyOwner from doing anything. cells_ is kept, so the grid can still be
// painted; DrawCell tests db_ for null and leaves the line amounts empty.
void TCalendarFrame::Detach() {
    attached_ = false;
    owner_.clear();
    db_ = nullptr;
}

// Month texts have the numbers 100 to 111 and fall back to the system's names: for March, month is
// 2, the text is 102 and Qt is asked for month 3. The month, group and transfer names are handed
// over in BuildCells, so a new language reaches the cells with the next Fill. The weekday names
// are made in Fill, as they depend on the first day of the week.
void TCalendarFrame::Localize() {
    const QLocale locale = QLocale::system();
    for (int month = 0; month < 12; ++month)
        monthNames_[static_cast<std::size_t>(month)] = Translate(
            static_cast<std::uint32_t>(100 + month), locale.standaloneMonthName(month + 1).toStdU16String());
    todayCaption_ = ToQString(Translate(24000, u"Today"));
    noGroupName_ = Translate(24001, u"<none>");
    transferName_ = Translate(15, u"Transfer");
}

// Only stores the choices. The first two decide what Fill queries, so a change to them needs a new
// Fill before the cells hold the right list.
void TCalendarFrame::SetViewOptions(const TViewOptions& options) {
    showTransactions_ = options.showTransactions;
    showEvents_ = options.showEvents;
    runningBalance_ = options.runningBalance;
    cashFlow_ = options.cashFlow;
    minimumCellHeight_ = options.minimumCellHeight;
}

// BuildCells passes the grouping on and DrawCell tests it when painting, so a change should be
// followed by Fill to keep the group lines and the drawing in agreement.
void TCalendarFrame::SetGrouping(calendar::TGrouping grouping) {
    grouping_ = grouping;
}

calendar::TGrouping TCalendarFrame::GroupingOf(TGroupBy groupBy) {
    using calendar::TGrouping;
    // The first flag set wins, in this order: with both byCategory and byPayee set, the result is
    // Category. With none of the four set it is None.
    return groupBy.byCategory       ? TGrouping::Category
           : groupBy.byFamilyMember ? TGrouping::FamilyMember
           : groupBy.byPayee        ? TGrouping::Payee
           : groupBy.byProject      ? TGrouping::Project
                                    : TGrouping::None;
}

void TCalendarFrame::SetFilterBar(TCalendarFilterBar bar) {
    // Handing in the same widget with new callbacks keeps it. A replaced widget is deleted later,
    // from the event loop, so one of its own handlers may still be running during this call.
    if (filterBar_.widget != nullptr && filterBar_.widget != bar.widget) filterBar_.widget->deleteLater();
    filterBar_ = std::move(bar);
    // The layout puts the widget under FilterPanel, which becomes its parent and destroys it with
    // the panel.
    if (filterBar_.widget != nullptr) FilterPanel->layout()->addWidget(filterBar_.widget);
}

void TCalendarFrame::ShowFilterPanel(bool show) {
    FilterPanel->setVisible(show);
    // The panel is made visible first, so the search field is already on show when it is asked to
    // take the focus. Neither step refills the grid.
    if (show && filterBar_.focusSearch) filterBar_.focusSearch();
}

// Without an attached owner the notice is dropped, so a late callback after Detach has no effect.
void TCalendarFrame::NotifyOwner() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

void TCalendarFrame::ExecuteCommand(int code) {
    if (code == 3) OpenSelectedDay();
}

// Reads the options set earlier, gathers the filters, runs one or both queries and rebuilds the
// cells. The status arguments count only while the filter panel is not in use; otherwise the bar's
// own values replace them.
void TCalendarFrame::Fill(const std::set<std::uint64_t>& accounts, bool transactionStatusOn,
                          tavix::ADate firstDay, tavix::ADate lastDay, std::uint64_t currency,
                          std::uint8_t transactionStatus, bool eventStatusOn, std::uint8_t eventStatus) {
    // Returning here leaves the previous cells in place.
    if (!attached_ || db_ == nullptr) return;
    TDataBase& db = *db_;
    const bool transactionsMode = showTransactions_;
    // The bar is told which list is shown before its values are read further down, so they are
    // gathered for the right mode.
    if (filterBar_.setContext) filterBar_.setContext(transactionsMode);

    firstDayOfWeek_ = db.FirstDayOfWeek();
    const QLocale locale = QLocale::system();
    for (int i = 0; i < 7; ++i) {
        // Turns the week so that it begins on the chosen day. With firstDayOfWeek_ 6, column 0
        // gets day 6, Sunday, with text 206, or 213 when compact; column 1 wraps round to day 0,
        // Monday, with text 200 or 207.
        const int day = (firstDayOfWeek_ + i) % 7; // 0 Monday
        const QString fallback =
            locale.dayName(day + 1, compact_ ? QLocale::ShortFormat : QLocale::LongFormat); // 1 Monday
        weekdays_[static_cast<std::size_t>(i)] = ToQString(
            Translate(static_cast<std::uint32_t>((compact_ ? 207 : 200) + day), fallback.toStdU16String()));
    }

    // The caller may pass accounts_ itself to fill again with the same accounts, and then there is
    // nothing to copy.
    if (&accounts != &accounts_) accounts_ = accounts;
    currency_ = currency;
    firstDay_ = firstDay;
    lastDay_ = lastDay;
    // A period given backwards is turned round, since the queries and the cells take firstDay_ as
    // the earlier end.
    if (firstDay_ > lastDay_) std::swap(firstDay_, lastDay_);

    TCalendarFilterValues filters;
    filters.transactionStatusOn = transactionStatusOn;
    filters.transactionStatus = transactionStatus;
    filters.eventStatusOn = eventStatusOn;
    filters.eventStatus = eventStatus;
    // Cleared first, so that a search from an earlier fill does not linger once the panel is
    // hidden.
    search_.clear();
    // isVisible is also false while a parent is hidden, and then the arguments set above stay in
    // force.
    if (FilterPanel->isVisible() && filterBar_.values) {
        // This replaces the whole structure, including the statuses just copied from the
        // arguments.
        filters = filterBar_.values();
        // The search text is in neither query. It goes to calendar::BuildCells in upper case,
        // through the request.
        search_ = QString::fromStdU16String(filters.search).toUpper().toStdU16String();
    }

    std::vector<tavix::TTransaction> transactions;
    std::vector<tavix::TEvent> events;
    // A compact cell shows marks for movements and for events side by side, so compact mode needs
    // both lists whatever the view options say. A list that is not queried stays empty.
    if (transactionsMode || compact_) {
        auto query = PeriodQuery<tavix::TTransactionQuery>(firstDay_, lastDay_, filters);
        query.accounts = accounts_;
        query.favouritesFilterOn = filters.favouritesOn;
        query.favouritesWanted = filters.favouritesWanted;
        query.statusFilterOn = filters.transactionStatusOn;
        query.statusWanted = filters.transactionStatus;
        db.QueryTransactions(transactions, currency_, query);
    }
    if (showEvents_ || compact_) {
        auto query = PeriodQuery<tavix::TEventQuery>(firstDay_, lastDay_, filters);
        query.priorityFilterOn = filters.priorityOn;
        query.priorityWanted = filters.priority;
        query.statusFilterOn = filters.eventStatusOn;
        query.statusWanted = filters.eventStatus;
        db.QueryEvents(events, query);
    }
    BuildCells(transactions, events);
}

void TCalendarFrame::BuildCells(const std::vector<tavix::TTransaction>& transactions,
                                const std::vector<tavix::TEvent>& events) {
    const WaitCursor hourglass;
    calendar::TCellRequest request;
    request.firstDay = firstDay_;
    request.lastDay = lastDay_;
    request.firstDayOfWeek = firstDayOfWeek_;
    request.accounts = accounts_;
    request.currency = currency_;
    request.grouping = grouping_;
    request.search = search_;
    request.monthNames = monthNames_;
    request.noGroupName = noGroupName_;
    request.transferName = transferName_;
    // Kept for the drawing as well: DrawCell judges overdue transactions by this date until the
    // next fill.
    today_ = tavix::ADate::Today();
    cells_ = calendar::BuildCells(*db_, request, transactions, events);
    // The keys start on today, or on the period's first day when today is not shown.
    std::size_t home = cells_.size();
    // home equal to the number of cells means nothing found yet. The first day in the period is
    // taken, and later replaced if today turns up: for a period from the 1st to the 30th with
    // today the 15th, the 1st is held until the loop reaches the 15th and stops.
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].inPeriod && (home == cells_.size() || cells_[i].date == today_)) {
            home = i;
            if (cells_[i].date == today_) break;
        }
    // The added 1 skips the weekday row: index 16 is column 2, row 3. With no day in the period
    // the home cell is set to -1, -1.
    if (home < cells_.size())
        CalendarGrid->SetHomeCell(static_cast<int>(home % 7), static_cast<int>(home / 7) + 1);
    else
        CalendarGrid->SetHomeCell(-1, -1);
    // Comes last because the row count is taken from the new cells_.
    LayoutGrid();
}

void TCalendarFrame::LayoutGrid() {
    // 35 cells give 6 rows, counting the weekday row. Before the first fill there is just that one
    // row, and a resize then leaves the grid's layout alone.
    const int rowCount = static_cast<int>(cells_.size() / 7) + 1;
    if (rowCount < 2) return;
    const QSize client = CalendarGrid->viewport()->size();
    CalendarGrid->SetLayout(calendar::RowHeights(client.height(), rowCount, minimumCellHeight_),
                            calendar::ColumnWidths(client.width()));
}

// Reached by a double click and by command 3. It does nothing for the weekday row or for days
// outside the period, even though such days are drawn.
void TCalendarFrame::OpenSelectedDay() {
    const int row = CalendarGrid->SelectedRow();
    const int column = CalendarGrid->SelectedColumn();
    if (row < 1 || column < 0) return;
    const std::size_t index = static_cast<std::size_t>((row - 1) * 7 + column);
    if (index >= cells_.size() || !cells_[index].inPeriod) return;
    // The window would show the whole day, the filtered-out events too: it gets the cell's.
    if (!showTransactions_ && FilterPanel->isVisible() && eventListOpener_) {
        // A copy, because a refill while the window is open would replace cells_ and the list
        // inside it.
        const std::vector<tavix::TEvent> events = cells_[index].events;
        eventListOpener_(this, events);
        // The notice waits for the event loop, with this frame as its context, so it is dropped if
        // the frame is destroyed before then.
        QTimer::singleShot(0, this, [this] { NotifyOwner(); });
        return;
    }
    if (!dayOpener_) return;
    // Copies: the window may refill the grid while it is open.
    const tavix::ADate day = cells_[index].date;
    const std::set<std::uint64_t> accounts = accounts_;
    dayOpener_(this, showTransactions_, day, accounts, currency_);
    // The owner is told after the opener returns, whether or not the window changed something, as
    // it gives no result to test here.
    NotifyOwner();
}

// right and bottom lie one pixel past the cell, unlike QRect::right(): for a left of 100 and a
// width of 50, right is 150 and the last pixel is 149. Cells draw their own left edge, and column
// 6 adds the right edge that has no neighbour to draw it.
void TCalendarFrame::DrawHeader(QPainter& painter, int column, const QRect& rect) {
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    FillGradient(painter, rect, QColor::fromRgb(0xFFFFFF), QColor::fromRgb(0xF0F0F0));
    painter.setPen(kGray);
    painter.drawLine(left, top, right - 1, top);
    painter.drawLine(left, top, left, bottom - 1);
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    if (column == 6) painter.drawLine(right - 1, top, right - 1, bottom - 1);
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter, weekdays_[static_cast<std::size_t>(column)]);
}

// Paints in layers: background, day strip and borders, then the day number, then the balance and
// cash-flow strips from the bottom up, and last the marks or lines in what remains. Row 0 goes to
// DrawHeader instead.
void TCalendarFrame::DrawCell(QPainter& painter, int column, int row, const QRect& rect) {
    QFont font = this->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    painter.setFont(font);
    if (row == 0) {
        DrawHeader(painter, column, rect);
        return;
    }
    const std::size_t index = static_cast<std::size_t>((row - 1) * 7 + column);
    if (index >= cells_.size()) return;
    const calendar::TCalendarCell& cell = cells_[index];
    const QPalette& colours = palette();
    const tavix::ADate today = tavix::ADate::Today();
    const bool isToday = cell.date == today;
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();

    QColor background = cell.inPeriod ? colours.color(QPalette::Base) : colours.color(QPalette::Button);
    // In compact mode the whole cell carries the colour, and today is tested last so that it wins
    // over a weekend. In full mode the same choice colours only the strip at the top.
    if (compact_ && cell.inPeriod) {
        if (IsWeekend(cell.date)) background = kWeekend;
        if (isToday) background = colours.color(QPalette::Highlight);
    }
    painter.fillRect(rect, background);
    if (!compact_ && cell.inPeriod) {
        const QColor strip = isToday                ? colours.color(QPalette::Highlight)
                             : IsWeekend(cell.date) ? kWeekend
                                                    : colours.color(QPalette::Button);
        painter.fillRect(QRect(left, top, rect.width(), kStripHeight), strip);
        painter.setPen(kStripLine);
        painter.drawLine(left, top + kStripHeight, right - 1, top + kStripHeight);
    }
    painter.setPen(kGray);
    painter.drawLine(left, top, left, bottom - 1);
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    if (column == 6) painter.drawLine(right - 1, top, right - 1, bottom - 1);

    // The period is tested first, so a day outside it stays grey even when it is today. Today's
    // text takes the Base colour because it lies on Highlight.
    const QColor textColour = !cell.inPeriod ? kGray
                              : isToday      ? colours.color(QPalette::Base)
                                             : QColor(Qt::black);
    painter.setPen(textColour);
    const QString dayText = ToQString(cell.dayText);
    if (compact_) {
        const QFontMetrics metrics(font);
        // drawText takes the baseline, hence the ascent added to the top. Subtracting the text's
        // width sets the number against the right edge.
        painter.drawText(right - 5 - metrics.horizontalAdvance(dayText), top + 2 + metrics.ascent(), dayText);
    } else {
        QFont large = font;
        large.setPointSize(12);
        large.setBold(true);
        painter.setFont(large);
        QFontMetrics metrics(large);
        const int offset = (kStripHeight - metrics.height()) / 2;
        const int dayLeft = right - 6 - metrics.horizontalAdvance(dayText);
        painter.drawText(dayLeft, top + offset + metrics.ascent(), dayText);
        large.setBold(false);
        painter.setFont(large);
        // Measured again, because the caption is not bold and the widths taken for the day number
        // no longer apply.
        metrics = QFontMetrics(large);
        // The caption gives way to the day's number rather than running into it: a month's short
        // name first, an ellipsis only where even that is too wide.
        const int captionRoom = std::max(0, dayLeft - 4 - (left + 6));
        QString caption = isToday ? todayCaption_ : ToQString(cell.monthCaption);
        // The caption for today has no short form, so it goes straight to the ellipsis when it is
        // too wide.
        if (!isToday && metrics.horizontalAdvance(caption) > captionRoom)
            caption = QLocale::system().standaloneMonthName(cell.date.Month() % 12 + 1, QLocale::ShortFormat);
        caption = metrics.elidedText(caption, Qt::ElideRight, captionRoom);
        painter.drawText(left + 6, top + (kStripHeight - metrics.height()) / 2 + metrics.ascent(), caption);
        painter.setFont(font);
    }
    // Days outside the period end here, with their number and, in full mode, a caption.
    if (!cell.inPeriod) return;

    const QFontMetrics metrics(font);
    // Gives the baseline that centres text in a strip: with top 100, height 24, font height 16 and
    // ascent 12 it is 100 + 4 + 12 = 116.
    const auto textIn = [&](const QRect& strip) {
        return strip.top() + (strip.height() - metrics.height()) / 2 + metrics.ascent();
    };
    // The lower end of the room for lines, moved up by the strips below. With bottom at 200, the
    // balance strip brings it to 176 and the cash-flow strip to 152.
    int limit = bottom;
    if (runningBalance_) {
        const QRect strip(left, bottom - kStripHeight, rect.width(), kStripHeight);
        const QString balance = ToQString(cell.balanceText);
        // Grey marks a balance carried over a day without movement, whatever its sign.
        painter.setPen(!cell.moved ? kGray : cell.balance < 0.0 ? kMaroon : QColor(Qt::black));
        painter.drawText(right - 4 - metrics.horizontalAdvance(balance), textIn(strip), balance);
        painter.setPen(kStripLine);
        painter.drawLine(left + 1, bottom - kStripHeight, right - 1, bottom - kStripHeight);
        limit = bottom - kStripHeight;
    }
    // Unlike the balance, this strip appears only on days with movement, so other days keep the
    // room for lines.
    if (cashFlow_ && cell.moved) {
        const QRect strip(left, limit - kStripHeight, rect.width(), kStripHeight);
        const QString flow = ToQString(cell.flowText);
        painter.setPen(cell.flow < 0.0 ? kMaroon : QColor::fromRgb(0x004400));
        painter.drawText(right - 4 - metrics.horizontalAdvance(flow), textIn(strip), flow);
        limit = strip.top();
    }

    if (compact_) {
        // The place tells the marks apart: movement at the top left, tasks at the bottom left,
        // plain events at the bottom right. An event counts as a task when its task field is not
        // 0.
        if (cell.moved) TransactionIcons.Draw(painter, left + 5, top + 5, kMarkMovement);
        const bool tasks =
            std::any_of(cell.events.begin(), cell.events.end(), [](const auto& e) { return e.task != 0; });
        const bool plain =
            std::any_of(cell.events.begin(), cell.events.end(), [](const auto& e) { return e.task == 0; });
        if (tasks) TransactionIcons.Draw(painter, left + 5, bottom - 20, kMarkTasks);
        if (plain) TransactionIcons.Draw(painter, right - 20, bottom - 20, kMarkEvent);
        return;
    }

    // Transactions win when both lists are switched on.
    const bool eventsMode = !showTransactions_;
    // Column 6 has a border on its right too, so its lines stop one pixel earlier. In a cell from
    // 0 to 100 they cover pixels 1 to 98, elsewhere 1 to 99.
    const int lineRight = column == 6 ? right - 1 : right;
    const auto lineRect = [&](int y, int height) { return QRect(left + 1, y, lineRight - left - 1, height); };
    const auto markAt = [&](const QRect& line, int mark) {
        TransactionIcons.Draw(painter, line.left() + 2, line.top() + (line.height() - kIconSize) / 2, mark);
    };

    if (grouping_ != calendar::TGrouping::None) {
        // The height passed on is measured from the top of the cell, so it still includes the day
        // strip. shown limits the loop and more calls for the mark below it.
        const calendar::TFittingLines fit =
            calendar::FitLines(limit - top, kGroupLineHeight, static_cast<int>(cell.groupLines.size()));
        for (int i = 0; i < fit.shown; ++i) {
            const calendar::TCategoryEntry& entry = cell.groupLines[static_cast<std::size_t>(i)];
            const QRect line = lineRect(top + kFirstLineTop + i * kGroupLineHeight, kGroupLineHeight);
            if (i % 2 == 0)
                FillGradient(painter, line, QColor::fromRgb(0xEBF4FE), QColor::fromRgb(0xCFE4FE));
            else
                FillGradient(painter, line, QColor::fromRgb(0xDCEBFC), QColor::fromRgb(0xC1DBFC));
            painter.setPen(QColor::fromRgb(0x7DA2CE));
            // The upper rule falls on the last pixel row of the line above, so neighbours share
            // one rule instead of showing two.
            painter.drawLine(line.left(), line.top() - 1, line.right(), line.top() - 1);
            painter.drawLine(line.left(), line.bottom(), line.right(), line.bottom());
            QString amount;
            if (!eventsMode) {
                amount = ToQString(db_ != nullptr ? db_->FormatAmount(entry.amount, currency_, false) : u"");
                // The small margin keeps a rounding remainder such as -0.00001 from being painted
                // as a negative amount.
                painter.setPen(entry.amount < -0.0001 ? kMaroon : QColor::fromRgb(0x003300));
            } else {
                amount = QString::number(entry.count);
                painter.setPen(Qt::black);
            }
            const int amountWidth = metrics.horizontalAdvance(amount);
            const QString name = ToQString(entry.name);
            const calendar::TGroupLineLayout layout =
                calendar::LayoutGroupLine(line.width(), metrics.horizontalAdvance(name), amountWidth);
            const int nameLeft = line.left() + layout.nameLeft;
            const QString shownName = metrics.elidedText(name, Qt::ElideRight, layout.nameRoom);
            if (layout.stacked) {
                // A stacked line puts the name above the amount. The 29 pixels split into 14 and
                // 15; taking the lower half as a difference loses no pixel to the division.
                const QRect upper(line.left(), line.top(), line.width(), line.height() / 2);
                const QRect lower(line.left(), line.top() + line.height() / 2, line.width(),
                                  line.height() - line.height() / 2);
                painter.drawText(line.right() + 1 - 4 - amountWidth, textIn(lower), amount);
                painter.setPen(Qt::black);
                painter.drawText(nameLeft, textIn(upper), shownName);
            } else {
                painter.drawText(line.right() + 1 - 4 - amountWidth, textIn(line), amount);
                painter.setPen(Qt::black);
                painter.drawText(nameLeft, textIn(line), shownName);
            }
            // Stacked lines go without an icon, as do all group lines when there is no icon list.
            if (groupIcons_ != nullptr && !layout.stacked)
                groupIcons_->Draw(painter, line.left() + 3,
                                  line.top() + (line.height() - groupIcons_->Height()) / 2, entry.image);
        }
        // The mark follows the last line shown: after 3 lines it is at top + 25 + 87 - 2, or top +
        // 110.
        if (fit.more)
            TransactionIcons.Draw(painter, left + 3, top + kFirstLineTop + fit.shown * kGroupLineHeight - 2,
                                  kMarkMore);
        return;
    }

    const int count = static_cast<int>(eventsMode ? cell.events.size() : cell.transactions.size());
    const calendar::TFittingLines fit = calendar::FitLines(limit - top, kLineHeight, count);
    for (int i = 0; i < fit.shown; ++i) {
        const QRect line = lineRect(top + kFirstLineTop + i * kLineHeight, kLineHeight);
        painter.fillRect(line, i % 2 == 0 ? QColor::fromRgb(0xFFFFFF) : QColor::fromRgb(0xF0F0F0));
        painter.setPen(QColor::fromRgb(0xE0E0E0));
        painter.drawLine(line.left(), line.bottom(), line.right(), line.bottom());
        QFont lineFont = font;
        if (!eventsMode) {
            // Inside this loop row names the entry and hides the grid row of the same name.
            const tavix::TTransaction& row = cell.transactions[static_cast<std::size_t>(i)];
            const bool overdue = calendar::IsOverdue(row, today_);
            // Overdue lines are grey and struck out, while occurrences are only grey.
            const bool dimmed = overdue || row.isOccurrence != 0;
            lineFont.setStrikeOut(overdue);
            painter.setFont(lineFont);
            // Measured in the line's own font, so that the amount is aligned by the width it is
            // really drawn with.
            const QFontMetrics lineMetrics(lineFont);
            const QString amount =
                ToQString(db_ != nullptr ? db_->FormatAmount(row.netAmount, currency_, false) : u"");
            const int amountWidth = lineMetrics.horizontalAdvance(amount);
            painter.setPen(dimmed ? kGray : row.netAmount < -0.0001 ? kMaroon : QColor::fromRgb(0x003300));
            painter.drawText(line.right() + 1 - 4 - amountWidth, textIn(line), amount);
            painter.save();
            // Keeps a long description clear of the amount. In a cell from 0 to 200 with an amount
            // 50 wide, the text may use 21 up to 138 and the amount starts at 146. A cell too
            // narrow gets a width of 0 and no description. IntersectClip narrows the clip already
            // set rather than replacing it.
            painter.setClipRect(QRect(line.left() + 20, line.top(),
                                      std::max(0, right - amountWidth - 12 - line.left() - 20),
                                      line.height()),
                                Qt::IntersectClip);
            painter.setPen(dimmed ? kGray : QColor(Qt::black));
            painter.drawText(line.left() + 20, textIn(line), ToQString(row.description));
            // Lifts the clip again, since the mark is drawn to the left of the clipped area.
            painter.restore();
            // Both accounts make a transfer and a source alone an expense; everything else,
            // including a line with neither account, gets the income mark.
            const int mark = row.sourceAccount != 0 && row.targetAccount != 0 ? kMarkTransfer
                             : row.sourceAccount != 0                         ? kMarkExpense
                                                                              : kMarkIncome;
            markAt(line, mark);
        } else {
            const tavix::TEvent& row = cell.events[static_cast<std::size_t>(i)];
            // Only a single event still in progress is black. A finished or failed one is grey and
            // struck out, and an occurrence in progress is grey without the strike.
            const bool plain = row.status == tavix::kTaskInProgress && row.occurrence == 0;
            lineFont.setStrikeOut(row.status != tavix::kTaskInProgress);
            painter.setFont(lineFont);
            painter.save();
            painter.setClipRect(QRect(line.left() + 22, line.top(),
                                      std::max(0, line.right() - line.left() - 22), line.height()),
                                Qt::IntersectClip);
            painter.setPen(plain ? QColor(Qt::black) : kGray);
            painter.drawText(line.left() + 22, textIn(line), ToQString(row.title));
            painter.restore();
            // The status chooses the mark for tasks only; an event that is no task keeps
            // kMarkEvent even when its title is struck out.
            const int mark = row.task == 0                         ? kMarkEvent
                             : row.status == tavix::kTaskFailed    ? kMarkTaskFailed
                             : row.status == tavix::kTaskCompleted ? kMarkTaskCompleted
                                                                   : kMarkTaskInProgress;
            markAt(line, mark);
        }
        // Puts back the font without the strike before the next line or cell is drawn.
        painter.setFont(font);
    }
    if (fit.more) {
        // After 4 lines y is top + 25 + 96, or top + 121; in the event list the mark sits two
        // pixels higher.
        const int y = top + kFirstLineTop + fit.shown * kLineHeight;
        TransactionIcons.Draw(painter, left + 3, eventsMode ? y - 2 : y, kMarkMore);
    }
}
