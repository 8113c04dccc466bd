#!/usr/bin/env bash
# Starts (start) or ends (stop) the Wine session the Windows tests share: a persistent wineserver
# for the prefix CTest names, and the prefix booted, with every stream detached. Otherwise the
# test that happens to start the server hands it and Wine's services its output pipe, and CTest
# counts that test as running until the server next falls idle (minutes, holding a slot); and
# every test would wait for a server and services of its own to start.
# Usage: wine-session.sh start|stop
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
: "${WINEPREFIX:?the windows-tests test preset names the prefix}"
case ${1:-} in
start)
    mkdir -p "$HOME"
    # A server that listing the tests started ends by itself; the persistent one replaces it.
    "$tw_wineserver" -w
    "$tw_wineserver" -p < /dev/null > /dev/null 2>&1
    "$tw_wine" wineboot -i < /dev/null > /dev/null 2>&1
    ;;
stop)
    "$tw_wineserver" -k < /dev/null > /dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
