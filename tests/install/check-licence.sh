#!/usr/bin/env bash
# The project's LICENSE: a header that states the licence and the holder docs/copyright names, then
# the GNU GPL version 3 exactly as Debian ships it.
# Usage: check-licence.sh <source folder>
set -euo pipefail
export LC_ALL=C

source_dir="$1"
# shellcheck source=tests/install/tree.sh
. "$(dirname "$0")/tree.sh"

gpl=/usr/share/common-licenses/GPL-3
[ -f "$gpl" ] || fail "no $gpl (Debian's base-files) to compare with"
licence="$source_dir/LICENSE"
[ -f "$licence" ] || fail "no LICENSE at the project's root"

# The header ends at a line of dashes; the licence text follows it.
separator=$(grep -n -m 1 -E '^-{20,}$' "$licence" | cut -d: -f1) || fail "LICENSE has no line of dashes after its header"
header=$(head -n "$separator" "$licence")
tail -n +"$((separator + 2))" "$licence" | cmp -s - "$gpl" ||
    fail "the text after LICENSE's header is not $gpl (a blank line, then the text)"
[ -z "$(sed -n "$((separator + 1))p" "$licence")" ] || fail "no blank line after LICENSE's header"

holder=$(sed -n 2p "$source_dir/docs/copyright")
grep -qxF "$holder" <<<"$header" || fail "LICENSE's header does not name the holder docs/copyright names: $holder"
for file in "$licence" "$source_dir/docs/copyright"; do
    tr '\n' ' ' <"$file" | grep -q "GNU General Public License version 3" ||
        fail "${file#"$source_dir"/} does not state the GNU General Public License version 3"
done
echo "LICENSE: header for '$holder', then $gpl unchanged"
