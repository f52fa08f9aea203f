#pragma once
// What the engine tests share: a fixed clock, the note kind and its store (NoteStore.h), and
// record streams written and built byte by byte.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "ByteStreams.h"
#include "CoreDB.h"
#include "EntryIds.h"
#include "NoteStore.h"

namespace tavix::testing {

// Time stands still unless a test moves it; random numbers come from a queue, then 0.
class FixedClock : public IEngineClock {
public:
    int64_t MillisecondsSince1970() override { return seconds * 1000 + milliseconds; }
    uint32_t NextRandom() override {
        if (randoms.empty()) return 0;
        const uint32_t r = randoms.front();
        randoms.pop_front();
        return r;
    }
    uint64_t IdRunPart() override { return runPart; }
    // The stamp this clock gives now.
    uint64_t Stamp() const { return static_cast<uint64_t>(seconds * 1000 + milliseconds) * 10; }

    int64_t seconds = 1'700'000'000;
    int64_t milliseconds = 0; // within the second
    std::deque<uint32_t> randoms;
    uint64_t runPart = 0;
};

// Installs a FixedClock and a known last id for one test, and puts both back after it.
class ClockedTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock_ = SetEngineClock(&clock);
        previousLastId_ = LastEntryId();
        SetLastEntryId(0);
    }
    void TearDown() override {
        SetEngineClock(previousClock_);
        SetLastEntryId(previousLastId_);
    }

    FixedClock clock;

private:
    IEngineClock* previousClock_ = nullptr;
    uint64_t previousLastId_ = 0;
};

inline std::vector<uint8_t> WrittenRecords(const TCoreDB& db) {
    OutputStream out;
    out.CreateInMemory();
    EXPECT_TRUE(db.WriteRecords(out));
    return static_cast<TMemoryStream*>(out.GetStream())->Bytes();
}

// Builds record streams byte by byte.
class StreamBuilder {
public:
    StreamBuilder& Header(uint64_t id, uint64_t stamp, int32_t typeCode, int32_t layoutVersion,
                          int32_t bodySize, uint64_t owner = 0, uint8_t hidden = 0, uint8_t readOnly = 0) {
        THeader h;
        h.id = id;
        h.stamp = stamp;
        h.owner = owner;
        h.typeCode = typeCode;
        h.layoutVersion = layoutVersion;
        h.bodySize = bodySize;
        h.hidden = hidden;
        h.readOnly = readOnly;
        const auto* p = reinterpret_cast<const uint8_t*>(&h);
        bytes.insert(bytes.end(), p, p + sizeof h);
        return *this;
    }
    StreamBuilder& U64(uint64_t v) {
        uint8_t b[8];
        le::Put(b, v);
        bytes.insert(bytes.end(), b, b + 8);
        return *this;
    }
    StreamBuilder& Fill(size_t count, uint8_t value = 0xAB) {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    StreamBuilder& Text(const std::u16string& text) {
        for (char16_t c : text) {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    // A whole note record of layout 1.
    StreamBuilder& Note(uint64_t id, uint64_t stamp, uint64_t textId, uint64_t value,
                        int32_t typeCode = kTypeNote) {
        return Header(id, stamp, typeCode, 1, 24).U64(textId).U64(value).U64(0);
    }
    StreamBuilder& TextRecord(uint64_t id, uint64_t stamp, const std::u16string& text) {
        const auto n = static_cast<int32_t>(text.size());
        return Header(id, stamp, kTypeText, n, 2 * n).Text(text);
    }
    StreamBuilder& Marker(uint64_t id, uint64_t stamp, int32_t deletedType) {
        return Header(id, stamp, kTypeDeletionMarker, deletedType, 0);
    }

    std::vector<uint8_t> bytes;
};

} // namespace tavix::testing
