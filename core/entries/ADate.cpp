#include "ADate.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace tavix {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, in 64-bit arithmetic (no 2038 or 2100 limits).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month; // 1-12
    unsigned day;   // 1-31
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

std::atomic<bool> g_todayFixed{false};
std::atomic<int32_t> g_fixedToday{0};

} // namespace

int32_t ADate::IsLeapYear(uint16_t year) {
    return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
}

int ADate::DaysInMonth(int year, int zeroBasedMonth) {
    static constexpr int kDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                         {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
    if (zeroBasedMonth < 0 || zeroBasedMonth > 11) return 0;
    return kDays[IsLeapYear(static_cast<uint16_t>(year))][zeroBasedMonth];
}

bool ADate::IsValidYmd(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 0 && month <= 11 && day >= 1 && day <= DaysInMonth(year, month);
}

ADate ADate::FromYmd(int16_t year, int16_t month, int16_t day) {
    if (!IsValidYmd(year, month, day)) throw EDateError("invalid date");
    return ADate{static_cast<int32_t>(DaysFromCivil(year, static_cast<unsigned>(month + 1), static_cast<unsigned>(day)))};
}

ADate ADate::Today() {
    if (g_todayFixed.load()) return ADate{g_fixedToday.load()};
    const std::time_t now = std::time(nullptr);
    // Every new entry asks for today, a million times when a large file is read; the local-time
    // conversion is done once a second.
    thread_local bool known = false;
    thread_local std::time_t lastNow = 0;
    thread_local int32_t lastDay = 0;
    if (known && now == lastNow) return ADate{lastDay};
    std::tm local{};
    localtime_r(&now, &local);
    lastDay = static_cast<int32_t>(
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)));
    lastNow = now;
    known = true;
    return ADate{lastDay};
}

void SetFixedToday(ADate day) {
    g_fixedToday.store(day.count);
    g_todayFixed.store(true);
}

void ReleaseFixedToday() { g_todayFixed.store(false); }

ADate ADate::FromDateTime(TDateTime value) {
    const auto whole = static_cast<int64_t>(std::trunc(value));
    return ADate{static_cast<int32_t>(static_cast<uint32_t>(whole)) - kDateTimeOf1970};
}

TDateTime ADate::ToDateTime() const { return static_cast<TDateTime>(static_cast<int64_t>(count) + kDateTimeOf1970); }

int16_t ADate::Year() const { return static_cast<int16_t>(CivilFromDays(count).year); }
uint16_t ADate::Month() const { return static_cast<uint16_t>(CivilFromDays(count).month - 1); }
uint16_t ADate::Day() const { return static_cast<uint16_t>(CivilFromDays(count).day); }

int32_t ADate::DayOfWeek() const {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    return static_cast<int32_t>(((static_cast<int64_t>(count) + 3) % 7 + 7) % 7);
}

int32_t ADate::DayOfYear() const {
    const Civil c = CivilFromDays(count);
    return static_cast<int32_t>(count - DaysFromCivil(c.year, 1, 1));
}

int32_t ADate::WeekOfYear() const {
    const int32_t d = DayOfYear();
    const ADate jan1{count - d};
    return (jan1.DayOfWeek() + d) / 7;
}

} // namespace tavix
