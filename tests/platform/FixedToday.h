#pragma once

// Today fixed on 15 June 2024 while a fixture lives. As the fixture's first base it fixes the day
// before the fixture makes its data base, whose new entries take today's date, and gives the day
// back only once the fixture has let go of that data base.

#include "ADate.h"

#include <cstdint>

class FixedMidJune2024 {
public:
    static constexpr std::int32_t kToday = 19889; // 2024-06-15

    FixedMidJune2024() { tavix::SetFixedToday(tavix::ADate{kToday}); }
    ~FixedMidJune2024() { tavix::ReleaseFixedToday(); }
    FixedMidJune2024(const FixedMidJune2024&) = delete;
    FixedMidJune2024& operator=(const FixedMidJune2024&) = delete;

    static tavix::ADate Day(int offset) { return tavix::ADate{kToday + offset}; }
};
