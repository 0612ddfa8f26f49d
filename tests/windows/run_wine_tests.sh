#!/usr/bin/env bash
# Runs the Windows layer's test program under wine in a fresh, private wine prefix and shuts that
# prefix's wineserver down afterwards: a wineserver left running would keep ctest waiting.
# Usage: run_wine_tests.sh <wine> <wineserver> <tests.exe> [gtest arguments...]
set -euo pipefail
wine=$1 wineserver=$2 exe=$3
shift 3

prefix=$(mktemp -d "${TMPDIR:-/tmp}/korvane-wine.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Console programs need no display; keep wine away from any X server of the other tests.
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT

# Creating the prefix takes several seconds; its chatter is shown only when it fails.
if ! "$wine" wineboot --init >"$prefix.boot.log" 2>&1; then
    cat "$prefix.boot.log" >&2
    rm -f "$prefix.boot.log"
    exit 1
fi
rm -f "$prefix.boot.log"
"$wineserver" -w

"$wine" "$exe" "$@"
