#!/usr/bin/env bash
# The Linux build's VST3 module against the Windows build's, from one settings table: the Linux
# side renders and saves its states, the Windows side (under Wine) checks its identity, renders
# and compares, loads the Linux states and saves its own, and the Linux side loads those.
# Usage: cross-platform.sh LINUX_TEST_BINARY LINUX_BUNDLE WINDOWS_TEST_BINARY WINDOWS_BUNDLE WORK_FOLDER
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
linux_binary=$1 linux_bundle=$2 windows_binary=$3 windows_bundle=$4 work=$5
for f in "$linux_binary" "$windows_binary" "$linux_bundle" "$windows_bundle"; do
    [ -e "$f" ] || { echo "missing $f (build the tests and windows-tests presets first)" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/home/.config"
export TW_CROSS_DIR="$work"

# The Linux plug-in keeps its folders in this throw-away home; the Windows one in the Wine prefix.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TW_VST3_BUNDLE="$linux_bundle" \
    "$linux_binary" --gtest_filter='Vst3Module.*:CrossPlatform.WritesItsRendersAndStates'
TW_VST3_BUNDLE="$windows_bundle" "$tw_wine" "$windows_binary" \
    --gtest_filter='Vst3Module.*:CrossPlatform.*'
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TW_VST3_BUNDLE="$linux_bundle" \
    "$linux_binary" --gtest_filter='CrossPlatform.LoadsTheOtherPlatformsStates:CrossPlatform.RendersLikeTheOtherPlatform'
