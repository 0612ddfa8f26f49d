#!/usr/bin/env bash
# Builds and runs the whole test suite: unit, offscreen widget, end-to-end under Xvfb and the
# Windows layer under wine; then the unit, widget and X11 suites again under ASan+UBSan, the
# threaded parts under TSan, and each fuzz target for a bounded time. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
# ccache hits across checkouts in other folders (CI clones afresh each time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
korvane_install_packages "${KORVANE_BUILD_PACKAGES[@]}" "${KORVANE_RUN_PACKAGES[@]}" "${KORVANE_TEST_PACKAGES[@]}"

jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs" "$@"

# Each preset builds only the programs its tests run and picks its tests (CMakePresets.json).
for preset in asan tsan fuzz; do
    started=$SECONDS
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
    echo "== $preset: $((SECONDS - started)) s"
done
