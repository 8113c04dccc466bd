#!/usr/bin/env bash
# Runs the tests under sanitizers (clang builds in which JUCE is instrumented too; the asan and tsan
# presets hold the flags and the sanitizer options):
#   address  every test with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
#            (the asan preset, which also carries the fuzz targets)
#   thread   the concurrency stress test under ThreadSanitizer (the tsan preset); TW_STRESS_SECONDS
#            sets its length (default 20, at most 600)
# Any report fails the run. Needs what scripts/setup.sh --tests installs.
# Usage: scripts/sanitize.sh address|thread
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

case "${1:-}" in
    address)
        # The build runs the test binaries too (test discovery), under the preset's options.
        cmake --preset asan
        cmake --build --preset asan
        tw_with_display ctest --preset asan
        ;;
    thread)
        cmake --preset tsan
        cmake --build --preset tsan
        TW_STRESS_SECONDS="${TW_STRESS_SECONDS:-20}" tw_with_display ctest --preset tsan
        ;;
    *)
        echo "usage: scripts/sanitize.sh address|thread" >&2
        exit 2
        ;;
esac
