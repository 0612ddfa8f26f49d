#!/usr/bin/env bash
# Renders the six settings tabs to docs/screenshots/tab_*.png under a private X server with a
# window manager. Not a ctest test: run it by hand after changing the settings window.
#   tests/e2e/screenshots.sh [build folder]   (default: build/dev)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build/dev}
tool=$build/bin/settings_screenshots
[[ -x $tool ]] || { echo "build the target settings_screenshots first: $tool" >&2; exit 1; }

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    "$0" "$1" "$2"
    status=$?
    kill $wm
    exit $status
' "$tool" "$repo/resources" "$repo/docs/screenshots"
