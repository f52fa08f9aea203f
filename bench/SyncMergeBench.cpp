// Sync now between two copies of one generated data base of 10,000, 100,000 and 1,000,000
// transactions: each copy changed 1 % of the transactions since they last met, half of those on
// both copies (another field on each), and this computer keeps the version both shared. Reported
// per transaction: the time of the merge with its write-back, and the memory it took at its peak
// above what the open data base held before (the process's resident memory, so a separate run per
// size gives the cleanest figure).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "DataBase.h"
#include "DataBaseGenerator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every 100th transaction of each copy is changed: the amount here; the day there on the same
// transactions and the amount on those half way between.
constexpr size_t kEvery = 100;

fs::path BenchFolder() {
    static const fs::path folder = benchfixture::TemporaryBenchFolder("verodavo-bench-syncmerge");
    return folder;
}

// The two copies and the base, made in `live` and kept as made in `kept`: a base is kept under
// the other copy's path, so every run works at the same paths.
struct Copies {
    fs::path live;
    fs::path kept;
    fs::path Here() const { return live / "Here.lgd"; }   // this computer's file before the merge
    fs::path Stick() const { return live / "Stick.lgd"; } // the other computer's copy on the stick
    fs::path Bases() const { return live / "Bases"; }     // this computer's merge bases
};

TDataBaseSettings SettingsWithBases(const fs::path& bases) {
    TDataBaseSettings settings;
    settings.syncBasesFolder = bases;
    return settings;
}

std::vector<uint64_t> TransactionIds(TDataBase& db) {
    std::vector<tavix::TBaseEntry*> all;
    (void)db.ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, all);
    std::vector<uint64_t> ids;
    for (const tavix::TBaseEntry* entry : all)
        ids.push_back(entry->header.id);
    return ids;
}

template <typename Change> bool ChangeEach(TDataBase& db, size_t offset, Change change) {
    db.BeginUndoStep(tavix::kUndoEdit);
    const std::vector<uint64_t> ids = TransactionIds(db);
    for (size_t i = offset; i < ids.size(); i += kEvery) {
        auto edited = std::make_unique<tavix::TTransaction>(
            static_cast<const tavix::TTransaction&>(*db.FindEntry(ids[i], tavix::kTableTransactions)));
        edited->GetStrings(db);
        change(*edited);
        if (!db.StoreEntry(edited)) return false;
    }
    return true;
}

// Made once per size and kept in the temporary folder between runs (remove it after a change of
// the generator or the file format); a fixed random start fixes the content.
const Copies* CopiesWith(int64_t transactions) {
    static std::map<int64_t, Copies> made;
    if (const auto found = made.find(transactions); found != made.end()) return &found->second;
    const fs::path folder = BenchFolder() / std::to_string(transactions);
    Copies copies{folder / "live", folder / "kept"};
    if (fs::exists(copies.kept / "Stick.lgd")) return &(made[transactions] = copies);
    fs::remove_all(folder);
    fs::create_directories(copies.live);
    if (tavix::GenerateDataBaseFile(copies.Here(), {static_cast<uint64_t>(transactions), 42}) !=
        DataBaseResult::Done)
        return nullptr;
    {
        // This computer starts the stick's copy and keeps the version both then share.
        TDataBase here;
        here.SetSettings(SettingsWithBases(copies.Bases()));
        if (here.Open(copies.Here()) != DataBaseResult::Done || !here.SetCurrentUser(0) ||
            here.StartSyncCopy(copies.Stick()) != DataBaseResult::Done ||
            !ChangeEach(here, 0, [](tavix::TTransaction& t) { t.amountOut += 1; }) ||
            here.Save(true) != DataBaseResult::Done)
            return nullptr;
    }
    {
        // The other computer works on the stick's copy.
        TDataBase there;
        if (there.Open(copies.Stick()) != DataBaseResult::Done || !there.SetCurrentUser(0) ||
            !ChangeEach(there, 0, [](tavix::TTransaction& t) { t.date.count -= 1; }) ||
            !ChangeEach(there, kEvery / 2, [](tavix::TTransaction& t) { t.amountOut += 2; }) ||
            there.Save(true) != DataBaseResult::Done)
            return nullptr;
    }
    fs::copy(copies.live, copies.kept, fs::copy_options::recursive);
    return &(made[transactions] = copies);
}

// The processor time of this process so far, user and system, in seconds.
double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Each run starts from the same two copies and base: the merge writes the stick and the base.
void BM_SyncNowBothChanged(benchmark::State& state) {
    const int64_t transactions = state.range(0);
    const Copies* copies = CopiesWith(transactions);
    if (copies == nullptr) {
        state.SkipWithError("cannot make the two copies");
        return;
    }
    double seconds = 0;
    double processor = 0;
    double peakAbove = 0;
    for (auto _ : state) {
        fs::remove_all(copies->live);
        fs::copy(copies->kept, copies->live, fs::copy_options::recursive);
        TDataBase here;
        here.SetSettings(SettingsWithBases(copies->Bases()));
        if (here.Open(copies->Here()) != DataBaseResult::Done || !here.SetCurrentUser(0)) {
            state.SkipWithError("cannot open this computer's copy");
            return;
        }
        benchfixture::ResetResidentPeak();
        const benchfixture::Resident before = benchfixture::ResidentMemory();
        const double processorBefore = ProcessorSeconds();
        const auto start = Clock::now();
        const DataBaseResult merged = here.MergeFile(copies->Stick(), u"", false);
        const auto spent = Clock::now() - start;
        processor += ProcessorSeconds() - processorBefore;
        const benchfixture::Resident after = benchfixture::ResidentMemory();
        if (merged != DataBaseResult::Done) {
            state.SkipWithError("the merge failed");
            return;
        }
        seconds += std::chrono::duration<double>(spent).count();
        peakAbove = std::max(peakAbove, after.peak - before.now);
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["us_per_transaction"] = seconds / runs / static_cast<double>(transactions) * 1e6;
    // The time on the processor alone: the rest is waiting for the disk to take the written copy.
    state.counters["cpu_us_per_transaction"] = processor / runs / static_cast<double>(transactions) * 1e6;
    state.counters["peak_B_per_transaction"] = peakAbove / static_cast<double>(transactions);
}

} // namespace

BENCHMARK(BM_SyncNowBothChanged)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("transactions")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
