#!/usr/bin/env bash
# Whole-process figures of a release Korvane against a floor program (bench/floor: Qt Widgets, a
# hidden window with six empty tabs and a tray icon), each under Xvfb + openbox + trayer in
# temporary HOME/XDG folders: start-up, resident memory, idle CPU, lock/unlock/hotkey latency.
# Prints medians and ratios; asserts nothing. Not part of ./test.sh.
# Usage: bench/run.sh [REPETITIONS]   (default 7)
#   KORVANE_BENCH_IDLE=seconds of idle for memory and CPU (default 600)
#   KORVANE_BENCH_KEEP=1 keeps the temporary folder (logs, program output) for a look afterwards
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
korvane_install_packages "${KORVANE_BUILD_PACKAGES[@]}" "${KORVANE_RUN_PACKAGES[@]}"

reps=${1:-7}
idle=${KORVANE_BENCH_IDLE:-600}
build=build/bench
export CCACHE_BASEDIR=$PWD
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target korvane korvane_floor korvane_probe korvane_bench_seed >/dev/null
bin=$PWD/$build/bin
probe=$bin/korvane_probe
logo=$PWD/resources/logo.ico
lock_title="Orlisk控制 - 已锁定"

work=$(mktemp -d /tmp/korvane-bench-XXXXXX)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    if [ -n "${KORVANE_BENCH_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
    echo "bench: $*" >&2
    exit 1
}

# ---- helpers ------------------------------------------------------------------------------------

