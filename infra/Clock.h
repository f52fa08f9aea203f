#pragma once
// Today's date for the whole library, replaceable so that tests can fix it.
#include <functional>

#include "CivilDate.h"

DayCount Today();
// An empty function restores the system clock (local time).
void SetTodayFunction(std::function<DayCount()> today);

// The local date and time of day from the same clock: a day fixed by SetTodayFunction reads as its
// midnight, so nothing shown for it depends on the system clock.
struct ClockReading {
    DayCount day = 0;
    int secondsOfDay = 0;
};
ClockReading Now();
