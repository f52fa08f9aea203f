// verodavo-open-once FILE [--inflate]: opens a data-base file once in this fresh process and prints
// how long it took and the peak resident memory, on one line of name=value pairs:
//
//   open_ms=153.2 peak_kib=81234 start_kib=3420 result=0
//
// With --inflate it does not open the file but only inflates its body with plain zlib through a
// 64 KiB window, reading the file in the same 64 KiB pieces: the floor that opening is held against.
//
//   inflate_ms=47.1 inflated_bytes=45678901 peak_kib=3600 start_kib=3420
//
// A fresh process per measurement keeps the allocator's and the page cache's state of an earlier
// open out of the figures; bench/open-table.sh runs it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>
#include <zlib.h>

#include <sys/resource.h>

#include "ByteStreams.h"
#include "DataBase.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

// The resident size now, from /proc; 0 when it cannot be read.
long CurrentKiB() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long pages = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * 4 : 0;
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Inflate(const char* path, long startKiB) {
    const auto start = Clock::now();
    tavix::InputStream in;
    if (!in.Open(path)) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    uint8_t prefix[4] = {};
    if (in.Read(prefix, 4) != 4) return 1;
    in.Seek(static_cast<int64_t>(prefix[0]) | static_cast<int64_t>(prefix[1]) << 8 |
            static_cast<int64_t>(prefix[2]) << 16 | static_cast<int64_t>(prefix[3]) << 24);
    std::vector<uint8_t> input(1 << 16);
    std::vector<uint8_t> window(1 << 16);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 1;
    uint64_t inflated = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (z.avail_in == 0) {
            const int32_t got = in.Read(input.data(), static_cast<int32_t>(input.size()));
            if (got <= 0) break;
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = window.data();
        z.avail_out = static_cast<uInt>(window.size());
        result = inflate(&z, Z_NO_FLUSH);
        inflated += window.size() - z.avail_out;
        if (result != Z_OK && result != Z_STREAM_END) break;
    }
    inflateEnd(&z);
    const double spent = MillisecondsSince(start);
    if (result != Z_STREAM_END) {
        std::fprintf(stderr, "%s: the body is no complete zlib stream\n", path);
        return 1;
    }
    std::printf("inflate_ms=%.2f inflated_bytes=%llu peak_kib=%ld start_kib=%ld\n", spent,
                static_cast<unsigned long long>(inflated), PeakKiB(), startKiB);
    return 0;
}

int Open(const char* path, long startKiB) {
    TDataBase db;
    const auto start = Clock::now();
    const DataBaseResult result = db.Open(path);
    const double spent = MillisecondsSince(start);
    // Threads of the open may still be finishing what they began (a chunk being faulted in): the
    // peak is read once they are done.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("open_ms=%.2f peak_kib=%ld start_kib=%ld result=%u\n", spent, PeakKiB(), startKiB,
                static_cast<unsigned>(result));
    // The store is left to the end of the process: its release is no part of opening.
    std::fflush(stdout);
    std::_Exit(result == DataBaseResult::Done ? 0 : 1);
}

} // namespace

int main(int argc, char** argv) {
    const bool inflate = argc == 3 && std::string_view(argv[2]) == "--inflate";
    if (argc != 2 && !inflate) {
        std::fprintf(stderr, "usage: %s <file> [--inflate]\n", argv[0]);
        return 2;
    }
    const long startKiB = CurrentKiB();
    return inflate ? Inflate(argv[1], startKiB) : Open(argv[1], startKiB);
}
