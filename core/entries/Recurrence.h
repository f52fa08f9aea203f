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
