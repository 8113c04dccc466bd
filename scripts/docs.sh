#!/usr/bin/env bash
# Regenerates the user documentation's generated parts: the control tables in docs/manual.md and
# the preset gallery pages docs/presets.md and docs/presets.html (tanglewave-docgen), then the
# gallery's sound examples and pictures (scripts/gallery.sh, which installs sox and Debian's Python
# plotting packages when missing). The prose, the page's style and docs/signal-flow.svg are written
# by hand and left alone. For a look, the diagram is drawn into BUILD/docs/signal-flow.png
# (installs librsvg2-bin when missing) and headless Chromium checks the HTML gallery as the test
# does and saves two screenshots of it beside the diagram (installs chromium when missing). A
# test checks that the committed files match.
# Usage: scripts/docs.sh [--no-pictures] [preset, default "release"]
#   --no-pictures  only the tables and the pages; needs nothing beyond the build's own packages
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

    bash scripts/install-missing.sh chromium python3
    /usr/bin/python3 tests/docs/gallery_page_test.py --docs docs --docgen "$build/tools/docgen/tanglewave-docgen" \
        --screenshots "$build/docs"
    echo "Saved the gallery page's top and middle as $build/docs/gallery-top.png and gallery-middle.png"
fi
