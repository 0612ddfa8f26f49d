# Shared helpers of the end-to-end scripts: a virtual X display with a window manager (and a
# tray host when asked), the built program in temporary folders, and ways to watch it.
# Source it, then call e2e_setup "$1" (the path of the korvane program).
set -u

E2E_PIDS=()
E2E_PROGRAM_PID=""

e2e_fail() {
    echo "FAIL: $*"
    if [ -n "${E2E_WORK:-}" ]; then
        echo "--- log ---"
        cat "$E2E_WORK"/home/.korvane/logs/*.log 2>/dev/null | tail -n 40
        echo "--- stderr ---"
        tail -n 20 "$E2E_WORK/program.err" 2>/dev/null
    fi
    exit 1
}

e2e_cleanup() {
    [ -n "$E2E_PROGRAM_PID" ] && kill -9 "$E2E_PROGRAM_PID" 2>/dev/null
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
}

# e2e_setup PROGRAM [WIDTHxHEIGHT]: the program is copied with its resource folder, so that its
# single-instance file and settings are this test's own.
e2e_setup() {
    local program size=${2:-1280x800}
    program=$(readlink -f "$1")
    E2E_WORK=$(mktemp -d /tmp/korvane-e2e-XXXXXX)
    trap e2e_cleanup EXIT
    mkdir -p "$E2E_WORK/bin" "$E2E_WORK/home/.local/share/Korvane" "$E2E_WORK/runtime"
    chmod 700 "$E2E_WORK/runtime"
    cp "$program" "$E2E_WORK/bin/korvane"
    cp -r "$(dirname "$program")/resources" "$E2E_WORK/bin/resources"
    rm -f "$E2E_WORK/bin/resources/.lock"
    E2E_PROGRAM="$E2E_WORK/bin/korvane"
    E2E_SETTINGS="$E2E_WORK/home/.local/share/Korvane/st.pt"

    Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$E2E_WORK/display" 2>/dev/null &
    E2E_PIDS+=($!)
    local _
    for _ in $(seq 100); do [ -s "$E2E_WORK/display" ] && break; sleep 0.05; done
    [ -s "$E2E_WORK/display" ] || e2e_fail "Xvfb did not start"
    export DISPLAY=":$(cat "$E2E_WORK/display")"
    openbox >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
}

e2e_start_trayer() {
    trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
    E2E_PIDS+=($!)
}

# e2e_settings ADMIN TEMP ANSWER SCHEDULE_JSON: a plain settings file with legacy digests, which
# the store accepts (and encrypts at its first save).
e2e_settings() {
    local admin temp answer
    admin=$(printf '%s' "$1" | sha256sum | cut -d' ' -f1)
    temp=$(printf '%s' "$2" | sha256sum | cut -d' ' -f1)
    answer=$(printf '%s' "$3" | sha256sum | cut -d' ' -f1)
    cat >"$E2E_SETTINGS" <<JSON
{"admin_password": "$admin", "temp_password": "$temp", "weekly_schedule": $4,
 "emergency_question": "你的出生年份是？", "emergency_answer": "$answer", "temp_unlock_duration": 30}
JSON
}

# A week whose every day is the given list of slots.
e2e_week() {
    local d out="{" sep=""
    for d in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do
        out="$out$sep\"$d\": $1"
        sep=", "
    done
    echo "$out}"
}

e2e_start() {
    HOME="$E2E_WORK/home" XDG_DATA_HOME="$E2E_WORK/home/.local/share" XDG_CONFIG_HOME="$E2E_WORK/home/.config" \
        XDG_RUNTIME_DIR="$E2E_WORK/runtime" QT_QPA_PLATFORM=xcb "$E2E_PROGRAM" >/dev/null 2>"$E2E_WORK/program.err" &
    E2E_PROGRAM_PID=$!
    e2e_wait_log "进入主循环..." 20 || e2e_fail "the program did not reach its main loop"
}

# e2e_stop_program SIGNAL: ends it and answers its exit status in E2E_STATUS.
e2e_stop_program() {
    kill "-${1:-TERM}" "$E2E_PROGRAM_PID" 2>/dev/null
    wait "$E2E_PROGRAM_PID"
    E2E_STATUS=$?
    E2E_PROGRAM_PID=""
}

e2e_log() { cat "$E2E_WORK"/home/.korvane/logs/*.log 2>/dev/null; }

# e2e_wait_log TEXT SECONDS [COUNT]: waits until the log holds TEXT at least COUNT times.
e2e_wait_log() {
    local text=$1 seconds=$2 count=${3:-1} end
    end=$((SECONDS + seconds))
    while [ $SECONDS -le $end ]; do
        [ "$(e2e_log | grep -cF -- "$text")" -ge "$count" ] && return 0
        sleep 0.1
    done
    return 1
}

e2e_log_count() { e2e_log | grep -cF -- "$1"; }

# Visible windows whose title matches (Qt also makes a hidden window of the same title).
e2e_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

# e2e_wait_window TITLE SECONDS [gone]: waits for a visible window with that title (or for none).
e2e_wait_window() {
    local end=$((SECONDS + $2))
    while [ $SECONDS -le $end ]; do
        if [ "${3:-}" = gone ]; then
            [ -z "$(e2e_windows "$1")" ] && return 0
        else
            [ -n "$(e2e_windows "$1")" ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# "X Y W H" of a window.
e2e_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

e2e_type() { xdotool type --delay 30 -- "$1"; }
e2e_key() { xdotool key --clearmodifiers "$@"; }

# e2e_temp_unlock PASSWORD: types the temporary password into the lock and answers the box
# that names the unlock's length.
e2e_temp_unlock() {
    e2e_type "$1"
    e2e_key Return
    e2e_wait_window "临时解锁" 5 || e2e_fail "the temporary password did not unlock"
    e2e_key Return
    e2e_wait_window "临时解锁" 5 gone || e2e_fail "the information box did not close"
}

e2e_screenshot() { import -window root "$1" 2>/dev/null; }
