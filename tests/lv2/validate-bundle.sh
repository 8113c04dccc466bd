#!/usr/bin/env bash
# Checks the built LV2 bundle's metadata with the LV2 tools: the Turtle validates against the
# installed LV2 vocabularies, and lilv finds and describes the plug-in from the bundle alone,
# with the factory presets of the design table as its presets.
# Usage: validate-bundle.sh <bundle.lv2> <plug-in URI> <product name> <factory preset table (CSV)>
set -euo pipefail

bundle="$1"
uri="$2"
name="$3"
table="$4"
factory_presets=102

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in lv2_validate sord_validate lv2info sordi; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh --tests installs it)"
done
[ -f "$bundle/manifest.ttl" ] || fail "no manifest.ttl in $bundle"

report=$(lv2_validate "$bundle"/*.ttl 2>&1) || {
    echo "$report" >&2
    fail "lv2_validate reported errors"
}
grep -q "Found 0 errors" <<<"$report" || {
    echo "$report" >&2
    fail "lv2_validate did not report a clean result"
}
if grep -q "^warning" <<<"$report"; then
    echo "$report" >&2
    fail "lv2_validate reported warnings"
fi

# Only this bundle is visible: a copy elsewhere on the machine cannot answer for it. The LV2 core
# vocabulary is visible too, as in any host, so that lilv knows the plug-in classes.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$(cd "$bundle" && pwd)" "$scratch/$(basename "$bundle")"
core=/usr/lib/lv2/core.lv2
[ -f "$core/lv2core.ttl" ] || fail "the LV2 core vocabulary is not in $core (lv2-dev installs it)"
ln -s "$core" "$scratch/core.lv2"

info=$(HOME="$scratch" LV2_PATH="$scratch" lv2info "$uri" 2>&1) || {
    echo "$info" >&2
    fail "lv2info could not load $uri"
}
expect() {
    grep -Eq "$1" <<<"$info" || {
        echo "$info" >&2
        fail "lv2info output lacks: $2"
    }
}
expect "^[[:space:]]+Name:[[:space:]]+${name}\$" "the product name"
expect "^[[:space:]]+Author:[[:space:]]+Quillmark\$" "the maker"
expect "Class:[[:space:]]+http://lv2plug.in/ns/extensions/ui#X11UI" "the editor"
expect "Extension Data:[[:space:]]+http://lv2plug.in/ns/ext/state#interface" "the state interface"
# Hosts that show one class get lilv's choice among the declared ones.
expect "^[[:space:]]+Class:[[:space:]]+Chorus Plugin\$" "the plug-in class hosts file it under"

# Every class the plug-in declares, read as triples (lilv reports only one).
lv2ns="http://lv2plug.in/ns/lv2core#"
classes=$(sordi "$bundle/dsp.ttl" 2>/dev/null |
    awk -v subject="<$uri>" '$1 == subject && $2 == "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>" { print $3 }' | sort)
expected_classes=$(printf '<%s>\n' "${lv2ns}Plugin" "${lv2ns}ModulatorPlugin" "${lv2ns}ChorusPlugin" \
    "${lv2ns}PhaserPlugin" "${lv2ns}DelayPlugin" "http://usefulinc.com/ns/doap#Project" | sort)
[ "$classes" = "$expected_classes" ] || {
    diff <(echo "$expected_classes") <(echo "$classes") >&2 || true
    fail "the plug-in's classes are not the expected ones (expected < > declared)"
}

# The switches are toggles: parameters with a Bool range, as the vocabulary says; the others stay
# numbers. JUCE's helper knows which parameters are switches, and marks them with "Off"/"On" points.
bools=$(sordi "$bundle/dsp.ttl" 2>/dev/null |
    awk '$2 == "<http://www.w3.org/2000/01/rdf-schema#range>" && $3 == "<http://lv2plug.in/ns/ext/atom#Bool>" { print $1 }' |
    sed 's/.*://; s/>$//' | sort | tr '\n' ' ')
[ "$bools" = "CEnabled_a CEnabled_b OscEnabled Stereo " ] || fail "the parameters with a Bool range are: $bools"

# A port's types come in no fixed order: each "Port N:" block is read as a whole.
count_ports() {
    awk -v direction="$1" '
        /^\tPort [0-9]+:/ { if (audio && dir) n++; audio = 0; dir = 0; inport = 1; next }
        /^\t[^\t]/ { if (audio && dir) n++; audio = 0; dir = 0; inport = 0; next }
        inport && /lv2core#AudioPort/ { audio = 1 }
        inport && $0 ~ ("lv2core#" direction "Port") { dir = 1 }
        END { if (audio && dir) n++; print n + 0 }' <<<"$info"
}
audio_in=$(count_ports Input)
audio_out=$(count_ports Output)
[ "$audio_in" -eq 2 ] && [ "$audio_out" -eq 2 ] || fail "expected 2 audio inputs and 2 outputs, found $audio_in and $audio_out"

# The presets: lv2info prints each one's label, or its URI in angle brackets when it has none.
presets=$(awk '/^\tPresets:/ { listing = 1; next } listing && /^\t         [^ ]/ { sub(/^\t +/, ""); print; next } { listing = 0 }' <<<"$info")
count=$(grep -c . <<<"$presets" || true)
[ "$count" -eq "$factory_presets" ] || {
    echo "$presets" >&2
    fail "lv2info lists $count presets, expected the $factory_presets factory presets"
}
grep -qx "Cowboy bebop" <<<"$presets" || fail "the factory preset \"Cowboy bebop\" is not listed"
expected=$(tail -n +2 "$table" | cut -d, -f2 | sort)
listed=$(sort <<<"$presets")
[ "$listed" = "$expected" ] || {
    diff <(echo "$expected") <(echo "$listed") >&2 || true
    fail "the listed presets are not the factory presets of $table (expected < > listed)"
}

# An empty e-mail IRI would resolve to the Turtle file itself.
if grep -q "Author Email" <<<"$info"; then
    fail "the bundle names an author e-mail that is not one"
fi

echo "LV2 bundle $(basename "$bundle") validates and loads, with its $count factory presets"
