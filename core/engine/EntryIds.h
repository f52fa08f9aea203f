#pragma once
// Entry ids and change stamps, made from the clock. One generator serves the whole process, so ids
// stay unique across every store that it holds.
#include <cstdint>

namespace tavix {

// Where ids and stamps take their time and their random digit; tests install a fixed one.
class IEngineClock {
public:
    virtual ~IEngineClock() = default;
    // Whole seconds since 1970-01-01 00:00 UTC.
    virtual int64_t SecondsSince1970() = 0;
    // Milliseconds elapsed since the program started.
    virtual uint64_t MillisecondsSinceStart() = 0;
    // The next pseudo-random number, 0 to 32767.
    virtual uint32_t NextRandom() = 0;
};

// The real clock: the system time, a steady counter from start-up and a generator seeded from the
// system's random source.
IEngineClock& SystemEngineClock();

// Installs the clock used by NewEntryId and NewStamp; nullptr brings back the system clock.
// Returns the clock that was installed before.
IEngineClock* SetEngineClock(IEngineClock* clock);

// A new id, greater than every id handed out or accepted from a file before in this run; once no
// greater 64-bit id is left, a random one from the whole range (the generator never wraps around
// to the small ids in use). Never 0.
uint64_t NewEntryId();

// The current time in stamp units: seconds * 10000 + (milliseconds mod 1000) * 10.
uint64_t NewStamp();

// The largest id handed out or read so far.
uint64_t LastEntryId();
// Keeps later ids above an id that was read from a file.
void RaiseLastEntryId(uint64_t id);
// Sets the last id outright; for tests that need exact ids.
void SetLastEntryId(uint64_t id);

// A stamp one above `stamp`, or the clock's stamp when that is later; saturates instead of wrapping.
uint64_t NextStampAfter(uint64_t stamp);

} // namespace tavix
