#!/usr/bin/env bash
# Configures the clang build folder whose every target (JUCE included) carries sanitizers: the asan
# or tsan preset of CMakePresets.json, which holds the flags.
# Usage: scripts/configure-sanitized.sh [build folder] address|thread
#   address: AddressSanitizer + UndefinedBehaviorSanitizer, with libFuzzer's coverage
#            instrumentation so that the same build serves the fuzz targets and the tests (build-asan)
#   thread:  ThreadSanitizer (build-tsan)
# A build folder, if given, must be the preset's own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

kind="${!#}"
case "$kind" in
    address) preset=asan ;;
    thread) preset=tsan ;;
    *) echo "usage: scripts/configure-sanitized.sh [build folder] address|thread" >&2; exit 2 ;;
esac
build=$(tw_build_dir "$preset")
if (($# > 1)) && [ "$(realpath -m "$1")" != "$(realpath -m "$build")" ]; then
    echo "configure-sanitized.sh: the $preset preset builds in $build, not $1" >&2
    exit 2
fi

mkdir -p "$build"
if ! cmake --preset "$preset" > "$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    exit 1
fi
