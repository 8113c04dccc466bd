#!/usr/bin/env bash
# The Windows part of the test command: builds the Windows VST3, standalone program and installer
# (scripts/build-windows.sh) and the Windows tests (the windows-tests preset), then runs them under
# Wine with a virtual display: the unit tests that need no Linux-only tool, the VST3 module against
# the Linux build's (the tests preset's, built here when missing), the editor, the installer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

bash scripts/build-windows.sh
bash scripts/install-missing.sh wine64 xvfb xauth imagemagick

# The Linux module and test binary the Windows ones are compared with.
cmake --preset tests > /dev/null
cmake --build --preset tests --target Tanglewave_VST3 tw_vst3_module_tests

# Configured once: configuring again regenerates the embedded resources and relinks every binary
# (a changed CMakeLists.txt reconfigures by itself).
[ -f "$(tw_build_dir windows-tests)/CMakeCache.txt" ] || cmake --preset windows-tests > /dev/null
cmake --build --preset windows-tests
tw_with_display ctest --preset windows-tests
