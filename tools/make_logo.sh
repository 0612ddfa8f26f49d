#!/usr/bin/env bash
# Draws resources/logo.ico: green field, dark circle, white "K", in several sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:'rgb(78,204,163)' -fill 'rgb(26,26,46)' -draw 'circle 128,128 128,20' \
    -fill white -font DejaVu-Sans-Bold -pointsize 150 -gravity center -annotate +4+4 'K' "$tmp/logo.png"
convert "$tmp/logo.png" -define icon:auto-resize=256,128,64,48,32,16 resources/logo.ico
