#!/usr/bin/env bash
# Checks the formatting, builds Verodavo and runs every test: the core tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of each fuzz target, the file and entry pool tests under
# ThreadSanitizer, and then the whole suite (warnings are errors in every build).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-deps.sh
scripts/check-format.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"

# Only the programs of the tests run here and the fuzz targets, which share this build's libraries:
# the tools and everything else built above are not built a second time.
# A build folder first configured with another compiler is configured afresh: CMake cannot switch
# the compiler of an existing cache.
if [ -f build/asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build/asan/CMakeCache.txt; then
  cmake --preset asan --fresh >/dev/null
else
  cmake --preset asan >/dev/null
fi
cmake --build --preset asan -j "$jobs" --target tests_core fuzzers
ctest --preset asan -j "$jobs" -L core
scripts/run-fuzzers.sh build/asan/fuzz "${FUZZ_SECONDS:-10}" "$jobs"

# The threads of a load (the inflating input, entries made on other threads) and two writers of one
# file: only those core tests are built, as Qt is not instrumented. A thread left running at the
# end of a test fails it here. The refusal of a body of zeros is timed against the clock, which
# says nothing under ThreadSanitizer's slowdown; the whole suite's run below times it.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target core_thread_tests
TSAN_OPTIONS="halt_on_error=1 report_thread_leaks=1" \
  ctest --preset tsan -j "$jobs" -R '^(EntryPool|CompressedBodyTest|DataBase[A-Za-z]*Test|Legacy[A-Za-z]*Test)\.' \
  -E 'BodyOfZerosIsRefusedQuickly'

ctest --preset ci -j "$jobs"
