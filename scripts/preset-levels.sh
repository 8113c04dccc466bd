#!/usr/bin/env bash
# Prints, for every factory preset, what it does to the renderer's built-in demo: the RMS and peak
# level and the side/mid energy ratio of its render, each in dB relative to the dry demo (the same
# render at Mix 0), and the rate of the driver's auto-pan (Stereo on: one cycle per two driver
# delays; "off" when Stereo is off). One tab-separated line a preset, in the preset table's order,
# after a header; with --markdown, the page docs/preset-levels.md instead.
# Usage: scripts/preset-levels.sh [--render TOOL] [--tail SECONDS] [--markdown]
#   --render TOOL   the tanglewave-render to measure (default: the release build's, built if needed)
#   --tail SECONDS  how long each render runs past the demo (default 2)
#   --markdown      a Markdown page: how the figures are made, the dry demo's own figures, and a
#                   table a category (bash scripts/preset-levels.sh --markdown > docs/preset-levels.md)
# Needs sox and python3 (scripts/setup.sh --tests installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

render=""
tail_seconds=2
markdown=0
while (($#)); do
    case "$1" in
        --render) render="$2"; shift 2 ;;
        --tail) tail_seconds="$2"; shift 2 ;;
        --markdown) markdown=1; shift ;;
        *) echo "usage: scripts/preset-levels.sh [--render TOOL] [--tail SECONDS] [--markdown]" >&2; exit 2 ;;
    esac
done

bash scripts/install-missing.sh sox python3 >&2
if [ -z "$render" ]; then
    bash scripts/build-target.sh release tw_render >&2
    render="$(tw_build_dir release)/tools/render/tanglewave-render"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$render" "$tail_seconds" "$work" tools/presetgen/factory_presets.csv "$markdown" <<'EOF'
import csv, math, subprocess, sys

render, tail, work, table, markdown = sys.argv[1:6]
markdown = markdown == "1"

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

def pan_rate(row):
    """The auto-pan's rate in Hz: the driver delay maps 0..1 onto 5..100 ms, one cycle per two delays."""
    if row["Stereo"] != "1":
        return None
    delay_ms = 5.0 + 95.0 * float(row["DriverDelay"])
    return 1000.0 / (2.0 * delay_ms)

dry = f"{work}/dry.wav"
render_to(dry, "--set", "Mix=0", "--set", "OutputGain=0.5")
dry_rms, dry_peak, dry_width = measure(dry)

with open(table, newline="") as f:
    rows = list(csv.DictReader(f))

if markdown:
    print(f"""# Factory preset levels and width

What each factory preset does to the level and the stereo width of one fixed sound, so that a
preset can be compared with the dry signal and with the others. These are measured figures, not
targets: they change whenever a preset or the effect does, and nothing tests them.

Made by `bash scripts/preset-levels.sh --markdown > docs/preset-levels.md`, which renders the
built-in demo of `tanglewave-render` (plucked-string arpeggios panned left and right over a
drum loop, then a strummed chord, {tail} s of tail) once dry (`Mix` 0, output gain 0 dB) and once
through every preset, and measures each render with sox. The dry demo itself has an RMS level of
{dry_rms:.2f} dBFS, a peak of {dry_peak:.2f} dBFS and a side/mid ratio of {dry_width:.2f} dB.

- **RMS** and **Peak**: the render's level over both channels, in dB relative to the dry demo.
  0 is level-matched.
- **Side/mid**: the energy of the side signal (L − R) over that of the mid signal (L + R), in dB
  relative to the dry demo's ratio. 0 is as wide as the dry sound; more is wider. A preset with
  **Stereo** off processes both channels alike and keeps close to 0; Stereo on sweeps the two
  channels in opposite directions and turns on the driver's auto-pan.
- **Auto-pan**: the auto-pan's rate with Stereo on, one cycle per two driver delays (5 Hz at
  100 ms, 100 Hz at 5 ms); "off" with Stereo off. Up to about 25 Hz (a driver delay of 20 ms or
  more) it is heard as movement or a flutter across the speakers; faster, it turns into a buzz,
  which some presets use on purpose.""")
    category = None
else:
    print("category\tpreset\tauto_pan_hz\trms_db\tpeak_db\tside_mid_db")

for row in rows:
    out = f"{work}/wet.wav"
    render_to(out, "--preset", row["name"])
    rms, peak, width = measure(out)
    rate = pan_rate(row)
    if markdown:
        if row["category"] != category:
            category = row["category"]
            print(f"\n## {category.replace('//', ' › ')}\n")
            print("| Preset | Auto-pan | RMS (dB) | Peak (dB) | Side/mid (dB) |")
            print("|---|---:|---:|---:|---:|")
        shown = "off" if rate is None else f"{rate:.1f} Hz"
        print(f"| {row['name']} | {shown} | {rms - dry_rms:+.2f} | {peak - dry_peak:+.2f} | {width - dry_width:+.2f} |",
              flush=True)
    else:
        shown = "off" if rate is None else f"{rate:.1f}"
        print(f"{row['category']}\t{row['name']}\t{shown}\t{rms - dry_rms:+.2f}\t{peak - dry_peak:+.2f}\t{width - dry_width:+.2f}",
              flush=True)
EOF
