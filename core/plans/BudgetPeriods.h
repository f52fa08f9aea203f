#pragma once
// The periods of a budget: which days one period covers, and the run of past and coming periods
// around today. Plain arithmetic on the budget's values.
#include <cstdint>
#include <vector>

#include "ADate.h"

namespace tavix {

enum BudgetInterval : int32_t {
    kBudgetIntervalNone = 0, // one period: the budget's date range
    kBudgetIntervalDay = 1,
    kBudgetIntervalWeek = 2,
    kBudgetIntervalMonth = 3,
    kBudgetIntervalQuarter = 4,
    kBudgetIntervalYear = 5,
    kBudgetIntervalTwoWeeksOdd = 6,
    kBudgetIntervalTwoWeeksEven = 7,
};

// What a budget's periods depend on.
struct BudgetPeriodRule {
    int32_t interval = kBudgetIntervalNone;
    int firstDayOfWeek = 0; // 0 Monday .. 6 Sunday
    bool hasStartDate = false;
    ADate startDate;
    bool hasEndDate = false;
    ADate endDate;
    bool accumulate = false;
    int32_t historyDepth = 5;
};

struct BudgetPeriod {
    ADate first;
    ADate last;
    bool inRange = false; // overlaps the budget's date range

    friend bool operator==(const BudgetPeriod&, const BudgetPeriod&) = default;
};

struct BudgetPeriodList {
    std::vector<BudgetPeriod> history;  // oldest first, ending with the period that holds today
    std::vector<BudgetPeriod> forecast; // starting with the period that holds today
    ADate coveredFrom;                  // the first day of the history, or the start date
    ADate coveredTo;                    // the last day of the forecast, or the end date
};

// No list grows beyond this, whatever dates a damaged file holds: 270 years of daily periods.
constexpr int64_t kMaxBudgetPeriods = 100000;

// The period that holds the day. Interval 0 and unknown intervals give the budget's date range
// (from day 0 without a start date, to today without an end date).
BudgetPeriod FindBudgetPeriod(const BudgetPeriodRule& rule, ADate day, ADate today);

// History and forecast around today: back to the start date (else 30 periods, or depth + 1 when
// earlier periods accumulate) and on to the end date (else 30 periods).
BudgetPeriodList LayOutBudgetPeriods(const BudgetPeriodRule& rule, ADate today);

} // namespace tavix
