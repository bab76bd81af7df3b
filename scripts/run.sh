#!/usr/bin/env bash
# Sets up what is missing, builds and starts panewright.exe under Wine. Without a display it
# starts a virtual one, saves a screenshot of the main window and keeps running until
# interrupted. It builds only the program and the screenshot tool: the tests, the sanitizer
# build and the fuzzers are the test command's (scripts/test.sh).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${RUN_PACKAGES[@]}"
ensure_pcre2
build_in windows panewright pwshot

exe=$BUILD/windows/panewright.exe
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    prepare_wine_prefix "$BUILD/wine-run"
    exec wine "$exe" "$@"
fi

start_xvfb
prepare_wine_prefix "$BUILD/wine-run-headless" 1024x768
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT INT TERM
wine "$exe" "$@" &
app=$!
shot=$BUILD/screenshot.png
wine "$BUILD/windows/pwshot.exe" --title "ZELTANA - Panewright" --wait-ms 1500 --out "$(winepath -w "$shot")" >/dev/null
echo "Screenshot: $shot"
wait "$app"
