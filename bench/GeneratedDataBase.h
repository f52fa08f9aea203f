#pragma once

// The fixture of the benchmarks over generated data bases: a data base created in a temporary
// file, opened and filled with generated transactions (the file goes again once the data base is
// open), and the offscreen application the window benchmarks run in.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "DataBase.h"
#include "DataBaseGenerator.h"

// One benchmark over a generated data base of `size` transactions, timed in milliseconds a fixed
// number of times: generating the data base costs more than a run.
#define BENCHMARK_AT_SIZE(function, size, iterations)                                                        \
    BENCHMARK(function)->Arg(size)->Unit(benchmark::kMillisecond)->Iterations(iterations)

namespace benchfixture {

// Creates, opens and fills `db`; false, leaving it unfilled, when the file could not be made.
inline bool FillGenerated(TDataBase& db, const std::string& name, std::int64_t transactions) {
    // The process id keeps two benchmark programs started together off each other's file.
    const auto file = std::filesystem::temp_directory_path() /
                      (name + "_" + std::to_string(transactions) + "_" + std::to_string(getpid()) + ".lgd");
    std::filesystem::remove(file);
    const bool made = db.New(file) == DataBaseResult::Done && db.Open(file) == DataBaseResult::Done;
    if (made) {
        db.SetCurrentUser(0);
        tavix::TGeneratorOptions options;
        options.transactions = static_cast<std::uint64_t>(transactions);
        tavix::FillDataBase(db, options);
    }
    std::filesystem::remove(file);
    return made;
}

// The holder's data base, replaced by a newly generated one.
inline TDataBase& NewGeneratedHolder(const std::string& name, std::int64_t transactions) {
    ReleaseDataBaseHolder();
    TDataBase& db = *CreateDataBaseHolder();
    FillGenerated(db, name, transactions);
    return db;
}

// Lets posted messages arrive: a period travels from its selector to the tool bar and on to the
// window, a search from the bar to the register and on to the panel, one hop a round.
inline void Settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Runs the benchmarks the command line asks for under an offscreen application; `release` drops
// the windows and data bases that must go before the application object does.
inline int RunInApplication(int argc, char** argv, const std::function<void()>& release) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (release) release();
    return 0;
}

} // namespace benchfixture
