#!/usr/bin/env bash
# Sets up what is missing, builds both targets and runs every test: the native unit tests, the
# same tests under Wine, and the Win32, UI and black-box tests under Wine on a private display.
# CTest runs two tests at a time (PANEWRIGHT_TEST_SLOTS), those that run Wine each on a display
# and in a Wine prefix of its own. Each fuzz target runs briefly first (PANEWRIGHT_FUZZ_SECONDS,
# default 5 s each), and the packages are made from the Windows build so that the installer test
# has one to install.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
setup_all

fuzz_status=0
"$ROOT/scripts/fuzz.sh" --seconds "${PANEWRIGHT_FUZZ_SECONDS:-5}" || fuzz_status=$?
package_status=0
rm -rf "$BUILD/windows/dist"
PANEWRIGHT_RELEASE_BUILD=$BUILD/windows PANEWRIGHT_DIST=$BUILD/windows/dist \
    "$ROOT/scripts/package.sh" >"$BUILD/package.log" || package_status=$?
# The build's and makensis's errors go to standard output: show them when packaging fails.
[ "$package_status" -eq 0 ] || cat "$BUILD/package.log" >&2

slots=${PANEWRIGHT_TEST_SLOTS:-2}
start_wine_session "$slots"
write_slot_spec "$BUILD/windows/test-slots.json"

cd "$BUILD/windows"
set +e
ctest --output-on-failure --timeout 600 -j "$slots" --resource-spec-file test-slots.json
status=$?
[ "$fuzz_status" -eq 0 ] || echo "The fuzz targets found a fault (see above)." >&2
[ "$package_status" -eq 0 ] || echo "Packaging failed (see above); the installer was not tested." >&2
[ "$status" -ne 0 ] && exit "$status"
[ "$fuzz_status" -ne 0 ] && exit "$fuzz_status"
exit "$package_status"
