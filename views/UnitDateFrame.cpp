/*
 * Holds one date range and offers several ways to change it: the arrows, the interval menu, the
 * custom dialog and the host's SetPeriod. All of them end in ChangePeriod, which orders and stores
 * the two ends, renews the caption and, for changes made by the user, posts Rebuild to the owner.
 * The range is stored as date-time values, while stepping and interval arithmetic use day counts,
 * so WholeDays and DateTimeOf convert between them. The host must call Attach before Localize and
 * SetPeriod, because both do nothing on a detached selector.
 */
#include "UnitDateFrame.h"

#include "DataBase.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "UnitDateRange.h"
#include "Utils.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {

// Drops the time of day and moves the origin to 1 January 1970. A value of kDateTimeDaysAt1970 +
// 31.75 is cut to 31 days past the origin, which is 1 February 1970.
DayCount WholeDays(tavix::TDateTime value) {
    return static_cast<DayCount>(std::trunc(value)) - static_cast<DayCount>(kDateTimeDaysAt1970);
}

// The way back from WholeDays. The result has no time of day, so ranges that were stepped or
// chosen from the menu start and end on whole values.
tavix::TDateTime DateTimeOf(DayCount day) {
    return static_cast<tavix::TDateTime>(DateTimeDaysFromDayCount(day));
}

} // namespace

