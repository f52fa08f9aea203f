/*
 * Decides whether a day belongs to a repeating rule and loads the rule from its stored block.
 */
#include "Recurrence.h"

#include <cstring>

namespace tavix {

TRecurrence::TRecurrence() : startDate(ADate::Today()), endDate{ADate::Today().count + 30} {}

bool TRecurrence::MatchesDay(ADate day) const {
    switch (kind) {
    case kEveryNDays: {
        // The subtraction is done in 64 bits so that it cannot overflow. With start 100 and step
        // 7, day 114 matches (14 % 7 is 0); day 93 gives -7, which only the sign test rejects.
        const int64_t offset = static_cast<int64_t>(day.count) - startDate.count;
        return offset >= 0 && offset % Interval() == 0;
    }
    case kWeekly:
        return weekdays[day.DayOfWeek()] && ParityAccepts(weekParity, day.WeekOfYear());
    case kMonthly: {
        const int month = day.Month();
        if (!months[month]) return false;
        // The value 32 follows the month's length, whereas a plain 31 skips shorter months.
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
    // Zeroed so that the 36-byte form leaves no stray tail; the rule changes only after a whole
    // read.
    uint8_t bytes[kSize] = {};
    if (!ReadExactly(in, bytes, size)) return false;
    std::memcpy(static_cast<void*>(this), bytes, kSize);
    if (size == kOldSize) isVirtual = 0;
    return true;
}

} // namespace tavix
