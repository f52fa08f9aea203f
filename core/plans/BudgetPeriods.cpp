#include "BudgetPeriods.h"

#include <algorithm>

namespace tavix {
namespace {

int64_t FloorMod(int64_t a, int64_t b) {
    return ((a % b) + b) % b;
}

// Calendar arithmetic holds from 1 January of year 1 to 31 December 9999; a damaged file may
// hold any day count, so days outside are never handed to it.
bool InCalendar(int64_t day) {
    static const int64_t first = ADate::FromYmd(1, 0, 1).count;
    static const int64_t last = ADate::FromYmd(9999, 11, 31).count;
    return day >= first && day <= last;
}

bool IsPeriodic(int32_t interval) {
    return interval >= kBudgetIntervalDay && interval <= kBudgetIntervalTwoWeeksEven;
}

// The first day of the week that holds the day, weeks starting on firstDayOfWeek.
int64_t WeekStart(int64_t day, int firstDayOfWeek) {
    const int64_t dayOfWeek = FloorMod(day + 3, 7); // 1970-01-01 was a Thursday
    return day - FloorMod(dayOfWeek - firstDayOfWeek, 7);
}

// Two-week periods pair the weeks counted from the week that holds 1 January 1970, not from each
// year's first week: years hold 53 or 54 numbered weeks, so pairs counted per year would overlap
// at year ends, and a transaction would count in two periods.
int64_t TwoWeekStart(int64_t day, int firstDayOfWeek, bool opensOnEvenWeek) {
    const int64_t weekStart = WeekStart(day, firstDayOfWeek);
    const int64_t week = (weekStart - WeekStart(0, firstDayOfWeek)) / 7;
    const bool opens = (FloorMod(week, 2) == 0) == opensOnEvenWeek;
    return opens ? weekStart : weekStart - 7;
}

ADate Ymd(int year, int month, int day) {
    return ADate::FromYmd(static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day));
}

ADate At(int64_t day) {
    return ADate{static_cast<int32_t>(day)};
}

} // namespace

BudgetPeriod FindBudgetPeriod(const BudgetPeriodRule& rule, ADate day, ADate today) {
    const int firstDayOfWeek = static_cast<int>(FloorMod(rule.firstDayOfWeek, 7));
    const int64_t d = day.count;
    BudgetPeriod period{day, day};
    if (!IsPeriodic(rule.interval)) {
        period.first = rule.hasStartDate ? rule.startDate : ADate{0};
        period.last = rule.hasEndDate ? rule.endDate : today;
    } else if (rule.interval != kBudgetIntervalDay && InCalendar(d)) {
        const int year = day.Year();
        const int month = day.Month();
        switch (rule.interval) {
        case kBudgetIntervalWeek:
            period.first = At(WeekStart(d, firstDayOfWeek));
            period.last = At(period.first.count + 6);
            break;
        case kBudgetIntervalMonth:
            period.first = Ymd(year, month, 1);
            period.last = Ymd(year, month, ADate::DaysInMonth(year, month));
            break;
        case kBudgetIntervalQuarter: {
            const int firstMonth = month - month % 3;
            period.first = Ymd(year, firstMonth, 1);
            period.last = Ymd(year, firstMonth + 2, ADate::DaysInMonth(year, firstMonth + 2));
            break;
        }
        case kBudgetIntervalYear:
            period.first = Ymd(year, 0, 1);
            period.last = Ymd(year, 11, 31);
            break;
        default: // two weeks; "odd" pairs open on the even zero-based weeks, the first, third, ...
            period.first = At(TwoWeekStart(d, firstDayOfWeek, rule.interval == kBudgetIntervalTwoWeeksOdd));
            period.last = At(period.first.count + 13);
            break;
        }
    }
    period.inRange = !((rule.hasStartDate && period.last < rule.startDate) ||
                       (rule.hasEndDate && rule.endDate < period.first));
    return period;
}

BudgetPeriodList LayOutBudgetPeriods(const BudgetPeriodRule& rule, ADate today) {
    // An unknown interval has the single period of interval 0, so it is not repeated.
    const bool periodic = IsPeriodic(rule.interval);
    const int64_t historyLimit = !periodic ? 1 : rule.accumulate ? int64_t{rule.historyDepth} + 1 : 30;
    const int64_t forecastLimit = periodic ? 30 : 1;

    BudgetPeriodList list;
    int64_t d = today.count;
    for (int64_t count = 1;; ++count) {
        const BudgetPeriod period = FindBudgetPeriod(rule, At(d), today);
        list.history.push_back(period);
        list.coveredFrom = period.first;
        d = int64_t{period.first.count} - 1;
        const bool done = rule.hasStartDate ? d < rule.startDate.count : count >= historyLimit;
        if (done || count >= kMaxBudgetPeriods || !InCalendar(d)) break;
    }
    std::reverse(list.history.begin(), list.history.end());

    d = today.count;
    for (int64_t count = 1;; ++count) {
        const BudgetPeriod period = FindBudgetPeriod(rule, At(d), today);
        list.forecast.push_back(period);
        list.coveredTo = period.last;
        d = int64_t{period.last.count} + 1;
        const bool done = rule.hasEndDate ? d > rule.endDate.count : count >= forecastLimit;
        if (done || count >= kMaxBudgetPeriods || !InCalendar(d)) break;
    }

    if (rule.hasStartDate) list.coveredFrom = rule.startDate;
    if (rule.hasEndDate) list.coveredTo = rule.endDate;
    return list;
}

} // namespace tavix
