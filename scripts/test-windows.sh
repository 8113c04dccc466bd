#!/usr/bin/env bash
# The Windows part of the test command: builds, in one folder (the windows-tests preset), the
# Windows VST3, standalone program and installer as scripts/build-windows.sh does, and the Windows
# tests; then runs them under Wine with a virtual display: the unit tests that need no Linux-only
# tool, the VST3 module against the Linux build's (the tests preset's, built here when missing),
# the editor, the installer. One folder compiles JUCE once for Windows; its products differ from
# the windows preset's only in carrying JUCE's VST3 hosting, as the Linux tests preset's do.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

bash scripts/build-windows.sh windows-tests
bash scripts/install-missing.sh wine64 xvfb xauth imagemagick

# The Linux module and test binary the Windows ones are compared with.
cmake --preset tests > /dev/null
cmake --build --preset tests --target Tanglewave_VST3 tw_vst3_module_tests

tw_with_display ctest --preset windows-tests
