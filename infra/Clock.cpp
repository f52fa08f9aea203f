/*
 * Gives the current day, and in Now also the second of that day, from the replacement function if
 * one is set, otherwise from the system's local time, or from UTC when the local time cannot be
 * worked out.
 */
#include "Clock.h"

#include <ctime>

namespace {

// The static is built on the first call, so callers running during static initialisation find it
// ready.
std::function<DayCount()>& TodayOverride() {
    static std::function<DayCount()> today;
    return today;
}

DayCount SystemToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return static_cast<DayCount>(now / 86400);
    return static_cast<DayCount>(DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday));
}

} // namespace

DayCount Today() {
    const auto& today = TodayOverride();
    return today ? today() : SystemToday();
}

ClockReading Now() {
    if (const auto& today = TodayOverride()) return {today(), 0};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return {static_cast<DayCount>(now / 86400), static_cast<int>(now % 86400)};
    return {static_cast<DayCount>(DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday)),
            local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec};
}

void SetTodayFunction(std::function<DayCount()> today) {
    TodayOverride() = std::move(today);
}
