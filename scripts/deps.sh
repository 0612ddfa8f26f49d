# Sourced by run.sh and test.sh: installs the Debian packages the build and the tests need.
# Waits for the dpkg lock instead of failing when another apt-get runs.

KORVANE_BUILD_PACKAGES=(cmake ninja-build ccache g++ pkg-config qt6-base-dev libssl-dev nlohmann-json3-dev
    libspdlog-dev libx11-dev libgtest-dev libgmock-dev libbenchmark-dev)
KORVANE_RUN_PACKAGES=(xvfb openbox trayer x11-xserver-utils x11-utils xdotool fonts-wqy-microhei
    fonts-noto-color-emoji fonts-dejavu-core)
KORVANE_TEST_PACKAGES=(clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine wine64 imagemagick wmctrl
    dpkg-dev desktop-file-utils python3)

korvane_missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

korvane_install_packages() {
    local missing
    missing=$(korvane_missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing Debian packages: $missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # -o DPkg::Lock::Timeout makes apt wait for a running dpkg instead of failing at once.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends $missing
}
