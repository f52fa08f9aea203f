#include "EntryIds.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <random>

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
    // Seeded from the system's random source: two programs started in the same second must not
    // draw the same digits, or they make the same ids.
    uint32_t NextRandom() override { return static_cast<uint32_t>(Engine()()) & 0x7FFF; }

    static std::mt19937_64& Engine() {
        thread_local std::mt19937_64 engine(SystemSeed());
        return engine;
    }

private:
    static uint64_t SystemSeed() {
        std::random_device device;
        const uint64_t high = device();
        return (high << 32) ^ device();
    }
};

// An id from the whole 64-bit range, drawn from the system's random source: what is left once the
// counter has reached the top. Ids already taken are that unlikely to be drawn, and the store
// refuses one that is.
uint64_t RandomId() {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (;;) {
        const uint64_t id = SystemClock::Engine()();
        if (id != 0 && id != kMax) return id;
    }
}

IEngineClock* g_clock = nullptr;
uint64_t g_lastId = 0;

IEngineClock& Clock() {
    return g_clock ? *g_clock : SystemEngineClock();
}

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
    const uint64_t step = 3000 + Clock().NextRandom() % 7000;
    // No greater id is left (a file held one near the top): counting on would wrap to small, used
    // ids, and refusing would leave the user unable to add anything.
    if (kMax - g_lastId <= step) return RandomId();
    g_lastId += step;
    return g_lastId;
}

uint64_t NewStamp() {
    return TimeInStampUnits();
}

uint64_t LastEntryId() {
    return g_lastId;
}

void RaiseLastEntryId(uint64_t id) {
    if (id > g_lastId) g_lastId = id;
}

void SetLastEntryId(uint64_t id) {
    g_lastId = id;
}

uint64_t NextStampAfter(uint64_t stamp) {
    const uint64_t next = stamp == std::numeric_limits<uint64_t>::max() ? stamp : stamp + 1;
    return std::max(next, NewStamp());
}

} // namespace tavix
