#!/usr/bin/env bash
# Prints, for every factory preset, what it does to the renderer's built-in demo: the RMS and peak
# level and the side/mid energy ratio of its render, each in dB relative to the dry demo (the same
# render at Mix 0). One tab-separated line a preset, in the preset table's order, after a header.
# Usage: scripts/preset-levels.sh [--render TOOL] [--tail SECONDS]
#   --render TOOL   the tanglewave-render to measure (default: the release build's, built if needed)
#   --tail SECONDS  how long each render runs past the demo (default 2)
# Needs sox and python3 (scripts/setup.sh --tests installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

render=""
tail_seconds=2
while (($#)); do
    case "$1" in
        --render) render="$2"; shift 2 ;;
        --tail) tail_seconds="$2"; shift 2 ;;
        *) echo "usage: scripts/preset-levels.sh [--render TOOL] [--tail SECONDS]" >&2; exit 2 ;;
    esac
done

bash scripts/install-missing.sh sox python3
if [ -z "$render" ]; then
    bash scripts/build-target.sh release tw_render >&2
    render="$(tw_build_dir release)/tools/render/tanglewave-render"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$render" "$tail_seconds" "$work" tools/presetgen/factory_presets.csv <<'EOF'
import csv, math, subprocess, sys

render, tail, work, table = sys.argv[1:5]

def measure(path):
    """RMS and peak of both channels together, and the side/mid energy ratio, in dB."""
    def stats(*effects):
        text = subprocess.run(["sox", "-V1", path, "-n", *effects, "stats"], capture_output=True,
                              text=True, check=True).stderr
        values = {}
        for line in text.splitlines():
            name, _, rest = line.partition("  ")
            if rest.split():
                values[name.strip()] = rest.split()[0]
        return values
    both = stats()
    mid = float(stats("remix", "1v0.5,2v0.5")["RMS lev dB"])
    side = float(stats("remix", "1v0.5,2v-0.5")["RMS lev dB"])
    return float(both["RMS lev dB"]), float(both["Pk lev dB"]), side - mid

def render_to(out, *options):
    subprocess.run([render, out, "--overwrite", "--tail", tail, *options], check=True,
                   stdout=subprocess.DEVNULL)

dry = f"{work}/dry.wav"
render_to(dry, "--set", "Mix=0", "--set", "OutputGain=0.5")
dry_rms, dry_peak, dry_width = measure(dry)

print("category\tpreset\trms_db\tpeak_db\tside_mid_db")
with open(table, newline="") as f:
    for row in csv.DictReader(f):
        out = f"{work}/wet.wav"
        render_to(out, "--preset", row["name"])
        rms, peak, width = measure(out)
        print(f"{row['category']}\t{row['name']}\t{rms - dry_rms:+.2f}\t{peak - dry_peak:+.2f}\t{width - dry_width:+.2f}",
              flush=True)
EOF
