#!/bin/bash
# The desktop going away under the running program: the tray host ends and comes back (the icon
# returns to it, the program runs on), then the X server dies. Qt and Xlib end the process then;
# what must hold is that nothing is damaged: the settings file loads as written, and the program
# starts again on a new display, takes over its stale single-instance file and locks.
# Usage: test_faults_display.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_settings admin123 temp123 1990 "$(e2e_week '[]')"
trayer_pid=""
start_trayer() {
    e2e_start_trayer
    trayer_pid=${E2E_PIDS[-1]}
}
# The program's window embedded into trayer's panel, or nothing.
embedded_icon() {
    local panel
    panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n 1)
    [ -n "$panel" ] && xwininfo -id "$panel" -tree 2>/dev/null | grep -q '("korvane"'
}
wait_for_icon() {
    local _
    for _ in $(seq 100); do embedded_icon && return 0; sleep 0.1; done
    return 1
}

start_trayer
e2e_start
lock_title="Orlisk控制 - 已锁定"
e2e_wait_window "$lock_title" 10 || e2e_fail "no lock window"
wait_for_icon || e2e_fail "no tray icon at start"

# 1. The tray host ends and a new one starts.
kill "$trayer_pid"
wait "$trayer_pid" 2>/dev/null
sleep 1
kill -0 "$E2E_PROGRAM_PID" || e2e_fail "the program ended with the tray host"
start_trayer
wait_for_icon || e2e_fail "the icon did not come back to a new tray host"
echo "case tray host ends and returns | the icon goes and comes back; the lock stays"

# A save just before the X server dies: minutes of a temporary unlock credited at a hotkey lock.
e2e_type "temp123"
e2e_key Return
e2e_wait_window "临时解锁" 5 || e2e_fail "the temporary password did not unlock"
e2e_key Return
sleep 1
e2e_key ctrl+alt+l
e2e_wait_window "$lock_title" 5 || e2e_fail "the lock hotkey did not lock"
head -c 12 "$E2E_SETTINGS" | grep -q KV_ENCRYPTED || e2e_fail "the lock did not save the session"
saved=$(sha256sum <"$E2E_SETTINGS")

# 2. The X server dies.
kill -9 "${E2E_PIDS[0]}"
wait "${E2E_PIDS[0]}" 2>/dev/null
for _ in $(seq 100); do kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$E2E_PROGRAM_PID" 2>/dev/null && e2e_fail "the program outlived its X server by 10 s"
wait "$E2E_PROGRAM_PID"
status=$?
E2E_PROGRAM_PID=""
[ "$status" -lt 128 ] || e2e_fail "the program died of signal $((status - 128)) with its X server"
echo "case X server dies | the program ends (exit status $status): $(grep -v ' - Korvane - ' "$E2E_WORK/program.err" | grep -m1 -i 'x11\|x connection')"

[ "$(sha256sum <"$E2E_SETTINGS")" = "$saved" ] || e2e_fail "the settings file changed after the last save"
dump=$(HOME="$E2E_WORK/home" XDG_DATA_HOME="$E2E_WORK/home/.local/share" \
    "$(dirname "$(readlink -f "$1")")/korvane_settings_dump" 2>/dev/null) || e2e_fail "the settings could not be read back"
[ ! -e "$E2E_SETTINGS.backup" ] || e2e_fail "the settings file did not load as written"
minutes=$(echo "$dump" | python3 -c 'import json,sys; print(sum(json.load(sys.stdin)["usage_stats"].values()))')
python3 -c "import sys; sys.exit(0 if float('$minutes') > 0 else 1)" || e2e_fail "the credited minutes were lost: $minutes"

# 3. A new display: the program starts, takes over its stale lock file and locks.
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$E2E_WORK/display2" 2>/dev/null &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -s "$E2E_WORK/display2" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$E2E_WORK/display2")"
openbox >/dev/null 2>&1 &
E2E_PIDS+=($!)
starts=$(e2e_log_count "进入主循环...")
e2e_start
e2e_wait_log "进入主循环..." 20 $((starts + 1)) || e2e_fail "no new start"
e2e_log | grep -qF "发现残留的锁文件" || e2e_fail "the stale single-instance file was not taken over"
e2e_wait_window "$lock_title" 10 || e2e_fail "no lock after the new start"
e2e_log | grep -E "读取配置文件失败|配置文件格式错误|已创建默认配置文件" && e2e_fail "the new start fell back to the default settings"
e2e_stop_program TERM
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS"
