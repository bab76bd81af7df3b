#!/usr/bin/env bash
# Runs the tests at 150 % scaling for CTest: run_144dpi.sh PREFIX_FOLDER TEST_PROGRAM
# They run on the test session's display, in a Wine prefix of their own, made once and kept:
# its display is at 144 DPI, and it keeps each program's DPI awareness (DpiScalingVer, the value
# Windows 10 writes; without it Wine makes every program per-monitor aware, whatever it asks).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../scripts/common.sh"
prefix=$1 program=$2

# The display of the test slot CTest gave, with this prefix instead of the slot's.
use_test_slot
prepare_wine_prefix "$prefix" 1280x800
if [ ! -f "$prefix/.panewright-144dpi" ]; then
    # The mark is made only when both values are in: a prefix left at 96 DPI is made again.
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 &&
        wine reg add 'HKCU\Control Panel\Desktop' /v DpiScalingVer /t REG_DWORD /d 0x1018 /f \
            >/dev/null 2>&1 &&
        made=1 || made=0
    # Every process reads the DPI when it starts: Wine's own ones too start again at 144.
    wineserver -k >/dev/null 2>&1
    wineserver -w
    [ "$made" -eq 1 ] && touch "$prefix/.panewright-144dpi"
fi
# Wine's services started here, not from inside the test, where they would keep the runner's
# output open; this prefix's server is ended at the end.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p
wine cmd.exe /c exit >/dev/null 2>&1 || true

PANEWRIGHT_144DPI_RUN=1 "$here/run_test.sh" wine "$program" --gtest_filter='*At144Dpi*'
