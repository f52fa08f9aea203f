#pragma once
// Edits one recurrence rule inside an entry editor: the kind, the weekdays or months, the day of
// the month or the number of days, the week parity, the start and an optional end. The frame
// keeps its own copy of the rule; LoadFrom shows one and StoreTo hands it back.
#include <QWidget>

#include "Messages.h"
#include "Recurrence.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;

class TFrameSchedule : public QWidget {
    Q_OBJECT

public:
    explicit TFrameSchedule(QWidget* parent = nullptr);

    void Initialize(WindowHandle owner);
    void LoadFrom(const tavix::TRecurrence& recurrence);
    void StoreTo(tavix::TRecurrence& recurrence);
    void SetKind(int kind);
    int Kind() const { return rule_.kind; }
    int GetPreferredHeight() const;
    void FitCheckList();

    QComboBox* TypeList() const { return cbType_; }
    QComboBox* WeekList() const { return cbEveryWeek_; }
    QComboBox* DayOfMonthList() const { return cbDayOfMonth_; }
    QLineEdit* EveryDayField() const { return edEveryDay_; }
    QListWidget* CheckList() const { return checkBoxList_; }
    QLabel* CurrentWeekLabel() const { return lbCurrentWeek_; }
    QDateEdit* BeginDate() const { return edBeginDate_; }
    QDateEdit* EndDate() const { return edEndDate_; }
    QCheckBox* HasEnd() const { return cbHasEnd_; }
    QCheckBox* Ghost() const { return cbGhost_; }

private:
    void TypeChanged(int index);
    void CheckClicked();
    void ShowWeekLabel();

    WindowHandle owner_;
    tavix::TRecurrence rule_;
    QStringList monthNames_;
    QStringList weekdayNames_;
    QComboBox* cbType_ = nullptr;
    QComboBox* cbEveryWeek_ = nullptr;
    QComboBox* cbDayOfMonth_ = nullptr;
    QLabel* lbMonthly_ = nullptr;
    QLabel* lbEveryDay1_ = nullptr;
    QLineEdit* edEveryDay_ = nullptr;
    QLabel* lbEveryDay2_ = nullptr;
    QLabel* lbCurrentWeek_ = nullptr;
    QListWidget* checkBoxList_ = nullptr;
    QWidget* ghostBand_ = nullptr;
    QCheckBox* cbGhost_ = nullptr;
    QWidget* dateBand_ = nullptr;
    QLabel* lbStart_ = nullptr;
    QDateEdit* edBeginDate_ = nullptr;
    QLabel* lbEnds_ = nullptr;
    QDateEdit* edEndDate_ = nullptr;
    QCheckBox* cbHasEnd_ = nullptr;
    bool loading_ = false;
    // The kind LoadFrom showed, and whether the user picked a day of the month since: a stored day
    // the list cannot show (0 falls on no day) is handed back as it came until he picks one.
    int loadedKind_ = tavix::TRecurrence::kNotSet;
    bool dayPicked_ = false;
    // Likewise the number of days: the stored count goes back while the field shows what LoadFrom
    // wrote and the user typed nothing into it (a count of 0 shows as 1, the range's least).
    uint16_t loadedNumber_ = 0;
    QString shownCount_;
    bool countTyped_ = false;
};

// The number of days between occurrences as typed, under the user's number marks: a grouping mark
// counts between thousands ("1.000" is a thousand where the point groups them); 1 for what is not
// a whole number, and kept within 1 to 10000, since the occurrence walk steps by it.
uint16_t ReadDayCount(const QString& text, char16_t decimal, char16_t grouping);
