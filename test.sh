#!/usr/bin/env bash
# Builds and runs the whole test suite: unit, offscreen widget, end-to-end under Xvfb and the
# Windows layer under wine. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_packages "${KORVANE_BUILD_PACKAGES[@]}" "${KORVANE_RUN_PACKAGES[@]}" "${KORVANE_TEST_PACKAGES[@]}"

jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs" "$@"
