#!/bin/bash
# The tray icon lands in a tray host whether the host runs before the program starts or only
# starts afterwards (the usual case at logon); its menu and its double-click work on a real X
# server. No administrator password is set, so no gate asks for one.
# Usage: test_tray_host.sh <path of the korvane program>
set -u
program=$(readlink -f "$1")
work=$(mktemp -d /tmp/korvane-e2e-tray-XXXXXX)
xvfb_pid="" trayer_pid="" program_pid="" home=""

cleanup() {
    for pid in $program_pid $trayer_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -n "$home" ] && cat "$home"/.korvane/logs/*.log 2>/dev/null | tail -n 30
    exit 1
}

# A display number of our own, chosen by the server.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

start_trayer() {
    trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
    trayer_pid=$!
}
stop_trayer() {
    kill "$trayer_pid" 2>/dev/null && wait "$trayer_pid" 2>/dev/null
    trayer_pid=""
}

start_program() {
    home="$work/home-$1"
    mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
    program_pid=$!
}
# Waits for the program to end by itself (or, with an argument, asks it to) and checks its status.
end_program() {
    [ $# -gt 0 ] && kill -"$1" "$program_pid"
    wait "$program_pid"
    local status=$?
    program_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    has_logged "系统托盘线程结束" || fail "the icon was not stopped at exit"
}

has_logged() { grep -qF -- "$1" "$home"/.korvane/logs/*.log 2>/dev/null; }
wait_for_log() {
    for _ in $(seq 100); do has_logged "$1" && return 0; sleep 0.1; done
    fail "no log line \"$1\""
}

# The window that the program embedded into trayer's panel, or nothing.
embedded_icon() {
    local panel
    panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n 1)
    [ -n "$panel" ] || return 0
    xwininfo -id "$panel" -tree 2>/dev/null | grep -i '("korvane"' | awk '{print $1}' | head -n 1
}
wait_for_icon() {
    local icon
    for _ in $(seq 150); do
        icon=$(embedded_icon)
        [ -n "$icon" ] && { echo "$icon"; return 0; }
        sleep 0.1
    done
    return 1
}
point_at() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

# Opens the icon's menu with a right click and picks item $2 (1 = the first) with the keyboard.
# A click that comes within moments of the previous menu closing can go unseen while X still
# releases that menu's grab, so the click is repeated until the menu is up.
choose_from_menu() {
    local before opened=0
    before=$(xdotool search --onlyvisible --classname korvane 2>/dev/null | sort)
    point_at "$1"
    for attempt in $(seq 50); do
        [ $((attempt % 10)) -eq 1 ] && xdotool click 3
        sleep 0.1
        if [ -n "$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --classname korvane 2>/dev/null | sort))" ]; then
            opened=1
            break
        fi
    done
    [ "$opened" -eq 1 ] || fail "the menu did not open"
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}

# 1. Tray host first: the icon arrives, and the menu hides, shows and quits.
start_trayer
sleep 1
start_program before
icon=$(wait_for_icon) || fail "no icon in a tray host that ran before the program"
choose_from_menu "$icon" 2
wait_for_log "主窗口已隐藏"
choose_from_menu "$icon" 1
wait_for_log "未设置密码，允许打开设置"
wait_for_log "主窗口已显示"
choose_from_menu "$icon" 5
wait_for_log "从菜单退出程序..."
end_program
has_logged "未设置密码，允许退出" || fail "the quit did not pass the gate"
stop_trayer

# 2. Program first, tray host later; a double-click opens the settings path.
start_program after
sleep 2
[ -z "$(embedded_icon)" ] || fail "an icon without a tray host"
start_trayer
icon=$(wait_for_icon) || fail "no icon in a tray host that started after the program"
point_at "$icon"
xdotool click --repeat 2 --delay 100 1
wait_for_log "双击托盘图标"
wait_for_log "未设置密码，允许打开设置"
end_program TERM
stop_trayer

echo "PASS"
