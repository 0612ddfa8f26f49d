#!/bin/bash
# The lock under a real X server with a window manager, on two monitors side by side: it covers
# each screen, a wrong password is refused, Alt+F4 only hides it for a few seconds, the
# administrator password opens the settings and the lock comes back, the temporary password
# unlocks. Usage: test_lock_screen.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" 2304x800
xrandr --setmonitor A 1280/338x800/212+0+0 screen >/dev/null
xrandr --setmonitor B 1024/271x768/203+1280+0 none >/dev/null

e2e_settings admin123 temp123 1990 "$(e2e_week '[]')"
e2e_start
lock_title="Orlisk控制 - 已锁定"
e2e_wait_window "$lock_title" 10 || e2e_fail "no lock window"
sleep 1

# Every monitor is covered.
geometries=$(for w in $(e2e_windows "$lock_title"); do e2e_geometry "$w"; done | sort)
echo "$geometries" | grep -qx "0 0 1280 800" || e2e_fail "monitor A is not covered: $geometries"
echo "$geometries" | grep -qx "1280 0 1024 768" || e2e_fail "monitor B is not covered: $geometries"

# A wrong password: the warning box, the field emptied.
e2e_type "wrong"
e2e_key Return
e2e_wait_window "密码错误" 5 || e2e_fail "no warning box for a wrong password"
e2e_key Return
e2e_wait_window "密码错误" 5 gone || e2e_fail "the warning box did not close"
e2e_wait_log "密码验证失败" 5 || e2e_fail "the refusal was not logged"

# Alt+F4 hides the lock; the lock check shows it again within 10 s.
e2e_key alt+F4
e2e_wait_window "$lock_title" 3 gone || e2e_fail "Alt+F4 did not hide the lock"
start=$SECONDS
e2e_wait_window "$lock_title" 11 || e2e_fail "the hidden lock did not come back within 10 s"
echo "lock uncovered for about $((SECONDS - start)) s after Alt+F4 (limit 10 s)"
[ "$(e2e_log_count "INFO - 显示锁定屏幕")" -eq 1 ] || e2e_fail "a second lock screen was made instead of showing the first"

# The administrator password: the settings window, then the lock again within 10 s.
sleep 0.5
e2e_type "admin123"
e2e_key Return
e2e_wait_log "管理员密码解锁成功" 5 || e2e_fail "the administrator password was not accepted"
e2e_wait_window "Orlisk控制屏幕保护程序" 5 || e2e_fail "the settings window was not shown"
e2e_wait_log "INFO - 显示锁定屏幕" 11 2 || e2e_fail "the lock did not return within 10 s"
e2e_wait_window "$lock_title" 3 || e2e_fail "the returned lock is not visible"
e2e_wait_window "Orlisk控制屏幕保护程序" 3 gone || e2e_fail "the settings window stayed on screen"

# The temporary password unlocks and says for how long.
sleep 0.5
e2e_type "temp123"
e2e_key Return
e2e_wait_window "临时解锁" 5 || e2e_fail "no information box after the temporary password"
e2e_log | grep -qF "临时解锁 30 分钟" || e2e_fail "the unlock length was not logged"
e2e_wait_window "$lock_title" 3 gone || e2e_fail "the lock stayed after the temporary password"
e2e_key Return
e2e_wait_window "临时解锁" 5 gone || e2e_fail "the information box did not close"
e2e_wait_log "临时密码解锁成功" 5 || e2e_fail "the temporary unlock was not logged"

e2e_stop_program TERM
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ ! -e "$E2E_WORK/bin/resources/.lock" ] || e2e_fail "the lock file was left behind"
echo "PASS"
