# Helpers of the bypass scripts, on top of lib.sh: two monitors, a lock in force, and a probe that
# watches ten times a second whether the lock covers every monitor with nothing foreign above it.
# Source lib.sh first, then this file; call bypass_setup "$1".

BYPASS_LOCK_TITLE="Orlisk控制 - 已锁定"
BYPASS_LIMIT_MS=10000 # the longest a re-shown lock may leave the screen uncovered
BYPASS_PROBE_PID=""

# bypass_setup PROGRAM: Xvfb with monitors A and B side by side, a tray host, and a program whose
# schedule allows no use at all, started and locked.
bypass_setup() {
    e2e_setup "$1" 2304x800
    BYPASS_PROBE="$(dirname "$(readlink -f "$1")")/korvane_cover_probe"
    [ -x "$BYPASS_PROBE" ] || e2e_fail "korvane_cover_probe is not built beside the program"
    xrandr --setmonitor A 1280/338x800/212+0+0 screen >/dev/null
    xrandr --setmonitor B 1024/271x768/203+1280+0 none >/dev/null
    bypass_write_monitors
    e2e_start_trayer
    e2e_settings admin123 temp123 1990 "$(e2e_week '[]')"
    bypass_start_locked
}

# The monitors as the probe reads them, one "X Y W H" a line, from the X server's own list.
bypass_write_monitors() {
    xrandr --listmonitors | sed -n 's/.* \([0-9]*\)\/[0-9]*x\([0-9]*\)\/[0-9]*+\([0-9]*\)+\([0-9]*\).*/\3 \4 \1 \2/p' \
        >"$E2E_WORK/monitors.new"
    mv "$E2E_WORK/monitors.new" "$E2E_WORK/monitors"
}

bypass_start_locked() {
    e2e_start
    e2e_wait_window "$BYPASS_LOCK_TITLE" 10 || e2e_fail "no lock window at start in locked time"
    bypass_wait_covered 10 || e2e_fail "the lock does not cover every monitor: $(bypass_probe_once)"
}

# One look of the probe: empty when covered, otherwise why not.
bypass_probe_once() {
    local out
    out=$(timeout -s TERM 0.35 "$BYPASS_PROBE" "$BYPASS_LOCK_TITLE" "$E2E_WORK/monitors" | head -n 1)
    case "$out" in *" covered") ;; *) echo "${out#* }" ;; esac
}

# bypass_wait_covered SECONDS
bypass_wait_covered() {
    local end=$((SECONDS + $1))
    while [ $SECONDS -le "$end" ]; do
        [ -z "$(bypass_probe_once)" ] && return 0
        sleep 0.2
    done
    return 1
}

bypass_probe_start() {
    "$BYPASS_PROBE" "$BYPASS_LOCK_TITLE" "$E2E_WORK/monitors" >"$E2E_WORK/probe.out" &
    BYPASS_PROBE_PID=$!
    E2E_PIDS+=("$BYPASS_PROBE_PID")
    local _
    for _ in $(seq 50); do [ -s "$E2E_WORK/probe.out" ] && return 0; sleep 0.05; done
    e2e_fail "the coverage probe did not start"
}

# Stops the probe; BYPASS_LONGEST_MS holds the longest uncovered stretch it saw.
bypass_probe_stop() {
    kill -TERM "$BYPASS_PROBE_PID" 2>/dev/null
    wait "$BYPASS_PROBE_PID" 2>/dev/null
    BYPASS_PROBE_PID=""
    BYPASS_LONGEST_MS=$(sed -n 's/.*longest_uncovered_ms \([0-9]*\).*/\1/p' "$E2E_WORK/probe.out")
    [ -n "$BYPASS_LONGEST_MS" ] || e2e_fail "the coverage probe gave no summary"
}

# What the probe saw, in the user's words.
bypass_what_was_seen() {
    local uncovered focus
    uncovered=$(sed -n 's/.*uncovered_samples \([0-9]*\).*/\1/p' "$E2E_WORK/probe.out")
    focus=$(sed -n 's/.*focus_away_samples \([0-9]*\).*/\1/p' "$E2E_WORK/probe.out")
    if [ "$uncovered" -eq 0 ]; then
        printf 'the lock stays on every monitor'
    else
        printf 'the lock leaves a monitor, back after %d.%01d s' $((BYPASS_LONGEST_MS / 1000)) $((BYPASS_LONGEST_MS % 1000 / 100))
    fi
    [ "$focus" -gt 0 ] && printf '; keyboard away from the lock in %d looks' "$focus"
    return 0
}

# bypass_case NAME COMMAND: runs COMMAND (eval) while the probe watches, waits until every monitor
# is covered again, prints one line for the case and fails past the limit or when the program died.
bypass_case() {
    local name=$1
    shift
    bypass_probe_start
    eval "$@"
    sleep 0.5
    bypass_wait_covered 12
    sleep 0.5
    bypass_probe_stop
    bypass_program_alive || e2e_fail "$name: the program ended"
    printf 'case %-30s | %s | longest uncovered %d.%01d s (limit %d s)\n' "$name" "$(bypass_what_was_seen)" \
        $((BYPASS_LONGEST_MS / 1000)) $((BYPASS_LONGEST_MS % 1000 / 100)) $((BYPASS_LIMIT_MS / 1000))
    if [ "$BYPASS_LONGEST_MS" -gt "$BYPASS_LIMIT_MS" ]; then
        sed 's/^/  probe: /' "$E2E_WORK/probe.out"
        e2e_fail "$name: the screen was uncovered for $BYPASS_LONGEST_MS ms"
    fi
    BYPASS_CASES=$((${BYPASS_CASES:-0} + 1))
}

# Typed keys still reach the lock: a wrong password brings the lock's warning box.
bypass_keys_reach_the_lock() {
    local before
    before=$(e2e_log_count "密码验证失败")
    e2e_type "wrong"
    e2e_key Return
    e2e_wait_window "密码错误" 5 || e2e_fail "typed keys did not reach the lock"
    e2e_key Return
    e2e_wait_window "密码错误" 5 gone || e2e_fail "the warning box did not close"
    e2e_wait_log "密码验证失败" 5 $((before + 1)) || e2e_fail "the refused password was not logged"
}

# The same lock screen all along: a hidden or rebuilt window is not a new lock.
bypass_one_lock_screen() {
    [ "$(e2e_log_count "INFO - 显示锁定屏幕")" -eq 1 ] || e2e_fail "a new lock screen was made instead of showing the first"
}

bypass_program_alive() { kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; }