TDateFrame::TDateFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DateFrame1"));
    // At least 250 pixels; a longer period text in the user's language and font widens it.
    setMinimumWidth(250);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    DatePanel = new QWidget(this);
    DatePanel->setObjectName(QStringLiteral("DatePanel"));
    outer->addWidget(DatePanel);
    auto* row = new QHBoxLayout(DatePanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BtPrev = new QToolButton(DatePanel);
    BtPrev->setObjectName(QStringLiteral("BtPrev"));
    BtPrev->setFixedWidth(30);
    BtPrev->setIcon(SymbolicIcon(QStringLiteral("go-previous-symbolic")));
    BtPrev->setAutoRaise(true);
    BtRange = new QToolButton(DatePanel);
    BtRange->setObjectName(QStringLiteral("BtRange"));
    // The caption button takes all the width the arrows leave. At the minimum of 250 pixels, two
    // arrows of 30 leave it 190, as margins and spacing are zero.
    BtRange->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BtRange->setAutoRaise(true);
    BtNext = new QToolButton(DatePanel);
    BtNext->setObjectName(QStringLiteral("BtNext"));
    BtNext->setFixedWidth(30);
    BtNext->setIcon(SymbolicIcon(QStringLiteral("go-next-symbolic")));
    BtNext->setAutoRaise(true);
    row->addWidget(BtPrev);
    row->addWidget(BtRange, 1);
    row->addWidget(BtNext);

    DefIntervalMenu = new QMenu(this);
    DefIntervalMenu->setObjectName(QStringLiteral("DefIntervalMenu"));
    // Items appear in the menu in the order of these calls. The English captions stand until
    // Localize replaces them, for which the returned actions are kept.
    auto addItem = [this](const char* name, const char* caption, const char* icon,
                          void (TDateFrame::*handler)()) {
        QAction* item =
            DefIntervalMenu->addAction(SymbolicIcon(QString::fromLatin1(icon)), QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return item;
    };
    BtDay = addItem("BtDay", "Day", "x-office-calendar-symbolic", &TDateFrame::BtDayClick);
    BtWeek = addItem("BtWeek", "Week", "view-list-symbolic", &TDateFrame::BtWeekClick);
    BtMonth = addItem("BtMonth", "Month", "view-grid-symbolic", &TDateFrame::BtMonthClick);
    BtQuarter = addItem("BtQuarter", "Quarter", "view-app-grid-symbolic", &TDateFrame::BtQuarterClick);
    BtYear = addItem("BtYear", "Year", "view-continuous-symbolic", &TDateFrame::BtYearClick);
    DefIntervalMenu->addSeparator();
    BtCustom = addItem("BtCustom", "Custom", "document-edit-symbolic", &TDateFrame::BtCustomClick);

    connect(BtPrev, &QToolButton::clicked, this, [this] { BtPrevClick(); });
    connect(BtNext, &QToolButton::clicked, this, [this] { BtNextClick(); });
    connect(BtRange, &QToolButton::clicked, this, [this] { BtRangeClick(); });

    // Until a host attaches and localises the selector, captions use the locale's month names.
    const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
    monthNames_ = formats.LongMonthNames;
}

TDateFrame::~TDateFrame() = default;

// A second call is ignored until Detach, so the first owner stays. The first Attach blanks the
// month names set by the constructor, and Localize has to fill them again. After a Detach and a
// new Attach the translated names are kept, because monthNamesSet_ stays true.
void TDateFrame::Attach(const WindowHandle& owner, bool keepNarrow) {
    if (attached_) return;
    owner_ = owner;
    keepNarrow_ = keepNarrow;
    if (!monthNamesSet_) monthNames_.fill(std::u16string());
    attached_ = true;
    // keepNarrow_ may just have changed without a resize event, so the margin is worked out here
    // as well.
    DatePanelResize();
}

// The range and the month names survive. ChangePeriod can still store a new range afterwards, but
// posts nothing.
void TDateFrame::Detach() {
    owner_.clear();
    attached_ = false;
}

void TDateFrame::Localize() {
    if (!attached_) return;
    const QLocale locale = QLocale::system();
    // Text numbers 100 to 111 stand for January to December, while QLocale counts months from 1.
    // For i = 2 this asks for text 102 with the locale's name of month 3, March.
    for (int i = 0; i < 12; ++i)
        monthNames_[static_cast<std::size_t>(i)] =
            Translate(static_cast<std::uint32_t>(100 + i),
                      ToU16(locale.standaloneMonthName(i + 1, QLocale::LongFormat)));
    monthNamesSet_ = true;
    BtCustom->setText(ToQString(Translate(1051, u"Custom")));
    BtDay->setText(ToQString(Translate(21012, u"Day")));
    BtWeek->setText(ToQString(Translate(21011, u"Week")));
    BtMonth->setText(ToQString(Translate(21013, u"Month")));
    BtQuarter->setText(ToQString(Translate(21014, u"Quarter")));
    BtYear->setText(ToQString(Translate(21015, u"Year")));
    // The caption contains month names, so it is rebuilt after they have changed.
    UpdateCaption();
}

void TDateFrame::SetPeriod(tavix::ADate start, tavix::ADate end) {
    if (!attached_) return;
    // Read before ChangePeriod, which may return early, so the week start is refreshed even when
    // the range stays the same. Without a data base the previous value is kept.
    if (TDataBase* db = GetDataBase(); db != nullptr) firstDayOfWeek_ = db->dataBaseHeader.firstDayOfWeek;
    ChangePeriod(false, start.ToDateTime(), end.ToDateTime());
}

void TDateFrame::ChangePeriod(bool notify, tavix::TDateTime start, tavix::TDateTime end) {
    // Choosing Month while the current month is already shown ends here and causes no needless
    // reload.
    if (start == rangeStart_ && end == rangeEnd_) return;
    // Keeps the start at or before the end, which the stepping code and the owner can then rely
    // on.
    if (start > end) std::swap(start, end);
    rangeStart_ = start;
    rangeEnd_ = end;
    UpdateCaption();
    // Comes last, so the owner finds the new range already stored when it reads FirstDay and
    // LastDay.
    if (attached_ && notify) PostWindowMessage(owner_, FrameMessage::Rebuild, 0, 0);
}

void TDateFrame::UpdateCaption() {
    BtRange->setText(ToQString(FormatDateRange(WholeDays(rangeStart_), WholeDays(rangeEnd_), monthNames_)));
}

void TDateFrame::ExecuteCommand(int code) {
    if (code == static_cast<int>(PanelCommand::PreviousInterval))
        BtPrevClick();
    else if (code == static_cast<int>(PanelCommand::NextInterval))
        BtNextClick();
}

// popup returns at once; the choice arrives later through the triggered signal of the menu item.
void TDateFrame::BtRangeClick() {
    DefIntervalMenu->popup(QCursor::pos());
}

// Steps from the range on show, not from today, so repeated clicks move further back each time.
void TDateFrame::BtPrevClick() {
    const TDayRange moved = StepPeriod({WholeDays(rangeStart_), WholeDays(rangeEnd_)}, -1);
    ChangePeriod(true, DateTimeOf(moved.first), DateTimeOf(moved.last));
}

void TDateFrame::BtNextClick() {
    const TDayRange moved = StepPeriod({WholeDays(rangeStart_), WholeDays(rangeEnd_)}, +1);
    ChangePeriod(true, DateTimeOf(moved.first), DateTimeOf(moved.last));
}

// Takes the interval around today, whatever is on show: after paging back to an earlier month,
// Month returns to the current one. The week start matters for Week and comes from the last
// SetPeriod.
void TDateFrame::ChooseInterval(TPeriodInterval interval) {
    const TDayRange range = IntervalContaining(interval, tavix::ADate::Today().count, firstDayOfWeek_);
    ChangePeriod(true, DateTimeOf(range.first), DateTimeOf(range.last));
}

void TDateFrame::BtDayClick() {
    ChooseInterval(TPeriodInterval::Day);
}
void TDateFrame::BtWeekClick() {
    ChooseInterval(TPeriodInterval::Week);
}
void TDateFrame::BtMonthClick() {
    ChooseInterval(TPeriodInterval::Month);
}
void TDateFrame::BtQuarterClick() {
    ChooseInterval(TPeriodInterval::Quarter);
}
void TDateFrame::BtYearClick() {
    ChooseInterval(TPeriodInterval::Year);
}

// The dialog works on copies, so cancelling it leaves the stored range as it was.
void TDateFrame::BtCustomClick() {
    TFormCalendar dialog(this);
    tavix::TDateTime start = rangeStart_;
    tavix::TDateTime end = rangeEnd_;
    if (dialog.Execute(start, end)) ChangePeriod(true, start, end);
}

void TDateFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    DatePanelResize();
}

// Caps the content at 300 pixels by turning the rest into a right margin: a width of 420 gives a
// margin of 120, and a width below 300 gives none.
void TDateFrame::DatePanelResize() {
    if (!keepNarrow_) return;
    const int margin = width() >= 300 ? width() - 300 : 0;
    layout()->setContentsMargins(0, 0, margin, 0);
}
