#pragma once

// The period selector of the panel tool bars: a caption between a Previous and a Next button, a
// menu of intervals (Day, Week, Month, Quarter, Year, Custom) and the custom-range dialog. It
// keeps a range of whole days as date-time values and tells its owner of every change the user
// makes with the Rebuild message.

#include "ADate.h"
#include "Messages.h"
#include "PeriodSteps.h"

#include <QWidget>

#include <array>
#include <string>

class QAction;
class QMenu;
class QToolButton;

class TDateFrame final : public QWidget {
    Q_OBJECT

public:
    explicit TDateFrame(QWidget* parent = nullptr);
    ~TDateFrame() override;

    void Attach(const WindowHandle& owner, bool keepNarrow);
    void Detach();
    void Localize();
    // Takes the range without telling the owner; the first day of week comes from the data base.
    void SetPeriod(tavix::ADate start, tavix::ADate end);
    // The one setter of the range; the same range again changes nothing.
    void ChangePeriod(bool notify, tavix::TDateTime start, tavix::TDateTime end);
    // 5 steps back, 6 forward; other codes are ignored.
    void ExecuteCommand(int code);

    void BtRangeClick();
    void BtPrevClick();
    void BtNextClick();
    void BtDayClick();
    void BtWeekClick();
    void BtMonthClick();
    void BtQuarterClick();
    void BtYearClick();
    void BtCustomClick();

    bool IsAttached() const { return attached_; }
    tavix::TDateTime RangeStart() const { return rangeStart_; }
    tavix::TDateTime RangeEnd() const { return rangeEnd_; }
    // The range as day numbers of the data base.
    tavix::ADate FirstDay() const { return tavix::ADate::FromDateTime(rangeStart_); }
    tavix::ADate LastDay() const { return tavix::ADate::FromDateTime(rangeEnd_); }
    int FirstDayOfWeek() const { return firstDayOfWeek_; }

    QWidget* DatePanel;
    QToolButton* BtPrev;
    QToolButton* BtRange;
    QToolButton* BtNext;
    QMenu* DefIntervalMenu;
    QAction* BtDay;
    QAction* BtWeek;
    QAction* BtMonth;
    QAction* BtQuarter;
    QAction* BtYear;
    QAction* BtCustom;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ChooseInterval(TPeriodInterval interval);
    void UpdateCaption();
    void DatePanelResize();

    bool attached_ = false;
    WindowHandle owner_;
    bool keepNarrow_ = false;
    tavix::TDateTime rangeStart_ = 0;
    tavix::TDateTime rangeEnd_ = 0;
    int firstDayOfWeek_ = 0;
    bool monthNamesSet_ = false;
    std::array<std::u16string, 12> monthNames_;
};
