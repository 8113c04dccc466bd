#!/usr/bin/env bash
# Rebuilds the factory presets from tools/presetgen/factory_presets.csv: builds tw_presetgen, writes
# Resources/FactoryPresets/*.tw10 and Source/FactoryLibrary.cpp, then re-runs CMake so the resource
# list picks up added or removed preset files. Usage: scripts/generate-presets.sh [preset, default
# "presetgen"]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

preset="${1:-presetgen}"
bash scripts/build-target.sh "$preset" tw_presetgen
build=$(tw_build_dir "$preset")
"$build/tools/presetgen/tw_presetgen" "$PWD"
cmake --preset "$preset" > /dev/null
