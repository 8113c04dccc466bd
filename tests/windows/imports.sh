#!/usr/bin/env bash
# Every DLL that the Windows modules import must be one that Windows itself has: a fresh Wine
# prefix's system folder holds each of them, and no MinGW runtime or library DLL is among them.
# Usage: imports.sh MODULE...        (WINEPREFIX names an existing prefix)
set -euo pipefail
system32="$WINEPREFIX/drive_c/windows/system32"
[ -d "$system32" ] || { echo "no Wine prefix at $WINEPREFIX" >&2; exit 1; }
status=0
for module in "$@"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
    echo "$(basename "$module") imports: $(echo $imports)"
    [ -n "$imports" ] || { echo "  no imports read from $module" >&2; status=1; }
    for dll in $imports; do
        case "${dll,,}" in
            libgcc*|libstdc++*|libwinpthread*|zlib*|libz*|libpng*|libjpeg*)
                echo "  $dll is a MinGW or library DLL that would have to ship" >&2; status=1 ;;
        esac
        if [ -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            echo "  $dll is not a Windows system DLL" >&2
            status=1
        fi
    done
done
exit $status
