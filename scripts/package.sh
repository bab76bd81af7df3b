#!/usr/bin/env bash
# Builds the release and writes the two packages into dist/:
#   Panewright-<version>-x64.zip        panewright.exe, panewright.com, license.txt, Languages\,
#                                       README.txt
#   Panewright-<version>-x64-setup.exe  the same files behind an NSIS installer
# The release exe is optimised, stripped and linked statically, with the version resource and
# the manifest of every build. PANEWRIGHT_RELEASE_BUILD names another Release build folder to
# package from (the tests package the build they test), PANEWRIGHT_DIST another output folder.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${RUN_PACKAGES[@]}" nsis
ensure_pcre2

version=$(sed -n 's/^project(Panewright VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
release=${PANEWRIGHT_RELEASE_BUILD:-$BUILD/release}
dist=${PANEWRIGHT_DIST:-$ROOT/dist}
work=$BUILD/package
stage=$work/stage
name=Panewright-$version-x64

log "building the release $version"
if [ ! -f "$release/CMakeCache.txt" ]; then
    cmake -S "$ROOT" --preset windows -B "$release" -DPANEWRIGHT_PCRE2_ROOT="$DEPS/pcre2" \
        -DPANEWRIGHT_NATIVE_BUILD= >/dev/null
fi
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$release/CMakeCache.txt" \
    || { echo "$release is not a Release build" >&2; exit 1; }
cmake --build "$release" -j "$JOBS" --target panewright panewright_console

rm -rf "$work" && mkdir -p "$stage" "$dist"
x86_64-w64-mingw32-strip --strip-all -o "$stage/panewright.exe" "$release/panewright.exe"
# The console twin: "panewright list" in a console runs it, waits for it and shows its output.
x86_64-w64-mingw32-strip --strip-all -o "$stage/panewright.com" "$release/panewright.com"
cp "$ROOT/res/license.txt" "$stage/"
if [ -d "$ROOT/Languages" ]; then cp -r "$ROOT/Languages" "$stage/"; fi
# README.txt: the user's part of README.md (between the "user" markers), without pictures, with
# Windows line ends.
sed -n '/<!-- user -->/,/<!-- \/user -->/p' "$ROOT/README.md" | sed -e '/^<!--/d' -e '/^!\[/d' \
    -e 's/$/\r/' >"$stage/README.txt"

rm -f "$dist/$name.zip"
(cd "$stage" && cmake -E tar cf "$dist/$name.zip" --format=zip -- *)

# The installer copies exactly the staged files, and its uninstaller deletes exactly those.
files=$work/install_files.nsh unfiles=$work/uninstall_files.nsh
: >"$files" && : >"$unfiles"
files_list=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
while IFS= read -r f; do
    win=${f//\//\\} && dir=$(dirname "$f")
    [ "$dir" = . ] && outdir='$INSTDIR' || outdir="\$INSTDIR\\${dir//\//\\}"
    printf 'SetOutPath "%s"\nFile "%s"\n' "$outdir" "$stage/$f" >>"$files"
    printf 'Delete "$INSTDIR\\%s"\n' "$win" >>"$unfiles"
done <<<"$files_list"
printf 'SetOutPath "$INSTDIR"\n' >>"$files"
# Folders deepest first; a folder that holds anything else stays.
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}" >>"$unfiles"
done

makensis -V2 -WX -DVERSION="$version" -DVERSION4="$version.0" \
    -DFILES="$files" -DUNFILES="$unfiles" -DICON="$release/src/res/app.ico" -DBITMAP="$release/src/res/installer.bmp" \
    -DOUTFILE="$dist/$name-setup.exe" "$ROOT/installer/panewright.nsi"

size=$(stat -c %s "$stage/panewright.exe")
echo "panewright.exe: $size bytes"
# A budget, not a target: the program links its runtime statically, and the owned worker
# threads, the log and the hotkeys' folder took it past 2 MiB (2,174,976 bytes stripped).
[ "$size" -lt $((5 * 512 * 1024)) ] || { echo "panewright.exe is 2.5 MiB or more" >&2; exit 1; }
ls -l "$dist/$name.zip" "$dist/$name-setup.exe"
