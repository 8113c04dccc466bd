#!/usr/bin/env bash
# Set up, then prove the plug-in three ways:
#   1. the plain Release build (the tests preset): every test through CTest (headless X for the GUI
#      tests), including the LV2 validators and the Ardour session round trips of the built bundles;
#      then the Windows build and its tests under Wine (scripts/test-windows.sh);
#   2. the same tests built with AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer),
#      and the fuzz targets of that build run for a bounded time;
#   3. the concurrency stress test built with ThreadSanitizer.
# Any failure or sanitizer report fails the run; nothing is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
bash scripts/setup.sh --tests

cmake --preset tests
cmake --build --preset tests
tw_with_display ctest --preset tests
# The Windows build under Wine, its module compared with the one just tested.
bash scripts/test-windows.sh

bash scripts/sanitize.sh address
FUZZ_SECONDS="${FUZZ_SECONDS:-30}" bash scripts/fuzz.sh
bash scripts/sanitize.sh thread
