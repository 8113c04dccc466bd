# shellcheck shell=bash
# Checks shared by the install and package tests; sourced, not run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Fails unless every named tool is on the PATH.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh --tests installs it)"
    done
}

# A scratch folder, removed on exit, with a home of its own, and the strict umask under which the
# install rules themselves must give the modes users can read and run.
enter_scratch() {
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
    mkdir -p "$XDG_CONFIG_HOME"
    umask 077
}

# The entries of a folder, sorted, on one line.
entries() {
    find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

expect_entries() {
    local dir="$1" expected="$2" found
    [ -d "$dir" ] || fail "missing folder ${dir#"$root"/}"
    found=$(entries "$dir")
    [ "$found" = "$expected" ] || fail "${dir#"$root"/} holds '$found', expected '$expected'"
}

is_elf() {
    [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]
}

# check_tree ROOT SOURCE_DIR PRODUCT VST3_BUNDLE LV2_BUNDLE
# ROOT is the staged root (the install's DESTDIR or the unpacked package) with everything under
# usr/. The bundles must arrive exactly as the build made them, programs and modules executable
# and everything else plain, readable data.
check_tree() {
    root="$1"
    local source_dir="$2" product="$3" vst3_bundle="$4" lv2_bundle="$5"
    local usr="$root/usr"
    local vst3="$usr/lib/vst3/$product.vst3" lv2="$usr/lib/lv2/$product.lv2" docs="$usr/share/doc/tanglewave"

    expect_entries "$root" "usr"
    expect_entries "$usr" "bin lib share"
    expect_entries "$usr/bin" "$product tanglewave-render"
    expect_entries "$usr/lib" "lv2 vst3"
    expect_entries "$usr/lib/vst3" "$product.vst3"
    expect_entries "$usr/lib/lv2" "$product.lv2"
    expect_entries "$usr/share" "doc"
    expect_entries "$usr/share/doc" "tanglewave"

    local path
    for path in \
        "$vst3/Contents/$(uname -m)-linux/$product.so" \
        "$lv2/manifest.ttl" \
        "$lv2/lib$product.so" \
        "$usr/bin/$product" \
        "$usr/bin/tanglewave-render"; do
        [ -f "$path" ] || fail "missing ${path#"$root"/}"
    done
    diff -r "$vst3_bundle" "$vst3" >&2 || fail "the installed VST3 bundle differs from the built one"
    diff -r "$lv2_bundle" "$lv2" >&2 || fail "the installed LV2 bundle differs from the built one"

    # Installed document, then its source.
    local docs_table=(
        README.md README.md
        CHANGELOG.md CHANGELOG.md
        copyright docs/copyright
        manual.md docs/manual.md
        signal-flow.svg docs/signal-flow.svg
        screenshot.png docs/screenshot.png
        presets.md docs/presets.md
        presets.html docs/presets.html
        CourierPrime-OFL.txt Resources/Fonts/CourierPrime-OFL.txt
        SourceCodePro-OFL.txt Resources/Fonts/SourceCodePro-OFL.txt
    )
    local i
    for ((i = 0; i < ${#docs_table[@]}; i += 2)); do
        [ -f "$docs/${docs_table[i]}" ] || fail "missing ${docs#"$root"/}/${docs_table[i]}"
        cmp -s "$docs/${docs_table[i]}" "$source_dir/${docs_table[i + 1]}" ||
            fail "${docs_table[i]} differs from ${docs_table[i + 1]}"
    done
    # The gallery's pictures and sound examples, every one and nothing else.
    diff <(cd "$source_dir/docs/presets" && find . -type f | sort) <(cd "$docs/presets" && find . -type f | sort) >&2 ||
        fail "the installed gallery pictures and examples differ from docs/presets"
    [ -z "$(find "$docs" -mindepth 1 -not -type f -not -path "$docs/presets")" ] ||
        fail "the documents folder holds more than files and the gallery's pictures and examples"

    local bad
    bad=$(find "$usr" -type d -not -perm 755)
    [ -z "$bad" ] || fail "folders not rwxr-xr-x: $bad"
    bad=$(find "$usr" -not -type d -not -type f)
    [ -z "$bad" ] || fail "neither file nor folder: $bad"
    while IFS= read -r -d '' path; do
        local mode
        mode=$(stat -c %a "$path")
        if is_elf "$path"; then
            [ "$mode" = 755 ] || fail "${path#"$root"/} is a program or module but has mode $mode"
            local missing
            missing=$(ldd "$path" | grep "not found" || true)
            [ -z "$missing" ] || fail "${path#"$root"/} lacks libraries: $missing"
        else
            [ "$mode" = 644 ] || fail "${path#"$root"/} is data but has mode $mode"
        fi
    done < <(find "$usr" -type f -print0)
}
