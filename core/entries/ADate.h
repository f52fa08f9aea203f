#pragma once
// The one calendar-date type of the data core: a signed count of days since 1970-01-01.
#include <cstdint>
#include <stdexcept>

namespace tavix {

// The desktop date-time value the windows work with: days since 1899-12-30, the fraction the time of day.
using TDateTime = double;

// Raised by ADate::FromYmd for a combination that is no date.
class EDateError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct ADate {
    int32_t count = 0;

    static constexpr int32_t kDateTimeOf1970 = 25569;

    // Month is zero-based (0 = January); throws EDateError for an impossible date.
    static ADate FromYmd(int16_t year, int16_t month, int16_t day);
    static bool IsValidYmd(int year, int month, int day);
    // Today's local date; tests fix it with SetFixedToday.
    static ADate Today();
    static ADate FromDateTime(TDateTime value);
    void AssignDateTime(TDateTime value) { *this = FromDateTime(value); }
    TDateTime ToDateTime() const;

    int16_t Year() const;
    uint16_t Month() const;     // 0-11
    uint16_t Day() const;       // 1-31
    int32_t DayOfWeek() const;  // 0 Monday .. 6 Sunday
    int32_t WeekOfYear() const; // 0-53; week 0 holds 1 January, each later Monday starts a week
    int32_t DayOfYear() const;  // 0-based
    // Gregorian rule: exactly 1 or 0, used as a row index of month-length tables.
    static int32_t IsLeapYear(uint16_t year);
    static int DaysInMonth(int year, int zeroBasedMonth);

    friend constexpr bool operator==(ADate a, ADate b) { return a.count == b.count; }
    friend constexpr auto operator<=>(ADate a, ADate b) { return a.count <=> b.count; }
};

constexpr ADate MakeDate(int32_t count) {
    return ADate{count};
}

// Fixes ADate::Today for tests and for callers that must agree on one day; nullptr-like reset with Release.
void SetFixedToday(ADate day);
void ReleaseFixedToday();

} // namespace tavix
