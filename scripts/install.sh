#!/usr/bin/env bash
# Main job: set up, build the plug-ins (the release preset), install them for the current user with
# the standalone's menu entry and tanglewave-render (scripts/install-user.sh), then render the
# built-in demo signal through the "Default" preset.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
bash scripts/setup.sh

cmake --preset release
cmake --build --preset release

bash scripts/install-user.sh "$(tw_build_dir release)"

bash scripts/render-demo.sh release
