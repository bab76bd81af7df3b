#!/usr/bin/env bash
# Sets up what is missing, builds both targets and runs every test: the native unit tests, the
# same tests under Wine, and the Win32, UI and black-box tests under Wine on a private display.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
setup_all
start_wine_session

cd "$BUILD/windows"
set +e
ctest --output-on-failure --timeout 600
exit $?
