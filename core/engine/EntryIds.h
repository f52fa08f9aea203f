#pragma once
// Entry ids and change stamps, made from the clock. One generator serves the whole process, so ids
// stay unique across every store that it holds.
#include <cstdint>

namespace tavix {

// Where ids and stamps take their time and their random numbers; tests install a fixed one.
class IEngineClock {
public:
    virtual ~IEngineClock() = default;
    // The wall clock: milliseconds since 1970-01-01 00:00 UTC, read once, so that the seconds and
    // the milliseconds of a stamp come from the same moment.
    virtual int64_t MillisecondsSince1970() = 0;
    // The next pseudo-random number, 0 to 32767.
    virtual uint32_t NextRandom() = 0;
    // What every id this run makes ends in (its remainder by kIdRunSpan): drawn once per run from
    // a source of its own, so that two programs working on two copies of one data base make
    // different ids even when both count on from the same largest id of the file.
    virtual uint64_t IdRunPart() = 0;
};

// Ids made in one run all leave this remainder, the run's part. It has no factor in common with
// the 86,400 of a day, so the ids of one run still spread over every residue that the ids of
// schedules are told apart by; two runs share their part once in about a million.
constexpr uint64_t kIdRunSpan = 1'048'583;

// The real clock: the system time, and numbers drawn from the system's random source.
IEngineClock& SystemEngineClock();

// Installs the clock used by NewEntryId and NewStamp; nullptr brings back the system clock.
// Returns the clock that was installed before.
IEngineClock* SetEngineClock(IEngineClock* clock);

// A new id, greater than every id handed out or accepted from a file before in this run, and
// leaving the run's part modulo kIdRunSpan; once no such id is left, a random one from the whole
// range (the generator never wraps around to the small ids in use). Never 0.
uint64_t NewEntryId();

// The current time in stamp units: seconds * 10000 + milliseconds * 10, from the wall clock.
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
