#!/bin/bash
# Bypass through other programs while locked, on two monitors under openbox: a new window of
# another program (also one that asks to be full screen and on top), the window manager's close
# request, and another X client unmapping, iconifying or destroying the lock's windows. Each case
# says what the user sees and the longest time a monitor was uncovered.
# Usage: test_bypass_windows.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bypass_lib.sh"
bypass_setup "$1"

# The lock window on monitor A, or the cover on monitor B.
lock_window_at() {
    local w
    for w in $(e2e_windows "$BYPASS_LOCK_TITLE"); do
        [ "$(e2e_geometry "$w")" = "$1" ] && { echo "$w"; return; }
    done
}
lock_on_a() { lock_window_at "0 0 1280 800"; }
cover_on_b() { lock_window_at "1280 0 1024 768"; }

open_other_window() {
    xev -name "Event Tester" >"$E2E_WORK/xev.out" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_window "Event Tester" 5 || e2e_fail "the other program's window did not open"
}
# Keys typed once the case has settled go to the lock, not to the other window.
no_keys_elsewhere() {
    e2e_type "abc"
    sleep 0.3
    [ "$(grep -c KeyPress "$E2E_WORK/xev.out")" -eq 0 ] || e2e_fail "$1: the other program's window received typed keys"
}
bypass_case "window of another program" 'open_other_window'
no_keys_elsewhere "a new window"
bypass_case "it asks for full screen on top" 'wmctrl -r "Event Tester" -b add,fullscreen,above && wmctrl -a "Event Tester"'
no_keys_elsewhere "a full-screen window"

bypass_case "wmctrl -c (close request)" 'wmctrl -c "$BYPASS_LOCK_TITLE"'
bypass_case "xdotool windowunmap" 'xdotool windowunmap "$(lock_on_a)"'
bypass_case "xdotool windowminimize" 'xdotool windowminimize "$(lock_on_a)"'
bypass_case "xdotool windowclose (destroy)" 'xdotool windowclose "$(lock_on_a)"'
bypass_case "cover on B destroyed" 'xdotool windowclose "$(cover_on_b)"'

bypass_keys_reach_the_lock
no_keys_elsewhere "at the end"
bypass_one_lock_screen
echo "PASS: $BYPASS_CASES cases held"
