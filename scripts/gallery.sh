#!/usr/bin/env bash
# Draws the preset gallery's pictures, docs/presets/*.png: one fixed test signal (a pink-noise burst
# and a plucked string, made by sox) rendered through every factory preset with tanglewave-render,
# each drawn as a small spectrogram of its left channel, plus the dry signal for comparison. The
# preset list comes from tanglewave-docgen, in the gallery page's order; pictures of presets that
# no longer exist are removed. Installs sox when missing. The same tools give the same files
# (sox runs in its repeatable mode and the renderer is deterministic).
# Usage: scripts/gallery.sh [preset, default "release"]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

preset="${1:-release}"

bash scripts/install-missing.sh sox

bash scripts/build-target.sh "$preset" tw_render tw_docgen
build=$(tw_build_dir "$preset")
render="$build/tools/render/tanglewave-render"
docgen="$build/tools/docgen/tanglewave-docgen"

pictures=docs/presets
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Every picture spans the test signal and a fixed tail of the same length, so all share one time
# axis; a preset that rings longer is cut off at the right edge.
rate=44100
tail_seconds=1.5
sox=(sox -R -V1)
format=(-r "$rate" -c 2 -b 32 -e floating-point)
"${sox[@]}" -n "${format[@]}" "$work/noise.wav" synth 0.8 pinknoise gain -14 fade t 0.01 0.8 0.05 pad 0.1 0.3
"${sox[@]}" -n "${format[@]}" "$work/pluck.wav" synth 2.0 pluck E3 gain -6 fade t 0 2.0 0.3 pad 0 0.3
"${sox[@]}" "$work/noise.wav" "$work/pluck.wav" "$work/dry.wav"
"${sox[@]}" "$work/dry.wav" "$work/dry-padded.wav" pad 0 "$tail_seconds"

# Left channel, 0 to 5.5 kHz (linear) over 80 dB in 16 grey levels, no axes, at the size the
# gallery page gives its pictures.
read -r width height < <("$docgen" --picture-size)
draw() {
    "${sox[@]}" "$1" -n remix 1 rate 11025 \
        spectrogram -x "$width" -y "$height" -r -m -l -z 80 -q 16 -o "$2"
}

mkdir -p "$pictures"
draw "$work/dry-padded.wav" "$pictures/dry.png"

list="$work/gallery.tsv"
"$docgen" --gallery-list "$PWD" > "$list"
count=0
while IFS=$'\t' read -r picture name; do
    if ! "$render" "$work/dry.wav" "$work/wet.wav" --overwrite --preset "$name" --tail "$tail_seconds" > "$work/render.log" 2>&1; then
        cat "$work/render.log" >&2
        exit 1
    fi
    draw "$work/wet.wav" "$pictures/$picture"
    count=$((count + 1))
done < "$list"

# Pictures of presets that were renamed or removed.
cut -f1 "$list" > "$work/pictures.txt"
for file in "$pictures"/*.png; do
    picture="$(basename "$file")"
    if [ "$picture" != dry.png ] && ! grep -qxF "$picture" "$work/pictures.txt"; then
        rm -f "$file"
    fi
done

echo "Drew $count preset pictures and the dry signal into $pictures/ ($(du -sh --apparent-size "$pictures" | cut -f1); with docs/presets.md $(du -ch --apparent-size "$pictures" docs/presets.md | tail -1 | cut -f1))"
