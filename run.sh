#!/usr/bin/env bash
# Builds Korvane and starts it. On a desktop session it starts there; with no display it starts
# on a virtual X display (Xvfb with the openbox window manager and the trayer tray host).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
# ccache hits across checkouts in other folders (CI clones afresh each time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
korvane_install_packages "${KORVANE_BUILD_PACKAGES[@]}" "${KORVANE_RUN_PACKAGES[@]}"

cmake --preset release -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release --target korvane

program="$PWD/build/release/bin/korvane"
log_dir="$HOME/.korvane/logs"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    display=":$((90 + RANDOM % 100))"
    echo "No display found: starting Korvane on the virtual X display $display (Xvfb + openbox + trayer)."
    Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY="$display"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    pids+=($!)
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
    pids+=($!)
    echo "Take a look with: DISPLAY=$display xwd -root | convert xwd:- screen.png"
fi
echo "Log folder: $log_dir (today's file: $log_dir/korvane_$(date +%Y%m%d).log)"
echo "Starting $program"
"$program"
