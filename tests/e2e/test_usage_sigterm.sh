#!/bin/bash
# Usage survives an orderly end from outside: started in allowed time, ended by SIGTERM (as at
# logoff), the minutes are in the settings file, read back through the program's own store.
# Usage: test_usage_sigterm.sh <path of the korvane program>
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_settings admin123 temp123 1990 "$(e2e_week '[{"start": "00:00", "end": "23:59"}]')"
e2e_start
e2e_log | grep -qF "使用跟踪已开始" || e2e_fail "no usage session at start-up in allowed time"
sleep 6
e2e_stop_program TERM
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
dump=$(HOME="$E2E_WORK/home" XDG_DATA_HOME="$E2E_WORK/home/.local/share" \
    "$(dirname "$(readlink -f "$1")")/korvane_settings_dump" 2>/dev/null) || e2e_fail "the settings could not be read back"
minutes=$(echo "$dump" | python3 -c 'import json,sys; s=json.load(sys.stdin)["usage_stats"]; print(sum(s.values()))')
echo "credited minutes: $minutes"
python3 -c "import sys; m=float('$minutes'); sys.exit(0 if 0.09 <= m <= 0.5 else 1)" ||
    e2e_fail "expected about 0.1 minutes of use, found $minutes"
head -c 12 "$E2E_SETTINGS" | grep -q KV_ENCRYPTED || e2e_fail "the settings file was not encrypted at its save"
echo "PASS"
