#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix, silently, as an administrator would run it:
#   - it is a 64-bit program (32-bit Windows refuses to start it);
#   - it places the VST3 bundle in the common VST3 folder, the standalone program, the licences,
#     the uninstaller and a Start-menu entry in the program folder, registers the uninstaller with
#     Windows, and makes the machine-wide user-preset folder, but nothing at
#     Program Files\Quillmark\Tanglewave_v1-0 (which would win the plug-in's folder search);
#   - the installed VST3 loads, reports itself as the built one does, renders like it, and keeps
#     its user presets in the machine-wide folder;
#   - the silent uninstaller leaves the prefix's files as they were before the install, and the
#     registry without its key; installed again, it keeps a preset the user saved.
# Usage: installer.sh INSTALLER WINDOWS_TEST_BINARY BUILT_BUNDLE WORK_FOLDER
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
installer=$1 binary=$2 built_bundle=$3 work=$4
for f in "$installer" "$binary" "$built_bundle"; do
    [ -e "$f" ] || { echo "missing $f (build the windows-tests preset first)" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/home" "$work/renders"
export WINEPREFIX="$work/prefix" HOME="$work/home"
c="$WINEPREFIX/drive_c"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tanglewave_v1-0'
failures=0
check() { # check DESCRIPTION COMMAND...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1" >&2; failures=$((failures + 1)); fi
}
# The prefix's files; Wine's own registry files and its temp folder change whatever runs.
listing() {
    (cd "$c" && find . -mindepth 1 -not -path './users/*/Temp/*' -not -path './windows/*' | LC_ALL=C sort)
}
registry_lacks_key() { ! "$tw_wine" reg query "$uninstall_key" > /dev/null 2>&1; }

check "the installer is a 64-bit Windows program" \
    bash -c "x86_64-w64-mingw32-objdump -f '$installer' | grep -q 'file format pei-x86-64'"

"$tw_wine" wineboot -i > /dev/null 2>&1
"$tw_wineserver" -w
listing > "$work/before.txt"

"$tw_wine" "$installer" /S
"$tw_wineserver" -w
vst3="$c/Program Files/Common Files/VST3/Tanglewave_v1-0.vst3"
program="$c/Program Files/Quillmark/Tanglewave"
shared="$c/ProgramData/Quillmark/Tanglewave_v1-0"
check "the VST3 module is in the common VST3 folder" test -f "$vst3/Contents/x86_64-win/Tanglewave_v1-0.vst3"
check "the installed bundle is the built one" diff -r "$built_bundle" "$vst3"
check "the standalone program is in the program folder" test -f "$program/Tanglewave_v1-0.exe"
check "the licences are in the program folder" test -f "$program/licences/GPL-3.txt"
check "the uninstaller is in the program folder" test -f "$program/Uninstall.exe"
check "the Start menu has the program" \
    test -f "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmark/Tanglewave_v1-0.lnk"
check "the machine-wide user-preset folder exists" test -d "$shared/Presets"
check "nothing is at Program Files\\Quillmark\\Tanglewave_v1-0" test ! -e "$c/Program Files/Quillmark/Tanglewave_v1-0"
check "Windows lists the uninstaller" bash -c "'$tw_wine' reg query '$uninstall_key' /v UninstallString | grep -q 'Uninstall.exe'"
echo "installed files:"
{ diff "$work/before.txt" <(listing) || true; } | sed -n 's/^> /  /p'

# The installed module against the built one: identity, renders, states.
export TW_CROSS_DIR="$work/renders"
check "the built VST3 renders the settings table" env TW_RUN_NAME=built TW_VST3_BUNDLE="$built_bundle" \
    "$tw_wine" "$binary" --gtest_filter='CrossPlatform.WritesItsRendersAndStates'
check "the installed VST3 loads and renders like the built one" \
    env TW_RUN_NAME=installed TW_OTHER_RUN_NAME=built TW_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Tanglewave_v1-0.vst3' \
    "$tw_wine" "$binary" --gtest_filter='Vst3Module.*:CrossPlatform.RendersLikeTheOtherPlatform:CrossPlatform.LoadsTheOtherPlatformsStates'
"$tw_wineserver" -w
check "the plug-in found the installed user-preset folder and made none in Program Files" \
    test ! -e "$c/Program Files/Quillmark/Tanglewave_v1-0"

"$tw_wine" "$program/Uninstall.exe" /S
"$tw_wineserver" -w
check "the uninstaller leaves the files as they were before the install" diff "$work/before.txt" <(listing)
check "the uninstaller removes its registry key" registry_lacks_key

# Installed again, a preset the user saved outlives the uninstaller, and nothing else does.
"$tw_wine" "$installer" /S
"$tw_wineserver" -w
mkdir -p "$shared/Presets/Live"
printf 'a user preset' > "$shared/Presets/Live/My_lead.tw10"
"$tw_wine" "$program/Uninstall.exe" /S
"$tw_wineserver" -w
check "the user's preset stays after uninstalling" test -f "$shared/Presets/Live/My_lead.tw10"
rm -r "$c/ProgramData/Quillmark"
check "and nothing else of the installation does" diff "$work/before.txt" <(listing)
"$tw_wineserver" -k 2>/dev/null || true

echo "installer: $failures failed checks"
exit $((failures > 0))
