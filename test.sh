#!/usr/bin/env bash
# Checks the formatting, builds Verodavo and runs every test: the core tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the file and entry pool tests under ThreadSanitizer, a short run of
# each fuzz target, and then the whole suite (warnings are errors in every build).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-deps.sh
scripts/check-format.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"

# Only the programs of the tests run here: the tools and everything else built above are not
# built a second time.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target tests_core
ctest --preset asan -j "$jobs" -L core

# The threads of a load (the inflating input, entries made on other threads) and two writers of one
# file: only those core tests are built, as Qt is not instrumented. A thread left running at the
# end of a test fails it here. The refusal of a body of zeros is timed against the clock, which
# says nothing under ThreadSanitizer's slowdown; the whole suite's run below times it.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target core_thread_tests
TSAN_OPTIONS="halt_on_error=1 report_thread_leaks=1" \
  ctest --preset tsan -j "$jobs" -R '^(EntryPool|CompressedBodyTest|DataBase[A-Za-z]*Test|Legacy[A-Za-z]*Test)\.' \
  -E 'BodyOfZerosIsRefusedQuickly'

if command -v clang++ >/dev/null; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzzers
  scripts/run-fuzzers.sh build/fuzz/fuzz "${FUZZ_SECONDS:-10}" "$jobs"
fi

ctest --preset ci -j "$jobs"
