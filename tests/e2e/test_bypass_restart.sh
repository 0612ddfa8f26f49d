#!/bin/bash
# Killing the program inside the locked period: it dies at once (SIGKILL, nothing runs), is
# started again, takes over its stale single-instance file, reads its settings without falling
# back and locks at start. The case says what the user sees and how long the screen was
# uncovered between the kill and the new lock.
# Usage: test_bypass_restart.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bypass_lib.sh"
bypass_setup "$1"

# A temporary unlock and a lock by hotkey first, so that the settings file was just rewritten
# (encrypted, with the session's minutes) by the process about to be killed.
e2e_temp_unlock "temp123"
sleep 1
e2e_key ctrl+alt+l
e2e_wait_window "$BYPASS_LOCK_TITLE" 5 || e2e_fail "the lock hotkey did not lock"
bypass_wait_covered 10 || e2e_fail "the hotkey's lock does not cover every monitor"
head -c 12 "$E2E_SETTINGS" | grep -q KV_ENCRYPTED || e2e_fail "the lock did not save the session"

kill_and_restart() {
    local old=$E2E_PROGRAM_PID starts
    starts=$(e2e_log_count "进入主循环...")
    e2e_stop_program KILL 2>/dev/null
    [ -f "$E2E_WORK/bin/resources/.lock" ] || e2e_fail "a killed program cannot remove its single-instance file"
    bypass_start_locked
    e2e_wait_log "进入主循环..." 20 $((starts + 1)) || e2e_fail "the restarted program did not reach its main loop"
    e2e_wait_log "发现残留的锁文件，进程 $old 已不存在，将清理" 1 || e2e_fail "the stale single-instance file was not taken over"
}
for round in 1 2; do
    bypass_case "SIGKILL and restart ($round)" 'kill_and_restart'
done

# Both restarts read the settings the first run had saved, without a fallback (the temporary
# unlock, kept in memory only, ends with the process: the restart locks).
e2e_log | grep -E "读取配置文件失败|配置文件格式错误|已创建默认配置文件" && e2e_fail "a restart fell back to the default settings"
[ ! -e "$E2E_SETTINGS.backup" ] || e2e_fail "a restart found the settings file damaged"
[ "$(e2e_log_count "INFO - 显示锁定屏幕")" -eq 4 ] || e2e_fail "every start must lock at once"
bypass_keys_reach_the_lock

# The minutes of the temporary unlock, credited at the hotkey's lock, survived both kills.
e2e_stop_program TERM
dump=$(HOME="$E2E_WORK/home" XDG_DATA_HOME="$E2E_WORK/home/.local/share" \
    "$(dirname "$(readlink -f "$1")")/korvane_settings_dump" 2>/dev/null) || e2e_fail "the settings could not be read back"
minutes=$(echo "$dump" | python3 -c 'import json,sys; print(sum(json.load(sys.stdin)["usage_stats"].values()))')
python3 -c "import sys; sys.exit(0 if float('$minutes') > 0 else 1)" || e2e_fail "the credited minutes were lost: $minutes"
echo "PASS: $BYPASS_CASES cases held"
