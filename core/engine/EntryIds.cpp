#include "EntryIds.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>

namespace tavix {

namespace {

class SystemClock final : public IEngineClock {
public:
    int64_t MillisecondsSince1970() override {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    // Seeded from the system's random source: two programs started in the same second must not
    // draw the same numbers.
    uint32_t NextRandom() override { return static_cast<uint32_t>(Engine()()) & 0x7FFF; }
    uint64_t IdRunPart() override {
        static const uint64_t part = SystemSeed() % kIdRunSpan;
        return part;
    }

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

// Seconds * 10000 + milliseconds * 10; a clock before 1970 counts as 1970.
uint64_t TimeInStampUnits() {
    const int64_t milliseconds = std::max<int64_t>(Clock().MillisecondsSince1970(), 0);
    return static_cast<uint64_t>(milliseconds) * 10;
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
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const uint64_t part = Clock().IdRunPart() % kIdRunSpan;
    // No greater id is left (a file held one near the top): counting on would wrap to small, used
    // ids, and refusing would leave the user unable to add anything.
    if (g_lastId >= kMax - 2 * kIdRunSpan) return RandomId();
    // Above the clock and above every id so far, on the run's own remainder: another copy of the
    // data base counting on from the same largest id lands on other numbers.
    const uint64_t floor = std::max(TimeInStampUnits(), g_lastId + 1);
    g_lastId = floor + (part + kIdRunSpan - floor % kIdRunSpan) % kIdRunSpan;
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
