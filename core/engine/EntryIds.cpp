#include "EntryIds.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace tavix {

namespace {

const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

class SystemClock final : public IEngineClock {
public:
    int64_t SecondsSince1970() override { return static_cast<int64_t>(std::time(nullptr)); }
    uint64_t MillisecondsSinceStart() override {
        const auto elapsed = std::chrono::steady_clock::now() - g_programStart;
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    uint32_t NextRandom() override { return static_cast<uint32_t>(std::rand()) & 0x7FFF; }
};

IEngineClock* g_clock = nullptr;
uint64_t g_lastId = 0;

IEngineClock& Clock() { return g_clock ? *g_clock : SystemEngineClock(); }

// Seconds * 10000 + (ms mod 1000) * 10; a clock before 1970 counts as 1970.
uint64_t TimeInStampUnits() {
    IEngineClock& clock = Clock();
    const int64_t seconds = std::max<int64_t>(clock.SecondsSince1970(), 0);
    return static_cast<uint64_t>(seconds) * 10000 + (clock.MillisecondsSinceStart() % 1000) * 10;
}

} // namespace

IEngineClock& SystemEngineClock() {
    static SystemClock clock;
    return clock;
}

IEngineClock* SetEngineClock(IEngineClock* clock) {
    IEngineClock* previous = g_clock ? g_clock : &SystemEngineClock();
    g_clock = clock;
    return previous;
}

uint64_t NewEntryId() {
    const uint64_t candidate = TimeInStampUnits() + Clock().NextRandom() % 10;
    if (candidate > g_lastId) {
        g_lastId = candidate;
        return g_lastId;
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (g_lastId == kMax) return 0; // no greater id exists; never wrap to small, used ids
    const uint64_t step = 3000 + Clock().NextRandom() % 7000;
    g_lastId = kMax - g_lastId < step ? kMax : g_lastId + step;
    return g_lastId;
}

uint64_t NewStamp() { return TimeInStampUnits(); }

uint64_t LastEntryId() { return g_lastId; }

void RaiseLastEntryId(uint64_t id) {
    if (id > g_lastId) g_lastId = id;
}

void SetLastEntryId(uint64_t id) { g_lastId = id; }

uint64_t NextStampAfter(uint64_t stamp) {
    const uint64_t next = stamp == std::numeric_limits<uint64_t>::max() ? stamp : stamp + 1;
    return std::max(next, NewStamp());
}

} // namespace tavix
