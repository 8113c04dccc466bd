#!/usr/bin/env bash
# Installs the build for a user whose home is a temporary folder, as scripts/install.sh does, and
# checks what that user gets: the plug-ins, both programs in ~/.local/bin and found by name once it
# is on the PATH (with a note while it is not), the standalone's menu entry (starting the program
# by its full path, quoted: the home has a space in its name) and icons, and the renderer's manual
# page where man finds it.
# Usage: check-user-install.sh <source folder> <build folder> <product name> <app id>
set -euo pipefail
export LC_ALL=C

source_dir="$1"
build="$2"
product="$3"
app_id="$4"

# shellcheck source=tests/install/tree.sh
. "$source_dir/tests/install/tree.sh"

require_tools desktop-file-validate man python3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

declare -A made
while IFS='=' read -r name path; do
    [ -n "$name" ] && made[$name]=$path
done <"$build/desktop/user-install.txt"

home="$scratch/a home"
mkdir -p "$home"
bin="$home/.local/bin"
share="$home/.local/share"
system_path=/usr/local/bin:/usr/bin:/bin

as_user() {
    env -u XDG_DATA_HOME HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@"
}

# First with ~/.local/bin off the PATH: the user is told.
output=$(as_user PATH="$system_path" bash "$source_dir/scripts/install-user.sh" "$build" 2>&1) ||
    fail "install-user.sh failed: $output"
echo "$output"
grep -qF "Note: $bin is not on your PATH" <<<"$output" || fail "no note that $bin is not on the PATH"

for program in "$product" tanglewave-render; do
    [ -x "$bin/$program" ] || fail "no program $bin/$program"
done
cmp -s "$bin/$product" "${made[standalone]}" || fail "the installed standalone is not the built one"
cmp -s "$bin/tanglewave-render" "${made[renderer]}" || fail "the installed renderer is not the built one"
diff -r "${made[vst3]}" "$home/.vst3/$product.vst3" >&2 || fail "the installed VST3 bundle is not the built one"
diff -r "${made[lv2]}" "$home/.lv2/$product.lv2" >&2 || fail "the installed LV2 bundle is not the built one"

# The menu entry: the built one but for the program's full path, quoted as the format asks.
entry="$share/applications/$app_id.desktop"
[ -f "$entry" ] || fail "no menu entry $entry"
output=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the user's entry: $output"
[ -z "$output" ] || fail "desktop-file-validate warns about the user's entry: $output"
diff <(grep -v -e '^Exec=' -e '^TryExec=' "${made[desktop]}") <(grep -v -e '^Exec=' -e '^TryExec=' "$entry") >&2 ||
    fail "the user's entry differs from the built one in more than the program's path"
[ "$(grep '^Exec=' "$entry")" = "Exec=\"$bin/$product\"" ] || fail "Exec is not the quoted full path: $(grep '^Exec=' "$entry")"
[ "$(grep '^TryExec=' "$entry")" = "TryExec=$bin/$product" ] || fail "TryExec is not the full path: $(grep '^TryExec=' "$entry")"

icons="$share/icons/hicolor"
cmp -s "$icons/scalable/apps/$app_id.svg" "${made[icon_svg]}" || fail "no scalable icon"
for size in 16 24 32 48 64 128 256; do
    cmp -s "$icons/${size}x$size/apps/$app_id.png" "${made[icon_pngs]}/${size}x$size/$app_id.png" ||
        fail "no $size px icon"
done

# Again, with ~/.local/bin on the PATH: no note, the programs answer by name as the manual types
# them, and man finds the renderer's page beside them.
user_path="$bin:$system_path"
output=$(as_user PATH="$user_path" bash "$source_dir/scripts/install-user.sh" "$build" 2>&1) ||
    fail "installing again failed: $output"
! grep -q "Note:" <<<"$output" || fail "a note although $bin is on the PATH: $output"
found=$(as_user PATH="$user_path" bash -c 'command -v tanglewave-render')
[ "$found" = "$bin/tanglewave-render" ] || fail "tanglewave-render by name is '$found'"
help=$(as_user PATH="$user_path" tanglewave-render --help 2>&1) || fail "tanglewave-render --help by name failed: $help"
grep -q "^Usage: tanglewave-render" <<<"$help" || fail "tanglewave-render --help printed no usage: $help"
page=$(as_user PATH="$user_path" MANPATH= man -w tanglewave-render 2>&1) || fail "man finds no page: $page"
[ "$page" = "$share/man/man1/tanglewave-render.1.gz" ] || fail "man finds '$page'"
as_user PATH="$user_path" MANWIDTH=80 man tanglewave-render 2>&1 | col -b | grep -q "^NAME" ||
    fail "man tanglewave-render shows no page"

echo "Installed for a user: plug-ins, programs on the PATH, menu entry, icons and manual page checked"
