#!/usr/bin/env bash
# Makes the preset gallery's media in docs/presets/: one fixed test signal (a pink-noise burst and
# a plucked string, made by sox) rendered with tanglewave-render through every factory preset and
# kept as a short Opus example (NAME.opus) and as a picture (NAME.png) of the mid and side signals'
# spectrograms with time and frequency axes, plus the dry signal (dry.opus, dry.png) to compare.
# The preset list, the pictures' size and the examples' length come from tanglewave-docgen, in the
# gallery pages' order; files of presets that no longer exist are removed. Installs sox and
# Debian's Python plotting packages when missing. The same tools give the same files: sox runs in
# its repeatable mode, the renderer is deterministic, and scripts/gallery-media.py draws without
# dates and gives the Ogg streams a fixed serial number.
# Usage: scripts/gallery.sh [preset, default "release"]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

preset="${1:-release}"

bash scripts/install-missing.sh sox python3 python3-numpy python3-matplotlib python3-pil python3-soundfile

bash scripts/build-target.sh "$preset" tw_render tw_docgen
build=$(tw_build_dir "$preset")
render="$build/tools/render/tanglewave-render"
docgen="$build/tools/docgen/tanglewave-docgen"
# Debian's interpreter, which the packages above install into, whatever python3 comes first on PATH.
media=(/usr/bin/python3 scripts/gallery-media.py)

folder=docs/presets
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Opus at 48 kHz, quality 3 (about 60 kb/s, some 45 kB per example). Measured against the
# lossless render, each channel's level in half-octave bands stays within 0.4 dB on average; the
# side signal keeps its level to 5 kHz, loses some 4 dB between 5 and 10 kHz and about 9 dB above
# (as at every quality up to 4). Quality 4 is a little better and 20 % larger; the gallery must
# stay small enough to keep in the repository.
rate=48000
quality=3
read -r width height < <("$docgen" --picture-size)
read -r signal_seconds tail_seconds < <("$docgen" --clip-timing)
clip_seconds=$(awk -v a="$signal_seconds" -v b="$tail_seconds" 'BEGIN { print a + b }')

# Mono, as a guitar or a voice on a mono track feeds a stereo effect: whatever the side picture
# shows, the preset made. Noise from 0.1 to 1.6 s, the string (E, 165 Hz) from 1.9 s.
sox=(sox -R -V1)
format=(-r "$rate" -c 1 -b 32 -e floating-point)
"${sox[@]}" -n "${format[@]}" "$work/noise.wav" synth 1.5 pinknoise gain -14 fade t 0.01 1.5 0.05 pad 0.1 0.3
"${sox[@]}" -n "${format[@]}" "$work/pluck.wav" synth 2.5 pluck E3 gain -6 fade t 0 2.5 0.3 pad 0 0.1
"${sox[@]}" "$work/noise.wav" "$work/pluck.wav" "$work/dry.wav"
made=$(soxi -D "$work/dry.wav")
if ! awk -v a="$made" -v b="$signal_seconds" 'BEGIN { exit !(a == b) }'; then
    echo "gallery.sh: the test signal lasts $made s, tanglewave-docgen says $signal_seconds s" >&2
    exit 1
fi

# Every example spans the test signal and the same tail; a preset still ringing fades out over
# the renderer's last 50 ms.
run_render() { # output, then renderer options
    local output="$1"
    shift
    if ! "$render" "$work/dry.wav" "$output" --overwrite --stereo --tail "$tail_seconds" "$@" > "$work/render.log" 2>&1; then
        cat "$work/render.log" >&2
        exit 1
    fi
}

mkdir -p "$folder"
pictures=()
clips=()
# The dry example through the same renderer and encoder: the "Default" preset with the mix all
# dry and the output gain at 0 dB passes the input through unchanged.
dry=(--set Mix=0 --set OutputGain=0.5)
run_render "$work/dry-out.wav" "${dry[@]}"
run_render "$folder/dry.opus" "${dry[@]}" --quality "$quality"
pictures+=("$work/dry-out.wav" "$folder/dry.png")
clips+=("$folder/dry.opus")

list="$work/gallery.tsv"
"$docgen" --gallery-list "$PWD" > "$list"
count=0
while IFS=$'\t' read -r name_on_disk name; do
    run_render "$work/$name_on_disk.wav" --preset "$name"
    run_render "$folder/$name_on_disk.opus" --preset "$name" --quality "$quality"
    pictures+=("$work/$name_on_disk.wav" "$folder/$name_on_disk.png")
    clips+=("$folder/$name_on_disk.opus")
    count=$((count + 1))
done < "$list"

"${media[@]}" seal-ogg "${clips[@]}"
"${media[@]}" picture "$width" "$height" "$clip_seconds" "${pictures[@]}"

# Files of presets that were renamed or removed.
{ echo dry; cut -f1 "$list"; } > "$work/names.txt"
for file in "$folder"/*; do
    name_on_disk="$(basename "${file%.*}")"
    if ! grep -qxF "$name_on_disk" "$work/names.txt"; then
        rm -f "$file"
    fi
done

echo "Made $count preset examples and pictures and the dry ones in $folder/ ($(du -sh --apparent-size "$folder" | cut -f1); all of docs/ $(du -sh --apparent-size docs | cut -f1))"
