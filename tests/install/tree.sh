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

# True when an ELF file carries a symbol table or debugging sections.
has_symbols() {
    readelf -S -W "$1" | grep -Eq ' \.(symtab|debug_[a-z_]+) '
}

# The bundle as installed must be the built one: byte for byte, or, in a stripped install, with
# each module exactly the built module stripped.
expect_bundle() {
    local built="$1" installed="$2" stripped="$3" module
    if [ "$stripped" = no ]; then
        diff -r "$built" "$installed" >&2 || fail "the installed ${installed##*/} differs from the built one"
        return
    fi
    diff -r -x '*.so' "$built" "$installed" >&2 || fail "the installed ${installed##*/} differs from the built one"
    diff <(cd "$built" && find . -name '*.so' | sort) <(cd "$installed" && find . -name '*.so' | sort) >&2 ||
        fail "the installed ${installed##*/} holds other modules than the built one"
    while IFS= read -r -d '' module; do
        strip -o "$scratch/stripped.so" "$built/$module"
        cmp -s "$scratch/stripped.so" "$installed/$module" ||
            fail "${installed##*/}/$module is not the built module stripped"
    done < <(cd "$built" && find . -name '*.so' -print0)
}

# check_tree ROOT SOURCE_DIR PRODUCT VST3_BUNDLE LV2_BUNDLE APP_ID DESKTOP_BUILD STRIPPED
# ROOT is the staged root (the install's DESTDIR or the unpacked package) with everything under
# usr/. The bundles must arrive as the build made them (stripped when STRIPPED is yes), programs
# and modules executable and everything else plain, readable data. DESKTOP_BUILD is the build's
# folder of desktop files, APP_ID their name.
check_tree() {
    root="$1"
    local source_dir="$2" product="$3" vst3_bundle="$4" lv2_bundle="$5" app_id="$6" desktop_build="$7"
    local stripped="$8"
    local usr="$root/usr"
    local vst3="$usr/lib/vst3/$product.vst3" lv2="$usr/lib/lv2/$product.lv2" docs="$usr/share/doc/tanglewave"

    expect_entries "$root" "usr"
    expect_entries "$usr" "bin lib share"
    expect_entries "$usr/bin" "$product tanglewave-render"
    expect_entries "$usr/lib" "lv2 vst3"
    expect_entries "$usr/lib/vst3" "$product.vst3"
    expect_entries "$usr/lib/lv2" "$product.lv2"
    expect_entries "$usr/share" "applications doc icons man metainfo"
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
    expect_bundle "$vst3_bundle" "$vst3" "$stripped"
    expect_bundle "$lv2_bundle" "$lv2" "$stripped"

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
            if [ "$stripped" = yes ] && has_symbols "$path"; then
                fail "${path#"$root"/} is not stripped"
            fi
        else
            [ "$mode" = 644 ] || fail "${path#"$root"/} is data but has mode $mode"
        fi
    done < <(find "$usr" -type f -print0)

    check_desktop_files "$root" "$source_dir" "$product" "$app_id" "$desktop_build"
}

