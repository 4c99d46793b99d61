# Shared by the scripts: installing what a fresh Debian machine lacks.

STROVEX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# ensure_packages PKG...: installs those not yet installed (needs root or sudo).
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# apt_get ARG...: apt-get as root, one caller of ours at a time. The Qt kit may
# be fetched in the background while a test fragment installs packages, and
# apt-get update fails at once where another holds the package lists.
apt_get() {
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    flock -w 900 "${TMPDIR:-/tmp}/strovex-apt.lock" \
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev googletest libgtest-dev libgmock-dev
                libcups2-dev libsqlite3-dev)
# What scripts/qt-windows-kit builds the Qt kit for MinGW-w64 with.
QT_KIT_PACKAGES=(cmake ninja-build qt6-base-dev-tools qt6-base-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
                 dpkg-dev xz-utils patch)

# What scripts/sqlite-windows makes the SQLite amalgamation for MinGW-w64 with.
SQLITE_KIT_PACKAGES=(libsqlite3-dev dpkg-dev xz-utils tcl make gcc)

# strovex_cache_root: where built kits are kept, outside the checkout.
strovex_cache_root() {
    if [ -n "${STROVEX_QT_CACHE:-}" ]; then
        echo "$STROVEX_QT_CACHE"
    elif mkdir -p /var/cache/strovex 2>/dev/null && [ -w /var/cache/strovex ]; then
        echo /var/cache/strovex
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/strovex"
    fi
}

# ensure_deb_src PACKAGE=VERSION: makes the source package reachable, copying
# the machine's own Debian entry with Types: deb-src when apt has none.
ensure_deb_src() {
    apt-get source --print-uris "$1" >/dev/null 2>&1 && return 0
    local origin src_list=/etc/apt/sources.list.d/strovex-deb-src.sources
    origin=$(grep -l -E '^URIs:.*debian' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true)
    if [ -z "$origin" ]; then
        echo "no Debian sources entry to copy in /etc/apt/sources.list.d" >&2
        return 1
    fi
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    sed -e 's/^Types:.*/Types: deb-src/' "$origin" | "${sudo[@]}" tee "$src_list" >/dev/null
    apt_get update -qq
}

# new_wine_prefix DIR: a fresh 64-bit prefix reporting Windows 10, without the
# Mono and Gecko installers. Exports the variables every Wine run needs.
new_wine_prefix() {
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine names files in the Unix locale's character set: UTF-8 for names outside ASCII.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot --init >/dev/null 2>&1 || return 1
    timeout 60 wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1 || return 1
    timeout 120 wineserver -w
}

# start_xvfb: Xvfb on a free display it picks itself (-displayfd), waited for
# until it accepts clients. Sets XVFB_DISPLAY (":N") and XVFB_PID.
start_xvfb() {
    local number_file number="" i
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x960x24 3>"$number_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    # The number is written once the server accepts clients.
    for i in $(seq 1 300); do
        [ -s "$number_file" ] && read -r number <"$number_file" && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        echo "Xvfb did not start" >&2
        return 1
    fi
    XVFB_DISPLAY=:$number
}

# settled_screenshot DISPLAY FILE SECONDS: waits until a window wider than 400
# pixels shows and the screen stays the same for a second, then saves the
# screen trimmed to the window in FILE. False when that did not happen within
# SECONDS.
settled_screenshot() {
    local display=$1 shot=$2 seconds=$3 raw i
    raw=$(mktemp -d)
    for ((i = 0; i < seconds; i++)); do
        sleep 1
        DISPLAY=$display import -window root "rgb:$raw/now.rgb" 2>/dev/null || continue
        if [ -f "$raw/before.rgb" ] && cmp -s "$raw/now.rgb" "$raw/before.rgb" \
            && DISPLAY=$display import -window root -trim +repage "$shot" 2>/dev/null \
            && [ "$(identify -format '%w' "$shot")" -gt 400 ]; then
            rm -rf "$raw"
            return 0
        fi
        mv "$raw/now.rgb" "$raw/before.rgb"
    done
    rm -rf "$raw"
    return 1
}

# run_checked FUNCTION MESSAGE: runs FUNCTION (a subshell function that sets
# -e itself) where `set -e` holds inside it, so a step that fails unchecked
# ends it instead of passing by; says MESSAGE and returns its status when it
# fails. Never call this left of `||` or `&&` or in an `if`: bash turns `set
# -e` off for everything such a command runs.
run_checked() {
    local status
    set +e
    "$1"
    status=$?
    set -e
    [ "$status" -eq 0 ] || echo "$2" >&2
    return "$status"
}

configure_and_build() {
    local preset=${1:-default}
    cmake --preset "$preset" -S "$STROVEX_ROOT" >/dev/null
    cmake --build --preset "$preset"
}
