#pragma once

// The modal dialog of a custom period: a begin and an end calendar, OK, and a button that takes
// the range from the first transaction of the data base to today.

#include "ADate.h"

#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;

class TFormCalendar final : public QDialog {
    Q_OBJECT

public:
    // The till-today button closes the dialog with this result.
    static constexpr int kTillTodayResult = 8;

    explicit TFormCalendar(QWidget* owner = nullptr);

    // True with the chosen range in start and end; false, both unchanged, when cancelled or when
    // the end lies before the begin.
    bool Execute(tavix::TDateTime& start, tavix::TDateTime& end);

    QLabel* LbBegin;
    QCalendarWidget* CalendarBegin;
    QLabel* LbEnd;
    QCalendarWidget* CalendarEnd;
    QPushButton* BtTillToday;
    QPushButton* BtOk;
};
