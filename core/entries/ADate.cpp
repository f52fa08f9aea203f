/*
 * Turns a date, held as a count of days from 1970, into calendar parts and back through the
 * CivilDate functions. Months are zero-based here and one-based there, so each crossing adds or
 * subtracts 1. Today comes from the local clock unless a fixed day is set, which holds for all
 * threads until released.
 */
#include "ADate.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "CivilDate.h"

namespace tavix {
namespace {

std::atomic<bool> g_todayFixed{false};
std::atomic<int32_t> g_fixedToday{0};

} // namespace

int32_t ADate::IsLeapYear(uint16_t year) {
    return ::IsLeapYear(year) ? 1 : 0;
}

int ADate::DaysInMonth(int year, int zeroBasedMonth) {
    return ::DaysInMonth(year, zeroBasedMonth + 1);
}

bool ADate::IsValidYmd(int year, int month, int day) {
    // The month is checked before DaysInMonth is called, so that never gets a month outside 0 to
    // 11.
    return year >= 1 && year <= 9999 && month >= 0 && month <= 11 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

ADate ADate::FromYmd(int16_t year, int16_t month, int16_t day) {
    if (!IsValidYmd(year, month, day)) throw EDateError("invalid date");
    return ADate{static_cast<int32_t>(DaysFromCivil(year, month + 1, day))};
}

ADate ADate::Today() {
    if (g_todayFixed.load()) return ADate{g_fixedToday.load()};
    const std::time_t now = std::time(nullptr);
    // Every new entry asks for today, a million times when a large file is read; the local-time
    // conversion is done once a second.
    thread_local bool known = false;
    // Kept per thread, so the cache needs no lock.
    thread_local std::time_t lastNow = 0;
    thread_local int32_t lastDay = 0;
    if (known && now == lastNow) return ADate{lastDay};
    std::tm local{};
    localtime_r(&now, &local);
    lastDay = static_cast<int32_t>(DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    lastNow = now;
    known = true;
    return ADate{lastDay};
}

void SetFixedToday(ADate day) {
    // The day goes in before the flag, so a thread that sees the flag never reads an unset day.
    g_fixedToday.store(day.count);
    g_todayFixed.store(true);
}

void ReleaseFixedToday() {
    g_todayFixed.store(false);
}

ADate ADate::FromDateTime(TDateTime value) {
    // Drops the time of day by cutting toward zero: -1.25 gives -1, not -2.
    const auto whole = static_cast<int64_t>(std::trunc(value));
    return ADate{static_cast<int32_t>(static_cast<uint32_t>(whole)) - kDateTimeOf1970};
}

TDateTime ADate::ToDateTime() const {
    return static_cast<TDateTime>(static_cast<int64_t>(count) + kDateTimeOf1970);
}

int16_t ADate::Year() const {
    return static_cast<int16_t>(CivilFromDays(count).year);
}
uint16_t ADate::Month() const {
    return static_cast<uint16_t>(CivilFromDays(count).month - 1);
}
uint16_t ADate::Day() const {
    return static_cast<uint16_t>(CivilFromDays(count).day);
}

int32_t ADate::DayOfWeek() const {
    return WeekdayOfDays(count);
}

int32_t ADate::DayOfYear() const {
    const CivilDate c = CivilFromDays(count);
    // Zero-based: 1 January gives 0.
    return static_cast<int32_t>(count - DaysFromCivil(c.year, 1, 1));
}

int32_t ADate::WeekOfYear() const {
    const int32_t d = DayOfYear();
    const ADate jan1{count - d};
    // Zero-based too: if 1 January has weekday 3, days 0 to 3 give week 0 and day 4 gives (3 + 4)
    // / 7 = 1.
    return (jan1.DayOfWeek() + d) / 7;
}

} // namespace tavix
