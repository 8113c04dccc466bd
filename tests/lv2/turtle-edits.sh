#!/usr/bin/env bash
# The post-build step that finishes the LV2 bundle (cmake/Lv2Turtle.cmake), run on fresh copies of
# the Turtle JUCE's helper writes: on JUCE's own text it gives exactly the bundle the build made;
# when any text one of its edits expects is missing, and when it runs a second time over a bundle
# it finished, it fails and adds no presets.
# Usage: turtle-edits.sh <built bundle.lv2> <plug-in URI> <juce_lv2_helper> <Lv2Turtle.cmake> <tw_lv2presets>
set -euo pipefail

bundle="$1"
uri="$2"
helper="$3"
script="$4"
tool="$5"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The helper and the preset tool construct the plug-in, which sets up its user-preset folder.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
work="$scratch/Tanglewave.lv2"

# A copy of the module with the Turtle JUCE's helper writes beside it, as the build starts from.
fresh() {
    rm -rf "$work"
    mkdir "$work"
    cp "$bundle"/*.so "$work/"
    "$helper" "$work"/*.so >"$scratch/helper.log" 2>&1 || {
        cat "$scratch/helper.log" >&2
        fail "JUCE's helper did not write the Turtle"
    }
}

finish() {
    cmake "-DBUNDLE=$work" "-DURI=$uri" "-DPRESETS_TOOL=$tool" -P "$script" >"$scratch/finish.log" 2>&1
}

# Replaces every occurrence of a text in one of the bundle's files; the text must be there.
edit() {
    python3 - "$work/$1" "$2" "$3" <<'EOF'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
if old not in text:
    sys.exit(f"{path} lacks the text this case changes:\n{old}")
open(path, "w").write(text.replace(old, new))
EOF
}

expect_refusal() {
    local what="$1" message="$2"
    if finish; then
        fail "$what: the step succeeded"
    fi
    # CMake wraps long messages.
    tr -s ' \n' '  ' <"$scratch/finish.log" | grep -q "$message" || {
        cat "$scratch/finish.log" >&2
        fail "$what: the step failed without saying \"$message\""
    }
    [ ! -e "$work/presets.ttl" ] || fail "$what: presets.ttl was written all the same"
    if grep -q "presets.ttl" "$work/manifest.ttl"; then
        fail "$what: the manifest lists presets all the same"
    fi
}

fresh
finish || {
    cat "$scratch/finish.log" >&2
    fail "the step fails on JUCE's own Turtle"
}
diff -r "$bundle" "$work" >&2 || fail "the step on JUCE's own Turtle does not give the built bundle"

# A bundle that was finished already: the first edit finds its text gone.
rm "$work/presets.ttl"
if finish; then
    fail "a second run over a finished bundle succeeded"
fi
grep -q "expected text not found" "$scratch/finish.log" || {
    cat "$scratch/finish.log" >&2
    fail "a second run failed without naming the missing text"
}

# Each case: file, the text JUCE writes, what it becomes, the message the step must give.
cases=(
    dsp.ttl $'\ta lv2:Plugin ;' $'\ta lv2:Plugin , doap:Project ;' "expected text not found"
    dsp.ttl $'\t\tfoaf:mbox <> ;\n' '' "expected text not found"
    dsp.ttl $'\n\tlv2:portProperty lv2:enumeration , lv2:toggled ;' '' "expected text not found"
    dsp.ttl $'\trdfs:range atom:Float ;\n\tlv2:default 1 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1\t ;' $'\trdfs:range atom:Double ;\n\tlv2:default 1 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1\t ;' "expected text not found"
    ui.ttl $'\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;' $'\t\topts:interface ,\n\t\tui:resize ;' "expected text not found"
    ui.ttl $'\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;' $'\t\tui:noUserResize ,\n\t\topts:options ;' "expected text not found"
    manifest.ttl ":preset1>" ":program1>" "the preset JUCE derives from the program is not there"
    manifest.ttl $'\ta pset:Preset ;\n' $'\ta pset:Preset ;\n\trdfs:comment "x" ;\n' "the preset JUCE derives from the program is not there"
    manifest.ttl $'<'"$uri"$':UI>\n' $'<'"$uri"$':preset2>\n\ta pset:Preset .\n\n<'"$uri"$':UI>\n' "JUCE lists more presets than the one program"
)
for ((i = 0; i < ${#cases[@]}; i += 4)); do
    fresh
    what="${cases[i]}: $(head -c 60 <<<"${cases[i + 1]}" | tr '\n\t' '  ')"
    edit "${cases[i]}" "${cases[i + 1]}" "${cases[i + 2]}" || fail "$what: the case no longer fits JUCE's Turtle"
    expect_refusal "$what" "${cases[i + 3]}"
done

echo "Lv2Turtle.cmake finishes JUCE's Turtle as the build does and refuses $((${#cases[@]} / 4 + 1)) altered bundles"
