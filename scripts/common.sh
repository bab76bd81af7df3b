# Shared set-up for the scripts: packages, PCRE2, the builds, Xvfb and Wine.
# Sourced, not run. Every step skips what is already done.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${PANEWRIGHT_BUILD:-$ROOT/build}
DEPS=$BUILD/deps
JOBS=$(nproc 2>/dev/null || echo 2)

# What building and showing the program needs (the run command).
RUN_PACKAGES=(cmake ninja-build g++ ca-certificates
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    libz-mingw-w64-dev googletest wine wine64 fonts-wine xvfb xauth x11-utils
    dpkg-dev xz-utils librsvg2-bin icoutils)
# What the tests need besides: the native build and the reference service, xrandr for the
# two-monitor display, clang for the fuzzers, NSIS for the installer.
TEST_PACKAGES=(make pkg-config x11-xserver-utils
    zlib1g-dev libcpp-httplib-dev libboost-dev libssl-dev libsqlite3-dev openssl systemd
    clang libclang-rt-14-dev nsis)
PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

log() { printf '== %s\n' "$*" >&2; }

# Installs what is missing of the packages named (every one the project uses when none is).
ensure_packages() {
    local wanted=("$@") missing=() p
    [ ${#wanted[@]} -gt 0 ] || wanted=("${PACKAGES[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "apt-get install -y --no-install-recommends ${missing[*]}"
        exit 1
    fi
    log "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The cross-built PCRE2 that the Windows build links (scripts/fetch_pcre2.sh).
ensure_pcre2() {
    [ -f "$DEPS/pcre2/lib/libpcre2-8.a" ] || "$ROOT/scripts/fetch_pcre2.sh"
}

# The builds are configured from CMakePresets.json; the folders follow PANEWRIGHT_BUILD, and the
# Windows build is told where PCRE2 and the native build (whose tests it also runs) are.
configure_native() {
    cmake -S "$ROOT" --preset native -B "$BUILD/native" >/dev/null
}

configure_windows() {
    cmake -S "$ROOT" --preset windows -B "$BUILD/windows" -DPANEWRIGHT_PCRE2_ROOT="$DEPS/pcre2" \
        -DPANEWRIGHT_NATIVE_BUILD="$BUILD/native" >/dev/null
}

# build_in native|windows [TARGET...]: configures that build and builds the targets (all when
# none).
build_in() {
    local kind=$1 targets=()
    shift
    log "building $kind${*:+: $*}"
    [ $# -eq 0 ] || targets=(--target "$@")
    "configure_$kind"
    cmake --build "$BUILD/$kind" -j "$JOBS" "${targets[@]}"
}

build_all() {
    build_in native
    build_in windows
}

setup_all() {
    ensure_packages
    ensure_pcre2
    build_all
}

# Starts a private Xvfb and sets DISPLAY and XVFB_PID: start_xvfb [SCREEN [XVFB OPTION...]].
# Xvfb writes its display number to a pipe once it takes clients; the read waits for that, or
# for Xvfb's end, ten seconds at most.
start_xvfb() {
    local screen=${1:-1280x1024x24}
    [ $# -eq 0 ] || shift
    local dir display=""
    dir=$(mktemp -d)
    mkfifo "$dir/displayfd"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$dir/displayfd" >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r -t 10 display <"$dir/displayfd" || true
    rm -rf "$dir"
    if [ -z "$display" ]; then
        echo "Xvfb did not start" >&2
        kill "$XVFB_PID" 2>/dev/null || true
        return 1
    fi
    DISPLAY=:$display
    export DISPLAY
}

# Prepares a Wine prefix: 64-bit, no Mono or Gecko prompts, a fixed Windows version and,
# when asked, a virtual desktop of a fixed size. A new prefix is a copy of one made once with
# wineboot (build/wine-template), which takes far longer than the copy.
prepare_wine_prefix() {
    local prefix=$1 desktop=${2:-}
    export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    if [ ! -f "$prefix/.panewright-ready" ]; then
        log "creating Wine prefix $prefix"
        wine_prefix_template
        rm -rf "$prefix" && mkdir -p "$prefix"
        cp -a "$BUILD/wine-template/." "$prefix/"
        rm -f "$prefix/.panewright-ready"
        if [ -n "$desktop" ]; then
            wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f >/dev/null 2>&1
        fi
        wineserver -w
        touch "$prefix/.panewright-ready"
    fi
    # Wine draws the symbols of caption buttons, split buttons and check marks with Marlett,
    # which it does not find among its own fonts here: without it they show as digits.
    local fonts=$prefix/drive_c/windows/Fonts marlett=/usr/share/wine/fonts/marlett.ttf
    if [ -f "$marlett" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
        cp "$marlett" "$fonts/"
    fi
}

# Makes build/wine-template once: wineboot and Windows 10, nothing else. Prefixes made side by
# side take turns here, so that only the first makes it.
wine_prefix_template() {
    local template=$BUILD/wine-template
    mkdir -p "$BUILD"
    (
        flock 9
        [ -f "$template/.panewright-ready" ] && exit 0
        rm -rf "$template" && mkdir -p "$template"
        export WINEPREFIX=$template
        wineboot -i >/dev/null 2>&1 || true
        wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
        wineserver -w
        touch "$template/.panewright-ready"
    ) 9>"$BUILD/wine-template.lock"
}

# The Wine prefix of test slot N: slot 0 has the session's own, each other slot one beside it.
slot_prefix() {
    if [ "$1" -eq 0 ]; then echo "$BUILD/wine-test"; else echo "$BUILD/wine-test-$1"; fi
}

# The Wine prefixes of the first COUNT test slots, made side by side: make_test_prefixes COUNT.
# Done already, it does nothing; scripts/test.sh runs it while it builds.
make_test_prefixes() {
    local i status=0 making=()
    for ((i = 0; i < $1; i++)); do
        (prepare_wine_prefix "$(slot_prefix "$i")" 1280x800) &
        making+=($!)
    done
    for i in "${making[@]}"; do wait "$i" || status=$?; done
    return "$status"
}

# Test slots: start_wine_session [COUNT] (default 1). Each slot is a private display with a Wine
# prefix of its own, Wine's services already running in it: started from inside a test, they
# would keep the runner's output pipe open until its time-out. Slot N's display and prefix are in
# PANEWRIGHT_DISPLAY_N and PANEWRIGHT_PREFIX_N; slot 0's are also DISPLAY and WINEPREFIX. Tests
# running side by side each take a slot of their own (use_test_slot), so they never share the
# focus, the mouse or a desktop.
start_wine_session() {
    local count=${1:-1} i
    XVFB_PIDS=()
    for ((i = 0; i < count; i++)); do
        start_xvfb
        XVFB_PIDS+=("$XVFB_PID")
        export "PANEWRIGHT_DISPLAY_$i=$DISPLAY" "PANEWRIGHT_PREFIX_$i=$(slot_prefix "$i")"
    done
    TEST_SLOTS=$count
    trap end_wine_session EXIT
    make_test_prefixes "$count"
    for ((i = 0; i < count; i++)); do
        use_slot "$i"
        prepare_wine_prefix "$WINEPREFIX" 1280x800
        wineserver -p
        wine cmd.exe /c exit >/dev/null 2>&1 || true
    done
    use_slot 0
}

end_wine_session() {
    local i
    for ((i = 0; i < ${TEST_SLOTS:-0}; i++)); do
        WINEPREFIX=$(slot_prefix "$i") wineserver -k >/dev/null 2>&1 || true
    done
    kill "${XVFB_PIDS[@]}" 2>/dev/null || true
}

use_slot() {
    local display=PANEWRIGHT_DISPLAY_$1 prefix=PANEWRIGHT_PREFIX_$1
    export DISPLAY=${!display} WINEPREFIX=${!prefix}
}

# A CTest resource file with the session's slots as the resource "desktop", one test
# at a time on each: write_slot_spec FILE.
write_slot_spec() {
    local i ids=()
    for ((i = 0; i < TEST_SLOTS; i++)); do ids+=("{\"id\": \"$i\", \"slots\": 1}"); done
    local IFS=,
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktop": [%s]}]}\n' "${ids[*]}" >"$1"
}

# Inside a test that CTest gave a slot (RESOURCE_GROUPS "desktop:1"): takes that slot's display
# and prefix. Once only, so that a script that then chose a prefix of its own keeps it in the
# scripts it runs. Without a slot (CTest run by hand) the session's own stay.
use_test_slot() {
    local group=${CTEST_RESOURCE_GROUP_0_DESKTOP:-} id
    [ -n "$group" ] || return 0
    id=${group#id:}
    id=${id%%,*}
    use_slot "$id"
    unset CTEST_RESOURCE_GROUP_0_DESKTOP
}
