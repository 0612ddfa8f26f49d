#!/bin/bash
# The global hotkeys with real key presses: lock now (which closes itself in allowed time), show
# the settings behind the administrator password, hide them, and force exit while locked.
# Usage: test_hotkeys.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_settings admin123 temp123 1990 "$(e2e_week '[{"start": "00:00", "end": "23:59"}]')"
e2e_start
lock_title="Orlisk控制 - 已锁定"
settings_title="Orlisk控制屏幕保护程序"
sleep 0.5

# Lock now; in allowed time the lock's own check lifts it about 5 s later.
start=$(date +%s.%N)
e2e_key ctrl+alt+l
e2e_wait_window "$lock_title" 5 || e2e_fail "ctrl+alt+l did not lock"
echo "hotkey to lock: $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }') s (polled)"
e2e_wait_log "快捷键触发：立即锁定" 2 || e2e_fail "the trigger was not logged"
e2e_wait_log "时间检查通过，自动解锁" 8 || e2e_fail "the manual lock did not lift itself in allowed time"
e2e_wait_window "$lock_title" 3 gone || e2e_fail "the lock window stayed"

# Show the settings: the administrator password first.
e2e_key ctrl+alt+a
e2e_wait_window "密码验证" 5 || e2e_fail "ctrl+alt+a did not ask for the administrator password"
sleep 0.3
e2e_type "admin123"
e2e_key Return
e2e_wait_log "密码验证成功，显示主窗口" 5 || e2e_fail "the administrator password was not accepted"
e2e_wait_window "$settings_title" 5 || e2e_fail "the settings window was not shown"

# Hide: no password asked.
e2e_key ctrl+alt+h
e2e_wait_window "$settings_title" 5 gone || e2e_fail "ctrl+alt+h did not hide the settings window"

# Force exit works while the lock is shown, and leaves nothing behind.
e2e_key ctrl+alt+l
e2e_wait_window "$lock_title" 5 || e2e_fail "ctrl+alt+l did not lock the second time"
e2e_key ctrl+alt+shift+q
for _ in $(seq 100); do kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$E2E_PROGRAM_PID" 2>/dev/null && e2e_fail "ctrl+alt+shift+q did not end the program"
wait "$E2E_PROGRAM_PID"
status=$?
E2E_PROGRAM_PID=""
[ "$status" -eq 0 ] || e2e_fail "exit status $status"
e2e_log | grep -qF "强制退出程序..." || e2e_fail "the force exit was not logged"
e2e_log | grep -qF "程序已退出" || e2e_fail "the shutdown sequence did not run"
[ ! -e "$E2E_WORK/bin/resources/.lock" ] || e2e_fail "the lock file was left behind"
echo "PASS"
