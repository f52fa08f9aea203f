/*
 * Lets the user pick a begin and an end day, or take the whole span up to today with one button.
 * The constructor builds the controls; Execute then loads the caller's range, runs the dialog
 * modally and turns its result code into a new range or a refusal. The caller's two values are
 * written only on the paths that return true. Small helpers convert between date-time values and
 * QDate, both counting from 1 January 1970.
 */
#include "UnitDateRange.h"

#include "DataBase.h"
#include "DatePatterns.h"
#include "DialogService.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

#include <QCalendarWidget>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

const QDate kDay0(1970, 1, 1);

// The time of day is cut off. A value of kDateTimeDaysAt1970 + 59.5 becomes 59 days after 1
// January 1970, which is 1 March 1970.
QDate ToQDate(tavix::TDateTime value) {
    return kDay0.addDays(static_cast<qint64>(std::trunc(value)) - kDateTimeDaysAt1970);
}

tavix::TDateTime FromQDate(const QDate& date) {
    return static_cast<tavix::TDateTime>(kDay0.daysTo(date) + kDateTimeDaysAt1970);
}

QString ShortDate(DayCount day) {
    const Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
    return ToQString(FormatDateWith(day, formats.ShortDatePattern, formats));
}

} // namespace

TFormCalendar::TFormCalendar(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormCalendar"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    QFont formFont = font();
    formFont.setFamily(ToQString(GetDefaultFontName()));
    setFont(formFont);
    setWindowTitle(ToQString(Translate(13001, u"Custom Interval")));
    auto* grid = new QGridLayout(this);
    LbBegin = new QLabel(ToQString(Translate(13002, u"Begin")), this);
    LbBegin->setObjectName(QStringLiteral("LbBegin"));
    LbEnd = new QLabel(ToQString(Translate(13003, u"End")), this);
    LbEnd->setObjectName(QStringLiteral("LbEnd"));
    CalendarBegin = new QCalendarWidget(this);
    CalendarBegin->setObjectName(QStringLiteral("CalendarBegin"));
    CalendarEnd = new QCalendarWidget(this);
    CalendarEnd->setObjectName(QStringLiteral("CalendarEnd"));
    for (QCalendarWidget* calendar : {CalendarBegin, CalendarEnd}) {
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGridVisible(false);
        // A month calendar is picked from, not typed into: the toolkit's typed-date line read
        // "1.2.26" as a day in December of the clock's year and changed the period silently.
        calendar->setDateEditEnabled(false);
    }
    // Gets no text yet, because the text depends on the data base and on today's date; Execute
    // sets it on each run.
    BtTillToday = new QPushButton(this);
    BtTillToday->setObjectName(QStringLiteral("BtTillToday"));
    BtOk = new QPushButton(ToQString(Translate(1, u"OK")), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    grid->addWidget(LbBegin, 0, 0);
    grid->addWidget(LbEnd, 0, 1);
    grid->addWidget(CalendarBegin, 1, 0);
    grid->addWidget(CalendarEnd, 1, 1);
    grid->addWidget(BtTillToday, 2, 0, Qt::AlignLeft);
    grid->addWidget(BtOk, 2, 1, Qt::AlignRight);
    // Keeps the dialog at its size hint, so it adapts when Execute changes the font or the
    // button's text.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    // The code differs from Accepted (1) and Rejected (0), which lets Execute tell this button
    // from OK and from closing.
    connect(BtTillToday, &QPushButton::clicked, this, [this] { done(kTillTodayResult); });
}

bool TFormCalendar::Execute(tavix::TDateTime& start, tavix::TDateTime& end) {
    TDataBase* db = GetDataBase();
    const DayCount today = tavix::ADate::Today().count;
    DayCount first = today;
    // The smaller date wins, so the span cannot run backwards: if the first transaction lies ten
    // days ahead, both ends are today.
    if (db != nullptr && db->IsOpen()) first = std::min(db->GetFirstTransactionDate().count, today);
    // The font is set before the button is measured below, since its text width depends on it. A
    // size of zero or less leaves the font alone.
    if (const int size = GetSettings()->GetFormFontSize(); size > 0) {
        QFont formFont = font();
        formFont.setPointSize(size);
        setFont(formFont);
    }
    CalendarBegin->setSelectedDate(ToQDate(start));
    CalendarEnd->setSelectedDate(ToQDate(end));
    BtTillToday->setText(ShortDate(first) + QStringLiteral(" - ") + ShortDate(today));
    // The text width plus 16 pixels of padding: a text of 150 pixels gives a button of 166.
    BtTillToday->setFixedWidth(BtTillToday->fontMetrics().horizontalAdvance(BtTillToday->text()) + 16);
    const int result = Dialogs().ExecModal(*this);
    if (result == QDialog::Accepted) {
        const tavix::TDateTime begin = FromQDate(CalendarBegin->selectedDate());
        const tavix::TDateTime last = FromQDate(CalendarEnd->selectedDate());
        // The same day in both calendars passes and gives a period of one day.
        if (last < begin) return false;
        start = begin;
        end = last;
        return true;
    }
    if (result == kTillTodayResult) {
        // Uses the days worked out before the dialog opened, so the range matches the button's
        // text even if midnight passes meanwhile. The calendars' selections are ignored.
        start = static_cast<tavix::TDateTime>(DateTimeDaysFromDayCount(first));
        end = static_cast<tavix::TDateTime>(DateTimeDaysFromDayCount(today));
        return true;
    }
    return false;
}
