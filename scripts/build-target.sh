#!/usr/bin/env bash
# Configures a preset's build folder (CMakePresets.json; a reconfigure picks up targets added since)
# and builds targets in it: the ones given, or the build preset's own.
# Usage: scripts/build-target.sh PRESET [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

if (($# < 1)); then
    echo "usage: scripts/build-target.sh PRESET [TARGET...]" >&2
    exit 2
fi
preset="$1"
shift
cmake --preset "$preset" > /dev/null
if (($#)); then
    cmake --build --preset "$preset" --target "$@"
else
    cmake --build --preset "$preset"
fi
