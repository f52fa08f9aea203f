// Opening and saving generated data-base files of 10,000, 100,000 and 1,000,000 transactions, each
// beside what zlib alone takes to inflate (open) or deflate (save) the same body: the counter
// ratio_to_zlib says how far the file layer is from that floor. An open also says what memory it
// took per transaction: at its peak and what the open data base keeps (the process's resident
// memory, so a separate run per size gives the cleanest figure).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#include "BenchProcess.h"
#include "ByteStreams.h"
#include "CompressedBody.h"
#include "DataBaseGenerator.h"
#include "FileAccess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFloorRuns = 3;

fs::path BenchFolder() {
    static const fs::path folder = benchfixture::TemporaryBenchFolder("verodavo-bench-dbfile");
    return folder;
}

// Generated once per size and kept between runs; a fixed random start fixes the content.
const fs::path& FileWith(int64_t transactions) {
    static std::map<int64_t, fs::path> files;
    auto& path = files[transactions];
    if (path.empty()) {
        path = BenchFolder() / ("generated-" + std::to_string(transactions) + ".lgd");
        if (!fs::exists(path) && tavix::GenerateDataBaseFile(
                                     path, {static_cast<uint64_t>(transactions), 42}) != DataBaseResult::Done)
            path.clear();
    }
    return path;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    tavix::InputStream in;
    std::vector<uint8_t> bytes;
    if (!in.Open(path)) return bytes;
    bytes.resize(static_cast<size_t>(in.GetSize()));
    size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<int32_t>(std::min<size_t>(bytes.size() - done, 1 << 30));
        if (in.Read(bytes.data() + done, chunk) != chunk) return {};
        done += static_cast<size_t>(chunk);
    }
    return bytes;
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The best of a few runs of zlib inflating the body into a buffer of its final size.
double InflateFloor(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    {
        tavix::TMemoryStream memory(body);
        tavix::InputStream in;
        in.Attach(memory);
        tavix::TInflatedBody inflated;
        if (tavix::InflateBody(in, inflated) != tavix::TInflateResult::Done) return 0;
        out.resize(static_cast<size_t>(inflated.Size()) + 1);
    }
    double best = 1e30;
    for (int run = 0; run < kFloorRuns; ++run) {
        const auto start = Clock::now();
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(body.data());
        z.avail_in = static_cast<uInt>(body.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
        inflateEnd(&z);
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// The best of a few runs of zlib deflating the record stream at level 1 into a buffer.
double DeflateFloor(const std::vector<uint8_t>& records) {
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(records.size())));
    double best = 1e30;
    for (int run = 0; run < kFloorRuns; ++run) {
        const auto start = Clock::now();
        uLongf size = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(
            compress2(out.data(), &size, records.data(), static_cast<uLong>(records.size()), 1));
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

std::vector<uint8_t> RecordsOf(const TDataBase& db) {
    tavix::OutputStream out;
    out.CreateInMemory();
    db.WriteRecords(out);
    return static_cast<tavix::TMemoryStream*>(out.GetStream())->Bytes();
}

void Report(benchmark::State& state, double spent, double floor) {
    const double perIteration = spent / static_cast<double>(state.iterations());
    state.counters["zlib_ms"] = floor * 1e3;
    state.counters["ratio_to_zlib"] = floor > 0 ? perIteration / floor : 0;
}

// The second argument 1: a file of that size was opened and closed before, as when the user opens
// another file or the same one again; 0: the first open of the process (run it alone for that).
void BM_OpenDataBase(benchmark::State& state) {
    const fs::path& path = FileWith(state.range(0));
    if (path.empty()) {
        state.SkipWithError("cannot generate the data base");
        return;
    }
    if (state.range(1) != 0) {
        TDataBase before;
        if (before.Open(path) != DataBaseResult::Done) {
            state.SkipWithError("cannot open the data base");
            return;
        }
        (void)before.Close(true);
    }
    double spent = 0;
    double best = 1e30;
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        TDataBase db;
        benchfixture::ResetResidentPeak();
        const benchfixture::Resident before = benchfixture::ResidentMemory();
        const auto start = Clock::now();
        const DataBaseResult result = db.Open(path);
        const double took = Seconds(Clock::now() - start);
        spent += took;
        best = std::min(best, took);
        if (result != DataBaseResult::Done) {
            state.SkipWithError("cannot open the data base");
            return;
        }
        state.PauseTiming();
        const benchfixture::Resident after = benchfixture::ResidentMemory();
        peak = std::max(peak, after.peak - before.now);
        kept = std::max(kept, after.now - before.now);
        (void)db.Close(true); // nothing to save
        state.ResumeTiming();
    }
    const auto transactions = static_cast<double>(state.range(0));
    state.counters["peak_B_per_transaction"] = peak / transactions;
    state.counters["kept_B_per_transaction"] = kept / transactions;
    const std::vector<uint8_t> file = ReadAll(path);
    const std::vector<uint8_t> body(file.begin() + 1024, file.end());
    const double floor = InflateFloor(body);
    Report(state, spent, floor);
    // The floor is the best of its runs: on a loaded machine the mean of the opens above reads
    // further from it than the open's own best run does.
    state.counters["best_ratio_to_zlib"] = floor > 0 ? best / floor : 0;
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

void BM_SaveDataBase(benchmark::State& state) {
    const fs::path& source = FileWith(state.range(0));
    if (source.empty()) {
        state.SkipWithError("cannot generate the data base");
        return;
    }
    // Saved under a name of its own, so that the generated file stays as it is.
    const fs::path path = BenchFolder() / ("saved-" + std::to_string(state.range(0)) + ".lgd");
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    TDataBase db;
    if (db.Open(path) != DataBaseResult::Done) {
        state.SkipWithError("cannot open the data base");
        return;
    }
    db.SetCurrentUser(0);
    double spent = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const DataBaseResult result = db.Save(true);
        spent += Seconds(Clock::now() - start);
        if (result != DataBaseResult::Done) {
            state.SkipWithError("cannot save the data base");
            return;
        }
    }
    Report(state, spent, DeflateFloor(RecordsOf(db)));
}

// A second copy merged that brings nothing new: what a merge costs for checking every record of
// the copy and keeping splits, tag links and used accounts whole.
void BM_MergeSameCopy(benchmark::State& state) {
    const fs::path& source = FileWith(state.range(0));
    if (source.empty()) {
        state.SkipWithError("cannot generate the data base");
        return;
    }
    TDataBase db;
    if (db.Open(source) != DataBaseResult::Done) {
        state.SkipWithError("cannot open the data base");
        return;
    }
    db.SetCurrentUser(0);
    for (auto _ : state) {
        if (db.MergeFile(source, u"", true) != DataBaseResult::Done) {
            state.SkipWithError("cannot merge the copy");
            return;
        }
    }
}

// A whole file read as the shell reads statements, language and INI files (here the generated
// data-base file, which only its size makes a fit), beside one plain read of it into memory
// that is neither zeroed nor faulted in before: ratio_to_read says how far it is from that floor.
void BM_ReadFileBounded(benchmark::State& state) {
    const fs::path& path = FileWith(state.range(0));
    const auto size = static_cast<size_t>(fs::file_size(path));
    double spent = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const FileContent content = ReadFileBounded(path, size);
        spent += Seconds(Clock::now() - start);
        if (content.outcome != ReadOutcome::Read || content.bytes.size() != size) {
            state.SkipWithError("cannot read the file");
            return;
        }
    }
    double floor = 1e30;
    for (int run = 0; run < kFloorRuns; ++run) {
        const auto start = Clock::now();
        const auto bytes = std::make_unique_for_overwrite<char[]>(size);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        if (fd >= 0) {
            while (done < size) {
                const ssize_t got = ::read(fd, bytes.get() + done, size - done);
                if (got <= 0) break;
                done += static_cast<size_t>(got);
            }
            ::close(fd);
        }
        if (done != size) {
            state.SkipWithError("cannot read the file");
            return;
        }
        benchmark::DoNotOptimize(bytes.get());
        floor = std::min(floor, Seconds(Clock::now() - start));
    }
    state.counters["read_ms"] = floor * 1e3;
    state.counters["ratio_to_read"] = spent / static_cast<double>(state.iterations()) / floor;
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

} // namespace

BENCHMARK(BM_ReadFileBounded)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDataBase)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"transactions", "opened_before"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MergeSameCopy)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveDataBase)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
