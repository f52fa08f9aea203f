#pragma once

// What the benchmarks of data-base files share: a folder of their own for the files they make, and
// the process's resident memory, read from /proc, to report what an open or a merge took at its
// peak above what was held before.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace benchfixture {

// The folder `name` in the temporary folder, made where it is not there yet.
inline std::filesystem::path TemporaryBenchFolder(const char* name) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path);
    return path;
}

// Resident memory of this process, now and at its peak since the peak was last reset, in bytes.
struct Resident {
    double now = 0;
    double peak = 0;
};

inline Resident ResidentMemory() {
    Resident resident;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        double* field = line.starts_with("VmRSS:")   ? &resident.now
                        : line.starts_with("VmHWM:") ? &resident.peak
                                                     : nullptr;
        if (field != nullptr) *field = std::strtod(line.c_str() + 6, nullptr) * 1024;
    }
    return resident;
}

// Starts a new peak from the memory resident now (Linux 4.0 on; elsewhere the peak stays).
inline void ResetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchfixture
