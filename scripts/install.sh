#!/usr/bin/env bash
# Main job: set up, build the plug-ins (the release preset), install them for the current user,
# then render the built-in demo signal through the "Default" preset.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
bash scripts/setup.sh

cmake --preset release
cmake --build --preset release

artefacts="$(tw_build_dir release)/Tanglewave_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Tanglewave_v1-0.vst3" "$HOME/.lv2/Tanglewave_v1-0.lv2"
cp -R "$artefacts/VST3/Tanglewave_v1-0.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Tanglewave_v1-0.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/Standalone/Tanglewave_v1-0" "$HOME/.local/bin/Tanglewave_v1-0"

echo "Installed:"
echo "  VST3       $HOME/.vst3/Tanglewave_v1-0.vst3"
echo "  LV2        $HOME/.lv2/Tanglewave_v1-0.lv2"
echo "  Standalone $HOME/.local/bin/Tanglewave_v1-0"

bash scripts/render-demo.sh release
