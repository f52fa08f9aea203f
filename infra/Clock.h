#pragma once
// Today's date for the whole library, replaceable so that tests can fix it.
#include <functional>

#include "CivilDate.h"

DayCount Today();
// An empty function restores the system clock (local time).
void SetTodayFunction(std::function<DayCount()> today);
