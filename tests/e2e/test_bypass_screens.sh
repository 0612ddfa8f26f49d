#!/bin/bash
# Screens coming and going while locked: a second monitor plugged in gets its own cover, the
# primary monitor unplugged hands the lock to the one left, and both come back covered. Each
# case says what the user sees and the longest time a monitor was uncovered.
# Usage: test_bypass_screens.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bypass_lib.sh"
bypass_setup "$1"

monitor_a() { xrandr --setmonitor A 1280/338x800/212+0+0 screen >/dev/null; }
monitor_b() { xrandr --setmonitor B 1024/271x768/203+1280+0 none >/dev/null; }
unplug() { xrandr --delmonitor "$1" >/dev/null; }

bypass_case "monitor B unplugged" 'unplug B; bypass_write_monitors'
bypass_case "monitor B plugged in" 'monitor_b; bypass_write_monitors'
bypass_case "primary monitor A unplugged" 'unplug A; bypass_write_monitors'
bypass_case "monitor A plugged back" 'monitor_a; bypass_write_monitors'

# Each monitor has exactly its own lock window again.
geometries=$(for w in $(e2e_windows "$BYPASS_LOCK_TITLE"); do e2e_geometry "$w"; done | sort)
[ "$geometries" = "$(printf '0 0 1280 800\n1280 0 1024 768')" ] || e2e_fail "lock windows after the changes: $geometries"
bypass_keys_reach_the_lock
bypass_one_lock_screen
echo "PASS: $BYPASS_CASES cases held"
