#!/usr/bin/env bash
# Installs a build for the current user: the plug-ins into ~/.vst3 and ~/.lv2, the standalone and
# tanglewave-render into ~/.local/bin, the standalone's menu entry and icon into the user's data
# folder (~/.local/share unless XDG_DATA_HOME says otherwise) and the renderer's manual page into
# ~/.local/share/man, where man looks for the pages of the programs in ~/.local/bin. Says when
# ~/.local/bin is not on the PATH. Builds nothing: scripts/install.sh builds first.
# Usage: scripts/install-user.sh <build folder>
set -euo pipefail

if (($# != 1)); then
    echo "usage: scripts/install-user.sh <build folder>" >&2
    exit 2
fi
manifest="$1/desktop/user-install.txt"
if [ ! -f "$manifest" ]; then
    echo "install-user.sh: $manifest is missing: configure and build $1 first" >&2
    exit 1
fi

# The build's own list of what it made, "name=path" a line.
declare -A made
while IFS='=' read -r name path; do
    [ -n "$name" ] && made[$name]=$path
done <"$manifest"
for name in vst3 lv2 standalone renderer desktop icon_svg icon_pngs manpage app_id; do
    [ -n "${made[$name]:-}" ] || { echo "install-user.sh: $manifest names no $name" >&2; exit 1; }
done
for name in vst3 lv2 standalone renderer desktop icon_svg icon_pngs manpage; do
    [ -e "${made[$name]}" ] || { echo "install-user.sh: ${made[$name]} is missing: build $1 first" >&2; exit 1; }
done

bin="$HOME/.local/bin"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
applications="$data/applications"
icons="$data/icons/hicolor"
# man finds the pages of a program folder's sibling share/man, whatever XDG_DATA_HOME says.
man1="$HOME/.local/share/man/man1"
app_id="${made[app_id]}"
standalone="$bin/$(basename "${made[standalone]}")"
renderer="$bin/$(basename "${made[renderer]}")"

# One argument of a desktop entry's Exec key: quoted, with the characters the quoting reserves
# escaped, then every backslash doubled again for the string value the key also is; a percent
# sign would start a field code.
exec_argument() {
    local s="$1"
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    s=${s//\`/\\\`}
    s=${s//\$/\\\$}
    s=${s//\\/\\\\}
    s=${s//%/%%}
    printf '"%s"' "$s"
}

mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$bin" "$applications" "$icons/scalable/apps" "$man1"
for bundle in "${made[vst3]}" "${made[lv2]}"; do
    case "$bundle" in
        *.vst3) target="$HOME/.vst3" ;;
        *) target="$HOME/.lv2" ;;
    esac
    rm -rf "${target:?}/$(basename "$bundle")"
    cp -R "$bundle" "$target/"
done
install -m 755 "${made[standalone]}" "$standalone"
install -m 755 "${made[renderer]}" "$renderer"

# The menu entry starts the program by its full path: a desktop session started before
# ~/.local/bin existed does not have it on its PATH.
entry="$applications/$app_id.desktop"
while IFS= read -r line; do
    case "$line" in
        Exec=*) line="Exec=$(exec_argument "$standalone")" ;;
        TryExec=*) line="TryExec=${standalone//\\/\\\\}" ;;
    esac
    printf '%s\n' "$line"
done <"${made[desktop]}" >"$entry.tmp"
chmod 644 "$entry.tmp"
mv -f "$entry.tmp" "$entry"

install -m 644 "${made[icon_svg]}" "$icons/scalable/apps/$app_id.svg"
for png in "${made[icon_pngs]}"/*/"$app_id.png"; do
    size=$(basename "$(dirname "$png")")
    mkdir -p "$icons/$size/apps"
    install -m 644 "$png" "$icons/$size/apps/$app_id.png"
done
install -m 644 "${made[manpage]}" "$man1/$(basename "${made[manpage]}")"

echo "Installed:"
echo "  VST3       $HOME/.vst3/$(basename "${made[vst3]}")"
echo "  LV2        $HOME/.lv2/$(basename "${made[lv2]}")"
echo "  Standalone $standalone (menu entry $entry)"
echo "  Renderer   $renderer (man $(basename "$renderer"))"

case ":$PATH:" in
    *":$bin:"* | *":$bin/:"*) ;;
    *)
        echo
        echo "Note: $bin is not on your PATH, so the shell does not find"
        echo "$(basename "$renderer") or $(basename "$standalone") by name. Debian's ~/.profile adds it"
        echo "when you next log in; for this shell: export PATH=\"$bin:\$PATH\""
        ;;
esac
