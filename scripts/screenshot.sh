#!/usr/bin/env bash
# Paints the real editor with the "Default" preset loaded into docs/screenshot.png, at one of the
# editor's zoom levels (default 2, the 200 % zoom: 976 x 680 pixels), building tanglewave-screenshot
# first when needed.
# Usage: scripts/screenshot.sh [--scale 1|1.25|1.5|2|2.5|3] [preset, default "release"]
# (needs what scripts/setup.sh installs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

scale=2
preset=release
while [ $# -gt 0 ]; do
    case "$1" in
        --scale)
            [ $# -ge 2 ] || { echo "--scale needs a value" >&2; exit 2; }
            scale="$2"
            shift 2
            ;;
        -*)
            echo "usage: scripts/screenshot.sh [--scale 1|1.25|1.5|2|2.5|3] [preset]" >&2
            exit 2
            ;;
        *)
            preset="$1"
            shift
            ;;
    esac
done

bash scripts/build-target.sh "$preset" tw_screenshot
build=$(tw_build_dir "$preset")

tool="$build/tools/screenshot/tanglewave-screenshot"
output="docs/screenshot.png"
mkdir -p docs

# The editor is painted off screen; a virtual display is only a fallback for systems where JUCE
# insists on one.
if ! "$tool" "$output" --scale "$scale"; then
    if command -v xvfb-run >/dev/null; then
        tw_with_display "$tool" "$output" --scale "$scale"
    else
        exit 1
    fi
fi