us() { echo "${1/./}"; } # $EPOCHREALTIME in microseconds
median() { sort -g | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
calc() { awk "BEGIN {printf \"%.${2:-1}f\", $1}"; }

# A virtual X display with a window manager and a tray host; exports DISPLAY.
display_up() {
    local file="$work/display.$RANDOM" _
    Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$file" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.05; done
    [ -s "$file" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$file")"
    openbox >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}

# instance NAME [allowed|forbidden]: a folder with its own copy of the program (so that its
# single-instance file is its own), a home, and the seeded settings when a week is named.
instance() {
    local dir=$work/$1
    mkdir -p "$dir/bin" "$dir/home/.local/share/Korvane" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cp "$bin/korvane" "$dir/bin/"
    cp -r "$bin/resources" "$dir/bin/"
    rm -f "$dir/bin/resources/.lock"
    [ -n "${2:-}" ] && cp "$work/st.$2" "$dir/home/.local/share/Korvane/st.pt"
    echo "$dir"
}

# launch DIR COMMAND...: starts it in DIR's folders; LAUNCHED is its PID.
launch() {
    local dir=$1
    shift
    HOME=$dir/home XDG_DATA_HOME=$dir/home/.local/share XDG_CONFIG_HOME=$dir/home/.config \
        XDG_CACHE_HOME=$dir/home/.cache XDG_RUNTIME_DIR=$dir/runtime QT_QPA_PLATFORM=xcb \
        "$@" >"$dir/out" 2>"$dir/err" &
    LAUNCHED=$!
    pids+=($LAUNCHED)
}

korvane_log() { echo "$1/home/.korvane/logs/korvane_$(date +%Y%m%d).log"; }

# start DIR FILE MARKER COMMAND...: launches and sets STARTUP_MS (launch to MARKER in FILE).
start() {
    local dir=$1 file=$2 marker=$3 t0
    shift 3
    "$probe" log "$file" "$marker" 1 60 >"$dir/ready" &
    local watcher=$!
    t0=$(us "$EPOCHREALTIME")
    launch "$dir" "$@"
    wait "$watcher" || fail "no \"$marker\" from $* (see $dir/err)"
    # CPU time to ready as well: less at the mercy of other programs on the machine than wall time.
    STARTUP_CPU_MS=$(calc "$(cpu_ns "$LAUNCHED") / 1e6")
    STARTUP_MS=$(calc "($(cat "$dir/ready") - $t0) / 1000")
}

stop() {
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# CPU time of the whole process so far, threads that have ended included.
cpu_ns() { "$probe" cpu "$1"; }

# ---- key derivations, settings --------------------------------------------------------------

# One derivation of each key in a fresh process, as a start pays it; measured inside the start-up
# loop below so that it sees the same background load as the programs.
derive() {
    "$bin/korvane_bench_seed" derivations 1 2>/dev/null >"$work/derivations"
    awk '/^file_key_ms/ {print $2}' "$work/derivations" >>"$work/file.key"
    awk '/^file_key_cpu_ms/ {print $2}' "$work/derivations" >>"$work/file.key.cpu"
    awk '/^credential_key_ms/ {print $2}' "$work/derivations" >>"$work/credential.key"
}
for week in allowed forbidden; do
    mkdir -p "$work/seed.$week"
    "$bin/korvane_bench_seed" settings "$work/seed.$week" admin123 temp123 "$week" 2>/dev/null
    cp "$work/seed.$week/st.pt" "$work/st.$week"
done

# ---- start-up, interleaved so that background load hits all four alike -----------------------------

display_up
echo "Start-up: $reps repetitions of floor, shown floor, first run and later run..."
for r in $(seq "$reps"); do
    dir=$(instance "floor$r")
    start "$dir" "$dir/out" "floor ready" "$bin/korvane_floor" "$logo"
    echo "$STARTUP_MS" >>"$work/floor.start"
    echo "$STARTUP_CPU_MS" >>"$work/floor.cpu"
    stop "$LAUNCHED"

    dir=$(instance "shown$r")
    start "$dir" "$dir/out" "floor ready" "$bin/korvane_floor" "$logo" --shown
    echo "$STARTUP_MS" >>"$work/shown.start"
    echo "$STARTUP_CPU_MS" >>"$work/shown.cpu"
    stop "$LAUNCHED"

    dir=$(instance "first$r")
    start "$dir" "$(korvane_log "$dir")" "主窗口初始化完成" "$dir/bin/korvane"
    echo "$STARTUP_MS" >>"$work/first.start"
    echo "$STARTUP_CPU_MS" >>"$work/first.cpu"
    stop "$LAUNCHED"

    dir=$(instance "later$r" allowed)
    start "$dir" "$(korvane_log "$dir")" "主窗口初始化完成" "$dir/bin/korvane"
    echo "$STARTUP_MS" >>"$work/later.start"
    echo "$STARTUP_CPU_MS" >>"$work/later.cpu"
    stop "$LAUNCHED"
    derive
done
file_key=$(median <"$work/file.key")
file_key_cpu=$(median <"$work/file.key.cpu")
for kind in floor shown first later; do
    declare "${kind}_cpu=$(median <"$work/$kind.cpu")"
done
cred_key=$(median <"$work/credential.key")
floor_start=$(median <"$work/floor.start")
shown_start=$(median <"$work/shown.start")
first_start=$(median <"$work/first.start")
later_start=$(median <"$work/later.start")

# ---- lock latency: a start in a forbidden slot, from the decision's log line to the window ----------

echo "Lock latency: $reps starts in a forbidden slot..."
for r in $(seq "$reps"); do
    dir=$(instance "locked$r" forbidden)
    "$probe" window "$lock_title" shown 60 >"$dir/shown" &
    shown_watcher=$!
    start "$dir" "$(korvane_log "$dir")" "显示锁定屏幕" "$dir/bin/korvane"
    wait "$shown_watcher" || fail "no lock window (see $dir/err)"
    echo "$(calc "($(cat "$dir/shown") - $(cat "$dir/ready")) / 1000")" >>"$work/lock.latency"
    if [ "$r" -lt "$reps" ]; then stop "$LAUNCHED"; fi
done
lock_latency=$(median <"$work/lock.latency")

# ---- unlock and hotkey latency, on the last locked instance ------------------------------------

echo "Unlock and hotkey latency: $reps cycles..."
cycled_pid=$LAUNCHED
for r in $(seq "$reps"); do
    sleep 0.5
    xdotool type --delay 20 -- "temp123"
    "$probe" window "$lock_title" gone 20 >"$work/gone" &
    watcher=$!
    sleep 0.1
    t0=$(us "$EPOCHREALTIME")
    xdotool key --clearmodifiers Return
    wait "$watcher" || fail "the temporary password did not unlock"
    echo "$(calc "($(cat "$work/gone") - $t0) / 1000")" >>"$work/unlock.latency"
    "$probe" window "临时解锁" shown 10 >/dev/null || fail "no temporary-unlock box"
    xdotool key --clearmodifiers Return
    "$probe" window "临时解锁" gone 10 >/dev/null || fail "the temporary-unlock box stayed"

    sleep 0.5
    "$probe" window "$lock_title" shown 20 >"$work/shown" &
    watcher=$!
    sleep 0.1
    t0=$(us "$EPOCHREALTIME")
    xdotool key --clearmodifiers ctrl+alt+l
    wait "$watcher" || fail "ctrl+alt+l did not lock"
    echo "$(calc "($(cat "$work/shown") - $t0) / 1000")" >>"$work/hotkey.latency"
done
stop "$cycled_pid"
unlock_latency=$(median <"$work/unlock.latency")
hotkey_latency=$(median <"$work/hotkey.latency")

# ---- memory and idle CPU: floor, unlocked and locked side by side, each on its own display --------

echo "Memory and idle CPU: four programs side by side, each on its own display, $idle s idle..."
floor_dir=$(instance floor_idle)
start "$floor_dir" "$floor_dir/out" "floor ready" "$bin/korvane_floor" "$logo"
floor_pid=$LAUNCHED
display_up
shown_dir=$(instance shown_idle)
start "$shown_dir" "$shown_dir/out" "floor ready" "$bin/korvane_floor" "$logo" --shown
shown_pid=$LAUNCHED
display_up
unlocked_dir=$(instance unlocked_idle allowed)
start "$unlocked_dir" "$(korvane_log "$unlocked_dir")" "进入主循环..." "$unlocked_dir/bin/korvane"
unlocked_pid=$LAUNCHED
display_up
locked_dir=$(instance locked_idle forbidden)
"$probe" window "$lock_title" shown 60 >/dev/null &
shown_watcher=$!
start "$locked_dir" "$(korvane_log "$locked_dir")" "进入主循环..." "$locked_dir/bin/korvane"
locked_pid=$LAUNCHED
wait "$shown_watcher" || fail "no lock window for the idle run"
sleep 3
programs=(floor shown unlocked locked)
declare -A rss0 rss1 ticks0 ticks1 ns0 ns1
for name in "${programs[@]}"; do
    pid_var=${name}_pid
    rss0[$name]=$(rss_kb "${!pid_var}")
    ticks0[$name]=$(cpu_ticks "${!pid_var}")
    ns0[$name]=$(cpu_ns "${!pid_var}")
done
sleep "$idle"
for name in "${programs[@]}"; do
    pid_var=${name}_pid
    rss1[$name]=$(rss_kb "${!pid_var}")
    ticks1[$name]=$(cpu_ticks "${!pid_var}")
    ns1[$name]=$(cpu_ns "${!pid_var}")
done
tick=$(getconf CLK_TCK)
per_hour_ticks() { calc "(${ticks1[$1]} - ${ticks0[$1]}) / $tick * 3600 / $idle" 2; }
per_hour_ns() { calc "(${ns1[$1]} - ${ns0[$1]}) / 1e9 * 3600 / $idle" 2; }
mb() { calc "$1 / 1024"; }
ratio() { awk "BEGIN {if ($2 > 0) printf \"%.2f\", $1 / $2; else printf \"-\"}"; }

# ---- report -----------------------------------------------------------------------------------

start_base=$(calc "$floor_start + $file_key")
shown_base=$(calc "$shown_start + $file_key")
unlock_goal=$(calc "1.2 * $cred_key + 50")
cat <<REPORT

Korvane against the floor: medians of $reps repetitions (times in ms, memory in MiB)
machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(free -m | awk '/^Mem:/ {print $2}') MiB memory; load average at the end $(cut -d' ' -f1-3 /proc/loadavg)

| figure | Korvane | base | ratio | goal |
|---|---|---|---|---|
| file-key derivation (fresh process) | $file_key | | | |
| credential-key derivation (fresh process) | $cred_key | | | |
| floor start-up to ready (hidden / shown) | $floor_start / $shown_start | | | |
| start-up, first run (no settings file) | $first_start | floor + 1 file key = $start_base | $(ratio "$first_start" "$start_base") | <= 1.2 |
| start-up, first run, against the shown floor | $first_start | shown + 1 file key = $shown_base | $(ratio "$first_start" "$shown_base") | |
| start-up, later run (encrypted file) | $later_start | floor + 1 file key = $start_base | $(ratio "$later_start" "$start_base") | <= 1.2 |
| CPU to ready: floor (hidden / shown), 1 file key | | $floor_cpu / $shown_cpu, $file_key_cpu | | |
| CPU to ready, first run | $first_cpu | floor + 1 file key = $(calc "$floor_cpu + $file_key_cpu") | $(ratio "$first_cpu" "$(calc "$floor_cpu + $file_key_cpu")") | |
| CPU to ready, later run | $later_cpu | floor + 1 file key = $(calc "$floor_cpu + $file_key_cpu") | $(ratio "$later_cpu" "$(calc "$floor_cpu + $file_key_cpu")") | |
| RSS after start, unlocked | $(mb "${rss0[unlocked]}") | floor $(mb "${rss0[floor]}") | $(ratio "${rss0[unlocked]}" "${rss0[floor]}") | <= 1.3 |
| RSS after $idle s idle, unlocked | $(mb "${rss1[unlocked]}") | floor $(mb "${rss1[floor]}") | $(ratio "${rss1[unlocked]}" "${rss1[floor]}") | <= 1.3 |
| RSS after start, locked | $(mb "${rss0[locked]}") | floor $(mb "${rss0[floor]}") / shown $(mb "${rss0[shown]}") | $(ratio "${rss0[locked]}" "${rss0[floor]}") / $(ratio "${rss0[locked]}" "${rss0[shown]}") | <= 1.3 |
| RSS after $idle s idle, locked | $(mb "${rss1[locked]}") | floor $(mb "${rss1[floor]}") / shown $(mb "${rss1[shown]}") | $(ratio "${rss1[locked]}" "${rss1[floor]}") / $(ratio "${rss1[locked]}" "${rss1[shown]}") | <= 1.3 |
| CPU s/h idle, unlocked: stat / clock | $(per_hour_ticks unlocked) / $(per_hour_ns unlocked) | floor $(per_hour_ticks floor) / $(per_hour_ns floor) | | <= 1 |
| CPU s/h idle, locked: stat / clock | $(per_hour_ticks locked) / $(per_hour_ns locked) | shown floor $(per_hour_ticks shown) / $(per_hour_ns shown) | $(ratio "$(per_hour_ns locked)" "$(per_hour_ns shown)") | <= 5 |
| lock latency (log line to window shown) | $lock_latency | | | |
| unlock latency (Return to lock gone) | $unlock_latency | 1.2 x credential key + 50 = $unlock_goal | $(ratio "$unlock_latency" "$unlock_goal") | <= 1 |
| hotkey latency (xdotool key to lock shown) | $hotkey_latency | | | |

"shown" is the floor with its window shown full-screen and a 48-point clock label that changes every
second, as the lock window's does (a first run also shows a window: the settings). CPU per hour is scaled from
$idle s: "stat" is utime+stime of /proc/PID/stat in ticks of 1/$tick s (one tick = $(calc "3600 / $idle / $tick" 2) s/h),
"clock" the process's CPU-time clock in nanoseconds (clock_getcpuclockid: every thread, ended ones
included); CPU to ready is read from the same clock.
Latencies include starting xdotool (a few ms); the watcher polls every 1 ms.
REPORT
