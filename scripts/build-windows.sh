#!/usr/bin/env bash
# Builds Tanglewave for 64-bit Windows on this Debian machine with Debian's MinGW-w64 (the windows
# preset): into build-windows/ the VST3 bundle Tanglewave_v1-0.vst3, the standalone program
# Tanglewave_v1-0.exe and the installer Tanglewave-<version>-win64-setup.exe. Installs what it
# needs when it is missing; safe to run again.
# Usage: scripts/build-windows.sh [PRESET]   (scripts/test-windows.sh passes windows-tests, whose
#        folder holds the same products, built with JUCE's VST3 hosting, and the Windows tests)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
preset=${1:-windows}

bash scripts/setup.sh
# The cross compiler, zlib for MinGW, dpkg-source for Debian's libpng and libjpeg sources, NSIS.
bash scripts/install-missing.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev nsis
bash scripts/windows-deps.sh

# Configured once: configuring again regenerates the embedded resources and relinks every binary
# (a changed CMakeLists.txt reconfigures by itself).
folder=$(tw_build_dir "$preset")
[ -f "$folder/CMakeCache.txt" ] || cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset"
echo "Built into $folder:"
ls -d "$folder"/Tanglewave_artefacts/Release/VST3/*.vst3 "$folder"/Tanglewave_artefacts/Release/Standalone/*.exe \
      "$folder"/Tanglewave-*-win64-setup.exe
