#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each for a bounded time.
# FUZZ_SECONDS sets the time per target (default 30). Crash inputs are left in build-asan/crashes/:
# copy them into fuzz/regressions/<target>/ so the regular tests replay them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

seconds="${FUZZ_SECONDS:-30}"
# The AddressSanitizer build of the tests (the asan preset) also carries the fuzz targets.
cmake --preset asan
cmake --build --preset fuzz
build=$(tw_build_dir asan)

corpus="$build/corpus"
targets=(set_state load_state host_text sound_file user_settings)
mkdir -p "$build/crashes"
"$build/fuzz/tw_fuzz_seeds" "${targets[@]/#/$corpus/}"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
# That build links the sanitizer runtime as a shared library; libFuzzer puts its own C++ library
# ahead of it in the targets' load order, so the runtime (the one CMake found) is preloaded to come first.
runtime=$(tw_cache_value "$build" TW_ASAN_RUNTIME)
export UBSAN_OPTIONS="print_stacktrace=1"
# The targets run side by side; each one's summary is printed when all have ended.
pids=()
for target in "${targets[@]}"; do
    echo "Fuzzing $target for ${seconds}s"
    mkdir -p "fuzz/regressions/$target"
    LD_PRELOAD="$runtime" "$build/fuzz/tw_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$build/crashes/${target}-" -print_final_stats=1 \
        "$corpus/$target" "fuzz/corpus/$target" "fuzz/regressions/$target" > "$build/fuzz-$target.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
done
for target in "${targets[@]}"; do
    echo "--- $target"
    tail -n "$((status == 0 ? 12 : 80))" "$build/fuzz-$target.log"
done
exit $status
