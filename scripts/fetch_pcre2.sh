#!/usr/bin/env bash
# Fetches Debian's PCRE2 source package and cross-builds it for Windows (static, 8-bit, no JIT)
# into build/deps/pcre2, where the Windows build finds it (PANEWRIGHT_PCRE2_ROOT). The source
# stays in build/deps/src, so a later run only builds; with the library in place it does nothing.
# apt checks the source package against the signed lists it fetched.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

prefix=$DEPS/pcre2
[ -f "$prefix/lib/libpcre2-8.a" ] && exit 0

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

apt=$DEPS/apt src=$DEPS/src
if ! ls -d "$src"/pcre2-*/ >/dev/null 2>&1; then
    log "fetching the PCRE2 source package"
    private_apt_sources "$apt"
    opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
        -o APT::Sandbox::User="$(id -un)")
    apt-get "${opts[@]}" -q update
    # Some mirrors lack a version's files, so try each version the lists offer.
    fetched=
    for version in $(apt-cache "${opts[@]}" showsrc pcre2 | sed -n 's/^Version: //p' | sort -urV); do
        rm -rf "$src" && mkdir -p "$src"
        if (cd "$src" && apt-get "${opts[@]}" -q source "pcre2=$version" >/dev/null); then
            fetched=$version
            break
        fi
    done
    [ -n "$fetched" ] || { echo "could not fetch the pcre2 source package" >&2; exit 1; }
fi
dir=$(ls -d "$src"/pcre2-*/ | head -n 1)
[ -n "$dir" ] || { echo "no pcre2 source in $src" >&2; exit 1; }
log "cross-building PCRE2 from $dir"
cmake -S "$dir" -B "$DEPS/pcre2-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=ON \
    -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF >/dev/null
cmake --build "$DEPS/pcre2-build" -j "$JOBS" >/dev/null
cmake --install "$DEPS/pcre2-build" >/dev/null
