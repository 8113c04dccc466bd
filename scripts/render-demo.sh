#!/usr/bin/env bash
# Renders the built-in demo through the "Default" preset to out/tanglewave-demo.wav, building
# tanglewave-render first when needed. Usage: scripts/render-demo.sh [preset, default "release"]
# (needs what scripts/setup.sh installs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

preset="${1:-release}"
bash scripts/build-target.sh "$preset" tw_render
build=$(tw_build_dir "$preset")

mkdir -p out
demo="$PWD/out/tanglewave-demo.wav"
"$build/tools/render/tanglewave-render" "$demo" --preset Default --overwrite
echo "Demo rendered to $demo"
