#!/usr/bin/env bash
# Runs the standalone program on a virtual screen of 800 x 600, puts its window in the bottom-right
# corner and zooms the editor in with the keyboard, as a user would: each step grows the window to
# the right and down, and the window must move back just enough to stay on the screen; a window
# larger than the screen keeps its title bar in the top-left corner.
# Usage: standalone-window.sh <standalone program>
set -euo pipefail
export LC_ALL=C

readonly screen_width=800 screen_height=600
if [ -z "${TW_STANDALONE_SCREEN:-}" ]; then
    exec xvfb-run -a --server-args="-screen 0 ${screen_width}x${screen_height}x24" \
        env TW_STANDALONE_SCREEN=1 bash "$0" "$@"
fi

program="$1"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/setup.sh --tests installs it)"

scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
"$program" >"$scratch/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT

window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$(basename "$program")\$" | head -n 1) ||
    fail "the standalone showed no window: $(cat "$scratch/program.log")"

# The window's place and size into x, y, width and height.
read_geometry() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window")"
    x=$X y=$Y width=$WIDTH height=$HEIGHT
}

# With TW_SCREENSHOT_DIR set, the screen at each step goes there as an X window dump (xwd).
snapshot() {
    [ -z "${TW_SCREENSHOT_DIR:-}" ] || xwd -root -silent >"$TW_SCREENSHOT_DIR/$1.xwd"
}

# Waits until the window has the given width and has stopped moving.
settle_at_width() {
    local wanted="$1" previous="" tries
    for ((tries = 0; tries < 100; tries++)); do
        read_geometry
        [ "$width" = "$wanted" ] && [ "$x $y $width $height" = "$previous" ] && return
        previous="$x $y $width $height"
        sleep 0.1
    done
    fail "the window did not settle at width $wanted: $width x $height at $x,$y"
}

# The window frames the editor: a border around it, the title bar and the input notice above it.
read_geometry
border=$((width - 488))
settle_at_width $((488 + border))
decoration=$((height - 340))
echo "at 100 %: $width x $height at $x,$y"
snapshot zoom-100
((border >= 0 && decoration >= border)) || fail "the window, $width x $height, does not hold the editor"

# Into the corner, a few pixels from both edges.
xdotool windowmove "$window" $((screen_width - width - 10)) $((screen_height - height - 10))
for ((tries = 0; tries < 50; tries++)); do
    read_geometry
    ((x == screen_width - width - 10 && y == screen_height - height - 10)) && break
    sleep 0.1
done
((x == screen_width - width - 10 && y == screen_height - height - 10)) ||
    fail "the window did not move into the corner: $x,$y"
snapshot zoom-100-corner

# A click on the editor's bare background, right of the product name, gives it the keyboard.
xdotool mousemove --window "$window" 400 $((decoration + 30 - border / 2)) click 1
for ((tries = 0; tries < 50; tries++)); do
    [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$window" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$window" ] || fail "a click on the editor did not give it the keyboard"

# The levels the keys step through on this screen: each grows the window to the right and down.
for level in 125 150 200; do
    xdotool key ctrl+equal
    settle_at_width $((488 * level / 100 + border))
    echo "at $level %: $width x $height at $x,$y"
    snapshot "zoom-$level"
    ((height == 340 * level / 100 + decoration)) || fail "at $level % the window is $height high"
    if ((width <= screen_width && height <= screen_height)); then
        # Moved back no further than needed: flush with the right and bottom edges.
        ((x == screen_width - width && y == screen_height - height)) ||
            fail "at $level % the window is at $x,$y, expected $((screen_width - width)),$((screen_height - height))"
    else
        ((x == 0 && y == 0)) || fail "at $level % the window, larger than the screen, is at $x,$y, expected 0,0"
    fi
done

# Zooming out shrinks it in place.
xdotool key ctrl+minus
settle_at_width $((732 + border))
echo "back at 150 %: $width x $height at $x,$y"
snapshot zoom-150-again
((x == 0 && y == 0)) || fail "zooming out moved the window to $x,$y"

echo "The standalone's window stayed on the ${screen_width} x ${screen_height} screen at every zoom level"
