#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian packages and the npm font packages.
# Safe to run again: it installs nothing that is already there.
# Usage: scripts/setup.sh [--tests] [--bench]
#   --tests  also what the test command needs: a real host (Ardour), the LV2, desktop-entry and
#            AppStream validators, man, xdotool for the standalone's window, the Debian package
#            tools that CPack's dependency scan runs and the browser that loads the preset
#            gallery (Chromium)
#   --bench  also valgrind, which counts the benchmark's instructions, and python3
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake pkg-config git ccache clang-format
    juce-modules-source libsndfile1-dev libtag1-dev libsoxr-dev libutfcpp-dev
    googletest libgtest-dev libbenchmark-dev
    xvfb xauth
    clang libclang-rt-14-dev
    librsvg2-bin help2man
)
for arg in "$@"; do
    case "$arg" in
        --tests) packages+=(ardour lv2-dev sordi lilv-utils python3 dpkg-dev file
                            desktop-file-utils appstream man-db xdotool chromium) ;;
        --bench) packages+=(valgrind python3) ;;
        *) echo "setup.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

# Node.js may come from elsewhere than Debian (its own npm included); only a missing one is installed.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi
bash scripts/install-missing.sh "${packages[@]}"

fonts=(node_modules/@expo-google-fonts/courier-prime/700Bold/CourierPrime_700Bold.ttf
       node_modules/@expo-google-fonts/source-code-pro/700Bold/SourceCodePro_700Bold.ttf)
for f in "${fonts[@]}"; do
    if [ ! -f "$f" ]; then
        npm ci --no-audit --no-fund --loglevel=error
        break
    fi
done
