#!/usr/bin/env bash
# Regenerates the user documentation's generated parts: the control tables in docs/manual.md and
# the preset gallery page docs/presets.md (tanglewave-docgen), then the gallery's pictures
# (scripts/gallery.sh, which installs sox when missing). The prose and docs/signal-flow.svg are
# written by hand and left alone; the diagram is drawn into BUILD/docs/signal-flow.png to be
# looked at (installs librsvg2-bin when missing). A test checks that the committed files match.
# Usage: scripts/docs.sh [--no-pictures] [preset, default "release"]
#   --no-pictures  only the tables and the page; needs nothing beyond the build's own packages
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

pictures=1
preset=release
for arg in "$@"; do
    case "$arg" in
        --no-pictures) pictures=0 ;;
        -*) echo "docs.sh: unknown option $arg" >&2; exit 2 ;;
        *) preset="$arg" ;;
    esac
done

bash scripts/build-target.sh "$preset" tw_docgen
build=$(tw_build_dir "$preset")
"$build/tools/docgen/tanglewave-docgen" "$PWD"

if ((pictures)); then
    bash scripts/gallery.sh "$preset"

    bash scripts/install-missing.sh librsvg2-bin
    mkdir -p "$build/docs"
    rsvg-convert docs/signal-flow.svg -o "$build/docs/signal-flow.png"
    echo "Drew the signal-flow diagram into $build/docs/signal-flow.png"
fi
