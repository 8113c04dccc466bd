#!/usr/bin/env bash
# Installs the build system-wide the way a distribution does (prefix /usr, staged under a
# temporary DESTDIR) and checks the result: the layout hosts search, the permissions, the desktop
# entry, icons, metadata and manual page with their validators, lilv finding the LV2 plug-in
# there, and the installed renderer rendering its demo.
# Usage: check-install.sh <build folder> <source folder> <LV2 URI> <product name> <app id>
#                         <built VST3 bundle> <built LV2 bundle>
set -euo pipefail
export LC_ALL=C

build="$1"
source_dir="$2"
uri="$3"
product="$4"
app_id="$5"
vst3_bundle="$6"
lv2_bundle="$7"

# shellcheck source=tests/install/tree.sh
. "$(dirname "$0")/tree.sh"

require_tools cmake lv2ls python3 ldd readelf desktop-file-validate appstreamcli man col
enter_scratch

start=$(date +%s.%N)
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    fail "cmake --install failed"
}
echo "cmake --install took $(python3 -c "print(f'{$(date +%s.%N) - $start:.1f}')") s"
umask 022

check_tree "$scratch/root" "$source_dir" "$product" "$vst3_bundle" "$lv2_bundle" "$app_id" "$build/desktop" no

# Only the installed folder is searched, so no other copy of the plug-in can answer.
found=$(LV2_PATH="$scratch/root/usr/lib/lv2" lv2ls 2>&1) || fail "lv2ls failed: $found"
[ "$found" = "$uri" ] || fail "lv2ls in the installed lib/lv2 lists '$found', expected '$uri'"

render="$scratch/root/usr/bin/tanglewave-render"
help=$("$render" --help 2>&1) || fail "tanglewave-render --help failed: $help"
grep -q "^Usage: tanglewave-render" <<<"$help" || fail "tanglewave-render --help printed no usage: $help"

# The demo, with no tail, as 32-bit float WAV: a stereo 44.1 kHz render that carries sound.
"$render" "$scratch/demo.wav" --tail 0 >"$scratch/render.log" 2>&1 || {
    cat "$scratch/render.log" >&2
    fail "the installed tanglewave-render could not render its demo"
}
python3 - "$scratch/demo.wav" <<'EOF' || fail "the demo render is not the expected WAV"
import math, struct, sys

data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a RIFF/WAVE file"
chunks, pos = {}, 12
while pos + 8 <= len(data):
    cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    chunks[cid] = data[pos + 8:pos + 8 + size]
    pos += 8 + size + (size & 1)
fmt, audio = chunks[b"fmt "], chunks[b"data"]
tag, channels, rate = struct.unpack("<HHI", fmt[:8])
bits = struct.unpack("<H", fmt[14:16])[0]
if tag == 0xFFFE:
    tag = struct.unpack("<H", fmt[24:26])[0]
assert (tag, channels, rate, bits) == (3, 2, 44100, 32), f"format {tag}, {channels} ch, {rate} Hz, {bits} bit"
samples = struct.unpack(f"<{len(audio) // 4}f", audio[: len(audio) // 4 * 4])
assert len(samples) >= 2 * rate, f"only {len(samples) // 2} frames"
assert all(math.isfinite(s) for s in samples), "non-finite samples"
assert max(abs(s) for s in samples) > 1e-3, "silent"
EOF

echo "Installed tree under usr/ checked; lv2ls finds $uri; the installed renderer renders its demo"
