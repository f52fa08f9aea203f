#!/usr/bin/env bash
# Checks the formatting, builds Verodavo and runs every test: the core tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of each fuzz target, and then the whole suite (warnings
# are errors in every build).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-deps.sh
scripts/check-format.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -L core

if command -v clang++ >/dev/null; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzzers
  scripts/run-fuzzers.sh build/fuzz/fuzz "${FUZZ_SECONDS:-10}" "$jobs"
fi

ctest --preset ci -j "$jobs"
