// Writing and reading back the record stream of a store with 1,000,000 entries of a transaction's
// body size (168 bytes) and two texts each, in memory.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "ByteStreams.h"
#include "CoreDB.h"

namespace {

using namespace tavix;

constexpr int32_t kTypeBenchEntry = 160;
// Two 8-byte ids and 152 bytes of fields make up the body: 8 + 8 + 152 = 168. WriteBody, ReadBody
// and the length of fields all depend on this sum.
constexpr int32_t kBodySize = 168;
constexpr int kEntryCount = 1'000'000;

// Shaped like a transaction: two text ids at the front, fixed fields after them.
class TBenchEntry : public TEntryClone<TBenchEntry, TBaseEntry> {
public:
    TBenchEntry() : TEntryClone(kTypeBenchEntry, 1, kBodySize) {}
    // The store hands back the id for each text, and WriteBody writes only those ids, so this has
    // to run before the body is written.
    void PutStrings(IEntryStore& store) override {
        descriptionId = store.PutString(descriptionId, description);
        commentId = store.PutString(commentId, comment);
    }
    void Release(IEntryStore& store) override {
        store.DeleteString(descriptionId, true);
        store.DeleteString(commentId, true);
    }
    void ClearStrings() override {
        description.clear();
        comment.clear();
    }
    void WriteBody(IOutputStream& out) const override {
        // The array starts uninitialised, so the three writes below must cover it without a gap:
        // bytes 0 to 7, 8 to 15 and 16 to 167.
        std::array<uint8_t, kBodySize> body;
        le::Put(body.data(), descriptionId);
        le::Put(body.data() + 8, commentId);
        std::memcpy(body.data() + 16, fields.data(), fields.size());
        out.Write(body.data(), kBodySize);
    }
    // Refuses a layout other than 1 before taking a byte from the stream, as the offsets hold for
    // that layout alone. Only the ids come back here; GetStrings looks the texts up by them.
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override {
        if (layoutVersion != 1) return false;
        std::array<uint8_t, kBodySize> body;
        if (!ReadExactly(in, body.data(), kBodySize)) return false;
        descriptionId = le::Get<uint64_t>(body.data());
        commentId = le::Get<uint64_t>(body.data() + 8);
        std::memcpy(fields.data(), body.data() + 16, fields.size());
        return true;
    }
    uint8_t GetTable() const override { return kTableTransactions; }
    void GetStrings(IEntryStore& store) override {
        description = store.GetString(descriptionId);
        comment = store.GetString(commentId);
    }

    uint64_t descriptionId = 0;
    uint64_t commentId = 0;
    std::array<uint8_t, kBodySize - 16> fields{};
    std::u16string description;
    std::u16string comment;
};

class TBenchDB : public TCoreDB {
public:
    ~TBenchDB() override = default;
    // Tells entry types apart by their code and gives null for a code other than the bench
    // entry's.
    std::unique_ptr<TBaseEntry> CreateEntry(int32_t typeCode) override {
        return typeCode == kTypeBenchEntry ? std::make_unique<TBenchEntry>() : nullptr;
    }
    void GetSortOrder(uint64_t, uint32_t&, bool&) override {}
};

// Turns each char into one UTF-16 unit, which is right for ASCII only; the callers pass plain
// English words and digits.
std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Built on the first call and then shared by both benchmarks. They call it ahead of their timed
// loops, so the filling is not measured.
const TBenchDB& FilledStore() {
    static const std::unique_ptr<TBenchDB> db = [] {
        auto made = std::make_unique<TBenchDB>();
        TCoreDB::UnrecordedChanges quiet(*made);
        for (int i = 0; i < kEntryCount; ++i) {
            auto entry = std::make_unique<TBenchEntry>();
            // Descriptions repeat, comments do not: entries 0 and 5000 share "Supermarket purchase
            // 0" but have the comments "paid by card 0" and "paid by card 5000".
            entry->description = Widen("Supermarket purchase " + std::to_string(i % 5000));
            entry->comment = Widen("paid by card " + std::to_string(i));
            for (size_t b = 0; b < entry->fields.size(); ++b)
                entry->fields[b] = static_cast<uint8_t>(i + b);
            (void)made->AddEntry(entry,
                                 NewEntryId()); // a fresh data base as its administrator: nothing is refused
        }
        return made;
    }();
    return *db;
}

std::vector<uint8_t> Write(const TCoreDB& db) {
    OutputStream out;
    out.CreateInMemory();
    db.WriteRecords(out);
    // The bytes are moved out, not copied, before the stream that held them goes away.
    return std::move(static_cast<TMemoryStream*>(out.GetStream())->Bytes());
}

void BM_WriteRecords(benchmark::State& state) {
    const TBenchDB& db = FilledStore();
    // One buffer for every round, emptied but not freed: the rounds measure the writer, not the
    // growth of a fresh buffer.
    OutputStream out;
    out.CreateInMemory();
    auto& memory = *static_cast<TMemoryStream*>(out.GetStream());
    int64_t bytes = 0;
    for (auto _ : state) {
        memory.Bytes().clear();
        // Clearing the bytes leaves the position to be reset separately, so that each round writes
        // from the start.
        memory.SetPosition(0);
        if (!db.WriteRecords(out)) state.SkipWithError("a write came up short");
        bytes += memory.Size();
        benchmark::DoNotOptimize(memory.Bytes().data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    TMemoryStream memory(Write(FilledStore()));
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new store for each round, so the count checked below is that round's entries alone.
        auto db = std::make_unique<TBenchDB>();
        memory.SetPosition(0);
        InputStream in;
        in.Attach(memory);
        const TCoreDB::TReadResult result = db->ReadRecords(in, true);
        if (!result || db->EntryCount(kTableTransactions) != static_cast<size_t>(kEntryCount))
            state.SkipWithError("the stream did not read back whole");
        bytes += memory.Size();
        state.PauseTiming(); // freeing a million entries is not reading
        // Freed by hand while the clock is stopped; left to the end of the scope, it would happen
        // after timing resumes.
        db.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

} // namespace
