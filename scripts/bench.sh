#!/usr/bin/env bash
# Builds everything and runs the benchmarks under Wine on a private display.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
setup_all
start_xvfb
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
prepare_wine_prefix "$BUILD/wine-test" 1280x800
wineserver -p
wine cmd.exe /c exit >/dev/null 2>&1 || true
cd "$BUILD/windows"
for bench in "$@"; do
    echo "== $bench"
    wine "./$bench.exe"
done
