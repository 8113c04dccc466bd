# shellcheck shell=bash
# Sourced by the scripts, from the project folder. What the build trees are lives in
# CMakePresets.json; this file only holds what a preset cannot: where a preset's folder is for a
# script that runs what it built, and the virtual display that the GUI tests paint on.

# Every core for builds and test runs, unless the caller chose otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# The build folder of a configure preset: tw_build_dir <preset>
tw_build_dir() {
    cmake -DPRESET="$1" -P cmake/PresetBuildDir.cmake
}

# A value from a configured build folder's CMake cache: tw_cache_value <folder> <variable>
tw_cache_value() {
    local value
    value=$(sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt")
    if [ -z "$value" ]; then
        echo "$1 has no $2 in its CMake cache" >&2
        return 1
    fi
    echo "$value"
}

# Runs a command with a headless X display of a size and depth every GUI test fits in.
tw_with_display() {
    xvfb-run -a --server-args="-screen 0 1280x1024x24" "$@"
}

# Wine for the Windows build's tests: Debian's 64-bit loader. The prefix, HOME and Wine's quiet
# settings come from the windows-tests test preset.
tw_wine=/usr/lib/wine/wine64
tw_wineserver=/usr/lib/wine/wineserver
