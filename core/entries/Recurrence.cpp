#include "Recurrence.h"

#include <cstring>

namespace tavix {

TRecurrence::TRecurrence() : startDate(ADate::Today()), endDate{ADate::Today().count + 30} {}

bool TRecurrence::MatchesDay(ADate day) const {
    switch (kind) {
    case kEveryNDays: {
        // A stored interval of 0 has nothing to step by; it is taken as every day.
        const int64_t n = number == 0 ? 1 : number;
        const int64_t offset = static_cast<int64_t>(day.count) - startDate.count;
        return offset >= 0 && offset % n == 0;
    }
    case kWeekly: {
        if (!weekdays[day.DayOfWeek()]) return false;
        const int32_t week = day.WeekOfYear();
        switch (weekParity) {
        case 0: return true;
        case 1: return week % 2 == 0;
        case 2: return week % 2 == 1;
        default: return false;
        }
    }
    case kMonthly: {
        const int month = day.Month();
        if (!months[month]) return false;
        if (number == kLastDayOfMonth) return day.Day() == ADate::DaysInMonth(day.Year(), month);
        return day.Day() == number;
    }
    default:
        return false;
    }
}

bool TRecurrence::FallsOn(ADate day) const {
    if (day < startDate) return false;
    if (hasEnd && day > endDate) return false;
    return MatchesDay(day);
}

bool TRecurrence::Read(IInputStream& in, int32_t size) {
    if (size != kSize && size != kOldSize) return false;
    uint8_t bytes[kSize] = {};
    if (!ReadExactly(in, bytes, size)) return false;
    std::memcpy(static_cast<void*>(this), bytes, kSize);
    if (size == kOldSize) isVirtual = 0;
    return true;
}

} // namespace tavix
