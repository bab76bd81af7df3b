# Shared set-up for run.sh and test.sh: packages, PCRE2, both builds, Xvfb and Wine.
# Sourced, not run. Every step skips what is already done.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${PANEWRIGHT_BUILD:-$ROOT/build}
DEPS=$BUILD/deps
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES=(cmake ninja-build g++ make pkg-config ca-certificates
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    libz-mingw-w64-dev googletest wine wine64 fonts-wine xvfb xauth x11-utils x11-xserver-utils
    dpkg-dev xz-utils
    zlib1g-dev libcpp-httplib-dev libboost-dev libssl-dev libsqlite3-dev openssl systemd
    librsvg2-bin icoutils
    clang libclang-rt-14-dev nsis)

log() { printf '== %s\n' "$*" >&2; }

ensure_packages() {
    local missing=() p
    for p in "${PACKAGES[@]}"; do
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

# A private apt configuration whose only entries are deb-src twins of the machine's own Debian
# entries, so fetching a source package never touches the system's lists.
private_apt_sources() {
    local dir=$1 codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    : >"$dir/sources.list"
    if [ -f /etc/apt/sources.list ]; then
        grep -E "^deb[[:space:]].*[[:space:]]${codename}(-[a-z]+)?[[:space:]]" /etc/apt/sources.list \
            | sed 's/^deb[[:space:]]/deb-src /' >>"$dir/sources.list" || true
    fi
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v cn="$codename" '
            function flush() {
                if (keep && block != "") printf "%s\n", block
                block = ""; keep = 0
            }
            /^[[:space:]]*$/ { flush(); next }
            /^#/ { next }
            {
                line = $0
                if (line ~ /^Types:/) line = "Types: deb-src"
                if (line ~ /^Suites:/) {
                    n = split(substr(line, 8), s, /[[:space:]]+/)
                    for (i = 1; i <= n; i++) if (s[i] == cn || index(s[i], cn "-") == 1) keep = 1
                }
                block = block line "\n"
            }
            END { flush() }' "$f" >"$dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        grep -E "^deb[[:space:]].*[[:space:]]${codename}(-[a-z]+)?[[:space:]]" "$f" \
            | sed 's/^deb[[:space:]]/deb-src /' >>"$dir/sources.list" || true
    done
}

fetch_and_build_pcre2() {
    local prefix=$DEPS/pcre2
    [ -f "$prefix/lib/libpcre2-8.a" ] && return 0
    local apt=$DEPS/apt src=$DEPS/src
    if ! ls -d "$src"/pcre2-*/ >/dev/null 2>&1; then
        log "fetching the PCRE2 source package"
        private_apt_sources "$apt"
        local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
            -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
            -o APT::Sandbox::User="$(id -un)")
        apt-get "${opts[@]}" -q update
        # Some mirrors lack a version's files, so try each version the lists offer.
        local version fetched=
        for version in $(apt-cache "${opts[@]}" showsrc pcre2 | sed -n 's/^Version: //p' | sort -urV); do
            rm -rf "$src" && mkdir -p "$src"
            if (cd "$src" && apt-get "${opts[@]}" -q source "pcre2=$version" >/dev/null); then
                fetched=$version
                break
            fi
        done
        [ -n "$fetched" ] || { echo "could not fetch the pcre2 source package" >&2; return 1; }
    fi
    local dir
    dir=$(ls -d "$src"/pcre2-*/ | head -n 1)
    [ -n "$dir" ] || return 1
    log "cross-building PCRE2 from $dir"
    cmake -S "$dir" -B "$DEPS/pcre2-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=ON \
        -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF >/dev/null
    cmake --build "$DEPS/pcre2-build" -j "$JOBS" >/dev/null
    cmake --install "$DEPS/pcre2-build" >/dev/null
}

build_all() {
    log "building native"
    cmake -S "$ROOT" -B "$BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$BUILD/native" -j "$JOBS"
    log "building windows"
    cmake -S "$ROOT" -B "$BUILD/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DPANEWRIGHT_PCRE2_ROOT="$DEPS/pcre2" -DPANEWRIGHT_NATIVE_BUILD="$BUILD/native" >/dev/null
    cmake --build "$BUILD/windows" -j "$JOBS"
}

setup_all() {
    ensure_packages
    fetch_and_build_pcre2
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
# when asked, a virtual desktop of a fixed size.
prepare_wine_prefix() {
    local prefix=$1 desktop=${2:-}
    export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    if [ ! -f "$prefix/.panewright-ready" ]; then
        log "creating Wine prefix $prefix"
        mkdir -p "$prefix"
        wineboot -i >/dev/null 2>&1 || true
        wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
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

# The Wine prefix of test slot N: slot 0 has the session's own, each other slot one beside it.
slot_prefix() {
    if [ "$1" -eq 0 ]; then echo "$BUILD/wine-test"; else echo "$BUILD/wine-test-$1"; fi
}

# Test slots: start_wine_session [COUNT] (default 1). Each slot is a private display with a Wine
# prefix of its own, Wine's services already running in it: started from inside a test, they
# would keep the runner's output pipe open until its time-out. Slot N's display and prefix are in
# PANEWRIGHT_DISPLAY_N and PANEWRIGHT_PREFIX_N; slot 0's are also DISPLAY and WINEPREFIX. Tests
# running side by side each take a slot of their own (use_test_slot), so they never share the
# focus, the mouse or a desktop.
start_wine_session() {
    local count=${1:-1} i making=()
    XVFB_PIDS=()
    for ((i = 0; i < count; i++)); do
        start_xvfb
        XVFB_PIDS+=("$XVFB_PID")
        export "PANEWRIGHT_DISPLAY_$i=$DISPLAY" "PANEWRIGHT_PREFIX_$i=$(slot_prefix "$i")"
    done
    TEST_SLOTS=$count
    trap end_wine_session EXIT
    # A fresh machine makes the prefixes side by side.
    for ((i = 0; i < count; i++)); do
        (prepare_wine_prefix "$(slot_prefix "$i")" 1280x800) &
        making+=($!)
    done
    wait "${making[@]}"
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
