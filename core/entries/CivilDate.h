#pragma once
// The program's one calendar: arithmetic on plain day counts, the number of days since 1970-01-01.
// The core's dates and the shell's date helpers both convert through it, so they cannot disagree.
#include <cstdint>

using DayCount = std::int32_t;

struct CivilDate {
    std::int64_t year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The user interface's date-time values count days from 1899-12-30; 1970-01-01 is day 25569 there.
inline constexpr std::int64_t kDateTimeDaysAt1970 = 25569;

bool IsLeapYear(std::int64_t year);
int DaysInMonth(std::int64_t year, int month);
// 64-bit throughout, so years far from today neither overflow nor wrap.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
CivilDate CivilFromDays(std::int64_t days);
// 0 Monday .. 6 Sunday.
int WeekdayOfDays(std::int64_t days);

inline std::int64_t DateTimeDaysFromDayCount(std::int64_t days) {
    return days + kDateTimeDaysAt1970;
}
inline std::int64_t DayCountFromDateTimeDays(std::int64_t dateTimeDays) {
    return dateTimeDays - kDateTimeDaysAt1970;
}
