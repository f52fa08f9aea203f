#pragma once
// The rule by which a scheduled transaction or event repeats; a 40-byte value block.
#include <cstddef>
#include <cstdint>

#include "ADate.h"
#include "ByteStreams.h"

namespace tavix {

struct TRecurrence {
    enum Kind : uint8_t { kNotSet = 0, kEveryNDays = 2, kWeekly = 3, kMonthly = 4 };
    static constexpr uint16_t kLastDayOfMonth = 32;

    uint8_t kind = kNotSet;
    uint8_t padding1[3] = {0, 0, 0};
    ADate startDate;
    ADate endDate;
    uint8_t hasEnd = 0;
    uint8_t padding2 = 0;
    uint16_t number = 0;
    uint8_t weekdays[7] = {1, 1, 1, 1, 1, 1, 1}; // Monday first
    uint8_t weekParity = 0;                      // 0 every week, 1 odd weeks, 2 even weeks
    uint8_t months[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t isVirtual = 0;
    uint8_t padding3[3] = {0, 0, 0};

    TRecurrence();

    // True when the day falls on the rule, ignoring the start and end dates.
    bool MatchesDay(ADate day) const;
    // True when the day lies between the start and (with the end flag) the end date and falls on the rule.
    bool FallsOn(ADate day) const;
    // The step of an every-n-days rule. A stored 0 has nothing to step by (and would divide by
    // zero); it is taken as every day.
    int64_t Interval() const { return number == 0 ? 1 : number; }
    // Whether the week parity lets the week through; weeks count from 0 (ADate::WeekOfYear), odd
    // and even go by the week number counted from 1. An unknown parity lets no week through.
    static bool ParityAccepts(uint8_t parity, int32_t zeroBasedWeek) {
        switch (parity) {
        case 0:
            return true;
        case 1:
            return zeroBasedWeek % 2 == 0;
        case 2:
            return zeroBasedWeek % 2 == 1;
        default:
            return false;
        }
    }

    // The current 40-byte form, or the older 36-byte form without the virtual flag.
    static constexpr int32_t kSize = 40;
    static constexpr int32_t kOldSize = 36;
    void Write(IOutputStream& out) const { out.Write(this, kSize); }
    bool Read(IInputStream& in, int32_t size);
};
// The fields fall on their natural alignment, so the in-memory block is the stored one without packing.
static_assert(sizeof(TRecurrence) == 40, "the recurrence block is 40 bytes in memory and on disk");
static_assert(offsetof(TRecurrence, startDate) == 4 && offsetof(TRecurrence, number) == 14 &&
              offsetof(TRecurrence, weekdays) == 16 && offsetof(TRecurrence, months) == 24 &&
              offsetof(TRecurrence, isVirtual) == 36);

} // namespace tavix
