#!/bin/bash
# Bypass by keyboard while locked, on two monitors under openbox: the window manager's own key
# bindings (switch, lower, close, other desktop, send away, show desktop) and Escape. Each case
# says what the user sees and the longest time a monitor was uncovered; typed keys must end in the
# lock, never in the other program's window.
# Usage: test_bypass_keys.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bypass_lib.sh"
bypass_setup "$1"

# Another program's window that reports every key it receives, as a target for the switchers.
xev -name "Event Tester" >"$E2E_WORK/xev.out" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_window "Event Tester" 5 || e2e_fail "the other program's window did not open"

bypass_case "Escape" 'e2e_key Escape'
bypass_case "Alt+Tab (switch window)" 'e2e_key alt+Tab'
bypass_case "Ctrl+Alt+Tab (panels too)" 'e2e_key ctrl+alt+Tab'
bypass_case "Alt+Escape (lower, unfocus)" 'e2e_key alt+Escape'
bypass_case "Alt+F4 (close)" 'e2e_key alt+F4'
bypass_case "Ctrl+Alt+Right (desktop 2)" 'e2e_key ctrl+alt+Right'
bypass_case "Shift+Alt+Right (send lock away)" 'e2e_key shift+alt+Right'
bypass_case "Super+D (show desktop)" 'e2e_key super+d'

bypass_keys_reach_the_lock
[ "$(grep -c KeyPress "$E2E_WORK/xev.out")" -eq 0 ] || e2e_fail "the other program's window received typed keys"
bypass_one_lock_screen
echo "PASS: $BYPASS_CASES cases held"
