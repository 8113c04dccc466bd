#!/usr/bin/env bash
# Runs a program with the given arguments and passes on what it prints, laid out the way help2man
# reads it: further usage lines become "or:" lines (so the manual page's synopsis lists every
# form) and each indented command line elsewhere, such as an example, becomes a paragraph of its
# own (help2man would run consecutive ones together into one filled paragraph).
# Usage: manpage-help.sh <program> [argument...]
set -euo pipefail

program="$1"
shift
"$program" "$@" | awk -v name="$(basename "$program")" '
    function is_command(line) {
        if (line !~ /^[ \t]/)
            return 0
        sub(/^[ \t]+/, "", line)
        return index(line, name " ") == 1 || line == name
    }
    /^Usage:/ { in_usage = 1; print; previous = $0; next }
    in_usage && is_command($0) { sub(/^[ \t]+/, "  or: "); print; previous = $0; next }
    { in_usage = 0 }
    is_command($0) && previous != "" { print "" }
    { print; previous = $0 }
'
