#!/usr/bin/env bash
# Opens the Windows VST3 module's editor under Wine on a virtual display, at the standard zoom and
# at 200 %, photographs each and checks the picture: the editor paints its window's size and
# nothing beyond it, and it is painted (many colours, not one blank field).
# Usage: editor.sh WINDOWS_TEST_BINARY WINDOWS_BUNDLE WORK_FOLDER   (the pictures stay there)
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
binary=$1 bundle=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cat > "$work/photograph.sh" <<'INNER'
set -euo pipefail
work=$1 binary=$2 wine=$3
TW_SCREENSHOT_DIR="$work" "$wine" "$binary" --gtest_filter='Vst3Editor.*' &
test_pid=$!
for name in editor-100 editor-200; do
    for ((i = 0; i < 600; ++i)); do
        [ -f "$work/$name.ready" ] && break
        kill -0 "$test_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -f "$work/$name.ready" ] || { echo "the editor test never showed $name" >&2; wait "$test_pid" || true; exit 1; }
    import -window root "$work/$name-screen.png"
    size=$(cat "$work/$name.ready")
    convert "$work/$name-screen.png" -crop "$size+0+0" +repage "$work/$name.png.tmp"
    mv "$work/$name.png.tmp" "$work/$name.png"
done
wait "$test_pid"
INNER
# The display the test command gives every Windows test (they share one Wine session), or one of its own.
if [ -n "${DISPLAY:-}" ]; then
    TW_VST3_BUNDLE="$bundle" bash "$work/photograph.sh" "$work" "$binary" "$tw_wine"
else
    TW_VST3_BUNDLE="$bundle" tw_with_display bash "$work/photograph.sh" "$work" "$binary" "$tw_wine"
fi

status=0
for name in editor-100 editor-200; do
    size=$(cat "$work/$name.ready")
    width=${size%x*} height=${size#*x}
    colours=$(convert "$work/$name.png" -format %k info:)
    # What is painted on the whole (black) screen: the editor's box, filled to near its edges at
    # this zoom (its footer links and its frame reach there), nothing beyond it.
    painted=$(convert "$work/$name-screen.png" -trim -format '%@' info:)
    read -r w h x y < <(echo "$painted" | tr 'x+' '  ')
    echo "$name: ${width}x${height}, $colours colours, painted ${painted} ($work/$name.png)"
    if ((colours < 50)); then echo "  $name looks unpainted" >&2; status=1; fi
    if ((x + w > width || y + h > height)); then echo "  $name paints beyond ${width}x${height}" >&2; status=1; fi
    if ((10 * (x + w) < 9 * width || 10 * (y + h) < 9 * height)); then
        echo "  $name leaves its window's right or bottom tenth bare: not drawn at this size" >&2
        status=1
    fi
done
exit $status
