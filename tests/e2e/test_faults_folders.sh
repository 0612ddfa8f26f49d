#!/bin/bash
# Folders failing under the real program: the resource folder cannot take the single-instance file
# and holds a damaged logo.ico; the log folder fills up after the start. The program starts, locks,
# unlocks and ends in order all the same, and says in its log (or, with the log full, on its error
# stream) what it could not do.
# Usage: test_faults_folders.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_start_trayer
e2e_settings admin123 temp123 1990 "$(e2e_week '[]')"
lock_title="Orlisk控制 - 已锁定"
logs="$E2E_WORK/home/.korvane/logs"
mounted=""
trap '[ -n "$mounted" ] && umount -l "$mounted"; e2e_cleanup' EXIT

# The single-instance file cannot be written: a folder stands in its place (old enough not to
# count as another instance starting). The logo is not an image.
mkdir "$E2E_WORK/bin/resources/.lock"
touch -d '-2 minutes' "$E2E_WORK/bin/resources/.lock"
printf 'not an icon' >"$E2E_WORK/bin/resources/logo.ico"

# A log folder of its own, 256 KiB, when this system lets us mount one.
mkdir -p "$logs"
if mount -t tmpfs -o size=256k tmpfs "$logs" 2>/dev/null; then
    mounted=$logs
else
    echo "SKIP (log folder full): a small file system cannot be mounted here"
fi

e2e_start
e2e_wait_window "$lock_title" 10 || e2e_fail "no lock window"
for line in "ERROR - 检查单实例失败: " "WARNING - 加载图标失败: " "ERROR - 创建托盘图标失败: " "ERROR - 无法创建托盘图标图像"; do
    e2e_log | grep -qF -- "$line" || e2e_fail "not logged: $line"
done
echo "case resource folder unwritable, logo.ico damaged | the program starts and locks, without a tray icon"

if [ -n "$mounted" ]; then
    # Fill the log's file system, the slack of the log file's last page too (with line ends):
    # every later record fails to reach the file.
    dd if=/dev/zero of="$logs/filler" bs=4k 2>/dev/null
    head -c 8192 /dev/zero | tr '\0' '\n' >>"$(echo "$logs"/korvane_*.log)" 2>/dev/null
    log_size=$(stat -c %s "$logs"/korvane_*.log)
fi

# The program goes on: a wrong password, the temporary password, a lock by hotkey.
e2e_type "wrong"
e2e_key Return
e2e_wait_window "密码错误" 5 || e2e_fail "no warning box for a wrong password"
e2e_key Return
e2e_wait_window "密码错误" 5 gone || e2e_fail "the warning box did not close"
e2e_temp_unlock "temp123"
sleep 1
e2e_key ctrl+alt+l
e2e_wait_window "$lock_title" 5 || e2e_fail "the lock hotkey did not lock"
grep -qF "快捷键触发：立即锁定" "$E2E_WORK/program.err" || e2e_fail "the error stream lost the records"
if [ -n "$mounted" ]; then
    [ "$(stat -c %s "$logs"/korvane_*.log)" -eq "$log_size" ] || e2e_fail "the full log still grew"
    e2e_log | grep -qF "快捷键触发：立即锁定" && e2e_fail "a record reached a full log"
    grep -q "No space left on device" "$E2E_WORK/program.err" || e2e_fail "the failing log file was not reported"
    echo "case log folder full after the start | records go to the error stream only; the program runs on"
fi

e2e_stop_program TERM
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qF "清理锁文件失败: " "$E2E_WORK/program.err" || e2e_fail "the failed clean-up was not reported"
[ -d "$E2E_WORK/bin/resources/.lock" ] || e2e_fail "the clean-up removed what was not its file"
echo "PASS"
