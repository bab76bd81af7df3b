#!/usr/bin/env bash
# Sets up what is missing, builds both targets and runs every test: the native unit tests, the
# same tests under Wine, and the Win32, UI and black-box tests under Wine on a private display.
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
# Start Wine's own services now: started from inside a test they would keep the runner's
# output pipe open and the runner would wait for them until its time-out.
wineserver -p
wine cmd.exe /c exit >/dev/null 2>&1 || true

cd "$BUILD/windows"
set +e
ctest --output-on-failure --timeout 600
exit $?