# check_desktop_files ROOT SOURCE_DIR PRODUCT APP_ID DESKTOP_BUILD
# The standalone's menu entry, icons and AppStream metadata and the renderer's manual page, as the
# build made them, where desktops, software centres and man look, and accepted by their validators.
check_desktop_files() {
    root="$1"
    local source_dir="$2" product="$3" app_id="$4" desktop_build="$5"
    local share="$root/usr/share"
    local entry="$share/applications/$app_id.desktop" metainfo="$share/metainfo/$app_id.metainfo.xml"
    local page="$share/man/man1/tanglewave-render.1.gz" icons="$share/icons/hicolor"

    expect_entries "$share/applications" "$app_id.desktop"
    expect_entries "$share/metainfo" "$app_id.metainfo.xml"
    expect_entries "$share/man" "man1"
    expect_entries "$share/man/man1" "tanglewave-render.1.gz"
    cmp -s "$entry" "$desktop_build/$app_id.desktop" || fail "the installed desktop entry is not the built one"
    cmp -s "$metainfo" "$desktop_build/$app_id.metainfo.xml" || fail "the installed metainfo is not the built one"
    cmp -s "$page" "$desktop_build/tanglewave-render.1.gz" || fail "the installed manual page is not the built one"

    local output
    output=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the entry: $output"
    [ -z "$output" ] || fail "desktop-file-validate warns: $output"
    echo "desktop-file-validate: no errors, no warnings"
    # The metadata's web addresses are not reached: tests use no network.
    output=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
        fail "appstreamcli validate refuses the metainfo: $output"
    echo "appstreamcli validate --no-net --pedantic: $output"

    # What the entry and the metadata name is there: the program, the icon, the release of VERSION
    # with the changelog's date for it.
    python3 - "$entry" "$metainfo" "$root/usr" "$app_id" "$product" "$source_dir" <<'PY' || fail "the desktop entry or the metainfo names the wrong things"
import configparser, re, sys, xml.etree.ElementTree as ET
entry_path, metainfo_path, usr, app_id, product, source_dir = sys.argv[1:]
entry = configparser.ConfigParser(interpolation=None, strict=True)
entry.optionxform = str
entry.read(entry_path, encoding="utf-8")
e = entry["Desktop Entry"]
assert e["Exec"] == product and e["TryExec"] == product, (e["Exec"], e["TryExec"])
assert e["Icon"] == app_id, e["Icon"]
assert e["Type"] == "Application" and e["Terminal"] == "false"
assert "Audio" in e["Categories"].split(";"), e["Categories"]

component = ET.parse(metainfo_path).getroot()
assert component.get("type") == "desktop-application"
assert component.findtext("id") == app_id, component.findtext("id")
launchable = component.find("launchable")
assert launchable.get("type") == "desktop-id" and launchable.text == app_id + ".desktop", launchable.text
binaries = sorted(b.text for b in component.find("provides").findall("binary"))
assert binaries == sorted([product, "tanglewave-render"]), binaries
assert component.findtext("project_license") == "GPL-3.0-only"

version = open(f"{source_dir}/VERSION").readline().strip()
dates = re.findall(rf"^## \[{re.escape(version)}\] - (\d{{4}}-\d{{2}}-\d{{2}})$", open(f"{source_dir}/CHANGELOG.md").read(), re.M)
assert len(dates) == 1, f"the changelog dates version {version} {len(dates)} times"
releases = [(r.get("version"), r.get("date")) for r in component.find("releases").findall("release")]
assert releases[0] == (version, dates[0]), f"newest release {releases[0]}, expected {(version, dates[0])}"
PY

    # The icon: the SVG for any size and a PNG for each of the usual ones, drawn from it.
    expect_entries "$icons" "128x128 16x16 24x24 256x256 32x32 48x48 64x64 scalable"
    expect_entries "$icons/scalable" "apps"
    expect_entries "$icons/scalable/apps" "$app_id.svg"
    cmp -s "$icons/scalable/apps/$app_id.svg" "$source_dir/Resources/Linux/tanglewave.svg" ||
        fail "the scalable icon is not Resources/Linux/tanglewave.svg"
    local size
    for size in 16 24 32 48 64 128 256; do
        expect_entries "$icons/${size}x$size" "apps"
        expect_entries "$icons/${size}x$size/apps" "$app_id.png"
    done
    python3 - "$icons" "$app_id" <<'PY' || fail "an icon PNG is not the drawing it should be"
import struct, sys, zlib
icons, app_id = sys.argv[1:]

def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), f"not 8-bit RGBA without interlace: {header}"
    raw, rows, previous, stride = zlib.decompress(idat), [], bytearray(width * 4), width * 4
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = previous[x], previous[x - 4] if x >= 4 else 0
            p = a + b - c
            nearest = min((abs(p - a), 0, a), (abs(p - b), 1, b), (abs(p - c), 2, c))[2]
            line[x] = (line[x] + (0, a, b, (a + b) // 2, nearest)[kind]) & 0xFF
        rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        previous = line
    return width, height, rows

for size in (16, 24, 32, 48, 64, 128, 256):
    width, height, rows = pixels(f"{icons}/{size}x{size}/apps/{app_id}.png")
    assert (width, height) == (size, size), f"{size} px icon is {width} x {height}"
    # A rounded black square: clear corners, an opaque middle, and both waves in the palette's
    # orange and turquoise.
    assert rows[0][0][3] == 0 and rows[-1][-1][3] == 0, f"{size} px: the corners are not clear"
    assert rows[size // 2][size // 2][3] == 255, f"{size} px: the middle is not opaque"
    opaque = [p for row in rows for p in row if p[3] == 255]
    assert any(r > 200 and 90 < g < 180 and b < 80 for r, g, b, _ in opaque), f"{size} px: no orange wave"
    assert any(r < 80 and g > 150 and b > 150 for r, g, b, _ in opaque), f"{size} px: no turquoise wave"
PY
    echo "Icons: the SVG and $(find "$icons" -name '*.png' | wc -l) PNGs of the right sizes and colours"

    # The manual page renders without complaint and documents every option the renderer's help names.
    local rendered warnings
    warnings="$scratch/man-warnings.txt"
    rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>"$warnings" | col -b) || fail "man -l cannot render the page"
    [ ! -s "$warnings" ] || fail "man -l warns: $(cat "$warnings")"
    grep -q "^NAME" <<<"$rendered" || fail "the manual page has no NAME section: $rendered"
    grep -Eq "^ +tanglewave-render - render audio files through the Tanglewave effect" <<<"$rendered" ||
        fail "the manual page does not name the program: $rendered"
    local help option
    help=$("$root/usr/bin/tanglewave-render" --help 2>&1) || fail "tanglewave-render --help failed: $help"
    for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
        grep -qe "$option" <<<"$rendered" || fail "the manual page lacks $option, which --help names"
    done
    echo "man -l renders the page: $(wc -l <<<"$rendered") lines, every option of --help in it"
}
