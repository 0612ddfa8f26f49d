#!/bin/bash
# The .deb of this build: made with CPack, installed with dpkg, the installed program started under
# Xvfb by two users at once (an unprivileged one keeps its single-instance file in its own folder,
# since the installed resource folder is read-only to it), ended with SIGTERM, then the package
# removed without leaving a file. Needs root for dpkg: skipped (exit 77) otherwise.
# Usage: test_deb.sh <build folder>
source "$(dirname "$0")/../e2e/lib.sh"
build=$(readlink -f "$1")
skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root (dpkg -i); run the suite as root to test it"
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps setpriv flock; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
getent passwd nobody >/dev/null || skip "there is no user 'nobody' to run the program as"

# One package test at a time on this machine, whatever build folder it runs from.
exec 9>/tmp/korvane-package-test.lock
flock -w 600 9 || skip "another package test held the machine for 10 minutes"
dpkg-query -W -f='${Status}' korvane 2>/dev/null | grep -q "install ok installed" &&
    skip "korvane is installed on this machine; this test would replace and then remove it"

e2e_setup "$build/bin/korvane"
installed=""
programs=()
package_cleanup() {
    local pid
    for pid in "${programs[@]}"; do kill -9 "$pid" 2>/dev/null; done
    # Never leave the package behind, whatever failed.
    [ -n "$installed" ] && dpkg -r korvane >/dev/null 2>&1
    e2e_cleanup
}
trap package_cleanup EXIT
fail() {
    echo "FAIL: $*"
    local home
    for home in "$E2E_WORK"/home-*; do
        [ -d "$home" ] || continue
        echo "--- log of $home ---"
        cat "$home"/.korvane/logs/*.log 2>/dev/null | tail -n 20
        tail -n 10 "$home/err" 2>/dev/null
    done
    exit 1
}

# ---- the package ---------------------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$E2E_WORK/package" >"$E2E_WORK/cpack.log" 2>&1) ||
    fail "cpack failed: $(tail -n 5 "$E2E_WORK/cpack.log")"
deb=$(ls "$E2E_WORK"/package/korvane_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no korvane_*.deb"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libssl3 libspdlog1.10 libx11-6; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done

installed=yes
for _ in $(seq 60); do
    dpkg -i "$deb" >"$E2E_WORK/dpkg.log" 2>&1 && break
    grep -q "lock" "$E2E_WORK/dpkg.log" || fail "dpkg -i failed: $(cat "$E2E_WORK/dpkg.log")"
    sleep 2 # another dpkg or apt holds the lock
done
dpkg-query -W -f='${Status}' korvane | grep -q "install ok installed" || fail "not installed: $(cat "$E2E_WORK/dpkg.log")"

files=(/usr/lib/korvane/korvane /usr/lib/korvane/resources/logo.ico /usr/share/applications/korvane.desktop)
for size in 16 32 48 64 128 256; do files+=("/usr/share/icons/hicolor/${size}x$size/apps/korvane.png"); done
for file in "${files[@]}"; do [ -s "$file" ] || fail "$file was not installed"; done
[ "$(readlink -f /usr/bin/korvane)" = /usr/lib/korvane/korvane ] || fail "/usr/bin/korvane does not lead to the program"
grep -qx "Name=Orlisk控制屏幕保护程序" /usr/share/applications/korvane.desktop || fail "desktop entry without its name"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate /usr/share/applications/korvane.desktop || fail "the desktop entry is not valid"
fi

# ---- the installed program, two users at once ------------------------------------------------------
chmod 755 "$E2E_WORK"
# start_as USER NAME: /usr/bin/korvane as USER with the home $E2E_WORK/home-NAME; STARTED is its PID.
start_as() {
    local home=$E2E_WORK/home-$2
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    chown -R "$1" "$home"
    setpriv --reuid="$1" --regid="$(id -g "$1")" --clear-groups \
        env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
        XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb /usr/bin/korvane >/dev/null 2>>"$home/err" &
    STARTED=$!
    programs+=("$STARTED")
}
log_of() { cat "$E2E_WORK/home-$1"/.korvane/logs/*.log 2>/dev/null; }
wait_log() { # NAME TEXT SECONDS [COUNT]
    local end=$((SECONDS + $3))
    while [ $SECONDS -le $end ]; do
        [ "$(log_of "$1" | grep -cF -- "$2")" -ge "${4:-1}" ] && return 0
        sleep 0.1
    done
    return 1
}

start_as nobody a
a_pid=$STARTED
wait_log a "主窗口初始化完成" 30 || fail "the installed program did not start for nobody"
wait_log a "进入主循环..." 10 || fail "no main loop for nobody"
own=$E2E_WORK/home-a/.local/share/Korvane/resources
[ "$(cat "$own/.lock" 2>/dev/null)" = "$a_pid" ] || fail "nobody's single-instance file is not in $own"
[ "$(readlink "$own/logo.ico")" = /usr/lib/korvane/resources/logo.ico ] || fail "nobody's logo does not lead to the installed one"
log_of a | grep -qE "图标文件不存在|加载图标失败" && fail "the icon was not found"

# The same user again: refused by the guard.
start_as nobody a
timeout 20 tail --pid="$STARTED" -f /dev/null || fail "a second instance for nobody kept running"
wait "$STARTED"
[ $? -eq 1 ] || fail "a second instance for nobody did not end with status 1"
wait_log a "检测到其他实例，退出" 5 || fail "the second instance did not say why it ended"

# Another user (root, who may write to the installed folder) starts while nobody's instance runs.
start_as root b
b_pid=$STARTED
wait_log b "主窗口初始化完成" 30 || fail "nobody's running instance stopped root's from starting"
wait_log b "进入主循环..." 10 || fail "no main loop for root"

for pid in "$a_pid" "$b_pid"; do
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    [ $status -eq 0 ] || fail "SIGTERM ended $pid with status $status"
done
programs=()
[ ! -e "$own/.lock" ] || fail "nobody's single-instance file was left behind"
[ ! -e /usr/lib/korvane/resources/.lock ] || fail "root's single-instance file was left behind"

# ---- removal ------------------------------------------------------------------------------------
dpkg -r korvane >"$E2E_WORK/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$E2E_WORK/dpkg.log")"
installed=""
for file in "${files[@]}" /usr/bin/korvane /usr/lib/korvane; do
    [ ! -e "$file" ] && [ ! -L "$file" ] || fail "$file is still there after dpkg -r"
done
echo "PASS"
